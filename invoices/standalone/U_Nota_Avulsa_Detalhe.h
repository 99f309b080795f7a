#pragma once
// TF_Nota_Avulsa_Detalhe ("Detalhes da Nota Fiscal de Saída Manual"): the record editor of one
// stand-alone outgoing invoice. It edits the current row of its list's Q_Nota_Saida (the record's
// rules are that query's events, U_Nota_Avulsa_Registro.cpp): the header with the lookup of each
// code (U_Nota_Avulsa_Detalhe_Cabecalho.cpp), the order category that renumbers the invoice and
// shows its panels and tabs (U_Nota_Avulsa_Detalhe_Categoria.cpp), and the closing with its
// divergences and the NF-e of categories transmitted outside the system
// (U_Nota_Avulsa_Detalhe_Fechamento.cpp), and the lines with the totals and tax lines that follow
// them (U_Nota_Avulsa_Detalhe_Itens.cpp). The titles tab shows the invoice's titles.
//
// Opened read-only (SomenteConsulta, or without the update right), nothing in it writes: the
// header, every tab's buttons, the closing and the title generation stay off.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/cxControls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/cxDBEdits.h"

class TF_Nota_Avulsa;
class TF_Nota_Avulsa_Detalhe_Item;
class TF_Nota_Avulsa_Detalhe_Tributacao;
class TF_Nota_Avulsa_Detalhe_Container;
class TF_Nota_Avulsa_Detalhe_Desconto;
namespace db { class TUpdateSQL; }

class TF_Nota_Avulsa_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Nota_Avulsa_Detalhe, TF_DetailGrid2)
public:
    // `lista` is the invoice list whose current row (`nota`) the editor edits, and whose numbering
    // and category checks it runs.
    TF_Nota_Avulsa_Detalhe(core::TComponent* owner, db::TDataSource* nota, TF_Nota_Avulsa* lista);

    ui::TToolButton* ToolButton1;
    ui::TSpeedButton* b_conferir_nota;
    ui::TSpeedButton* B_Cancela;
    ui::TMenuItem* Fechar1;

    // Header: number, species, series, access key, category, customer and the other references.
    ui::TPanel* Panel1;
    ui::TDBEdit* DBEdit2;                 // NOTA_SAIDA
    ui::TDBEdit* DBEdit4;                 // ESPECIE
    ui::TDBEdit* DBEdit5;                 // SERIE
    ui::TDBEdit* DBEdit_ChaveAcessoNFe;
    ui::TDBEdit* DBEdit17;                // SEQUENCIAL_CATEGORIA_PEDIDO
    ui::TSpeedButton* b_categoria;
    ui::TDBText* DBText1;
    ui::TDBEdit* DBEdit1;                 // CODIGO_CLIENTE
    ui::TSpeedButton* b_cliente;
    ui::TDBText* DBText6;
    ui::TLabel* Label14;
    ui::TDBEdit* DBEdit13;                // ID_PROPRIEDADE_RURAL
    ui::TSpeedButton* SpeedButton1;
    ui::TDBText* DBText2;
    ui::TLabel* LabelPedido;
    ui::TDBEdit* DBEditPedido;            // NUMERO_PEDIDO
    ui::TSpeedButton* b_pedido;
    ui::TDBText* DBTextPedido;
    ui::TDBEdit* DBEdit16;                // CODIGO_CONDICAO_PAGAMENTO
    ui::TSpeedButton* b_condicao;
    ui::TDBText* DBText3;
    ui::TDBEdit* DBEdit20;                // ID_ESPECIE_COBRANCA
    ui::TSpeedButton* b_especie;
    ui::TDBText* DBText15;
    ui::TDBEdit* DBEdit22;                // CODIGO_INDICE
    ui::TSpeedButton* b_moeda;
    ui::TDBText* DBText4;
    ui::TPanel* pnlAtividadeServico;
    ui::TDBEdit* DBCodigoAtividade;       // CODIGO_ATIVIDADE_SERVICO
    ui::TSpeedButton* B_pesqCodigoAtividade;
    ui::TDBText* DBDescAtividade;

    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;             // "Corpo da Nota"
    ui::TTabSheet* TabSheetTrans;         // "Transportador/Volumes"
    ui::TTabSheet* TabSheet2;             // "Itens"
    ui::TTabSheet* TabTitulos;            // "Títulos"
    ui::TTabSheet* TabSheet4;             // "Tributação"
    ui::TTabSheet* TabSheet5;             // "Divergências"
    ui::TTabSheet* TabDocumentosReferenciados;
    ui::TTabSheet* tbsContainer;

    // "Corpo da Nota": the values panel and the two reference panels.
    ui::TPanel* Panel3;
    ui::TDBEdit* txtValorProdutos;        // TOTAL_PRODUTOS
    ui::TDBEdit* DBEdit8;                 // VALOR_TOTAL
    ui::TDBEdit* DBEdit14;                // FRETE
    ui::TDBEdit* DBEdit15;                // VALOR_IPI
    ui::TDBEdit* DBEdit18;                // ALIQUOTA_FRETE
    ui::TLabel* Label24;
    ui::TDBEdit* DBEdit19;                // SELO_FISCAL
    ui::TDBEdit* DBEdit24;                // DESPESAS_ACESSORIAS
    ui::TDBEdit* txtICMSST;               // VALOR_ICMS_ST
    ui::TLabel* lblDESCONTO_VALOR;
    ui::TDBEdit* edtDESCONTO_VALOR;       // DESCONTO_VALOR
    ui::TcxDBDateEdit* cxDBDataSaida;
    ui::TcxDBDateEdit* cxDBDataEmissao;
    ui::TLabel* Label25;
    ui::TDBEdit* DBEdit21;                // NUMERO_COMPLEMENTO
    ui::TDBCheckBox* DBCheckBox1;         // NOTA_MANUAL
    ui::TDBMemo* DBMemo1;                 // OBSERVACOES_CORPO
    ui::TDBMemo* DBMemo2;                 // OBSERVACOES_ADICIONAIS
    ui::TPanel* PainelCupomFiscal;
    ui::TDBEdit* DBEdit26;                // CODIGO_PDV
    ui::TSpeedButton* b_ecf;
    ui::TDBText* DBText7;
    ui::TDBEdit* DBEdit25;                // NUMERO_CUPOM_FISCAL
    ui::TSpeedButton* btnPesquisaCupom;
    ui::TcxDBDateEdit* cxDBDateEdit1;     // DATA_EMISSAO_CUPOM_FISCAL
    ui::TPanel* PainelNotaReferencia;
    ui::TGroupBox* GroupBox2;
    ui::TDBEdit* DBEdtNotaRef;            // NUMERO_NOTA_REFERENCIADA
    ui::TSpeedButton* B_Nota_Referencia;
    ui::TDBEdit* DBEdtEspecieRef;
    ui::TDBEdit* DBEdtSerieRef;
    ui::TDBEdit* DBEdtDataRef;

    // "Transportador/Volumes".
    ui::TDBEdit* DBEdit11;                // SEQUENCIAL_TRANSPORTADORA
    ui::TSpeedButton* b_transportadora;
    ui::TDBText* DBText11;
    ui::TDBEdit* edtPesagem;              // ID_PESAGEM
    ui::TSpeedButton* btnPesagem;
    ui::TDBEdit* DBEdit12;                // PLACA_VEICULO
    ui::TDBEdit* DBEdit23;                // UF_PLACA
    ui::TDBEdit* DBEdit3;                 // ESPECIE_VOLUMES
    ui::TDBEdit* DBEdit7;                 // QUANTIDADE_VOLUMES
    ui::TDBEdit* DBEdit9;                 // PESO_LIQUIDO
    ui::TDBEdit* DBEdit10;                // PESO_BRUTO
    ui::TDBLookupComboBox* DBLookupComboBox2;   // TIPO_FRETE
    ui::TPanel* pnlEmbarque;
    ui::TDBEdit* DBEditporto;             // SEQUENCIAL_PORTO
    ui::TSpeedButton* btnportoEmbarque;
    ui::TDBText* DBTextEmbarque;

    // "Itens": the lines, written one by one through the item editor.
    ui::TPanel* PanelItens;
    ui::TSpeedButton* b_add_item;
    ui::TSpeedButton* b_modifica_item;
    ui::TSpeedButton* b_exclui_item;
    ui::TDBGrid* DBGrid1;                 // items
    // "Tributação": the tax lines, generated from the lines or typed by hand.
    ui::TPanel* PanelTributacao;
    ui::TSpeedButton* B_Adiciona_Trib;
    ui::TSpeedButton* B_Modifica_Trib;
    ui::TSpeedButton* B_Exclui_Trib;
    ui::TSpeedButton* b_ReprocessaTributacao;
    ui::TPopupMenu* PopupMenu4;
    ui::TMenuItem* Adiciona3;
    ui::TMenuItem* Modifica3;
    ui::TMenuItem* Exclui3;
    ui::TMenuItem* Reprocessar1;
    // "Títulos": the invoice's receivable titles, edited in the receivables windows.
    ui::TPanel* PanelTitulos;
    ui::TSpeedButton* b_add_titulo;
    ui::TSpeedButton* b_modifica_titulo;
    ui::TSpeedButton* b_exclui_titulo;
    ui::TPopupMenu* PopupMenu3;
    ui::TMenuItem* Adiciona2;
    ui::TMenuItem* Modifica2;
    ui::TMenuItem* Exclui2;
    ui::TDBGrid* DBGrid2;                 // titles
    ui::TDBGrid* DBGrid3;                 // tax lines
    // "Documentos Referenciados": the NF-e and other issuers' keys the invoice refers to.
    ui::TPanel* PanelDocumentos;
    ui::TSpeedButton* bAdicionaDocumentosReferenciados;
    ui::TSpeedButton* bExcluiDocumentosReferenciados;
    ui::TDBGrid* cxGrid2;
    db::TQuery* Q_NotaSaidaDocumentos;
    db::TDataSource* DS_NotaSaidaDocumentos;
    ui::TDBGrid* cxGrid1;                 // divergences
    // "Container": the invoice's containers, each with its outside service order.
    ui::TPanel* PanelContainer;
    ui::TSpeedButton* b_AddContainer;
    ui::TSpeedButton* b_ModificaContainer;
    ui::TSpeedButton* b_ExcluiContainer;
    ui::TDBGrid* CX_Grid;
    db::TQuery* Q_Container;
    // The coupons (and the NF-e that replaced coupons) of the invoice's terminal a reference may name.
    db::TQuery* Q_CupomFiscal;
    db::TUpdateSQL* UPD_Container;
    db::TDataSource* DS_Container;

    db::TQuery* Q_Item_Servico;
    db::TUpdateSQL* Upd_Item_Servico;
    db::TDataSource* DS_Item_Servico;
    db::TQuery* Q_UF;
    db::TQuery* Q_Tributacao;
    db::TUpdateSQL* UPD_Tributacao;
    db::TDataSource* DS_Tributacao;
    db::TQuery* Q_Gera_Tributacao;
    db::TQuery* Q_Titulo_Receber;
    db::TDataSource* DS_Titulo_Receber;
    db::TQuery* Q_Gera_Titulo;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_Divergencias;
    db::TDataSource* DS_Divergencias;
    db::TQuery* Q_ModalidadeFrete;
    db::TDataSource* DS_ModalidadeFrete;

    QString serie_inicial;
    QString especie_inicial;
    double nota_inicial = 0;
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int valida_cfop = 0;
    int vObrigatorioTituloReceber = 0;
    double NOTA_SERVICO_ELETRONICA = 0;
    double NFE_PRODUTOR_RURAL = 0;
    double NFE_transferencia_icms = 0;
    int vCategoria = 0;
    double OldCategoria = 0;
    double NewCategoria = 0;
    double pesagemAnterior = 0;
    // Set by the list before it shows an invoice that must not change (ConsultaRegistro); the
    // window also reads the user's update right when it opens.
    bool SomenteConsulta = false;
    // Set by the list for a stock-transfer invoice: only its number, remarks and transport change.
    bool Transferencia = false;

    TF_Nota_Avulsa_Detalhe_Item* F_Item = nullptr;
    TF_Nota_Avulsa_Detalhe_Tributacao* F_Tributacao = nullptr;
    TF_Nota_Avulsa_Detalhe_Container* F_Container = nullptr;
    TF_Nota_Avulsa_Detalhe_Desconto* F_Desconto = nullptr;   // created with the window; nothing opens it

    void AtivaDesativaTela(bool Status);
    // The containers (U_Nota_Avulsa_Detalhe_AbaContainer.cpp), each stored by its editor's own save.
    void b_AddContainerClick(core::TObject* Sender);
    void b_ModificaContainerClick(core::TObject* Sender);
    void b_ExcluiContainerClick(core::TObject* Sender);
    void CX_GridViewDblClick(core::TObject* Sender);
    void Q_ContainerAfterInsert(db::TDataSet& DataSet);
    void Q_ContainerAfterOpen(db::TDataSet& DataSet);
    void Q_ContainerBeforePost(db::TDataSet& DataSet);
    // The titles (U_Nota_Avulsa_Detalhe_Titulos.cpp): added and changed in the receivables windows,
    // which tie each one to the invoice, deleted here, their sum compared with the invoice total.
    void b_add_tituloClick(core::TObject* Sender);
    void b_modifica_tituloClick(core::TObject* Sender);
    void b_exclui_tituloClick(core::TObject* Sender);
    void Q_Titulo_ReceberAfterOpen(db::TDataSet& DataSet);
    void Total_Titulo();
    void PreparaTituloNota(db::TDataSet& DataSet);
    void RecarregaTitulos();
    // The referenced documents (U_Nota_Avulsa_Detalhe_Documentos.cpp).
    void bAdicionaDocumentosReferenciadosClick(core::TObject* Sender);
    void bExcluiDocumentosReferenciadosClick(core::TObject* Sender);
    void Q_NotaSaidaDocumentosAfterOpen(db::TDataSet& DataSet);
    // The lines (U_Nota_Avulsa_Detalhe_Itens.cpp): the editor opened on them, their checks and
    // writes, the invoice totals and the tax lines that follow them.
    void b_add_itemClick(core::TObject* Sender);
    void Q_Item_ServicoAfterOpen(db::TDataSet& DataSet);
    void Q_Item_ServicoAfterInsert(db::TDataSet& DataSet);
    void Q_Item_ServicoBeforePost(db::TDataSet& DataSet);
    void Q_Item_ServicoAfterPost(db::TDataSet& DataSet);
    void Q_Item_ServicoBeforeDelete(db::TDataSet& DataSet);
    void Q_Item_ServicoAfterDelete(db::TDataSet& DataSet);
    void Calcula_Valores();
    void itemCombustivel();
    void AtualizaNotaAposItem(bool Exclusao);
    void RateiaDescontoItens();
    // The header's accessory expenses spread over the lines by the server.
    void RateiaDespesasItens();
    // Writes the totals Calcula_Valores left in the edit buffer, in the running transaction, so
    // that the stored header always agrees with the stored lines.
    void GravaTotaisDaNota();
    [[noreturn]] void FocaNaturezaItem();
    // The kind of nature the invoice's states call for: "DE" within the company's state, "EI" for a
    // partner abroad, "FE" to another state, the partner's state as Q_UF last read it.
    QString TipoNaturezaDaNota();
    // The nature's state rules: empty when the nature fits the company's and the partner's states.
    QString RecusaNatureza(const QString& tipoNatureza);
    void GerarTributacaoNota(int reprocesso);
    void Q_TributacaoAfterOpen(db::TDataSet& DataSet);
    void Q_TributacaoAfterInsert(db::TDataSet& DataSet);
    void Q_TributacaoBeforePost(db::TDataSet& DataSet);
    void Q_TributacaoAfterScroll(db::TDataSet& DataSet);
    void B_Adiciona_TribClick(core::TObject* Sender);
    void B_Modifica_TribClick(core::TObject* Sender);
    void B_Exclui_TribClick(core::TObject* Sender);
    void b_ReprocessaTributacaoClick(core::TObject* Sender);
    void PopupMenu4Popup(core::TObject* Sender);
    void DBEdit24Exit(core::TObject* Sender);
    void ReabreUF();
    TF_Nota_Avulsa* Lista() const { return lista_; }
    bool EmEdicao() const;
    // Puts the invoice in edit state unless it is being edited or inserted.
    void EditaNota();
    QVariant Chave() const;
    // Inside the caller's transaction: locks the stored invoice and refuses, naming what it is
    // now, when another station closed, cancelled or reopened it since this window read it.
    void ExigeSituacaoComoLida();
    void ReabrePelaNota(db::TQuery* q);
    // The list's current invoice row (Q_Nota_Saida).
    db::TDataSet* Nota() const { return nota_->DataSet(); }
    void SugereNumeroNota();
    void habilita_campos_transportadora();
    bool NFeTrasmitidaForaSistema();
    // The system numbers the invoice (number, species and series cannot be typed).
    bool NumeracaoAutomatica();
    void Verifica_Divergencias();
    void AutorizaNFeForaSistema();
    void cancelarNfeSistema(int idNotaFiscal, core::TDateTime data_cancelamento);
    void ConfiguraPaineisCategoria();
    bool CategoriaInformaOS(double categoria);
    // Nothing of the window writes: opened read-only or without the update right.
    bool Consulta() const { return consulta_; }

    // Frame.
    void B_GravaClick(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender) override;
    void PageControl1Change(core::TObject* Sender);
    void DBEdit4Exit(core::TObject* Sender);
    void DBEdit5Exit(core::TObject* Sender);
    void DBGrid1TitleClick(ui::TColumn* Column);
    void DBGrid2TitleClick(ui::TColumn* Column);
    void DBGrid3TitleClick(ui::TColumn* Column);
    // Closing, reopening and the NF-e of categories transmitted outside the system.
    void b_conferir_notaClick(core::TObject* Sender);
    void Fechar1Click(core::TObject* Sender);
    void B_CancelaClick(core::TObject* Sender);
    // Order category.
    void DBEdit17Enter(core::TObject* Sender);
    void DBEdit17Exit(core::TObject* Sender);
    void b_categoriaClick(core::TObject* Sender);
    // Header references: each code's search button and the check when its edit is left.
    void b_clienteClick(core::TObject* Sender);
    void DBEdit1Exit(core::TObject* Sender);
    void SpeedButton1Click(core::TObject* Sender);
    void DBEdit13Exit(core::TObject* Sender);
    void b_pedidoClick(core::TObject* Sender);
    void DBEditPedidoExit(core::TObject* Sender);
    void b_condicaoClick(core::TObject* Sender);
    void DBEdit16Exit(core::TObject* Sender);
    void b_especieClick(core::TObject* Sender);
    void DBEdit20Exit(core::TObject* Sender);
    void b_moedaClick(core::TObject* Sender);
    void DBEdit22Exit(core::TObject* Sender);
    void b_transportadoraClick(core::TObject* Sender);
    void DBEdit11Exit(core::TObject* Sender);
    void btnPesagemClick(core::TObject* Sender);
    void edtPesagemEnter(core::TObject* Sender);
    void edtPesagemExit(core::TObject* Sender);
    void btnportoEmbarqueClick(core::TObject* Sender);
    void DBEditportoExit(core::TObject* Sender);
    void B_pesqCodigoAtividadeClick(core::TObject* Sender);
    void DBCodigoAtividadeExit(core::TObject* Sender);
    void b_ecfClick(core::TObject* Sender);
    void DBEdit26Exit(core::TObject* Sender);
    // The referenced invoice of a complementary one (U_Nota_Avulsa_Detalhe_Referencia.cpp).
    void B_Nota_ReferenciaClick(core::TObject* Sender);
    void DBEdtNotaRefExit(core::TObject* Sender);
    void DBEdtNotaRefKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift);
    // The referenced fiscal coupon (U_Nota_Avulsa_Detalhe_Cupom.cpp).
    void btnPesquisaCupomClick(core::TObject* Sender);
    void DBEdit25Exit(core::TObject* Sender);
    void DBEdit25KeyPress(core::TObject* Sender, QChar& Key);
    void DBEdit25KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    void CriaCabecalho(db::TDataSource* nota);
    void CriaCorpo(db::TDataSource* nota);
    void CriaTransporte(db::TDataSource* nota);
    void CriaAbas();
    void CriaItens();
    void CriaAbaItens();
    void CriaTitulos();
    void CriaAbaTitulos();
    void CriaDocumentos();
    void CriaContainers();
    void CriaCupom();
    void LigaReferencia();
    // The five reference columns from an outgoing invoice row (ESPECIE, SERIE, NOTA_SAIDA,
    // ID_NOTA_FISCAL, DATA_EMISSAO).
    void CopiaReferencia(db::TDataSet& origem);
    void LigaCupom();
    // Binds the coupon query for the invoice's terminal and coupon date, `numero` and `idNota` (0: any).
    void ParametrosCupom(db::TQuery& q, double numero, double idNota);
    // The reference columns from the invoice that carries the chosen coupon (its NF-e id).
    void ReferenciaCupom(const QVariant& idNota, bool numeroDaNota);
    // The terminal and the coupon date a coupon search needs; false (after the message) when missing.
    bool PodePesquisarCupom(const QString& oQue);
    void CriaAbaContainer();
    void CriaAbaDocumentos();
    void HabilitaBotoesTitulos();
    void HabilitaBotoesItens();
    void CriaConsultas();
    void LigaPesquisas();
    void HabilitaNumeracao(bool transmitidaFora);
    bool NumeracaoAutomatica(bool transmitidaFora) const;
    void MostraAtividadeServico(bool mostra);
    // A search's choice goes into the column, then through the edit's own exit check.
    void Escolhe(ui::TDBEdit* edit, const QVariant& escolhido, void (TF_Nota_Avulsa_Detalhe::*saida)(core::TObject*));
    db::TDataSource* nota_;
    TF_Nota_Avulsa* lista_;
    bool consulta_ = false;
    bool saindoCategoria_ = false;
};

extern TF_Nota_Avulsa_Detalhe* F_Nota_Avulsa_Detalhe;
