#pragma once
// The record editor of a purchase return. It edits the list's current row (the list's query is its
// MainTable); the list reaches the controls below from its save and post events. The header's
// accessory expenses and discount are spread over the returned material items, whose ICMS, PIS and
// COFINS follow (RecalculaIcms), and the "Valores" tab shows the return's totals.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TStoredProc.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Devolucao_Nota_Entrada_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Devolucao_Nota_Entrada_Detalhe, TF_DetailGrid2)
public:
    TF_Devolucao_Nota_Entrada_Detalhe(core::TComponent* owner, db::TDataSource* devolucao);
    ~TF_Devolucao_Nota_Entrada_Detalhe() override;

    ui::TPanel* Panel1;
    ui::TDBEdit* DBEData;
    ui::TDBEdit* DBEdit1;        // supplier code
    ui::TSpeedButton* b_fornecedor;
    ui::TDBEdit* DBERazaoSocial;
    ui::TDBRadioGroup* GroupTipoDevolucao;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;    // "Nota Saída"
    ui::TTabSheet* TabSheet2;    // "Notas Devolvidas"
    ui::TTabSheet* TabSheet3;    // "Itens " (materials)
    ui::TTabSheet* TabSheet4;    // "Itens" (livestock)
    ui::TTabSheet* TabSheet5;    // "Impostos"
    ui::TPanel* Panel10;
    ui::TDBEdit* DBEdit3;        // species
    ui::TDBEdit* DBEdit4;        // series
    ui::TDBEdit* DBEdit2;        // number
    ui::TDBEdit* DBESaida;
    ui::TDBEdit* DBEEmissao;
    ui::TDBEdit* DBEdit7;        // order category
    ui::TSpeedButton* b_categoria;
    ui::TDBEdit* DBEDescCategoria;
    ui::TDBEdit* DBEObjetoCusto;
    ui::TSpeedButton* b_objeto_custo;
    ui::TDBEdit* DBEDescObjetoCusto;
    ui::TDBLookupComboBox* cmbDevolucaoFinanceiraDefault;
    ui::TPanel* PnlControleTimbrado;
    ui::TLabel* LbTimbrado;
    ui::TDBEdit* DBETimbrado;    // fiscal stamp number
    ui::TLabel* LbValidade;
    ui::TDBText* DBTextValidade;
    ui::TPanel* pnlEspecieCobranca;
    ui::TDBLookupComboBox* cmbEspecieCobranca;
    ui::TPageControl* PageControl2;
    ui::TTabSheet* TabDadosTransporte;
    ui::TTabSheet* TabObservacoes;
    ui::TTabSheet* TabValores;
    ui::TDBEdit* DBETransportadora;
    ui::TSpeedButton* b_transportadora;
    ui::TDBEdit* DBERazaoTransportadora;
    ui::TDBEdit* DBEEspecieVolume;
    ui::TDBEdit* DBEQuantidadeVolume;
    ui::TDBEdit* DBEPesoLiquido;
    ui::TDBEdit* DBEPesoBruto;
    ui::TDBEdit* DBEPlaca;
    ui::TDBEdit* DBEUFPlaca;
    ui::TDBEdit* DBEValorFrete;
    ui::TDBEdit* DBEAliquotaFrete;
    ui::TDBEdit* DBESeloFiscal;
    ui::TDBLookupComboBox* DBLookupComboBox2;   // freight mode
    ui::TLabel* lblObservacao;
    ui::TDBMemo* DBMemoObservacao;
    ui::TLabel* lblObservacaoAdicional;
    ui::TDBMemo* DBMemoObservacaoAdicional;
    ui::TDBEdit* DBEDespesasAcessorias;
    ui::TDBEdit* DBEDescontos;
    ui::TDBEdit* DBESubstICMS;
    ui::TLabel* lblTotalItens;          // "Valor Total Itens Devolvidos"
    ui::TLabel* lblValorTotal;          // "Valor Total da Nota"
    ui::TLabel* lblValorIpiDevolvido;   // "Valor IPI Devolvido"
    // "Notas Devolvidas": the linked incoming invoices.
    ui::TSpeedButton* b_add_nota;
    ui::TSpeedButton* b_exclui_nota;
    ui::TDBGrid* DBGridEntrada;
    // "Itens ": the returned materials.
    ui::TSpeedButton* B_ModificaItem;
    ui::TSpeedButton* b_exclui_item;
    ui::TSpeedButton* B_Lotes;
    ui::TDBGrid* DBGridItem;
    ui::TPopupMenu* PopupMenu3;
    ui::TMenuItem* Modifica2;
    ui::TMenuItem* Exclui2;
    ui::TDBText* DBTextTotalProdDevolvido;
    ui::TDBText* DBTextTotalDevolvido;
    // "Itens": the returned livestock.
    ui::TSpeedButton* SpeedButton1;
    ui::TDBGrid* DBGridItemGado;
    ui::TPopupMenu* PopupMenu4;
    ui::TMenuItem* MenuItem1;
    ui::TDBText* DBTextTotalDevolvidoGado;
    // "Impostos": the return invoice's tax lines.
    ui::TSpeedButton* SpeedButton2;       // "&Reprocessar"
    ui::TSpeedButton* B_Adiciona_Trib;
    ui::TSpeedButton* B_Modifica_Trib;
    ui::TSpeedButton* B_Exclui_Trib;
    ui::TPopupMenu* PopupMenu5;
    ui::TMenuItem* Adiciona3;
    ui::TMenuItem* Modifica3;
    ui::TMenuItem* Exclui3;
    ui::TDBGrid* DBGridTributacao;
    ui::TPanel* Panel7;
    ui::TDBEdit* DBEMotivo;
    ui::TSpeedButton* b_motivo;
    ui::TDBEdit* DBEDescMotivo;
    ui::TPanel* Panel8;
    ui::TDBEdit* DBEPropriedadeRural;
    ui::TSpeedButton* b_propriedade_rural;
    ui::TDBEdit* DBEDescPropriedadeRural;

    db::TQuery* Q_Entrada;
    db::TUpdateSQL* Upd_Entrada;
    db::TDataSource* DS_Entrada;
    db::TQuery* Q_Item_Gado;
    db::TUpdateSQL* Upd_Item_Gado;
    db::TDataSource* DS_Item_Gado;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_ModalidadeFrete;
    db::TDataSource* DS_ModalidadeFrete;
    db::TQuery* Q_DevolucaoFinanceiraDefault;
    db::TDataSource* DS_DevolucaoFinanceiraDefault;
    db::TQuery* Q_EspecieCobranca;
    db::TDataSource* DS_EspecieCobranca;
    db::TQuery* Q_ParametroMateriais;
    db::TQuery* Q_Item;
    db::TUpdateSQL* Upd_Item;
    db::TDataSource* DS_Item;
    db::TQuery* Q_TotalDevolvidoMaterial;
    db::TDataSource* DS_TotalDevolvidoMaterial;
    db::TQuery* Q_TotalDevolvidoGado;
    db::TDataSource* DS_TotalDevolvidoGado;
    db::TQuery* Q_TotalNota;
    db::TQuery* Q_Tributacao;
    db::TUpdateSQL* Upd_Tributacao;
    db::TDataSource* DS_Tributacao;
    db::TQuery* Q_Atualiza_Item;
    db::TQuery* Q_Gera_Tributacao;
    db::TStoredProc* SP_CalculoIcms;
    db::TQuery* Q_UF;

    double despesas_acessorias_Old = 0;
    double despesas_acessorias_New = 0;
    double descontos_old = 0;
    double descontos_new = 0;
    bool gerou_erro = false;
    double valor_total = 0;
    double total_itens = 0;
    double valor_total_ipi_devolvido = 0;
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    QString serie_inicial;
    QString especie_inicial;
    double nota_inicial = 0;
    int utilizaQuantidadeCaixa = 0;
    int QuantidadeValorUnitarioAlterado = 0;

    // `casas` decimals, exact halves to the even neighbour.
    static double Redonda(unsigned char casas, double VR);
    bool validaDescontoItemSuprimentos(double valorDesconto, double valorItem);
    void CalculoIcms(bool p_atualiza_base, bool p_atualiza_valor_imposto, double p_descontos, double p_valor_mercadoria,
                     double p_total_produtos, double p_despesas_acessorias_nota, double p_valor_frete,
                     double p_valor_ipi, double p_tipo_tributacao_icms, double& p_aliquota_icms,
                     double& p_reducao_icms, double& p_base_calculo_icms, double& p_valor_desconto,
                     double& p_despesas_acessorias_item, double& p_valor_icms_nfe, double pIcmsDiferido);
    // Spreads the header's expenses and discount over the material items again when they changed
    // (or always, with `recalcula`), then rebuilds the tax lines and the totals.
    void RecalculaIcms(bool recalcula);
    void atualizaLabelTotal();
    void AtualizaTributacao(bool reprocessar, double id_nota_devolucao, double seq_nota_saida);

    // Linked incoming invoices and returned items.
    void b_add_notaClick(core::TObject* Sender);
    void b_exclui_notaClick(core::TObject* Sender);
    void ExcluiNotaEntrada();
    void VerificaTituloPagar(const QVariant& sequencialNotaEntrada);
    double TotalItensDevolviveis(const QVariant& sequencialNotaEntrada);
    double QuantidadeMaxima(const QVariant& material, const QVariant& unidade, const QVariant& notaEntrada,
                            const QVariant& vinculo);
    void B_ModificaItemClick(core::TObject* Sender);
    void b_exclui_itemClick(core::TObject* Sender);
    void SpeedButton1Click(core::TObject* Sender);
    void B_LotesClick(core::TObject* Sender);
    void Q_ItemBeforePost(db::TDataSet& item);
    void Q_ItemAfterPost();
    // A new CFOP brings its tax-office operation, unless the user already changed it.
    void Q_ItemCODIGO_NATUREZA_OPERACAOChange(db::TField& natureza);
    void Q_Item_GadoBeforePost(db::TDataSet& item);
    void Q_Item_GadoAfterPost();
    // The CFOP and tax situation columns of the livestock grid offer the codes they accept.
    void PreencheListasGado();
    // F3 in the livestock grid's unit column searches the units.
    void DBGridItemGadoKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift);
    void AtualizaValorFrete();
    void Calcula_Valores();
    // The return invoice, generated or refreshed by the server; its keys and amounts come back
    // into the header.
    void Gerar_Devolucao();
    bool ValidaNotaDevolucao();
    // Refuses (with its warning) a lot-controlled item whose lots add up to nothing. `divergencia`,
    // when given, is told whether the return's lots, converted, differ from its returned quantity.
    bool VerificaLote(bool* divergencia = nullptr);
    void B_GravaClick(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender) override;
    void Gerar_Tributacao();
    // The supplier's state for the header's supplier and rural property, into Q_UF.
    void AbreUF();
    // Why a CFOP cannot be used for the company's and the supplier's states (Q_UF open); empty
    // when it can. The nature's name goes to `nome`.
    QString NaturezaRecusada(const QVariant& codigo, QString* nome = nullptr);
    void Q_TributacaoBeforePost(db::TDataSet& linha);
    void Q_TributacaoNewRecord(db::TDataSet& linha);
    void B_Adiciona_TribClick(core::TObject* Sender);
    void B_Modifica_TribClick(core::TObject* Sender);
    void B_Exclui_TribClick(core::TObject* Sender);

    void PageControl1Change(core::TObject* Sender);
    void GroupTipoDevolucaoClick(core::TObject* Sender);
    void HabilitaBotoesTributacao();

    // Header fields: the search of each code and the check when its edit is left.
    void b_fornecedorClick(core::TObject* Sender);
    void DBEdit1Exit(core::TObject* Sender);
    void b_categoriaClick(core::TObject* Sender);
    void DBEdit7Exit(core::TObject* Sender);
    void b_objeto_custoClick(core::TObject* Sender);
    void DBEObjetoCustoExit(core::TObject* Sender);
    void b_transportadoraClick(core::TObject* Sender);
    void DBETransportadoraExit(core::TObject* Sender);
    void b_motivoClick(core::TObject* Sender);
    void DBEMotivoExit(core::TObject* Sender);
    void b_propriedade_ruralClick(core::TObject* Sender);
    void DBEPropriedadeRuralExit(core::TObject* Sender);
    void DBETimbradoExit(core::TObject* Sender);
    void ExibeEspecieCobranca();
    void cmbDevolucaoFinanceiraDefaultCloseUp(core::TObject* Sender);
    void cmbEspecieCobrancaCloseUp(core::TObject* Sender);

    void DBEDespesasAcessoriasEnter(core::TObject* Sender);
    void DBEDespesasAcessoriasExit(core::TObject* Sender);
    void DBEDescontosEnter(core::TObject* Sender);
    void DBEDescontosExit(core::TObject* Sender);

    // A failed save rolls the item rewrites of its recalculation back; the edits' old values come
    // back with them, so that the next save spreads the header's values again.
    void Grava() override;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_SairClick(core::TObject* Sender) override;

private:
    void CriaCabecalho(db::TDataSource* devolucao);
    void CriaConsultasCabecalho();
    void CriaAbasVinculos();
    // A search's choice goes into the header column, then through the edit's own exit check.
    void Escolhe(const char* campo, ui::TDBEdit* edit, void (TF_Devolucao_Nota_Entrada_Detalhe::*saida)(core::TObject*),
                 const QVariant& escolhido);
    void ReabreDevolucaoFinanceira(const QVariant& codigo);
    void HabilitaFinanceiro();
    void SelecionaEspecieDefault();
    bool EmEdicao() const;
    QVariant IdDevolucao() const;
    QString PesquisaNotasEntrada() const;
    void ReabrePorDevolucaoAtual(db::TQuery* q);
    void AtribuiCabecalhoValor(const char* campo, const QVariant& valor);
    db::TDataSet* Cabecalho() const;
    double ValorCabecalho(const char* campo) const;
    void AtribuiCabecalho(const char* campo, double valor);
    db::TDataSource* devolucao_;
};

extern TF_Devolucao_Nota_Entrada_Detalhe* F_Devolucao_Nota_Entrada_Detalhe;
