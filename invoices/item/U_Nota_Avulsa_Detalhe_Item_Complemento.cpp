// The item editor on a complementary invoice: a new line copies the tax settings of the referenced
// NF-e's line of the same product (or of its first line), then looks the copied codes up as the user
// typing them would (the IPI situation keeps the two digits of this system's IPI codes). The line is
// taxed on the invoice's own pages, where bases and values are typed as the complement needs them and
// PIS and COFINS are stated apart; the same page control holds the IVA page of a company of country
// 5860.
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"

using namespace nota_avulsa;

// Only builds the query; it stays closed until AbreImpostosNotaComplemento supplies the invoice
// id. The aliases are the names that CarregaImpostosNotaReferenciada reads, so an alias renamed
// here must be renamed in its list too.
void TF_Nota_Avulsa_Detalhe_Item::CriaComplemento()
{
    // LPAD restores leading zeros so the codes have a fixed width: an ICMS code stored as 60 comes
    // out as 060, a PIS code 1 as 01. The order by NUMERO_ITEM gives First() a defined meaning,
    // the lowest item of the referenced invoice.
    Q_ImpostosNotaComplemento = CriaQuery(this, QStringLiteral("Q_ImpostosNotaComplemento"), QStringLiteral(R"(SELECT /*PRG# 4489*/ IT.CODIGO_PRODUTO, IT.CFOP,
       LPAD(IT.CST_ICMS, 3, '0') CST_ICMS, IT.ALIQUOTA_ICMS, IT.MODALIDADE_BC MODALIDADE_ICMS, IT.REDUCAO_BC ALIQUOTA_REDUCAO,
       IT.MODALIDADE_BC_ST MODALIDADE_ICMS_ST, IT.ALIQUOTA_ICMS_ST, IT.REDUCAO_BC_ST ALIQUOTA_REDUCAO_ST,
       LPAD(IT.CST_IPI, 2, '0') CST_IPI, IT.ALIQUOTA_IPI, LPAD(IT.CST_PIS, 2, '0') CST_PIS,
       LPAD(IT.CST_COFINS, 2, '0') CST_COFINS, IT.ALIQUOTA_PIS, IT.ALIQUOTA_COFINS, IT.IVA_INCISO,
       IT.ALIQUOTA_ICMS_UF_DEST ALIQ_ICMS_INTERNA_UF_DESTINO, IT.PERCENTUAL_ICMS_INTER_PART, IT.ALIQ_INT_REDUCAO_DEST_DIFAL,
       IT.ALIQUOTA_ICMS_INTER, IT.ALIQUOTA_FCP_UF_DEST PERCENTUAL_COMBATE_POBREZA, IT.PERCENTUAL_DIFERIMENTO ICMS_DIFERIDO
  FROM NORIX_NFE.ITEM_NOTA IT
 WHERE IT.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY IT.NUMERO_ITEM)"));
}

void TF_Nota_Avulsa_Detalhe_Item::AbreImpostosNotaComplemento()
{
    // Closing first lets this be called on an open query as well: the rows of an earlier reference
    // are dropped and the new id takes effect at Open.
    Q_ImpostosNotaComplemento->Close();
    // The id is read from the header at this moment, so ID_NOTA_FISCAL_REFERENCIA has to be filled
    // before the query is opened.
    Q_ImpostosNotaComplemento->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))
        ->SetValue(Cabecalho()->FieldByName(QStringLiteral("ID_NOTA_FISCAL_REFERENCIA"))->Value());
    Q_ImpostosNotaComplemento->Open();
}

void TF_Nota_Avulsa_Detalhe_Item::CarregaImpostosNotaReferenciada(const QString& codigo_produto)
{
    db::TQuery* q = Q_ImpostosNotaComplemento;
    // Opened on first need and then kept for the following lines. A reference changed in the
    // header afterwards is not seen here until the query is closed or AbreImpostosNotaComplemento
    // runs again.
    if (!q->Active())
        AbreImpostosNotaComplemento();
    // A reference without items leaves the line as it is: nothing is copied and no code is looked
    // up.
    if (q->IsEmpty())
        return;
    // Leaves the cursor on the row to copy. With items 1 = A and 2 = B in the referenced invoice,
    // product B takes the taxes of item 2, while product C, which is not there, takes those of
    // item 1.
    if (!q->Locate(QStringLiteral("CODIGO_PRODUTO"), codigo_produto))
        q->First();
    // A line already stored keeps its own taxes.
    if (Linha()->State() != db::dsInsert)
        return;
    // Reads from the query's current row, so it depends on the cursor placed above; moving the
    // query between two assignments would mix the taxes of two items.
    const auto de = [&](const char* c) { return q->FieldByName(QLatin1String(c))->Value(); };
    Atribui("CODIGO_NATUREZA_OPERACAO", de("CFOP"));
    // Each pair is the line's column, then the query's alias. The names often differ: ICMS on the
    // line is a rate and takes ALIQUOTA_ICMS. Only codes, rates, modalities and percentages are
    // copied; no tax base or amount is in the list.
    for (const auto& [para, origem] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_SITUACAO_TRIBUTARIA", "CST_ICMS"},
             {"ICMS", "ALIQUOTA_ICMS"},
             {"REDUCAO_BASE_ICMS", "ALIQUOTA_REDUCAO"},
             {"MODALIDADE_ICMS", "MODALIDADE_ICMS"},
             {"ICMS_DIFERIDO", "ICMS_DIFERIDO"},
             {"MODALIDADE_ICMS_ST", "MODALIDADE_ICMS_ST"},
             {"ALIQUOTA_ICMS_ST", "ALIQUOTA_ICMS_ST"},
             {"REDUCAO_BASE_ICMS_ST", "ALIQUOTA_REDUCAO_ST"},
             {"SITUACAO_TRIBUTARIA_IPI", "CST_IPI"},
             {"IPI", "ALIQUOTA_IPI"},
             {"SITUACAO_TRIBUTARIA_PIS", "CST_PIS"},
             {"SITUACAO_TRIBUTARIA_COFINS", "CST_COFINS"},
             {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PIS"},
             {"ALIQUOTA_PERCENTUAL_COFINS", "ALIQUOTA_COFINS"},
             {"IVA_INCISO", "IVA_INCISO"},
             {"ALIQ_ICMS_INTERNA_UF_DESTINO", "ALIQ_ICMS_INTERNA_UF_DESTINO"},
             {"PERCENTUAL_ICMS_INTER_PART", "PERCENTUAL_ICMS_INTER_PART"},
             {"ALIQ_INT_REDUCAO_DEST_DIFAL", "ALIQ_INT_REDUCAO_DEST_DIFAL"},
             {"ALIQUOTA_ICMS_INTER", "ALIQUOTA_ICMS_INTER"},
             {"PERCENTUAL_COMBATE_POBREZA", "PERCENTUAL_COMBATE_POBREZA"}})
        Atribui(para, de(origem));
    // The codes copied are looked up, and refused, as typed ones are.
    if (tsImpostos->TabVisible()) {
        // The lookups start after the whole copy, so each handler finds the full set of codes on
        // the line. Which page is visible decides which edit is handed over as the sender.
        DBEdit15Exit(DBEdit15);
        DBEdit25Exit(DBEdit25);
        DBEdit18Exit(DBEdit18);
        DBEdit43Exit(DBEdit43);
    } else if (TabSheetComplemento->TabVisible()) {
        // DBEdit46, DBEdit47 and DBEdit48 share their exit handlers with the edits of tsImpostos,
        // as wired in CriaPaginasComplemento, so the handler names do not match the controls
        // passed here.
        DBEdit15Exit(DBEdit46);
        DBEdit25Exit(DBEdit47);
        DBEdit18Exit(DBEdit48);
        DBEdit29Exit(DBEdit29);
        DBEdit40Exit(DBEdit40);
        // The rubro sits on the same column as DBEdit47, so this checks the copied
        // CODIGO_SITUACAO_TRIBUTARIA against NORIX_FIS.Situacao_Tributaria. A code not found there
        // ends in core::Abort, after the fields have already been copied.
        edtRubroExit(edtRubro);
    }
}

// --- IVA mode

void TF_Nota_Avulsa_Detalhe_Item::CriaIva()
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    // The tax fields here are bound to the same item data source as the other complement pages.
    // Rubro and DBEdit47 are two views of one column, as are edtAliquota and DBEdit21, so a value
    // entered in one is the value of the other.
    db::TDataSource* f = detalhe_->DS_Item_Servico;
    // The containers come first because CriaPaginasComplemento puts controls on Panel1 and pages
    // into pcImpostosComplemento, and CriaDifalComplemento adds its page there as well. Called
    // before these lines, they would have no parent to build on.
    TabSheetComplemento = CriaAba(this, PageControl1, QStringLiteral("TabSheetComplemento"), QStringLiteral("Impostos"));
    Panel1 = CriaPainel(this, TabSheetComplemento, QStringLiteral("Panel1"), ui::alTop, 48);
    pcImpostosComplemento = CriaPaginas(this, TabSheetComplemento, QStringLiteral("pcImpostosComplemento"));
    CriaPaginasComplemento();
    tsIVA = CriaAba(this, pcImpostosComplemento, QStringLiteral("tsIVA"), QStringLiteral("IVA"));
    auto* grupo = CriaComponente<ui::TGroupBox>(this, tsIVA, QStringLiteral("GBIva"));
    grupo->SetCaption(QStringLiteral("IVA"));
    grupo->SetBounds(8, 8, 700, 120);
    const auto campo = [&](const char* nome, const char* coluna, const char* titulo, int left, int top, int width) {
        return CriaCampoRotulado<ui::TDBEdit>(this, grupo, QLatin1String(nome), QString::fromUtf8(titulo), f,
                                              QLatin1String(coluna), left, top, width);
    };
    edtRubro = campo("edtRubro", "CODIGO_SITUACAO_TRIBUTARIA", "Rubro", 8, 36, 70);
    btnRubro = CriaBotaoPesquisa(this, grupo, QStringLiteral("btnRubro"), 80, 36);
    txtRubro = CriaComponente<ui::TDBText>(this, grupo, QStringLiteral("txtRubro"));
    txtRubro->SetBounds(108, 39, 400, 17);
    txtRubro->SetDataSource(f);
    txtRubro->SetDataField(QStringLiteral("DESCRICAO_SITUACAO_TRIBUTARIA"));
    edtInciso = campo("edtInciso", "IVA_INCISO", "Inciso", 8, 84, 80);
    edtBaseCalculo = campo("edtBaseCalculo", "BASE_CALCULO_ICMS", "Base Cálculo", 96, 84, 110);
    edtAliquota = campo("edtAliquota", "ICMS", "Alíquota", 214, 84, 80);
    edtValorImposto = campo("edtValorImposto", "VALOR_ICMS_NFE", "Valor Imposto", 302, 84, 110);
    // Base and amount are shown but cannot be typed on the IVA page; the user enters the rubro,
    // the inciso and the rate.
    edtBaseCalculo->SetEnabled(false);
    edtValorImposto->SetEnabled(false);
    edtRubro->OnExit = ui::Method(this, &Self::edtRubroExit);
    edtRubro->OnKeyDown = ui::ClickOnF3(btnRubro, true);
    btnRubro->OnClick = ui::Method(this, &Self::btnRubroClick);
    // The rate uses the same exit handler as the rates of the ICMS, ICMS ST and IPI pages, so a
    // change to DBEdit1Exit also affects IVA lines.
    edtAliquota->OnExit = ui::Method(this, &Self::DBEdit1Exit);
    CriaDifalComplemento();
    // The page starts hidden, with its controls already built, so other methods can use their
    // pointers before it is ever shown.
    TabSheetComplemento->SetTabVisible(false);
}

// Switches both ways between the IVA layout and the ordinary one. It changes visibility only; the
// values on the line are left alone, including those of fields that disappear.
void TF_Nota_Avulsa_Detalhe_Item::ExibeAbaIVA(bool ativo)
{
    ivaAtivo = ativo;
    // This also changes what PaginaSimplificada answers: with tsImpostos hidden, EditNatureza
    // returns DBEdit46, and copied codes are looked up through the complement page.
    tsImpostos->SetTabVisible(!ativo);
    tsPatrimonio->SetTabVisible(!ativo);
    TabSheetNFSE->SetTabVisible(!ativo);
    // Passing false hides the complement page, even though the loop below makes its tax sub-pages
    // visible again. A complementary invoice without IVA therefore needs this page shown after
    // such a call.
    TabSheetComplemento->SetTabVisible(ativo);
    // The IVA group is all the tax an IVA line shows: no CFOP panel, no Brazilian sub-page.
    for (ui::TTabSheet* t : {tsICMS, tsICMS_ST, tsIPI, tsPIS, tsCOFINS, tsOutros})
        t->SetTabVisible(!ativo);
    tsIVA->SetTabVisible(ativo);
    Panel1->SetVisible(!ativo);
    if (ativo) {
        // DIFAL is only ever hidden here. Turning IVA off does not bring it back, so whatever
        // needs that page must show it itself.
        TabSheetDifal->SetTabVisible(false);
        // The sub-page that was active may just have been hidden, so the remaining one is selected
        // explicitly before the outer page is brought forward.
        pcImpostosComplemento->SetActivePage(tsIVA);
        PageControl1->SetActivePage(TabSheetComplemento);
    }
}

bool TF_Nota_Avulsa_Detalhe_Item::PaginaSimplificada() const
{
    // The mode is read from the tab itself, not from a flag. Code that shows or hides tsImpostos
    // changes this answer at once, so the tabs must be set before this is asked.
    return tsImpostos->TabVisible();
}

ui::TDBEdit* TF_Nota_Avulsa_Detalhe_Item::EditNatureza() const
{
    // Both edits show CODIGO_NATUREZA_OPERACAO; the choice only concerns which control is on the
    // page in use.
    return PaginaSimplificada() ? DBEdit15 : DBEdit46;
}

// --- the complementary invoice's own pages

void TF_Nota_Avulsa_Detalhe_Item::CriaPaginasComplemento()
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    db::TDataSource* f = detalhe_->DS_Item_Servico;
    const auto campo = [&](ui::TWinControl* pai, const char* nome, const char* coluna, const char* titulo, int left, int top,
                           int width) {
        // Titles go through fromUtf8 because several carry accents: read as Latin-1, the two bytes
        // of "í" in "Alíquota" would show as two characters. Component and column names are plain
        // ASCII, for which QLatin1String is enough.
        return CriaCampoRotulado<ui::TDBEdit>(this, pai, QLatin1String(nome), QString::fromUtf8(titulo), f,
                                              QLatin1String(coluna), left, top, width);
    };
    const auto texto = [&](ui::TWinControl* pai, const char* nome, const char* coluna, int left, int top, int width) {
        auto* t = CriaComponente<ui::TDBText>(this, pai, QLatin1String(nome));
        // The caller passes the top of the neighbouring edit, and the 3 pixels lower the text to
        // its line: an edit at 22 gets its description at 25.
        t->SetBounds(left, top + 3, width, 17);
        t->SetDataSource(f);
        t->SetDataField(QLatin1String(coluna));
        return t;
    };

    DBEdit46 = campo(Panel1, "DBEdit46", "CODIGO_NATUREZA_OPERACAO", "CFOP", 8, 20, 70);
    B_CFOPComplemento = CriaBotaoPesquisa(this, Panel1, QStringLiteral("B_CFOPComplemento"), 80, 20);
    DBTextNaturezaComplemento = texto(Panel1, "DBTextNaturezaComplemento", "DESCRICAO_NATUREZA_OPERACAO", 108, 20, 600);

    tsICMS = CriaAba(this, pcImpostosComplemento, QStringLiteral("tsICMS"), QStringLiteral("ICMS"));
    DBEdit47 = campo(tsICMS, "DBEdit47", "CODIGO_SITUACAO_TRIBUTARIA", "Situação Tributária", 8, 22, 70);
    SpeedButton8 = CriaBotaoPesquisa(this, tsICMS, QStringLiteral("SpeedButton8"), 80, 22);
    DBTextSituacaoComplemento = texto(tsICMS, "DBTextSituacaoComplemento", "DESCRICAO_SITUACAO_TRIBUTARIA", 108, 22, 600);
    DBEdit19 = campo(tsICMS, "DBEdit19", "BASE_CALCULO_ICMS", "Base Cálculo", 8, 64, 110);
    // Bound to its own column, BASE_ICMS_MANUAL, so the mark belongs to the line and not to the
    // screen. It stands right after the base edit, which ends at 8 + 110 = 118.
    chkLiberadaBaseICMS2 = CaixaBase(tsICMS, "chkLiberadaBaseICMS2", "BASE_ICMS_MANUAL", 120, 64);
    DBEdit30 = campo(tsICMS, "DBEdit30", "REDUCAO_BASE_ICMS", "Redução Base %", 146, 64, 90);
    DBEdit21 = campo(tsICMS, "DBEdit21", "ICMS", "Alíquota %", 244, 64, 80);
    DBEdit20 = campo(tsICMS, "DBEdit20", "VALOR_ICMS_NFE", "Valor ICMS", 332, 64, 110);
    // These labels are created one by one, not through campo, which returns only the edit. That
    // gives each label a member of its own, so it can be reached without a search by name.
    lblAliquotaDesoneracao = CriaLabel(this, tsICMS, QStringLiteral("lblAliquotaDesoneracao"),
                                       QStringLiteral("Alíquota Desoneração"), 8, 90);
    edtAliquotaDesoneracao = CriaDBEdit(this, tsICMS, QStringLiteral("edtAliquotaDesoneracao"), f,
                                        QStringLiteral("ALIQUOTA_DESONERACAO"), 8, 106, 90);
    lblPercentualDesoneracao = CriaLabel(this, tsICMS, QStringLiteral("lblPercentualDesoneracao"), QStringLiteral("%"), 102, 109);
    lblValorDesoneracao = CriaLabel(this, tsICMS, QStringLiteral("lblValorDesoneracao"), QStringLiteral("Valor Desoneração"),
                                    146, 90);
    edtValorDesoneracao = CriaDBEdit(this, tsICMS, QStringLiteral("edtValorDesoneracao"), f,
                                     QStringLiteral("VALOR_DESONERACAO"), 146, 106, 110);

    tsICMS_ST = CriaAba(this, pcImpostosComplemento, QStringLiteral("tsICMS_ST"), QStringLiteral("ICMS ST"));
    DBEdit22 = campo(tsICMS_ST, "DBEdit22", "BASE_CALCULO_ICMS_ST", "Base Cálculo", 8, 22, 110);
    DBEdit42 = campo(tsICMS_ST, "DBEdit42", "REDUCAO_BASE_ICMS_ST", "Redução %", 126, 22, 80);
    DBEdit41 = campo(tsICMS_ST, "DBEdit41", "ALIQUOTA_ICMS_ST", "Alíquota %", 214, 22, 80);
    DBEdit23 = campo(tsICMS_ST, "DBEdit23", "VALOR_ICMS_ST", "Valor ICMS ST", 302, 22, 110);
    cxBaseICMS = CriaComponente<ui::TDBRadioGroup>(this, tsICMS_ST, QStringLiteral("cxBaseICMS"));
    cxBaseICMS->SetCaption(QStringLiteral("Base por Pauta"));
    cxBaseICMS->SetBounds(420, 4, 150, 40);
    cxBaseICMS->SetColumns(2);
    cxBaseICMS->Items()->Add(QStringLiteral("Sim"));
    cxBaseICMS->Items()->Add(QStringLiteral("Não"));
    // Values pair with Items by position: Sim stores 1 and Não stores 3. The two lists must keep
    // the same order and length. A copied MODALIDADE_ICMS_ST with another value matches neither
    // button.
    cxBaseICMS->Values()->Add(QStringLiteral("1"));
    cxBaseICMS->Values()->Add(QStringLiteral("3"));
    cxBaseICMS->SetDataSource(f);
    cxBaseICMS->SetDataField(QStringLiteral("MODALIDADE_ICMS_ST"));

    tsIPI = CriaAba(this, pcImpostosComplemento, QStringLiteral("tsIPI"), QStringLiteral("IPI"));
    DBEdit48 = campo(tsIPI, "DBEdit48", "SITUACAO_TRIBUTARIA_IPI", "Situação Tributária IPI", 8, 22, 70);
    SpeedButton9 = CriaBotaoPesquisa(this, tsIPI, QStringLiteral("SpeedButton9"), 80, 22);
    DBTextSituacaoIpiComplemento = texto(tsIPI, "DBTextSituacaoIpiComplemento", "DESCRICAO_SITUACAO_IPI", 108, 22, 600);
    DBEdit37 = campo(tsIPI, "DBEdit37", "BASE_CALCULO_IPI", "Base Cálculo", 8, 64, 110);
    DBEdit38 = campo(tsIPI, "DBEdit38", "IPI", "Alíquota %", 126, 64, 80);
    DBEdit39 = campo(tsIPI, "DBEdit39", "IPI_VALOR", "Valor IPI", 214, 64, 110);

    // Builds the page for PIS or COFINS with one layout, so a change of position here moves both.
    // The parameters are all plain strings, mostly a component name followed by its column; two
    // swapped arguments would still compile and bind a control to the wrong field.
    const auto pisCofins = [&](const char* pagina, const char* titulo, const char* situacao, const char* colSituacao,
                               const char* botao, const char* descricao, const char* colDescricao, const char* base,
                               const char* colBase, const char* caixa, const char* colCaixa, const char* aliquota,
                               const char* colAliquota, const char* valor, const char* colValor) {
        // Unlike campo, the title is read as Latin-1 here, which holds for "PIS" and "COFINS"; a
        // title with an accent would need fromUtf8.
        ui::TTabSheet* t = CriaAba(this, pcImpostosComplemento, QLatin1String(pagina), QLatin1String(titulo));
        // The initializer fills the members in their order of declaration. The four edits have one
        // type, so reordering them without reordering the calls below would silently swap, for
        // example, base and rate.
        struct {
            ui::TTabSheet* pagina;
            ui::TDBEdit *situacao, *base, *aliquota, *valor;
            ui::TSpeedButton* botao;
            ui::TDBText* descricao;
            ui::TDBCheckBox* caixa;
        } r{t,
            campo(t, situacao, colSituacao, "Situação Tributária", 8, 22, 70),
            campo(t, base, colBase, "Base Cálculo", 8, 64, 110),
            campo(t, aliquota, colAliquota, "Alíquota %", 146, 64, 80),
            campo(t, valor, colValor, "Valor", 234, 64, 110),
            CriaBotaoPesquisa(this, t, QLatin1String(botao), 80, 22),
            texto(t, descricao, colDescricao, 108, 22, 600),
            CaixaBase(t, caixa, colCaixa, 120, 64)};
        return r;
    };
    const auto pis = pisCofins("tsPIS", "PIS", "DBEdit29", "SITUACAO_TRIBUTARIA_PIS", "b_situacao_pis", "DBTextPis",
                               "DESCRICAO_SITUACAO_PIS", "DBEdit31", "BASE_CALCULO_PIS", "chkLiberadaBasePIS2", "BASE_PIS_MANUAL",
                               "DBEdit32", "ALIQUOTA_PERCENTUAL_PIS", "DBEdit33", "VALOR_PIS_NFE");
    // The struct is local to this method, so its pointers are copied into the form's members,
    // which the wiring below and the code lookup after a copy rely on.
    tsPIS = pis.pagina;
    DBEdit29 = pis.situacao;
    DBEdit31 = pis.base;
    DBEdit32 = pis.aliquota;
    DBEdit33 = pis.valor;
    b_situacao_pis = pis.botao;
    DBTextPis = pis.descricao;
    chkLiberadaBasePIS2 = pis.caixa;
    const auto cofins = pisCofins("tsCOFINS", "COFINS", "DBEdit40", "SITUACAO_TRIBUTARIA_COFINS", "b_situacao_cofins",
                                  "DBTextCofins", "DESCRICAO_SITUACAO_COFINS", "DBEdit34", "BASE_CALCULO_COFINS",
                                  "chkLiberadaBaseCofins2", "BASE_COFINS_MANUAL", "DBEdit35", "ALIQUOTA_PERCENTUAL_COFINS",
                                  "DBEdit36", "VALOR_COFINS_NFE");
    tsCOFINS = cofins.pagina;
    DBEdit40 = cofins.situacao;
    DBEdit34 = cofins.base;
    DBEdit35 = cofins.aliquota;
    DBEdit36 = cofins.valor;
    b_situacao_cofins = cofins.botao;
    DBTextCofins = cofins.descricao;
    chkLiberadaBaseCofins2 = cofins.caixa;

    // None of the three edits here gets an exit handler of its own; a change in them is picked up
    // by the exit of the whole page control, wired below.
    tsOutros = CriaAba(this, pcImpostosComplemento, QStringLiteral("tsOutros"), QStringLiteral("OUTROS"));
    edtINSSComplemento = campo(tsOutros, "edtINSSComplemento", "INSS", "INSS %", 8, 22, 80);
    edtIRRFComplemento = campo(tsOutros, "edtIRRFComplemento", "IRRF", "IRRF %", 96, 22, 80);
    edtISSComplemento = campo(tsOutros, "edtISSComplemento", "ISS", "ISS %", 184, 22, 80);

    // The CFOP, ICMS and IPI controls reuse handlers named after the edits and buttons of the
    // other page. A change in one of those handlers therefore has to suit both layouts, whose
    // edits write to the same line.
    DBEdit46->OnEnter = ui::Method(this, &Self::DBEdit15Enter);
    DBEdit46->OnExit = ui::Method(this, &Self::DBEdit15Exit);
    DBEdit46->OnKeyDown = ui::ClickOnF3(B_CFOPComplemento, true);
    B_CFOPComplemento->OnClick = ui::Method(this, &Self::b_NaturezaOperacaoClick);
    DBEdit47->OnEnter = ui::Method(this, &Self::DBEdit25Enter);
    DBEdit47->OnExit = ui::Method(this, &Self::DBEdit25Exit);
    DBEdit47->OnKeyDown = ui::ClickOnF3(SpeedButton8, true);
    SpeedButton8->OnClick = ui::Method(this, &Self::b_situacaoClick);
    DBEdit48->OnExit = ui::Method(this, &Self::DBEdit18Exit);
    DBEdit48->OnKeyDown = ui::ClickOnF3(SpeedButton9, true);
    SpeedButton9->OnClick = ui::Method(this, &Self::SpeedButton4Click);
    DBEdit29->OnExit = ui::Method(this, &Self::DBEdit29Exit);
    DBEdit29->OnKeyDown = ui::ClickOnF3(b_situacao_pis, true);
    b_situacao_pis->OnClick = ui::Method(this, &Self::b_situacao_pisClick);
    DBEdit40->OnExit = ui::Method(this, &Self::DBEdit40Exit);
    DBEdit40->OnKeyDown = ui::ClickOnF3(b_situacao_cofins, true);
    b_situacao_cofins->OnClick = ui::Method(this, &Self::b_situacao_cofinsClick);
    // Base and rate share one handler because the amount depends on both: leaving either one runs
    // the same step. COFINS follows the same pattern below.
    for (ui::TDBEdit* e : {DBEdit31, DBEdit32})
        e->OnExit = ui::Method(this, &Self::DBEdit32Exit);
    for (ui::TDBEdit* e : {DBEdit34, DBEdit35})
        e->OnExit = ui::Method(this, &Self::DBEdit35Exit);
    // DBEdit19 and DBEdit30 are left out of this list, since the ICMS base and its reduction have
    // handlers of their own, set below.
    for (ui::TDBEdit* e : {DBEdit21, DBEdit41, DBEdit42, DBEdit38})
        e->OnExit = ui::Method(this, &Self::DBEdit1Exit);
    // Runs when focus leaves the page control as a whole, which covers edits without their own
    // exit handler, such as DBEdit22 or the INSS, IRRF and ISS rates.
    pcImpostosComplemento->OnExit = ui::Method(this, &Self::DBEdit1Exit);
    pcImpostosComplemento->OnChange = ui::Method(this, &Self::pcImpostosComplementoChange);
    DBEdit19->OnExit = ui::Method(this, &Self::DBEdit19Exit);
    DBEdit30->OnEnter = ui::Method(this, &Self::DBEdit30Enter);
    DBEdit30->OnExit = ui::Method(this, &Self::DBEdit30Exit);
    edtAliquotaDesoneracao->OnEnter = ui::Method(this, &Self::edtAliquotaDesoneracaoEnter);
    edtAliquotaDesoneracao->OnExit = ui::Method(this, &Self::edtAliquotaDesoneracaoExit);
    chkLiberadaBaseICMS2->OnClick = ui::Method(this, &Self::chkLiberadaBaseICMS2Click);
    chkLiberadaBasePIS2->OnClick = ui::Method(this, &Self::chkLiberadaBasePIS2Click);
    chkLiberadaBaseCofins2->OnClick = ui::Method(this, &Self::chkLiberadaBaseCofins2Click);
}

void TF_Nota_Avulsa_Detalhe_Item::CriaDifalComplemento()
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    // Called from CriaIva after the IVA page, which makes DIFAL the last tab of
    // pcImpostosComplemento.
    db::TDataSource* f = detalhe_->DS_Item_Servico;
    TabSheetDifal = CriaAba(this, pcImpostosComplemento, QStringLiteral("TabSheetDifal"), QStringLiteral("DIFAL"));
    const auto campo = [&](const char* nome, const char* coluna, const char* titulo, int left, int top, int width) {
        return CriaCampoRotulado<ui::TDBEdit>(this, TabSheetDifal, QLatin1String(nome), QString::fromUtf8(titulo), f,
                                              QLatin1String(coluna), left, top, width);
    };
    DB_BaseCalcUFTermino = campo("DB_BaseCalcUFTermino", "BASE_CALCULO_ICMS_UF_DESTINO", "Base Calc. UF Término", 8, 22, 120);
    Db_AliquotaUFTermino = campo("Db_AliquotaUFTermino", "ALIQ_ICMS_INTERNA_UF_DESTINO", "Alíquota UF Término", 140, 22, 110);
    DB_AliquotaReducaoUFTermino = campo("DB_AliquotaReducaoUFTermino", "ALIQ_INT_REDUCAO_DEST_DIFAL",
                                        "Alíquota Redução UF Término", 262, 22, 160);
    DB_AliquotaInterEstadual = campo("DB_AliquotaInterEstadual", "ALIQUOTA_ICMS_INTER", "Alíquota InterEstadual", 434, 22, 110);
    // The interstate rate is the line's ICMS rate: neither shown nor typed.
    DB_AliquotaInterEstadual->SetVisible(false);
    // Hiding the edit does not cut its binding: ALIQUOTA_ICMS_INTER is still a column of the line,
    // and is filled by the copy from the referenced invoice.
    DB_AliquotaInterEstadual->SetEnabled(false);
    // campo returns the edit and not its label, so the label is found by name, "Lb_" plus the name
    // of the edit. Renaming the edit without this string would leave a caption standing over an
    // empty space.
    if (auto* l = Find<ui::TLabel>(QStringLiteral("Lb_DB_AliquotaInterEstadual")))
        l->SetVisible(false);
    DB_PercentualPartilha = campo("DB_PercentualPartilha", "PERCENTUAL_ICMS_INTER_PART", "Percentual Partilha", 8, 64, 120);
    DB_PercentualCombatePobreza = campo("DB_PercentualCombatePobreza", "PERCENTUAL_COMBATE_POBREZA",
                                        "Percentual Combate Pobreza", 140, 64, 160);
    DB_ValorICMSTermino = campo("DB_ValorICMSTermino", "VALOR_ICMS_INTER_UF_DESTINO", "Valor ICMS Término", 8, 106, 120);
    DB_ValorICMSInicio = campo("DB_ValorICMSInicio", "VALOR_ICMS_INTER_UF_REM", "Valor ICMS Início", 140, 106, 120);
    DB_ValorCombatePobreza = campo("DB_ValorCombatePobreza", "VALOR_COMBATE_POBREZA", "Valor Combate Pobreza", 272, 106, 140);
    btnCalculoDifal2 = CriaSpeedButton(this, TabSheetDifal, QStringLiteral("btnCalculoDifal2"), QStringLiteral("Calcular"), 434,
                                       104, 90);
    // The handler is named after another button, btnCalculoDifal1; both start the same
    // calculation.
    btnCalculoDifal2->OnClick = ui::Method(this, &Self::btnCalculoDifal1Click);
    // Puts the cursor on the first base each time the page appears.
    TabSheetDifal->OnShow = [this](core::TObject*) { Foca(DB_BaseCalcUFTermino); };
    TabSheetDifal->SetTabVisible(false);
}

void TF_Nota_Avulsa_Detalhe_Item::btnRubroClick(core::TObject*)
{
    Foca(edtRubro);
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral("SELECT /*PRG# 4489*/ Codigo_Situacao_Tributaria \"Situação Tributária\", Descricao \"Descrição\" "
                       "FROM NORIX_FIS.Situacao_Tributaria ORDER BY Codigo_Situacao_Tributaria"),
        1, false);
    // Nothing chosen: the method returns before Edit, so closing the search does not put a browsed
    // line into edit state.
    if (Vazio(escolhido))
        return;
    // Needed before the assignment, and also for the call below, since edtRubroExit returns at
    // once on a line that is not being edited.
    if (!Editando())
        Linha()->Edit();
    Atribui("CODIGO_SITUACAO_TRIBUTARIA", escolhido.toString());
    // Writing the field from code does not fire the edit's exit event, so the handler is called
    // directly to fill the description and check the situation codes.
    edtRubroExit(edtRubro);
}

void TF_Nota_Avulsa_Detalhe_Item::edtRubroExit(core::TObject*)
{
    // Passing through the field while only browsing must neither query the database nor write to
    // the line.
    if (!Editando())
        return;
    // A blank rubro is accepted, spaces included. Its description is cleared so that the text of
    // the previous code does not remain, and verifica_situacao is not called.
    if (Texto("CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty()) {
        Campo("DESCRICAO_SITUACAO_TRIBUTARIA")->Clear();
        return;
    }
    const QVariant descricao =
        U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIS.Situacao_Tributaria"), QStringLiteral("Descricao"),
                                 QStringLiteral("Codigo_Situacao_Tributaria"), QString(), Texto("CODIGO_SITUACAO_TRIBUTARIA"));
    // Abort comes last because nothing after it runs: the description must be cleared and the
    // focus returned first. The refused code itself stays in the field to be corrected. When the
    // caller is btnRubroClick or CarregaImpostosNotaReferenciada, the abort ends that method too.
    if (Vazio(descricao)) {
        ui::MessageDlg(QStringLiteral("Rubro inválido ou não cadastrado!"), ui::mtWarning, {ui::mbOK});
        Campo("DESCRICAO_SITUACAO_TRIBUTARIA")->Clear();
        Foca(edtRubro);
        core::Abort();
    }
    Atribui("DESCRICAO_SITUACAO_TRIBUTARIA", descricao);
    // Reached only with a code that exists. The IPI, PIS and COFINS codes are passed as they stand
    // on the line, even in the IVA layout, where their pages are hidden.
    verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"), Texto("SITUACAO_TRIBUTARIA_PIS"),
                      Texto("SITUACAO_TRIBUTARIA_COFINS"));
}
