/*
 * Declares a window that lays out the materials parameters of a company over eleven main pages,
 * several of which hold pages of their own. It is built in layers: CriaConjuntosDados makes the
 * data sets, CriaEmpresa makes the company box and the empty pages, and the remaining Cria methods
 * fill those pages, so each layer needs the one before it. Most controls reach the row through the
 * data source handed to the constructor, while the grids, the lookup lists and the numeric ranges
 * hang on data sets the window creates for itself. Event handlers then work on the controls that
 * are kept as members.
 */
#pragma once
// The record editor of one materials-parameters row: every control edits the current row of the
// list's Q_Parametros in place, and the base saves it in one transaction. Its own data sets (the
// company list, the lookup lists, the sub-lists and the configuration ranges) are written apart.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/cxGrid.h"

// The design methods create the controls with the window as owner, so these members are plain
// pointers and no handler should delete one. A control that no member refers to still exists: the
// fifteen movement-type fields, for example, are reachable only through the owner and their
// component names.
class TF_Parametros_Materiais_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Parametros_Materiais_Detalhe, TF_DetailGrid2)
public:
    // `parametros` is the list's query of rows, which every data control edits through `ds`.
    TF_Parametros_Materiais_Detalhe(core::TComponent* owner, db::TQuery* parametros, db::TDataSource* ds);
    ~TF_Parametros_Materiais_Detalhe() override;

    // Company, above the tabs.
    ui::TPanel* Panel1;
    ui::TLabel* Label1;
    // Stores CODIGO_EMPRESA in the row and lists the companies of Q_Empresa. One handler answers
    // both the closing of the list and the loss of focus, so it can run twice for a single choice
    // and has to give the same result the second time.
    ui::TDBLookupComboBox* DBLookupComboBox1;

    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;                 // Geral
    ui::TTabSheet* TabSheet2;                 // Tipo Movimentação Estoque
    ui::TTabSheet* TabSheet3;                 // Custo Médio
    ui::TTabSheet* TabSheet4;                 // Alçada
    ui::TTabSheet* tbRequisicoes;
    // Nested in tbRequisicoes: TabSheet10 holds the bar-code and reservation options, the other
    // page the automatic cancellation.
    ui::TPageControl* PageControl6;
    ui::TTabSheet* TabSheet10;
    ui::TTabSheet* tsCancelaAutoRequisicoes;
    ui::TTabSheet* tbNotaEnergia;
    ui::TTabSheet* tbNomativaBRC;
    // Nested in tbNomativaBRC. Its first page edits Q_MateriaisBRC, which has its own cached
    // updates, while its second page edits the parameters row, so the two pages are saved by
    // different paths.
    ui::TPageControl* PageControl5;
    ui::TTabSheet* tabConfiguracaoConversaoMaterialProduto;
    ui::TTabSheet* tabRecepcaoMateriaisReastreados;
    ui::TTabSheet* Compra;
    // The purchase pages nest: PageControl2 sits in Compra, PageControl3 in tsGeral and
    // PageControl4 in TabSheet5. To bring dbgParticipantes into view, for instance, Compra,
    // tsGeral, TabSheet5 and TbsParticipantes must all be the active page of their own control.
    ui::TPageControl* PageControl2;
    ui::TTabSheet* tsGeral;
    ui::TPageControl* PageControl3;
    ui::TTabSheet* TabSheetSolicitacao;
    ui::TTabSheet* TabSheet5;                 // Cotação
    ui::TPageControl* PageControl4;
    ui::TTabSheet* TabSheet6;
    ui::TTabSheet* TbsParticipantes;
    ui::TTabSheet* TabSheet8;
    ui::TTabSheet* TabSheet7;                 // Ordem Compra
    ui::TTabSheet* TabSheet9;                 // Follow-Up
    ui::TTabSheet* TabSheetAdiantamento;
    ui::TTabSheet* tsMonitoramento;
    ui::TTabSheet* tsUsuarios;
    ui::TTabSheet* tabDevolucao;
    // Holds one page of details for each of three return options; the switches for those options
    // stand in the panel above it, outside these pages.
    ui::TPageControl* PageControl7;
    ui::TTabSheet* tbsGerarTituloReceber;
    ui::TTabSheet* tbsGerarAdiantamento;
    ui::TTabSheet* tbsGerarOcorrencia;
    ui::TTabSheet* TbS_DIFAL;
    ui::TTabSheet* TabS_Ressarcimento;

    // Geral
    ui::TDBComboBox* DBComboBox1;             // label-printer port
    ui::TDBEdit* DBEdit6;
    ui::TSpeedButton* b_EspecieTitulo;
    ui::TDBEdit* DBEdit18;
    ui::TSpeedButton* b_LayoutEtiquetaMaterial;
    ui::TDBCheckBox* ckbUtilizaWorkflowProduto;
    ui::TDBEdit* edtMotivoInativarInclusao;
    ui::TSpeedButton* btnMotivoInativarInclusao;
    ui::TDBEdit* edtMotivoInativarAlteracao;
    ui::TSpeedButton* btnMotivoInativarAlteracao;
    // The fields in this group are bound to dsCONFIG_NORIX instead of the row's source, so saving
    // the row does not carry them.
    ui::TGroupBox* gbFaixasNumericas;
    ui::TDBCheckBox* cbControleFaixaNumAtiva;
    ui::TDBEdit* edtSupIni;
    ui::TDBEdit* edtSupFim;
    ui::TDBEdit* edtProdIni;
    ui::TDBEdit* edtProdFim;
    ui::TDBEdit* edtServIni;
    ui::TDBEdit* edtServFim;

    // Custo Médio
    ui::TDBCheckBox* DBCheckBox3;
    ui::TDBEdit* DBEdit5;

    // Requisições
    ui::TDBCheckBox* cbUtilizaSaidaMateriaisLeituraCodBarras;
    ui::TDBCheckBox* cbBloquearRequisicaoCodBarras;
    ui::TGroupBox* gbMateriaisLeituraCodBarrasObrigatorio;
    ui::TcxGrid* grd_MateriaisLeituraCodBarrasObrigatorio;
    ui::TcxGridDBTableView* view_MateriaisLeituraCodBarrasObrigatorio;
    // The single column of this grid that accepts input; it is picked up while the columns are
    // being created.
    ui::TcxGridColumn* view_MateriaisLeituraCodBarrasObrigatorioTIPO_CODIGO_BARRA;
    ui::TSpeedButton* btnIncluiMaterialLeituraCodBarrasObrigatorio;
    ui::TSpeedButton* btnExcluiMaterialLeituraCodBarrasObrigatorio;
    ui::TDBCheckBox* ckbGerarReservaMateriaisExecucaoPreventivas;
    ui::TDBEdit* edtAlmoxarifadoReserva;
    ui::TSpeedButton* btnAlmoxarifadoReserva;
    ui::TDBEdit* edtDiasExecucaoReserva;
    // Shows the hour as text from a DESC_ column; the time column itself is set through
    // HoraJobSai. For example, "07:30" is 450 of the 1440 minutes of a day, so the stored fraction
    // is 0.3125.
    ui::TDBEdit* edtHoraExecucaoJobReserva;
    ui::TDBCheckBox* DBCheckBox10;
    ui::TDBEdit* DBEdit20;
    ui::TDBEdit* edtHoraExecCancelaRequisicoes;

    // Nota Energia Elétrica
    ui::TDBLookupComboBox* cmbTipoLigacao;
    ui::TDBLookupComboBox* cmbGrupoTensao;

    // Normativa BRC
    ui::TcxGrid* cxGrid2;
    ui::TcxGridDBBandedTableView* grdMateriaisBRC;
    // The only editable column of the product-line grid. What gets saved is not this code but
    // SEQUENCIAL_LINHA, so a change of line has to set that field too.
    ui::TcxGridColumn* grdMateriaisBRCCodigoLinha;
    ui::TSpeedButton* btnAlterarConfiguracoes;
    ui::TDBCheckBox* chkUtilizaBRC;
    ui::TDBEdit* edtAlmoxarifadoRecepcao;
    ui::TSpeedButton* btnAlmoxarifadoRecepcao;
    ui::TDBCheckBox* ckbEnviaItensRecepcionadosControleQualidade;
    ui::TDBEdit* edtSetorResponsavelBRC;
    ui::TSpeedButton* btnSetorResponsavelBRC;
    ui::TDBEdit* edtMotivoBloqueioBRC;
    ui::TSpeedButton* btnMotivoBloqueioBRC;

    // Compras
    ui::TLabel* Label26;
    ui::TDBEdit* DBEditEstoqueSeguranca;
    ui::TDBRadioGroup* DistribUtilCDireta;
    ui::TDBCheckBox* chbUnicaSolicitacao;
    ui::TDBRadioGroup* rdgUnicaSolicitacao;
    ui::TDBCheckBox* DBCheckBoxnotificarsoliLiberada;
    ui::TDBCheckBox* cxSCompraReprovada;
    // Of the six notification lines, only the two for rejections keep their edit, button and text
    // as members, in the shape that ReprovadaClick takes.
    ui::TDBEdit* edtSCompraR;
    ui::TSpeedButton* btnSCompraR;
    ui::TDBText* txtSCompraR;
    ui::TDBCheckBox* DBCheckBoxnotificarocaprovada;
    ui::TDBCheckBox* DBCheckBoxnotificanotaenrrada;
    ui::TDBCheckBox* cxOrdemCompraR;
    ui::TDBEdit* edtOCompraR;
    ui::TSpeedButton* btnOCompraR;
    ui::TDBText* txtOCompraR;
    ui::TDBEdit* DBEUsuarioSolicitacaoAutomatica;
    ui::TSpeedButton* sbPesquisaUserName;
    ui::TDBCheckBox* DBCheckBoxnotifCompra;
    ui::TDBGrid* dbgParticipantes;
    ui::TSpeedButton* B_Adiciona;
    ui::TSpeedButton* B_Exclui;
    ui::TDBCheckBox* chbUtilizaProcessoWEB;
    ui::TGroupBox* gbUtilizaProcessoWEB;
    ui::TDBEdit* edtLinkProcessoWEB;
    ui::TDBRadioGroup* rdgPercentual;
    // Occupies exactly the same place as edtDiasPrazo, so only one of the two may be visible at a
    // time; the percentage is the one shown at first.
    ui::TDBEdit* edtPercentualPrazo;
    ui::TDBEdit* edtDiasPrazo;
    ui::TDBCheckBox* chbUtilizaNotifyFollowUP;
    ui::TDBCheckBox* DBCheckBoxnotfc;
    ui::TDBEdit* edtHoraPrazo;
    ui::TDBCheckBox* dbcMonitorarProcessoCompra;
    ui::TDBEdit* dbeQtdHrSolicitaUrgente;
    ui::TDBEdit* dbeQtdHrSolicitaNormal;
    ui::TDBEdit* dbeQtdHrProcessoCompra;
    ui::TDBEdit* dbeQtdHrRequisicaoMaterial;
    ui::TDBCheckBox* dbcReenviarMonitorarProcessoCompra;
    ui::TDBEdit* dbeQtdHrReenvio;
    ui::TDBEdit* dbeMonitorarEmailDest;
    ui::TDBEdit* dbeMonitorarEmailDestCC;
    ui::TDBCheckBox* DBCheckBox6;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridDBTableView* cxGrid1DBTableView1;
    ui::TSpeedButton* b_adiciona_usuario;
    ui::TSpeedButton* b_exclui_usuario;
    // Menu of the purchase-users grid only. The participants grid uses PopupMenu2, which comes
    // from the base window.
    ui::TPopupMenu* PopupMenu3;
    ui::TMenuItem* MenuItem1;
    ui::TMenuItem* MenuItem2;
    ui::TMenuItem* MenuItem3;

    // Devolução
    ui::TDBCheckBox* ckUtilizaAbatimentotTitulo;
    ui::TDBCheckBox* chkGerarTituloReceber;
    ui::TDBCheckBox* ckbGerarAdiantamentoDevolucao;
    ui::TDBCheckBox* ckbGeraOcorrencia;
    ui::TDBCheckBox* ckbPermiteAlterarDevFinanceira;
    ui::TDBRadioGroup* rgPermiteGerarBoleto;
    // The two default boxes read separate data sets with identical SQL, so each list can be opened
    // and positioned without moving the other.
    ui::TDBLookupComboBox* cmbDevolucaoFinanceiraDefault;
    ui::TDBLookupComboBox* cmbDevolucaoFinanceiraDefaultMP;

    // DIFAL
    ui::TDBCheckBox* Ckb_GerarTituloPagarDifal;
    ui::TDBEdit* Edt_CodigoFornecedorDifal;
    ui::TSpeedButton* SpB_FornecedorDifal;
    ui::TDBText* Txt_RazaoSocialFornecedorDifal;
    ui::TDBEdit* Edt_ContaContabilDifal;
    ui::TSpeedButton* SpB_ContaContabilDifal;
    ui::TDBText* Txt_DescContaContabilDifal;
    ui::TDBRadioGroup* RdG_BuscaTipoImpostoDifal;
    ui::TDBEdit* Edt_CodigoObjetoCustoDifal;
    ui::TSpeedButton* SpB_ObjetoCustoDifal;
    ui::TDBText* Txt_DescricaoObjetoCustoDifal;
    ui::TDBEdit* Edt_PrefixoDocumentoDifal;
    ui::TDBEdit* SpEdt_DiaVencimentoDifal;
    ui::TDBRadioGroup* RdG_FatorGeradorVencimento;
    ui::TDBCheckBox* CkB_VencimentoProximoMesDifal;
    ui::TDBCheckBox* CkB_AntecipaVencimentoDifal;

    // Ressarcimento
    ui::TDBRadioGroup* RdG_RessarcimentoAutomatico;
    ui::TDBEdit* Edt_CodigoEmpresaLocal;
    ui::TSpeedButton* Sp_EmpresaLocal;
    ui::TDBEdit* Edt_SequencialEspecieTitulo;
    ui::TSpeedButton* Spb_EspecieTitulo;
    ui::TDBEdit* Edt_CodigoContaContabil;
    ui::TSpeedButton* Spb_ContaContabil;
    ui::TDBEdit* Edt_IdEspecieCobranca;
    ui::TSpeedButton* Spb_EspecieCobranca;
    ui::TDBEdit* Edt_Moeda;
    ui::TSpeedButton* Spb_Moeda;
    ui::TDBEdit* Edt_CodigoBanco;
    ui::TSpeedButton* Spb_Banco;
    ui::TDBEdit* Edt_SequencialContaCorrente;
    ui::TSpeedButton* Spb_ContaCorrente;
    ui::TDBEdit* Edt_PrefixoDocumento;
    ui::TDBEdit* SpE_DiaVencimento;
    ui::TDBCheckBox* Ckb_VencimentoProximoMes;

    // Data sets of the window.
    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* qryTipoLigacao;
    db::TDataSource* dsTipoLigacao;
    db::TQuery* qryGrupoTensao;
    db::TDataSource* dsGrupoTensao;
    db::TQuery* Q_DevolucaoFinanceiraDefault;
    db::TDataSource* DS_DevolucaoFinanceiraDefault;
    db::TQuery* Q_DevolucaoFinanceiraDefaultMP;
    db::TDataSource* DS_DevolucaoFinanceiraDefaultMP;
    db::TQuery* Q_Participantes;
    db::TUpdateSQL* updParticipantes;
    db::TDataSource* dsParticipantes;
    // Has no data source because nothing displays it: it is a check that compares a participant
    // band with the bands already stored.
    db::TQuery* Q_Confirmacao;
    // Unlike the other sub-lists, this one has neither cached updates nor an update object.
    db::TQuery* Q_Compras_Usuarios;
    db::TDataSource* dsCompras_Usuarios;
    // Joins the stored links to the material view. The update object writes the link table alone;
    // names, families and groups are there for display.
    db::TQuery* Q_MaterialSaidaCodBarras;
    db::TUpdateSQL* UP_MaterialSaidaCodBarras;
    db::TDataSource* DS_MaterialSaidaCodBarras;
    db::TQuery* Q_TipoCodBarras;
    db::TDataSource* DS_TipoCodBarras;
    // Its update object has only a modify statement, so the list can change the product line of a
    // group but cannot insert or delete groups.
    db::TQuery* Q_MateriaisBRC;
    db::TUpdateSQL* upd_MateriaisBRC;
    db::TDataSource* DS_MateriaisBRC;
    // Reads and writes the same nine columns, both statements being generated from one list of
    // names in the design file.
    db::TQuery* Q_CONFIG_NORIX;
    db::TUpdateSQL* upd_CONFIG_NORIX;
    db::TDataSource* dsCONFIG_NORIX;

    // Assigned to two events of the company box, the closing of its list and the exit from the
    // control.
    void DBLookupComboBox1CloseUp(core::TObject* Sender);
    void CompraShow(core::TObject* Sender);
    void PageControl1Change(core::TObject* Sender);
    void Label26Click(core::TObject* Sender);
    // Configuration ranges, participant bands, purchase users, bar-code materials and product
    // lines (U_Parametros_Materiais_Detalhe_Listas.cpp).
    void Q_CONFIG_NORIXBeforePost(db::TDataSet& DataSet);
    void Q_CONFIG_NORIXAfterPost(db::TDataSet& DataSet);
    void Q_ParticipantesAfterOpen(db::TDataSet& DataSet);
    void Q_ParticipantesNewRecord(db::TDataSet& DataSet);
    void Q_ParticipantesBeforePost(db::TDataSet& DataSet);
    void Q_ParticipantesAfterPost(db::TDataSet& DataSet);
    void B_AdicionaClick(core::TObject* Sender);
    void btnExcluirClick(core::TObject* Sender);
    void Adiciona1Click(core::TObject* Sender);
    void Exclui1Click(core::TObject* Sender);
    void b_adiciona_usuarioClick(core::TObject* Sender);
    void b_exclui_usuarioClick(core::TObject* Sender);
    void btnIncluiMaterialLeituraCodBarrasObrigatorioClick(core::TObject* Sender);
    void btnExcluiMaterialLeituraCodBarrasObrigatorioClick(core::TObject* Sender);
    void Q_MaterialSaidaCodBarrasAfterPost(db::TDataSet& DataSet);
    void Q_MaterialSaidaCodBarrasAfterDelete(db::TDataSet& DataSet);
    void btnAlterarConfiguracoesClick(core::TObject* Sender);
    void grdMateriaisBRCCodigoLinhaPropertiesButtonClick(core::TObject* Sender);
    void Q_MateriaisBRCBeforePost(db::TDataSet& DataSet);
    void Q_MateriaisBRCAfterPost(db::TDataSet& DataSet);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_GravaClick(core::TObject* Sender) override;

private:
    // The list's query. It is the one data set used here that CriaConjuntosDados does not create.
    db::TQuery* parametros_;
    // The design, in U_Parametros_Materiais_Detalhe_Abas.cpp; `ds` is the list's row.
    void CriaConjuntosDados();
    // Must follow CriaConjuntosDados, whose DS_Empresa it binds, and must precede the CriaAba
    // methods, which use the pages it creates as parents.
    void CriaEmpresa(db::TDataSource* ds);
    void CriaAbaGeral(db::TDataSource* ds);
    void CriaAbaMovimentacao(db::TDataSource* ds);
    // Also fills the approval page, TabSheet4, which has no method of its own.
    void CriaAbaCustoMedio(db::TDataSource* ds);
    void CriaAbaRequisicoes(db::TDataSource* ds);
    void CriaAbaNotaEnergia(db::TDataSource* ds);
    void CriaAbaNormativaBRC(db::TDataSource* ds);
    void CriaAbaCompras(db::TDataSource* ds);
    void CriaAbaDevolucao(db::TDataSource* ds);
    void CriaAbaDifal(db::TDataSource* ds);
    void CriaAbaRessarcimento(db::TDataSource* ds);

    // Takes a whole set of controls so that a field, its button and its description change state
    // together. CriaAbaCompras already calls it once while building, to start the rejection texts
    // disabled.
    static void Habilita(std::initializer_list<ui::TControl*> controles, bool ligado);
    bool Editando() const;
    // The company chosen in the box; 0 when none is.
    double EmpresaEscolhida() const;
    void HabilitaCodigoBarras(bool ligado);
    void HabilitaDifal(bool ligado);
    void HabilitaRessarcimento(bool ligado);
    // Option switches, return options and notification switches (U_Parametros_Materiais_Detalhe_Opcoes.cpp).
    void LigaOpcoes();
    // The window is on screen: boxes loaded before that run no rule that changes the row.
    bool Mostrando() const;
    void LimpaCampos(std::initializer_list<const char*> colunas);
    void DBCheckBox3Click(core::TObject* Sender);
    void cbControleFaixaNumAtivaClick(core::TObject* Sender);
    void cbUtilizaSaidaMateriaisLeituraCodBarrasClick(core::TObject* Sender);
    void chbUnicaSolicitacaoClick(core::TObject* Sender);
    void ckbUtilizaWorkflowProdutoClick(core::TObject* Sender);
    void chkUtilizaBRCClick(core::TObject* Sender);
    void ckbEnviaItensRecepcionadosControleQualidadeClick(core::TObject* Sender);
    void ckbGerarReservaMateriaisExecucaoPreventivasClick(core::TObject* Sender);
    void DBCheckBox10Click(core::TObject* Sender);
    void rdgPercentualClick(core::TObject* Sender);
    void DBCheckBox6Click(core::TObject* Sender);
    // Writes the typed "HH:MM" of a job-hour edit into its time column as a fraction of a day.
    void HoraJobSai(ui::TDBEdit* edit, const char* coluna);
    void HabilitaGrupoDevolucao(ui::TDBCheckBox* opcao, bool ligado);
    // Offers in both default boxes the codes of the marked options and "SD", and proposes a default each.
    void OfereceDefaults(const QVariant& suprimento, const QVariant& materiaPrima);
    void OpcaoDevolucaoClick(core::TObject* Sender);
    void ckbPermiteAlterarDevFinanceiraClick(core::TObject* Sender);
    void chbUtilizaNotifyFollowUPClick(core::TObject* Sender);
    void chbUtilizaProcessoWEBClick(core::TObject* Sender);
    void dbcMonitorarProcessoCompraClick(core::TObject* Sender);
    void dbcReenviarMonitorarProcessoCompraClick(core::TObject* Sender);
    // One rule for both rejection notices: the caller passes the check box with the three controls
    // that depend on it.
    void ReprovadaClick(ui::TDBCheckBox* caixa, ui::TDBEdit* edit, ui::TSpeedButton* botao, ui::TDBText* texto);
    void cxSCompraReprovadaClick(core::TObject* Sender);
    void cxOrdemCompraRClick(core::TObject* Sender);
    void DBCheckBoxnotfcClick(core::TObject* Sender);
    void edtHoraPrazoExit(core::TObject* Sender);
    bool emRegra_ = false;
    // The box that clicked was being filled from the row: the rule changes controls only.
    bool carregando_ = false;
    // Search, F3 and exit check of every lookup field (U_Parametros_Materiais_Detalhe_Buscas.cpp).
    friend struct TBuscasParametrosMateriais;
    void LigaBuscas();
    void RdG_RessarcimentoAutomaticoClick(core::TObject* Sender);
    void Ckb_GerarTituloPagarDifalClick(core::TObject* Sender);
    void RdG_BuscaTipoImpostoDifalClick(core::TObject* Sender);
    // Fills, locks or opens the purchase-order advance's cost object by what account `conta` demands.
    void RegraObjetoCustoAdiantamento(const QVariant& conta);
    // Binds the handlers of the sub-lists and ranges (U_Parametros_Materiais_Detalhe_Listas.cpp).
    void LigaListas();
    // Saves a row being edited without closing the window and puts it back into edit.
    void GravaParametrosAntes();
    void ReabreUsuarios();
    void ReabreCodigosBarras();

    int plano_contas_unificado = 0;
    bool ValidaObjetoCustoDaContaContabil = true;
};

// The list window's editor, reached by the list's dataset handlers.
extern TF_Parametros_Materiais_Detalhe* F_Parametros_Materiais_Detalhe;
