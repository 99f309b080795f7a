/*
 * Asks for the accounts, cost objects, billing kind, due dates and notes of the payable and
 * receivable titles of the bill on the list's current row. FormShow reads the chart setting, fills
 * the fields from the company's freight parameters, lets the cargo nature overwrite and lock some
 * of them, then runs the exit rules by hand and picks the panels from the three flags. From then
 * on the exit rules check each code typed or searched, and an account's rule may fill, clear or
 * lock the cost object of its side, reached through pagar_ and receber_. The answers go back to
 * the list's own members in B_OKClick.
 */
#include "freight/U_Fretes_CTRC_Titulo.h"

#include <cmath>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "freight/U_Fretes_CTRC.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"

using namespace U_NORIX;

// Builds the controls in code and wires them; no data is read here. The lists of pointers near the
// end copy the controls' addresses, so they have to come after the controls are created. The flags
// are kept for FormShow, which decides the visible panels from them.
TF_Fretes_CTRC_Titulo::TF_Fretes_CTRC_Titulo(core::TComponent* owner, TF_Fretes_CTRC* lista, bool C, bool T, bool G)
    : TFilter(owner), lista_(lista), C_(C), T_(T), G_(G)
{
    SetName(QStringLiteral("F_Fretes_CTRC_Titulo"));
    SetCaption(QStringLiteral("Informações para o Título"));
    SetClientWidth(520);
    SetClientHeight(399);
    // Makes an edit with its label 16 pixels above it and returns the edit alone. The label gets
    // the edit's name with "Lb_" in front, which is the one way to reach it later.
    const auto edit = [&](ui::TWinControl* pai, const char* nome, const char* rotulo, int y) {
        CriaLabel(this, pai, QStringLiteral("Lb_") + QString::fromLatin1(nome), QString::fromUtf8(rotulo), 8, y - 16);
        auto* e = CriaComponente<ui::TEdit>(this, pai, QString::fromLatin1(nome));
        e->SetBounds(8, y, 90, 21);
        return e;
    };
    const auto botao = [&](ui::TWinControl* pai, const char* nome, int y) {
        return CriaBotaoPesquisa(this, pai, QString::fromLatin1(nome), 100, y);
    };
    Panel1 = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("Panel1"));
    Panel1->SetCaption(QStringLiteral("Título a Pagar"));
    Panel1->SetAlign(ui::alTop);
    Panel1->SetHeight(170);
    Edit5 = edit(Panel1, "Edit5", "Conta Contábil", 32);
    SpeedButton4 = botao(Panel1, "SpeedButton4", 32);
    LabelEmpenhoPagar = CriaLabel(this, Panel1, QStringLiteral("LabelEmpenhoPagar"), QString(), 126, 34);
    Edit1 = edit(Panel1, "Edit1", "Objeto de Custo", 72);
    SpeedButton17 = botao(Panel1, "SpeedButton17", 72);
    LabelObjetoPagar = CriaLabel(this, Panel1, QStringLiteral("LabelObjetoPagar"), QString(), 126, 74);
    CriaLabel(this, Panel1, QStringLiteral("Lb_Memo1"), QStringLiteral("Observação"), 8, 96);
    Memo1 = CriaComponente<ui::TMemo>(this, Panel1, QStringLiteral("Memo1"));
    Memo1->SetBounds(8, 112, 380, 50);
    Memo1->SetMaxLength(1024);
    LabelVencimentoPagar = CriaLabel(this, Panel1, QStringLiteral("LabelVencimentoPagar"), QStringLiteral("Vencimento"), 400, 96);
    Vencimento_Pagar = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("Vencimento_Pagar"), 400, 112, 100);

    // Panel2 fills what Panel1 leaves at the top, so hiding Panel1 in FormShow moves the
    // receivable fields up without repositioning them.
    Panel2 = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("Panel2"));
    Panel2->SetCaption(QStringLiteral("Título a Receber"));
    Panel2->SetAlign(ui::alClient);
    Edit4 = edit(Panel2, "Edit4", "Conta Contábil", 32);
    // Fetched by the name the helper gave it, since FormShow changes this caption with the chart
    // in use. Renaming Edit4 or the "Lb_" prefix breaks the lookup.
    LabelContaReceber = Find<ui::TLabel>(QStringLiteral("Lb_Edit4"));
    SpeedButton3 = botao(Panel2, "SpeedButton3", 32);
    LabelEmpenhoReceber = CriaLabel(this, Panel2, QStringLiteral("LabelEmpenhoReceber"), QString(), 126, 34);
    Edit2 = edit(Panel2, "Edit2", "Objeto de Custo", 72);
    SpeedButton1 = botao(Panel2, "SpeedButton1", 72);
    LabelObjetoReceber = CriaLabel(this, Panel2, QStringLiteral("LabelObjetoReceber"), QString(), 126, 74);
    Edit3 = edit(Panel2, "Edit3", "Espécie Cobrança", 112);
    SpeedButton2 = botao(Panel2, "SpeedButton2", 112);
    LabelEspecie = CriaLabel(this, Panel2, QStringLiteral("LabelEspecie"), QString(), 126, 114);
    CriaLabel(this, Panel2, QStringLiteral("Lb_Vencimento_Receber"), QStringLiteral("Vencimento"), 400, 96);
    Vencimento_Receber = CriaDateEdit<ui::TDateEdit>(this, Panel2, QStringLiteral("Vencimento_Receber"), 400, 112, 100);
    CriaLabel(this, Panel2, QStringLiteral("Lb_Memo2"), QStringLiteral("Observação"), 8, 136);
    Memo2 = CriaComponente<ui::TMemo>(this, Panel2, QStringLiteral("Memo2"));
    Memo2->SetBounds(8, 152, 380, 50);
    Memo2->SetMaxLength(1024);

    Edit1->OnExit = [this](core::TObject*) { ObjetoExit(Edit1, LabelObjetoPagar); };
    Edit2->OnExit = [this](core::TObject*) { ObjetoExit(Edit2, LabelObjetoReceber); };
    Edit3->OnExit = ui::Method(this, &TF_Fretes_CTRC_Titulo::EspecieExit);
    Edit4->OnExit = [this](core::TObject*) { EmpenhoExit(Edit4, LabelEmpenhoReceber); };
    Edit5->OnExit = [this](core::TObject*) { EmpenhoExit(Edit5, LabelEmpenhoPagar); };
    Vencimento_Pagar->OnExit = [this](core::TObject*) { VencimentoExit(Vencimento_Pagar); };
    Vencimento_Receber->OnExit = [this](core::TObject*) { VencimentoExit(Vencimento_Receber); };
    // Each side groups its account, cost object, search button and captions, so the account rules
    // are written once for both. The last value, objetoFixo, starts false and is set at each show
    // from the cargo nature.
    pagar_ = {Edit5, LabelEmpenhoPagar, Edit1, SpeedButton17, LabelObjetoPagar, false};
    receber_ = {Edit4, LabelEmpenhoReceber, Edit2, SpeedButton1, LabelObjetoReceber, false};
    SpeedButton17->OnClick = [this](core::TObject*) { PesquisaObjeto(true); };
    SpeedButton1->OnClick = [this](core::TObject*) { PesquisaObjeto(false); };
    SpeedButton4->OnClick = [this](core::TObject*) { PesquisaConta(Edit5); };
    SpeedButton3->OnClick = [this](core::TObject*) { PesquisaConta(Edit4); };
    SpeedButton2->OnClick = [this](core::TObject*) {
        Guarda(Edit3, F_PesquisaGlobal2->Open(QStringLiteral(R"(SELECT ID_ESPECIE_COBRANCA "Código", DESCRICAO "Descrição"
  FROM NORIX_FIN.ESPECIE_COBRANCA ORDER BY 1)"), 1, 2, 2, pgWordSearch));
    };
    // Pairs each code field with its own search button, so F3 in the field does the same as a
    // click on the button.
    const std::pair<ui::TEdit*, ui::TSpeedButton*> pesquisas[] = {
        {Edit5, SpeedButton4}, {Edit1, SpeedButton17}, {Edit4, SpeedButton3}, {Edit2, SpeedButton1}, {Edit3, SpeedButton2}};
    for (auto [e, b] : pesquisas)
        e->OnKeyDown = ui::ClickOnF3(b, true);
    OnShow = ui::Method(this, &TF_Fretes_CTRC_Titulo::FormShow);
}

// Stores a search's choice as if the user had typed it and left the field. An invalid or null
// choice means nothing was picked and keeps the old text. The exit handler is called directly so
// that the description, and for accounts the cost object rule, follow the new code at once.
void TF_Fretes_CTRC_Titulo::Guarda(ui::TEdit* edit, const QVariant& escolhido)
{
    if (!escolhido.isValid() || escolhido.isNull())
        return;
    edit->SetText(escolhido.toString());
    if (edit->OnExit)
        edit->OnExit(edit);
}

void TF_Fretes_CTRC_Titulo::PesquisaConta(ui::TEdit* edit)
{
    // Active financial accounts of the revenue groups; under the unified chart only those that are
    // a leaf accounting account of the company or of the company it is a branch of.
    QString sql = QStringLiteral(R"(SELECT E.DESCRICAO "Descrição", E.CODIGO_EMPENHO "Código"
  FROM NORIX_GER.EMPENHO E JOIN NORIX_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO
 WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN ('R', 'I'))");
    // The same condition guards this clause and the binding of EMPRESA below: the parameter exists
    // in the text only when the clause was added. One binding serves both places where it appears.
    if (plano_contas_unificado == 1)
        sql += QStringLiteral(R"(
   AND E.CODIGO_EMPENHO IN (SELECT C.CONTA FROM NORIX_FIS.CONTA_CONTABIL C
                             WHERE NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0
                               AND (C.CODIGO_EMPRESA = :EMPRESA
                                    OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                                             WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))))");
    sql += QStringLiteral("\n ORDER BY 2");
    // The first number picks the column returned. Here the code is second, after the description,
    // so it is 2; the searches that select the code first pass 1. Changing the order of the
    // selected columns means changing these numbers too.
    Guarda(edit, F_PesquisaGlobal2->Open(sql, 2, 1, 2, pgWordSearch, [this](db::TQuery& q) {
               if (plano_contas_unificado == 1)
                   q.ParamByName(QStringLiteral("EMPRESA"))->SetValue(lista_->EmpresaEscolhida());
           }));
}

// Searches the cost objects for one side. Under the unified chart the account's rule is applied
// again first, then the account is read to see which objects are linked to it. Otherwise the map
// stays empty and the search offers every active object.
void TF_Fretes_CTRC_Titulo::PesquisaObjeto(bool pagar)
{
    Lado& l = lado(pagar);
    QVariantMap conta;
    if (plano_contas_unificado == 1) {
        verifica_conta_contabil(pagar);
        conta = ContaContabil(l.conta->Text().trimmed());
    }
    // With more than one object linked to the account, only those.
    const bool ligados = conta.value(QStringLiteral("POSSUI_OBJETO_CUSTO")).toInt() > 1;
    QString sql = QStringLiteral(R"(SELECT O.CODIGO_OBJETO_CUSTO "Código", O.DESCRICAO "Descrição"
  FROM NORIX_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1)");
    if (ligados)
        sql += QStringLiteral(R"(
   AND O.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO X
                                  JOIN NORIX_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = X.CODIGO_CONTA_CONTABIL
                                 WHERE X.CODIGO_CONTA_CONTABIL = :CONTA_CONTABIL AND C.CONTA = :CONTA))");
    sql += QStringLiteral("\n ORDER BY 1");
    // The lambda holds the local map and flag by reference, so it must run before this method
    // returns. Both parameters are missing from the text when the link clause was not added, hence
    // the early return.
    Guarda(l.objeto, F_PesquisaGlobal2->Open(sql, 1, 2, 2, pgWordSearch, [&](db::TQuery& q) {
               if (!ligados)
                   return;
               q.ParamByName(QStringLiteral("CONTA_CONTABIL"))->SetValue(conta.value(QStringLiteral("CODIGO_CONTA_CONTABIL")));
               q.ParamByName(QStringLiteral("CONTA"))->SetAsString(conta.value(QStringLiteral("CONTA")).toString());
           }));
}

// Returns the leaf accounting account behind a financial account as a map keyed by column name, or
// an empty map when the company has none. The values are copied because the query is freed on
// return. CODIGO_OBJETO_CUSTO is filled when exactly one object is linked: with 2 links it is null
// and the count says 2.
QVariantMap TF_Fretes_CTRC_Titulo::ContaContabil(const QString& conta)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ContaContabil"), QStringLiteral(
        R"(SELECT C.POSSUI_CENTRO_CUSTO,
       (SELECT COUNT(*) FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO X
         WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,
       (SELECT CASE WHEN COUNT(*) = 1 THEN MIN(X.CODIGO_OBJETO_CUSTO) END FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO X
         WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) CODIGO_OBJETO_CUSTO,
       C.CODIGO_CONTA_CONTABIL, C.CONTA
  FROM NORIX_GER.EMPENHO E JOIN NORIX_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO
 WHERE E.CODIGO_EMPENHO = :CONTA
   AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0
   AND (C.CODIGO_EMPRESA = :EMPRESA
        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA)))")));
    // The account's text is bound as it stands: codes with dots are accounts too.
    q->ParamByName(QStringLiteral("CONTA"))->SetAsString(conta);
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(lista_->EmpresaEscolhida());
    q->Open();
    QVariantMap m;
    if (!q->IsEmpty())
        for (int i = 0; i < q->FieldCount(); ++i)
            m.insert(q->Fields(i)->FieldName(), q->Fields(i)->Value());
    return m;
}

// Decides who controls the cost object of a side once its account is known. With cost centre 1 and
// 1 linked object, that object is filled in and locked. With cost centre 0 the object is emptied
// and locked. In the other cases, such as cost centre 1 with 3 objects, the current text stays and
// the user may choose.
void TF_Fretes_CTRC_Titulo::verifica_conta_contabil(bool pagar)
{
    Lado& l = lado(pagar);
    // An object set by the cargo nature outranks the account, so neither its text nor its locked
    // state is touched.
    if (l.objetoFixo)
        return;
    const QVariantMap c = ContaContabil(l.conta->Text().trimmed());
    // A null value or an account not found reads as 0, so it falls in the branch that empties and
    // locks the object.
    const int centro = c.value(QStringLiteral("POSSUI_CENTRO_CUSTO")).toInt();
    const int objetos = c.value(QStringLiteral("POSSUI_OBJETO_CUSTO")).toInt();
    bool livre = false;
    if (centro == 1 && objetos == 1) {
        const QVariant codigo = c.value(QStringLiteral("CODIGO_OBJETO_CUSTO"));
        l.objeto->SetText(codigo.toString());
        l.descricaoObjeto->SetCaption(BuscaValorCampo(QStringLiteral("NORIX_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                                      QStringLiteral("CODIGO_OBJETO_CUSTO"), QString(), codigo)
                                          .toString());
    } else if (centro == 0) {
        l.objeto->SetText(QString());
        l.descricaoObjeto->SetCaption(QString());
    } else {
        livre = true;
    }
    // The edit becomes read-only and grey, and the search button is disabled with it; otherwise
    // the search could still write into a locked field.
    l.botaoObjeto->SetEnabled(livre);
    l.objeto->SetReadOnly(!livre);
    l.objeto->SetColor(livre ? ui::clWindow : ui::clBtnFace);
}

// The order matters: the chart setting first, because the exit rules depend on it; then the
// company's defaults; then the cargo nature, which overrides them; then the exit rules on the
// final values; and last the layout.
void TF_Fretes_CTRC_Titulo::FormShow(core::TObject* Sender)
{
    TFilter::FormShow(Sender);
    plano_contas_unificado = LeConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    LabelContaReceber->SetCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    db::TQuery& fretes = *lista_->Q_Fretes;
    core::Owned<db::TQuery> p(CriaQuery(nullptr, QStringLiteral("Q_Parametro_Receber"), QStringLiteral(
        R"(SELECT OBJETO_CUSTO_RECEBER_FRETE, ESPECIE_COBRANCA_FRETE, EMPENHO_RECEBER_DE_FRETE, EMPENHO_RECEBER_FE_FRETE,
       EMPENHO_FRETE
  FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa)")));
    p->ParamByName(QStringLiteral("empresa"))->SetValue(lista_->EmpresaEscolhida());
    p->Open();
    // The defaults come from the company's parameter row; without one this whole block is skipped,
    // including the receivable account chosen by region and the receivable due date.
    if (!p->IsEmpty()) {
        Edit2->SetText(p->FieldByName(QStringLiteral("OBJETO_CUSTO_RECEBER_FRETE"))->AsString());
        Edit3->SetText(p->FieldByName(QStringLiteral("ESPECIE_COBRANCA_FRETE"))->AsString());
        Vencimento_Receber->SetDate(lista_->vencimento_receber);
        Edit5->SetText(p->FieldByName(QStringLiteral("EMPENHO_FRETE"))->AsString());
        // The region of the sender's state picks between the two receivable accounts: "DE" takes
        // EMPENHO_RECEBER_DE_FRETE and any other value takes EMPENHO_RECEBER_FE_FRETE. The
        // sender's city and state are inner joins, so if either is not found there is no row and
        // Edit4 is left as it was.
        core::Owned<db::TQuery> r(CriaQuery(nullptr, QStringLiteral("Q_FreteCTRC"), QStringLiteral(
            R"(SELECT ER.CODIGO_REGIAO_UF REGIAO_UF_REMETENTE, ED.CODIGO_REGIAO_UF REGIAO_UF_DESTINATARIO
  FROM NORIX_PEC.FRETE_CTRC F
  JOIN NORIX_VEN.ENTIDADE R ON R.ID_ENTIDADE = F.ID_ENTIDADE_REMETENTE
  JOIN NORIX_FIN.CIDADE CR ON CR.CODIGO_CIDADE = R.CODIGO_CIDADE
  JOIN NORIX_MAT.ESTADO ER ON ER.UF = CR.UF
  LEFT JOIN NORIX_MAT.ESTADO ED ON ED.UF = F.UF_DESTINATARIO
 WHERE F.ID_FRETE_CTRC = :id)")));
        r->ParamByName(QStringLiteral("id"))->SetValue(fretes.FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value());
        r->Open();
        if (!r->IsEmpty())
            Edit4->SetText(p->FieldByName(r->FieldByName(QStringLiteral("REGIAO_UF_REMETENTE"))->AsString() == u"DE"
                                              ? QStringLiteral("EMPENHO_RECEBER_DE_FRETE")
                                              : QStringLiteral("EMPENHO_RECEBER_FE_FRETE"))
                               ->AsString());
    }
    core::Owned<db::TQuery> n(CriaQuery(nullptr, QStringLiteral("Q_NaturezaCarga"), QStringLiteral(
        R"(SELECT INCLUI_TITULO_PAGAR, CODIGO_EMPENHO_PAGAR, CODIGO_EMPENHO_RECEBER, OBJETO_CUSTO_PAGAR, OBJETO_CUSTO_RECEBER
  FROM NORIX_PEC.NATUREZA_CARGA WHERE ID_NATUREZA_CARGA = :natureza)")));
    n->ParamByName(QStringLiteral("natureza"))->SetValue(fretes.FieldByName(QStringLiteral("ID_NATUREZA_CARGA"))->Value());
    n->Open();
    // A value given by the cargo nature replaces the default and locks the field and its search.
    // For example, a filled CODIGO_EMPENHO_PAGAR replaces the EMPENHO_FRETE just put in Edit5. A
    // blank one keeps the default and unlocks both again, which matters when the dialog is shown
    // for another bill.
    const std::pair<ui::TEdit*, const char*> fixos[] = {{Edit5, "CODIGO_EMPENHO_PAGAR"},
                                                        {Edit1, "OBJETO_CUSTO_PAGAR"},
                                                        {Edit4, "CODIGO_EMPENHO_RECEBER"},
                                                        {Edit2, "OBJETO_CUSTO_RECEBER"}};
    const QHash<ui::TEdit*, ui::TSpeedButton*> botoes{
        {Edit5, SpeedButton4}, {Edit1, SpeedButton17}, {Edit4, SpeedButton3}, {Edit2, SpeedButton1}};
    for (auto [e, coluna] : fixos) {
        const QString valor = n->IsEmpty() ? QString() : n->FieldByName(QString::fromLatin1(coluna))->AsString();
        const bool fixo = !valor.trimmed().isEmpty();
        if (fixo)
            e->SetText(valor);
        e->SetEnabled(!fixo);
        e->SetColor(fixo ? ui::clBtnFace : ui::clWindow);
        botoes.value(e)->SetEnabled(!fixo);
        // Must be known before the account rules run below, since verifica_conta_contabil reads it
        // to leave a fixed object alone.
        if (e == Edit1)
            pagar_.objetoFixo = fixo;
        else if (e == Edit2)
            receber_.objetoFixo = fixo;
    }
    // Run by hand to fill the descriptions for codes the user did not type. The accounts go last,
    // so under the unified chart their rule has the final word on the objects. A default account
    // that is inactive or not financial already warns here, while the dialog is being shown.
    ObjetoExit(Edit1, LabelObjetoPagar);
    ObjetoExit(Edit2, LabelObjetoReceber);
    EspecieExit(Edit3);
    EmpenhoExit(Edit4, LabelEmpenhoReceber);
    EmpenhoExit(Edit5, LabelEmpenhoPagar);
    const bool incluiPagar = !n->IsEmpty() && n->FieldByName(QStringLiteral("INCLUI_TITULO_PAGAR"))->AsInteger() == 1;
    // The payable panel depends on the cargo nature including a payable title. With G_ both sides
    // are used: height 399 with the payable panel, 242 without it. With C_ alone the receivable
    // panel and the payable due date are hidden and the payable panel is retitled.
    if (G_ || C_) {
        Panel1->SetVisible(incluiPagar);
        SetClientHeight(incluiPagar ? 399 : 242);
        if (G_) {
            Panel2->SetVisible(true);
            Vencimento_Pagar->SetVisible(true);
            LabelVencimentoPagar->SetVisible(true);
            Vencimento_Pagar->SetDate(lista_->vencimento_pagar);
            Panel1->SetCaption(QStringLiteral("Título a Pagar"));
        } else {
            Panel2->SetVisible(false);
            Vencimento_Pagar->SetVisible(false);
            LabelVencimentoPagar->SetVisible(false);
            Panel1->SetCaption(QStringLiteral("Nota de Entrada"));
            SetClientHeight(242);
        }
    }
    // Comes last so that it overrides the layout above: the receivable panel alone, whatever the
    // cargo nature says.
    if (T_) {
        Panel1->SetVisible(false);
        Panel2->SetVisible(true);
        SetClientHeight(239);
    }
}

// Looks up the description of the trimmed code. An unknown code empties the field, and the caption
// too, because a null value converts to an empty string. An empty field ends before the lookup.
void TF_Fretes_CTRC_Titulo::ObjetoExit(ui::TEdit* edit, ui::TLabel* rotulo)
{
    if (edit->Text().trimmed().isEmpty())
        return;
    const QVariant d = BuscaValorCampo(QStringLiteral("NORIX_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                       QStringLiteral("CODIGO_OBJETO_CUSTO"), QString(), edit->Text().trimmed());
    if (d.isNull() || !d.isValid())
        edit->SetText(QString());
    rotulo->SetCaption(d.toString());
}

// Same rule as ObjetoExit for the billing kind. It uses Edit3 rather than Sender, so it can also
// be called from FormShow.
void TF_Fretes_CTRC_Titulo::EspecieExit(core::TObject* Sender)
{
    if (Edit3->Text().trimmed().isEmpty())
        return;
    const QVariant d = BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"), QStringLiteral("DESCRICAO"),
                                       QStringLiteral("ID_ESPECIE_COBRANCA"), QString(), Edit3->Text().trimmed());
    if (d.isNull() || !d.isValid())
        Edit3->SetText(QString());
    LabelEspecie->SetCaption(d.toString());
}

// Checks an account in steps: an unknown code is cleared and ends the rule; a known one gets its
// description, then settles the cost object of its side, and is then tested as active and
// financial. A code failing these last tests stays in the field, with a warning.
void TF_Fretes_CTRC_Titulo::EmpenhoExit(ui::TEdit* edit, ui::TLabel* rotulo)
{
    const QString codigo = edit->Text().trimmed();
    if (codigo.isEmpty())
        return;
    const QVariant d = BuscaValorCampo(QStringLiteral("NORIX_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                       QStringLiteral("CODIGO_EMPENHO"), QString(), codigo);
    if (d.isNull() || !d.isValid()) {
        edit->SetText(QString());
        rotulo->SetCaption(QString());
        return;
    }
    rotulo->SetCaption(d.toString());
    const bool unificado = plano_contas_unificado != 0;
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(edit == Edit5);
    // Under the unified chart the account counts only as a leaf accounting account of the company.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Empenho"), unificado ? QStringLiteral(
        R"(SELECT E.ATIVO, E.TIPO_EMPENHO_FINANCEIRO
  FROM NORIX_GER.EMPENHO E JOIN NORIX_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO
 WHERE E.CODIGO_EMPENHO = :CONTA
   AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0
   AND (C.CODIGO_EMPRESA = :EMPRESA
        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA)))")
        : QStringLiteral("SELECT ATIVO, TIPO_EMPENHO_FINANCEIRO FROM NORIX_GER.EMPENHO WHERE CODIGO_EMPENHO = :CONTA")));
    q->ParamByName(QStringLiteral("CONTA"))->SetAsString(codigo);
    if (unificado)
        q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(lista_->EmpresaEscolhida());
    q->Open();
    // No row counts as failing both tests. Under the unified chart, an account that exists but has
    // child accounts finds no row here, so both warnings appear one after the other. Both texts
    // select the two columns in the same order, which these positions rely on.
    const bool ativo = !q->IsEmpty() && q->Fields(0)->AsInteger() != 0;
    const bool financeiro = !q->IsEmpty() && q->Fields(1)->AsInteger() != 0;
    if (!ativo)
        ui::MessageDlg(unificado ? QStringLiteral("Conta Contábil Desativada!!") : QStringLiteral("Empenho Desativado!!"),
                       ui::mtWarning, {ui::mbOK});
    if (!financeiro)
        ui::MessageDlg(unificado ? QStringLiteral("Conta Contábil não ativada para Financeiro!!")
                                 : QStringLiteral("Empenho não ativado para Financeiro!!"),
                       ui::mtWarning, {ui::mbOK});
    // This rule also runs from FormShow, when the field may be disabled by the cargo nature, so
    // the focus is moved only if the field can take it.
    if ((!ativo || !financeiro) && edit->CanFocus())
        edit->SetFocus();
}

// Compares with the server's date, not the workstation's. With the server at 15:00 on the 10th, a
// due date of the 10th passes because the time is dropped from both sides. A refused date stays in
// the field and the focus returns to it.
void TF_Fretes_CTRC_Titulo::VencimentoExit(ui::TDateEdit* data)
{
    // Days are compared: a title due today is valid, one due yesterday is not.
    if (data->Date().dateOnly().value < DataHoraServidor().dateOnly().value) {
        ui::MessageDlg(QStringLiteral("Data Inválida para o Vencimento"), ui::mtInformation, {ui::mbOK});
        if (data->CanFocus())
            data->SetFocus();
    }
}

// Copies both sides to the list, even those on a hidden panel, and then reports OK. The codes go
// as they stand in the edits, with no lookup or date check repeated here.
void TF_Fretes_CTRC_Titulo::B_OKClick(core::TObject* Sender)
{
    lista_->empenho_pagar = Edit5->Text();
    lista_->objeto_custo = Edit1->Text();
    lista_->observacao = Memo1->Lines()->Text();
    lista_->vencimento_pagar = Vencimento_Pagar->Date();
    lista_->empenho_receber = Edit4->Text();
    lista_->objeto_custo_receber = Edit2->Text();
    lista_->especie_cobranca_receber = Edit3->Text();
    lista_->vencimento_receber = Vencimento_Receber->Date();
    lista_->observacao_receber = Memo2->Lines()->Text();
    // The base closes the dialog as cancelled; the list reads this OK.
    SetModalResult(ui::mrOk);
}
