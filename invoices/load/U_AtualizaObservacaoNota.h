#pragma once
// TF_AtualizaObservacaoNota ("Atualizar Observação das Notas "): overwrites ("Sobrepor") or
// extends ("Acrescentar") the body observation of the generated invoices selected in the load
// invoice list.
#include "framework/C_Filter.h"
#include "platform/ui/StdCtrls.h"

class TF_Nota_Faturada;

class TF_AtualizaObservacaoNota : public TFilter {
    NORIX_CLASS(TF_AtualizaObservacaoNota, TFilter)
public:
    TF_AtualizaObservacaoNota(core::TComponent* owner, TF_Nota_Faturada* lista);

    ui::TLabel* Label1;
    ui::TMemo* Memo1;
    ui::TLabel* Label2;
    ui::TRadioButton* AdrockRadioButton1;
    ui::TRadioButton* AdrockRadioButton2;

    void FormShow(core::TObject* Sender);

protected:
    void B_OKClick(core::TObject* Sender) override;

private:
    TF_Nota_Faturada* lista_;
};
