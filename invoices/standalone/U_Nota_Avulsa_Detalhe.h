#pragma once
// The record editor of a stand-alone outgoing invoice (its header).
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Nota_Avulsa_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Nota_Avulsa_Detalhe, TF_DetailGrid2)
public:
    TF_Nota_Avulsa_Detalhe(core::TComponent* owner, db::TDataSource* nota);

    ui::TDBEdit* DBENumero;
    ui::TDBEdit* DBESerie;
    ui::TDBEdit* DBEEspecie;
    ui::TDBEdit* DBEEmissao;
    ui::TDBEdit* DBESituacao;
    ui::TDBEdit* DBEValor;
};

extern TF_Nota_Avulsa_Detalhe* F_Nota_Avulsa_Detalhe;
