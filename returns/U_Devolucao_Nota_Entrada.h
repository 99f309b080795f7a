#pragma once
// The purchase-returns list, the main window of devplug: returns of incoming invoices filtered by
// company, emission period and invoice status, edited through TF_Devolucao_Nota_Entrada_Detalhe,
// and the NF-e of each opened in the fiscal-document manager.
#include "framework/C_EntryGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TStoredProc.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/cxControls.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Devolucao_Nota_Entrada_Detalhe;

class TF_Devolucao_Nota_Entrada : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Devolucao_Nota_Entrada, TF_EntryGrid2)
public:
    explicit TF_Devolucao_Nota_Entrada(core::TComponent* owner);

    ui::TToolButton* ToolButton1;
    ui::TSpeedButton* b_eDoc;
    ui::TMenuItem* eDoc1;
    ui::TMenuItem* ImprimeNota1;
    ui::TMenuItem* CancelaNota1;
    ui::TMenuItem* AbreNota1;
    ui::TPanel* Panel1;
    ui::TLabel* LbEmpresa;
    ui::TDBLookupComboBox* CmbEmpresa;
    ui::TCheckBox* CkBPeriodo;
    ui::TcxDateEdit* cxDtEdtIni;
    ui::TLabel* LBPeriodoA;
    ui::TcxDateEdit* cxDtEdtFin;
    ui::TLabel* LbSituacao;
    ui::TCheckBox* CkbNaoEmitidas;
    ui::TCheckBox* CkbEmitidas;
    ui::TCheckBox* CkbCanceladas;
    ui::TCheckBox* CkbDenegadas;
    ui::TSpeedButton* b_executa;
    ui::TDBGrid* DBGrid1;
    db::TQuery* Q_Devolucao;
    db::TUpdateSQL* Upd_Devolucao;
    db::TDataSource* DS_Devolucao;
    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_ParametrosMateriais;
    db::TQuery* Q_NotaEntradaParametro;
    db::TQuery* Q_NumeroNFe;
    db::TQuery* Q_cliente_fornecedor;
    db::TQuery* Q_Lote;
    db::TStoredProc* SP_DESCRICAO_SITUACAO_TELAS;

    // The record editor, created with this window and kept for its lifetime.
    TF_Devolucao_Nota_Entrada_Detalhe* Detalhe = nullptr;

    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int tipo_emissor = 0;
    double vnotaTransferenciaICMS = 0;

    void CmbEmpresaExit(core::TObject* Sender);
    void CkBPeriodoClick(core::TObject* Sender);
    void b_executaClick(core::TObject* Sender);
    void AtualizaQuery();
    void B_NovoClick(core::TObject* Sender);
    void DBGrid1DblClick(core::TObject* Sender);
    void DBGrid1TitleClick(ui::TColumn* Column);
    void DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                               ui::TGridDrawState State);
    void b_eDocClick(core::TObject* Sender);
    void eDoc1Click(core::TObject* Sender);
    // Print the return invoices of a number range, and cancel the current return's invoice;
    // offered by the pop-up menu items ImprimeNota1 and CancelaNota1.
    void b_imprime_notaClick(core::TObject* Sender);
    void b_cancelaClick(core::TObject* Sender);
    // Open the return's outgoing invoice in its own detail window; offered by the pop-up menu item
    // AbreNota1.
    void SpeedButton1Click(core::TObject* Sender);

    void Q_DevolucaoAfterOpen(db::TDataSet& DataSet);
    void Q_DevolucaoAfterInsert(db::TDataSet& DataSet);
    void Q_DevolucaoBeforePost(db::TDataSet& DataSet);
    void Q_DevolucaoAfterPost(db::TDataSet& DataSet);
    void Q_DevolucaoBeforeDelete(db::TDataSet& DataSet);
    void Q_DevolucaoAfterScroll(db::TDataSet& DataSet);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;
    void B_PrintClick(core::TObject* Sender) override;

private:
    bool VerificaParametrosDevolucaoFinanceira();
    bool VerificaExpedicaoPedido();
    double ProximoNumeroNota();
    double v_codigo_empresa = 0;
};

extern TF_Devolucao_Nota_Entrada* F_Devolucao_Nota_Entrada;
