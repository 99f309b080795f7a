#pragma once
// TF_Titulo_Receber_Novo ("Títulos a Receber"): the receivable titles of the companies the user may
// see, searched on one of 22 fields with an operator and a case, by status and company, sorted by
// the database, marked for a boleto run. It hosts the title record: its cached-update query
// Q_Titulo_Receber is what the detail window TF_Titulo_Receber_Novo_Detalhe (created with the list)
// edits, and its events are the save rules of every window that edits a title
// (U_Titulo_Receber_Novo_Registro.cpp). The export and the reports are in
// U_Titulo_Receber_Novo_Relatorios.cpp.
//
// Other windows drive it without showing it: they set the query's parameters EMPRESA (0 every
// company), CHAVE (a title; -1 none; 0 no key), ABERTO, LIQUIDADO, VENCIDO ("S"/"N"), open it and
// click B_Novo or B_Altera. The goods-return assistant creates its return titles so.
#include "framework/C_EntryGrid2.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/cxGrid.h"

class TF_Titulo_Receber_Novo_Detalhe;

class TF_Titulo_Receber_Novo : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Titulo_Receber_Novo, TF_EntryGrid2)
public:
    explicit TF_Titulo_Receber_Novo(core::TComponent* owner);

    ui::TSpeedButton* b_exportar;
    ui::TSpeedButton* b_Boleto;     // "&Boleto": the boletos of the marked titles
    ui::TMenuItem* Exportar1;
    ui::TPanel* Panel1;
    ui::TDBLookupComboBox* Combo_Empresa;
    ui::TComboBox* ComboBox1;      // "&Campo": the search field
    ui::TComboBox* ComboBox2;      // "&Operador"
    ui::TEdit* Word_Search;        // "Con&teúdo"
    ui::TPanel* Panel_Periodo;
    ui::TDateEdit* DataInicial;
    ui::TDateEdit* DataFinal;
    ui::TRadioButton* RadioMaiuscula;
    ui::TRadioButton* RadioMinuscula;
    ui::TRadioButton* RadioIdentico;
    ui::TCheckBox* CheckBox1;      // "Abertos"
    ui::TCheckBox* CheckBox2;      // "Liquidados"
    ui::TCheckBox* CheckBox3;      // "Vencidos"
    ui::TCheckBox* CheckFiltragem; // "Opções de filtragem"
    ui::TSpeedButton* B_Pesquisa;
    ui::TPanel* Panel_Marcas;
    ui::TButton* b_SelecionarTodos;
    ui::TButton* b_DesmarcarTodos;
    ui::TButton* b_InverterSelecao;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridDBBandedTableView* cxGrid1DBBandedTableView1;

    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_Titulo_Receber;
    db::TUpdateSQL* Upd_Titulo_Receber;
    db::TDataSource* DS_Titulo_Receber;

    // What callers set (see the window's description).
    bool avulsa = false;
    bool cte = false;
    double id_cte = 0;
    bool consulta = false;
    int plano_contas_unificado = 0;
    double id_adiantamento_fornecedor = 0;
    double telaAdiantamentoFornecedor = 0;
    bool AdiantamentoFornecedorDetalhe = false;
    double vSeqNotaSaida = 0;
    double vSeqPedido = 0;
    bool ConsultaParametrosCobranca = false;
    // The invoice a new title belongs to while the outgoing-invoice windows drive the list: the
    // load-based invoice (sequencial_nota_saida with its order) or the stand-alone one (avulsa).
    double vNotaFaturada = 0, vPedidoFaturado = 0;
    bool notaFaturadaAberta = false;
    bool notaAvulsaAberta = false;

    // The ORDER BY list the grid's sorting gives ("CAMPO ASC,CAMPO2 DESC "); empty: none.
    QString OrdenacaoCxGrid;
    QString CALCULO_FATURAMENTO;

    TF_Titulo_Receber_Novo_Detalhe* Detalhe = nullptr;
    // The boleto run over the marked titles: made where missing, shown or printed again where
    // stored; what stops a title becomes its inconsistency.
    void b_BoletoClick(core::TObject* Sender);
    // The marked titles of the list, in its order.
    std::vector<db::TBookmark> TitulosMarcados() const;
    int BoletosNovos = 0;
    // The boleto choices of the list's run, kept by the boleto print window for the next titles.
    QString ImprimeVisualiza;
    core::TDateTime ImpressaoBoletoDataBase;
    QString ImpressaoBoletoJustificativa;
    int ImpressaoBoletoValorDocumento = 0;
    // A problem of a title in a boleto run, shown behind its boleto-state cell.
    void InsereInconsistencia(double sequencial_titulo_receber, const QString& msg);
    // A mark operation or a reload from the database is running: the save rules stay out.
    bool vSelecao = false;

    void B_PesquisaClick(core::TObject* Sender);
    void Combo_EmpresaCloseUp(core::TObject* Sender);
    void ComboBox1Change(core::TObject* Sender);
    void Word_SearchExit(core::TObject* Sender);
    void CheckStatusClick(core::TObject* Sender);
    void B_NovoClick(core::TObject* Sender);
    void b_SelecionarTodosClick(core::TObject* Sender);
    void b_DesmarcarTodosClick(core::TObject* Sender);
    void b_InverterSelecaoClick(core::TObject* Sender);
    // Sorts by the column clicked (with Ctrl: adds it after the columns already sorted); a second
    // click turns its direction.
    void OrdenaPorColuna(ui::TcxGridColumn* coluna, bool acrescenta);
    // The sorting as (field, descending) pairs, first the outermost.
    std::vector<std::pair<QString, bool>> Ordenacao;

    // The query's events: the save rules (U_Titulo_Receber_Novo_Registro.cpp).
    void Q_Titulo_ReceberBeforeOpen(db::TDataSet& DataSet);
    void Q_Titulo_ReceberAfterOpen(db::TDataSet& DataSet);
    void Q_Titulo_ReceberAfterInsert(db::TDataSet& DataSet);
    void Q_Titulo_ReceberBeforePost(db::TDataSet& DataSet);
    void Q_Titulo_ReceberAfterPost(db::TDataSet& DataSet);
    void Q_Titulo_ReceberAfterEdit(db::TDataSet& DataSet);
    bool habilitarDataEmissao(db::TDataSet& dataSet);

    // Export and reports (U_Titulo_Receber_Novo_Relatorios.cpp).
    void b_exportarClick(core::TObject* Sender);
    // Writes the listed titles to `arquivo` (".csv" added when missing); the file's path.
    QString ExportaCsv(const QString& arquivo);
    void GeraRelatorio(double Chave, core::TDateTime Data, int GeraArquivo);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift) override;
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;
    void B_PrintClick(core::TObject* Sender) override;

private:
    void AplicaPesquisa();
    void AplicaOrdenacao();
    void MarcaTodos(int modo);
    void VinculaTitulosNota();
    QString sql_anterior;
    // The statement's rewrites for the searches and sorts made lately, found again at the next.
    U_NORIX::ReescritasRecentes reescritas{16};
};

extern TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo;
