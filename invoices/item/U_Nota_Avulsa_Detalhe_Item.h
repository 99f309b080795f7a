#pragma once
// TF_Nota_Avulsa_Detalhe_Item ("Detalhes Serviços"): one line of a stand-alone outgoing invoice, the
// detail window's current Q_Item_Servico row. The user picks a product or a service, types quantity,
// weight, unit price or total and a discount, and the nature of operation and tax situations, which
// free the tax fields; the values follow (ValoresItem.h). The detail's one-transaction save writes
// the line (its checks and hooks are the detail's, U_Nota_Avulsa_Detalhe_Itens.cpp).
#include "framework/C_DetailGrid2.h"
#include "invoices/item/ImpostosItem.h"
#include "invoices/item/ValoresItem.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

namespace db { class TUpdateSQL; }

class TF_Nota_Avulsa_Detalhe;
class TF_Nota_Avulsa_Detalhe_item_exportacao;
class TF_NotaAvulsaDetalheItemExportacaoRemessa;

class TF_Nota_Avulsa_Detalhe_Item : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Nota_Avulsa_Detalhe_Item, TF_DetailGrid2)
public:
    TF_Nota_Avulsa_Detalhe_Item(core::TComponent* owner, TF_Nota_Avulsa_Detalhe* detalhe);

    // Product or service and its values.
    ui::TPanel* PanelProduto;
    ui::TDBRadioGroup* AdrockDBRadioGroup1;   // TIPO
    ui::TLabel* Label15;
    ui::TDBEdit* DBEdit9;                     // CODIGO_PRODUTO or CODIGO_MATERIAL
    ui::TSpeedButton* b_produto;
    ui::TDBMemo* DBMemo1;                     // DESCRICAO
    ui::TDBEdit* DBEdit11;                    // CODIGO_UNIDADE_MEDIDA
    ui::TDBText* DBText8;                     // UNIDADE_MEDIDA
    ui::TDBText* DBText12;                    // CODIGO_NCM
    ui::TDBEdit* DBEdit2;                     // QUANTIDADE
    ui::TDBEdit* DBEdit7;                     // PESO
    ui::TDBEdit* DBEdit3;                     // VALOR_UNITARIO
    ui::TDBEdit* DBEdit16;                    // VALOR_TOTAL
    ui::TDBEdit* txtPercentualDesconto;       // DESCONTO_PERCENTUAL
    ui::TDBEdit* txtValorDesconto;            // DESCONTO_VALOR
    ui::TDBText* DBText6;                     // VALOR_UNITARIO_PAUTA
    ui::TDBText* DBText17;                    // DESPESAS_ACESSORIAS
    ui::TDBEdit* edtAlmoxarifado;             // CODIGO_ALMOXARIFADO
    ui::TSpeedButton* btnAlmoxarifadoEstoque;
    ui::TDBText* txtAlmoxarifadoEstoque;      // DESCRICAO_ALMOXARIFADO

    ui::TPageControl* PageControl1;
    ui::TTabSheet* tsImpostos;
    ui::TTabSheet* TabSheetNFSE;
    // IVA mode of a company of country 5860: the item's ICMS columns carry the value-added tax,
    // classified by a rubro, on the one page "IVA".
    ui::TTabSheet* TabSheetComplemento;
    ui::TPageControl* pcImpostosComplemento;
    ui::TTabSheet* tsIVA;
    ui::TDBEdit* edtInciso;                   // IVA_INCISO
    ui::TDBEdit* edtBaseCalculo;              // BASE_CALCULO_ICMS
    ui::TDBEdit* edtAliquota;                 // ICMS
    ui::TDBEdit* edtValorImposto;             // VALOR_ICMS_NFE
    ui::TDBEdit* edtRubro;                    // CODIGO_SITUACAO_TRIBUTARIA
    ui::TSpeedButton* btnRubro;
    ui::TDBText* txtRubro;                    // DESCRICAO_SITUACAO_TRIBUTARIA
    // The complementary invoice's own tax pages (U_Nota_Avulsa_Detalhe_Item_Complemento.cpp): the
    // taxes typed as the referenced invoice needs them completed, PIS and COFINS apart.
    ui::TPanel* Panel1;
    ui::TDBEdit* DBEdit46;                    // CODIGO_NATUREZA_OPERACAO
    ui::TSpeedButton* B_CFOPComplemento;
    ui::TDBText* DBTextNaturezaComplemento;
    ui::TTabSheet* tsICMS;
    ui::TTabSheet* tsICMS_ST;
    ui::TTabSheet* tsIPI;
    ui::TTabSheet* tsPIS;
    ui::TTabSheet* tsCOFINS;
    ui::TTabSheet* tsOutros;
    ui::TTabSheet* TabSheetDifal;
    ui::TDBEdit* DBEdit47;                    // CODIGO_SITUACAO_TRIBUTARIA
    ui::TSpeedButton* SpeedButton8;
    ui::TDBText* DBTextSituacaoComplemento;
    ui::TDBEdit* DBEdit21;                    // ICMS
    ui::TDBEdit* DBEdit30;                    // REDUCAO_BASE_ICMS
    ui::TDBEdit* DBEdit19;                    // BASE_CALCULO_ICMS
    ui::TDBEdit* DBEdit20;                    // VALOR_ICMS_NFE
    ui::TDBCheckBox* chkLiberadaBaseICMS2;    // BASE_ICMS_MANUAL
    ui::TLabel* lblAliquotaDesoneracao;
    ui::TLabel* lblPercentualDesoneracao;
    ui::TLabel* lblValorDesoneracao;
    ui::TDBEdit* edtAliquotaDesoneracao;      // ALIQUOTA_DESONERACAO
    ui::TDBEdit* edtValorDesoneracao;         // VALOR_DESONERACAO
    ui::TDBRadioGroup* cxBaseICMS;            // MODALIDADE_ICMS_ST
    ui::TDBEdit* DBEdit22;                    // BASE_CALCULO_ICMS_ST
    ui::TDBEdit* DBEdit41;                    // ALIQUOTA_ICMS_ST
    ui::TDBEdit* DBEdit42;                    // REDUCAO_BASE_ICMS_ST
    ui::TDBEdit* DBEdit23;                    // VALOR_ICMS_ST
    ui::TDBEdit* DBEdit48;                    // SITUACAO_TRIBUTARIA_IPI
    ui::TSpeedButton* SpeedButton9;
    ui::TDBText* DBTextSituacaoIpiComplemento;
    ui::TDBEdit* DBEdit38;                    // IPI
    ui::TDBEdit* DBEdit37;                    // BASE_CALCULO_IPI
    ui::TDBEdit* DBEdit39;                    // IPI_VALOR
    ui::TDBEdit* DBEdit29;                    // SITUACAO_TRIBUTARIA_PIS
    ui::TSpeedButton* b_situacao_pis;
    ui::TDBText* DBTextPis;
    ui::TDBEdit* DBEdit31;                    // BASE_CALCULO_PIS
    ui::TDBEdit* DBEdit32;                    // ALIQUOTA_PERCENTUAL_PIS
    ui::TDBEdit* DBEdit33;                    // VALOR_PIS_NFE
    ui::TDBCheckBox* chkLiberadaBasePIS2;     // BASE_PIS_MANUAL
    ui::TDBEdit* DBEdit40;                    // SITUACAO_TRIBUTARIA_COFINS
    ui::TSpeedButton* b_situacao_cofins;
    ui::TDBText* DBTextCofins;
    ui::TDBEdit* DBEdit34;                    // BASE_CALCULO_COFINS
    ui::TDBEdit* DBEdit35;                    // ALIQUOTA_PERCENTUAL_COFINS
    ui::TDBEdit* DBEdit36;                    // VALOR_COFINS_NFE
    ui::TDBCheckBox* chkLiberadaBaseCofins2;  // BASE_COFINS_MANUAL
    ui::TDBEdit* edtINSSComplemento;
    ui::TDBEdit* edtIRRFComplemento;
    ui::TDBEdit* edtISSComplemento;
    ui::TDBEdit* DB_BaseCalcUFTermino;
    ui::TDBEdit* Db_AliquotaUFTermino;
    ui::TDBEdit* DB_AliquotaReducaoUFTermino;
    ui::TDBEdit* DB_AliquotaInterEstadual;
    ui::TDBEdit* DB_PercentualPartilha;
    ui::TDBEdit* DB_PercentualCombatePobreza;
    ui::TDBEdit* DB_ValorICMSTermino;
    ui::TDBEdit* DB_ValorICMSInicio;
    ui::TDBEdit* DB_ValorCombatePobreza;
    ui::TSpeedButton* btnCalculoDifal2;
    // "Patrimônio" (U_Nota_Avulsa_Detalhe_Item_Patrimonio.cpp): the goods the line carries, their
    // write-off and their new location.
    ui::TTabSheet* tsPatrimonio;
    ui::TPageControl* PageControlPatrimonio;
    ui::TTabSheet* tbBens;
    ui::TTabSheet* tsBaixa;
    ui::TTabSheet* tsLocalizacao;
    ui::TSpeedButton* B_AdicionaAdiantamento;
    ui::TSpeedButton* B_ExcluiAdiantamento;
    ui::TDBGrid* grdAdiantamento;
    ui::TDBEdit* DBEdit26;                    // ID_TIPO_BAIXA_BEM
    ui::TSpeedButton* SpeedButton1;
    ui::TDBText* DBText1;                     // DESC_TIPO_BAIXA
    ui::TDBMemo* DBMemo2;                     // OBSERVACAO_BAIXA_BEM
    ui::TDBEdit* DBEdit27;                    // CODIGO_OBJETO_CUSTO_BEM
    ui::TSpeedButton* SpeedButton5;
    ui::TDBText* DBText4;                     // DESC_OBJETO_CUSTO
    ui::TDBEdit* DBEdit28;                    // ID_LOCAL_BEM
    ui::TSpeedButton* SpeedButton3;
    ui::TDBText* DBText11;                    // DESC_LOCAL
    ui::TDBEdit* DBEdit8;                     // RESPONSAVEL_BEM
    ui::TSpeedButton* SpeedButton6;
    ui::TDBMemo* DBMemo3;                     // OBSERVACAO_LOCAL_BEM
    db::TQuery* Q_Bens;
    db::TUpdateSQL* UPD_Bens;
    db::TDataSource* DS_Bens;
    // "Exportação" (U_Nota_Avulsa_Detalhe_Item_Exportacao.cpp): the drawback act and the documents
    // the exported goods came from, which must add up to the line's quantity.
    ui::TTabSheet* TabSheetExport;
    ui::TDBEdit* DBEditdrAWN;                 // NUMERO_DRAWNBACK
    ui::TPageControl* pgExportacao;
    ui::TTabSheet* tbNotaEntrada;
    ui::TTabSheet* tbNotaSaidaRef;
    ui::TSpeedButton* btnincluiNEEXP;
    ui::TSpeedButton* btnAlteraItemExp;
    ui::TSpeedButton* btnexcluiItemExp;
    ui::TSpeedButton* btnAddNFRemessaLote;
    ui::TSpeedButton* btnAlterarSaidaRef;
    ui::TSpeedButton* btnExcluirRemessaLote;
    ui::TDBGrid* cxGridExportacaoDBTableView1;
    ui::TDBGrid* grdNotaSaida;
    ui::TLabel* lblTotalExportadoEntrada;     // the grids' footers: the exported quantity
    ui::TLabel* lblTotalExportadoSaida;
    db::TQuery* Q_ItemExportacao;
    db::TUpdateSQL* Upd_ItemExportacao;
    db::TDataSource* DS_ItemExportacao;
    db::TQuery* Q_ItemExportacaoSaida;
    db::TUpdateSQL* upt_ItemExportacaoSaida;
    db::TDataSource* ds_ItemExportacaoSaida;
    TF_Nota_Avulsa_Detalhe_item_exportacao* F_Nota_Avulsa_Detalhe_item_exportacao;
    TF_NotaAvulsaDetalheItemExportacaoRemessa* F_NotaAvulsaDetalheItemExportacaoRemessa;
    ui::TPageControl* PageControlImpostos;
    ui::TTabSheet* Tab_ICMS;
    ui::TTabSheet* tbICMSST;
    ui::TTabSheet* TabSheet1;                 // "IPI"
    ui::TTabSheet* TabSheet2;                 // "PIS/COFINS"
    ui::TTabSheet* TabSheet3;                 // "Outros Impostos"
    // ICMS: nature, situation, rate, reduction, deferral, base and amount.
    ui::TDBEdit* DBEdit15;                    // CODIGO_NATUREZA_OPERACAO
    ui::TSpeedButton* b_NaturezaOperacao;
    ui::TDBText* DBTextNatureza;
    ui::TDBEdit* DBEdit25;                    // CODIGO_SITUACAO_TRIBUTARIA
    ui::TSpeedButton* b_situacao;
    ui::TDBText* DBTextSituacao;
    ui::TDBEdit* DBEdit6;                     // ICMS
    ui::TDBEdit* DBEdit10;                    // REDUCAO_BASE_ICMS
    ui::TDBEdit* DBEdit4icmsdiferido;         // ICMS_DIFERIDO
    ui::TDBEdit* DBEdit51;                    // BASE_CALCULO_ICMS
    ui::TDBEdit* DBEdit50;                    // VALOR_ICMS_NFE
    // ICMS relief, shown to a company that requires an ICMS benefit.
    ui::TDBEdit* DBEditaliqdeson;             // ALIQUOTA_DESONERACAO
    ui::TDBEdit* DBEditvldeson;               // VALOR_DESONERACAO
    ui::TLabel* Label80DESON;
    ui::TLabel* Label81vlwd;
    // ICMS ST.
    ui::TDBEdit* edtBaseC;                    // BASE_CALCULO_ICMS_ST
    ui::TDBEdit* edtAliquotaP;                // ALIQUOTA_ICMS_ST
    ui::TDBEdit* edtAliquotaR;                // REDUCAO_BASE_ICMS_ST
    ui::TDBEdit* edtValor;                    // VALOR_ICMS_ST
    ui::TDBRadioGroup* cxDBRadioGroup2;       // MODALIDADE_ICMS: base by pauta (1) or not (3)
    ui::TDBRadioGroup* cxDBRadioGroup1;       // MODALIDADE_ICMS_ST
    // The ST retained before: its format and values.
    ui::TDBLookupComboBox* cxFormato;         // FORMATO_ICMS_ST_RETIDO
    db::TQuery* Q_ICMSST;
    db::TDataSource* DS_ICMSST;
    ui::TDBEdit* edtBaseCS;                   // BASE_CALCULO_ICMS_ST_RETIDO
    ui::TDBEdit* edtAliquotaRS;               // ALIQUOTA_RED_ICMS_ST_RETIDO
    ui::TDBEdit* edtAliquotaS;                // ALIQUOTA_ICMS_ST_RETIDO
    ui::TDBEdit* edtValorS;                   // VALOR_ICMS_ST_RETIDO
    // IPI.
    ui::TDBEdit* DBEdit18;                    // SITUACAO_TRIBUTARIA_IPI
    ui::TSpeedButton* SpeedButton4;
    ui::TDBText* DBTextSituacaoIpi;
    ui::TDBEdit* DBEdit1;                     // IPI
    ui::TDBEdit* DBEdit13;                    // IPI_VALOR
    ui::TDBEdit* DBEditBaseIpi;               // BASE_CALCULO_IPI, shown
    // PIS and COFINS.
    ui::TDBEdit* DBEdit43;                    // SITUACAO_TRIBUTARIA_PIS
    ui::TSpeedButton* SpeedButton7;
    ui::TDBEdit* DBEdt_BaseCalculoPIS;
    ui::TDBEdit* DBEdt_BaseCalculoCOFINS;
    // The bases freed for typing (BASE_ICMS_MANUAL, BASE_PIS_MANUAL, BASE_COFINS_MANUAL).
    ui::TDBCheckBox* chkLiberadaBaseICMS;
    ui::TDBCheckBox* chkLiberadaBasePIS;
    ui::TDBCheckBox* chkLiberadaBaseCofins;
    db::TQuery* Q_parametros_pis_cofins;
    ui::TDBText* DBTextSituacaoPis;
    ui::TDBEdit* DBEdit44;                    // ALIQUOTA_PERCENTUAL_PIS
    ui::TDBEdit* DBEdt_ValorPIS;              // VALOR_PIS_NFE
    ui::TDBEdit* DBEdit45;                    // ALIQUOTA_PERCENTUAL_COFINS
    ui::TDBEdit* DBEdt_ValorCOFINS;           // VALOR_COFINS_NFE
    // Withholdings and ISS.
    ui::TDBEdit* DBEditINSS;
    ui::TDBEdit* DBEditIRRF;
    ui::TDBEdit* DBEditISS;
    ui::TGroupBox* GPiss;
    ui::TDBEdit* DBEdiBaseISS;                // BASE_CALCULO_ISS of an electronic service invoice
    ui::TDBEdit* DBEditBaseISS;               // ISS (its rate)
    ui::TDBEdit* DBEdiVALORiss;               // VALOR_ISS
    // "DIFAL" (U_Nota_Avulsa_Detalhe_Item_Impostos.cpp): the destination state's share of an
    // interstate or foreign sale, the origin's and the poverty fund.
    ui::TTabSheet* TabDIFAL;
    ui::TDBEdit* Db_BaseCalcUFTermino1;
    ui::TDBEdit* Db_AliquotaUFTermino1;
    ui::TDBEdit* Db_AliquotaReducaoUFTermino1;
    ui::TDBEdit* Db_AliquotaInterEstadual1;
    ui::TDBEdit* Db_PercentualPartilha1;
    ui::TDBEdit* Db_PercentualCombatePobreza1;
    ui::TDBEdit* Db_ValorICMSTermino1;
    ui::TDBEdit* Db_ValorICMSInicio1;
    ui::TDBEdit* Db_ValorCombatePobreza1;
    ui::TSpeedButton* btnCalculoDifal1;
    db::TQuery* Q_Entidade;
    // The referenced NF-e's lines, whose taxes a complementary invoice's new line copies.
    db::TQuery* Q_ImpostosNotaComplemento;
    // Monophasic fuel ICMS, on the "ICMS" page.
    ui::TPanel* Pn_TributacaoMonofasica;
    ui::TGroupBox* GB_TributacaoMonofasica;
    ui::TGroupBox* GB_SujeitoRetencao;
    ui::TGroupBox* GB_RetidoAnteriormente;
    ui::TDBEdit* BEdt_qBCMonoReten;
    ui::TDBEdit* BEdt_adRemICMSReten;
    ui::TDBEdit* Edt_vICMSMonoReten;
    ui::TDBEdit* Edt_qBCMonoRet;
    ui::TDBEdit* Edt_adRemICMSRet;
    ui::TDBEdit* Edt_vICMSMonoRet;
    ui::TLabel* Label11;                      // over the ICMS rate
    ui::TLabel* Label90;                      // over the ICMS base
    ui::TLabel* Label84;                      // over the ICMS amount

    // Window state (kept from one item to the next, as the one instance lives on).
    QString campoDesconto;
    double old_quantidade = 0, new_quantidade = 0, old_peso = 0, new_peso = 0, old_unitario = 0, new_unitario = 0;
    QString old_produto;
    QString old_cfop;
    QString situacaoTributariaICMSAnterior;
    double old_reducao_base_icms = 0;
    double valorTotalProdutosNota = 0;
    double v_base_cheia = 0;
    int v_lancar_item_valor_total = 0;
    int v_nota_complementar = 0;
    int nota_servico_eletronica = 0;
    int v_controle_patrimonial = 0;
    QString operacao_controle_patrimonial;
    QString v_operacao;
    QString metodo_pis_cofins;
    int V_SomaIpiBaseCalculoIcms = 0;
    double vicmsDiferidoGrupoICMS = 0;
    double V_aliquota_ICMS = 0;
    QString V_CodigoSituacaoTributaria;
    int V_CodigoTipoTributacao = 0;
    int V_CodigoTipoReducao = 0;
    int V_Diferimento = 0;
    int casasMoeda = 2;
    bool ivaAtivo = false;
    bool V_CSTTributacaoMonofasica = false;
    // What leaves the PIS/COFINS bases: the ICMS group's flags when it has the exception, else the
    // company's.
    struct {
        bool icmsPis = false, icmsCofins = false, fcpPis = false, fcpCofins = false;
    } deducoes;

    // ICMS relief (U_Nota_Avulsa_Detalhe_Item_Desoneracao.cpp).
    int V_exige_beneficio_fiscal_icms = 0;
    int V_PossuiResolucaoSefaz = 0;
    double V_AliquotaBeneficioFiscal = 0, V_ReducaoBeneficioFiscal = 0;
    QString V_CodigoAjusteIcmsDesonerado;
    double old_aliquota_desoneracao = 0;
    void ConfiguraCamposDesoneracao();
    void CarregaBeneficioFiscal();
    bool EmpresaPossuiBeneficioICMS(const QString& situacao, const QVariant& empresa);
    double BaseDesoneracao();
    void CalculaValorDesoneracao();
    void CalculaDesoneracaoBeneficio();
    void DBEditaliqdesonEnter(core::TObject* Sender);
    void DBEditaliqdesonExit(core::TObject* Sender);

    // PIS and COFINS (U_Nota_Avulsa_Detalhe_Item_PisCofins.cpp).
    void parametros_pis_cofins_metodo_b();
    void CarregaDeducoesPisCofins();
    void HabilitaBasesManuais();
    void SpeedButton7Click(core::TObject* Sender);
    void chkLiberadaBaseICMSClick(core::TObject* Sender);
    void chkLiberadaBasePISClick(core::TObject* Sender);
    void chkLiberadaBaseCofinsClick(core::TObject* Sender);
    void PageControlImpostosChange(core::TObject* Sender);
    double old_adRemICMSReten = 0, old_adRemICMSRet = 0;

    // DIFAL.
    void CalculaDifal();
    void ExibeAbaDifal();
    QString FormaDifalConsumidorFinal();
    void btnCalculoDifal1Click(core::TObject* Sender);
    // Complementary invoice (U_Nota_Avulsa_Detalhe_Item_Complemento.cpp).
    void CarregaImpostosNotaReferenciada(const QString& codigo_produto);
    void ExibeAbaIVA(bool ativo);
    // The edits of the layout shown: the ordinary "Impostos" page's or the complementary one's.
    bool PaginaSimplificada() const;
    ui::TDBEdit* EditNatureza() const;
    void DBEdit29Exit(core::TObject* Sender);
    void DBEdit40Exit(core::TObject* Sender);
    void b_situacao_pisClick(core::TObject* Sender);
    void b_situacao_cofinsClick(core::TObject* Sender);
    void DBEdit32Exit(core::TObject* Sender);
    void DBEdit35Exit(core::TObject* Sender);
    void chkLiberadaBaseICMS2Click(core::TObject* Sender);
    void chkLiberadaBasePIS2Click(core::TObject* Sender);
    void chkLiberadaBaseCofins2Click(core::TObject* Sender);
    void pcImpostosComplementoChange(core::TObject* Sender);
    void DBEdit19Exit(core::TObject* Sender);
    void DBEdit30Enter(core::TObject* Sender);
    void DBEdit30Exit(core::TObject* Sender);
    void edtAliquotaDesoneracaoEnter(core::TObject* Sender);
    void edtAliquotaDesoneracaoExit(core::TObject* Sender);
    void edtRubroExit(core::TObject* Sender);
    void btnRubroClick(core::TObject* Sender);
    // ISS of an electronic service invoice.
    void CalculaISS();
    void DBEditBaseISSExit(core::TObject* Sender);
    // Monophasic fuel ICMS.
    void ExibeTributacaoMonofasica(bool visivel);
    void HabilitaCamposMonofasico(const QString& cst);
    void CarregaParametrosMonofasico();
    void CalculaICMSMonofasico();
    double QuantidadeTributavel();
    void DBEdit6Exit(core::TObject* Sender);
    void DBEdit4icmsdiferidoExit(core::TObject* Sender);
    void BEdt_adRemICMSRetenEnter(core::TObject* Sender);
    void BEdt_adRemICMSRetenExit(core::TObject* Sender);
    void Edt_adRemICMSRetEnter(core::TObject* Sender);
    void Edt_adRemICMSRetExit(core::TObject* Sender);

    void Valor_Total();
    void Valor_Unitario();
    // The recalculation: Valor_Unitario when the category launches totals, else Valor_Total.
    void Recalcula();
    void verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi, const QString& situacao_pis,
                           const QString& situacao_cofins);
    double BuscaNaturezaOperacaoPadrao(bool porProduto, const QVariant& nota);
    bool ValidaProdutoServico();
    void HabilitaDesconto();

    void AdrockDBRadioGroup1Click(core::TObject* Sender);
    void b_produtoClick(core::TObject* Sender);
    void DBEdit9Enter(core::TObject* Sender);
    void DBEdit9Exit(core::TObject* Sender);
    void DBEdit2Enter(core::TObject* Sender);
    void DBEdit2Exit(core::TObject* Sender);
    void DBEdit7Enter(core::TObject* Sender);
    void DBEdit7Exit(core::TObject* Sender);
    void DBEdit3Enter(core::TObject* Sender);
    void DBEdit3Exit(core::TObject* Sender);
    void DBEdit16Exit(core::TObject* Sender);
    void DBEdit10Enter(core::TObject* Sender);
    void DBEdit10Exit(core::TObject* Sender);
    void DBEdit1Exit(core::TObject* Sender);
    void DBEdit13Exit(core::TObject* Sender);
    void txtPercentualDescontoExit(core::TObject* Sender);
    void txtValorDescontoExit(core::TObject* Sender);
    void DBEdit15Enter(core::TObject* Sender);
    void DBEdit15Exit(core::TObject* Sender);
    void b_NaturezaOperacaoClick(core::TObject* Sender);
    void DBEdit25Enter(core::TObject* Sender);
    void DBEdit25Exit(core::TObject* Sender);
    void b_situacaoClick(core::TObject* Sender);
    void DBEdit18Exit(core::TObject* Sender);
    void SpeedButton4Click(core::TObject* Sender);
    void DBEdit43Exit(core::TObject* Sender);
    // Warehouse, goods and asset data.
    void btnAlmoxarifadoEstoqueClick(core::TObject* Sender);
    void edtAlmoxarifadoExit(core::TObject* Sender);
    void B_AdicionaAdiantamentoClick(core::TObject* Sender);
    void B_ExcluiAdiantamentoClick(core::TObject* Sender);
    void SpeedButton1Click(core::TObject* Sender);
    void DBEdit26Exit(core::TObject* Sender);
    void SpeedButton5Click(core::TObject* Sender);
    void DBEdit27Exit(core::TObject* Sender);
    void SpeedButton3Click(core::TObject* Sender);
    void DBEdit28Exit(core::TObject* Sender);
    void SpeedButton6Click(core::TObject* Sender);
    // Export references.
    void ConfiguraAbaExportacao();
    // Aborts, with its message, unless the line's references add up to its quantity (weight in KG).
    void VerificaQuantidadeExportada();
    void btnincluiNEEXPClick(core::TObject* Sender);
    void btnAlteraItemExpClick(core::TObject* Sender);
    void btnexcluiItemExpClick(core::TObject* Sender);
    void btnAddNFRemessaLoteClick(core::TObject* Sender);
    void btnAlterarSaidaRefClick(core::TObject* Sender);
    void btnExcluirRemessaLoteClick(core::TObject* Sender);
    void pgExportacaoChange(core::TObject* Sender);
    // The line's key and its product's material, for the reference windows.
    QVariant ChaveItem() const;
    QString ProdutoDigitado() const;

protected:
    void FormShow(core::TObject* Sender) override;
    void B_GravaClick(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    TF_Nota_Avulsa_Detalhe* detalhe_;
    db::TDataSet* Linha() const;
    db::TDataSet* Cabecalho() const;
    db::TField* Campo(const char* nome) const;
    double Numero(const char* nome) const;
    QString Texto(const char* nome) const;
    void Atribui(const char* nome, const QVariant& valor);
    bool Editando() const;
    nota_item::Contexto Contexto();
    void DepoisDoCalculo(const nota_item::Contexto& c);
    void LiberaPreco(bool porTotal);
    void CarregaServico();
    void CarregaProduto();
    void Cor(ui::TDBEdit* e, bool habilitado, ui::TColor desabilitado = ui::clInactiveBorder);
    void CriaPatrimonio();
    void CriaExportacao();
    void CriaImpostos();
    void CriaPisCofins();
    void CriaDesoneracao();
    void CriaComplemento();
    void CriaSubstituicao();
    void CriaIva();
    void CriaPaginasComplemento();
    // The complementary page's PIS or COFINS situation looked up, without a message.
    void SituacaoSeparada(const char* campo, const char* descricao);
    // Value := rate × base / 100 of a separate PIS or COFINS page.
    void ValorSeparado(const char* base, const char* aliquota, const char* valor);
    void AbreImpostosNotaComplemento();
    void LimpaPisCofins();
    void LiberaBase(ui::TDBCheckBox* caixa, ui::TDBEdit* base);
    // A box that frees a computed base for typing ("1" checked, "0" not).
    ui::TDBCheckBox* CaixaBase(ui::TWinControl* pai, const char* nome, const char* campo, int left, int top);
    void CriaDifalComplemento();
    // Q_Entidade for the header's customer or supplier, opened when closed.
    void AbreEntidade();
    nota_item::Entidade EntidadeNota();
    // The monophasic panel as the product and the situation want it.
    void AtualizaMonofasico();
    // The withheld monophasic ICMS after its ad rem rate was changed.
    void RecalculaAdRem(const char* adRem, const char* base, const char* valor, double& anterior);
    // After the values: the monophasic ICMS of a fuel line recomputed over them.
    void ContinuaMonofasico();
    // The line saved before a reference can point at it, and back in edit.
    void GuardaItem();
    void AbreExportacao(db::TQuery* q);
    // The asset page's sub-pages by the category's operation, and the line's goods.
    void ConfiguraPatrimonio();
    void AbreBens();
    void ExigeMaterial();
    // A search's choice stored in `campo`, then the edit's own exit.
    void Escolhe(const char* campo, const QVariant& escolhido, void (TF_Nota_Avulsa_Detalhe_Item::*saida)(core::TObject*));
};
