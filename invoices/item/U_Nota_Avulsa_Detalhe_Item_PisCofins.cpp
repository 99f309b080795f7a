// The item editor's PIS and COFINS: under method B the situation and rates come from the product's
// fiscal classification (by customer, by CFOP for final consumers or not, or the classification's
// own); the ICMS and the poverty fund leave the bases where the company or the ICMS group says so;
// the bases may be freed for typing while the invoice is open.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "framework/U_PesquisaGlobal.h"
#include "core/Exceptions.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// The four rules of method B, the first by its number winning; the customer is a final consumer
// when the customer says so or is a natural person.
const char* const ParametrosPisCofins = R"(SELECT /*PRG# 4489*/ R.*, ST.CODIGO_TIPO_TRIBUTACAO, E.DEDUZ_ICMS_PIS, E.DEDUZ_ICMS_COFINS
  FROM (SELECT * FROM (
        SELECT CC.CODIGO_SITUACAO_PIS_COFINS, NVL(CC.ALIQUOTA_PIS, 0) ALIQUOTA_PIS, NVL(CC.ALIQUOTA_COFINS, 0) ALIQUOTA_COFINS,
               CC.ID_NATUREZA_RECEITA_PIS_COFINS, CC.ID_OBSERVACAO_PIS_COFINS, 0 CONSUMIDOR_FINAL, 1 REGRA
          FROM NORIX_FIS.CLASSIFICACAO_FISCAL_CLIENTE CC
         WHERE CC.CODIGO_CLIENTE = :CODIGO_CLIENTE AND CC.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL
        UNION ALL
        SELECT PF.CODIGO_SITUACAO_PIS_COFINS, NVL(PF.ALIQUOTA_PIS, 0), NVL(PF.ALIQUOTA_COFINS, 0),
               PF.ID_NATUREZA_RECEITA_PIS_COFINS, PF.ID_OBSERVACAO_PIS_COFINS, 1, 2
          FROM NORIX_FIS.CLASSIFICACAO_FISCAL_PC_FISICA PF
         WHERE PF.CODIGO_NATUREZA_OPERACAO = :SEQUENCIAL_NATUREZA_OPERACAO
           AND PF.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL
           AND EXISTS (SELECT 1 FROM NORIX_FIN.CLIENTE C LEFT JOIN NORIX_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = C.ID_ENTIDADE
                        WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE
                          AND (NVL(C.CONSUMIDOR_FINAL, 0) = 1 OR EN.TIPO_ENTIDADE = 'F'))
        UNION ALL
        SELECT PC.CODIGO_SITUACAO_PIS_COFINS, NVL(PC.ALIQUOTA_PIS, 0), NVL(PC.ALIQUOTA_COFINS, 0),
               PC.ID_NATUREZA_RECEITA_PIS_COFINS, PC.ID_OBSERVACAO_PIS_COFINS, 0, 3
          FROM NORIX_FIS.CLASSIFICACAO_FISCAL_PC PC
         WHERE PC.CODIGO_NATUREZA_OPERACAO = :SEQUENCIAL_NATUREZA_OPERACAO
           AND PC.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL
           AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.CLIENTE C LEFT JOIN NORIX_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = C.ID_ENTIDADE
                            WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE
                              AND (NVL(C.CONSUMIDOR_FINAL, 0) = 1 OR EN.TIPO_ENTIDADE = 'F'))
        UNION ALL
        SELECT CASE WHEN X.FINAL = 1 THEN CF.CODIGO_SITUACAO_PC_FISICA ELSE CF.CODIGO_SITUACAO_PIS_COFINS END,
               NVL(CASE WHEN X.FINAL = 1 THEN CF.ALIQUOTA_PIS_FISICA ELSE CF.ALIQUOTA_PIS END, 0),
               NVL(CASE WHEN X.FINAL = 1 THEN CF.ALIQUOTA_COFINS_FISICA ELSE CF.ALIQUOTA_COFINS END, 0),
               CASE WHEN X.FINAL = 1 THEN CF.ID_NATUREZA_RECEITA_PC_FISICA ELSE CF.ID_NATUREZA_RECEITA_PIS_COFINS END,
               CASE WHEN X.FINAL = 1 THEN CF.ID_OBSERVACAO_PC_FISICA ELSE CF.ID_OBSERVACAO_PIS_COFINS END,
               X.FINAL, 4
          FROM NORIX_FIS.CLASSIFICACAO_FISCAL CF
          JOIN (SELECT CASE WHEN NVL(C.CONSUMIDOR_FINAL, 0) = 1 OR EN.TIPO_ENTIDADE = 'F' THEN 1 ELSE 0 END FINAL
                  FROM NORIX_FIN.CLIENTE C LEFT JOIN NORIX_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = C.ID_ENTIDADE
                 WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE) X ON 1 = 1
         WHERE CF.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL)) R
  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS ST ON ST.CODIGO_SITUACAO_PIS_COFINS = R.CODIGO_SITUACAO_PIS_COFINS
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = :CODIGO_EMPRESA
  JOIN NORIX.CONFIG_NORIX CN ON CN.METODO_PIS_COFINS = 'METODO_B'
 ORDER BY R.REGRA)";

} // namespace

// Builds on controls it does not make: TabSheet2, Tab_ICMS, PageControlImpostos, DBEdit43,
// DBEdit51 and DBTextSituacaoPis must exist before the call. The query is only prepared here;
// parametros_pis_cofins_metodo_b opens and closes it.
void TF_Nota_Avulsa_Detalhe_Item::CriaPisCofins()
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    db::TDataSource* f = detalhe_->DS_Item_Servico;
    Q_parametros_pis_cofins = CriaQuery(this, QStringLiteral("Q_parametros_pis_cofins"), QLatin1String(ParametrosPisCofins));
    SpeedButton7 = CriaBotaoPesquisa(this, TabSheet2, QStringLiteral("SpeedButton7"), 80, 22);
    // The description moves right to 108 to leave room for the button placed at 80.
    DBTextSituacaoPis->SetLeft(108);
    SpeedButton7->OnClick = ui::Method(this, &Self::SpeedButton7Click);
    DBEdit43->OnKeyDown = ui::ClickOnF3(SpeedButton7, true);
    DBEdt_BaseCalculoPIS = CriaCampoRotulado<ui::TDBEdit>(this, TabSheet2, QStringLiteral("DBEdt_BaseCalculoPIS"),
                                                          QStringLiteral("Base PIS"), f, QStringLiteral("BASE_CALCULO_PIS"), 8,
                                                          106, 100);
    DBEdt_BaseCalculoCOFINS = CriaCampoRotulado<ui::TDBEdit>(this, TabSheet2, QStringLiteral("DBEdt_BaseCalculoCOFINS"),
                                                             QStringLiteral("Base COFINS"), f,
                                                             QStringLiteral("BASE_CALCULO_COFINS"), 214, 106, 100);
    chkLiberadaBaseICMS = CaixaBase(Tab_ICMS, "chkLiberadaBaseICMS", "BASE_ICMS_MANUAL", 405, 106);
    // The box stands just right of its base, which runs from 8 to 108; the COFINS base likewise
    // runs from 214 to 314, with its box at 316.
    chkLiberadaBasePIS = CaixaBase(TabSheet2, "chkLiberadaBasePIS", "BASE_PIS_MANUAL", 110, 106);
    chkLiberadaBaseCofins = CaixaBase(TabSheet2, "chkLiberadaBaseCofins", "BASE_COFINS_MANUAL", 316, 106);
    chkLiberadaBaseICMS->OnClick = ui::Method(this, &Self::chkLiberadaBaseICMSClick);
    chkLiberadaBasePIS->OnClick = ui::Method(this, &Self::chkLiberadaBasePISClick);
    chkLiberadaBaseCofins->OnClick = ui::Method(this, &Self::chkLiberadaBaseCofinsClick);
    for (ui::TDBEdit* e : {DBEdt_BaseCalculoPIS, DBEdt_BaseCalculoCOFINS, DBEdit51})
        e->OnExit = ui::Method(this, &Self::DBEdit1Exit);
    PageControlImpostos->OnChange = ui::Method(this, &Self::PageControlImpostosChange);
}

// The tick is kept in a field of the invoice line, as 1 or 0, so it goes with the line and
// HabilitaBasesManuais can set the bases from it again. The form owns the box; pai only shows it.
ui::TDBCheckBox* TF_Nota_Avulsa_Detalhe_Item::CaixaBase(ui::TWinControl* pai, const char* nome, const char* campo, int left,
                                                       int top)
{
    auto* c = CriaComponente<ui::TDBCheckBox>(this, pai, QLatin1String(nome));
    c->SetBounds(left, top, 20, 21);
    c->SetDataSource(detalhe_->DS_Item_Servico);
    c->SetDataField(QLatin1String(campo));
    c->SetValueChecked(QStringLiteral("1"));
    c->SetValueUnchecked(QStringLiteral("0"));
    c->SetHint(QStringLiteral("Alterar o valor da base de cálculo"));
    c->SetShowHint(true);
    // The Tab key passes the box by, so moving through the fields does not stop on it.
    c->SetTabStop(false);
    return c;
}

void TF_Nota_Avulsa_Detalhe_Item::SpeedButton7Click(core::TObject*)
{
    Foca(DBEdit43);
    const QVariant escolhido =
        PesquisaGlobal(QStringLiteral("SELECT /*PRG #4489*/ codigo_situacao_pis_cofins \"Código\", descricao \"Descrição\" "
                                      "FROM norix_fis.situacao_tributaria_pis_cofins WHERE operacao = 'S' "
                                      "AND UPPER(descricao) LIKE :WordSearch ORDER BY codigo_situacao_pis_cofins"),
                       1, true);
    if (Vazio(escolhido))
        return;
    if (!Editando())
        Linha()->Edit();
    Atribui("SITUACAO_TRIBUTARIA_PIS", escolhido.toString());
    // The exit handler does the rest for a chosen code as for a typed one: the check, the
    // description, the copy to COFINS and the recalculation. It returns at once outside an edit,
    // hence the Edit above.
    DBEdit43Exit(DBEdit43);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit43Exit(core::TObject*)
{
    if (!Editando())
        return;
    // An empty code skips the lookup and the copy to COFINS but still goes through
    // verifica_situacao and the recalculation.
    if (!Texto("SITUACAO_TRIBUTARIA_PIS").isEmpty()) {
        auto q = Comando(QStringLiteral("SELECT /*PRG #1501*/ CODIGO_SITUACAO_PIS_COFINS, DESCRICAO "
                                        "FROM NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO"));
        q->ParamByName(QStringLiteral("CODIGO"))->SetValue(Texto("SITUACAO_TRIBUTARIA_PIS"));
        q->Open();
        // An unknown code ends in Abort, so the COFINS situation is not overwritten and nothing is
        // recalculated. The focus is put back first, as nothing after Abort runs.
        if (q->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("Situação Tributária não cadastrada!"), ui::mtError, {ui::mbOK});
            Foca(DBEdit43);
            core::Abort();
        }
        Atribui("DESCRICAO_SITUACAO_PIS", q->Fields(1)->Value());
        // The simplified page keeps one situation for both.
        Atribui("SITUACAO_TRIBUTARIA_COFINS", Campo("SITUACAO_TRIBUTARIA_PIS")->Value());
    }
    // Has to follow the copy to COFINS, since it is given both situations as they now stand on the
    // line.
    verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"), Texto("SITUACAO_TRIBUTARIA_PIS"),
                      Texto("SITUACAO_TRIBUTARIA_COFINS"));
    Recalcula();
    if (DBEdit44->Enabled())
        Foca(DBEdit44);
}

// Both refusals in parametros_pis_cofins_metodo_b use it, so that the situation and rates of an
// earlier choice do not stay on the line. The line must be in edit, which that method sees to
// first.
void TF_Nota_Avulsa_Detalhe_Item::LimpaPisCofins()
{
    for (const char* c : {"SITUACAO_TRIBUTARIA_PIS", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS",
                          "DESCRICAO_SITUACAO_PIS", "ID_NATUREZA_RECEITA_PIS_COFINS", "SITUACAO_TRIBUTARIA_COFINS"})
        Campo(c)->Clear();
}

// Ends in one of three ways: the fields filled from the first rule that has a row, the line's tax
// fields left as they are, or a message followed by cleared fields and Abort. Callers must reckon
// with the last, which skips whatever they would do next.
void TF_Nota_Avulsa_Detalhe_Item::parametros_pis_cofins_metodo_b()
{
    // Complementary invoices are left out. The query also joins CONFIG_NORIX on METODO_B, so it
    // gives no row where the configuration holds another method, even if this test were dropped.
    if (metodo_pis_cofins != QLatin1String("METODO_B") || v_nota_complementar != 0)
        return;
    db::TQuery* q = Q_parametros_pis_cofins;
    q->Close();
    // The company the invoice list works on.
    db::TQuery* empresas = F_Nota_Avulsa ? F_Nota_Avulsa->Q_Empresa : nullptr;
    // The list's company is taken only while its query is open and has a row; otherwise the
    // invoice header supplies it, so the method also works without the list form.
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        ->SetValue(empresas && empresas->Active() && !empresas->IsEmpty()
                       ? empresas->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()
                       : Cabecalho()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    // Despite the parameter's name, the query compares it with CODIGO_NATUREZA_OPERACAO, and that
    // field of the line fills it.
    q->ParamByName(QStringLiteral("SEQUENCIAL_NATUREZA_OPERACAO"))->SetValue(Campo("CODIGO_NATUREZA_OPERACAO")->Value());
    q->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
    q->ParamByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL"))->SetValue(Campo("ID_CLASSIFICACAO_FISCAL")->Value());
    q->Open();
    // Closed again whatever happens.
    struct Fecha {
        db::TQuery* q;
        // Abort leaves by an exception, and this destructor runs then as it does on a plain
        // return. The query is borrowed, so it is closed and not deleted.
        ~Fecha() { q->Close(); }
    } fecha{q};
    // The refusals further down need the edit as well, since they clear fields.
    if (!Editando())
        Linha()->Edit();
    const QString classificacao = Texto("ID_CLASSIFICACAO_FISCAL");
    // Only the first row is read. If rules 1 and 4 both give one and the row of rule 1 has no
    // situation, the result is the message for rule 1, not the values of rule 4. An empty text
    // means either no row or a row without a situation; IsEmpty tells the two apart below.
    const QString situacao = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"))->AsString();
    if (!q->IsEmpty() && !situacao.isEmpty() && !classificacao.isEmpty()) {
        Atribui("SITUACAO_TRIBUTARIA_PIS", situacao);
        Atribui("ALIQUOTA_PERCENTUAL_PIS", q->FieldByName(QStringLiteral("ALIQUOTA_PIS"))->Value());
        Atribui("ALIQUOTA_PERCENTUAL_COFINS", q->FieldByName(QStringLiteral("ALIQUOTA_COFINS"))->Value());
        Atribui("ID_NATUREZA_RECEITA_PIS_COFINS", q->FieldByName(QStringLiteral("ID_NATUREZA_RECEITA_PIS_COFINS"))->Value());
        Atribui("ID_OBSERVACAO_PIS_COFINS", q->FieldByName(QStringLiteral("ID_OBSERVACAO_PIS_COFINS"))->Value());
        // A rule carries a rate for each tax but one situation for both, so the code, and further
        // down its description, are copied to the COFINS fields.
        Atribui("SITUACAO_TRIBUTARIA_COFINS", situacao);
        Atribui("DESCRICAO_SITUACAO_PIS",
                BuscaValorCampo(QStringLiteral("NORIX_FIS.Situacao_Tributaria_pis_cofins"), QStringLiteral("Descricao"),
                                QStringLiteral("Codigo_Situacao_pis_cofins"), QStringLiteral("operacao = 'S' "), situacao));
        Atribui("DESCRICAO_SITUACAO_COFINS", Campo("DESCRICAO_SITUACAO_PIS")->Value());
        verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"),
                          Texto("SITUACAO_TRIBUTARIA_PIS"), Texto("SITUACAO_TRIBUTARIA_COFINS"));
        return;
    }
    // A line needs a classification unless its TIPO is S. Without one no rule can match, and the
    // user is told so before the fields are cleared.
    if (classificacao.isEmpty() && Texto("TIPO") != QLatin1String("S")) {
        ui::MessageDlg(QStringLiteral("Classificação Fiscal não informada para o produto selecionado, deve ser informada no "
                                      "Cadastro do produto! Verifique também se o almoxarifado padrão está preenchido!"),
                       ui::mtInformation, {ui::mbOK});
        old_produto = QStringLiteral("0");
        LimpaPisCofins();
        core::Abort();
    }
    // Past this point there is a row whose situation is empty. When no rule gives a row, for
    // instance because the customer is not found, the line keeps the PIS and COFINS values it had.
    if (q->IsEmpty() || !situacao.isEmpty())
        return;
    const QString cfop = Texto("CODIGO_NATUREZA_OPERACAO");
    const QString inicio = QStringLiteral("O Código da situação tributária para PIS/COFINS deve ser preenchido no cadastro ");
    // The rule number decides which register the message points to: 1 the customer tab, 2 and 3
    // the variation by CFOP, for final consumers and for others. Rule 4 is what remains, and there
    // CONSUMIDOR_FINAL, 1 or 0, tells which of the classification's own two situations is empty.
    const int regra = q->FieldByName(QStringLiteral("REGRA"))->AsInteger();
    if (regra == 1)
        ui::MessageDlg(inicio + QStringLiteral("classificação fiscal: ") + classificacao + QStringLiteral("na Aba \"Clientes\" para o cliente: ")
                           + Cabecalho()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->AsString(),
                       ui::mtInformation, {ui::mbOK});
    else if (regra == 2)
        ui::MessageDlg(inicio + QStringLiteral("classificação fiscal: ") + classificacao
                           + QStringLiteral("na Aba (PIS/COFINS - Consumidor Final/Pessoa Física) para variação por cfop: ") + cfop,
                       ui::mtInformation, {ui::mbOK});
    else if (regra == 3)
        ui::MessageDlg(inicio + QStringLiteral("de classificação fiscal: ") + classificacao + QStringLiteral(" para variação por cfop: ")
                           + cfop,
                       ui::mtWarning, {ui::mbOK});
    else if (q->FieldByName(QStringLiteral("CONSUMIDOR_FINAL"))->AsInteger() != 0)
        ui::MessageDlg(QStringLiteral("O Código da situação tributária para (PIS/COFINS - Consumidor Final/Pessoa Física) deve ser "
                                      "preenchido no cadastro de classificação fiscal: ")
                           + classificacao,
                       ui::mtWarning, {ui::mbOK});
    else
        ui::MessageDlg(inicio + QStringLiteral("de classificação fiscal: ") + classificacao, ui::mtWarning, {ui::mbOK});
    LimpaPisCofins();
    old_produto = QStringLiteral("0");
    // Rules 2 and 3 depend on the CFOP as well as the product, and here both remembered values go
    // back to 0, unlike in the refusal above.
    old_cfop = QStringLiteral("0");
    core::Abort();
}

// Decides what leaves the PIS and COFINS bases. The company's four flags hold unless the ICMS
// group has an exception, and then the group's four replace them all. It only fills deducoes and
// calculates nothing itself.
void TF_Nota_Avulsa_Detalhe_Item::CarregaDeducoesPisCofins()
{
    // Cleared first, so that if a query below fails no flags of an earlier product remain.
    deducoes = {};
    db::TDataSet* n = Cabecalho();
    const auto empresa = BuscaRegistroCampos(QStringLiteral("NORIX_FIS.EMPRESA"),
                                             QStringLiteral("DEDUZ_ICMS_PIS, DEDUZ_ICMS_COFINS, DEDUZ_FECP_BASE_PIS, DEDUZ_FECP_BASE_COFINS"),
                                             QStringLiteral("CODIGO_EMPRESA"), QString(),
                                             n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    // A company that is not found and any value other than 1, null included, both count as no
    // deduction.
    const auto flag = [](const auto& r, const char* c) { return r && r->ParamByName(QLatin1String(c))->Value().toInt() == 1; };
    const bool eIcmsPis = flag(empresa, "DEDUZ_ICMS_PIS"), eIcmsCofins = flag(empresa, "DEDUZ_ICMS_COFINS");
    const bool eFcpPis = flag(empresa, "DEDUZ_FECP_BASE_PIS"), eFcpCofins = flag(empresa, "DEDUZ_FECP_BASE_COFINS");
    // The group's item is chosen by the invoice's order category and the region of the customer's
    // state, through the products that share the material of the line's product. If any of these
    // finds no match there is no row, and the company's flags hold.
    auto g = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/ NVL(I.POSSUI_EXCECAO_BASE_PIS_COFINS, 0), NVL(I.DEDUZ_ICMS_BASE_PIS, 0),
       NVL(I.DEDUZ_ICMS_BASE_COFINS, 0), NVL(I.DEDUZ_FECP_BASE_PIS, 0), NVL(I.DEDUZ_FECP_BASE_COFINS, 0)
  FROM NORIX_VEN.PRODUTO PR
  JOIN NORIX_VEN.PRODUTO P ON P.CODIGO_MATERIAL = PR.CODIGO_MATERIAL
  JOIN NORIX_VEN.ITEM_GRUPO_ICMS I ON I.SEQUENCIAL_GRUPO_ICMS = P.ID_GRUPO_ICMS
 WHERE PR.CODIGO_PRODUTO = :PRODUTO AND I.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA
   AND I.DESTINO = (SELECT E.CODIGO_REGIAO_UF FROM NORIX_MAT.ESTADO E JOIN NORIX_FIN.CLIENTE C ON C.UF = E.UF
                     WHERE C.CODIGO_CLIENTE = :CLIENTE))"));
    g->ParamByName(QStringLiteral("PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    g->ParamByName(QStringLiteral("CATEGORIA"))->SetValue(n->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value());
    g->ParamByName(QStringLiteral("CLIENTE"))->SetValue(n->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
    g->Open();
    const bool excecao = !g->IsEmpty() && g->Fields(0)->AsInteger() == 1;
    // A row of 1, 1, 0, 0, 0 takes the ICMS out of the PIS base alone, even where the company also
    // deducts it for COFINS. With 0 in the first column the other four are ignored.
    if (excecao) {
        deducoes.icmsPis = g->Fields(1)->AsInteger() == 1;
        deducoes.icmsCofins = g->Fields(2)->AsInteger() == 1;
        deducoes.fcpPis = g->Fields(3)->AsInteger() == 1;
        deducoes.fcpCofins = g->Fields(4)->AsInteger() == 1;
    } else {
        deducoes.icmsPis = eIcmsPis;
        deducoes.icmsCofins = eIcmsCofins;
        deducoes.fcpPis = eFcpPis;
        deducoes.fcpCofins = eFcpCofins;
    }
}

void TF_Nota_Avulsa_Detalhe_Item::HabilitaBasesManuais()
{
    const QString situacao = Cabecalho()->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    // An empty SITUACAO counts as open just as D does; under any other value the boxes cannot be
    // clicked.
    const bool aberta = situacao.isEmpty() || situacao == QLatin1String("D");
    for (ui::TDBCheckBox* c : {chkLiberadaBaseICMS, chkLiberadaBasePIS, chkLiberadaBaseCofins, chkLiberadaBaseICMS2,
                               chkLiberadaBasePIS2, chkLiberadaBaseCofins2})
        c->SetEnabled(aberta);
    // These calls read Enabled, so they must come after the loop. On an invoice no longer open a
    // ticked box is still Checked, yet its base is not freed.
    LiberaBase(chkLiberadaBaseICMS, DBEdit51);
    LiberaBase(chkLiberadaBasePIS, DBEdt_BaseCalculoPIS);
    LiberaBase(chkLiberadaBaseCofins, DBEdt_BaseCalculoCOFINS);
    LiberaBase(chkLiberadaBaseICMS2, DBEdit19);
    LiberaBase(chkLiberadaBasePIS2, DBEdit31);
    LiberaBase(chkLiberadaBaseCofins2, DBEdit34);
}

// The box must be both ticked and enabled. The click handlers and HabilitaBasesManuais all come
// through here, so the rule is kept in one place.
void TF_Nota_Avulsa_Detalhe_Item::LiberaBase(ui::TDBCheckBox* caixa, ui::TDBEdit* base)
{
    Cor(base, caixa->Checked() && caixa->Enabled());
}

void TF_Nota_Avulsa_Detalhe_Item::chkLiberadaBaseICMSClick(core::TObject*)
{
    LiberaBase(chkLiberadaBaseICMS, DBEdit51);
}

void TF_Nota_Avulsa_Detalhe_Item::chkLiberadaBasePISClick(core::TObject*)
{
    LiberaBase(chkLiberadaBasePIS, DBEdt_BaseCalculoPIS);
}

void TF_Nota_Avulsa_Detalhe_Item::chkLiberadaBaseCofinsClick(core::TObject*)
{
    LiberaBase(chkLiberadaBaseCofins, DBEdt_BaseCalculoCOFINS);
}

// The boxes ending in 2 free edits of their own, DBEdit19, DBEdit31 and DBEdit34, not those of the
// boxes without the 2.
void TF_Nota_Avulsa_Detalhe_Item::chkLiberadaBaseICMS2Click(core::TObject*)
{
    LiberaBase(chkLiberadaBaseICMS2, DBEdit19);
}

void TF_Nota_Avulsa_Detalhe_Item::chkLiberadaBasePIS2Click(core::TObject*)
{
    LiberaBase(chkLiberadaBasePIS2, DBEdit31);
}

void TF_Nota_Avulsa_Detalhe_Item::chkLiberadaBaseCofins2Click(core::TObject*)
{
    LiberaBase(chkLiberadaBaseCofins2, DBEdit34);
}

void TF_Nota_Avulsa_Detalhe_Item::PageControlImpostosChange(core::TObject*)
{
    if (PageControlImpostos->ActivePage() == TabSheet2) {
        // Coming to this page brings its bases back in step with their boxes, by calling the click
        // handlers directly.
        chkLiberadaBasePISClick(chkLiberadaBasePIS);
        chkLiberadaBaseCofinsClick(chkLiberadaBaseCofins);
        Cor(DBEdt_ValorPIS, false);
        // Reads the state of the PIS value box after the call above, so COFINS follows PIS; with
        // the two lines swapped it would follow the older state.
        Cor(DBEdt_ValorCOFINS, DBEdt_ValorPIS->Enabled());
    }
    // On a complementary invoice a change of page recalculates nothing, so its values stay as they
    // are.
    if (v_nota_complementar == 0 && Editando())
        Recalcula();
}

// --- the separate PIS and COFINS pages of the complementary layout

void TF_Nota_Avulsa_Detalhe_Item::SituacaoSeparada(const char* campo, const char* descricao)
{
    // Unlike DBEdit43Exit, this fills the description of one tax only, copies nothing to the other
    // and does not recalculate.
    if (!Editando())
        return;
    // An unknown code shows no message here: the line's save refuses it.
    Atribui(descricao, BuscaValorCampo(QStringLiteral("NORIX_FIS.Situacao_Tributaria_pis_cofins"), QStringLiteral("Descricao"),
                                       QStringLiteral("Codigo_Situacao_pis_cofins"), QStringLiteral("operacao = 'S' "),
                                       Texto(campo)));
    // The check takes the line's four situations together, so all are handed over although only
    // one has changed.
    verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"), Texto("SITUACAO_TRIBUTARIA_PIS"),
                      Texto("SITUACAO_TRIBUTARIA_COFINS"));
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit29Exit(core::TObject*)
{
    SituacaoSeparada("SITUACAO_TRIBUTARIA_PIS", "DESCRICAO_SITUACAO_PIS");
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit40Exit(core::TObject*)
{
    SituacaoSeparada("SITUACAO_TRIBUTARIA_COFINS", "DESCRICAO_SITUACAO_COFINS");
}

void TF_Nota_Avulsa_Detalhe_Item::b_situacao_pisClick(core::TObject*)
{
    Foca(DBEdit29);
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral("SELECT /*PRG# 4489*/ CODIGO_SITUACAO_PIS_COFINS \"Situação Tributária\", DESCRICAO \"Descrição\" "
                       "FROM NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE OPERACAO = 'S' ORDER BY CODIGO_SITUACAO_PIS_COFINS"),
        1, false);
    if (Vazio(escolhido))
        return;
    // The edit has to begin before the code is set and DBEdit29Exit called, since that handler
    // does nothing outside an edit.
    if (!Editando())
        Linha()->Edit();
    Atribui("SITUACAO_TRIBUTARIA_PIS", escolhido.toString());
    DBEdit29Exit(DBEdit29);
}

// Goes the same way as b_situacao_pisClick, but the COFINS code is kept apart here and may differ
// from that of PIS.
void TF_Nota_Avulsa_Detalhe_Item::b_situacao_cofinsClick(core::TObject*)
{
    Foca(DBEdit40);
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral("SELECT /*PRG# 4489*/ CODIGO_SITUACAO_PIS_COFINS \"Situação Tributária\", DESCRICAO \"Descrição\" "
                       "FROM NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE OPERACAO = 'S' ORDER BY CODIGO_SITUACAO_PIS_COFINS"),
        1, false);
    if (Vazio(escolhido))
        return;
    if (!Editando())
        Linha()->Edit();
    Atribui("SITUACAO_TRIBUTARIA_COFINS", escolhido.toString());
    DBEdit40Exit(DBEdit40);
}

// The recalculation comes first and the value is then worked out from the base and rate it leaves,
// so this product is what stands in valor at the end. On a complementary invoice the recalculation
// is skipped and the base and rate are used as they stand.
void TF_Nota_Avulsa_Detalhe_Item::ValorSeparado(const char* base, const char* aliquota, const char* valor)
{
    if (v_nota_complementar == 0 && Editando())
        Recalcula();
    if (!Editando())
        return;
    // An emptied base or rate is stored as 0, so the line keeps a number and the value comes out
    // as 0.
    for (const char* c : {base, aliquota})
        if (Campo(c)->IsNull())
            Atribui(c, 0);
    // The rate is a percentage: a base of 200 at a rate of 1.5 gives 1.5 * 200 / 100 = 3. The
    // product is not rounded here.
    Atribui(valor, Numero(aliquota) * Numero(base) / 100);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit32Exit(core::TObject*)
{
    ValorSeparado("BASE_CALCULO_PIS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE");
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit35Exit(core::TObject*)
{
    ValorSeparado("BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE");
}

void TF_Nota_Avulsa_Detalhe_Item::pcImpostosComplementoChange(core::TObject*)
{
    ui::TTabSheet* p = pcImpostosComplemento->ActivePage();
    // On the PIS and COFINS pages the first box is the situation code, whose exit handler fills
    // the description. A page not listed gives nullptr.
    ui::TWinControl* primeiro = p == tsICMS      ? DBEdit47
                                : p == tsICMS_ST ? DBEdit22
                                : p == tsIPI     ? DBEdit48
                                : p == tsPIS     ? DBEdit29
                                : p == tsCOFINS  ? DBEdit40
                                                 : nullptr;
    Foca(primeiro);
}
