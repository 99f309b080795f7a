#pragma once
// TF_Nota_Avulsa_Detalhe_Desconto ("Detalhes Desconto"): a discount line of the invoice (kind,
// percentage, value). The invoice window creates it with itself, but none of its controls opens
// it: the invoice's discount lines only enter its totals. Whoever opens it binds DS_Desconto to
// the discount lines (NORIX_MAT.NOTA_SAIDA_DESCONTO) first.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Nota_Avulsa_Detalhe;

class TF_Nota_Avulsa_Detalhe_Desconto : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Nota_Avulsa_Detalhe_Desconto, TF_DetailGrid2)
public:
    TF_Nota_Avulsa_Detalhe_Desconto(core::TComponent* owner, TF_Nota_Avulsa_Detalhe* detalhe);

    ui::TDBRadioGroup* DBRadioGroup1;   // TIPO
    ui::TDBEdit* DBEdit1;               // PERCENTUAL
    ui::TDBEdit* DBEdit2;               // VALOR

    // The discount lines the controls edit; none until a caller binds them.
    void SetDS_Desconto(db::TDataSource* fonte);
    db::TDataSource* DS_Desconto() const { return fonte_; }

    // Leaving the percentage: the value is that share of the invoice's products total.
    void DBEdit1Exit(core::TObject* Sender);

private:
    TF_Nota_Avulsa_Detalhe* detalhe_;
    db::TDataSource* fonte_ = nullptr;
};
