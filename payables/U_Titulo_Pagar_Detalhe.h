#pragma once
// The payable title detail ("Título Pagar Detalhe"): one title of the payables list, edited in
// place on the list's query (its MainTable is the list's Q_TituloPagar, so the list's posting rules
// run for everything typed here). The header and thirteen pages: the document and its amounts, the
// cost apportionment, the payee, the payment modalities, the payment history, occurrences,
// attachments, the incoming invoices or the compensations of an advance, the cancelled electronic
// payments, conversions, advance titles, cancelled settlements and the approval history.
//
// In return mode (the list's utiliza_devolucao = 1) the caller's company, supplier and value fill
// the new title, and the save posts and applies it without a transaction of its own: the caller's
// transaction keeps or undoes it.
//
// Control states by origin, approval and configuration: U_Titulo_Pagar_Detalhe_Estados.cpp; the
// amounts: U_Titulo_Pagar_Detalhe_Valores.cpp; the header's lookups:
// U_Titulo_Pagar_Detalhe_Buscas.cpp; the pages' components: U_Titulo_Pagar_Detalhe_Paginas.cpp.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/RxDBCtrls.h"
#include "platform/ui/db/cxGrid.h"

class TF_Titulo_Pagar;

class TF_Titulo_Pagar_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Titulo_Pagar_Detalhe, TF_DetailGrid2)
public:
    TF_Titulo_Pagar_Detalhe(core::TComponent* owner, TF_Titulo_Pagar* lista);

    ui::TToolButton* ToolButton1;
    ui::TSpeedButton* b_parcela;

    // Header.
    ui::TPanel* Panel1;
    ui::TDBEdit* DBEdit_Chave;
    ui::TDBEdit* DBEdit20;                 // CODIGO_EMPRESA
    ui::TSpeedButton* b_Empresa;
    ui::TDBEdit* DBEdit_RazaoEmpresa;
    ui::TDBEdit* DBEdit13;                 // CODIGO_EMPRESA_LOCAL
    ui::TSpeedButton* B_Local;
    ui::TDBEdit* DBEdit_RazaoLocal;
    ui::TDBEdit* DBEdit15;                 // CODIGO_ESPECIE
    ui::TSpeedButton* B_Especie;
    ui::TDBEdit* DBEdit_DescricaoEspecie;
    ui::TDBEdit* DBEdit1;                  // NUMERO_TITULO
    ui::TDBEdit* DBEdit2;                  // CODIGO_FORNECEDOR
    ui::TSpeedButton* b_Fornecedor;
    ui::TDBEdit* DBEdit_RazaoSocial;
    ui::TDBEdit* DBEdit_Cnpj;
    ui::TLabel* Label40;
    ui::TDBEdit* DBEdit18;                 // ID_CONTRATO
    ui::TSpeedButton* B_Contrato;
    ui::TLabel* lblDocumento;
    ui::TDBEdit* dbdtDocumento;            // DOCUMENTO
    ui::TSpeedButton* b_Matricula;
    ui::TLabel* Label32;
    ui::TDBEdit* DBEdit_EmissaoNota;       // DATA_EMISSAO, under Label32
    ui::TDBRadioGroup* RG_Origem;

    ui::TPageControl* PageControl1;
    // "Documento".
    ui::TTabSheet* TabSheet1;
    ui::TLabel* Label6;
    ui::TDBDateEdit* DBDateEdit1;          // DATA_EMISSAO
    ui::TDBDateEdit* DBDateEdit2;          // DATA_VENCIMENTO_ORIGINAL
    ui::TDBDateEdit* DBDateEdit3;          // DATA_VENCIMENTO
    ui::TDBEdit* DBEdit7;                  // VALOR
    ui::TDBEdit* DBEdit4;                  // CODIGO_INDICE
    ui::TSpeedButton* b_indice;
    ui::TDBEdit* DBEdit_DescricaoIndice;
    ui::TRxDBCalcEdit* AdrockDBCalcEdit4;  // DESCONTO
    ui::TDBComboBox* DBComboBox1;          // DESC_TIPO_DESCONTO
    ui::TDBDateEdit* DBDateEdit4;          // DATA_DESCONTO
    ui::TDBEdit* DBEdit16;                 // DESCONTO_DIARIO
    ui::TDBEdit* dbMultaPerc;              // JUROS_MULTA
    ui::TDBEdit* DBEdit8;                  // MULTA
    ui::TDBEdit* dbMoraPerc;               // JUROS_MORA
    ui::TDBEdit* DBEdit9;                  // MORA_DIARIA
    ui::TDBEdit* DBEdit12;                 // VALOR_JUROS
    ui::TDBEdit* dbEdtTaxaBoleto;          // TAXA_BOLETO
    ui::TDBEdit* DBEdit14;                 // DESPESAS
    ui::TDBEdit* DBEdit_Abatimento;
    ui::TDBEdit* DBEdit_ValorAtualizado;
    ui::TDBEdit* DBEdit_ValorLiquido;
    ui::TDBEdit* DBEdit11;                 // NUMERO_TITULO_BANCO
    ui::TDBEdit* DBEdit10;                 // CODIGO_BANCO
    ui::TSpeedButton* b_Banco;
    ui::TDBEdit* DBEdit_NomeBanco;
    ui::TLabel* lblCotacaoDia;
    ui::TDBText* DBText_CotacaoDia;
    ui::TGroupBox* gbUsuarios;
    ui::TPanel* pnlFechamentoCambio;
    ui::TDBDateEdit* DBDateEdit5;          // DATA_FECHAMENTO_CAMBIO
    ui::TDBEdit* DBEdit3;                  // VALOR_FECHAMENTO_CAMBIO
    ui::TPageControl* PageControl2;
    ui::TTabSheet* tbObservacao;
    ui::TTabSheet* tbObservacaoPagFor;
    ui::TDBMemo* edmObservacao;
    ui::TDBMemo* edmObservacaoPagEletronico;
    ui::TPanel* pnlOrdemVenda;
    ui::TDBEdit* edtOrdemExp;              // ID_ORDEM_VENDA
    ui::TSpeedButton* btnOrdemVenda;
    ui::TLabel* lblOrdemVenda;
    // "Distribuição Financeira".
    ui::TTabSheet* TabSheet2;
    ui::TDBGrid* DBGrid2;
    ui::TSpeedButton* b_adiciona;
    ui::TSpeedButton* b_modifica;
    ui::TSpeedButton* b_exclui;
    ui::TPanel* Panel12;
    ui::TEdit* Edit2;
    ui::TSpeedButton* SpeedButton4;
    ui::TSpeedButton* SpeedButton5;
    ui::TLabel* Label_Tabela;              // the chosen table's description
    ui::TDBText* DBText_ValorTitulo;
    ui::TDBText* DBText_Distribuido;
    ui::TDBText* DBText_ADistribuir;
    // "Favorecido".
    ui::TTabSheet* tbFavorecido;
    ui::TDBEdit* edtFavorecido;            // CODIGO_FAVORECIDO
    ui::TSpeedButton* btnFavorecido;
    ui::TLabel* lblCNPJ;
    ui::TDBEdit* DBEdit_CgcFavorecido;
    // "Modalidade Pagamento".
    ui::TTabSheet* TabSheet4;
    ui::TDBGrid* DBGrid3;
    ui::TSpeedButton* SpeedButton1;
    ui::TSpeedButton* SpeedButton2;
    ui::TSpeedButton* SpeedButton3;
    // "Histórico Pagamento".
    ui::TTabSheet* TabSheet3;
    ui::TDBGrid* DBGrid1;
    ui::TPanel* pnlResumo;
    ui::TPanel* pnlLegenda;
    ui::TPanel* pnlNacional;
    ui::TPanel* pnlCotacao;
    ui::TPanel* pnlEstrangeira;
    ui::TLabel* lbMoedaNacional;
    ui::TLabel* LbNacional;
    ui::TLabel* LbEstrangeira1;
    ui::TLabel* LbEstrangeira2;
    ui::TDBText* DBText_LiquidadoEstrangeira1;
    ui::TDBText* DBText_LiquidadoEstrangeira2;
    ui::TDBText* DBText_EmAberto;
    ui::TLabel* lbMoedaEstrangeira;
    ui::TSpeedButton* b_imprimir;
    // "Ocorrências".
    ui::TTabSheet* TabSheet5;
    ui::TDBGrid* DBGrid4;
    ui::TSpeedButton* b_add_ocorrencia;
    ui::TSpeedButton* b_del_ocorrencia;
    // "Anexos".
    ui::TTabSheet* tabAnexos;
    ui::TcxGrid* cxGridAnexos;
    ui::TcxGridDBTableView* cxGridAnexosDBTV;
    ui::TSpeedButton* B_AdicionaAnexos;
    ui::TSpeedButton* B_ModificaAnexos;
    ui::TSpeedButton* B_ExcluiAnexos;
    // "Nota Entrada" / "Compensação".
    ui::TTabSheet* TabSheet6;
    ui::TGroupBox* gbNotaEntrada;
    ui::TDBGrid* DBGrid6;
    ui::TSpeedButton* SpeedButton6;
    ui::TSpeedButton* B_AnexosNotaEntrada;
    ui::TPopupMenu* PopupMenuNotas;
    ui::TMenuItem* Vencimentos1;
    ui::TGroupBox* gbTipoBaixa;
    ui::TDBGrid* DBGrid7;
    ui::TPanel* p_Total;
    // The other pages.
    ui::TTabSheet* TabSheet7;
    ui::TDBGrid* DBGrid8;
    ui::TTabSheet* tbs_Conversao;
    ui::TDBGrid* dbg_Origem;
    ui::TDBGrid* dbg_Destino;
    ui::TTabSheet* tabTitulosAdiantamento;
    ui::TDBGrid* DBGrid9;
    ui::TTabSheet* tbHistoricoCancelamentoBaixa;
    ui::TDBGrid* DBGrid10;
    ui::TTabSheet* tbsHistoricoAprovacao;
    ui::TDBGrid* DBGrid11;

    db::TQuery* Q_Total;
    db::TQuery* Q_Baixa;
    db::TQuery* Q_ConfigNorix;
    db::TQuery* Q_Resumo;
    db::TQuery* Q_Cotacao;
    db::TQuery* Q_ValorAtualizado;
    db::TQuery* Q_Custo_Titulo_Pagar;
    db::TDataSource* DS_Custo_Titulo_Pagar;
    db::TQuery* Q_Total_Custo;
    db::TDataSource* DS_Total_Custo;
    db::TQuery* Q_Titulo_Modalidade;
    db::TDataSource* DS_Titulo_Modalidade;
    db::TQuery* Q_Total_Modalidade;
    db::TQuery* Q_HistoricoOcorrencia;
    db::TQuery* Q_TituloPagarAnexos;
    db::TQuery* Q_HistoricoCancelamentoPagFor;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_HistoricoAprovacao;
    db::TQuery* Q_NotaEntrada;
    db::TQuery* Q_TipoBaixa;
    db::TQuery* Q_Conversao;
    db::TQuery* Q_ConversaoOrigem;
    db::TQuery* Q_ConversaoDestino;
    db::TQuery* Q_TitulosAdiantamento;
    db::TQuery* Q_HistoricoCancelamento;
    db::TQuery* Q_Aux;

    // 1 = opened to insert, change or delete; 0 = opened to view only.
    bool AtivaOuDesativa = false;
    int gerou_parcela = 0;
    QString numero;
    bool aprovacao = false;
    bool altera_distribuicao = false;
    int plano_contas_unificado = 0;
    bool v_nota_entrada_fechado = false;
    bool AdiantamentoFornecedorDetalhe = false;
    bool nao_gravou = false;
    // Set by every save that reached the database (the list audits a change only then).
    bool gravou = false;

    void Grava() override;
    // The return-mode save: post, apply and commit the cache, back in edit, with no transaction of
    // its own; on an error the record is back in edit and the error goes on.
    void Gravar(db::TQuery* Tabela);
    // The title as stored, read into the record without writing anything (after an occurrence
    // changed it on the server); the header is then locked.
    void RecarregaTitulo();
    // Raises "Empresa não permitida!" (focusing `controle`) for a company the user may not use.
    void VerificaEmpresaPermitida(double codigoEmpresa, ui::TWinControl* controle);
    void AplicaLocalCobrancaUsuario();
    void AjustaDataEmissao();
    void MostraOrdemVenda();

    void DBEdit1Exit(core::TObject* Sender);
    void DBDateEdit2Exit(core::TObject* Sender);
    void DBDateEdit3Exit(core::TObject* Sender);
    void PageControl1Change(core::TObject* Sender);

    // Control states and the origin (U_Titulo_Pagar_Detalhe_Estados.cpp).
    void AtivaDesativaControle();
    void desabilita_origem_avulso();
    void habilita_origem_previsao();
    void RG_OrigemChange(core::TObject* Sender);
    void RG_OrigemClick(core::TObject* Sender);
    void RG_OrigemEnter(core::TObject* Sender);
    void RG_OrigemExit(core::TObject* Sender);
    // Unlinks the incoming invoices of a title whose origin the user changed away from them, inside
    // the title's save.
    void DesvinculaNotas();
    // The show's rules in their order (numbered as the show applies them).
    void RegraNovoTitulo();
    void RegraControleAprovacao();
    void RegraTituloIntegrado();
    void RegrasMetodoC();
    void RegraMoedaComPagamentos();
    void RegraEmpresaNaInclusao();
    void RegrasItensOrigem();
    void RegraFolhaPagamento();
    void RegrasAdiantamento();
    void RegraAlteracaoPelaLista();
    void RegraTributacaoEntrada();
    void RegrasContratoNotaCores();
    void RegraCapitalGiro();
    // Company edit and button by the replication setting: locked with replication, else open.
    void EmpresaPorReplicacao();

    // Amounts (U_Titulo_Pagar_Detalhe_Valores.cpp).
    double ValorLiquidoTitulo();
    void Calcula_Valor_Liquido();
    double ValorBaixadoSemModalidade();
    QString BuscaCifraMoeda(const QVariant& codigoMoeda);
    double ValorIndiceHoje(const QVariant& indice);
    void AtualizaPainelCambio();
    void ExibePaineisMoeda(bool estrangeira);
    void dbMultaPercExit(core::TObject* Sender);
    void DBEdit8Exit(core::TObject* Sender);
    void dbMoraPercExit(core::TObject* Sender);
    void DBEdit9Exit(core::TObject* Sender);
    void DBEdit12Exit(core::TObject* Sender);
    void AdrockDBCalcEdit4Exit(core::TObject* Sender);
    void DBComboBox1Exit(core::TObject* Sender);
    void DBEdit16Exit(core::TObject* Sender);
    void dbEdtTaxaBoletoExit(core::TObject* Sender);
    void DBEdit7Exit(core::TObject* Sender);
    void DBEdit4Exit(core::TObject* Sender);
    void Q_CotacaoBeforeOpen(db::TDataSet& DataSet);
    void Q_CotacaoAfterOpen(db::TDataSet& DataSet);
    void Q_TotalAfterOpen(db::TDataSet& DataSet);
    void Q_TitulosAdiantamentoAfterOpen(db::TDataSet& DataSet);
    void Q_ConversaoOrigemAfterOpen(db::TDataSet& DataSet);
    void Q_ConversaoDestinoAfterOpen(db::TDataSet& DataSet);
    void Q_BaixaAfterOpen(db::TDataSet& DataSet);
    void Q_ResumoAfterOpen(db::TDataSet& DataSet);
    void dbg_OrigemDrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                                  ui::TGridDrawState State);
    void dbg_DestinoDrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                                   ui::TGridDrawState State);
    void DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                               ui::TGridDrawState State);

    // The cost apportionment (U_Titulo_Pagar_Detalhe_Distribuicao.cpp).
    void b_adicionaClick(core::TObject* Sender);
    void b_modificaClick(core::TObject* Sender);
    void b_excluiClick(core::TObject* Sender);
    void Q_Custo_Titulo_PagarAfterInsert(db::TDataSet& DataSet);
    void Q_Custo_Titulo_PagarBeforePost(db::TDataSet& DataSet);
    void Q_Custo_Titulo_PagarAfterPost(db::TDataSet& DataSet);
    void Q_Custo_Titulo_PagarBeforeDelete(db::TDataSet& DataSet);
    void Q_Custo_Titulo_PagarAfterScroll(db::TDataSet& DataSet);
    void Q_Total_CustoAfterOpen(db::TDataSet& DataSet);
    // Refuses, with its message, an action ("adicionar", "alterar", "excluir") on the
    // apportionment that the user may not take.
    void PermiteDistribuicaoFinanceira(const QString& acao);
    // Refuses a title whose species asks for a whole apportionment while its rows do not add up
    // to its value (to the cent).
    void Verifica_Rateio();
    // The title's cost rows taken from its incoming invoice's apportionment, when the invoice's
    // apportionment applies and the title has none yet or its value changed: written with the
    // title's own save, in its transaction.
    void GeraCustoTituloPagar();
    // The same after the list posted the title: a posted row reaches the database with its save's
    // apply, so the rows are generated from it there, inside that save.
    void GeraCustoAposPost();
    void ReabreTotalCusto();
    // Whether the title's rows come from its incoming invoice and may only change their amounts.
    bool CustoDaNotaEntrada();
    void SpeedButton4Click(core::TObject* Sender);
    void SpeedButton5Click(core::TObject* Sender);
    // The goods-return assistant's use of the window (the list's utiliza_devolucao).
    bool Devolucao() const;

    // The payment modalities (U_Titulo_Pagar_Detalhe_Modalidades.cpp).
    void Q_Titulo_ModalidadeAfterOpen(db::TDataSet& DataSet);
    void Q_Titulo_ModalidadeAfterInsert(db::TDataSet& DataSet);
    void Q_Titulo_ModalidadeBeforePost(db::TDataSet& DataSet);
    void ValidaCnpjCpfFavorecido();
    void SpeedButton1Click(core::TObject* Sender);
    void SpeedButton2Click(core::TObject* Sender);
    void SpeedButton3Click(core::TObject* Sender);

    // The header's lookups (U_Titulo_Pagar_Detalhe_Buscas.cpp).
    void b_EmpresaClick(core::TObject* Sender);
    void DBEdit20Exit(core::TObject* Sender);
    void B_LocalClick(core::TObject* Sender);
    void DBEdit13Exit(core::TObject* Sender);
    void B_EspecieClick(core::TObject* Sender);
    void DBEdit15Exit(core::TObject* Sender);
    void b_FornecedorClick(core::TObject* Sender);
    void DBEdit2Exit(core::TObject* Sender);
    void b_BancoClick(core::TObject* Sender);
    void DBEdit10Exit(core::TObject* Sender);
    void b_indiceClick(core::TObject* Sender);
    void B_ContratoClick(core::TObject* Sender);
    void DBEdit18Exit(core::TObject* Sender);
    void b_MatriculaClick(core::TObject* Sender);
    void btnOrdemVendaClick(core::TObject* Sender);
    void edtOrdemExpExit(core::TObject* Sender);
    void btnFavorecidoClick(core::TObject* Sender);
    void edtFavorecidoExit(core::TObject* Sender);
    // The due dates of the current incoming invoice, in their own window.
    void SpeedButton6Click(core::TObject* Sender);

    // Occurrences (U_Titulo_Pagar_Detalhe_Ocorrencias.cpp).
    ui::TPopupMenu* PopupMenuOcorrencias;
    ui::TMenuItem* Adiciona2;
    ui::TMenuItem* Exclui2;
    void b_add_ocorrenciaClick(core::TObject* Sender);
    void b_del_ocorrenciaClick(core::TObject* Sender);
    void DBGrid4CellClick(ui::TColumn* Column);
    void Q_HistoricoOcorrenciaAfterInsert(db::TDataSet& DataSet);
    void Q_HistoricoOcorrenciaBeforePost(db::TDataSet& DataSet);
    void Q_HistoricoOcorrenciaBeforeDelete(db::TDataSet& DataSet);
    // The payment history printed (U_Titulo_Pagar_Detalhe_Impressao.cpp); "Imprime" (Ctrl+P).
    ui::TMenuItem* MenuItem6;
    void b_imprimirClick(core::TObject* Sender);
    // Instalments: the dialog, then the list on the last instalment made.
    void b_parcelaClick(core::TObject* Sender);
    // Attachments (U_Titulo_Pagar_Detalhe_Anexar.cpp).
    ui::TPopupMenu* PopupMenuAnexos;
    ui::TMenuItem* Adiciona3;
    ui::TMenuItem* Modifica3;
    ui::TMenuItem* Exclui3;
    void B_AdicionaAnexosClick(core::TObject* Sender);
    void B_ModificaAnexosClick(core::TObject* Sender);
    void B_ExcluiAnexosClick(core::TObject* Sender);
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick();
    void B_AnexosNotaEntradaClick(core::TObject* Sender);
    void Q_TituloPagarAnexosAfterOpen(db::TDataSet& DataSet);
    void Q_TituloPagarAnexosAfterInsert(db::TDataSet& DataSet);
    void Q_TituloPagarAnexosBeforePost(db::TDataSet& DataSet);
    // The picked file's bytes into the attachment's row.
    void GravaArquivoAnexo();
    // "Operação não permitida! Usuário: ..." for a type the user may not use.
    QString MensagemSemPermissaoOcorrencia(const QString& descricao) const;
    // The title's record: the list's query.
    db::TQuery* Titulo() const;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender) override;

private:
    // Builders of the pages, in their tab order (U_Titulo_Pagar_Detalhe_Paginas.cpp).
    void CriaCabecalho();
    void CriaPaginaDocumento();
    void CriaPaginaDistribuicao();
    void CriaPaginaFavorecido();
    void CriaPaginaModalidade();
    void CriaConsultasModalidade();
    void CriaPaginaHistoricoPagamento();
    void CriaPaginaOcorrencias();
    void CriaPaginaAnexos();
    void CriaPaginaNotaEntrada();
    void CriaPaginasHistoricos();
    void CriaPaginaConversao();
    void CriaPaginaTitulosAdiantamento();
    void CriaConsultasValores();

    // The show's steps on the amounts (U_Titulo_Pagar_Detalhe_Valores.cpp).
    void MostraResumoPagamentos();
    void MostraCotacaoDia();
    void ReabreBaixa(const QString& sql);
    // "Emissão" of a title of an incoming invoice, shown with the invoice page: the caption and
    // the date it names.
    void MostraEmissaoDaNota(bool mostra);
    void MostraConversoes();

    db::TField* Campo(const char* nome) const;
    bool Editando() const;                 // in edit or insert state
    void Reabre(db::TQuery* q, const char* parametro, const QVariant& valor);

    TF_Titulo_Pagar* lista_;
    db::TDataSource* fonte_;
    int oldOrigem = -1;
    QString sql_baixa;
    // The user confirmed removing the incoming invoices of the title with its next save.
    bool desvincularNotas_ = false;
    // Server work that belongs to the title's next save and shares its transaction (cost rows
    // generated from the incoming invoice or an apportionment table).
    std::function<void()> naGravacao_;
    // Saves the title (its own transaction, or the assistant's in return mode) with `trabalho`
    // inside that transaction, and puts it back into edit.
    void GravaTituloCom(std::function<void()> trabalho);
    // What follows the title's apply in every save, inside its transaction: the incoming invoices
    // unlinked, the generation the post asked for, the save's own work.
    void AplicouTitulo();
    bool geraCustoAposAplicar_ = false;
    double ValorArmazenado() const;
    bool gerandoCusto_ = false;
    bool recalculandoCarteira_ = false;   // the portfolio value's save reopens nothing twice
    void ReabreModalidades();   // the generation moves the focus and saves: it never reenters
};

extern TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe;
