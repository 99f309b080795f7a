// The item editor's tax sections beyond the plain values: the DIFAL page of an interstate or
// foreign sale, the ISS of an electronic service invoice and the monophasic fuel ICMS panel. The
// arithmetic is ImpostosItem.h's; here the row is read, computed and written back.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/item/ImpostosItem.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// Builds one captioned edit bound to a column of the item row. Control and column names are plain
// ASCII and go through QLatin1String, while the caption is decoded as UTF-8 because it carries
// accents such as "Alíquota"; treating it as Latin-1 would garble the label.
ui::TDBEdit* CampoImposto(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* fonte, const char* nome,
                   const char* campo, const char* titulo, int left, int top, int width = 100)
{
    return CriaCampoRotulado<ui::TDBEdit>(owner, parent, QLatin1String(nome), QString::fromUtf8(titulo), fonte,
                                          QLatin1String(campo), left, top, width);
}

} // namespace

// Creates the ISS, DIFAL and monophasic controls and wires their handlers. GPiss,
// PageControlImpostos, Tab_ICMS, DBEdit6 and DBEdit4icmsdiferido are used here without being
// created, so they must exist before this runs.
void TF_Nota_Avulsa_Detalhe_Item::CriaImpostos()
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    // The source belongs to the parent detail window, so every field created below edits the same
    // row that Numero, Texto and Atribui work on in the calculations.
    db::TDataSource* f = detalhe_->DS_Item_Servico;

    // ISS of an electronic service invoice.
    DBEdiBaseISS = CampoImposto(this, GPiss, f, "DBEdiBaseISS", "BASE_CALCULO_ISS", "Base Cálculo ISS", 8, 36, 100);
    // Despite the control's name, this edit holds the rate: it is bound to ISS, the percentage
    // CalculaISS applies. The base is the neighbour DBEdiBaseISS.
    DBEditBaseISS = CampoImposto(this, GPiss, f, "DBEditBaseISS", "ISS", "Alíquota ISS", 116, 36, 80);
    DBEdiVALORiss = CampoImposto(this, GPiss, f, "DBEdiVALORiss", "VALOR_ISS", "Valor ISS", 204, 36, 90);
    // Base and value are locked because CalculaISS derives both; the rate between them is the one
    // input, and leaving it triggers the calculation.
    DBEdiBaseISS->SetEnabled(false);
    DBEdiVALORiss->SetEnabled(false);
    DBEditBaseISS->OnExit = ui::Method(this, &Self::DBEditBaseISSExit);

    // DIFAL.
    TabDIFAL = CriaAba(this, PageControlImpostos, QStringLiteral("TabDIFAL"), QStringLiteral("DIFAL"));
    Db_BaseCalcUFTermino1 = CampoImposto(this, TabDIFAL, f, "Db_BaseCalcUFTermino1", "BASE_CALCULO_ICMS_UF_DESTINO",
                                  "Base Calc. UF Término", 8, 22, 120);
    Db_AliquotaUFTermino1 = CampoImposto(this, TabDIFAL, f, "Db_AliquotaUFTermino1", "ALIQ_ICMS_INTERNA_UF_DESTINO",
                                  "Alíquota UF Término", 140, 22, 110);
    Db_AliquotaReducaoUFTermino1 = CampoImposto(this, TabDIFAL, f, "Db_AliquotaReducaoUFTermino1", "ALIQ_INT_REDUCAO_DEST_DIFAL",
                                         "Alíquota Redução UF Término", 262, 22, 160);
    // The interstate rate stays bound to ALIQUOTA_ICMS_INTER, which CalculaDifal reads and writes,
    // but the user neither sees nor types it on this page.
    Db_AliquotaInterEstadual1 = CampoImposto(this, TabDIFAL, f, "Db_AliquotaInterEstadual1", "ALIQUOTA_ICMS_INTER",
                                      "Alíquota InterEstadual", 434, 22, 110);
    Db_AliquotaInterEstadual1->SetVisible(false);
    Db_AliquotaInterEstadual1->SetEnabled(false);
    // The caption is a separate label named after the edit with an "Lb_" prefix, so hiding the
    // edit leaves it on screen unless it is hidden too.
    if (auto* l = Find<ui::TLabel>(QStringLiteral("Lb_Db_AliquotaInterEstadual1")))
        l->SetVisible(false);
    Db_PercentualPartilha1 = CampoImposto(this, TabDIFAL, f, "Db_PercentualPartilha1", "PERCENTUAL_ICMS_INTER_PART",
                                   "Percentual Partilha", 8, 64, 120);
    Db_PercentualCombatePobreza1 = CampoImposto(this, TabDIFAL, f, "Db_PercentualCombatePobreza1", "PERCENTUAL_COMBATE_POBREZA",
                                         "Percentual Combate Pobreza", 140, 64, 160);
    // The three amounts below are results of CalculaDifal but stay editable, so a typed amount
    // stands until the next calculation overwrites it. That is why the button asks first when one
    // of them is already positive.
    Db_ValorICMSTermino1 = CampoImposto(this, TabDIFAL, f, "Db_ValorICMSTermino1", "VALOR_ICMS_INTER_UF_DESTINO",
                                 "Valor ICMS Término", 8, 106, 120);
    Db_ValorICMSInicio1 = CampoImposto(this, TabDIFAL, f, "Db_ValorICMSInicio1", "VALOR_ICMS_INTER_UF_REM", "Valor ICMS Início",
                                140, 106, 120);
    Db_ValorCombatePobreza1 = CampoImposto(this, TabDIFAL, f, "Db_ValorCombatePobreza1", "VALOR_COMBATE_POBREZA",
                                    "Valor Combate Pobreza", 272, 106, 140);
    btnCalculoDifal1 = CriaSpeedButton(this, TabDIFAL, QStringLiteral("btnCalculoDifal1"), QStringLiteral("Calcular"), 434,
                                       104, 90);
    btnCalculoDifal1->OnClick = ui::Method(this, &Self::btnCalculoDifal1Click);
    TabDIFAL->OnShow = [this](core::TObject*) { Foca(Db_BaseCalcUFTermino1); };
    // One query serves both kinds of party. Each half is switched off by its NVL(:code, 0) > 0
    // test when the header has a null or zero code for it. The supplier half has no final consumer
    // flag to read and returns a fixed 0, keeping the column lists of the union aligned.
    Q_Entidade = CriaQuery(this, QStringLiteral("Q_Entidade"), QStringLiteral(R"(SELECT /*PRG# 4489*/ NVL(E.NAO_CONTRIBUINTE_ICMS, 0) NAO_CONTRIBUINTE_ICMS,
       E.UF, E.TIPO_ENTIDADE, E.RG_INSCRICAO, NVL(C.CONSUMIDOR_FINAL, 0) CONSUMIDOR_FINAL
  FROM NORIX_VEN.ENTIDADE E JOIN NORIX_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE
 WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE AND NVL(:CODIGO_CLIENTE, 0) > 0
UNION ALL
SELECT NVL(E.NAO_CONTRIBUINTE_ICMS, 0), E.UF, E.TIPO_ENTIDADE, E.RG_INSCRICAO, 0
  FROM NORIX_VEN.ENTIDADE E JOIN NORIX_MAT.FORNECEDOR F ON F.ID_ENTIDADE = E.ID_ENTIDADE
 WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND NVL(:CODIGO_FORNECEDOR, 0) > 0)"));

    // The monophasic panel under the ICMS fields.
    Label11 = Find<ui::TLabel>(QStringLiteral("Lb_DBEdit6"));
    // These captions are looked up by name and may come back null; ExibeTributacaoMonofasica tests
    // each pointer before changing its text.
    Label90 = Find<ui::TLabel>(QStringLiteral("Lb_DBEdit51"));
    Label84 = Find<ui::TLabel>(QStringLiteral("Lb_DBEdit50"));
    Pn_TributacaoMonofasica = CriaPainel(this, Tab_ICMS, QStringLiteral("Pn_TributacaoMonofasica"), ui::alBottom, 78);
    GB_TributacaoMonofasica = CriaComponente<ui::TGroupBox>(this, Pn_TributacaoMonofasica, QStringLiteral("GB_TributacaoMonofasica"));
    GB_TributacaoMonofasica->SetCaption(QStringLiteral("Tributação Monofásica"));
    GB_TributacaoMonofasica->SetAlign(ui::alClient);
    GB_SujeitoRetencao = CriaComponente<ui::TGroupBox>(this, GB_TributacaoMonofasica, QStringLiteral("GB_SujeitoRetencao"));
    GB_SujeitoRetencao->SetCaption(QStringLiteral("ICMS sujeito a Retenção"));
    GB_SujeitoRetencao->SetBounds(6, 16, 350, 56);
    GB_RetidoAnteriormente = CriaComponente<ui::TGroupBox>(this, GB_TributacaoMonofasica, QStringLiteral("GB_RetidoAnteriormente"));
    GB_RetidoAnteriormente->SetCaption(QStringLiteral("ICMS Retido Anteriormente"));
    GB_RetidoAnteriormente->SetBounds(362, 16, 350, 56);
    // Both groups repeat the same trio of base, ad rem rate and amount. The "Reten" columns belong
    // to the left group and the "Ret" columns to the right one; the names differ by two letters,
    // so check the suffix when wiring or copying a field.
    BEdt_qBCMonoReten = CampoImposto(this, GB_SujeitoRetencao, f, "BEdt_qBCMonoReten", "QBCMONORETEN", "Base Cálculo", 8, 30);
    BEdt_adRemICMSReten = CampoImposto(this, GB_SujeitoRetencao, f, "BEdt_adRemICMSReten", "ADREMICMSRETEN", "Valor ad rem", 116, 30);
    Edt_vICMSMonoReten = CampoImposto(this, GB_SujeitoRetencao, f, "Edt_vICMSMonoReten", "VICMSMONORETEN", "Valor ICMS", 224, 30);
    Edt_qBCMonoRet = CampoImposto(this, GB_RetidoAnteriormente, f, "Edt_qBCMonoRet", "QBCMONORET", "Base Cálculo", 8, 30);
    Edt_adRemICMSRet = CampoImposto(this, GB_RetidoAnteriormente, f, "Edt_adRemICMSRet", "ADREMICMSRET", "Valor ad rem", 116, 30);
    Edt_vICMSMonoRet = CampoImposto(this, GB_RetidoAnteriormente, f, "Edt_vICMSMonoRet", "VICMSMONORET", "Valor ICMS", 224, 30);
    // Starts hidden; AtualizaMonofasico shows it once the row's product turns out to be taxed this
    // way.
    Pn_TributacaoMonofasica->SetVisible(false);
    // Enter and exit work as a pair: enter stores the rate, exit compares against it. Without the
    // enter handler the exit would compare with a stale rate and could skip or repeat the
    // calculation.
    BEdt_adRemICMSReten->OnEnter = ui::Method(this, &Self::BEdt_adRemICMSRetenEnter);
    BEdt_adRemICMSReten->OnExit = ui::Method(this, &Self::BEdt_adRemICMSRetenExit);
    Edt_adRemICMSRet->OnEnter = ui::Method(this, &Self::Edt_adRemICMSRetEnter);
    Edt_adRemICMSRet->OnExit = ui::Method(this, &Self::Edt_adRemICMSRetExit);
    // These two edits also serve ordinary ICMS, so their handlers choose on exit between the
    // monophasic calculation and the usual DBEdit1Exit.
    DBEdit6->OnExit = ui::Method(this, &Self::DBEdit6Exit);
    DBEdit4icmsdiferido->OnExit = ui::Method(this, &Self::DBEdit4icmsdiferidoExit);
}

// --- ICMS ST: the pauta choice of both bases and the ST retained before

void TF_Nota_Avulsa_Detalhe_Item::CriaSubstituicao()
{
    db::TDataSource* f = detalhe_->DS_Item_Servico;
    // Builds a Sim/Não group for a "pauta" column; the ICMS base and the ICMS ST base each get
    // one, on their own tab and column.
    const auto pauta = [&](ui::TWinControl* pai, const char* nome, const char* campo, const char* titulo, int left, int top) {
        auto* g = CriaComponente<ui::TDBRadioGroup>(this, pai, QLatin1String(nome));
        g->SetCaption(QString::fromUtf8(titulo));
        g->SetBounds(left, top, 150, 40);
        g->SetColumns(2);
        g->Items()->Add(QStringLiteral("Sim"));
        g->Items()->Add(QStringLiteral("Não"));
        // Values pair with Items by position, so "Sim" stores 1 and "Não" stores 3, not 0. Both
        // lists must keep the same order, and code reading these columns has to compare with 1 and
        // 3.
        g->Values()->Add(QStringLiteral("1"));
        g->Values()->Add(QStringLiteral("3"));
        g->SetDataSource(f);
        g->SetDataField(QLatin1String(campo));
        return g;
    };
    cxDBRadioGroup2 = pauta(Tab_ICMS, "cxDBRadioGroup2", "MODALIDADE_ICMS", "Base por Pauta", 530, 4);
    cxDBRadioGroup1 = pauta(tbICMSST, "cxDBRadioGroup1", "MODALIDADE_ICMS_ST", "Base por Pauta", 420, 4);
    // The first row, with a null code and a blank description, lets the user put the format back
    // to empty. The CAST gives that null a numeric type for the union.
    Q_ICMSST = CriaQuery(this, QStringLiteral("Q_ICMSST"), QStringLiteral(R"(SELECT /*PRG# 4489*/ CAST(NULL AS NUMBER) CODIGO, ' ' DESCRICAO FROM DUAL
UNION ALL
SELECT CODIGO, DESCRICAO FROM NORIX_FIS.VW_FORMATO_ICMS_ST_RETIDO)"));
    DS_ICMSST = CriaFonte(this, QStringLiteral("DS_ICMSST"), Q_ICMSST);
    CriaLabel(this, tbICMSST, QStringLiteral("Lb_cxFormato"), QStringLiteral("Formato ICMS ST Retido"), 8, 62);
    cxFormato = CriaLookupCombo(this, tbICMSST, QStringLiteral("cxFormato"), 8, 78, 286, f,
                                QStringLiteral("FORMATO_ICMS_ST_RETIDO"), DS_ICMSST, QStringLiteral("CODIGO"),
                                QStringLiteral("DESCRICAO"));
    // The retained ST figures are plain entries: no handler is attached here, so the amount is not
    // derived from base, reduction and rate.
    edtBaseCS = CriaCampoRotulado<ui::TDBEdit>(this, tbICMSST, QStringLiteral("edtBaseCS"), QStringLiteral("Base Cálculo Retido"),
                                               f, QStringLiteral("BASE_CALCULO_ICMS_ST_RETIDO"), 8, 122, 110);
    edtAliquotaRS = CriaCampoRotulado<ui::TDBEdit>(this, tbICMSST, QStringLiteral("edtAliquotaRS"), QStringLiteral("Redução %"), f,
                                                   QStringLiteral("ALIQUOTA_RED_ICMS_ST_RETIDO"), 126, 122, 80);
    edtAliquotaS = CriaCampoRotulado<ui::TDBEdit>(this, tbICMSST, QStringLiteral("edtAliquotaS"), QStringLiteral("Alíquota %"), f,
                                                  QStringLiteral("ALIQUOTA_ICMS_ST_RETIDO"), 214, 122, 80);
    edtValorS = CriaCampoRotulado<ui::TDBEdit>(this, tbICMSST, QStringLiteral("edtValorS"), QStringLiteral("Valor Retido"), f,
                                               QStringLiteral("VALOR_ICMS_ST_RETIDO"), 302, 122, 110);
}

// --- ISS

void TF_Nota_Avulsa_Detalhe_Item::CalculaISS()
{
    // Applies to electronic service invoices and to a row already being edited; merely looking at
    // a line must not change it.
    if (nota_servico_eletronica != 1 || !Editando())
        return;
    // The whole line total is the base, with no deduction. With a total of 200 and a rate of 5,
    // the value is 5 / 100 * 200 = 10. A zero or negative rate stores 0 rather than leaving an
    // earlier value behind.
    Atribui("BASE_CALCULO_ISS", Campo("VALOR_TOTAL")->Value());
    Atribui("VALOR_ISS", Numero("ISS") > 0 ? Numero("ISS") / 100 * Numero("VALOR_TOTAL") : 0.0);
}

// Bound to the rate edit, so a changed percentage refreshes base and value as soon as the user
// leaves the field.
void TF_Nota_Avulsa_Detalhe_Item::DBEditBaseISSExit(core::TObject*)
{
    CalculaISS();
}

// --- DIFAL

void TF_Nota_Avulsa_Detalhe_Item::AbreEntidade()
{
    // An open query is reused as it is, without looking at the header again. Code that changes the
    // customer or supplier has to close Q_Entidade for the new party to be read.
    if (Q_Entidade->Active())
        return;
    // Both codes come from the invoice header, not the item row. Each parameter occurs twice in
    // the SQL but is set once, by name.
    Q_Entidade->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
    Q_Entidade->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))
        ->SetValue(Cabecalho()->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
    Q_Entidade->Open();
}

// Gathers the party's tax profile for the DIFAL calculation, opening the query on demand. When no
// party is found the default-constructed Entidade is returned, so callers get a usable value
// instead of an error.
nota_item::Entidade TF_Nota_Avulsa_Detalhe_Item::EntidadeNota()
{
    AbreEntidade();
    nota_item::Entidade e;
    if (Q_Entidade->IsEmpty())
        return e;
    const auto c = [&](const char* n) { return Q_Entidade->FieldByName(QLatin1String(n)); };
    e.naoContribuinte = c("NAO_CONTRIBUINTE_ICMS")->AsInteger() == 1;
    e.consumidorFinal = c("CONSUMIDOR_FINAL")->AsInteger() == 1;
    // The contributor indicator is not a stored column: it is worked out from the non-contributor
    // flag, state, entity type and registration number together.
    e.indicador = nota_item::IndicadorEntidade(e.naoContribuinte, c("UF")->AsString(), c("TIPO_ENTIDADE")->AsString(),
                                               c("RG_INSCRICAO")->AsString());
    return e;
}

// Looks up how the product's ICMS group treats DIFAL for a final consumer, matching the invoice's
// order category and the region of the customer's state. Without a customer code the region
// subquery finds nothing, no row matches and the answer is "N", the same as for a null setting.
QString TF_Nota_Avulsa_Detalhe_Item::FormaDifalConsumidorFinal()
{
    auto q = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/ NVL(I.FORMA_DIFAL_CONSUMIDOR_FINAL, 'N')
  FROM NORIX_VEN.ITEM_GRUPO_ICMS I
  JOIN NORIX_VEN.PRODUTO P ON P.ID_GRUPO_ICMS = I.SEQUENCIAL_GRUPO_ICMS
 WHERE P.CODIGO_PRODUTO = :PRODUTO AND I.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA
   AND I.DESTINO = (SELECT E.CODIGO_REGIAO_UF FROM NORIX_MAT.ESTADO E JOIN NORIX_FIN.CLIENTE C ON C.UF = E.UF
                     WHERE C.CODIGO_CLIENTE = :CLIENTE))"));
    q->ParamByName(QStringLiteral("PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    q->ParamByName(QStringLiteral("CATEGORIA"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value());
    q->ParamByName(QStringLiteral("CLIENTE"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
    q->Open();
    return q->IsEmpty() ? QStringLiteral("N") : q->Fields(0)->AsString();
}

// Copies the row into a Difal, lets nota_item::CalculaDifal change it in place and writes the
// outcome back. The database fields are touched only before and after the arithmetic.
void TF_Nota_Avulsa_Detalhe_Item::CalculaDifal()
{
    // Unlike the ISS and monophasic routines, which give up outside edit mode, this one opens the
    // row for editing, since the user asked for the calculation with the button.
    if (!Editando())
        Linha()->Edit();
    nota_item::Difal d;
    d.icms = Numero("ICMS");
    d.baseIcms = Numero("BASE_CALCULO_ICMS");
    d.valorIcms = Numero("VALOR_ICMS_NFE");
    d.valorTotal = Numero("VALOR_TOTAL");
    // Destination base, rates and earlier amounts are passed in as well as out, so whatever the
    // calculation leaves alone is written back with its present value.
    d.baseDestino = Numero("BASE_CALCULO_ICMS_UF_DESTINO");
    d.aliquotaInterna = Numero("ALIQ_ICMS_INTERNA_UF_DESTINO");
    d.reducaoDestino = Numero("ALIQ_INT_REDUCAO_DEST_DIFAL");
    d.aliquotaInter = Numero("ALIQUOTA_ICMS_INTER");
    d.partilha = Numero("PERCENTUAL_ICMS_INTER_PART");
    d.percentualPobreza = Numero("PERCENTUAL_COMBATE_POBREZA");
    d.valorDestino = Numero("VALOR_ICMS_INTER_UF_DESTINO");
    d.valorRemetente = Numero("VALOR_ICMS_INTER_UF_REM");
    d.valorPobreza = Numero("VALOR_COMBATE_POBREZA");
    const bool avisa = nota_item::CalculaDifal(d, EntidadeNota(), FormaDifalConsumidorFinal());
    // Just the columns the calculation may change are stored. ICMS, its base and value, the line
    // total, the internal rate and the reduction are inputs and stay as they were.
    // FORMA_CALCULO_DIFAL is the one output that is not loaded beforehand.
    Atribui("BASE_CALCULO_ICMS_UF_DESTINO", d.baseDestino);
    Atribui("ALIQUOTA_ICMS_INTER", d.aliquotaInter);
    Atribui("PERCENTUAL_ICMS_INTER_PART", d.partilha);
    Atribui("PERCENTUAL_COMBATE_POBREZA", d.percentualPobreza);
    Atribui("VALOR_ICMS_INTER_UF_DESTINO", d.valorDestino);
    Atribui("VALOR_ICMS_INTER_UF_REM", d.valorRemetente);
    Atribui("VALOR_COMBATE_POBREZA", d.valorPobreza);
    Atribui("FORMA_CALCULO_DIFAL", d.forma);
    // The notice comes after the write, so the row already holds the calculation's outcome when
    // the user reads it; the message does not undo anything.
    if (avisa)
        ui::MessageDlg(QStringLiteral("Não é possível realizar esta operação porque o Grupo de ICMS está configurado para não "
                                      "calcular DIFAL para cliente Consumidor Final Contribuinte de ICMS!"),
                       ui::mtInformation, {ui::mbOK});
}

void TF_Nota_Avulsa_Detalhe_Item::btnCalculoDifal1Click(core::TObject*)
{
    // Must come before the row is read: a speed button takes no focus, so clicking it does not by
    // itself fire the OnExit of the edit still being typed in.
    ExecutaOnExit();
    // A single positive amount counts as an earlier calculation. A row whose three amounts are
    // zero, even with base and percentages filled, is calculated without a question.
    const bool calculado = Numero("VALOR_ICMS_INTER_UF_REM") > 0 || Numero("VALOR_ICMS_INTER_UF_DESTINO") > 0
                           || Numero("VALOR_COMBATE_POBREZA") > 0;
    if (calculado
        && ui::Application->MessageBox(QStringLiteral("Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados."),
                                       QString(), ui::MB_YESNO | ui::MB_ICONQUESTION)
               != ui::IDYES)
        return;
    CalculaDifal();
}

void TF_Nota_Avulsa_Detalhe_Item::ExibeAbaDifal()
{
    // Two pages can show DIFAL, depending on the layout in use. TabDIFAL wins when the tax tab is
    // visible; otherwise TabSheetDifal serves when the complement tab is visible and ivaAtivo is
    // off. The page not chosen keeps its state, and with neither layout nothing changes.
    ui::TTabSheet* pagina = tsImpostos->TabVisible() ? TabDIFAL : TabSheetComplemento->TabVisible() && !ivaAtivo ? TabSheetDifal
                                                                                                                : nullptr;
    if (!pagina)
        return;
    // The operation nature alone decides whether the chosen page appears, so call this again after
    // the nature changes.
    const bool difal = nota_item::NaturezaComDifal(Texto("CODIGO_NATUREZA_OPERACAO"));
    pagina->SetEnabled(difal);
    pagina->SetTabVisible(difal);
}

// --- monophasic fuel ICMS

namespace {

// Takes a snapshot of the row so the arithmetic can run on plain numbers. GravaMonofasico is its
// mirror: a column added to the struct belongs in both, or its computed value is lost.
nota_item::Monofasico LeMonofasico(const db::TDataSet& d)
{
    const auto n = [&](const char* c) { return d.FieldByName(QLatin1String(c))->AsFloat(); };
    nota_item::Monofasico m;
    m.icms = n("ICMS");
    m.reducaoBaseIcms = n("REDUCAO_BASE_ICMS");
    m.icmsDiferido = n("ICMS_DIFERIDO");
    m.baseIcms = n("BASE_CALCULO_ICMS");
    m.valorIcms = n("VALOR_ICMS_NFE");
    m.qbcMonoReten = n("QBCMONORETEN");
    m.adRemReten = n("ADREMICMSRETEN");
    m.vIcmsMonoReten = n("VICMSMONORETEN");
    m.qbcMonoRet = n("QBCMONORET");
    m.adRemRet = n("ADREMICMSRET");
    m.vIcmsMonoRet = n("VICMSMONORET");
    m.vIcmsMonoOp = n("VICMSMONOOP");
    m.vIcmsMonoDif = n("VICMSMONODIF");
    // A null reason becomes 9, the same default the parameter query uses, instead of the 0 a plain
    // numeric read would suggest.
    m.motRedAdRem = d.FieldByName(QStringLiteral("MOTREDADREM"))->IsNull() ? 9 : int(n("MOTREDADREM"));
    m.indiceMistura = n("PERCENTUAL_INDICE_MISTURA");
    m.percentualDestino = n("PERCENTUAL_DESTINO");
    m.anp = d.FieldByName(QStringLiteral("CODIGO_PRODUTO_ANP"))->AsString();
    return m;
}

// Stores the snapshot back. The dataset must already be in edit mode, which both callers check
// first.
void GravaMonofasico(db::TDataSet& d, const nota_item::Monofasico& m)
{
    const auto grava = [&](const char* c, const QVariant& v) {
        db::TField* f = d.FieldByName(QLatin1String(c));
        // Writing only what differs keeps untouched columns from being assigned again. A null
        // MOTREDADREM that was read as 9 does differ, so it ends up stored as 9.
        if (f->Value() != v)
            f->SetValue(v);
    };
    grava("ICMS", m.icms);
    grava("REDUCAO_BASE_ICMS", m.reducaoBaseIcms);
    grava("ICMS_DIFERIDO", m.icmsDiferido);
    grava("BASE_CALCULO_ICMS", m.baseIcms);
    grava("VALOR_ICMS_NFE", m.valorIcms);
    grava("QBCMONORETEN", m.qbcMonoReten);
    grava("ADREMICMSRETEN", m.adRemReten);
    grava("VICMSMONORETEN", m.vIcmsMonoReten);
    grava("QBCMONORET", m.qbcMonoRet);
    grava("ADREMICMSRET", m.adRemRet);
    grava("VICMSMONORET", m.vIcmsMonoRet);
    grava("VICMSMONOOP", m.vIcmsMonoOp);
    grava("VICMSMONODIF", m.vIcmsMonoDif);
    grava("MOTREDADREM", m.motRedAdRem);
    grava("PERCENTUAL_INDICE_MISTURA", m.indiceMistura);
    grava("PERCENTUAL_DESTINO", m.percentualDestino);
    // The ANP code keeps null and empty apart: an empty code over a null column is skipped, an
    // empty code over a stored one clears it to null, and any other code goes through the usual
    // comparison.
    if (!m.anp.isEmpty() || !d.FieldByName(QStringLiteral("CODIGO_PRODUTO_ANP"))->IsNull())
        grava("CODIGO_PRODUTO_ANP", m.anp.isEmpty() ? QVariant() : QVariant(m.anp));
}

} // namespace

// Opens or locks the fields according to the tax situation. `cst` is the two-digit ending, while
// the test for monophasic taxation uses the row's full code, so both must describe the same row.
void TF_Nota_Avulsa_Detalhe_Item::HabilitaCamposMonofasico(const QString& cst)
{
    const auto cor = [this](ui::TDBEdit* e, bool habilitado) { Cor(e, habilitado, ui::clMenu); };
    const std::initializer_list<ui::TDBEdit*> seis = {BEdt_qBCMonoReten, BEdt_adRemICMSReten, Edt_vICMSMonoReten,
                                                      Edt_qBCMonoRet,    Edt_adRemICMSRet,    Edt_vICMSMonoRet};
    // An ordinary situation frees DBEdit6 for the percentage rate and locks all six panel fields,
    // even if the panel itself is showing.
    if (!CstTributacaoMonofasica(Texto("CODIGO_SITUACAO_TRIBUTARIA"))) {
        Cor(DBEdit6, true);
        for (ui::TDBEdit* e : seis)
            cor(e, false);
        return;
    }
    bool ok = false;
    const int codigo = cst.toInt(&ok);
    // Handles the endings 02, 15, 53 and 61; toInt turns "02" into 2. Any other ending, or one
    // that is not a number, leaves the fields as they are.
    if (!ok || (codigo != 2 && codigo != 15 && codigo != 53 && codigo != 61))
        return;
    cor(DBEdit10, false);
    cor(DBEdit4icmsdiferido, codigo == 53);
    // At most one of the six opens: ending 15 opens the rate subject to retention, 61 the rate
    // retained before, and 02 and 53 none. Bases and amounts stay locked because they are
    // calculated.
    for (ui::TDBEdit* e : seis)
        cor(e, (codigo == 15 && e == BEdt_adRemICMSReten) || (codigo == 61 && e == Edt_adRemICMSRet));
    // With 61 the rate to type is the one in the "Retido Anteriormente" group, so the line's own
    // rate is closed.
    if (codigo == 61)
        cor(DBEdit6, false);
}

// Two separate conditions meet here. The caller decides the panel's visibility from the product,
// while the captions follow the row's tax situation. A monophasic product with an ordinary
// situation therefore shows the panel with the usual "Alíquota %" captions and its fields locked.
void TF_Nota_Avulsa_Detalhe_Item::ExibeTributacaoMonofasica(bool visivel)
{
    Pn_TributacaoMonofasica->SetVisible(visivel);
    const bool mono = CstTributacaoMonofasica(Texto("CODIGO_SITUACAO_TRIBUTARIA"));
    if (Label11)
        Label11->SetCaption(mono ? QStringLiteral("Valor ad rem") : QStringLiteral("Alíquota %"));
    if (Label90)
        Label90->SetCaption(mono ? QStringLiteral("Base ICMS Monofásico") : QStringLiteral("Base Cálculo"));
    if (Label84)
        Label84->SetCaption(mono ? QStringLiteral("Valor ICMS") : QStringLiteral("Valor Imposto"));
    // The last two characters are the CST proper: "061" gives "61", which selects the rate
    // retained before.
    if (visivel)
        HabilitaCamposMonofasico(Texto("CODIGO_SITUACAO_TRIBUTARIA").right(2));
}

void TF_Nota_Avulsa_Detalhe_Item::AtualizaMonofasico()
{
    // A service line, or one with no product yet, hides the panel, and the && then spares the
    // product lookup.
    const bool produto = Texto("TIPO") != QLatin1String("S") && !Campo("SEQUENCIAL_PRODUTO")->IsNull();
    ExibeTributacaoMonofasica(produto && ProdutoTributacaoMonofasica(QStringLiteral("P"), Numero("SEQUENCIAL_PRODUTO")) == 1);
}

// Brings the product's monophasic settings from its ICMS group into the row, for the customer's
// region and the row's full tax situation code. The join goes through CODIGO_MATERIAL, so the
// settings may come from another product of the same material; the first row found is used.
void TF_Nota_Avulsa_Detalhe_Item::CarregaParametrosMonofasico()
{
    // Without a matching row these defaults are still handed to the loading step below, so a
    // missing configuration does not end the method.
    nota_item::ParametrosMonofasico p;
    auto q = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/ NVL(I.ADREMICMSRETEN, 0) ADREMICMSRETEN, NVL(I.ADREMICMSRET, 0) ADREMICMSRET,
       NVL(I.REDUCAO, 0) REDUCAO, NVL(I.ALIQUOTA, 0) ALIQUOTA, NVL(I.MOTREDADREM, 9) MOTREDADREM,
       NVL(I.ICMS_DIFERIDO, 0) ICMS_DIFERIDO, NVL(I.ALIQUOTA_DESTINO, 0) ALIQUOTA_DESTINO,
       NVL(P.INDICE_MISTURA, 0) INDICE_MISTURA, P.CODIGO_PRODUTO_ANP
  FROM NORIX_VEN.PRODUTO PR
  JOIN NORIX_VEN.PRODUTO P ON P.CODIGO_MATERIAL = PR.CODIGO_MATERIAL
  JOIN NORIX_VEN.ITEM_GRUPO_ICMS I ON I.SEQUENCIAL_GRUPO_ICMS = P.ID_GRUPO_ICMS
 WHERE PR.CODIGO_PRODUTO = :PRODUTO AND I.DESTINO = :DESTINO AND I.CODIGO_SITUACAO_TRIBUTARIA = :CST)"));
    q->ParamByName(QStringLiteral("PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    q->ParamByName(QStringLiteral("DESTINO"))
        ->SetValue(RegiaoCliente(Cabecalho()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->AsFloat()));
    q->ParamByName(QStringLiteral("CST"))->SetValue(Texto("CODIGO_SITUACAO_TRIBUTARIA"));
    q->Open();
    if (!q->IsEmpty()) {
        const auto n = [&](const char* c) { return q->FieldByName(QLatin1String(c))->AsFloat(); };
        // In the ICMS group the ad rem rate sits in the ordinary ALIQUOTA column, so the same
        // column holds an amount per unit here and a percentage elsewhere.
        p.adRem = n("ALIQUOTA");
        p.reducao = n("REDUCAO");
        p.diferido = n("ICMS_DIFERIDO");
        p.destino = n("ALIQUOTA_DESTINO");
        p.adRemRetido = n("ADREMICMSRET");
        p.indiceMistura = n("INDICE_MISTURA");
        p.motivo = int(n("MOTREDADREM"));
        p.anp = q->FieldByName(QStringLiteral("CODIGO_PRODUTO_ANP"))->AsString();
    }
    // The panel is refreshed before the edit check so that a row being only viewed also shows the
    // right captions and fields; just the write back depends on edit mode.
    AtualizaMonofasico();
    if (!Editando())
        return;
    nota_item::Monofasico m = LeMonofasico(*Linha());
    nota_item::CarregaParametrosMonofasico(m, Texto("CODIGO_SITUACAO_TRIBUTARIA"),
                                           CstTributacaoMonofasica(Texto("CODIGO_SITUACAO_TRIBUTARIA")), p);
    GravaMonofasico(*Linha(), m);
}

// Compares the line's unit of measure with the product's taxable unit, since an ad rem rate is
// charged per taxable unit and the sold quantity may be in another one.
double TF_Nota_Avulsa_Detalhe_Item::QuantidadeTributavel()
{
    return nota_item::QuantidadeTributavel(Texto("CODIGO_UNIDADE_MEDIDA"), UnidadeTributavel(Numero("SEQUENCIAL_PRODUTO")),
                                           Numero("QUANTIDADE"));
}

// Recalculates the row from its current rates and taxable quantity. Rows with an ordinary
// situation or no product are left alone. The panel is refreshed even when the row is not being
// edited, but nothing is written then.
void TF_Nota_Avulsa_Detalhe_Item::CalculaICMSMonofasico()
{
    if (!CstTributacaoMonofasica(Texto("CODIGO_SITUACAO_TRIBUTARIA")) || Campo("SEQUENCIAL_PRODUTO")->IsNull())
        return;
    AtualizaMonofasico();
    if (!Editando())
        return;
    nota_item::Monofasico m = LeMonofasico(*Linha());
    nota_item::CalculaICMSMonofasico(m, Texto("CODIGO_SITUACAO_TRIBUTARIA"), QuantidadeTributavel());
    GravaMonofasico(*Linha(), m);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit4icmsdiferidoExit(core::TObject* Sender)
{
    // Both tests are needed: the panel can be visible for a monophasic product whose situation is
    // an ordinary one, and that line must go through the usual ICMS calculation.
    if (Pn_TributacaoMonofasica->Visible() && CstTributacaoMonofasica(Texto("CODIGO_SITUACAO_TRIBUTARIA")))
        CalculaICMSMonofasico();
    else
        DBEdit1Exit(Sender);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit6Exit(core::TObject* Sender)
{
    // Same choice as for the deferred field, with service lines sent explicitly to the ordinary
    // calculation.
    if (Pn_TributacaoMonofasica->Visible() && CstTributacaoMonofasica(Texto("CODIGO_SITUACAO_TRIBUTARIA"))
        && Texto("TIPO") != QLatin1String("S"))
        CalculaICMSMonofasico();
    else
        DBEdit1Exit(Sender);
}

void TF_Nota_Avulsa_Detalhe_Item::BEdt_adRemICMSRetenEnter(core::TObject*)
{
    // Remembers the rate on entry; RecalculaAdRem compares with it on exit.
    old_adRemICMSReten = Numero("ADREMICMSRETEN");
}

void TF_Nota_Avulsa_Detalhe_Item::BEdt_adRemICMSRetenExit(core::TObject*)
{
    RecalculaAdRem("ADREMICMSRETEN", "QBCMONORETEN", "VICMSMONORETEN", old_adRemICMSReten);
}

void TF_Nota_Avulsa_Detalhe_Item::Edt_adRemICMSRetEnter(core::TObject*)
{
    old_adRemICMSRet = Numero("ADREMICMSRET");
}

void TF_Nota_Avulsa_Detalhe_Item::Edt_adRemICMSRetExit(core::TObject*)
{
    RecalculaAdRem("ADREMICMSRET", "QBCMONORET", "VICMSMONORET", old_adRemICMSRet);
}

// Shared by both ad rem rates; the caller names the three columns and passes its remembered rate
// by reference. Changing the base alone does not trigger it, since the comparison looks at the
// rate.
void TF_Nota_Avulsa_Detalhe_Item::RecalculaAdRem(const char* adRem, const char* base, const char* valor, double& anterior)
{
    // Leaving the ad rem rate unchanged recomputes nothing.
    if (!Editando() || Numero(adRem) == anterior)
        return;
    // Amount is rate times base: 1.5 on a base of 200 gives 300. It is rounded before being
    // stored.
    Atribui(valor, nota_item::RedondaValores(2, Numero(adRem) * Numero(base)));
    // The new rate becomes the reference at once, so a second exit without a fresh enter does not
    // calculate again.
    anterior = Numero(adRem);
}
