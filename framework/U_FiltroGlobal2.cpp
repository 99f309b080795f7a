/*
 * Turns criteria rows typed in a grid into SQL conditions and puts them into a list's query.
 * Filtro drives it: it saves the query's parameters, shows the form modally, cuts the old block
 * out of the statement, has LinhaCriterio write one condition per row, and lets TestaCriterio try
 * the text on QryTeste before the list's query is closed and reopened. The helpers at the top
 * check and quote values by field type and refuse what they can't read. Filtro and TestaCriterio
 * share the saved parameter vectors, which must be filled before the test.
 */
#include "framework/U_FiltroGlobal2.h"

#include "framework/C_EntryGrid5.h"
#include "framework/Componentes.h"
#include "framework/U_FiltroGlobal.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"

#include <cmath>

namespace {

// Shown for a rejected criterion and for a statement the server refuses; a bad date has its own
// text in Data.
const QString ErroCriterio = QStringLiteral("Erro no Critério de Seleção!");

// A criterion the dialog cannot turn into a condition: the user is told and the list stays.
class ECriterioInvalido : public core::Exception {
public:
    using core::Exception::Exception;
};

// Doubling each single quote keeps the value inside its literal: d'água becomes 'd''água'.
// Otherwise the quote would end the literal and the rest would be read as SQL.
QString Literal(const QString& valor)
{
    QString escapado = valor;
    escapado.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escapado + QLatin1Char('\'');
}

// Valor writes types missing here, dates aside, as quoted text, so a further numeric type has to
// be listed to get the number check.
bool CampoNumerico(db::TFieldType t)
{
    return t == db::ftSmallint || t == db::ftInteger || t == db::ftFloat || t == db::ftCurrency || t == db::ftBCD;
}

// A typed number, with the workstation's decimal comma or a point, written as SQL reads it.
QString Numero(const QString& texto)
{
    const QString t = texto.trimmed();
    bool ok = false;
    double v = t.toDouble(&ok);
    // The point form was tried first, so 1.5 is already read, while 1,5 fails there and depends on
    // TryStrToFloat.
    if (!ok && !core::TryStrToFloat(t, v))
        throw ECriterioInvalido(ErroCriterio);
    if (!std::isfinite(v))
        throw ECriterioInvalido(ErroCriterio);
    // Seventeen significant digits are enough to give the same double back.
    return QString::number(v, 'g', 17);
}

QString Data(const QString& texto)
{
    core::TDateTime data;
    const QString t = texto.trimmed();
    // The length check lets 01/02/2024 through with its ten characters and refuses 1/2/2024 with
    // eight. The typed text itself, not the parsed date, goes into the SQL, so both checks must
    // come before it is used.
    if (t.size() != 10 || !core::TryStrToDate(t, data)) {
        ui::MessageDlg(QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    return QStringLiteral("TO_DATE('") + t + QStringLiteral("', 'DD-MM-YYYY')");
}

// One value as its field's kind needs it: text quoted, dates through TO_DATE, numbers checked.
QString Valor(const db::TField& campo, const QString& valor, bool textoLike)
{
    const db::TFieldType t = campo.DataType();
    if (t == db::ftDate || t == db::ftDateTime)
        return Data(valor);
    // The flag spares numeric fields the number check, since a pattern such as 12% is no number
    // and has to go out as '12%'. Dates are converted above whatever the flag says.
    if (CampoNumerico(t) && !textoLike)
        return Numero(valor);
    return Literal(valor);
}

// The items of a "DENTRO" list, as typed between commas: quotes a user wrote around a text are
// the list's syntax, not part of the value.
QStringList ItensLista(const QString& texto)
{
    // The text 'd''água', 5, , 'x' gives d'água, 5 and x: outer quotes go, doubled ones become
    // single, empty items are dropped. Literal quotes again later, so quotes left here would
    // become part of the value.
    QStringList itens;
    for (QString item : texto.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            item = item.mid(1, item.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        if (!item.isEmpty())
            itens << item;
    }
    return itens;
}

} // namespace

// Joins connector, quoted field name, operator and value. A second row with E, QTD, ENTRE, 1 and 5
// on an integer field gives AND  "QTD" BETWEEN 1 AND 5. Connector and operator are translated from
// fixed names, not copied from the row.
QString LinhaCriterio(const db::TQuery& query, const TCriterioFiltro& c, bool primeira)
{
    QString conector;
    // The first condition follows WHERE directly, so its connector is ignored, whatever the row
    // holds.
    if (!primeira) {
        const QString co = c.Conector.trimmed();
        if (co == QLatin1String("E"))
            conector = QStringLiteral("AND");
        else if (co == QLatin1String("OU"))
            conector = QStringLiteral("OR");
        else
            throw ECriterioInvalido(ErroCriterio);
    }
    // Only the list's own fields; the name goes out as a quoted identifier.
    const db::TField* campo = query.FindField(c.Campo.trimmed());
    if (!campo)
        throw ECriterioInvalido(ErroCriterio);
    static const QList<QPair<QString, QString>> operadores = {
        {QStringLiteral("ENTRE"), QStringLiteral("BETWEEN")},   {QStringLiteral("INICIADO"), QStringLiteral("LIKE")},
        {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE")}, {QStringLiteral("CONTENDO"), QStringLiteral("LIKE")},
        {QStringLiteral("IGUAL"), QStringLiteral("=")},         {QStringLiteral("MAIOR"), QStringLiteral(">")},
        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">=")},  {QStringLiteral("MENOR"), QStringLiteral("<")},
        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<=")},  {QStringLiteral("DIFERENTE"), QStringLiteral("<>")},
        {QStringLiteral("NULO"), QStringLiteral("IS NULL")},    {QStringLiteral("DENTRO"), QStringLiteral("IN")},
    };
    const QString op = c.Operador.trimmed();
    QString sqlOp;
    // The whole name has to match, so MAIOR IGUAL is not taken for MAIOR; no match leaves sqlOp
    // empty and the row is refused.
    for (const auto& [nome, sql] : operadores)
        if (nome == op)
            sqlOp = sql;
    if (sqlOp.isEmpty())
        throw ECriterioInvalido(ErroCriterio);

    const QString v1 = c.Valor1.trimmed();
    QString valor;
    // IS NULL takes no operand, so anything left in Valor1 is ignored.
    if (op == QLatin1String("NULO")) {
        valor = QString();
    } else if (op == QLatin1String("DENTRO")) {
        // Each item is checked by the field's type on its own: 1, 2 on an integer field becomes
        // (1, 2). An empty list is refused because IN needs at least one item.
        QStringList itens;
        for (const QString& item : ItensLista(v1))
            itens << Valor(*campo, item, false);
        if (itens.isEmpty())
            throw ECriterioInvalido(ErroCriterio);
        valor = QLatin1Char('(') + itens.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else if (op == QLatin1String("INICIADO") || op == QLatin1String("FINALIZADO") || op == QLatin1String("CONTENDO")) {
        // For the typed text ab the pattern is ab% for INICIADO, %ab for FINALIZADO and %ab% for
        // CONTENDO.
        QString padrao = v1;
        if (op != QLatin1String("FINALIZADO"))
            padrao += QLatin1Char('%');
        if (op != QLatin1String("INICIADO"))
            padrao.prepend(QLatin1Char('%'));
        valor = Valor(*campo, padrao, true);
    } else {
        valor = Valor(*campo, v1, false);
        // BETWEEN needs both bounds, each checked in the same way; the other operators don't look
        // at Valor2.
        if (op == QLatin1String("ENTRE"))
            valor += QStringLiteral(" AND ") + Valor(*campo, c.Valor2.trimmed(), false);
    }
    return conector + QStringLiteral("  ") + NomeCampoSQL(campo->FieldName()) + QLatin1Char(' ') + sqlOp
           + QLatin1Char(' ') + valor;
}

// Builds the form in code. Q_Criterio and DS_Criterio have to exist before the row controls that
// are bound to them.
TF_FiltroGlobal2::TF_FiltroGlobal2(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_FiltroGlobal2"));
    SetCaption(QStringLiteral("Filtro"));
    SetBorderIcons(ui::biSystemMenu);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(602);
    SetClientHeight(309);
    const TToolBarHeader h = CriaToolBarHeader(this, 70, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    B_OK = CriaBotao(this, ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), 70, 26);
    B_OK->OnClick = ui::Method(this, &TF_FiltroGlobal2::B_OK1Click);
    B_Cancela = CriaBotao(this, ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), 70, 26);
    B_Cancela->OnClick = ui::Method(this, &TF_FiltroGlobal2::B_Cancela1Click);
    EscapeClica(this, B_Cancela);

    Q_Criterio = CriaQueryCriterio(this, QStringLiteral("Q_Criterio"), Upd_Criterio);
    // Gives a row added with the + button a connector and an operator that LinhaCriterio accepts.
    Q_Criterio->AfterInsert = [this](db::TDataSet& d) { Q_CriterioAfterInsert(d); };
    DS_Criterio = CriaFonte(this, QStringLiteral("DS_Criterio"), Q_Criterio);
    // The trial has a query of its own, so a refused statement leaves the list's query as it was.
    QryTeste = CriaQuery(this, QStringLiteral("QryTeste"));

    // The title above, each column's name over its control in the rows below.
    Panel2 = CriaPainel(this, this, QStringLiteral("Panel2"), ui::alTop, 42);
    Label1 = CriaLabel(this, Panel2, QStringLiteral("Label1"), QStringLiteral("Critério de Seleção"), 8, 5);
    Label2 = CriaLabel(this, Panel2, QStringLiteral("Label2"), QStringLiteral("Campo"), 64, 24);
    Label3 = CriaLabel(this, Panel2, QStringLiteral("Label3"), QStringLiteral("Operador"), 238, 24);
    Label4 = CriaLabel(this, Panel2, QStringLiteral("Label4"), QStringLiteral("Valor"), 352, 24);
    DBNavigator1 = CriaComponente<ui::TPanel>(this, Panel2, QStringLiteral("DBNavigator1"));
    DBNavigator1->SetBounds(540, 2, 56, 22);
    DBNavigator1->SetBevelOuter(ui::bvNone);
    B_Insere = CriaSpeedButton(this, DBNavigator1, QStringLiteral("B_Insere"), QStringLiteral("+"), 0, 0, 28, 22);
    B_Insere->SetHint(QStringLiteral("Inserir"));
    B_Insere->OnClick = [this](core::TObject*) { Q_Criterio->Append(); };
    B_Remove = CriaSpeedButton(this, DBNavigator1, QStringLiteral("B_Remove"), QStringLiteral("-"), 28, 0, 28, 22);
    B_Remove->SetHint(QStringLiteral("Excluir"));
    // Deleting a criterion asks nothing: it lives in this dialog only.
    B_Remove->OnClick = [this](core::TObject*) { if (!Q_Criterio->IsEmpty()) Q_Criterio->Delete(); };

    // Eight rows of the same controls, the live ones on the current criterion.
    DBCtrlGrid1 = CriaComponente<ui::TDBCtrlGrid>(this, this, QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->SetRowCount(8);
    DBCtrlGrid1->SetPanelHeight(29);
    DBCtrlGrid1->SetAlign(ui::alClient);
    DBCtrlGrid1->SetDataSource(DS_Criterio);
    ui::TPanel* editor = DBCtrlGrid1->Panel();
    DBComboBox3 = CriaComponente<ui::TDBComboBox>(this, editor, QStringLiteral("DBComboBox3"));
    DBComboBox3->SetBounds(8, 4, 50, 21);
    DBComboBox3->SetStyle(ui::csDropDownList);
    // These have to stay equal to the connectors LinhaCriterio compares with.
    DBComboBox3->Items()->Assign({QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox1 = CriaComponente<ui::TDBComboBox>(this, editor, QStringLiteral("DBComboBox1"));
    DBComboBox1->SetBounds(62, 4, 170, 21);
    DBComboBox1->SetStyle(ui::csDropDownList);
    DBComboBox2 = CriaComponente<ui::TDBComboBox>(this, editor, QStringLiteral("DBComboBox2"));
    DBComboBox2->SetBounds(236, 4, 110, 21);
    DBComboBox2->SetStyle(ui::csDropDownList);
    // Each text must also be a name in LinhaCriterio's operator table, or choosing it ends in the
    // error message.
    DBComboBox2->Items()->Assign({QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"), QStringLiteral("DIFERENTE"),
                                  QStringLiteral("ENTRE"), QStringLiteral("FINALIZADO"), QStringLiteral("IGUAL"),
                                  QStringLiteral("INICIADO"), QStringLiteral("MAIOR"), QStringLiteral("MAIOR IGUAL"),
                                  QStringLiteral("MENOR"), QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")});
    DBComboBox2->OnChange = ui::Method(this, &TF_FiltroGlobal2::DBComboBox2Change);
    DBEdit1 = CriaDBEdit(this, editor, QStringLiteral("DBEdit1"), DS_Criterio, QStringLiteral("VALOR1"), 350, 4, 120);
    DBEdit1->OnClick = ui::Method(this, &TF_FiltroGlobal2::DBEdit1Click);
    DBEdit2 = CriaDBEdit(this, editor, QStringLiteral("DBEdit2"), DS_Criterio, QStringLiteral("VALOR2"), 474, 4, 120);
    // The same edit serves whichever row is current, so whether it is writable is worked out again
    // on click, double click and entry.
    DBEdit2->OnClick = ui::Method(this, &TF_FiltroGlobal2::DBEdit2Click);
    DBEdit2->OnDblClick = ui::Method(this, &TF_FiltroGlobal2::DBEdit2Click);
    DBEdit2->OnEnter = ui::Method(this, &TF_FiltroGlobal2::DBEdit2Click);
    // Filtro reads the rows back by these same column names.
    for (auto [combo, campo] : {std::pair{DBComboBox3, "CONECTOR"}, {DBComboBox1, "CAMPO"}, {DBComboBox2, "OPERADOR"}}) {
        combo->SetDataSource(DS_Criterio);
        combo->SetDataField(QLatin1String(campo));
    }
}

// Posts a row still in edit or insert state before closing, so that Filtro reads what was typed
// last.
void TF_FiltroGlobal2::B_OK1Click(core::TObject* Sender)
{
    if (Q_Criterio->State() == db::dsEdit || Q_Criterio->State() == db::dsInsert)
        Q_Criterio->Post();
    SetModalResult(ui::mrOk);
}

// Only closes the form: criteria rows are not removed, and Filtro returns without changing the
// list's statement.
void TF_FiltroGlobal2::B_Cancela1Click(core::TObject* Sender)
{
    SetModalResult(ui::mrCancel);
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("CONECTOR"))->SetValue(QStringLiteral("E"));
    DataSet.FieldByName(QStringLiteral("OPERADOR"))->SetValue(QStringLiteral("IGUAL"));
    // CampoDefault is the list's first field, or empty if it has none.
    if (DBComboBox1->Text().isEmpty())
        DataSet.FieldByName(QStringLiteral("CAMPO"))->SetValue(CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change(core::TObject* Sender)
{
    const QString op = DBComboBox2->Text();
    // Fields can be changed only in edit or insert state, and the clearing below changes them.
    if (Q_Criterio->State() != db::dsEdit && Q_Criterio->State() != db::dsInsert)
        Q_Criterio->Edit();
    if (op == QLatin1String("NULO"))
        Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->Clear();
    // Drops a second bound left over from ENTRE once another operator is chosen.
    if (op != QLatin1String("ENTRE"))
        Q_Criterio->FieldByName(QStringLiteral("VALOR2"))->Clear();
    DBEdit1Click(DBEdit1);
    DBEdit2Click(DBEdit2);
}

void TF_FiltroGlobal2::DBEdit1Click(core::TObject* Sender)
{
    const bool nulo = Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->AsString().trimmed() == QLatin1String("NULO");
    DBEdit1->SetReadOnly(nulo);
}

void TF_FiltroGlobal2::DBEdit2Click(core::TObject* Sender)
{
    const bool entre = Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->AsString().trimmed() == QLatin1String("ENTRE");
    DBEdit2->SetReadOnly(!entre);
}

bool TF_FiltroGlobal2::TestaCriterio(db::TQuery* query, bool comCriterios)
{
    // After criteria the extra condition continues their WHERE; with no criteria block it has to
    // bring its own.
    query->SQL.Add(comCriterios ? QStringLiteral("AND 1 = 0") : QStringLiteral("WHERE 1 = 0"));
    // Parameters are filled by position from the values Filtro saved. The double bound is needed
    // because the trial text may hold fewer of them than the list's, when the lines cut away had
    // some.
    for (int i = 0; i < query->ParamCount() && i < int(ParametersValues.size()); ++i) {
        query->Params().Items(i)->DataType = ParametersTypes[std::size_t(i)];
        query->Params().Items(i)->SetValue(ParametersValues[std::size_t(i)]);
    }
    bool abriu = false;
    try {
        query->Open();
        abriu = true;
    } catch (const std::exception&) {
        // The server refused the statement: the caller tells the user.
    }
    query->Close();
    return abriu;
}

// OK ends true only after the list has been reopened with the new text; cancelling, a bad
// criterion or a refused test returns with the list's statement unchanged.
void TF_FiltroGlobal2::Filtro(db::TQuery* MTable)
{
    QStringList campos;
    for (int i = 0; i < MTable->FieldCount(); ++i)
        campos << MTable->Fields(i)->FieldName();
    DBComboBox1->Items()->Assign(campos);
    CampoDefault = campos.isEmpty() ? QString() : campos.first();
    ParametersValues.clear();
    ParametersTypes.clear();
    // Saved before the text changes, to be put back by position afterwards.
    for (int i = 0; i < MTable->ParamCount(); ++i) {
        ParametersValues.push_back(MTable->Params().Items(i)->Value());
        ParametersTypes.push_back(MTable->Params().Items(i)->DataType);
    }
    QStringList L;
    for (int i = 0; i < MTable->SQL.Count(); ++i)
        L << MTable->SQL[i];
    QStringList T;
    Q_Criterio->First();
    OK = false;
    if (ShowModal() != ui::mrOk)
        return;

    const auto ultima = [&](const QString& marcador) {
        for (int i = int(L.size()) - 1; i > 0; --i)
            if (L[i].contains(marcador))
                return i;
        return -1;
    };
    const int o = ultima(MarcadorOrderBy);
    if (o >= 0) {
        T = L.mid(o);
        L = L.mid(0, o);
    }
    const int w = ultima(MarcadorWhere);
    if (w >= 0)
        L = L.mid(0, w);

    bool temCriterios = false;
    try {
        Q_Criterio->First();
        while (!Q_Criterio->Eof()) {
            const TCriterioFiltro c{Q_Criterio->FieldByName(QStringLiteral("CONECTOR"))->AsString(),
                                    Q_Criterio->FieldByName(QStringLiteral("CAMPO"))->AsString(),
                                    Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->AsString(),
                                    Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->AsString(),
                                    Q_Criterio->FieldByName(QStringLiteral("VALOR2"))->AsString()};
            const QString linha = LinhaCriterio(*MTable, c, !temCriterios);
            // The marker and WHERE go in with the first good condition, so without rows neither
            // appears. Writing the marker back lets the next run find this block and replace it.
            if (!temCriterios) {
                L << MarcadorWhere << QStringLiteral("WHERE ");
                temCriterios = true;
            }
            L << linha;
            Q_Criterio->Next();
        }
    } catch (const ECriterioInvalido&) {
        ui::MessageDlg(ErroCriterio, ui::mtError, {ui::mbOK});
        ParametersValues.clear();
        return;
    }

    // The trial text leaves out the ordering lines held in T.
    QryTeste->SQL.Assign(L);
    if (!TestaCriterio(QryTeste, temCriterios)) {
        ui::MessageDlg(ErroCriterio, ui::mtError, {ui::mbOK});
        ParametersValues.clear();
        return;
    }
    // Only now is the list's query touched, after the test has passed.
    MTable->Close();
    MTable->SQL.Assign(L + T);
    for (int i = 0; i < MTable->ParamCount() && i < int(ParametersValues.size()); ++i) {
        MTable->Params().Items(i)->DataType = ParametersTypes[std::size_t(i)];
        MTable->Params().Items(i)->SetValue(ParametersValues[std::size_t(i)]);
    }
    MTable->Open();
    OK = true;
    ParametersValues.clear();
}
