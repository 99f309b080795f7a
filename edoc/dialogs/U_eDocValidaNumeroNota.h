#pragma once
// TF_eDocValidaNumeroNota ("Formulário de Confirmação"): before pre-printed invoices are printed
// the user types the number of the form in the printer; only the number the system expects is
// accepted. The caller sets v_numero_nota, shows the dialog and prints on an OK result.
#include "framework/C_Filter5.h"
#include "platform/ui/Ui.h"

class TF_eDocValidaNumeroNota : public TFilter5 {
    NORIX_CLASS(TF_eDocValidaNumeroNota, TFilter5)
public:
    explicit TF_eDocValidaNumeroNota(core::TComponent* owner);

    ui::TGroupBox* GroupBox1;
    ui::TEdit* Edit1;
    double v_numero_nota = 0;

protected:
    void SpeedButton2Click(core::TObject* Sender) override;
};
