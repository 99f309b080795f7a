#pragma once
// "Distribuição Financeira": one row of a payable title's cost apportionment, the current row of
// the detail window's Q_Custo_Titulo_Pagar. The row's commitment ("Empenho"; with the unified chart
// of accounts the number of a ledger account, "Conta Contábil") and cost object are looked up as
// they are left; the checks before the row is stored are the detail window's.
//
// With the unified chart the account facts (Q_ContaContabil) of the last commitment looked at
// decide whether the row takes a cost object, and which one when the account has only one.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Custo : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Titulo_Pagar_Detalhe_Custo, TF_DetailGrid2)
public:
    TF_Titulo_Pagar_Detalhe_Custo(core::TComponent* owner, TF_Titulo_Pagar_Detalhe* detalhe);

    ui::TPanel* Panel1;
    ui::TDBText* DBText_Distribuido;
    ui::TDBText* DBText_ADistribuir;
    ui::TDBEdit* DBEdit1;                // VALOR
    ui::TGroupBox* GroupBox1;            // "Destino"
    ui::TLabel* Label_Empenho;
    ui::TDBEdit* DBEdit3;                // CODIGO_EMPENHO
    ui::TSpeedButton* b_empenho;
    ui::TDBText* DBText_Empenho;
    ui::TDBEdit* DBEdit2;                // CODIGO_OBJETO_CUSTO
    ui::TSpeedButton* b_objeto;
    ui::TDBText* DBText_Objeto;
    ui::TLabel* L_Conta_Contabil;
    ui::TDBMemo* DBMemo1;                // OBSERVACAO
    ui::TPanel* Panelhistorico;
    ui::TDBEdit* DBEdit4;                // CODIGO_HISTORICO
    ui::TSpeedButton* btn_historico;
    ui::TDBText* DBText_Historico;

    db::TQuery* Q_ContaContabil;

    int plano_contas_unificado = 0;
    // The account facts of `empenho` for the title's company; puts the row into edit and sets,
    // empties or frees its cost object as the account demands.
    void verifica_conta_contabil(const QVariant& empenho);
    // Of the last facts read (zeros and empties while the account does not exist).
    double possui_centro_custo() const;
    double possui_objeto_custo() const;
    QVariant codigo_conta_contabil() const;

    void b_empenhoClick(core::TObject* Sender);
    void DBEdit3Exit(core::TObject* Sender);
    void b_objetoClick(core::TObject* Sender);
    void DBEdit2Exit(core::TObject* Sender);
    void btn_historicoClick(core::TObject* Sender);
    void DBEdit4Exit(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(core::TObject* Sender) override;

private:
    db::TQuery* Custo() const;
    db::TField* Campo(const char* nome) const;
    bool Editando() const;
    bool Devolucao() const;
    // The label of the ledger account that receives the row (empty when none).
    void MostraConta(const QVariant& conta);

    TF_Titulo_Pagar_Detalhe* detalhe_;
    db::TDataSource* fonte_;
};

extern TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo;

// The cost objects the database user holds (NORIX_GER.OBJETO_CUSTO_FUNCIONARIO), as a subquery.
extern const char* const ObjetosCustoDoUsuario;
