#pragma once
// The fiscal-document manager window: its tabs, entry points, result log, the status and mode
// group of the outside document manager, the contingency strip, the certificate notice and the
// small lookups the document operations use. Every request goes through `Manager` (edoc/manager).
#include <QSet>
#include <QStringList>
#include <functional>

#include "edoc/manager/ManagerAPI.h"
#include "edoc/pos/TiposNFCe.h"
#include "framework/C_Single_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/cxGrid.h"

namespace rpt {
class TReport;
}
namespace db {
class TDatabase;
class TDataSet;
}
namespace edoc {
class GerenciadorCTe;
class GerenciadorMDFe;
class GerenciadorNFSe;
class TagsNFe;
class TDacteConferencia;
class CartaFrete;
}
class TF_eDocCancelamento;
template <class... Args> class TRotinasConfiguradas;

struct TNFe {
    int id_nota = 0;
    QStringList NFe;
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

class TF_eDoc : public TF_Single_Form5 {
    NORIX_CLASS(TF_eDoc, TF_Single_Form5)
public:
    explicit TF_eDoc(core::TComponent* owner);
    ~TF_eDoc() override;

    // Alert strip, certificate notice.
    ui::TPanel* pnlAlerta;
    ui::TSpeedButton* btnContingencia;
    ui::TLabel* lblTextoDocumentosPendentes;
    ui::TPanel* pnlVerificaCertificado;
    ui::TLabel* lblInfoCertificado;

    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheetNFe;
    ui::TTabSheet* TabSheetDFe;
    ui::TTabSheet* TabSheetOrdemCompra;
    ui::TTabSheet* TabSheetRomaneio;
    ui::TTabSheet* TabSheetCTe;
    ui::TTabSheet* TabSheetViagem;
    ui::TTabSheet* TabSheetNFSe;
    ui::TTabSheet* TabSheetMDFe;
    ui::TGroupBox* GroupBoxCancelamento;
    ui::TPopupMenu* PopupMenuChave;
    ui::TMenuItem* CopiarChaveAcesso1;
    void DBText4Click(core::TObject* Sender);
    void CopiarChaveAcesso1Click(core::TObject* Sender);

    ui::TPanel* Panel4;
    ui::TButton* b_SelecionarTodos;
    ui::TButton* b_DesmarcarTodos;
    ui::TButton* b_InverterSelecao;
    ui::TButton* btnExportaRomaneioExcel;

    ui::TPanel* Panel1;
    ui::TLabel* LblOperacoes;
    ui::TLabel* LblExtras;
    ui::TButton* btnEnvia;
    ui::TButton* btnResolve;
    ui::TButton* btnCancela;
    ui::TButton* btnImprime;
    ui::TButton* btnPreview;
    ui::TButton* btnReenvia;
    ui::TButton* btnExporta;
    ui::TButton* btnInutiliza;
    ui::TButton* btnDocumentos;
    ui::TButton* BtnCertificados;
    // Prints the certificate or guide of one selected document (its row of Q_NFeSelecionada). Set
    // by the window that opens the manager on its invoices; without it "Certificados" is hidden.
    std::function<void(db::TQuery& selecionada)> AbreCertificado;
    ui::TButton* btnComprovante;
    ui::TButton* btnEncerra;
    ui::TButton* BtnMonitoramento;
    ui::TButton* btnTermoCompromisso;
    ui::TButton* btnObservacoesCompraGado;
    ui::TButton* btnObservacoesRomaneio;
    ui::TButton* btnObservacoesViagem = nullptr;   // the trip tab's: observations of typed CT-e
    ui::TLabel* LblDanfeDacte;

    ui::TPanel* pnlGerenciador;
    ui::TGroupBox* GroupBoxProgresso;
    ui::TRichEdit* RichProgresso;
    ui::TGroupBox* GroupBoxEdoc;
    ui::TLabel* lblAmbiente;
    ui::TComboBox* comboModo;
    ui::TLabel* lblSefaz;
    ui::TLabel* lblScan;
    ui::TButton* btnAtualizaStatus;
    ui::TLabel* lblInfoDataCertificado;
    ui::TGroupBox* GroupBoxMotivoContingencia;
    ui::TComboBox* ComboBoxMotivoContingencia;
    ui::TPanel* pnlStatusComunicacaoManager;
    ui::TMemo* MemoMensagemFalhaComunicacao;
    ui::TPanel* Pnl_Impressao;
    ui::TButton* btnImprimeNota;
    ui::TButton* BtnCancelaIntegral;
    ui::TButton* BtnCancelaFormulario;
    ui::TButton* btnComprovanteImpressao;
    ui::TButton* btnDocumentosImpressao;

    ui::TTimer* TimerAtualizaStatus;
    ui::TTimer* TimerStandBy;

    db::TQuery* Q_NFe;
    db::TDataSource* DS_NFe;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_ParametrosVenda;
    db::TQuery* Q_NFeSelecionada;

    // Entry point: manages one invoice; answers its state after the window closed.
    TNFe gerenciarNFe(int id_nota_fiscal);
    QString vIdentificador;   // the calling screen

    // The grid tabs and the other entry points of the NF-e side.
    db::TQuery* Q_NotasDestinadas;
    db::TDataSource* DS_NotasDestinadas;
    db::TQuery* Q_OrdemCompra;
    db::TDataSource* DS_OrdemCompra;
    ui::TcxGrid* cxGridOrdemCompra;
    ui::TcxGridDBTableView* DBTVOrdemCompra;
    db::TQuery* Q_Romaneio;
    db::TDataSource* DS_Romaneio;
    ui::TcxGrid* cxGrid2;
    ui::TcxGridDBTableView* DBTVRomaneio;
    db::TQuery* Q_NFSe;
    db::TDataSource* DS_NFSe;
    ui::TcxGrid* cxGridNFSe;
    ui::TcxGridDBTableView* cxGridNFSeDBTb;
    db::TQuery* Q_Cte;
    db::TDataSource* DS_Cte;
    ui::TcxGrid* cxGridCTe;
    ui::TcxGridDBTableView* cxGridDBTCTeAvulso;
    db::TQuery* Q_Viagem;
    db::TDataSource* DS_Viagem;
    ui::TcxGrid* cxGridViagem;
    ui::TcxGridDBTableView* cxGridDBTViagem;
    db::TQuery* Q_MDFe;
    db::TDataSource* DS_MDFe;
    ui::TcxGrid* cxGridMDFe;
    ui::TcxGridDBTableView* cxGridDBTVMDFe;
    // A cattle purchase order: ICMS collection guides informed (when its company's parameter asks
    // for them), and a closed SIG/SIF slaughter map over one of its settlements' batches.
    bool possuiGuiaRecolhimento(double id_ordem_compra_gado, double codigo_empresa);
    bool possuiApuracaoAbateFechada(int id_ordem_compra_gado);

    void gerenciarOrdemCompra(int id_ordem_compra);
    // The loads are the caller's, in key list 14.
    void gerenciarRomaneio();
    ui::TcxGridDBTableView* gridAtiva() const;
    // Reopens the shown list and ticks the rows of `selecao` again (matched on `campoId`).
    void atualizarDocumentos(db::TDataSet* selecao, const QString& campoId = QStringLiteral("ID_NOTA_FISCAL"));
    void b_SelecionarTodosClick(core::TObject* Sender);
    void b_DesmarcarTodosClick(core::TObject* Sender);
    void b_InverterSelecaoClick(core::TObject* Sender);

    bool V_ExistGuiaRecolhimento = false;
    bool V_ValidaSigSifApuracaoFechamentoAbate = false;
    int V_QtdeReentradaSelecionado = 0;
    bool utilizaSistemaMonitoramento = false;
    bool utilizaIntegracaoSafeTrace = false;
    QString vTipo;
    double vCodigoEmpresa = 0;
    QString vDataFaturamento;
    int vParametroDataFaturamento = 0;

    // Lookups the document operations rely on.
    double categoriaCupom(double id_cupom);
    QString cnpjIntermediadorNota(double id_nota);
    QString cnpjIntermediadorCategoriaPDV(double categoria);
    QString perfilCategoriaNota(double id_nota);
    QString perfilCategoriaPDV(double categoria);
    bool titulosNotasBaixados();
    // From when a technical note's version is in force for an MDF-e's model; 01/01/2021 when the
    // MDF-e or the note is unknown.
    core::TDateTime dataVigenciaNotaTecnicaMDFe(const QString& codigo, double versao, double id_mdfe);
    bool notaTecnicaVigente(const QString& versao, double release, double id_mdfe);
    bool notaTecnica2021Vigente(double id_mdfe);
    QString trechoXmlProcessado(const QString& texto) const;
    void verificarDataFaturamento(const QString& data_faturamento, const QString& data_nota, double codigo_empresa);
    void liberarIcmsStRetido(const QString& sequencial_nota_saida);
    db::TQuery* Q_VerificaControle;

    // Transport (the window's connection to the manager).
    edoc::TManagerAPI Manager;
    void setarParametrosEDoc(const QVariant& cnpj);
    db::TDataSet* documentoCorrente();
    QString ServerURL() const { return Manager.ServerURL(); }
    QString delimitador() const { return Manager.delimitador(); }
    void validaException(const QString& retorno);
    edoc::TRetornoManager lerRetornoManager(const QString& retorno, double id_documento);
    edoc::TRetornoManager consultarNFePorChave(const QString& chave, double id_documento);
    void processarRetornoManager(double id_documento, const QString& chave, edoc::TRetornoManager& resultado,
                                 bool reconsultar, const QString& modo, const QString& retorno);
    QString buscarDescricaoSituacao(const QString& situacao);

    // Result log.
    void exibirLog(const QString& texto, ui::TColor cor);
    db::TQuery* selecionarNFe();
    // The ticked rows of a grid under key 1 (`campoId`: the grid's key column); `aCadaLinha` sees
    // each ticked record.
    void marcaSelecionados(ui::TcxGridDBTableView* visao, const QString& campoId,
                           const std::function<void(int)>& aCadaLinha = {});
    void habilitarOperacoes(bool habilitar, bool manterExtras = false);
    // Runs `acao` with the action buttons off; they are on again afterwards, after an error too.
    void comOperacoesDesligadas(const std::function<void()>& acao);

    // Status and emission mode.
    void consultarStatusNFe();
    QString validarStatus(const QString& retorno);
    void alterarModoNFe(const QString& modo);
    void atualizarPainelStatusNFe();
    void validarModo(const QString& retorno);
    edoc::TFormaEmissao formaEmissaoSelecionada() const;
    QString motivoContingencia() const;
    void setarFormaEmissao(int id_nota, int forma_emissao);
    void carregarMotivosContingencia(const QString& lista);
    // The mode list of the kind the shown tab holds.
    void carregarModos();
    void carregarModosNFe();
    void carregarModosCTe();
    void carregarModosMDFe();
    edoc::TFormaEmissao formaEmissaoCTe() const;
    void desabilitarItemModo(ui::TComboBox* combo, int index, bool marcar);
    bool permiteContingenciaFSDA(double codigo_empresa);
    void lerModoEmissao();
    void mostraFalhaComunicacao(const QString& texto, bool visivel);
    void atualizarStatusFacade();
    void alterarModoFacade();

    // Contingency strip and timers.
    void TrataIndicadoresContingencia(const edoc::TFormaEmissao& Forma_Emissao);
    void HabilitarControleContingenciaEPEC(bool Habilitar);
    double tipoDocumentoNota(double id_nota_fiscal);

    // Certificate.
    void VerificaVencimentoCertificado(const QString& tipo);
    bool verificarCertificadoVencido(const QString& retorno);

    bool FSemControle = false;
    bool vPermiteContigenciaFSDA = true;

    // ---- entry points of the CT-e, trip, NFS-e and MDF-e tabs (U_eDoc_Entradas.cpp) ----
    void gerenciarCTe();
    void gerenciarViagem();
    // The notes are the caller's, in the key list `id_nota_fiscal` names (the invoice list: 10);
    // the window keeps them under its own key, which no action clears.
    void gerenciarNFSe(int id_nota_fiscal);
    static constexpr int kChaveNFSeGerenciadas = 11;
    // The manifests are the caller's, in key list 16.
    void gerenciarMDFe();
    bool abaCTeAtiva() const;
    bool abaNFSeAtiva() const;
    bool abaMDFeAtiva() const;
    void verificaMDFeViagem(int sequencial_romaneio, int id_cte_viagem);
    void habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem);
    void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
    db::TQuery* Q_VerificaFatVia_MDFe;
    static const QString& sqlMDFeRomaneioViagem();
    const QString& sqlViagemCteNfe() const { return sqlViagemCteNfe_; }

    // ---- cancellation of notes (U_eDoc_Cancelamento.cpp) ----
    void btnCancelaClick(core::TObject* Sender);
    void btnInutilizaClick(core::TObject* Sender);
    void inutilizarFacade();
    void cancelarFacade();
    // The answers of the cancellation dialog.
    void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                           int sequencial_pedido_destino, bool cancelamento_nota);
    bool verificaSelecaoCancelamento(db::TQuery* selecao);
    void gerenciaCancelamento(db::TQuery* selecao, TF_eDocCancelamento* dialogo);
    // Clears the justification and shows the dialog; true when the user confirmed it.
    bool confirmaDialogoCancelamento(TF_eDocCancelamento* dialogo);
    void cancelarNFe(const QString& chave_acesso, double id_nota);
    edoc::TRetornoManager validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave);
    void cancelarNFeBanco(double id_nota, const QVariant& data_cancelamento);
    void cancelarNotaImpressa(double id_nota);
    QString buscarXmlCancelamentoNFe(const QString& chave);
    QString buscarXmlCancelamento(const QString& consulta, const QString& campo, const QString& visao,
                                  const QString& chave, const QString& fim);
    bool VerificaBO(int id_nota);
    // False, after telling the user, when the user may not change documents (`acao`: "cancelar").
    static bool usuarioPodeAlterarDocumentos(const QString& acao);
    db::TQuery* Q_cancelamento = nullptr;
    QString vJustificativaCancelamento;
    QString vMotivoCancelamento;
    int vReimprimeNota = 0;
    int vIdRecepcaoProduto = 0;
    int vSequencialPedidoDestino = 0;
    bool vCancelamentoConfirmado = false;
    bool vVariosDocumentosComLeitor = false;
    QString vPossuiNotaSaida;
    QString vMensagemCancelamentoNFe;

    // ---- CT-e and MDF-e cancellation (U_eDoc_Cancelamento.cpp) ----
    db::TQuery* Q_CTeSelecionado = nullptr;
    db::TQuery* Q_MDFeSelecionado = nullptr;
    db::TQuery* Q_CancelamentoCTe = nullptr;
    db::TQuery* selecionarCTe();
    // "Impressão de Documentos" for the ticked CT-e (the CT-e and trip tabs' "Documentos").
    void imprimirDocumentosCTe();
    // Key list 1 filled with `ids` and Q_CTeSelecionado reopened on them.
    db::TQuery* reabrirCTeSelecionado(const QList<double>& ids);
    db::TQuery* abrirCTeSelecionado();   // Q_CTeSelecionado on key list 1 as it stands
    db::TQuery* selecionarMDFe();
    void cancelarCTeFacade();
    void cancelarMDFeFacade();
    void cancelaSelecionados(db::TQuery* selecao, const QString& pergunta, const QString& campoId,
                             void (TF_eDoc::*gerencia)(db::TQuery*, TF_eDocCancelamento*));
    bool verificaSelecaoCancelamentoCTe(db::TQuery* selecao);
    void gerenciaCancelamentoCTe(db::TQuery* selecao, TF_eDocCancelamento* dialogo);
    void cancelaCadaDocumento(db::TQuery* selecao, const QString& campoId, void (TF_eDoc::*cancela)(double));
    void cancelarCTe(double id_cte);
    void setarSituacaoCTeProcessamento(double id_cte);
    QString validaRetornoCancelamentoCTe(const QString& retorno, double id_cte);
    void setarSituacaoCTeCancelado(double id_cte, const QString& chave, const QString& tipo);
    void cancelarCTeBanco(double id_cte, const QVariant& data_cancelamento);
    bool cteComTituloRecebido(double id_cte);
    int cteEmitidoForaSistema(double id_cte);
    bool verificaSelecaoCancelamentoMDFe(db::TQuery* selecao);
    void gerenciaCancelamentoMDFe(db::TQuery* selecao, TF_eDocCancelamento* dialogo);
    void cancelarMDFe(double id_mdfe);
    QString validaRetornoCancelamentoMDFe(const QString& retorno, double id_mdfe);
    QString gravaRetornoCancelamento(const QString& retorno, const QStringList& aceitos, QString& mensagem,
                                     const QString& sqlCancelado, double id);
    QString vMensagemCancelamentoCTe;
    // The CT-e issuer (entity code) the window works with: the current CT-e's, taken when the
    // voiding opens; 0: the voiding dialog takes the company's.
    double FEmitente_CTe = 0;
    double emitenteCTeCorrente();
    QString vMensagemCancelamentoMDFe;

    // ---- MDF-e: send, situations, resolve, status, mode, events (edoc/mdfe) ----
    ui::TPanel* pnlOperacoesMDFe;
    ui::TButton* btnObservacaoMDFe;
    ui::TButton* btnInserirCondutor;   // never shown: the driver's inclusion has its public entry
    edoc::GerenciadorMDFe& mdfe() { return *mdfe_; }

    // ---- CT-e: send, situations, resolve, status and mode (edoc/cte) ----
    edoc::GerenciadorCTe& cte();
    // The undo of billing: refused (told) for a selection not in typing nor billed.
    bool verificaSelecaoFaturamento(db::TDataSet* selecao);
    ui::TButton* btnDesfazerFaturamentoCTe = nullptr;   // the trip tab's "Desfazer Manifestação"
    void btnDesfazerFaturamentoCTeClick(core::TObject* Sender);
    // "Averbar Seguro" of the CT-e and trip tabs: the insurance endorsement of the ticked CT-e.
    ui::TButton* btnAverbarSeguroCTe = nullptr;
    ui::TButton* btnAverbarSeguroViagem = nullptr;
    void btnAverbarSeguroClick(core::TObject* Sender);
    void desfazerFaturamentoCTe(double id_viagem, double id_cte);

    // ---- point of sale: coupons of NORIX_PDV.CUPOM as NFC-e, NF-e or CF-e SAT (edoc/pos) ----
    // Nothing of this system calls these: they are the window's interface to a point-of-sale
    // program, which hands over its own connection here before setting up with tcDBE.
    db::TDatabase* ConexaoPDV = nullptr;
    db::TQuery* Q_NFCe = nullptr;
    db::TQuery* Q_Parametros_NFCe_DBE = nullptr;
    db::TQuery* Q_Cancelamento_NFCe = nullptr;
    void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV,
                                 TOrigemEnvio_Log Origem_Envio_log);
    bool EnviarNFCe(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& FormaEmissaoSelecionada,
                    TTipoEnvioNFCe TipoEnvio);
    double GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);
    void RegistrarLogNFCe(const QString& Ocorrencia, ui::TRichEdit* mmFita, double idCupom);
    void GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom);
    // The send's steps and the situation writers, shared by the coupon operations.
    TTipoConexao tipoConexaoNFCe() const { return FtipoConexao; }
    db::TDatabase* conexaoNFCe() const;
    edoc::TRetornoManager consultarNFCePorChave(const QString& chave, TTipoEnvioNFCe tipo, double id_cupom);
    void transmitirNFCe(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& forma,
                        edoc::TRetornoManager& resultado);
    void transmitirNFeCupom(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& forma,
                            edoc::TRetornoManager& resultado);
    edoc::TRetornoManager lerRetornoManagerNFCe(const QString& retorno, double id_cupom);
    QString buscarDescricaoSituacaoNFCe(const QString& situacao);
    void aplicarRetornoNFCe(const edoc::TRetornoManager& r, ui::TRichEdit* mmFita, TTipoEnvioNFCe tipo);
    bool validarSituacaoCupom(const QString& operacao, const edoc::TFormaEmissao& forma);
    void atualizarDataEmissaoCupom(double id_cupom);
    void gravarTX2Cupom(double id_cupom, const QString& texto);
    void marcarCupomAutorizado(const edoc::TRetornoManager& r);
    void marcarCupomDenegado(double id_cupom);
    void marcarCupomDigitacao(double id_cupom);
    void marcarCupomProcessamento(double id_cupom);
    // A log line in the caller's box (and the coupon's log columns) in `cor`, bold unless black.
    void logNFCe(ui::TRichEdit* mmFita, double idCupom, const QString& linha, ui::TColor cor = ui::clBlack);
    void abrirCupom(double idCupom);

    // Query, resolve, resend, cancel, void, discard, print, mail and XML.
    edoc::TRetornoManager ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita,
                                        TTipoEnvioNFCe TipoEnvio);
    void ResolverNFCe(double id_cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio,
                      QString& result);
    bool ReenviarNFCe(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& FormaEmissaoSelecionada,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente);
    void TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom);
    void CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, ui::TRichEdit* mmFita,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    edoc::TRetornoManager InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin,
                                         const QString& motivo, bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);
    void DescartarNFCe(double id_cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio);
    void ImprimirNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita);
    void PreviewNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita);
    QString ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                        const QString& TipoImpressao);
    void EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, ui::TRichEdit* mmFita,
                         TTipoEnvioNFCe TipoEnvio);
    void RecuperarXMLNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio);
    core::TDateTime fDataServidor();
    core::TDateTime ServerDate();
    static QString GetNomeDiretorioTemp();
    void marcarCupomCancelado(double id_cupom, const QString& data, const QString& justificativa, const QString& usuario);
    void marcarCupomNaoTransmitido(double id_cupom);
    bool caixaFechado(double id_cupom);
    // The cancellation both kinds share: the coupon must be authorised (else `recusa` in a box);
    // in one transaction of the point-of-sale connection the cash closing is checked, the coupon
    // marked cancelled, `pedido` asks for the cancel, and all is kept only when it answers "C".
    struct CancelamentoCupom {
        edoc::TRetornoManager resultado;   // situation "C" and its protocol when cancelled
        QString recusa;                    // the text logged otherwise
    };
    void cancelarCupom(double id_Cupom, const QString& documento, const QString& recusa, const QString& Justificativa,
                       ui::TRichEdit* mmFita, const QString& UserName, const std::function<CancelamentoCupom()>& pedido);

    // Service status, emission mode and the emission type of the points of sale.
    TStatusNFCe ConsultarStatusNFCe(ui::TRichEdit* mmFita);
    TStatusNFCe ConsultarStatusNFe(ui::TRichEdit* mmFita);
    static TStatusNFCe ValidarStatusNFCe(const QString& retorno, TStatusNFCe atual = {});
    static TStatusNFCe ValidarStatusNFeParametros(const QString& retorno, TStatusNFCe atual = {});
    QString ConsultarStatusNFeParametros();
    bool verificarManagerAtivoNFCe();
    QString ConsultaFormaEmissaoNFCE();
    QString ConsultaFormaEmissaoNFE();
    void SetarModoManagerNFCe(const QString& modo);
    void AlterarModoNFeParametros(const QString& modo);
    void AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                  const QString& Motivo_Contingencia, core::TDateTime Data_Contingencia);
    void InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                               const QString& Motivo, const QString& Usuario, const QString& ContingenciaForma,
                               TTipoConexao TipoConexao);
    void CarregarMotivosContingenciaNFCe(ui::TComboBox* Combo);

    // CF-e SAT through the point of sale's SAT instance.
    edoc::TRetornoManager EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita,
                                       const edoc::TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio);
    bool ReenviarCFe(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& FormaEmissaoSelecionada,
                     const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    void CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, ui::TRichEdit* mmFita,
                     const QString& UserName, TTipoEnvioNFCe TipoEnvio);

    // ---- NFS-e: send, answers, resolve, discard, status (edoc/nfse) ----
    edoc::GerenciadorNFSe& nfse();
    // The ticked service notes of the NFS-e tab under key 1, read by Q_NFeSelecionada.
    db::TQuery* selecionarNFSe();

    // ---- observations of the selected documents (U_eDoc_Observacoes.cpp) ----
    void observacoes();
    void btnObservacoesClick(core::TObject* Sender);
    void btnObservacoesViagemClick(core::TObject* Sender);
    // False (told) when no CT-e is ticked or one is not in typing.
    bool verificarSelecaoObservacaoCTe(db::TQuery* selecao);

    // ---- a load's trip and the tab switch ----
    // The CT-e billed from the load's invoices (rows: the load has a trip).
    db::TQuery* Q_VerificaFat_NFe_CTe = nullptr;
    // A new load under the cursor of the Romaneio grid: its trip and manifests join the tabs.
    void Q_RomaneioAfterScroll(db::TDataSet& DataSet);
    void verificarViagemRomaneio(int sequencial_romaneio);
    void PageControl1Change(core::TObject* Sender);
    // The buttons, print pair and manager connection of the tab now shown.
    void ajustarAbaAtiva();
    void criarControlesViagem();
    // The print label's caption, and the print pair in its row (the second one on the manifests' tab).
    void posicionaImpressao(const QString& rotulo, bool segundaLinha);
    db::TQuery* Q_Observacoes = nullptr;

    // ---- NF-e: tag document, send, query, resolve and discard (U_eDoc_NFe.cpp) ----
    ui::TCheckBox* CheckUtilizaImpressaoEdoc;
    ui::TComboBox* ComboBoxImpressoras;
    db::TQuery* Q_UsuarioPreferencias;
    void montarTagsNFe(TNFe& nfe);
    double numeroLoteNFe(QStringList& lista);
    void validarRegraTransportadora(int id_nota);
    void enviarNFeFacade(db::TQuery* selecao);
    edoc::TRetornoManager enviarLoteNFe(db::TQuery* selecao);
    edoc::TRetornoManager reenviarNFe(int id_nota, const QString& chave);
    void resolverNFeFacade(db::TQuery* Q_Notas);
    edoc::TRetornoManager resolverNFe(int id_nota, const QString& chave);
    void descartarNFe(const QString& chave);
    void aplicarSituacaoNFe(const edoc::TRetornoManager& retorno, bool reenviar);
    void exibirRetornoManager(const edoc::TRetornoManager& retorno, const QString& tipo);
    void setarSituacaoNFeProcessamento(double id_nota);
    void setarSituacaoNFeAutorizada(const edoc::TRetornoManager& retorno);
    void setarSituacaoNFeDigitacao(double id_nota);
    void setarSituacaoNFeCancelada(double id_nota, const QString& chave, const QString& protocolo, const QString& data);
    void denegarNFe(double id_nota);
    void gravarXMLNFe(const edoc::TRetornoManager& retorno);
    void setarFormaEmissaoNFe(TNFe& nfe);
    bool verificaSelecaoEnvioResolve(const QString& operacao);
    QString consultarNumeroAutomatico(const QString& tipo);
    void carregarPreferenciasImpressao();
    void gravarPreferenciasImpressao();

    // ---- local print of invoices on their stored layouts (U_eDoc_Impressao.cpp) ----
    db::TQuery* Q_NotaFiscal = nullptr;
    db::TQuery* Q_ItemNota = nullptr;
    db::TQuery* ppQ_Reports = nullptr;
    rpt::TReport* CurrentReport = nullptr;
    // The local print's queries as the layout designer offers them to a template.
    static const QString& sqlNotaFiscalImpressao();
    static const QString& sqlItemNotaImpressao();
    void btnImprimeNotaClick(core::TObject* Sender);
    void BtnCancelaIntegralClick(core::TObject* Sender);
    void BtnCancelaFormularioClick(core::TObject* Sender);
    bool verificarSelecaoImpressao(db::TQuery* selecao);
    void imprimirNotasFormulario(db::TQuery* selecao);
    void AtribuiPropriedadesImpressora();
    void CriaNovoReport();
    void abrirDadosNotaImpressao(double id_nota);
    void setarNotaImpressa(double id_nota);
    void cancelarImpressao(int pImprime);
    void habilitaControlesImpressao(bool habilitar, bool habilitarCasoException);

    // ---- hand-offs after a send (their Parts' files) ----
    void verificarPagamentoCartao();
    void capturarPagamentoCartao();
    // The boleto step of the sent notes: made here or registered at the service, by the
    // remittance type of their titles' account.
    void etapaBoletosAposEnvio(db::TQuery* notas);
    void enviarArquivosExpedicao(db::TQuery* notas);
    void EnviarEmailTransportadora(db::TQuery* notas);
    // The expedition layout file of one invoice, e-mailed to the customer's invoice addresses.
    void gerarArquivoExpedicao(db::TDataSet* campos, const QString& numero_documento, double codigo_empresa,
                               const QString& nome_destinatario, double id_layout, double id_nota_fiscal,
                               double id_entidade);
    void gravarArquivoTextoLayout(db::TDataSet* dados, const QString& tipo, double id_layout, const QString& arquivo);
    QString formatarNumeroMascara(const QString& mascara, double valor);
    QString formatarDataMascara(const QString& valor, const QString& mascara);
    QString formatarTextoMascara(const QString& mascara, const QVariant& valor);
    // The notification of the expedition file (its header and attachment in one transaction).
    void gerarNotificacaoExpedicao(const QString& arquivo, const QString& destinatario, double codigo_empresa,
                                   const QString& chave);
    QString formatoLayoutExpedicao(double id_layout);
    // The boletos of the notes' non-card titles: 0 send, 1 resend, 2 view.
    void gerarBoletosNotas(db::TQuery* notas, int operacao);
    bool boletosHomologados();
    // The remittance type of the default account of the first title of the notes of key list 9
    // ("SM" when empty or without titles).
    QString tipoRemessaPlugBoleto();
    void registrarBoletosPlugBoleto();
    // A new nosso número for the title; false (reported) when the database refused it.
    bool gerarNossoNumero(double sequencial_titulo_receber);
    bool devolucaoEntradaBoleto(double codigo_empresa);
    int FcontrolaExibicaoMSGExpedicao = 0;
    bool vExisteAutoTexto = false;
    QString campoExpedicaoAtual;   // position and title of the field being written
    // The trips of layout R: each qualifying load of the selected invoices (key list 1), a
    // transshipped load as its master, sent to or cancelled at the SOAP trip service.
    void enviarXMLMonitoramento();
    void cancelarIntegracaoMonitoramento();
    // "Monitoramento": the selected invoices' loads sent again after the user's confirmation.
    void BtnMonitoramentoClick(core::TObject* Sender);
    void enviarIntegracaoMonitoramento();
    void enviarXMLSafeTrace();
    void validarPreAutorizacoesSupplier();
    void enviarFaturamentoSupplier();
    void solicitarBoletosSupplier();
    // The note's billing cancelled at Supplier Pay once the note is cancelled (raises on failure,
    // the note left in processing).
    void cancelarFaturamentoSupplier(double id_nota_fiscal);

    // ---- routines for printing, shipments and MDF-e (U_eDoc_Rotinas.cpp) ----
    QString impressoraEdocSelecionada();
    // The DACTE conference reports, made at their first use and kept for the window's life.
    edoc::TDacteConferencia* DacteConferencia();
    void validarDataFaturamentoRomaneio();
    bool romaneioPossuiPedidoContaCorrente(double sequencial_romaneio);
    bool buscarEmpresaModeloMDFe(double id_mdfe, double& empresa, QString& modelo);
    // One NORIX.LOG_NORIX row of a manager answer; never raises.
    void Registra_Log_Retorno(const QString& form, const QString& action, const QString& obs);
    void btnExportaRomaneioExcelClick(core::TObject* Sender);

    // ---- the document pack, certificates and the undo of invoicing (U_eDoc_Documentos.cpp) ----
    // "Documentos": the paper of the ticked invoices (duplicates, boletos, return voucher, pending
    // receipts, pallet voucher), each previewed.
    void btnDocumentosClick(core::TObject* Sender);
    // False (told) unless every row is authorised or issued in contingency.
    bool verificaSelecaoAutorizada(db::TDataSet* selecao);
    // "Desfazer Faturamento" of the load tab: each ticked order undone in a transaction of its
    // own, the webhook told first, the retained ICMS-ST units given back.
    ui::TButton* btnDesfazer = nullptr;
    void btnDesfazerClick(core::TObject* Sender);
    // Raises "Erro ao comunicar com o WebHooks ..." when the reclassification was not accepted.
    void enviarReclassificacaoWebhook(const QString& id_reclassificacao, const QString& operacao);
    void removerControleICMSSTRetido(const QVariant& sequencial_nota_saida);
    // "Termo Compromisso": the company's term-of-commitment model printed for the loads of the
    // invoices ticked on the load tab.
    void btnTermoCompromissoClick(core::TObject* Sender);
    db::TQuery* QVoucher = nullptr;
    rpt::TReport* ppVoucher = nullptr;
    db::TQuery* Q_Relatorio = nullptr;
    rpt::TReport* ppRelatorio = nullptr;
    void criarControlesDocumentos();
    // Raises "Atenção! Série ..." for a natural-person issuer outside the series 920 to 969.
    static void verificarSerieEmitentePF(int serie, bool pessoaFisica);
    // "Comprovantes": delivery receipts (13 item lines a page) and the stub list of the ticked
    // notes, after the receipt dialog (U_eDoc_Comprovantes.cpp).
    void btnComprovanteClick(core::TObject* Sender);
    void imprimeComprovante(int linhas, bool Visualiza);
    void imprimeCanhotos(db::TQuery* selecao, bool Visualiza);
    bool categoriaSemValidadeFiscal(double id_nota_fiscal);
    void criarControlesComprovantes();
    db::TQuery* Q_ComprovanteQuebra = nullptr;
    db::TQuery* Q_Comprovante = nullptr;
    db::TQuery* Q_ComprovanteTotal = nullptr;
    db::TQuery* Q_ComprovanteTitulos = nullptr;
    db::TQuery* Q_ComprovanteRastreabilidade = nullptr;
    db::TQuery* Q_ReciboPagamentoEntrega = nullptr;
    db::TQuery* Q_Canhotos = nullptr;
    rpt::TReport* ppComprovante = nullptr;
    rpt::TReport* ppCanhotos = nullptr;
    int vViasComprovante = 0;
    // Freight letters of the ticked CT-e: a letter's first print is registered, a reprint is
    // valid only for a user with the second-copy right who leaves draft mode; the entry notes
    // that book the letters; the fuelling orders of their trips (U_eDoc_CartaFrete.cpp).
    void imprimeCartaFrete(bool p_imprimir);
    void reimprimirCartaFrete(bool p_imprimir);
    void registrarImpressaoCartaFrete(const QVariant& sequencial_carta_frete);
    void geraNotaEntradaCartaFrete();
    void previewAbastecimentoViagem(bool p_imprimir);
    db::TQuery* Q_CartaFrete = nullptr;
    db::TQuery* Q_CartaFreteImpressa = nullptr;
    db::TQuery* Q_CTE_Viagem_Abastecimento = nullptr;
    rpt::TReport* ppRViagemAbastecimento = nullptr;
    edoc::CartaFrete& cartaFrete() { return *cartaFrete_; }
    // A CT-e ticked or cleared in the trip or CT-e grid: the operations its species allows
    // (edoc/cte/SelecaoCTe.cpp).
    void cxGridDBTViagemSelPropertiesEditValueChanged(core::TObject* Sender);
    void cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(core::TObject* Sender);
    void habilitaOperacoesEspecieCTe(ui::TcxGridDBTableView* visao);
    void ligaSelecaoCTe();

protected:
    void BtnCertificadosClick(core::TObject* Sender);
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormCloseQuery(core::TObject* Sender, bool& CanClose) override;

private:
    int v_sequencial_romaneio_selecionado = 0;   // the load of the Romaneio grid's row
    int v_sequencial_romaneio_viagem = 0;        // the load whose trip the Viagem tab shows
    int v_id_viagem_romaneio = 0;
    void btnAtualizaStatusClick(core::TObject* Sender);
    void btnContingenciaClick(core::TObject* Sender);
    void comboModoChange(core::TObject* Sender);
    void comboModoCloseUp(core::TObject* Sender);
    void comboModoDrawItem(core::TObject* Control, int Index, ui::TOwnerDrawState State, ui::TColor& FontColor,
                           ui::TColor& BrushColor);
    void TimerAtualizaStatusTimer(core::TObject* Sender);
    void TimerStandByTimer(core::TObject* Sender);
    void criaAbas();
    void desabilitaOperacoesSemAcao();
    TNFe gerenciaNota(int id_nota_fiscal);
    void marcaSelecao(int valor, bool inverter);
    void ocultaAbasExceto(ui::TTabSheet* visivel);
    void mostraAbaCTe(ui::TTabSheet* aba);
    void conectaManager(const QVariant& cnpj, const QString& tipo);
    void preencheModos(const QString& itens, bool fsda);
    void abreParametrosVenda();
    // Connects to the manager for the company's NF-e: settings, certificate notice, reasons.
    void conectaManagerNFe();
    // The manager's panel for a company that issues NF-e (connected, window `altura` high), the
    // print-only panel for one that does not.
    void escolhePainelNFe(int altura);
    bool empresaEmiteNFe();
    void mostraDFe();
    // The incoming-invoice screen's document is one imported from the DF-e distribution.
    bool notaDestinadaImportada();
    bool dfeImportada();
    void Q_VerificaControleBeforeOpen(db::TDataSet* DataSet);
    edoc::AbaDocumento abaVisivel() const;
    void btnEnviaClick(core::TObject* Sender);
    void btnResolveClick(core::TObject* Sender);
    void CheckUtilizaImpressaoEdocClick(core::TObject* Sender);
    void ComboBoxImpressorasCloseUp(core::TObject* Sender);
    void criarControlesNFe();
    void criarControlesCancelamento();
    void criarControlesObservacoes();
    void criarControlesMDFe();
    void criarControlesImpressao();
    edoc::GerenciadorMDFe* mdfe_ = nullptr;
    edoc::GerenciadorNFSe* nfse_ = nullptr;
    edoc::GerenciadorCTe* cte_ = nullptr;
    void abreCancelamento(double id_nota);
    QString mdfeAtivoDoDocumento(double id_nota, double id_cte);
    QSet<int> notasComOcorrencia_;
    QVariant vEntidadeUsuario_;
    std::shared_ptr<edoc::TagsNFe> tagsNFe_;
    QVariant empresaCorrente();
    bool paisSemNFe();
    void abreParametros();
    ui::TButton* botao(ui::TWinControl* parent, const QString& name, const QString& caption, int left, int top,
                       int width = 75);

    QSet<int> itensDesabilitados_;
    QString sqlViagemCteNfe_;
    edoc::TDacteConferencia* dacteConferencia_ = nullptr;
    std::shared_ptr<edoc::CartaFrete> cartaFrete_;
    void criarControlesCartaFrete();
    void criarControlesAbastecimento();
    // One emission row for every letter of `cartas`, committed before the letters print.
    void registrarImpressoes(db::TQuery* cartas);
    void imprimeCartasSelecionadas(bool p_imprimir);
    // The point-of-sale set-up: its connection kind and who sends.
    TTipoConexao FtipoConexao = TTipoConexao::tcBDE;
    TOrigemEnvio_Log fOrigemEnvioNota = TOrigemEnvio_Log::oeGerenciadoreDOC;
    db::TDatabase* conexaoQueriesNFCe_ = nullptr;   // the connection the coupon queries were made on
    bool queriesNFCe_ = false;
    void criarQueriesNFCe();
};

extern TF_eDoc* F_eDoc;

// The duplicate layouts of an installation, by the name the configuration's imprime_duplicata holds.
TRotinasConfiguradas<TF_eDoc>& RotinasDuplicataEdoc();
