/*
 * Runs the editor of one invoice line, whose controls are bound to a dataset row that belongs to
 * the invoice detail form. FormShow resets the form's state, reads the order category and opens
 * the pages and fields that apply. After that the Enter handlers remember old values, and the Exit
 * handlers validate, load defaults and recalculate. A calculation copies the row into a structure,
 * together with a context built from the invoice header and the form's flags, and writes the
 * result back. verifica_situacao decides from the tax situation codes which fields can be typed in
 * and which amounts must be zero, so it runs again whenever a situation changes.
 */
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

ui::TDBEdit* CampoItem(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* fonte, const QString& nome,
                  const char* campo, const QString& titulo, int left, int top, int width = 90)
{
    return CriaCampoRotulado<ui::TDBEdit>(owner, parent, nome, titulo, fonte, QLatin1String(campo), left, top, width);
}

// The text is set three pixels below the given top, so callers can pass the same top as for the
// edit beside it and the two line up.
ui::TDBText* RotuloItem(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* fonte, const QString& nome,
                   const char* campo, int left, int top, int width)
{
    auto* t = CriaComponente<ui::TDBText>(owner, parent, nome);
    t->SetBounds(left, top + 3, width, 17);
    t->SetDataSource(fonte);
    t->SetDataField(QLatin1String(campo));
    return t;
}

} // namespace

// Builds the controls first and connects the events afterwards, because the handlers and the F3
// shortcuts refer to controls that must already exist. The detail form is kept as a plain pointer
// and used by nearly every method, so it has to outlive this form.
TF_Nota_Avulsa_Detalhe_Item::TF_Nota_Avulsa_Detalhe_Item(core::TComponent* owner, TF_Nota_Avulsa_Detalhe* detalhe)
    : TF_DetailGrid2(owner), detalhe_(detalhe)
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    SetName(QStringLiteral("F_Nota_Avulsa_Detalhe_Item"));
    SetCaption(QStringLiteral("Detalhes Serviços"));
    SetClientWidth(760);
    SetClientHeight(560);
    // The controls below share the detail form's data source, so what is typed lands in the same
    // row that Linha() returns and the calculations read.
    db::TDataSource* f = detalhe->DS_Item_Servico;

    PanelProduto = CriaPainel(this, this, QStringLiteral("PanelProduto"), ui::alTop, 250);
    AdrockDBRadioGroup1 = CriaComponente<ui::TDBRadioGroup>(this, PanelProduto, QStringLiteral("AdrockDBRadioGroup1"));
    AdrockDBRadioGroup1->SetCaption(QStringLiteral("Tipo"));
    AdrockDBRadioGroup1->SetBounds(8, 4, 180, 40);
    AdrockDBRadioGroup1->SetColumns(2);
    AdrockDBRadioGroup1->Items()->Add(QStringLiteral("Produto"));
    AdrockDBRadioGroup1->Items()->Add(QStringLiteral("Serviço"));
    // Values match Items by position: index 0 stores "P" and index 1 stores "S".
    // AdrockDBRadioGroup1Click relies on index 1 being the service.
    AdrockDBRadioGroup1->Values()->Add(QStringLiteral("P"));
    AdrockDBRadioGroup1->Values()->Add(QStringLiteral("S"));
    AdrockDBRadioGroup1->SetDataSource(f);
    AdrockDBRadioGroup1->SetDataField(QStringLiteral("TIPO"));
    Label15 = CriaLabel(this, PanelProduto, QStringLiteral("Label15"), QStringLiteral("Produto"), 200, 6);
    // Bound to the product code only at the start. FormShow and the type selector point this same
    // edit to CODIGO_MATERIAL when the line is a service.
    DBEdit9 = CriaDBEdit(this, PanelProduto, QStringLiteral("DBEdit9"), f, QStringLiteral("CODIGO_PRODUTO"), 200, 22, 90);
    b_produto = CriaBotaoPesquisa(this, PanelProduto, QStringLiteral("b_produto"), 292, 22);
    DBText12 = RotuloItem(this, PanelProduto, f, QStringLiteral("DBText12"), "CODIGO_NCM", 330, 22, 100);
    DBEdit11 = CampoItem(this, PanelProduto, f, QStringLiteral("DBEdit11"), "CODIGO_UNIDADE_MEDIDA", QStringLiteral("Unidade"),
                    440, 22, 50);
    // The unit comes from the product or service record, so it is shown but not typed.
    DBEdit11->SetEnabled(false);
    DBText8 = RotuloItem(this, PanelProduto, f, QStringLiteral("DBText8"), "UNIDADE_MEDIDA", 496, 22, 200);
    DBMemo1 = CriaCampoRotulado<ui::TDBMemo>(this, PanelProduto, QStringLiteral("DBMemo1"), QStringLiteral("Descrição"), f,
                                             QStringLiteral("DESCRICAO"), 8, 66, 744);
    DBMemo1->SetHeight(60);
    DBMemo1->SetMaxLength(1400);
    DBEdit2 = CampoItem(this, PanelProduto, f, QStringLiteral("DBEdit2"), "QUANTIDADE", QStringLiteral("Quantidade"), 8, 150);
    DBEdit7 = CampoItem(this, PanelProduto, f, QStringLiteral("DBEdit7"), "PESO", QStringLiteral("Peso"), 106, 150);
    DBEdit3 = CampoItem(this, PanelProduto, f, QStringLiteral("DBEdit3"), "VALOR_UNITARIO", QStringLiteral("Valor Unitário"),
                   204, 150, 110);
    DBEdit16 = CampoItem(this, PanelProduto, f, QStringLiteral("DBEdit16"), "VALOR_TOTAL", QStringLiteral("Valor Total"), 322,
                    150, 110);
    txtPercentualDesconto = CampoItem(this, PanelProduto, f, QStringLiteral("txtPercentualDesconto"), "DESCONTO_PERCENTUAL",
                                 QStringLiteral("Desconto %"), 440, 150, 80);
    txtValorDesconto = CampoItem(this, PanelProduto, f, QStringLiteral("txtValorDesconto"), "DESCONTO_VALOR",
                            QStringLiteral("Desconto Valor"), 528, 150, 90);
    CriaLabel(this, PanelProduto, QStringLiteral("LbPauta"), QStringLiteral("Valor Unit. Pauta"), 8, 182);
    DBText6 = RotuloItem(this, PanelProduto, f, QStringLiteral("DBText6"), "VALOR_UNITARIO_PAUTA", 8, 196, 100);
    CriaLabel(this, PanelProduto, QStringLiteral("LbDespesas"), QStringLiteral("Despesas Acessórias"), 130, 182);
    DBText17 = RotuloItem(this, PanelProduto, f, QStringLiteral("DBText17"), "DESPESAS_ACESSORIAS", 130, 196, 100);

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    tsImpostos = CriaAba(this, PageControl1, QStringLiteral("tsImpostos"), QStringLiteral("Impostos"));
    // Carries the same caption as tsImpostos. FormShow shows this one for electronic service
    // invoices and the other for ordinary ones, so outside the IVA mode the user does not see
    // both.
    TabSheetNFSE = CriaAba(this, PageControl1, QStringLiteral("TabSheetNFSE"), QStringLiteral("Impostos"));
    PageControlImpostos = CriaPaginas(this, tsImpostos, QStringLiteral("PageControlImpostos"));
    Tab_ICMS = CriaAba(this, PageControlImpostos, QStringLiteral("Tab_ICMS"), QStringLiteral("ICMS"));
    tbICMSST = CriaAba(this, PageControlImpostos, QStringLiteral("tbICMSST"), QStringLiteral("ICMS ST"));
    TabSheet1 = CriaAba(this, PageControlImpostos, QStringLiteral("TabSheet1"), QStringLiteral("IPI"));
    TabSheet2 = CriaAba(this, PageControlImpostos, QStringLiteral("TabSheet2"), QStringLiteral("PIS/COFINS"));
    TabSheet3 = CriaAba(this, PageControlImpostos, QStringLiteral("TabSheet3"), QStringLiteral("Outros Impostos"));

    DBEdit15 = CampoItem(this, Tab_ICMS, f, QStringLiteral("DBEdit15"), "CODIGO_NATUREZA_OPERACAO", QStringLiteral("CFOP"), 8, 22, 70);
    b_NaturezaOperacao = CriaBotaoPesquisa(this, Tab_ICMS, QStringLiteral("b_NaturezaOperacao"), 80, 22);
    DBTextNatureza = RotuloItem(this, Tab_ICMS, f, QStringLiteral("DBTextNatureza"), "DESCRICAO_NATUREZA_OPERACAO", 108, 22, 600);
    DBEdit25 = CampoItem(this, Tab_ICMS, f, QStringLiteral("DBEdit25"), "CODIGO_SITUACAO_TRIBUTARIA",
                    QStringLiteral("Situação Tributária"), 8, 64, 70);
    b_situacao = CriaBotaoPesquisa(this, Tab_ICMS, QStringLiteral("b_situacao"), 80, 64);
    DBTextSituacao = RotuloItem(this, Tab_ICMS, f, QStringLiteral("DBTextSituacao"), "DESCRICAO_SITUACAO_TRIBUTARIA", 108, 64, 600);
    DBEdit6 = CampoItem(this, Tab_ICMS, f, QStringLiteral("DBEdit6"), "ICMS", QStringLiteral("Alíquota %"), 8, 106, 80);
    DBEdit10 = CampoItem(this, Tab_ICMS, f, QStringLiteral("DBEdit10"), "REDUCAO_BASE_ICMS", QStringLiteral("Redução Base %"), 96,
                    106, 90);
    DBEdit4icmsdiferido = CampoItem(this, Tab_ICMS, f, QStringLiteral("DBEdit4icmsdiferido"), "ICMS_DIFERIDO",
                               QStringLiteral("ICMS Diferido %"), 194, 106, 90);
    DBEdit51 = CampoItem(this, Tab_ICMS, f, QStringLiteral("DBEdit51"), "BASE_CALCULO_ICMS", QStringLiteral("Base Cálculo"), 292,
                    106, 110);
    DBEdit50 = CampoItem(this, Tab_ICMS, f, QStringLiteral("DBEdit50"), "VALOR_ICMS_NFE", QStringLiteral("Valor Imposto"), 428,
                    106, 96);

    edtBaseC = CampoItem(this, tbICMSST, f, QStringLiteral("edtBaseC"), "BASE_CALCULO_ICMS_ST", QStringLiteral("Base Cálculo"), 8, 22, 110);
    edtAliquotaP = CampoItem(this, tbICMSST, f, QStringLiteral("edtAliquotaP"), "ALIQUOTA_ICMS_ST", QStringLiteral("Alíquota %"), 126,
                        22, 80);
    edtAliquotaR = CampoItem(this, tbICMSST, f, QStringLiteral("edtAliquotaR"), "REDUCAO_BASE_ICMS_ST",
                        QStringLiteral("Redução %"), 214, 22, 80);
    edtValor = CampoItem(this, tbICMSST, f, QStringLiteral("edtValor"), "VALOR_ICMS_ST", QStringLiteral("Valor ICMS ST"), 302, 22, 110);

    DBEdit18 = CampoItem(this, TabSheet1, f, QStringLiteral("DBEdit18"), "SITUACAO_TRIBUTARIA_IPI",
                    QStringLiteral("Situação Tributária IPI"), 8, 22, 70);
    SpeedButton4 = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("SpeedButton4"), 80, 22);
    DBTextSituacaoIpi = RotuloItem(this, TabSheet1, f, QStringLiteral("DBTextSituacaoIpi"), "DESCRICAO_SITUACAO_IPI", 108, 22, 600);
    DBEdit1 = CampoItem(this, TabSheet1, f, QStringLiteral("DBEdit1"), "IPI", QStringLiteral("Alíquota %"), 8, 64, 80);
    DBEdit13 = CampoItem(this, TabSheet1, f, QStringLiteral("DBEdit13"), "IPI_VALOR", QStringLiteral("Valor IPI"), 96, 64, 100);
    DBEditBaseIpi = CampoItem(this, TabSheet1, f, QStringLiteral("DBEditBaseIpi"), "BASE_CALCULO_IPI",
                              QStringLiteral("Base Cálculo"), 204, 64, 110);
    DBEditBaseIpi->SetEnabled(false);

    DBEdit43 = CampoItem(this, TabSheet2, f, QStringLiteral("DBEdit43"), "SITUACAO_TRIBUTARIA_PIS",
                    QStringLiteral("Situação PIS/COFINS"), 8, 22, 70);
    DBTextSituacaoPis = RotuloItem(this, TabSheet2, f, QStringLiteral("DBTextSituacaoPis"), "DESCRICAO_SITUACAO_PIS", 86, 22, 600);
    DBEdit44 = CampoItem(this, TabSheet2, f, QStringLiteral("DBEdit44"), "ALIQUOTA_PERCENTUAL_PIS", QStringLiteral("Alíquota PIS %"),
                    8, 64, 90);
    DBEdt_ValorPIS = CampoItem(this, TabSheet2, f, QStringLiteral("DBEdt_ValorPIS"), "VALOR_PIS_NFE", QStringLiteral("Valor PIS"),
                          106, 64, 100);
    DBEdit45 = CampoItem(this, TabSheet2, f, QStringLiteral("DBEdit45"), "ALIQUOTA_PERCENTUAL_COFINS",
                    QStringLiteral("Alíquota COFINS %"), 214, 64, 100);
    DBEdt_ValorCOFINS = CampoItem(this, TabSheet2, f, QStringLiteral("DBEdt_ValorCOFINS"), "VALOR_COFINS_NFE",
                             QStringLiteral("Valor COFINS"), 322, 64, 100);
    // Both amounts are results of the calculation; the user changes them through the rates.
    DBEdt_ValorPIS->SetEnabled(false);
    DBEdt_ValorCOFINS->SetEnabled(false);

    DBEditINSS = CampoItem(this, TabSheet3, f, QStringLiteral("DBEditINSS"), "INSS", QStringLiteral("INSS %"), 8, 22, 80);
    DBEditIRRF = CampoItem(this, TabSheet3, f, QStringLiteral("DBEditIRRF"), "IRRF", QStringLiteral("IRRF %"), 96, 22, 80);
    DBEditISS = CampoItem(this, TabSheet3, f, QStringLiteral("DBEditISS"), "ISS", QStringLiteral("ISS %"), 184, 22, 80);

    GPiss = CriaComponente<ui::TGroupBox>(this, TabSheetNFSE, QStringLiteral("GPiss"));
    GPiss->SetCaption(QStringLiteral("ISS"));
    GPiss->SetBounds(8, 8, 300, 70);

    CriaPatrimonio();
    CriaExportacao();

    // Most Enter and Exit handlers work in pairs: Enter keeps the value found in the field and
    // Exit compares it with the one left there. Connecting only one of a pair would make the
    // comparison use a stale value.
    AdrockDBRadioGroup1->OnClick = ui::Method(this, &Self::AdrockDBRadioGroup1Click);
    b_produto->OnClick = ui::Method(this, &Self::b_produtoClick);
    DBEdit9->OnEnter = ui::Method(this, &Self::DBEdit9Enter);
    DBEdit9->OnExit = ui::Method(this, &Self::DBEdit9Exit);
    DBEdit9->OnKeyDown = ui::ClickOnF3(b_produto, true);
    DBEdit2->OnEnter = ui::Method(this, &Self::DBEdit2Enter);
    DBEdit2->OnExit = ui::Method(this, &Self::DBEdit2Exit);
    DBEdit7->OnEnter = ui::Method(this, &Self::DBEdit7Enter);
    DBEdit7->OnExit = ui::Method(this, &Self::DBEdit7Exit);
    DBEdit3->OnEnter = ui::Method(this, &Self::DBEdit3Enter);
    DBEdit3->OnExit = ui::Method(this, &Self::DBEdit3Exit);
    DBEdit16->OnExit = ui::Method(this, &Self::DBEdit16Exit);
    DBEdit10->OnEnter = ui::Method(this, &Self::DBEdit10Enter);
    DBEdit10->OnExit = ui::Method(this, &Self::DBEdit10Exit);
    // These rates need nothing beyond a recalculation when left, so they share one handler.
    // DBEdit10 has its own because a changed base reduction also affects the relief.
    for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit44, DBEdit45, edtAliquotaP, edtAliquotaR, DBEdit4icmsdiferido})
        e->OnExit = ui::Method(this, &Self::DBEdit1Exit);
    DBEdit13->OnExit = ui::Method(this, &Self::DBEdit13Exit);
    txtPercentualDesconto->OnExit = ui::Method(this, &Self::txtPercentualDescontoExit);
    txtValorDesconto->OnExit = ui::Method(this, &Self::txtValorDescontoExit);
    DBEdit15->OnEnter = ui::Method(this, &Self::DBEdit15Enter);
    DBEdit15->OnExit = ui::Method(this, &Self::DBEdit15Exit);
    DBEdit15->OnKeyDown = ui::ClickOnF3(b_NaturezaOperacao, true);
    b_NaturezaOperacao->OnClick = ui::Method(this, &Self::b_NaturezaOperacaoClick);
    DBEdit25->OnEnter = ui::Method(this, &Self::DBEdit25Enter);
    DBEdit25->OnExit = ui::Method(this, &Self::DBEdit25Exit);
    DBEdit25->OnKeyDown = ui::ClickOnF3(b_situacao, true);
    b_situacao->OnClick = ui::Method(this, &Self::b_situacaoClick);
    DBEdit18->OnExit = ui::Method(this, &Self::DBEdit18Exit);
    DBEdit18->OnKeyDown = ui::ClickOnF3(SpeedButton4, true);
    SpeedButton4->OnClick = ui::Method(this, &Self::SpeedButton4Click);
    DBEdit43->OnExit = ui::Method(this, &Self::DBEdit43Exit);
    CriaImpostos();
    CriaPisCofins();
    CriaDesoneracao();
    CriaComplemento();
    CriaSubstituicao();
    CriaIva();
}

// The row being edited. It belongs to the detail form, so closing this editor does not dispose of
// it.
db::TDataSet* TF_Nota_Avulsa_Detalhe_Item::Linha() const
{
    return detalhe_->Q_Item_Servico;
}

// The invoice header, from which the customer, category, company and running totals are read.
db::TDataSet* TF_Nota_Avulsa_Detalhe_Item::Cabecalho() const
{
    return detalhe_->Nota();
}

db::TField* TF_Nota_Avulsa_Detalhe_Item::Campo(const char* nome) const
{
    return Linha()->FieldByName(QLatin1String(nome));
}

double TF_Nota_Avulsa_Detalhe_Item::Numero(const char* nome) const
{
    return Campo(nome)->AsFloat();
}

QString TF_Nota_Avulsa_Detalhe_Item::Texto(const char* nome) const
{
    return Campo(nome)->AsString();
}

// Writes directly to the field without opening the row, so callers first check Editando() or call
// Edit() on the row.
void TF_Nota_Avulsa_Detalhe_Item::Atribui(const char* nome, const QVariant& valor)
{
    Campo(nome)->SetValue(valor);
}

// Inserting counts as editing. Most Exit handlers return or skip their writes when this is false,
// so walking through the fields of a row that is only being viewed does not change it.
bool TF_Nota_Avulsa_Detalhe_Item::Editando() const
{
    const db::TDataSetState s = Linha()->State();
    return s == db::dsEdit || s == db::dsInsert;
}

// Keeps the enabled state and the background together, so that a closed field also looks closed.
// The last argument matters only when the field is being disabled.
void TF_Nota_Avulsa_Detalhe_Item::Cor(ui::TDBEdit* e, bool habilitado, ui::TColor desabilitado)
{
    e->SetEnabled(habilitado);
    e->SetColor(habilitado ? ui::clWindow : desabilitado);
}

// --- showing and saving

void TF_Nota_Avulsa_Detalhe_Item::FormShow(core::TObject* Sender)
{
    // The form is shown again for different lines, so the state that depends on the line or the
    // invoice is reset here before anything reads it.
    metodo_pis_cofins = LeConfiguracao(QStringLiteral("metodo_pis_cofins")).toString();
    v_base_cheia = 0;
    FirstTabField = DBEdit9;
    vicmsDiferidoGrupoICMS = 0;
    V_aliquota_ICMS = 0;
    db::TDataSet* n = Cabecalho();
    {
        auto q = Comando(QStringLiteral("SELECT /*PRG# 4489*/ CODIGO_PAIS_EMPRESA, MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX"));
        q->Open();
        // Without a configuration row the currency gets two decimal places and the IVA mode stays
        // off. The company's country code serves twice: it goes into the choice of decimal places
        // and it switches the IVA mode on.
        casasMoeda = q->IsEmpty() ? 2
                                  : nota_item::CasasMoeda(q->Fields(0)->AsFloat(), n->FieldByName(QStringLiteral("CODIGO_INDICE"))->AsFloat(),
                                                          q->Fields(1)->AsFloat());
        ivaAtivo = !q->IsEmpty() && q->Fields(0)->AsFloat() == 5860;
    }
    V_CodigoTipoTributacao = 0;
    V_Diferimento = 0;
    V_CodigoTipoReducao = 0;
    V_SomaIpiBaseCalculoIcms = 0;
    V_CodigoSituacaoTributaria.clear();
    TF_DetailGrid2::FormShow(Sender);

    // Zeroed before the lookup because a category that is not found skips the block below. The
    // invoice is then treated as an ordinary one priced by unit value.
    v_lancar_item_valor_total = 0;
    v_nota_complementar = 0;
    nota_servico_eletronica = 0;
    v_controle_patrimonial = 0;
    const auto categoria = BuscaRegistroCampos(
        QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"),
        QStringLiteral("NOTA_COMPLEMENTO, NOTA_SERVICO_ELETRONICA, LANCAR_ITEM_VALOR_TOTAL, CONTROLE_PATRIMONIAL, "
                       "OPERACAO_CONTROLE_PATRIMONIAL, OPERACAO"),
        QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(), n->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value());
    if (categoria) {
        const auto valor = [&](const char* c) { return categoria->ParamByName(QLatin1String(c))->Value(); };
        v_nota_complementar = valor("NOTA_COMPLEMENTO").toInt();
        nota_servico_eletronica = valor("NOTA_SERVICO_ELETRONICA").toInt();
        v_lancar_item_valor_total = valor("LANCAR_ITEM_VALOR_TOTAL").toInt() != 0 ? 1 : 0;
        // Asset control is dropped for an electronic service invoice even when its category asks
        // for it.
        v_controle_patrimonial = valor("CONTROLE_PATRIMONIAL").toInt() == 1 && nota_servico_eletronica == 0 ? 1 : 0;
        operacao_controle_patrimonial = valor("OPERACAO_CONTROLE_PATRIMONIAL").toString();
        v_operacao = valor("OPERACAO").toString();
    }
    // Exactly one of unit price and total is open: the other is derived from it. Recalcula uses
    // the same flag to choose the direction, so the two must stay in step.
    Cor(DBEdit3, v_lancar_item_valor_total == 0, ui::clMenu);
    Cor(DBEdit16, v_lancar_item_valor_total == 1, ui::clMenu);
    // An electronic service invoice shows only the ISS page, a complementary one its own tax pages,
    // any other the ordinary "Impostos" page; an IVA company the IVA page alone.
    const bool servico = nota_servico_eletronica != 0;
    ExibeAbaIVA(ivaAtivo);
    if (!ivaAtivo) {
        // Service wins over complementary: a category with both flags shows the service page only.
        const bool complementar = !servico && v_nota_complementar == 1;
        tsImpostos->SetTabVisible(!servico && !complementar);
        TabSheetNFSE->SetTabVisible(servico);
        TabSheetComplemento->SetTabVisible(complementar);
        ConfiguraPatrimonio();
        PageControl1->SetActivePage(servico ? TabSheetNFSE : complementar ? TabSheetComplemento : tsImpostos);
        if (complementar)
            pcImpostosComplemento->SetActivePage(tsICMS);
    }
    ConfiguraAbaExportacao();
    // The recipient of this showing: a customer changed meanwhile is seen at the next one.
    Q_Entidade->Close();
    AbreEntidade();
    Q_ICMSST->Close();
    Q_ICMSST->Open();
    CarregaDeducoesPisCofins();
    HabilitaBasesManuais();
    ConfiguraCamposDesoneracao();
    // The benefit's values are cleared before the load, so that a line without a benefit does not
    // inherit those of the line shown before.
    V_PossuiResolucaoSefaz = 0;
    V_AliquotaBeneficioFiscal = V_ReducaoBeneficioFiscal = 0;
    V_CodigoAjusteIcmsDesonerado.clear();
    CarregaBeneficioFiscal();
    AbreImpostosNotaComplemento();

    // A service invoice accepts service lines only. The row is corrected just when it is open for
    // editing, while the selector is locked in either case.
    if (servico && Editando() && Texto("TIPO") != QLatin1String("S"))
        Atribui("TIPO", QStringLiteral("S"));
    AdrockDBRadioGroup1->SetEnabled(!servico);
    // Read after the correction above, since the caption and the field behind DBEdit9 must follow
    // the final type.
    const bool eServico = Texto("TIPO") == QLatin1String("S");
    Label15->SetCaption(eServico ? QStringLiteral("Serviço") : QStringLiteral("Produto"));
    DBEdit9->SetDataField(eServico ? QStringLiteral("CODIGO_MATERIAL") : QStringLiteral("CODIGO_PRODUTO"));
    // What the complementary pages compute is typed only where a situation frees it.
    for (ui::TDBEdit* e : {DBEdit51, DBEdit50, DBEdit19, DBEdit20, DBEdit37, DBEdit39, DBEdit31, DBEdit33, DBEdit34, DBEdit36,
                           edtBaseCalculo, edtValorImposto})
        Cor(e, false);

    // Has to come after the loop that closes the computed fields. It reopens those the situation
    // allows, and the reverse order would shut them again.
    verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"), Texto("SITUACAO_TRIBUTARIA_PIS"),
                      Texto("SITUACAO_TRIBUTARIA_COFINS"));
    HabilitaDesconto();
    AbreBens();
    // The discount mode follows what the row holds: a quantity changed alone keeps the discount.
    campoDesconto = nota_item::ModoDesconto(Numero("DESCONTO_PERCENTUAL"), Numero("DESCONTO_VALOR"));
    if (PageControlImpostos->Visible())
        PageControlImpostos->SetActivePage(Tab_ICMS);
    // Snapshots of the row as shown. They let the first Exit without a change be recognised as
    // such, instead of reloading the product or recalculating the relief.
    old_reducao_base_icms = Numero("REDUCAO_BASE_ICMS");
    situacaoTributariaICMSAnterior = Texto("CODIGO_SITUACAO_TRIBUTARIA");
    // Taken from the edit rather than from a fixed column, so it holds the product or the service
    // code according to the field chosen above.
    old_produto = DBEdit9->Text();
    old_aliquota_desoneracao = Numero("ALIQUOTA_DESONERACAO");
    // The flag stored in the row replaces the one standing after CarregaBeneficioFiscal, so an
    // existing line keeps the answer it was saved with.
    V_PossuiResolucaoSefaz = Numero("POSSUI_RESOLUCAO_ICMS_SEFAZ") == 1 ? 1 : 0;
    ExibeAbaDifal();
    // A service does not show the monophasic panel, whatever its situation code says.
    V_CSTTributacaoMonofasica = CstTributacaoMonofasica(Texto("CODIGO_SITUACAO_TRIBUTARIA"));
    if (Texto("TIPO") == QLatin1String("S"))
        ExibeTributacaoMonofasica(false);
    else
        AtualizaMonofasico();
}

void TF_Nota_Avulsa_Detalhe_Item::B_GravaClick(core::TObject* Sender)
{
    // Runs before the checks, so that they see the row as it stands after the pending exit
    // processing.
    ExecutaOnExit();
    // A situation that reduces the ST base wants its reduction on the complementary page.
    if (DBEdit42->Enabled() && TabSheetComplemento->TabVisible() && Numero("REDUCAO_BASE_ICMS_ST") <= 0) {
        ui::MessageDlg(QStringLiteral("Os Valores do ICMS ST Devem ser Preenchidos Para a Situação Tributária ICMS Selecionada."),
                       ui::mtInformation, {ui::mbOK});
        // Abort leaves the handler here, so the base class does not save the row.
        core::Abort();
    }
    // The exported quantity is checked before the base class acts. Saving, starting a new line and
    // closing the form each call it first, so none of these ways out of the line skips the check.
    VerificaQuantidadeExportada();
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Nota_Avulsa_Detalhe_Item::B_NovoClick(core::TObject* Sender)
{
    VerificaQuantidadeExportada();
    TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_Nota_Avulsa_Detalhe_Item::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    VerificaQuantidadeExportada();
    TF_DetailGrid2::FormClose(Sender, Action);
}

void TF_Nota_Avulsa_Detalhe_Item::HabilitaDesconto()
{
    Cor(txtPercentualDesconto, true, ui::clWhite);
    Cor(txtValorDesconto, true, ui::clWhite);
    // Cor paints an enabled field with the window colour and uses its last argument only for a
    // disabled one. White therefore has to be set separately, after the calls above.
    txtPercentualDesconto->SetColor(ui::clWhite);
    txtValorDesconto->SetColor(ui::clWhite);
}

// --- values

nota_item::Contexto TF_Nota_Avulsa_Detalhe_Item::Contexto()
{
    // Collects what the calculation functions need from outside the line: header totals, form
    // flags, the recipient and the PIS/COFINS deductions. It is built anew for each calculation,
    // so a changed flag takes effect at the next one.
    db::TDataSet* n = Cabecalho();
    nota_item::Contexto c;
    c.agri = RamoAtividadeEmpresa(n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat()) == QLatin1String("AGRI");
    c.campoDesconto = campoDesconto;
    c.totalProdutosCabecalho = n->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat();
    // The running total kept by the form. The calculation may change it in the context, and
    // DepoisDoCalculo brings it back.
    c.totalProdutosNota = valorTotalProdutosNota;
    c.despesasCabecalho = n->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"))->AsFloat();
    c.notaPdv = n->FieldByName(QStringLiteral("NOTA_PDV"))->AsString();
    c.complementar = v_nota_complementar != 0;
    c.somaIpiBaseIcms = V_SomaIpiBaseCalculoIcms == 1;
    c.paginaIva = tsIVA->TabVisible();
    // True when quantity, weight or unit price differs between entering and leaving its field: 10
    // changed to 12 counts, 10 typed again does not. The Enter and Exit handlers of DBEdit2,
    // DBEdit7 and DBEdit3 fill these pairs.
    c.valorAlterado = new_quantidade != old_quantidade || new_peso != old_peso || new_unitario != old_unitario;
    const nota_item::Entidade e = EntidadeNota();
    // Both conditions are needed: a registered taxpayer who buys for resale, or a final consumer
    // without registration, does not count.
    c.consumidorContribuinte = e.indicador == 1 && e.consumidorFinal;
    c.deduzIcmsPis = deducoes.icmsPis;
    c.deduzIcmsCofins = deducoes.icmsCofins;
    c.deduzFcpPis = deducoes.fcpPis;
    c.deduzFcpCofins = deducoes.fcpCofins;
    // Copied to a local so that the lambda captures a plain number instead of the form. The
    // context then does not depend on this object while rounding.
    const int casas = casasMoeda;
    c.arredondaMoeda = [casas](double v) { return nota_item::ArredondaMoeda(v, casas); };
    c.baseCheia = v_base_cheia;
    return c;
}

void TF_Nota_Avulsa_Detalhe_Item::DepoisDoCalculo(const nota_item::Contexto& c)
{
    // Counterpart of Contexto(): these two values are changed by the calculation and must survive
    // until the next one. Skipping this call after a calculation would make the next context start
    // from old figures.
    valorTotalProdutosNota = c.totalProdutosNota;
    v_base_cheia = c.baseCheia;
}

void TF_Nota_Avulsa_Detalhe_Item::Valor_Total()
{
    // Derives the total from the unit price. The line is read into a structure, calculated there
    // and written back in one go, so GravaItem needs the row open for editing.
    nota_item::Contexto c = Contexto();
    nota_item::Item item = nota_item::LeItem(*Linha());
    nota_item::Valor_Total(item, c);
    nota_item::GravaItem(*Linha(), item);
    DepoisDoCalculo(c);
    // Comes after GravaItem because the monophasic step reads the row again and must find the new
    // quantity and values in it.
    ContinuaMonofasico();
}

void TF_Nota_Avulsa_Detalhe_Item::ContinuaMonofasico()
{
    // The flag is refreshed from the row on each pass, since the situation may have changed after
    // the last one.
    V_CSTTributacaoMonofasica = CstTributacaoMonofasica(Texto("CODIGO_SITUACAO_TRIBUTARIA"));
    if (V_CSTTributacaoMonofasica && Texto("TIPO") != QLatin1String("S") && !Campo("SEQUENCIAL_PRODUTO")->IsNull()
        && Pn_TributacaoMonofasica->Visible()) {
        // The rates are reloaded before they are used, because the calculation multiplies the
        // quantity by the rates held in the monophasic columns.
        CarregaParametrosMonofasico();
        CalculaICMSMonofasico();
    }
}

void TF_Nota_Avulsa_Detalhe_Item::Valor_Unitario()
{
    // On an ICMS-transfer invoice the whole step is skipped, including the ISS, the DIFAL and the
    // monophasic part. Valor_Total has no such exit.
    if (detalhe_->NFE_transferencia_icms == 1)
        return;
    nota_item::Contexto c = Contexto();
    nota_item::Item item = nota_item::LeItem(*Linha());
    nota_item::Valor_Unitario(item, c);
    nota_item::GravaItem(*Linha(), item);
    DepoisDoCalculo(c);
    // The ISS is part of this direction only. Handlers that may go through Valor_Total call
    // CalculaISS themselves.
    CalculaISS();
    // The DIFAL is redone only for a line that already has one, with base, internal rate and
    // interstate value above zero, and only after a change of quantity, weight or price. A line
    // without DIFAL does not gain one here.
    if (Numero("BASE_CALCULO_ICMS_UF_DESTINO") > 0 && c.valorAlterado && Numero("ALIQ_ICMS_INTERNA_UF_DESTINO") > 0
        && Numero("VALOR_ICMS_INTER_UF_DESTINO") > 0)
        CalculaDifal();
    ContinuaMonofasico();
}

void TF_Nota_Avulsa_Detalhe_Item::Recalcula()
{
    // The amount the user types is the source: with the flag at 1 the total is typed and the unit
    // price follows, otherwise the unit price is typed and the total follows.
    if (v_lancar_item_valor_total == 1)
        Valor_Unitario();
    else
        Valor_Total();
}

void TF_Nota_Avulsa_Detalhe_Item::LiberaPreco(bool porTotal)
{
    // With neither quantity nor weight there is nothing to derive one amount from the other, so
    // the opposite field is opened for typing. Leaving the total (porTotal true) opens the unit
    // price, and leaving the unit price opens the total.
    if (Numero("QUANTIDADE") == 0 && Numero("PESO") == 0)
        Cor(porTotal ? DBEdit3 : DBEdit16, true, ui::clMenu);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit2Enter(core::TObject*)
{
    old_quantidade = Numero("QUANTIDADE");
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit2Exit(core::TObject*)
{
    // Stored before Recalcula, because Contexto compares it with the old quantity to tell whether
    // the line's value changed.
    new_quantidade = Numero("QUANTIDADE");
    if (Editando())
        Recalcula();
    CalculaISS();
    // The relief is computed last, from the values the recalculation has just left in the row.
    CalculaValorDesoneracao();
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit7Enter(core::TObject*)
{
    old_peso = Numero("PESO");
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit7Exit(core::TObject*)
{
    // Same order as for the quantity: the new weight must be known before the context is built.
    new_peso = Numero("PESO");
    if (Editando())
        Recalcula();
    CalculaValorDesoneracao();
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit3Enter(core::TObject*)
{
    old_unitario = Numero("VALOR_UNITARIO");
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit3Exit(core::TObject*)
{
    new_unitario = Numero("VALOR_UNITARIO");
    if (Editando()) {
        // Calls Valor_Total directly instead of Recalcula: the price just typed is the source
        // here, even if the category normally starts from the total.
        Valor_Total();
        CalculaISS();
        CalculaValorDesoneracao();
    }
    LiberaPreco(false);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit16Exit(core::TObject*)
{
    if (Editando()) {
        // The mirror of DBEdit3Exit: the total just typed is the source, so the unit price is
        // derived whatever the category's flag says.
        Valor_Unitario();   // the ISS with it
        CalculaValorDesoneracao();
    }
    LiberaPreco(true);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit10Enter(core::TObject*)
{
    // A negative reduction is remembered as zero, the same way DBEdit10Exit stores it after a
    // change.
    old_reducao_base_icms = std::max(Numero("REDUCAO_BASE_ICMS"), 0.0);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit10Exit(core::TObject*)
{
    // On a complementary invoice the ordinary recalculation is skipped, so leaving the field does
    // not replace the amounts entered there.
    if (v_nota_complementar == 0 && Editando())
        Recalcula();
    // The relief depends on the base reduction, so it is redone only when that changed. The
    // snapshot is then renewed, and leaving the field a second time without a change does nothing.
    if (Numero("REDUCAO_BASE_ICMS") != old_reducao_base_icms) {
        CalculaDesoneracaoBeneficio();
        old_reducao_base_icms = std::max(Numero("REDUCAO_BASE_ICMS"), 0.0);
    }
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit1Exit(core::TObject*)
{
    // Shared by the rate fields, and also called by verifica_situacao after it clears the IPI. On
    // a complementary invoice it does nothing.
    if (v_nota_complementar == 0 && Editando())
        Recalcula();
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit13Exit(core::TObject*)
{
    // Unlike the rates, a typed IPI amount triggers the recalculation on complementary invoices
    // too.
    if (Editando())
        Recalcula();
}

void TF_Nota_Avulsa_Detalhe_Item::txtPercentualDescontoExit(core::TObject*)
{
    if (Numero("DESCONTO_PERCENTUAL") < 0)
        return;
    // The discount typed last leads: the mode tells the calculation which of percentage and amount
    // is the source. It is set before the editing test, so it changes even when the row is not
    // open.
    campoDesconto = QStringLiteral("PERC");
    if (!Editando())
        return;
    // A percentage of zero removes the discount altogether, so the amount left from before is
    // cleared as well instead of standing alone in the row.
    if (Numero("DESCONTO_PERCENTUAL") == 0)
        Atribui("DESCONTO_VALOR", 0);
    Recalcula();
    CalculaValorDesoneracao();
}

void TF_Nota_Avulsa_Detalhe_Item::txtValorDescontoExit(core::TObject*)
{
    if (Numero("DESCONTO_VALOR") < 0)
        return;
    // The same rule from the other side: the amount now leads, and an amount of zero also clears
    // the percentage.
    campoDesconto = QStringLiteral("VALOR");
    if (!Editando())
        return;
    if (Numero("DESCONTO_VALOR") == 0)
        Atribui("DESCONTO_PERCENTUAL", 0);
    Recalcula();
    CalculaValorDesoneracao();
}

// --- product or service

void TF_Nota_Avulsa_Detalhe_Item::AdrockDBRadioGroup1Click(core::TObject*)
{
    if (!Editando())
        return;
    const bool servico = AdrockDBRadioGroup1->ItemIndex() == 1;
    // Written only when it differs, so that a click on the type already chosen does not touch this
    // field. The clearing below runs in either case.
    if (Texto("TIPO") != (servico ? QLatin1String("S") : QLatin1String("P")))
        Atribui("TIPO", servico ? QStringLiteral("S") : QStringLiteral("P"));
    Label15->SetCaption(servico ? QStringLiteral("Serviço") : QStringLiteral("Produto"));
    DBEdit9->SetDataField(servico ? QStringLiteral("CODIGO_MATERIAL") : QStringLiteral("CODIGO_PRODUTO"));
    // Product and service codes come from different tables, so the code, description, unit,
    // situation and nature of the former type have no meaning for the new one.
    for (const char* c : {"CODIGO_PRODUTO", "CODIGO_MATERIAL", "DESCRICAO", "CODIGO_UNIDADE_MEDIDA", "UNIDADE_MEDIDA",
                          "CODIGO_SITUACAO_TRIBUTARIA", "CODIGO_NATUREZA_OPERACAO"})
        Campo(c)->Clear();
    for (const char* c : {"QUANTIDADE", "PESO", "VALOR_UNITARIO", "DESCONTO_PERCENTUAL"})
        Atribui(c, 0);
    // Emptied so that the next code entered counts as changed and its data is loaded.
    old_produto.clear();
}

void TF_Nota_Avulsa_Detalhe_Item::b_produtoClick(core::TObject*)
{
    Foca(DBEdit9);
    const bool servico = Texto("TIPO") == QLatin1String("S");
    // The number after each query matches the position of its code column: first in the service
    // query, second in the product query. Changing the order of the columns means changing that
    // number.
    const QVariant escolhido =
        servico ? PesquisaGlobal(QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM NORIX_MAT.MATERIAL "
                                                "WHERE TIPO_MATERIAL = 'S' AND UPPER(NOME) LIKE :WordSearch ORDER BY NOME"),
                                 1, true)
                : PesquisaGlobal(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_PRODUTO \"Código\" FROM NORIX_VEN.PRODUTO "
                                                "WHERE UPPER(DESCRICAO) LIKE :WordSearch ORDER BY DESCRICAO"),
                                 2, true);
    if (Vazio(escolhido))
        return;
    // The search can be opened on a row that is only being viewed, so the row is put into edit
    // mode before the choice is written.
    if (!Editando())
        Linha()->Edit();
    Atribui(servico ? "CODIGO_MATERIAL" : "CODIGO_PRODUTO", escolhido);
    // Runs the same validation and loading as a typed code.
    DBEdit9Exit(DBEdit9);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit9Enter(core::TObject*)
{
    // The code shown, product or service: a service left unchanged loads nothing again.
    old_produto = DBEdit9->Text();
}

bool TF_Nota_Avulsa_Detalhe_Item::ValidaProdutoServico()
{
    // With both codes blank it answers false without a message, and DBEdit9Exit then aborts.
    if (Texto("CODIGO_PRODUTO").trimmed().isEmpty() && Texto("CODIGO_MATERIAL").trimmed().isEmpty())
        return false;
    const bool servico = Texto("TIPO") == QLatin1String("S");
    // SERVICO switches one half of the union off, so only the table that fits the line's type can
    // answer. The service half returns a constant 1, which proves that the code exists but is not
    // a product sequence.
    auto q = Comando(QStringLiteral(R"(SELECT /*4488*/ SEQUENCIAL_PRODUTO FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO AND :SERVICO = 0
UNION ALL
SELECT 1 FROM NORIX_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND TIPO_MATERIAL = 'S' AND :SERVICO = 1)"));
    q->ParamByName(QStringLiteral("CODIGO_PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    q->ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetValue(Campo("CODIGO_MATERIAL")->Value());
    q->ParamByName(QStringLiteral("SERVICO"))->SetValue(servico ? 1 : 0);
    q->Open();
    if (q->IsEmpty()) {
        ui::MessageDlg(servico ? QStringLiteral("Código de serviço inexistente. Por favor informe um serviço válido!")
                               : QStringLiteral("Código de produto inexistente. Por favor informe um produto válido!"),
                       ui::mtError, {ui::mbOK});
        Foca(DBEdit9);
        return false;
    }
    // A service has no product sequence, so one left from an earlier product is removed.
    // ContinuaMonofasico also relies on this column being null when there is no product.
    if (servico)
        Campo("SEQUENCIAL_PRODUTO")->Clear();
    else
        Atribui("SEQUENCIAL_PRODUTO", q->Fields(0)->Value());
    return true;
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit9Exit(core::TObject*)
{
    if (!Editando())
        return;
    if (!ValidaProdutoServico())
        core::Abort();
    // Decided before the loads, since old_produto is renewed further down. A product is loaded
    // only for a changed code, so a description edited by hand survives passing through the field.
    const bool outro = DBEdit9->Text() != old_produto;
    if (Texto("TIPO") == QLatin1String("S"))
        CarregaServico();
    else if (outro)
        CarregaProduto();
    if (outro) {
        // The PIS/COFINS parameters, the taxes of the referenced invoice and the deductions depend
        // on which product the line has, so they follow a change of code and come after the load.
        parametros_pis_cofins_metodo_b();
        CarregaImpostosNotaReferenciada(Texto("CODIGO_PRODUTO"));
        CarregaDeducoesPisCofins();
    }
    // Done even for an unchanged code, because FormShow sets the flag to zero and Contexto needs
    // it to decide whether the IPI enters the ICMS base.
    if (!Texto("CODIGO_PRODUTO").isEmpty())
        V_SomaIpiBaseCalculoIcms = SomaIpiBaseCalculoIcms(
            Texto("CODIGO_PRODUTO"), Cabecalho()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->AsFloat(),
            Cabecalho()->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->AsFloat());
    old_produto = DBEdit9->Text();
    // Comes after the load, which may have changed the unit, the fuel code and the mixture index
    // that the monophasic panel works from. The type is read again because CarregaProduto can set
    // it from the product's nature.
    if (Texto("TIPO") == QLatin1String("S")) {
        ExibeTributacaoMonofasica(false);
    } else {
        AtualizaMonofasico();
        if (Pn_TributacaoMonofasica->Visible())
            CalculaICMSMonofasico();
    }
}

void TF_Nota_Avulsa_Detalhe_Item::CarregaServico()
{
    // The outer joins keep the service in the result even without a unit or classification, so a
    // missing unit can be reported instead of looking like an unknown service. No tax rule is read
    // for services.
    auto q = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/ M.NOME, M.CODIGO_UNIDADE_MEDIDA, U.DESCRICAO, C.CODIGO_NCM, C.ID_CLASSIFICACAO_FISCAL
  FROM NORIX_MAT.MATERIAL M
  LEFT JOIN NORIX_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA
  LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
 WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL)"));
    q->ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetValue(Campo("CODIGO_MATERIAL")->Value());
    q->Open();
    Atribui("DESCRICAO", q->Fields(0)->Value());
    if (q->Fields(1)->IsNull()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: O serviço informado não possui unidade de medida cadastrado. Por favor "
                                      "verifique no cadastro de serviços!"),
                       ui::mtWarning, {ui::mbOK});
        // A line cannot go on without a unit, so the handler is left here and the classification
        // is not filled in.
        core::Abort();
    }
    Atribui("CODIGO_UNIDADE_MEDIDA", q->Fields(1)->Value());
    Atribui("UNIDADE_MEDIDA", q->Fields(2)->Value());
    Atribui("CODIGO_NCM", q->Fields(3)->Value());
    Atribui("ID_CLASSIFICACAO_FISCAL", q->Fields(4)->Value());
}

void TF_Nota_Avulsa_Detalhe_Item::CarregaProduto()
{
    // Loads in stages: the product's own data, the ICMS group's rule, the classification and stock
    // location, the default nature of operation and finally the guideline price. Only a line being
    // inserted takes the taxes and the nature; the other data is refreshed for an existing line
    // too.
    db::TDataSet* n = Cabecalho();
    const auto cab = [&](const char* c) { return n->FieldByName(QLatin1String(c))->Value(); };
    auto p = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/ P.DESCRICAO, P.CODIGO_UNIDADE_MEDIDA, P.SEQUENCIAL_PRODUTO,
       NVL(P.INDICE_MISTURA, 0) INDICE_MISTURA, P.CODIGO_PRODUTO_ANP, U.DESCRICAO UNIDADE, P.ID_GRUPO_ICMS
  FROM NORIX_VEN.PRODUTO P
  LEFT JOIN NORIX_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA
 WHERE P.CODIGO_PRODUTO = :PRODUTO)"));
    p->ParamByName(QStringLiteral("PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    p->Open();
    Atribui("DESCRICAO", p->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    Atribui("PERCENTUAL_INDICE_MISTURA", p->FieldByName(QStringLiteral("INDICE_MISTURA"))->Value());
    Atribui("CODIGO_PRODUTO_ANP", p->FieldByName(QStringLiteral("CODIGO_PRODUTO_ANP"))->Value());
    if (p->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->IsNull()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: O produto informado não possui unidade de medida cadastrado. Por favor "
                                      "verifique no cadastro de produtos!"),
                       ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    Atribui("CODIGO_UNIDADE_MEDIDA", p->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->Value());
    Atribui("UNIDADE_MEDIDA", p->FieldByName(QStringLiteral("UNIDADE"))->Value());
    // Used only to name the group in the message when no rule is found.
    const QString grupo = p->FieldByName(QStringLiteral("ID_GRUPO_ICMS"))->AsString();

    // The ICMS group's rule for the customer's region and the invoice's category.
    const QVariant ufCliente = BuscaValorCampo(QStringLiteral("Norix_Fin.Cliente"), QStringLiteral("uf"),
                                               QStringLiteral("codigo_cliente"), QString(), cab("CODIGO_CLIENTE"));
    // The rule is looked up by region, not by state: the customer's state leads to a region code,
    // which is matched with the rule's DESTINO.
    const QVariant regiao = BuscaValorCampo(QStringLiteral("NORIX_MAT.ESTADO"), QStringLiteral("CODIGO_REGIAO_UF"),
                                            QStringLiteral("UF"), QString(), ufCliente);
    // For each rate a Simples customer with an exception in the rule comes first, then a final
    // consumer, then the ordinary value. A final consumer's blank column falls back to the
    // ordinary one, so an empty ALIQUOTA_CONSUMIDOR_FINAL beside an ALIQUOTA of 18 gives 18. The
    // group is taken from a product of the same material whose box quantity is 1 or blank. X
    // aggregates without grouping, so it yields one row even for a customer without an entity. If
    // several rules match, the first by nature code is used.
    auto regra = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/
       CASE WHEN X.SIMPLES = 1 AND NVL(I.POSSUI_EXCEC_SIMPLES_NACIONAL, 0) = 1 THEN I.CST_SIMPLES_NACIONAL
            WHEN X.FINAL = 1 THEN NVL(I.CST_CONSUMIDOR_FINAL, I.CODIGO_SITUACAO_TRIBUTARIA)
            ELSE I.CODIGO_SITUACAO_TRIBUTARIA END CODIGO_SITUACAO_TRIBUTARIA,
       NVL(CASE WHEN X.SIMPLES = 1 AND NVL(I.POSSUI_EXCEC_SIMPLES_NACIONAL, 0) = 1 THEN I.ALIQUOTA_SIMPLES_NACIONAL
                WHEN X.FINAL = 1 THEN NVL(I.ALIQUOTA_CONSUMIDOR_FINAL, I.ALIQUOTA)
                ELSE I.ALIQUOTA END, 0) ALIQUOTA,
       NVL(CASE WHEN X.SIMPLES = 1 AND NVL(I.POSSUI_EXCEC_SIMPLES_NACIONAL, 0) = 1 THEN I.REDUCAO_SIMPLES_NACIONAL
                WHEN X.FINAL = 1 THEN NVL(I.REDUCAO_CONSUMIDOR_FINAL, I.REDUCAO)
                ELSE I.REDUCAO END, 0) REDUCAO,
       NVL(CASE WHEN X.SIMPLES = 1 AND NVL(I.POSSUI_EXCEC_SIMPLES_NACIONAL, 0) = 1 THEN I.ICMS_DIFERIDO_SIMPLES_NACIONAL
                WHEN X.FINAL = 1 THEN NVL(I.ICMS_DIFERIDO_CONSUMIDOR_FINAL, I.ICMS_DIFERIDO)
                ELSE I.ICMS_DIFERIDO END, 0) ICMS_DIFERIDO,
       C.CODIGO_SITUACAO_IPI, I.IVA_INCISO, I.ALIQUOTA_INTERNA_DEST_DIFAL, I.ALIQ_INT_REDUCAO_DEST_DIFAL,
       NVL(I.REDUCAO_SUBSTITUICAO, 0) REDUCAO_SUBSTITUICAO, NVL(I.ICMS_INTERNO, 0) ICMS_INTERNO,
       NVL(I.AGREGAR_IPI_ICMS, 0) AGREGAR_IPI_ICMS, I.CODIGO_NATUREZA_OPERACAO,
       CASE WHEN I.TIPO_FUNDO_POBREZA_DIFAL = 'G' THEN I.ALIQUOTA_FUNDO_POBREZA_DIFAL
            ELSE (SELECT MAX(FP.PERCENTUAL_FUNDO_POBREZA) FROM NORIX_VEN.ALIQUOTA_FUNDO_POBREZA FP
                   WHERE FP.UF = :UF AND FP.ID_CLASSIFICACAO_FISCAL = PR.ID_CLASSIFICACAO_FISCAL) END ALIQUOTA_FUNDO_POBREZA_DIFAL,
       NVL(F.ALIQUOTA_CREDITO_PRESUMIDO, 0) ALIQUOTA_CREDITO_PRESUMIDO, NVL(F.ALIQUOTA_RETENCAO, 0) ALIQUOTA_RETENCAO,
       F.BENEFICIO_FISCAL, F.UF UF_BENEFICIO, F.CODIGO_AJUSTE, F.ID_HISTORICO_ICMS, F.OBSERVACAO,
       NVL(F.GERAR_TITULO_PAGAR_RETENCAO, 0) GERAR_TITULO_PAGAR_RETENCAO, F.CODIGO_AJUSTE_APURACAO, F.ALIQUOTA_CUSTO_ICMS
  FROM NORIX_VEN.PRODUTO PR
  JOIN NORIX_VEN.PRODUTO P ON P.CODIGO_MATERIAL = PR.CODIGO_MATERIAL AND NVL(P.QUANTIDADE_CAIXA, 1) = 1
  JOIN NORIX_VEN.ITEM_GRUPO_ICMS I ON I.SEQUENCIAL_GRUPO_ICMS = P.ID_GRUPO_ICMS
  LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = PR.ID_CLASSIFICACAO_FISCAL
  -- The company's presumed credit under this rule.
  LEFT JOIN NORIX_VEN.GRUPO_ICMS_BENEFICIO_FISCAL F ON F.SEQUENCIAL_ITEM_GRUPO_ICMS = I.SEQUENCIAL_ITEM_GRUPO_ICMS
        AND F.BENEFICIO_FISCAL = 'CP' AND F.CODIGO_EMPRESA = :CODIGO_EMPRESA
  CROSS JOIN (SELECT NVL(MAX(E.SIMPLES_NACIONAL), 0) SIMPLES, NVL(MAX(E.CONSUMIDOR_FINAL), 0) FINAL
                FROM NORIX_FIN.CLIENTE CL JOIN NORIX_VEN.ENTIDADE E ON E.ID_ENTIDADE = CL.ID_ENTIDADE
               WHERE CL.CODIGO_CLIENTE = :CLIENTE) X
 WHERE PR.CODIGO_PRODUTO = :PRODUTO
   AND I.DESTINO = :DESTINO
   AND I.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA_PEDIDO
 ORDER BY I.CODIGO_NATUREZA_OPERACAO)"));
    regra->ParamByName(QStringLiteral("PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    regra->ParamByName(QStringLiteral("CLIENTE"))->SetValue(cab("CODIGO_CLIENTE"));
    regra->ParamByName(QStringLiteral("DESTINO"))->SetValue(regiao);
    regra->ParamByName(QStringLiteral("CATEGORIA_PEDIDO"))->SetValue(cab("SEQUENCIAL_CATEGORIA_PEDIDO"));
    regra->ParamByName(QStringLiteral("UF"))->SetValue(cab("ESTADO_CLIENTE"));
    regra->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(cab("CODIGO_EMPRESA"));
    regra->Open();
    // The rule is required for an existing line as well, although only a new one takes its values.
    // The message gives the group, region and category needed to find the gap in the registration.
    if (regra->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Verifique o Grupo de ICMS: %1. Não localizado Item para o Destino: %2 e Categoria: %3")
                           .arg(grupo, regiao.toString(), cab("SEQUENCIAL_CATEGORIA_PEDIDO").toString()),
                       ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    const auto r = [&](const char* c) { return regra->FieldByName(QLatin1String(c))->Value(); };
    // The rule fills a new line only: an existing line keeps its taxes when its product changes.
    if (Linha()->State() == db::dsInsert) {
        Atribui("CODIGO_SITUACAO_TRIBUTARIA", r("CODIGO_SITUACAO_TRIBUTARIA"));
        Atribui("ICMS", r("ALIQUOTA"));
        Atribui("REDUCAO_BASE_ICMS", r("REDUCAO"));
        Atribui("SITUACAO_TRIBUTARIA_IPI", r("CODIGO_SITUACAO_IPI"));
        Atribui("DESCRICAO_SITUACAO_TRIBUTARIA",
                BuscaValorCampo(QStringLiteral("NORIX_FIS.Situacao_Tributaria"), QStringLiteral("Descricao"),
                                QStringLiteral("Codigo_Situacao_Tributaria"), QString(), r("CODIGO_SITUACAO_TRIBUTARIA")));
        Atribui("DESCRICAO_SITUACAO_IPI",
                BuscaValorCampo(QStringLiteral("norix_fis.situacao_tributaria_ipi"), QStringLiteral("Descricao"),
                                QStringLiteral("codigo_situacao_ipi"), QStringLiteral("operacao = 'S'"),
                                r("CODIGO_SITUACAO_IPI")));
        Atribui("IVA_INCISO", r("IVA_INCISO"));
        Atribui("ICMS_DIFERIDO", r("ICMS_DIFERIDO"));
        Atribui("ALIQ_ICMS_INTERNA_UF_DESTINO", r("ALIQUOTA_INTERNA_DEST_DIFAL"));
        Atribui("ALIQ_INT_REDUCAO_DEST_DIFAL", r("ALIQ_INT_REDUCAO_DEST_DIFAL"));
        Atribui("PERCENTUAL_COMBATE_POBREZA", r("ALIQUOTA_FUNDO_POBREZA_DIFAL"));
        Atribui("REDUCAO_BASE_ICMS_ST", r("REDUCAO_SUBSTITUICAO"));
        Atribui("ALIQUOTA_ICMS_ST", r("ICMS_INTERNO"));
        // The presumed credit and, when the benefit pays it as a title, its withholding.
        Atribui("ALIQUOTA_CREDITO_PRESUMIDO", r("ALIQUOTA_CREDITO_PRESUMIDO"));
        Atribui("ALIQUOTA_CREDITO_PRESUMIDO_MT", r("ALIQUOTA_CUSTO_ICMS"));
        // The withholding rate is copied only if the benefit generates a payable title; otherwise
        // the column keeps what it had.
        if (r("GERAR_TITULO_PAGAR_RETENCAO").toInt() == 1)
            Atribui("ALIQUOTA_RETENCAO", r("ALIQUOTA_RETENCAO"));
        Atribui("COD_AJUSTE_CREDITO_PRESUMIDO", r("CODIGO_AJUSTE"));
        Atribui("ID_HISTORICO_CRED_PRESUMIDO", r("ID_HISTORICO_ICMS"));
        Atribui("COD_AJUSTE_PRESUMIDO_APURACAO", r("CODIGO_AJUSTE_APURACAO"));
        // A presumed credit needs its bookkeeping data complete. The first blank item is named in
        // the warning and the load stops, so the line does not go on with a credit that could not
        // be booked.
        if (r("BENEFICIO_FISCAL").toString() == QLatin1String("CP")) {
            const QString falta = nota_item::CreditoPresumidoIncompleto(
                r("CODIGO_AJUSTE").toString(), r("CODIGO_AJUSTE_APURACAO").toString(), r("ID_HISTORICO_ICMS").toString(),
                r("OBSERVACAO").toString());
            if (!falta.isEmpty()) {
                ui::MessageDlg(QStringLiteral("ATENÇÃO: Grupo de ICMS possui alíquota de Crédito Presumido informada para o estado de ")
                                   + r("UF_BENEFICIO").toString() + falta
                                   + QStringLiteral("Por favor, corrija a parametrização ou contacte o Suporte!"),
                               ui::mtWarning, {ui::mbOK});
                core::Abort();
            }
        }
        // With an internal rate for the destination, the whole difference goes to the destination
        // state, which is also what CalculaDifal assumes when no share is given.
        if (r("ALIQUOTA_INTERNA_DEST_DIFAL").toDouble() > 0)
            Atribui("PERCENTUAL_ICMS_INTER_PART", 100);
        // Kept so that DBEdit25Exit can offer the group's deferral and rate again if a deferral
        // situation is chosen later.
        vicmsDiferidoGrupoICMS = r("ICMS_DIFERIDO").toDouble();
        V_aliquota_ICMS = r("ALIQUOTA").toDouble();
        // Runs once the rule's values are in the row, since it clears those the situation does not
        // allow. Calling it earlier would let the assignments above put them back.
        verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"),
                          Texto("SITUACAO_TRIBUTARIA_PIS"), Texto("SITUACAO_TRIBUTARIA_COFINS"));
        V_SomaIpiBaseCalculoIcms = r("AGREGAR_IPI_ICMS").toInt();
        // The benefit is loaded before its flag is stored and the relief calculated, as both steps
        // use the benefit's data.
        CarregaBeneficioFiscal();
        Atribui("POSSUI_RESOLUCAO_ICMS_SEFAZ", V_PossuiResolucaoSefaz);
        CalculaDesoneracaoBeneficio();
    }

    // Classification and stock location.
    auto c = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/ C.CODIGO_NCM, P.ID_CLASSIFICACAO_FISCAL, M.CODIGO_ALMOXARIFADO,
       M.CODIGO_MATERIAL, A.NOME, NVL(C.ALIQUOTA_IPI, 0) ALIQUOTA_IPI, P.TRIBUTA_IPI, P.NATUREZA, C.UNIDADE_TRIBUTAVEL
  FROM NORIX_VEN.PRODUTO P
  LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL
  JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  LEFT JOIN NORIX_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO
 WHERE P.CODIGO_PRODUTO = :PRODUTO)"));
    c->ParamByName(QStringLiteral("PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    c->Open();
    if (c->IsEmpty()) {
        Campo("CODIGO_NCM")->Clear();
        Campo("ID_CLASSIFICACAO_FISCAL")->Clear();
    } else {
        Atribui("CODIGO_NCM", c->Fields(0)->Value());
        Atribui("ID_CLASSIFICACAO_FISCAL", c->Fields(1)->Value());
        Atribui("CODIGO_ALMOXARIFADO", c->Fields(2)->Value());
        Atribui("CODIGO_MATERIAL", c->Fields(3)->Value());
        Atribui("DESCRICAO_ALMOXARIFADO", c->Fields(4)->Value());
        Atribui("UNIDADE_TRIBUTAVEL", c->FieldByName(QStringLiteral("UNIDADE_TRIBUTAVEL"))->Value());
    }

    // Under METODO_C neither the default nature nor the product's IPI rate and type are applied.
    if (LeConfiguracao(QStringLiteral("calculo_faturamento")).toString() != QLatin1String("METODO_C")) {
        const double padrao = BuscaNaturezaOperacaoPadrao(true, cab("SEQUENCIAL_NOTA_SAIDA"));
        if (!c->IsEmpty()) {
            // The product's own nature decides the type of the line, so a product registered with
            // "S" turns it into a service line.
            Atribui("TIPO", c->FieldByName(QStringLiteral("NATUREZA"))->AsString() == QLatin1String("S") ? QStringLiteral("S")
                                                                                                    : QStringLiteral("P"));
            if (c->FieldByName(QStringLiteral("TRIBUTA_IPI"))->AsInteger() == 1)
                Atribui("IPI", c->FieldByName(QStringLiteral("ALIQUOTA_IPI"))->Value());
        }
        if (Linha()->State() == db::dsInsert) {
            // The nature tied to the product's ICMS group comes first. Failing that, one found by
            // region and category alone is used, but only if the line has none yet.
            if (padrao != 0)
                Atribui("CODIGO_NATUREZA_OPERACAO", padrao);
            else if (Numero("CODIGO_NATUREZA_OPERACAO") == 0)
                Atribui("CODIGO_NATUREZA_OPERACAO", BuscaNaturezaOperacaoPadrao(false, cab("SEQUENCIAL_NOTA_SAIDA")));
            // Zero stands for "not found". It is stored as null, which DBEdit15Exit recognises and
            // leaves unvalidated.
            if (Numero("CODIGO_NATUREZA_OPERACAO") == 0)
                Campo("CODIGO_NATUREZA_OPERACAO")->Clear();
            else
                Atribui("DESCRICAO_NATUREZA_OPERACAO",
                        BuscaValorCampo(QStringLiteral("NORIX_MAT.NATUREZA_OPERACAO"), QStringLiteral("NOME"),
                                        QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QString(),
                                        Campo("CODIGO_NATUREZA_OPERACAO")->Value())
                            .toString()
                            .toUpper());
            // The DIFAL page depends on the CFOP, which may just have been filled in.
            ExibeAbaDifal();
        }
    }

    // The fiscal guideline price.
    auto pauta = Comando(QStringLiteral(R"(SELECT /*PRG# 4488*/ I.PRECO FROM NORIX_VEN.ITEM_PRECO I
  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.SEQUENCIAL_TABELA_PRECO = (SELECT MAX(TABELA_PAUTA) FROM NORIX.CONFIG_NORIX)
   AND I.PRECO > 0 AND P.CODIGO_PRODUTO = :PRODUTO)"));
    pauta->ParamByName(QStringLiteral("PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    pauta->Open();
    // Products without a positive price in the guideline table get zero, so the price of the
    // former product does not remain.
    Atribui("VALOR_UNITARIO_PAUTA", pauta->IsEmpty() ? QVariant(0) : pauta->Fields(0)->Value());
}

double TF_Nota_Avulsa_Detalhe_Item::BuscaNaturezaOperacaoPadrao(bool porProduto, const QVariant& nota)
{
    // The aggregate returns exactly one row, so the field can be read without testing for an empty
    // result; no match gives 0 and several give the highest code. The state on the invoice takes
    // precedence over the one in the customer's record.
    auto q = Comando(porProduto ? QStringLiteral(R"(SELECT /*PRG# 4489*/ NVL(MAX(IG.CODIGO_NATUREZA_OPERACAO), 0)
  FROM NORIX_MAT.ESTADO E, NORIX_VEN.ITEM_GRUPO_ICMS IG, NORIX_MAT.NOTA_SAIDA N, NORIX_FIN.CLIENTE C, NORIX_VEN.PRODUTO P
 WHERE C.CODIGO_CLIENTE = N.CODIGO_CLIENTE AND NVL(N.UF, C.UF) = E.UF AND E.CODIGO_REGIAO_UF = IG.DESTINO
   AND N.SEQUENCIAL_CATEGORIA_PEDIDO = IG.SEQUENCIAL_CATEGORIA_PEDIDO AND N.SEQUENCIAL_NOTA_SAIDA = :NOTA
   AND P.CODIGO_PRODUTO = :PRODUTO AND P.ID_GRUPO_ICMS = IG.SEQUENCIAL_GRUPO_ICMS)")
                                : QStringLiteral(R"(SELECT /*PRG# 4489*/ NVL(MAX(IG.CODIGO_NATUREZA_OPERACAO), 0)
  FROM NORIX_MAT.ESTADO E, NORIX_VEN.ITEM_GRUPO_ICMS IG, NORIX_MAT.NOTA_SAIDA N, NORIX_FIN.CLIENTE C
 WHERE C.CODIGO_CLIENTE = N.CODIGO_CLIENTE AND NVL(N.UF, C.UF) = E.UF AND E.CODIGO_REGIAO_UF = IG.DESTINO
   AND N.SEQUENCIAL_CATEGORIA_PEDIDO = IG.SEQUENCIAL_CATEGORIA_PEDIDO AND N.SEQUENCIAL_NOTA_SAIDA = :NOTA)"));
    q->ParamByName(QStringLiteral("NOTA"))->SetValue(nota);
    // Only the first query has this parameter, so it is bound for that one alone.
    if (porProduto)
        q->ParamByName(QStringLiteral("PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    q->Open();
    return q->Fields(0)->AsFloat();
}

// --- nature of operation and tax situations

void TF_Nota_Avulsa_Detalhe_Item::DBEdit15Enter(core::TObject*)
{
    old_cfop = Texto("CODIGO_NATUREZA_OPERACAO");
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit15Exit(core::TObject*)
{
    if (!Editando() || Campo("CODIGO_NATUREZA_OPERACAO")->IsNull())
        return;
    // The DIFAL page follows the CFOP in the row, refused or not.
    struct Difal {
        // Acting in a destructor makes the page refresh happen on each way out below, including
        // when recusa aborts.
        TF_Nota_Avulsa_Detalhe_Item* e;
        ~Difal() { e->ExibeAbaDifal(); }
    } difal{this};
    // Reopened before the nature is judged, so that the check works with the invoice's present
    // state rather than one read earlier.
    detalhe_->ReabreUF();
    auto q = Comando(QStringLiteral("SELECT /*PRG# 4489*/ TIPO_NATUREZA, UPPER(NOME) FROM NORIX_MAT.NATUREZA_OPERACAO "
                                    "WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO AND OPERACAO = 'S'"));
    q->ParamByName(QStringLiteral("CODIGO"))->SetValue(Campo("CODIGO_NATUREZA_OPERACAO")->Value());
    q->Open();
    // Shows the reason, returns the focus to the nature field and aborts, so the code after a call
    // to it runs only for an accepted nature.
    const auto recusa = [&](const QString& mensagem) {
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        Foca(EditNatureza());
        core::Abort();
    };
    if (q->IsEmpty())
        recusa(QStringLiteral("Natureza de Operação inexistente !"));
    // Whether the nature fits the invoice is checked only when the detail form asks for it. An
    // empty answer from RecusaNatureza means accepted.
    if (detalhe_->valida_cfop == 1) {
        const QString motivo = detalhe_->RecusaNatureza(q->Fields(0)->AsString());
        if (!motivo.isEmpty())
            recusa(motivo);
    }
    Atribui("DESCRICAO_NATUREZA_OPERACAO", q->Fields(1)->Value());
    // The PIS/COFINS parameters are reloaded only for a different nature. old_cfop is renewed at
    // once, so a second call without a new Enter does not load them again.
    if (Texto("CODIGO_NATUREZA_OPERACAO") != old_cfop) {
        parametros_pis_cofins_metodo_b();
        old_cfop = Texto("CODIGO_NATUREZA_OPERACAO");
    }
}

void TF_Nota_Avulsa_Detalhe_Item::b_NaturezaOperacaoClick(core::TObject*)
{
    Foca(EditNatureza());
    detalhe_->ReabreUF();
    QString filtro;
    // With the check switched on, the list offers only natures of the invoice's own type, the same
    // condition under which DBEdit15Exit may refuse one.
    if (detalhe_->valida_cfop == 1)
        filtro = QStringLiteral(" AND TIPO_NATUREZA = '%1'").arg(detalhe_->TipoNaturezaDaNota());
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral("SELECT /*PRG# 4489*/ CODIGO_NATUREZA_OPERACAO \"Código\", UPPER(NOME) \"Descrição\" "
                       "FROM NORIX_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'S'%1 AND UPPER(NOME) LIKE :WordSearch "
                       "ORDER BY NOME").arg(filtro),
        1, true);
    if (Vazio(escolhido))
        return;
    if (!Editando())
        Linha()->Edit();
    Atribui("CODIGO_NATUREZA_OPERACAO", escolhido);
    // A chosen nature passes through the same checks as a typed one, and also gets its description
    // there.
    DBEdit15Exit(EditNatureza());
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit25Enter(core::TObject*)
{
    situacaoTributariaICMSAnterior = Texto("CODIGO_SITUACAO_TRIBUTARIA");
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit25Exit(core::TObject*)
{
    if (!Editando())
        return;
    const auto st = BuscaRegistroCampos(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA"),
                                        QStringLiteral("DESCRICAO, DIFERIMENTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_TIPO_REDUCAO"),
                                        QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(),
                                        Texto("CODIGO_SITUACAO_TRIBUTARIA"));
    // A code that is not found gives empty values: the description is emptied and the three
    // attributes become 0, which counts as not taxed and not deferred.
    const auto valor = [&](const char* c) { return st ? st->ParamByName(QLatin1String(c))->Value() : QVariant(); };
    Atribui("DESCRICAO_SITUACAO_TRIBUTARIA", valor("DESCRICAO"));
    V_Diferimento = valor("DIFERIMENTO").toInt();
    V_CodigoTipoTributacao = valor("CODIGO_TIPO_TRIBUTACAO").toInt();
    V_CodigoTipoReducao = valor("CODIGO_TIPO_REDUCAO").toInt();
    V_CodigoSituacaoTributaria = Texto("CODIGO_SITUACAO_TRIBUTARIA");
    if (!Tab_ICMS->TabVisible() || !PaginaSimplificada()) {
        // The deferral is the ordinary ICMS page's.
    } else if (V_Diferimento != 1) {
        // Without deferral the percentage is zeroed as well as closed, since a closed field with a
        // value would still count in the calculation.
        Atribui("ICMS_DIFERIDO", 0);
        Cor(DBEdit4icmsdiferido, false, ui::clMenu);
    } else {
        Cor(DBEdit4icmsdiferido, true);
        // Only empty rates are filled with the group's values kept by CarregaProduto, so a
        // percentage already typed stays.
        if (Numero("ICMS_DIFERIDO") == 0)
            Atribui("ICMS_DIFERIDO", vicmsDiferidoGrupoICMS);
        if (Numero("ICMS") == 0)
            Atribui("ICMS", V_aliquota_ICMS);
    }
    // An ICMS-transfer invoice loses rate and amount on a visit to this field. This precedes
    // verifica_situacao, whose exception for transfers tests whether the rate is above zero.
    if (detalhe_->NFE_transferencia_icms == 1) {
        Atribui("ICMS", 0);
        Atribui("VALOR_ICMS_NFE", 0);
    }
    verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"), Texto("SITUACAO_TRIBUTARIA_PIS"),
                      Texto("SITUACAO_TRIBUTARIA_COFINS"));
    if (Texto("CODIGO_SITUACAO_TRIBUTARIA") != situacaoTributariaICMSAnterior) {
        // The benefit's reduction offered to a situation that reduces nothing yet.
        if (V_PossuiResolucaoSefaz == 1 && Numero("REDUCAO_BASE_ICMS") == 0 && V_ReducaoBeneficioFiscal > 0
            && DBEdit10->Enabled())
            Atribui("REDUCAO_BASE_ICMS", V_ReducaoBeneficioFiscal);
        // The relief depends on the kinds of the situation, so it is redone after
        // verifica_situacao has stored them and after the benefit's reduction has been offered.
        CalculaDesoneracaoBeneficio();
        V_CSTTributacaoMonofasica = CstTributacaoMonofasica(Texto("CODIGO_SITUACAO_TRIBUTARIA"));
        if (Texto("TIPO") == QLatin1String("S") || !V_CSTTributacaoMonofasica) {
            // The monophasic columns of another situation go; the panel follows the product.
            nota_item::Monofasico vazio;
            // Only columns with a value are written, so fields already at zero are left alone.
            for (const char* c : {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET", "ADREMICMSRET",
                                  "VICMSMONORET", "VICMSMONOOP", "VICMSMONODIF", "PERCENTUAL_INDICE_MISTURA",
                                  "PERCENTUAL_DESTINO"})
                if (Numero(c) != 0)
                    Atribui(c, 0);
            // The reason's neutral value is not zero, so it is taken from a fresh structure, which
            // starts at 9.
            Atribui("MOTREDADREM", vazio.motRedAdRem);
            for (ui::TDBEdit* e : {BEdt_qBCMonoReten, BEdt_adRemICMSReten, Edt_vICMSMonoReten, Edt_qBCMonoRet,
                                   Edt_adRemICMSRet, Edt_vICMSMonoRet})
                Cor(e, false, ui::clMenu);
            // Passes the panel's present visibility back, so the panel is refreshed without being
            // shown or hidden by this change.
            ExibeTributacaoMonofasica(Pn_TributacaoMonofasica->Visible());
        } else {
            CarregaParametrosMonofasico();
            if (Pn_TributacaoMonofasica->Visible())
                CalculaICMSMonofasico();
        }
    }
    // Renewed here because the search button can call this handler again without a new Enter.
    situacaoTributariaICMSAnterior = Texto("CODIGO_SITUACAO_TRIBUTARIA");
    // Comes last, so that the totals use the rates and reductions the new situation has left in
    // the row.
    Recalcula();
}

void TF_Nota_Avulsa_Detalhe_Item::b_situacaoClick(core::TObject*)
{
    // The situation has one edit on the ordinary page and another on the complementary one; the
    // focus goes to the edit that belongs to the page in use.
    Foca(PaginaSimplificada() ? DBEdit25 : DBEdit47);
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral("SELECT /*PRG# 4489*/ CODIGO_SITUACAO_TRIBUTARIA \"Situação Tributária\", DESCRICAO \"Descrição\" "
                       "FROM NORIX_FIS.SITUACAO_TRIBUTARIA ORDER BY CODIGO_SITUACAO_TRIBUTARIA"),
        1, false);
    if (Vazio(escolhido))
        return;
    if (!Editando())
        Linha()->Edit();
    Atribui("CODIGO_SITUACAO_TRIBUTARIA", escolhido);
    DBEdit25Exit(PaginaSimplificada() ? DBEdit25 : DBEdit47);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit18Exit(core::TObject*)
{
    if (!Editando())
        return;
    // Only situations for outgoing operations are looked up, the same set that the search button
    // lists.
    Atribui("DESCRICAO_SITUACAO_IPI",
            BuscaValorCampo(QStringLiteral("norix_fis.situacao_tributaria_ipi"), QStringLiteral("Descricao"),
                            QStringLiteral("codigo_situacao_ipi"), QStringLiteral("operacao = 'S'"),
                            Texto("SITUACAO_TRIBUTARIA_IPI")));
    // Only the IPI code changed, but the rules for all four taxes are applied together, since one
    // method holds them.
    verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"), Texto("SITUACAO_TRIBUTARIA_PIS"),
                      Texto("SITUACAO_TRIBUTARIA_COFINS"));
}

void TF_Nota_Avulsa_Detalhe_Item::SpeedButton4Click(core::TObject*)
{
    Foca(PaginaSimplificada() ? DBEdit18 : DBEdit48);
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral("SELECT /*PRG #7424*/ CODIGO_SITUACAO_IPI \"Situação Tributária\", DESCRICAO \"Descrição\" "
                       "FROM NORIX_FIS.SITUACAO_TRIBUTARIA_IPI WHERE OPERACAO = 'S' ORDER BY CODIGO_SITUACAO_IPI"),
        1, false);
    if (Vazio(escolhido))
        return;
    if (!Editando())
        Linha()->Edit();
    // Written to the row first, because DBEdit18Exit reads the code from there and not from its
    // argument.
    Atribui("SITUACAO_TRIBUTARIA_IPI", escolhido);
    DBEdit18Exit(PaginaSimplificada() ? DBEdit18 : DBEdit48);
}

void TF_Nota_Avulsa_Detalhe_Item::verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi,
                                                    const QString& situacao_pis, const QString& situacao_cofins)
{
    // Returns the columns as integers in the order they are named, which is how the indexes below
    // are chosen. The list is split at a comma and a space, so the column text must keep that
    // exact separator. An unknown or blank code gives zeros.
    const auto atributos = [](const QString& tabela, const QString& colunas, const QString& chave, const QString& filtro,
                              const QString& codigo) {
        QList<int> v;
        const auto r = BuscaRegistroCampos(tabela, colunas, chave, filtro, codigo);
        for (const QString& c : colunas.split(QStringLiteral(", ")))
            v << (r ? r->ParamByName(c)->Value().toInt() : 0);
        return v;
    };
    const QList<int> icms = atributos(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA"),
                                      QStringLiteral("CODIGO_TIPO_TRIBUTACAO, CODIGO_TIPO_REDUCAO, SUBSTITUICAO_TRIBUTARIA"),
                                      QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(), situacao_icms);
    const QList<int> ipi = atributos(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA_IPI"),
                                     QStringLiteral("CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO"),
                                     QStringLiteral("CODIGO_SITUACAO_IPI"), QStringLiteral("OPERACAO = 'S'"), situacao_ipi);
    const QList<int> pis = atributos(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"),
                                     QStringLiteral("CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO"),
                                     QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), QStringLiteral("OPERACAO = 'S'"), situacao_pis);
    const QList<int> cofins = atributos(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"),
                                        QStringLiteral("CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO"),
                                        QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), QStringLiteral("OPERACAO = 'S'"),
                                        situacao_cofins);
    const int tt = icms[0], tr = icms[1], st = icms[2];
    // Kept in the form because the relief calculation needs the kinds of the current situation
    // after this method has ended.
    V_CodigoTipoReducao = tr;
    V_CodigoTipoTributacao = tt;
    V_CodigoSituacaoTributaria = situacao_icms;
    const bool editando = Editando();
    // Writes only while the row is being edited and only where there is a value. FormShow can
    // therefore call this method on a row that is just being viewed without changing it.
    const auto zera = [&](std::initializer_list<const char*> campos) {
        if (editando)
            for (const char* c : campos)
                if (Numero(c) != 0)
                    Atribui(c, 0);
    };
    // Evaluated before the ICMS branch, which could otherwise zero the rate this test depends on.
    const bool transferenciaComIcms = detalhe_->NFE_transferencia_icms == 1 && Numero("ICMS") > 0;
    const bool complementar = v_nota_complementar == 1;
    const auto caixas = [](std::initializer_list<ui::TDBCheckBox*> cs, bool habilitado) {
        for (ui::TDBCheckBox* c : cs)
            c->SetEnabled(habilitado);
    };
    // ICMS.
    if (tt == 1) {
        // The base reduction can be typed only if the situation has a kind of reduction. DBEdit30
        // is switched together with DBEdit10 so that both pages agree.
        Cor(DBEdit10, tr != 0);
        Cor(DBEdit30, tr != 0);
        if (tr == 0) {
            zera({"REDUCAO_BASE_ICMS"});
            // The snapshots go to zero with the columns, so that a later Exit does not take this
            // clearing for a change made by the user.
            old_reducao_base_icms = old_aliquota_desoneracao = 0;
        }
        caixas({chkLiberadaBaseICMS, chkLiberadaBaseICMS2}, true);
        Cor(DBEdit6, true);
        Cor(DBEdit21, true);
        if (complementar) {
            Cor(DBEdit19, true);
            Cor(DBEdit20, true);
        }
    } else {
        for (ui::TDBEdit* e : {DBEdit10, DBEdit6, DBEdit20, DBEdit21, DBEdit30})
            Cor(e, false);
        caixas({chkLiberadaBaseICMS, chkLiberadaBaseICMS2}, false);
        // The manual base is switched off along with its check boxes; otherwise it would remain on
        // with no way for the user to undo it.
        zera({"BASE_ICMS_MANUAL"});
        if (complementar)
            Cor(DBEdit19, true);
        // A transfer invoice that carries a rate keeps its ICMS amounts even though the situation
        // is not a taxed one.
        if (!transferenciaComIcms) {
            zera({"ICMS", "VALOR_ICMS_NFE", "REDUCAO_BASE_ICMS", "ALIQUOTA_ICMS_NFE"});
            old_reducao_base_icms = old_aliquota_desoneracao = 0;
        }
    }
    // IVA.
    Cor(edtAliquota, tt == 1);
    Cor(edtValorImposto, tt == 1 && complementar);
    if (complementar)
        Cor(edtBaseCalculo, true);
    // ICMS ST.
    for (ui::TDBEdit* e : {edtBaseC, edtAliquotaP, edtAliquotaR, edtValor, edtBaseCS, edtAliquotaRS, edtAliquotaS, edtValorS})
        Cor(e, st == 1);
    cxFormato->SetEnabled(st == 1);
    cxDBRadioGroup1->SetEnabled(st == 1);
    cxBaseICMS->SetEnabled(st == 1);
    if (st == 1) {
        Q_ICMSST->Close();
        Q_ICMSST->Open();
        // With no ST rate in the row, leftovers are removed, including the ST retained earlier.
        // The branch without ST below leaves the retained columns alone.
        if (Numero("ALIQUOTA_ICMS_ST") <= 0)
            zera({"ALIQUOTA_ICMS_ST", "REDUCAO_BASE_ICMS_ST", "VALOR_ICMS_ST", "BASE_CALCULO_ICMS_ST_RETIDO",
                  "ALIQUOTA_RED_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"});
        // The ST base follows the ICMS base's pauta choice until one is made for it.
        if (editando && Campo("MODALIDADE_ICMS_ST")->IsNull() && !Campo("MODALIDADE_ICMS")->IsNull())
            Atribui("MODALIDADE_ICMS_ST", Campo("MODALIDADE_ICMS")->Value());
        if (tt == 1) {
            // The complementary page's ST reduction is asked only where the situation reduces.
            Cor(DBEdit42, tr != 0);
            if (tr == 0 && complementar)
                zera({"REDUCAO_BASE_ICMS_ST"});
            for (ui::TDBEdit* e : {DBEdit22, DBEdit23, DBEdit41})
                Cor(e, true);
        } else {
            for (ui::TDBEdit* e : {DBEdit22, DBEdit23, DBEdit41, DBEdit42})
                Cor(e, false);
            // Substitution without own taxation closes the complementary fields and also removes
            // the ST rate, reduction and amount.
            zera({"ALIQUOTA_ICMS_ST", "REDUCAO_BASE_ICMS_ST", "VALOR_ICMS_ST"});
        }
    } else {
        for (ui::TDBEdit* e : {DBEdit22, DBEdit23, DBEdit41, DBEdit42})
            Cor(e, false);
        // The ST retained before stays.
        zera({"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "REDUCAO_BASE_ICMS_ST", "VALOR_ICMS_ST"});
    }
    // IPI.
    const bool ipiTributado = ipi[0] == 1 && ipi[1] != 1;
    for (ui::TDBEdit* e : {DBEdit1, DBEdit13, DBEdit38})
        Cor(e, ipiTributado);
    Cor(DBEdit37, complementar);
    Cor(DBEdit39, ipiTributado && complementar);
    if (!ipiTributado) {
        zera({"IPI", "IPI_VALOR", "VALOR_IPI_NFE", "ALIQUOTA_IPI_NFE"});
        // The totals were computed with the IPI just cleared, so they are worked out again. On a
        // complementary invoice the handler itself does nothing.
        if (editando)
            DBEdit1Exit(DBEdit1);
    }
    // PIS and COFINS.
    const bool pisTributado = pis[0] == 1 && pis[1] == 0, cofinsTributado = cofins[0] == 1 && cofins[1] == 0;
    if (metodo_pis_cofins == QLatin1String("METODO_A")) {
        // Applies the same rule to PIS and COFINS, each with its own edits and columns. An untaxed
        // situation loses rate and amount; the base is cleared too unless the kind is 2 or 3.
        const auto regra = [&](bool tributado, int tipo, std::initializer_list<ui::TDBEdit*> aliquotas,
                               std::initializer_list<ui::TDBCheckBox*> bases, const char* campoAliquota, const char* campoValor,
                               const char* campoBase) {
            for (ui::TDBEdit* e : aliquotas)
                Cor(e, tributado);
            caixas(bases, tributado);
            if (!tributado) {
                zera({campoAliquota, campoValor});
                if (tipo != 2 && tipo != 3)
                    zera({campoBase});
            }
        };
        regra(pisTributado, pis[0], {DBEdit44, DBEdit32}, {chkLiberadaBasePIS, chkLiberadaBasePIS2}, "ALIQUOTA_PERCENTUAL_PIS",
              "VALOR_PIS_NFE", "BASE_CALCULO_PIS");
        regra(cofinsTributado, cofins[0], {DBEdit45, DBEdit35}, {chkLiberadaBaseCofins, chkLiberadaBaseCofins2},
              "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", "BASE_CALCULO_COFINS");
        // Under this method the user chooses the situation, so its fields and search buttons stay
        // open even when the tax itself is not due.
        for (ui::TDBEdit* e : {DBEdit43, DBEdit29, DBEdit40})
            Cor(e, true);
        for (ui::TSpeedButton* b : {SpeedButton7, b_situacao_pis, b_situacao_cofins})
            b->SetEnabled(true);
    } else if (complementar) {
        // The complement states its PIS and COFINS apart, whatever the method.
        b_situacao_pis->SetEnabled(true);
        Cor(DBEdit31, true);
        Cor(DBEdit29, true);
        chkLiberadaBasePIS2->SetEnabled(pisTributado);
        // Here only the zero-rate mark closes the rate and amount, so a situation that is not
        // taxed for another reason still lets them be typed.
        Cor(DBEdit32, pis[1] != 1);
        Cor(DBEdit33, pis[1] != 1);
        chkLiberadaBasePIS->SetEnabled(pis[1] != 1);
        b_situacao_cofins->SetEnabled(true);
        Cor(DBEdit34, true);
        Cor(DBEdit40, true);
        caixas({chkLiberadaBaseCofins, chkLiberadaBaseCofins2}, cofinsTributado);
        Cor(DBEdit35, cofins[1] != 1);
        Cor(DBEdit36, cofins[1] != 1);
    } else {
        // Another method takes its rates from its own parameters: the situation and rates stay shut.
        SpeedButton7->SetEnabled(false);
        b_situacao_pis->SetEnabled(false);
        b_situacao_cofins->SetEnabled(false);
        for (ui::TDBEdit* e : {DBEdit43, DBEdit44, DBEdit45, DBEdit32, DBEdit29, DBEdit35, DBEdit40})
            Cor(e, false);
        // The manual base can still be released for a taxed situation, although the rates
        // themselves are closed.
        caixas({chkLiberadaBasePIS, chkLiberadaBasePIS2}, pisTributado);
        caixas({chkLiberadaBaseCofins, chkLiberadaBaseCofins2}, cofinsTributado);
    }
    // An ICMS-transfer invoice states its credit by hand under "090".
    if (situacao_icms == QLatin1String("090") && detalhe_->NFE_transferencia_icms == 1) {
        // Must follow the ICMS rules above, which close some of these fields for an untaxed
        // situation; done earlier, the opening would be lost.
        for (ui::TDBEdit* e : {DBEdit51, DBEdit6, DBEdit50})
            Cor(e, true);
        chkLiberadaBaseICMS->SetEnabled(true);
        chkLiberadaBaseICMSClick(chkLiberadaBaseICMS);
    }
    V_CSTTributacaoMonofasica = CstTributacaoMonofasica(situacao_icms);
    // Only the showing of a monophasic situation is handled here. Clearing the columns when the
    // line leaves such a situation is done by DBEdit25Exit, which knows the former code.
    if (V_CSTTributacaoMonofasica && Texto("TIPO") != QLatin1String("S")) {
        AtualizaMonofasico();
        if (Pn_TributacaoMonofasica->Visible())
            CalculaICMSMonofasico();
    }
}
