#pragma once
// TF_Single_Form: the older single window, a toolbar shell with the exit button, Esc through the
// exit button and Enter as Tab.
#include "framework/C_Global_Form.h"

class TF_Single_Form : public TF_Global_Form {
    NORIX_CLASS(TF_Single_Form, TF_Global_Form)
public:
    explicit TF_Single_Form(core::TComponent* owner);

    ui::TSpeedButton* B_Sair;
    ui::TPopupMenu* PopupMenu3;
    ui::TMenuItem* Sair1;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    void B_SairClick(core::TObject* Sender) override;
    void Sair1Click(core::TObject* Sender);
};

// The single windows' exit button look: bold navy caption.
void EstiloBotaoSair(ui::TSpeedButton* button);
