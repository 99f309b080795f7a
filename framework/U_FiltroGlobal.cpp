/*
 * Lets the user build a WHERE condition and an ORDER BY for a list's query and returns the
 * complete new statement. Filtro loads the fields and parameters of the given query, then shows
 * the window or, when hidden, goes straight to B_OKClick. The buttons append pieces of SQL to
 * MemoWhere, and the two order lists exchange fields. B_OKClick checks the criterion, wraps
 * SQL_MAINTABLE in an outer SELECT, tries the result on Query1 and leaves it in ResultCommand.
 * SQL_MAINTABLE and CONDICAO_EXTRA must be set before that, and Filtro must run first because it
 * fills the field list the check relies on.
 */
#include "framework/U_FiltroGlobal.h"

#include <QRegularExpression>

#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "server/OracleTypes.h"
#include "server/sql/Tokenizer.h"

#include <QSet>

TF_FiltroGlobal* F_FiltroGlobal = nullptr;

namespace {

// Common start of both refusals in B_OKClick, for a criterion that fails the check and for one the
// server rejects; the specific reason is appended.
const QString MensagemErroFiltro =
    QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r");

// A text as an SQL string literal, quotes doubled, so a typed value stays a value.
QString LiteralSQL(const QString& valor)
{
    // For example, O'Neil becomes 'O''Neil'.
    QString escapado = valor;
    escapado.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escapado + QLatin1Char('\'');
}

// The criterion is the user's own SQL condition, but it goes inside "(" ... ")" of a larger
// statement: it may not close that parenthesis, end the statement, comment the rest out or reach
// beyond the list's own rows. It is read with the engine's own tokenizer, so Oracle's quoting
// (q'[...]' included) is understood exactly as the server will, and only the forms the window
// writes pass: the list's fields, literals, comparisons, LIKE, BETWEEN, IS [NOT] NULL, AND, OR,
// NOT, parentheses and the TO_DATE of a typed date.
QString ProblemaCriterio(const QString& criterio, const QStringList& campos)
{
    using server::sql::TokenKind;
    // The result is the message to show, or an empty string when the criterion passes. An empty
    // criterion passes, as it holds nothing to refuse.
    std::vector<server::sql::Token> tokens;
    try {
        tokens = server::sql::tokenize(criterio, true);
    } catch (const server::OracleError& e) {
        // Oracle's error 1756 is a quoted string that is not properly terminated, so it gets a
        // wording of its own; other tokenizer errors show their own text.
        if (e.code() == 1756)
            return QStringLiteral("Aspas sem fechamento.");
        return e.text();
    }
    // Any other word must be a field of the list. IN, SELECT or a function name such as UPPER is
    // therefore refused unless a field bears that name; TO_DATE is admitted because FormataValor
    // writes it.
    static const QSet<QString> palavras = {
        QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("IS"), QStringLiteral("NULL"), QStringLiteral("TO_DATE")};
    static const QSet<QString> operadores = {
        QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("^="),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
        QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
        QStringLiteral("||")};
    // Open parentheses so far. It is tested at each closing one and not only at the end: ")("
    // balances in total, but its first character would close the parenthesis B_OKClick puts around
    // the criterion.
    int nivel = 0;
    for (const server::sql::Token& t : tokens) {
        // The messages quote the text as the user typed it, cut from the criterion by the token's
        // position.
        const QString escrito = criterio.mid(t.offset, t.length);
        switch (t.kind) {
        case TokenKind::Comment:
            return QStringLiteral("O critério não pode conter comentários.");
        case TokenKind::Punctuation:
            if (t.value == QLatin1String(";"))
                return QStringLiteral("O critério não pode conter ';'.");
            if (t.value == QLatin1String("("))
                ++nivel;
            else if (t.value == QLatin1String(")") && --nivel < 0)
                return QStringLiteral("Parêntese fechado sem ter sido aberto.");
            else if (t.value == QLatin1String("."))
                return QStringLiteral("O critério não pode conter \"%1\".").arg(escrito);
            break;
        case TokenKind::Identifier:
            if (!palavras.contains(t.value) && !campos.contains(t.value))
                return QStringLiteral("O critério não pode conter \"%1\".").arg(escrito);
            break;
        case TokenKind::QuotedIdentifier:
            if (!campos.contains(t.value))
                return QStringLiteral("O campo %1 não está na lista.").arg(escrito);
            break;
        case TokenKind::Operator:
            if (!operadores.contains(t.value))
                return QStringLiteral("O critério não pode conter \"%1\".").arg(escrito);
            break;
        case TokenKind::Bind:
            // Query1 gets values only for the parameters copied from the list's query, so the
            // criterion may not bring in binds of its own.
            return QStringLiteral("O critério não pode conter \"%1\".").arg(escrito);
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::End:
            break;
        }
    }
    if (nivel != 0)
        return QStringLiteral("Parêntese aberto sem ter sido fechado.");
    return {};
}

ui::TSpeedButton* Botao(TF_FiltroGlobal* form, ui::TWinControl* grupo, const QString& nome,
                                const QString& caption, const QString& hint, int left, int top,
                                int width)
{
    auto* b = CriaSpeedButton(form, grupo, nome, caption, left, top, width, 24);
    // The hint is switched on only for buttons that have a text for it.
    if (!hint.isEmpty()) {
        b->SetHint(hint);
        b->SetShowHint(true);
    }
    return b;
}

ui::TLabel* Rotulo(TF_FiltroGlobal* form, ui::TWinControl* parent, const QString& nome,
                   const QString& caption, int left, int top)
{
    auto* l = new ui::TLabel(form);
    l->SetName(nome);
    l->SetParent(parent);
    l->SetCaption(caption);
    l->SetLeft(left);
    l->SetTop(top);
    return l;
}

// With ordenada the list keeps its items sorted by text; without it they stay in the order they
// were added, which matters for ListFieldOrderSelect.
ui::TListBox* Lista(TF_FiltroGlobal* form, ui::TWinControl* parent, const QString& nome, int left,
                    int top, int width, int height, bool ordenada)
{
    auto* l = new ui::TListBox(form);
    l->SetName(nome);
    l->SetParent(parent);
    l->SetBounds(left, top, width, height);
    l->SetSorted(ordenada);
    return l;
}

} // namespace

// Quoted names keep their exact case and may hold blanks, so a column is found just as the dataset
// reports it. An inner quote is doubled: A"B becomes "A""B".
QString NomeCampoSQL(const QString& campo)
{
    QString nome = campo;
    nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

TF_FiltroGlobal::TF_FiltroGlobal(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_FiltroGlobal"));
    SetCaption(QStringLiteral("Filtro"));
    SetBorderStyle(ui::bsSingle);
    SetBorderIcons(ui::biSystemMenu);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(477);
    SetClientHeight(348);

    const TToolBarHeader h = CriaToolBarHeader(this, 67, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    B_OK = CriaBotao(this, ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), 67, 26);
    B_OK->OnClick = ui::Method(this, &TF_FiltroGlobal::B_OKClick);
    B_Cancela = CriaBotao(this, ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                          QString(), 67, 26);
    B_Cancela->OnClick = ui::Method(this, &TF_FiltroGlobal::B_CancelaClick);
    EscapeClica(this, B_Cancela);

    PageControl1 = new ui::TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetParent(this);
    PageControl1->SetAlign(ui::alClient);

    TabSheet1 = new ui::TTabSheet(this);
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet1->SetPageControl(PageControl1);
    TabSheet1->SetCaption(QStringLiteral("Critério de Seleção"));
    Label1 = Rotulo(this, TabSheet1, QStringLiteral("Label1"), QStringLiteral("Campos disponíveis"), 8, 6);
    ListFieldWhere = Lista(this, TabSheet1, QStringLiteral("ListFieldWhere"), 8, 22, 170, 254, true);
    ListFieldWhere->OnDblClick = ui::Method(this, &TF_FiltroGlobal::ListFieldWhereDblClick);
    Label2 = Rotulo(this, TabSheet1, QStringLiteral("Label2"), QStringLiteral("Critério"), 188, 6);
    MemoWhere = new ui::TMemo(this);
    MemoWhere->SetName(QStringLiteral("MemoWhere"));
    MemoWhere->SetParent(TabSheet1);
    MemoWhere->SetBounds(188, 22, 272, 98);
    SpeedButton1 = Botao(this, TabSheet1, QStringLiteral("SpeedButton1"), QStringLiteral("&Limpar"),
                         QString(), 300, 124, 78);
    SpeedButton1->OnClick = ui::Method(this, &TF_FiltroGlobal::SpeedButton1Click);
    SpeedButton2 = Botao(this, TabSheet1, QStringLiteral("SpeedButton2"), QStringLiteral("&Restaurar"),
                         QString(), 382, 124, 78);
    SpeedButton2->OnClick = ui::Method(this, &TF_FiltroGlobal::SpeedButton2Click);

    GroupBox1 = new ui::TGroupBox(this);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetParent(TabSheet1);
    GroupBox1->SetCaption(QStringLiteral("Operadores"));
    GroupBox1->SetBounds(188, 152, 272, 124);
    struct Operador {
        ui::TSpeedButton** botao;
        const char* nome;
        QString caption, hint, titulo, simbolo;
    };
    // One row per comparison button: the member that receives it, its component name, caption,
    // hint, the title of the value prompt and the operator written into the criterion.
    const Operador comparacoes[] = {
        {&SpeedButton3, "SpeedButton3", "=", "Igual", "Valor igual a", "="},
        {&SpeedButton6, "SpeedButton6", "<>", "Diferente", "Diferente de", "<>"},
        {&SpeedButton14, "SpeedButton14", "<", "Menor", "Menor que", "<"},
        {&SpeedButton16, "SpeedButton16", ">", "Maior", "Maior que", ">"},
        {&SpeedButton13, "SpeedButton13", "<=", "Menor ou Igual", "Menor ou igual a", "<="},
        {&SpeedButton15, "SpeedButton15", ">=", "Maior ou Igual", "Maior ou igual a", ">="},
    };
    // Six buttons of 40 pixels in steps of 43 start at 8 and end at 223 + 40 = 263, inside the 272
    // pixels of the group. A seventh would not fit in this row.
    int left = 8;
    for (const Operador& o : comparacoes) {
        *o.botao = Botao(this, GroupBox1, QLatin1String(o.nome), o.caption, o.hint, left, 18, 40);
        (*o.botao)->OnClick = [this, titulo = o.titulo, simbolo = o.simbolo](core::TObject*) {
            Acrescenta(Expressao(titulo, simbolo));
        };
        left += 43;
    }
    const struct {
        ui::TSpeedButton** botao;
        const char* nome;
        QString caption;
        // Passed to ExpressaoLike, which accepts only 1, 2 and 3.
        int opcao;
    } semelhancas[] = {{&SpeedButton7, "SpeedButton7", "Iniciado por", 1},
                       {&SpeedButton11, "SpeedButton11", "Contendo", 2},
                       {&SpeedButton10, "SpeedButton10", "Finalizado por", 3}};
    left = 8;
    for (const auto& s : semelhancas) {
        *s.botao = Botao(this, GroupBox1, QLatin1String(s.nome), s.caption, QString(), left, 46, 84);
        (*s.botao)->OnClick = [this, opcao = s.opcao](core::TObject*) { Acrescenta(ExpressaoLike(opcao)); };
        left += 87;
    }
    SpeedButton12 = Botao(this, GroupBox1, QStringLiteral("SpeedButton12"), QStringLiteral("Período"),
                                  QString(), 8, 74, 84);
    SpeedButton12->OnClick = ui::Method(this, &TF_FiltroGlobal::SpeedButton12Click);
    const struct {
        ui::TSpeedButton** botao;
        const char* nome;
        QString caption, hint, texto;
    } conectivos[] = {{&SpeedButton9, "SpeedButton9", "E", "", " AND "},
                      {&SpeedButton8, "SpeedButton8", "OU", "", " OR "},
                      {&SpeedButton4, "SpeedButton4", "(", "Abre Parênteses", " ( "},
                      {&SpeedButton5, "SpeedButton5", ")", "Fecha Parênteses", " ) "}};
    // This row starts to the right of SpeedButton12, which ends at 8 + 84 = 92.
    left = 95;
    for (const auto& c : conectivos) {
        *c.botao = Botao(this, GroupBox1, QLatin1String(c.nome), c.caption, c.hint, left, 74, 40);
        (*c.botao)->OnClick = [this, texto = c.texto](core::TObject*) { Acrescenta(texto); };
        left += 43;
    }

    TabSheet2 = new ui::TTabSheet(this);
    TabSheet2->SetName(QStringLiteral("TabSheet2"));
    TabSheet2->SetPageControl(PageControl1);
    TabSheet2->SetCaption(QStringLiteral("Classificação"));
    Label3 = Rotulo(this, TabSheet2, QStringLiteral("Label3"), QStringLiteral("Campos disponíveis"), 8, 6);
    ListFieldOrder = Lista(this, TabSheet2, QStringLiteral("ListFieldOrder"), 8, 22, 170, 254, true);
    ListFieldOrder->OnDblClick = ui::Method(this, &TF_FiltroGlobal::ListFieldOrderDblClick);
    Label4 = Rotulo(this, TabSheet2, QStringLiteral("Label4"), QStringLiteral("Classificar por"), 290, 6);
    // Unsorted on purpose: the order of its items is the order of the columns in ORDER BY.
    ListFieldOrderSelect = Lista(this, TabSheet2, QStringLiteral("ListFieldOrderSelect"), 290, 22, 170,
                                 254, false);
    ListFieldOrderSelect->OnDblClick = ui::Method(this, &TF_FiltroGlobal::ListFieldOrderSelectDblClick);
    B_adiciona = Botao(this, TabSheet2, QStringLiteral("B_adiciona"), QStringLiteral("&Adiciona >>"), QString(), 186, 90, 96);
    B_adiciona->SetHeight(26);
    B_adiciona->OnClick = ui::Method(this, &TF_FiltroGlobal::B_adicionaClick);
    B_Remove = Botao(this, TabSheet2, QStringLiteral("B_Remove"), QStringLiteral("<< &Remove"), QString(), 186, 122, 96);
    B_Remove->SetHeight(26);
    B_Remove->OnClick = ui::Method(this, &TF_FiltroGlobal::B_RemoveClick);
    ckDesc = new ui::TCheckBox(this);
    ckDesc->SetName(QStringLiteral("ckDesc"));
    ckDesc->SetParent(TabSheet2);
    ckDesc->SetCaption(QStringLiteral("Decrescente"));
    ckDesc->SetBounds(190, 156, 92, 20);

    PageControl1->SetActivePage(TabSheet1);

    // A query of its own for trying the statement, so the list's dataset is neither closed nor
    // changed by the test.
    Query1 = new db::TQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
    Query1->SetDatabaseName(QStringLiteral("Data_Base"));
}

// Returns the statement the list should run. After anything but OK it is the text MainTable
// already has, so the caller can assign the result in either case. MainTable is not altered here,
// but it must have its fields available, since the field lists are built from them. Its pointer is
// kept in MTable for FormataValor.
QString TF_FiltroGlobal::Filtro(db::TQuery* MainTable, bool Oculto)
{
    MTable = MainTable;
    // Copies of the parameters, since the new statement still contains those of the inner query
    // and the test in B_OKClick has to bind them.
    ParametersValues.clear();
    ParametersCount = MainTable->ParamCount();
    for (int i = 0; i < ParametersCount; ++i) {
        const db::TParam* p = MainTable->Params().Items(i);
        ParametersValues.push_back({p->Value(), p->Name, p->DataType});
    }

    ListFieldWhere->Items()->Clear();
    ListFieldOrder->Items()->Clear();
    // The chosen order is not cleared and survives from one call to the next. A field already
    // chosen, whether as "NOME" or as "NOME desc", is therefore not offered again in
    // ListFieldOrder.
    core::TStringList* escolhidos = ListFieldOrderSelect->Items();
    for (int i = 0; i < MainTable->FieldCount(); ++i) {
        const QString campo = MainTable->Fields(i)->FieldName();
        ListFieldWhere->Items()->Add(campo);
        if (escolhidos->IndexOf(campo) < 0 && escolhidos->IndexOf(campo + QStringLiteral(" desc")) < 0)
            ListFieldOrder->Items()->Add(campo);
    }
    // The criterion as it stood on opening, which the restore button brings back.
    StrWhere = MemoWhere->Text();

    // Without a window the same check and test are made, and their messages can still appear. A
    // refusal leaves by core::Abort, so the return below is reached only with a fresh
    // ResultCommand.
    if (Oculto) {
        B_OKClick(this);
        return ResultCommand;
    }
    if (ShowModal() == ui::mrOk)
        return ResultCommand;
    return MainTable->SQL.Text();
}

// Always adds at the end of the memo, wherever the cursor is. An empty text, which the expression
// builders return when the user gives no value, changes nothing.
void TF_FiltroGlobal::Acrescenta(const QString& texto)
{
    MemoWhere->SetText(MemoWhere->Text() + texto);
}

// Empty when no field is selected; the callers take that as the sign to stop.
QString TF_FiltroGlobal::CampoSelecionado() const
{
    const int i = ListFieldWhere->ItemIndex();
    return i < 0 ? QString() : ListFieldWhere->Items()->Strings(i);
}

// Asks for a value and builds one comparison. With NOME selected, operator = and the value ANA it
// returns ' "NOME" = 'ANA'' with a leading blank, so it can follow what the memo already holds.
QString TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador)
{
    const QString valor = ui::InputBox(titulo, QString(), QString());
    const QString campo = CampoSelecionado();
    if (campo.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Selecione um campo disponível!"), ui::mtError, {ui::mbOK});
        return {};
    }
    if (valor.isEmpty())
        return {};
    return QLatin1Char(' ') + NomeCampoSQL(campo) + QLatin1Char(' ') + operador.trimmed() + QLatin1Char(' ')
           + FormataValor(valor);
}

// The pattern is always written as text, whatever the field's type, so FormataValor is not
// involved. The value ana gives 'ana%' for option 1, '%ana%' for 2 and '%ana' for 3.
QString TF_FiltroGlobal::ExpressaoLike(int opcao)
{
    const QString campo = CampoSelecionado();
    // A missing field is thrown here and not shown in a dialog, so it leaves the click handler as
    // an exception before any value is asked for.
    if (campo.isEmpty())
        throw core::Exception(QStringLiteral("Nenhum campo foi selecionado !"));
    static const QString titulos[] = {QStringLiteral("Iniciado por"), QStringLiteral("Contendo"),
                                      QStringLiteral("Finalizado por")};
    // The option is used as index less one, so a value outside 1 to 3 would read beyond the array.
    const QString valor = ui::InputBox(titulos[opcao - 1], QString(), QString()).trimmed();
    if (valor.isEmpty())
        return {};
    const QString padrao = opcao == 1   ? valor + QLatin1Char('%')
                           : opcao == 2 ? QLatin1Char('%') + valor + QLatin1Char('%')
                                        : QLatin1Char('%') + valor;
    return QLatin1Char(' ') + NomeCampoSQL(campo) + QStringLiteral(" like ") + LiteralSQL(padrao);
}

void TF_FiltroGlobal::SpeedButton12Click(core::TObject* Sender)
{
    const QString campo = CampoSelecionado();
    if (campo.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Selecione um campo disponível!"), ui::mtError, {ui::mbOK});
        return;
    }
    // Two statements and not one expression: C++ does not fix the order in which the operands of +
    // are evaluated, and the prompts must come as initial, then final. An invalid date aborts
    // here, before anything is added to the memo.
    const QString inicial = FormataValor(ui::InputBox(QStringLiteral("Valor Inicial"), QString(), QString()));
    const QString final_ = FormataValor(ui::InputBox(QStringLiteral("Valor Final"), QString(), QString()));
    Acrescenta(QLatin1Char(' ') + NomeCampoSQL(campo) + QStringLiteral(" BETWEEN ") + inicial
               + QStringLiteral(" AND ") + final_);
}

// Writes a typed value as the literal that suits the selected field: TO_DATE for a date, a plain
// number for a numeric field, quoted text for the rest. Without a table or a matching field it is
// also quoted text.
QString TF_FiltroGlobal::FormataValor(const QString& valor)
{
    const db::TField* campo = MTable ? MTable->FindField(CampoSelecionado()) : nullptr;
    // The exact class is asked for, so a field of a class derived from TDateTimeField does not
    // take this branch.
    if (campo && campo->IsExactly<db::TDateTimeField>()) {
        core::TDateTime data;
        if (!core::TryStrToDate(valor.trimmed(), data)) {
            ui::MessageDlg(QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"), ui::mtError,
                           {ui::mbOK});
            // Leaves by exception, so no half-built expression reaches the criterion.
            core::Abort();
        }
        // The date is written with slashes though the mask has hyphens; Oracle accepts other
        // punctuation in the place of the mask's.
        return QStringLiteral("TO_DATE('") + core::FormatDateTime(QStringLiteral("dd/mm/yyyy"), data)
               + QStringLiteral("', 'DD-MM-YYYY')");
    }
    // A number goes in as a number literal; anything else typed for a field that is not text is
    // quoted like text, so what the user types is always one value and never SQL.
    const bool numerico = campo && (campo->Is<db::TFloatField>() || campo->Is<db::TIntegerField>());
    double numero = 0;
    // The number is rewritten from its value and not copied as typed, with a decimal point
    // whatever the locale, as SQL requires: 10.50 becomes 10.5. A text that is no number falls
    // through to the quoted form.
    if (numerico && core::TryStrToFloat(valor, numero))
        return QString::number(numero, 'g', 15);
    return LiteralSQL(valor);
}

// In comma text an item holding a blank comes in double quotes, so "CIDADE desc" would be read as
// one column name. The closing quote is moved before the keyword: NOME,"CIDADE desc" becomes
// NOME,"CIDADE" desc. The pattern admits no quote inside, which keeps each match within one item.
QString TF_FiltroGlobal::AjustaOrdem(const QString& texto)
{
    static const QRegularExpression decrescente(QStringLiteral("\"([^\"]*) desc\""),
                                                QRegularExpression::CaseInsensitiveOption);
    QString ordem = texto;
    ordem.replace(decrescente, QStringLiteral("\"\\1\" desc"));
    return ordem;
}

void TF_FiltroGlobal::SpeedButton1Click(core::TObject* Sender)
{
    // StrWhere is untouched, so the restore button can still undo this.
    MemoWhere->Clear();
}

void TF_FiltroGlobal::SpeedButton2Click(core::TObject* Sender)
{
    MemoWhere->SetText(StrWhere);
}

void TF_FiltroGlobal::ListFieldOrderDblClick(core::TObject* Sender)
{
    // Goes through the button, so a double click and the button share one handler and the same
    // handling of ckDesc.
    B_adiciona->Click();
}

void TF_FiltroGlobal::ListFieldOrderSelectDblClick(core::TObject* Sender)
{
    B_Remove->Click();
}

void TF_FiltroGlobal::ListFieldWhereDblClick(core::TObject* Sender) {}

// Moves the selected field to the end of the chosen order. The direction is stored in the item's
// text: with ckDesc on, CIDADE becomes "CIDADE desc", the form that Filtro, B_RemoveClick and
// AjustaOrdem recognise.
void TF_FiltroGlobal::B_adicionaClick(core::TObject* Sender)
{
    const int i = ListFieldOrder->ItemIndex();
    if (i < 0)
        return;
    const QString campo = ListFieldOrder->Items()->Strings(i);
    ListFieldOrderSelect->Items()->Add(ckDesc->Checked() ? campo + QStringLiteral(" desc") : campo);
    ListFieldOrder->Items()->Delete(i);
}

void TF_FiltroGlobal::B_RemoveClick(core::TObject* Sender)
{
    const int i = ListFieldOrderSelect->ItemIndex();
    if (i < 0)
        return;
    QString campo = ListFieldOrderSelect->Items()->Strings(i);
    // The suffix is a blank and four letters, five characters. It must go before the field returns
    // to the available list, or the next choice would carry it along.
    if (campo.endsWith(QStringLiteral(" desc")))
        campo.chop(5);
    ListFieldOrder->Items()->Add(campo);
    ListFieldOrderSelect->Items()->Delete(i);
}

void TF_FiltroGlobal::B_CancelaClick(core::TObject* Sender)
{
    // Filtro then returns the list's own statement and ignores ResultCommand, which may still hold
    // the result of an earlier call.
    SetModalResult(ui::mrCancel);
}

// Builds the statement twice, once for the test and once as the result, and closes the window only
// if the test opens. Each refusal shows its message and aborts, so SetModalResult is not reached
// and the user can correct the criterion.
void TF_FiltroGlobal::B_OKClick(core::TObject* Sender)
{
    const QString criterio = MemoWhere->Text().trimmed();
    const QString extra = CONDICAO_EXTRA.trimmed();
    if (const QString problema = ProblemaCriterio(criterio, ListFieldWhere->Items()->toQStringList());
        !problema.isEmpty()) {
        ui::MessageDlg(MensagemErroFiltro + problema, ui::mtError, {ui::mbOK});
        core::Abort();
    }
    QString where;
    // Each part has its own parentheses because AND binds tighter than OR: A = 1 OR B = 2 with the
    // extra C = 3 must become (A = 1 OR B = 2) AND (C = 3), or rows with A = 1 would escape the
    // extra condition.
    if (!criterio.isEmpty() && !extra.isEmpty())
        where = QLatin1Char('(') + MemoWhere->Text() + QStringLiteral(") AND (") + CONDICAO_EXTRA + QLatin1Char(')');
    else if (!criterio.isEmpty())
        where = QLatin1Char('(') + MemoWhere->Text() + QLatin1Char(')');
    else if (!extra.isEmpty())
        where = QLatin1Char('(') + CONDICAO_EXTRA + QLatin1Char(')');
    where = where.trimmed();

    QString ordem;
    if (ListFieldOrderSelect->Items()->Count() > 0)
        ordem = AjustaOrdem(ListFieldOrderSelect->Items()->CommaText().trimmed());
    // The list's statement becomes an inline view, so the criterion and the order can name its
    // result columns, aliases included, without touching its own WHERE.
    const QString base = QStringLiteral("SELECT * FROM ( ") + SQL_MAINTABLE + QStringLiteral(") X");
    const QString ordenacao =
        ordem.isEmpty() ? QString() : QStringLiteral("/* Clausula ORDER BY */ order by ") + ordem;
    // The same statement with a condition that is never true: the server parses it and checks its
    // names, but no row comes back. Only this version is opened here; ResultCommand leaves the
    // condition out.
    const QString teste = base
                          + (where.isEmpty() ? QStringLiteral(" where 1 = 0")
                                             : QStringLiteral(" where ") + where + QStringLiteral(" and 1 = 0"))
                          + ordenacao;
    ResultCommand = base + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where) + ordenacao;

    try {
        Query1->Close();
        Query1->SQL.SetText(teste);
        // Binds the values Filtro copied, by name. The type is set after the value, so the copied
        // type is the one that remains.
        for (const TParametroFiltro& p : ParametersValues) {
            db::TParam* param = Query1->ParamByName(p.Nome);
            param->SetValue(p.Valor);
            param->DataType = p.Tipo;
        }
        Query1->Open();
        Query1->Close();
    } catch (const std::exception& e) {
        ui::MessageDlg(MensagemErroFiltro + QString::fromUtf8(e.what()), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    SetModalResult(ui::mrOk);
}
