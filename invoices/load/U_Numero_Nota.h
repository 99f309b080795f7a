#pragma once
// TF_Numero_Nota ("Formulário Inicial"): the number of the first pre-printed form, proposed from
// the load invoice list's v_numero_aux and handed back in its v_aux, with ok when confirmed.
#include "framework/C_Filter.h"
#include "platform/ui/RxControls.h"

class TF_Nota_Faturada;

class TF_Numero_Nota : public TFilter {
    NORIX_CLASS(TF_Numero_Nota, TFilter)
public:
    TF_Numero_Nota(core::TComponent* owner, TF_Nota_Faturada* lista);
    ui::TLabel* Label1;
    ui::TCurrencyEdit* CurrencyEdit1;
    bool ok = false;
    void FormShow(core::TObject* Sender);

protected:
    void B_OKClick(core::TObject* Sender) override;
    void B_CancelaClick(core::TObject* Sender) override;

private:
    TF_Nota_Faturada* lista_;
};
