#pragma once
// The error window: every exception that an event handler leaves unhandled ends in Translate,
// which the plug-in installs as the application's exception handler. The user reads the friendly
// text the database derives from the raw message and may copy the raw one. A failed online
// accounting ("CTB_ONLINE") shows the recorded accounting inconsistencies instead.
#include "platform/ui/TForm.h"
#include "platform/ui/Ui.h"

#include <exception>

class TF_Erro : public ui::TForm {
    NORIX_CLASS(TF_Erro, ui::TForm)
public:
    explicit TF_Erro(core::TComponent* owner);

    void Translate(core::TObject* Sender, const std::exception& E);

    ui::TImage* Image1;          // the background picture
    ui::TImage* Image2;          // the message icon
    ui::TMemo* Memo1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Copiarinformaestcnicas1;
    ui::TMenuItem* Fechar1;
    ui::TSpeedButton* SpeedButton1;

    QString sMensagemTecnica;

protected:
    void SpeedButton1Click(core::TObject* Sender);
    void Copiarinformaestcnicas1Click(core::TObject* Sender);

private:
    void MostraInconsistenciasContabeis();
};

extern TF_Erro* F_Erro;
