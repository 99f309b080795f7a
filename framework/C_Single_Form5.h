/*
 * Declares a window whose exit button and Esc item both end in B_SairClick, the place for a
 * descendant to change how the window is left.
 */
#pragma once
// TF_Single_Form5: the newer single window; Enter stays in multi-line memos.
#include "framework/C_Global_Form5.h"

class TF_Single_Form5 : public TF_Global_Form5 {
    NORIX_CLASS(TF_Single_Form5, TF_Global_Form5)
public:
    explicit TF_Single_Form5(core::TComponent* owner);

    ui::TSpeedButton* B_Sair;
    ui::TPopupMenu* PopupMenu3;
    ui::TMenuItem* Sair1;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    // Introduced as virtual here, since TF_Global_Form5 has no exit handler to override.
    virtual void B_SairClick(core::TObject* Sender);
    void Sair1Click(core::TObject* Sender);
};
