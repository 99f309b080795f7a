#pragma once
// TF_Titulo_Receber_Novo_Detalhe ("Detalhes do Título a Receber"): the record window of one
// receivable title, the current row of the list's Q_Titulo_Receber. The header names the title and
// its parties; the "Documento" tab holds its classification, collection, dates and amounts; the
// other tabs belong to their own windows. Which fields may change follows the title's origin and
// the user (HabilitaCamposTitulo and the modes in FormShow); a manual title goes through an approval
// (B_EnviarAprovacaoClick). Field entry: U_Titulo_Receber_Novo_Detalhe_Campos.cpp.
//
// For a title the goods-return assistant creates (titulo_devolucao) the new title takes the company,
// client and value it hands over, the save applies the title without committing and leaving closes
// without the "Dados alterados" question.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"

class TF_GerarParcelasContasReceber;
class TF_Titulo_Receber_Novo_Detalhe_Instrucao;
class TF_Titulo_Receber_Novo;

class TF_Titulo_Receber_Novo_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Titulo_Receber_Novo_Detalhe, TF_DetailGrid2)
public:
    TF_Titulo_Receber_Novo_Detalhe(core::TComponent* owner, TF_Titulo_Receber_Novo* lista);

    // Header.
    ui::TPanel* Panel_Cabecalho;
    ui::TDBEdit* DBEdit_EmpresaLocal;
    ui::TSpeedButton* b_EmpresaLocal;
    ui::TDBEdit* DBEdit_NomeEmpresaLocal;
    ui::TDBEdit* DBEdit_Empresa;
    ui::TSpeedButton* b_Empresa;
    ui::TDBEdit* DBEdit_NomeEmpresa;
    ui::TDBEdit* DBEdit_Especie;
    ui::TSpeedButton* b_Especie;
    ui::TDBEdit* DBEdit_Numero;
    ui::TDBEdit* DBEdit_Chave;
    ui::TDBEdit* DBEdit_Cliente;
    ui::TSpeedButton* b_cliente;
    ui::TDBEdit* DBEdit_RazaoSocial;
    ui::TLabel* Lb_CGC;
    ui::TDBEdit* edtCedente;
    ui::TDBEdit* DBEdit_NomeCedente;
    ui::TDBEdit* DBEdit_Emitente;
    ui::TSpeedButton* b_Emitente;
    ui::TDBEdit* DBEdit_NomeEmitente;
    ui::TDBEdit* DBEdit_Agente;
    ui::TSpeedButton* b_Agente;
    ui::TDBEdit* DBEdit_NomeAgente;
    ui::TDBRadioGroup* AdrockDBRadioGroup1;   // "Origem"
    ui::TSpeedButton* b_parcela;
    ui::TSpeedButton* B_EnviarAprovacao;
    ui::TPanel* Panel_Situacao;               // the approval situation
    ui::TDBText* DBText_Situacao;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;                 // "Documento"
    ui::TTabSheet* TabSheet5;
    ui::TTabSheet* TabBoleto;
    ui::TTabSheet* TabSheet4;
    ui::TTabSheet* TabSheet2;
    ui::TTabSheet* TabConversao;
    ui::TTabSheet* TabSerasa;
    ui::TTabSheet* TabSheet7;
    ui::TTabSheet* TabSheet3;
    ui::TTabSheet* TabSheet6;
    ui::TTabSheet* TabSheet8;
    ui::TTabSheet* TabSheet9;
    // "Documento".
    ui::TLabel* Lb_Empenho;
    ui::TDBEdit* DBEdit_Empenho;
    ui::TSpeedButton* b_Empenho;
    ui::TDBEdit* DBEdit_NomeEmpenho;
    ui::TLabel* Lb_ObjetoCusto;
    ui::TDBEdit* DBEdit_ObjetoCusto;
    ui::TSpeedButton* b_ObjetoCusto;
    ui::TDBEdit* DBEdit_NomeObjetoCusto;
    ui::TDBEdit* DBEdit_EspecieCobranca;
    ui::TSpeedButton* b_EspecieCobranca;
    ui::TDBEdit* DBEdit_NomeEspecieCobranca;
    ui::TDBEdit* DBEdit_Banco;
    ui::TSpeedButton* b_Banco;
    ui::TDBEdit* DBEdit_NomeBanco;
    ui::TLabel* Lb_Conta;
    ui::TDBEdit* DBEdit_Conta;
    ui::TSpeedButton* b_Conta;
    ui::TDBEdit* DBEdit_NomeConta;
    ui::TPanel* Panel8;                       // the correspondent bank and account
    ui::TDBEdit* DBEdit_BancoCorrespondente;
    ui::TDBEdit* DBEdit_ContaCorrespondente;
    ui::TDBEdit* DBEdit_NumeroBanco;
    ui::TLabel* Lb_Emissao;
    ui::TDBDateEdit* DBDate_Emissao;
    ui::TDBDateEdit* DBDate_VencimentoOriginal;
    ui::TDBDateEdit* DBDate_Vencimento;
    ui::TDBEdit* DBEdit_Indice;
    ui::TSpeedButton* b_Indice;
    ui::TDBEdit* DBEdit_NomeIndice;
    ui::TPanel* Panel_Cotacao;                // "Cotação Dia"
    ui::TDBEdit* DBEdit_Valor;
    ui::TDBEdit* DBEdit_Multa;
    ui::TDBEdit* DBEdit_Mora;
    ui::TDBEdit* DBEdit_Desconto;
    ui::TDBDateEdit* DBDate_Desconto;
    ui::TDBEdit* DBEdit_Despesas;
    ui::TDBEdit* DBEdit_ValorAtualizado;
    ui::TDBEdit* DBEdit_NotaSaida;
    ui::TDBEdit* DBEdit_EspecieNota;
    ui::TDBEdit* DBEdit_SerieNota;
    ui::TLabel* Lb_Documento;                 // "Documento Origem"
    ui::TDBText* DBText_Documento;
    ui::TDBMemo* DBMemo_Observacao;
    ui::TDBEdit* DBEdit_UsuarioCriacao;
    ui::TDBEdit* DBEdit_DataCriacao;
    ui::TLabel* Lb_Aprovacao;
    ui::TDBEdit* DBEdit_UsuarioAprova;
    ui::TDBEdit* DBEdit_DataAprova;

    db::TQuery* Q_Parametros;
    db::TQuery* Q_Parametro;
    db::TQuery* Q_ContaContabil;
    db::TQuery* Q_Documento;
    db::TDataSource* DS_Documento;

    int plano_contas_unificado = 0;
    int nUtilizaEmpresaLocal = 0;
    double mora = 0, multa = 0;
    double old_banco = 0, new_banco = 0, old_conta = 0, new_conta = 0;
    int gerou_parcela = 0, gerou_abatimento_integral = 0;
    bool ImpressaoBoletoPelaTelaTituloReceber = false;

    bool titulo_devolucao = false;
    double v_EmpresaDevolucao = 0, v_ClienteDevolucao = 0, v_ValorDevolucao = 0;

    // Shared routines.
    void HabilitaCamposTitulo(bool habilitar);
    void DesabilitaTodosControles();
    bool PossuiInstrucaoCampo(const QString& campo);
    void HabilitaDesconto(bool habilitar);
    void HabilitaEmpresaLocal(bool habilitar);
    void AjustaDataDesconto();
    void AjustaDataEmissao();
    void AjustaBotaoAprovacao();
    void PintaSituacaoAprovacao();
    void LimpaContaCorrente();
    double CotacaoIndiceHoje(double indice);
    QString CifraIndice(double indice);

    // Field entry (U_Titulo_Receber_Novo_Detalhe_Campos.cpp).
    void ValidaContaCorrente();
    void verifica_conta_contabil(const QVariant& codigo_empenho);
    void DBEdit_ClienteExit(core::TObject* Sender);
    void edtCedenteExit(core::TObject* Sender);
    void DBEdit_EmitenteExit(core::TObject* Sender);
    void DBEdit_AgenteExit(core::TObject* Sender);
    void DBEdit_EmpresaExit(core::TObject* Sender);
    void DBEdit_EmpresaLocalExit(core::TObject* Sender);
    void DBEdit_EspecieExit(core::TObject* Sender);
    void DBEdit_EmpenhoExit(core::TObject* Sender);
    void DBEdit_ObjetoCustoExit(core::TObject* Sender);
    void DBEdit_EspecieCobrancaExit(core::TObject* Sender);
    void DBEdit_BancoEnter(core::TObject* Sender);
    void DBEdit_BancoExit(core::TObject* Sender);
    void DBEdit_ContaChange(core::TObject* Sender);
    void DBEdit_ContaExit(core::TObject* Sender);
    void DBEdit_IndiceExit(core::TObject* Sender);
    void DBEdit_ValorExit(core::TObject* Sender);
    void DBEdit_DescontoEnter(core::TObject* Sender);
    void DBEdit_DescontoExit(core::TObject* Sender);
    void DBDate_VencimentoOriginalExit(core::TObject* Sender);
    void DBDate_VencimentoExit(core::TObject* Sender);
    void AdrockDBRadioGroup1Change(core::TObject* Sender);
    void b_clienteClick(core::TObject* Sender);
    void b_EmpresaClick(core::TObject* Sender);
    void b_EmpresaLocalClick(core::TObject* Sender);
    void b_EspecieClick(core::TObject* Sender);
    void b_EmpenhoClick(core::TObject* Sender);
    void b_EspecieCobrancaClick(core::TObject* Sender);
    void b_BancoClick(core::TObject* Sender);
    void b_AgenteClick(core::TObject* Sender);
    void b_IndiceClick(core::TObject* Sender);
    void b_EmitenteClick(core::TObject* Sender);
    void b_ObjetoCustoClick(core::TObject* Sender);
    void b_ContaClick(core::TObject* Sender);
    // The title row of the list read again from the database (after the server changed it), left
    // without pending changes; key list 43 takes the placeholder the update writes instead.
    void AtualizaTituloReceber();
    // Raises (during a boleto run) or refuses with a message unless the fiscal document of the
    // title's outgoing invoice is authorised or there is none.
    void VerificaSituacaoNota(double p_sequencial_titulo_receber);
    // The accounts of the title's bank (with local companies, of its local company or a company
    // that lists it as a branch) by name: column `colunaRetorno` of the chosen one, null on cancel.
    QVariant pesquisaContaCorrente(int colunaRetorno);
    // The same search for any bank; a null `empresaLocal` leaves out the local-company rule.
    static QVariant PesquisaContaDoBanco(const QVariant& banco, const QVariant& empresaLocal, int colunaRetorno);
    // The accounts of `banco` numbered `numero` (key, name), under the same rule.
    static QList<std::pair<QVariant, QVariant>> ContasDoBanco(const QVariant& banco, const QString& numero,
                                                              const QVariant& empresaLocal);
    // The bank's default account (key, number); with `empresa`, only one of that company or of a
    // company that lists it as a branch.
    static std::pair<QVariant, QVariant> ContaPadraoDoBanco(double banco, const QVariant& empresa);
    // The account's name into the row's NOME_CONTA_CORRENTE; false when there is no such account.
    bool BuscarDadosConta(double SEQUENCIAL_CONTA_CORRENTE);

    // The title and its observation lines in one transaction.
    void Grava() override;
    void B_EnviarAprovacaoClick(core::TObject* Sender);
    void b_parcelaClick(core::TObject* Sender);

    TF_GerarParcelasContasReceber* F_GerarParcelasContasReceber = nullptr;

    // The "Instruções" tab (U_Titulo_Receber_Novo_Detalhe_Instrucoes.cpp): the title's collection
    // instructions, kept through the instruction window, the title read back after each.
    db::TQuery* Q_Instrucao;
    db::TUpdateSQL* Upd_Instrucao;
    db::TDataSource* DS_Instrucao;
    ui::TPanel* pnlBotoesInstrucao;
    ui::TSpeedButton* b_add_instrucao;
    ui::TSpeedButton* b_mod_Instrucao;
    ui::TSpeedButton* b_del_instrucao;
    ui::TDBGrid* grdInstrucao;
    ui::TPopupMenu* PopupInstrucao;
    ui::TMenuItem* AdicionaInstrucao1;
    ui::TMenuItem* ExcluiInstrucao1;
    TF_Titulo_Receber_Novo_Detalhe_Instrucao* F_Titulo_Receber_Novo_Detalhe_Instrucao = nullptr;
    void AbreInstrucoes();
    void b_add_instrucaoClick(core::TObject* Sender);
    void b_mod_InstrucaoClick(core::TObject* Sender);
    void b_del_instrucaoClick(core::TObject* Sender);
    void grdInstrucaoDblClick();
    void Q_InstrucaoAfterScroll(db::TDataSet& DataSet);
    void Q_InstrucaoAfterInsert(db::TDataSet& DataSet);
    void Q_InstrucaoBeforePost(db::TDataSet& DataSet);
    void Q_InstrucaoBeforeDelete(db::TDataSet& DataSet);

    // The "Comentários" tab (U_Titulo_Receber_Novo_Detalhe_Comentarios.cpp): the title's collection
    // follow-up comments.
    db::TQuery* Q_Comentario;
    db::TDataSource* DS_Comentario;
    ui::TPanel* pnlBotoesComentario;
    ui::TSpeedButton* b_add_comentario;
    ui::TSpeedButton* b_mod_comentario;
    ui::TSpeedButton* b_del_comentario;
    ui::TDBGrid* grdComentario;
    void AbreComentarios();
    void b_add_comentarioClick(core::TObject* Sender);
    void b_mod_comentarioClick(core::TObject* Sender);
    void b_del_comentarioClick(core::TObject* Sender);

    // "Histórico Recebimento" and "Conversão" (U_Titulo_Receber_Novo_Detalhe_Liquidacao.cpp): the
    // title's settlements with their totals per currency, and its conversions.
    db::TQuery* Q_Baixa;
    db::TDataSource* DS_Baixa;
    db::TQuery* Q_Resumo;
    db::TDataSource* DS_Resumo;
    ui::TDBGrid* DBGrid_Baixa;
    ui::TPanel* Panel_Resumo;
    ui::TPanel* Panel_Nacional;
    ui::TPanel* Panel_CotacaoResumo;
    ui::TPanel* Panel_Estrangeira;
    ui::TLabel* Lb_MoedaNacional;
    ui::TLabel* Lb_MoedaEstrangeira;
    ui::TLabel* Lb_LiquidadoE1;
    ui::TLabel* Lb_LiquidadoE2;
    ui::TLabel* Lb_EmAberto;
    ui::TDBText* DBText_LiquidadoN;
    ui::TDBText* DBText_LiquidadoE1;
    ui::TDBText* DBText_LiquidadoE2;
    ui::TDBText* DBText_EmAberto;
    ui::TDBText* DBText_AbertoDolar;
    db::TQuery* Q_Conversao;
    db::TQuery* Q_Origem;
    db::TQuery* Q_Destino;
    ui::TDBGrid* DBGrid_Origem;
    ui::TDBGrid* DBGrid_Destino;
    // The national panel always; the quotation and the foreign currency's for a foreign title.
    void MostraPaineisMoeda(bool estrangeira);
    // Read again at every showing and tab change.
    void AbreLiquidacao();
    // The exchange figures (Q_Cotacao), read again when a new title's value is left.
    db::TQuery* Q_Cotacao = nullptr;
    void AbreCotacao();

    // The "Serasa/PEFIN" tab (U_Titulo_Receber_Novo_Detalhe_Serasa.cpp): the title's credit-bureau
    // items and the boleto of one.
    db::TQuery* Q_BoletoSerasa;
    db::TDataSource* DS_BoletoSerasa;
    ui::TPanel* pnlBotoesSerasa;
    ui::TSpeedButton* btnVisualizaBoletoSerasa;
    ui::TDBGrid* grdBoletoSerasa;
    void AbreBoletoSerasa();
    void btnVisualizaBoletoSerasaClick(core::TObject* Sender);

    // "Negociação", "Lucros e Perdas", "Observações", "Comissão" and "Hist. Cancelamento Baixa"
    // (U_Titulo_Receber_Novo_Detalhe_Informacoes.cpp): the title's bordero, its exchange gain or
    // loss, the cooperative's observation lines (kept with the title), its agents' commissions and
    // its cancelled settlements.
    db::TQuery* Q_Bordero;
    db::TDataSource* DS_Bordero;
    ui::TRadioButton* RB_Banco;
    ui::TRadioButton* RB_Factoring;
    ui::TCheckBox* CB_RetornadoCarteira;     // "Título retornado para a Carteira de Cobrança"
    db::TQuery* Q_IndiceLucroPerda;
    ui::TDBDateEdit* DBDate_LucroPerda;
    ui::TDBLookupComboBox* DBLookupComboBox3;  // the gain or loss index
    ui::TDBEdit* DBEdit_ValorLucroPerda;
    db::TQuery* Q_Observacao;
    db::TUpdateSQL* Upd_Observacao;
    db::TDataSource* DS_Observacao;
    ui::TSpeedButton* b_add_pagar;
    ui::TSpeedButton* b_modifica_pagar;
    ui::TSpeedButton* b_exclui_pagar;
    ui::TDBGrid* grdObservacao;
    db::TQuery* Q_Comissao;
    db::TDataSource* DS_Comissao;
    ui::TDBGrid* grdComissao;
    db::TQuery* Q_Comissao_Transferida;
    ui::TPanel* pnlComissaoTransferida;
    ui::TLabel* Lb_TitulosTransferidos;
    db::TQuery* Q_HistCancelamentoBaixa;
    db::TDataSource* DS_HistCancelamentoBaixa;
    ui::TDBGrid* grdHistCancelamentoBaixa;
    // The bordero of the title, read again at every showing; its tab shows only with a row.
    void AbreBordero();
    void AbreObservacoes();
    // Q_Comissao and Q_HistCancelamentoBaixa on the list's current title; the list opens them with
    // its query and they follow its row.
    void AbreComissao();
    void DBLookupComboBox3Exit(core::TObject* Sender);
    void b_add_pagarClick(core::TObject* Sender);
    void b_modifica_pagarClick(core::TObject* Sender);
    void b_exclui_pagarClick(core::TObject* Sender);

    // The "Boleto" tab: the title's stored boletos, newest first, and the boleto buttons.
    db::TQuery* qryTituloReceberBoleto;
    db::TDataSource* dsTituloReceberBoleto;
    ui::TDBGrid* grdBoletos;
    ui::TPanel* pnlBotoesBoleto;
    ui::TSpeedButton* btnVisualizaBoleto;
    ui::TSpeedButton* btnNovoBoleto;           // "Atualizar"
    ui::TSpeedButton* btnEnvia;
    ui::TSpeedButton* btnComplementar;
    ui::TSpeedButton* btnSubstituirBoleto;
    // Reopens the stored boletos of the title.
    void AbreBoletos();
    bool PossuiBoletoOuOfereceGerar();
    void PageControl1Change(core::TObject* Sender);
    void btnVisualizaBoletoClick(core::TObject* Sender);
    void btnNovoBoletoClick(core::TObject* Sender);
    // The newest stored boleto e-mailed to the title's customer through the notification window.
    void btnEnviaClick(core::TObject* Sender);
    // A title with a boleto replaced by a new title through the complementary boleto window:
    // "Complementar" for one with settlement history, "Substituir" for one without.
    void btnComplementarClick(core::TObject* Sender);
    void btnSubstituirBoletoClick(core::TObject* Sender);
    // The title's inconsistencies of an earlier boleto run are forgotten.
    void LimpaInconsistencias(double sequencial_titulo_receber);
    // A title authorised by the supplier's portal keeps its boleto: only viewing stays.
    void RestringeBoletoFornecedor();
    // The boleto print window showed in this run (the list's run shows it once).
    bool vMostrouTelaImpressaoBoleto = false;
    bool vErroHomologacao = false;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_NovoClick(core::TObject* Sender) override;
    void B_GravaClick(core::TObject* Sender) override;
    void B_SairClick(core::TObject* Sender) override;

private:
    void CriaAbaInstrucoes();
    void CriaAbaSerasa();
    void CriaAbaComentarios();
    void CriaAbaLiquidacao();
    void CriaAbasInformacoes();
    // The transferred-commission panel out of sight (no alignment, no height).
    void RecolheComissaoTransferida();
    void MostraComissaoTransferida();
    void DepoisDaInstrucao();
    // The list's run: the boletos of the marked titles that have none.
    void GeraBoletosDaLista();
    // Why a title cannot get a boleto (empty: it can): settlement history, a value changed by an
    // instruction after its boleto.
    QString ImpedimentoBoleto(double chave);
    bool PossuiHistoricoRecebimento(double chave);
    // The checks "Complementar" and "Substituir" share; false when the action stops.
    bool PodeSubstituirBoleto(const QString& tipo);
    // The complementary boleto window for `origem` ("C" or "S"), then the title's open value again.
    void AbreBoletoComplementar(const QString& origem);
    // possui_retirada_banco of the title: 1 when it carries the instruction that withdraws it.
    int RetiradaBanco(double chave);
    // The sales parameters' instruction that withdraws a title from the bank, as text.
    QString InstrucaoCancelamento();
    db::TField* Campo(const char* nome) const;
    bool Editando() const;
    // The origin's choice (Diversos is the first).
    QString Origem() const;
    TF_Titulo_Receber_Novo* lista_;
    double NewCodBanco = 0, OldCodBanco = 0;
    bool PesquisarConta = false;
};

extern TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe;
