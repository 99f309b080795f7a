#pragma once
// TF_Faturamento_Mensagem: a borderless Sim/Não box centred on the screen whose texts, buttons and
// fonts the caller sets; confirma holds the answer.
#include "platform/ui/Ui.h"

class TF_Faturamento_Mensagem : public ui::TForm {
    NORIX_CLASS(TF_Faturamento_Mensagem, ui::TForm)
public:
    explicit TF_Faturamento_Mensagem(core::TComponent* owner);
    ui::TLabel* Label1;
    ui::TLabel* Label2;
    ui::TBitBtn* BitBtn3;
    ui::TBitBtn* BitBtn2;
    bool confirma = false;

    void BitBtn3Click(core::TObject* Sender);
    void BitBtn2Click(core::TObject* Sender);

protected:
    void FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift) override;
};
