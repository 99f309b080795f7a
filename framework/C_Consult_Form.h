#pragma once
// TF_Consult_Form: the older consultation window, the single window's bar with a details and a
// print button; a window with neither hides them.
#include "framework/C_Single_Form.h"

class TF_Consult_Form : public TF_Single_Form {
    NORIX_CLASS(TF_Consult_Form, TF_Single_Form)
public:
    explicit TF_Consult_Form(core::TComponent* owner);

    ui::TSpeedButton* b_detalhe;
    ui::TSpeedButton* b_imprime;
};
