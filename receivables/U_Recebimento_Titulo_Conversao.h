#pragma once
// TF_Recebimento_Titulo_Conversao ("Detalhes Recebimento"): the titles of one customer prepared by
// the settlement window ("Origem") replaced by new receivable titles of the same total
// ("Destino"). Each new title is saved at once through the detail window; OK records the
// conversion (its items, one per origin and per destination title) and the database settles the
// origins; Cancela deletes the new titles again. In return mode nothing here commits.
#include "framework/C_Filter.h"
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/RxDBCtrls.h"

namespace db {
class TUpdateSQL;
}
class TF_Recebimento_Titulo;

// TF_Recebimento_Titulo_Conversao_Detalhe ("Detalhes Recebimento"): one destination title.
class TF_Recebimento_Titulo_Conversao_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Recebimento_Titulo_Conversao_Detalhe, TF_DetailGrid2)
public:
    TF_Recebimento_Titulo_Conversao_Detalhe(core::TComponent* owner, db::TDataSource* destino);

    int plano_contas_unificado = 0;
    ui::TDBEdit* DBEdit_Numero;
    ui::TDBEdit* DBEdit_Cliente;
    ui::TLabel* Lb_Cliente;
    ui::TLabel* Lb_Empenho;
    ui::TDBEdit* DBEdit_Empenho;
    ui::TDBEdit* DBEdit_Chave;
    ui::TDBEdit* DBEdit_Banco;
    ui::TLabel* Lb_Banco;
    ui::TDBEdit* DBEdit_Empresa;
    ui::TLabel* Lb_Empresa;
    ui::TDBEdit* DBEdit_Especie;
    ui::TDBEdit* DBEdit_Representante;
    ui::TDBEdit* DBEdit_EspecieCobranca;
    ui::TDBEdit* DBEdit_Local;
    ui::TDBDateEdit* DBDate_Emissao;
    ui::TDBDateEdit* DBDate_VencimentoOriginal;
    ui::TDBDateEdit* DBDate_Vencimento;
    ui::TDBEdit* DBEdit_Valor;
    ui::TDBEdit* DBEdit_Multa;
    ui::TDBEdit* DBEdit_Mora;
    ui::TDBEdit* DBEdit_Desconto;
    ui::TDBDateEdit* DBDate_Desconto;
    ui::TDBEdit* DBEdit_Indice;
    ui::TDBEdit* DBEdit_Despesas;
    ui::TDBEdit* DBEdit_NumeroBanco;
    ui::TDBMemo* DBMemo_Observacao;
    ui::TSpeedButton* b_Local;
    ui::TSpeedButton* b_empresa;
    ui::TSpeedButton* B_Especie;
    ui::TSpeedButton* b_representante;
    ui::TSpeedButton* b_empenho;
    ui::TSpeedButton* b_Especie_Cobranca;
    ui::TSpeedButton* b_banco;
    ui::TSpeedButton* b_indice;

protected:
    void FormShow(core::TObject* Sender) override;

private:
    bool Editando() const;
    db::TField* Campo(const char* nome) const;
    void MostraDescricoes();
    db::TDataSource* destino_;
};

class TF_Recebimento_Titulo_Conversao : public TFilter {
    NORIX_CLASS(TF_Recebimento_Titulo_Conversao, TFilter)
public:
    TF_Recebimento_Titulo_Conversao(core::TComponent* owner, TF_Recebimento_Titulo& recebimento);

    db::TQuery* Q_Total;
    db::TQuery* Q_Titulo_Destino;
    db::TUpdateSQL* Upd_Titulo_Destino;
    db::TDataSource* DS_Titulo_Destino;
    ui::TLabel* Lb_Cliente;
    ui::TDBGrid* DBGrid1;              // "Origem"
    ui::TSpeedButton* b_exclui_origem;
    ui::TLabel* Lb_TotalOrigem;
    ui::TDBGrid* DBGrid2;              // "Destino"
    ui::TSpeedButton* b_adiciona;
    ui::TSpeedButton* b_modifica;
    ui::TSpeedButton* b_exclui;
    ui::TSpeedButton* B_Imprime;
    ui::TLabel* Lb_TotalDestino;
    TF_Recebimento_Titulo_Conversao_Detalhe* Detalhe;

    void Total_Titulo();

protected:
    void FormShow(core::TObject* Sender) override;
    void B_OKClick(core::TObject* Sender) override;
    void B_CancelaClick(core::TObject* Sender) override;

private:
    void b_exclui_origemClick();
    void B_ImprimeClick();
    void Cancelar_Operacao();
    void Q_Titulo_DestinoAfterInsert(db::TDataSet& DataSet);
    void Q_Titulo_DestinoBeforePost(db::TDataSet& DataSet);
    double TotalOrigem();
    double TotalDestino();

    TF_Recebimento_Titulo& recebimento_;
    double valor_novo_titulo = 0;
};
