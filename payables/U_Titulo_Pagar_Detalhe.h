#pragma once
// The payable-title record editor. In return mode (the list's utiliza_devolucao = 1) it fills the
// new title from the goods return and saves it through Gravar without committing: the goods
// return keeps or undoes it.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"

class TF_Titulo_Pagar;

class TF_Titulo_Pagar_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Titulo_Pagar_Detalhe, TF_DetailGrid2)
public:
    TF_Titulo_Pagar_Detalhe(core::TComponent* owner, TF_Titulo_Pagar* lista);

    ui::TDBEdit* DBEdit_Empresa;
    ui::TDBEdit* DBEdit_Fornecedor;
    ui::TDBEdit* DBEdit_RazaoSocial;
    ui::TDBEdit* DBEdit_Numero;
    ui::TDBDateEdit* DBDate_Emissao;
    ui::TDBDateEdit* DBDate_Vencimento;
    ui::TDBEdit* DBEdit_Valor;
    ui::TDBMemo* DBMemo_Observacao;
    ui::TSpeedButton* b_parcela;

    bool AtivaOuDesativa = false;

    // Posts the title and applies it, leaving the transaction to the caller.
    void Gravar(db::TQuery* Tabela);
    void DBDate_VencimentoExit(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_GravaClick(core::TObject* Sender) override;

private:
    TF_Titulo_Pagar* lista_;
};

extern TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe;
