#pragma once
// TF_Nota_Avulsa_Detalhe_Container ("Detalhes Container"): one container of the invoice, the detail
// window's current Q_Container row: its service-order number, container number and type.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Nota_Avulsa_Detalhe;

class TF_Nota_Avulsa_Detalhe_Container : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Nota_Avulsa_Detalhe_Container, TF_DetailGrid2)
public:
    TF_Nota_Avulsa_Detalhe_Container(core::TComponent* owner, TF_Nota_Avulsa_Detalhe* detalhe);

    ui::TDBEdit* DBEdit1;                       // NUMERO_OS
    ui::TDBEdit* DBEdit2;                       // NUMERO_CONTAINER
    ui::TDBLookupComboBox* DBLookupComboBox1;   // TIPO_CONTAINER
    db::TQuery* Q_TipoContainer;
    db::TDataSource* DS_TipoContainer;

protected:
    void FormShow(core::TObject* Sender) override;
};
