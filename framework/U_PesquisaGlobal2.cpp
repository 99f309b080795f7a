/*
 * Wraps the caller's statement in an outer SELECT followed by two marker lines, so that searching
 * and sorting can rewrite their own part of the text without parsing the caller's SQL. MontaSQL
 * lays out the lines, MontaCondicao rewrites what stands between the markers and MontaOrdem what
 * follows the second; Reabre then runs the result. Open must build, bind and open the query before
 * it fills the column list, because that list comes from the open query's fields. Unlike
 * TF_PesquisaGlobal, the query is already open when the form appears.
 */
#include "framework/U_PesquisaGlobal2.h"

#include "framework/C_Global_Form.h"
#include "framework/U_FiltroGlobal.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

namespace {

// One constant serves both the SQL text and the binding, so the two names cannot drift apart.
const QString ParametroPesquisa = QStringLiteral("VALOR_PESQUISA");

// Searches from the end because the caller's SQL stands above the markers; a similar text inside
// it is not taken for the marker. Returns -1 when no line holds it.
int UltimaLinhaCom(const core::TStringList& linhas, const QString& marcador)
{
    for (int i = linhas.Count() - 1; i >= 0; --i)
        if (linhas[i].contains(marcador))
            return i;
    return -1;
}

ui::TLabel* Rotulo(ui::TForm* form, ui::TWinControl* parent, const QString& nome, const QString& texto,
                   int left, int top)
{
    auto* l = new ui::TLabel(form);
    l->SetName(nome);
    l->SetParent(parent);
    l->SetCaption(texto);
    l->SetBounds(left, top, 100, 15);
    return l;
}

} // namespace

// ---- the shared part ---------------------------------------------------------------------------

TF_PesquisaSQL::TF_PesquisaSQL(core::TComponent* owner, const QString& pesquisarCaption,
                               const QStringList& operadores)
    : TF_PesquisaBase(owner, pesquisarCaption)
{
    Panel1 = new ui::TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetCaption(QString());
    Panel1->SetHeight(74);
    Panel1->SetAlign(ui::alTop);

    Label1 = Rotulo(this, Panel1, QStringLiteral("Label1"), QStringLiteral("Campo"), 10, 4);
    ComboBox1 = new ui::TComboBox(this);
    ComboBox1->SetName(QStringLiteral("ComboBox1"));
    ComboBox1->SetParent(Panel1);
    ComboBox1->SetStyle(ui::csDropDownList);
    ComboBox1->SetBounds(10, 20, 170, 23);
    ComboBox1->SetTabStop(true);

    Label2 = Rotulo(this, Panel1, QStringLiteral("Label2"), QStringLiteral("Operador"), 188, 4);
    ComboBox2 = new ui::TComboBox(this);
    ComboBox2->SetName(QStringLiteral("ComboBox2"));
    ComboBox2->SetParent(Panel1);
    ComboBox2->SetStyle(ui::csDropDownList);
    ComboBox2->SetBounds(188, 20, 100, 23);
    ComboBox2->SetTabStop(true);
    // The order matters: PreencheCampos selects by position. The text matters too, since
    // MontaCondicao copies an entry other than Contendo, Iniciado or Finalizado straight into the
    // SQL as the operator.
    ComboBox2->Items()->Assign(operadores);

    Label3 = Rotulo(this, Panel1, QStringLiteral("Label3"), QStringLiteral("Valor"), 296, 4);
    Word_Search = new ui::TEdit(this);
    Word_Search->SetName(QStringLiteral("Word_Search"));
    Word_Search->SetParent(Panel1);
    Word_Search->SetBounds(296, 20, 314, 23);
    Word_Search->SetTabStop(true);
    SetasMovemALista(Word_Search);

    struct Radio { ui::TRadioButton** member; const char* name; const char* caption; int left; };
    for (const Radio& r : {Radio{&RadioMaiuscula, "RadioMaiuscula", "&Maiúsculas", 10},
                           Radio{&RadioMinuscula, "RadioMinuscula", "Mi&núsculas", 110},
                           Radio{&RadioIdentico, "RadioIdentico", "&Idêntico", 210}}) {
        auto* b = new ui::TRadioButton(this);
        b->SetName(QLatin1String(r.name));
        b->SetParent(Panel1);
        b->SetCaption(QString::fromUtf8(r.caption));
        b->SetBounds(r.left, 49, 95, 20);
        *r.member = b;
    }
    RadioMaiuscula->SetChecked(true);

    PopupMenu2 = new ui::TPopupMenu(this);
    PopupMenu2->SetName(QStringLiteral("PopupMenu2"));
    Localizar1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                              QStringLiteral("Enter"));
    Localizar1->OnClick = ui::Method(this, &TF_PesquisaSQL::Localizar1Click);
    // Pesquisa is virtual and called at click time, so F3 runs a derived dialog's own search.
    Pesquisar1->OnClick = [this](core::TObject*) { Pesquisa(); };
}

void TF_PesquisaSQL::MontaSQL(const QString& sql, const QString& linhaFinal, const QString& abertura,
                              const QString& fechamento)
{
    // The wrapping lets a WHERE be added whether or not the caller's statement has one, and makes
    // its column aliases usable as names. The last line, if given, stands after the ordering
    // marker, so it holds until MontaOrdem replaces that part.
    QStringList linhas{abertura, sql, fechamento, MarcadorWhere, MarcadorOrderBy};
    if (!linhaFinal.isEmpty())
        linhas << linhaFinal;
    Query->Close();
    Query->SQL.Assign(linhas);
}

void TF_PesquisaSQL::PreencheCampos(int DefaultField, int DefaultOperator)
{
    // The query must be open here, as the names come from its fields. Defaults count from 1:
    // DefaultField 2 selects index 1, and 0 gives -1, no selection, which makes MontaCondicao
    // leave the statement alone.
    QStringList campos;
    for (int i = 0; i < Query->FieldCount(); ++i)
        campos << Query->Fields(i)->FieldName();
    ComboBox1->Items()->Assign(campos);
    ComboBox1->SetItemIndex(DefaultField - 1);
    ComboBox2->SetItemIndex(DefaultOperator - 1);
}

void TF_PesquisaSQL::MontaCondicao()
{
    // Only what the dialog's own lists offer reaches the statement's text.
    const int indiceCampo = ComboBox1->ItemIndex();
    const int indiceOperador = ComboBox2->ItemIndex();
    // With no column or operator chosen the SQL stays as it was, and Pesquisa simply reopens it.
    if (indiceCampo < 0 || indiceOperador < 0)
        return;
    const QString campo = NomeCampoSQL(ComboBox1->Items()->Strings(indiceCampo));
    const QString operador = ComboBox2->Items()->Strings(indiceOperador);

    // Column and value get the same case treatment, or they would not match. "Silva" with
    // Maiúsculas and Contendo on NOME becomes UPPER(NOME) LIKE :VALOR_PESQUISA with %SILVA% bound;
    // with Idêntico neither side is changed.
    QString expressao = campo;
    QString valor = Word_Search->Text().trimmed();
    if (RadioMaiuscula->Checked()) {
        expressao = QStringLiteral("UPPER(") + campo + QLatin1Char(')');
        valor = valor.toUpper();
    } else if (RadioMinuscula->Checked()) {
        expressao = QStringLiteral("LOWER(") + campo + QLatin1Char(')');
        valor = valor.toLower();
    }
    QString comparacao = QStringLiteral(" LIKE :") + ParametroPesquisa;
    // The three words choose where the % goes and keep LIKE. Any other entry is an SQL operator:
    // "<=" gives " <= :VALOR_PESQUISA" with the value bound as typed, apart from trimming and
    // case.
    if (operador == QLatin1String("Contendo"))
        valor = QLatin1Char('%') + valor + QLatin1Char('%');
    else if (operador == QLatin1String("Iniciado"))
        valor += QLatin1Char('%');
    else if (operador == QLatin1String("Finalizado"))
        valor = QLatin1Char('%') + valor;
    else
        comparacao = QLatin1Char(' ') + operador + QStringLiteral(" :") + ParametroPesquisa;

    Query->Close();
    const int inicio = UltimaLinhaCom(Query->SQL, MarcadorWhere);
    int fim = UltimaLinhaCom(Query->SQL, MarcadorOrderBy);
    // Removes the WHERE marker and any old condition, stopping before the ordering marker. With
    // one-line SQL the markers start at 3 and 4, so one line goes; after a search the second is at
    // 5, so two go and conditions never pile up.
    if (inicio >= 0)
        for (int n = fim - inicio; n > 0; --n)
            Query->SQL.Delete(inicio);
    const int onde = inicio >= 0 ? inicio : fim;
    // The marker goes back in ahead of the condition so that the next search can find the place
    // again.
    Query->SQL.Insert(onde, MarcadorWhere);
    Query->SQL.Insert(onde + 1, QStringLiteral("WHERE ") + expressao + comparacao);
    // Bound last, because the parameter is looked up by name and only the WHERE line just inserted
    // brings it into the statement.
    Query->ParamByName(ParametroPesquisa)->SetAsString(valor);
}

void TF_PesquisaSQL::MontaOrdem(const QString& campo)
{
    Query->Close();
    const int inicio = UltimaLinhaCom(Query->SQL, MarcadorOrderBy);
    // Deletes from the bottom up to and including the marker, so inicio stays valid throughout.
    // Without a marker nothing is deleted and the sort is appended at the end.
    while (inicio >= 0 && Query->SQL.Count() > inicio)
        Query->SQL.Delete(Query->SQL.Count() - 1);
    Query->SQL.Add(MarcadorOrderBy);
    Query->SQL.Add(QStringLiteral("ORDER BY ") + NomeCampoSQL(campo));
}

ui::TDBGrid* TF_PesquisaSQL::CriaGradeOrdenavel()
{
    ui::TDBGrid* grid = CriaDBGrid1();
    grid->OnTitleClick = ui::Method(this, &TF_PesquisaSQL::DBGrid1TitleClick);
    // Localizar1Click uses this pointer; a dialog that does not call this method keeps it null and
    // the focus stays put.
    GradeResultado = grid;
    return grid;
}

void TF_PesquisaSQL::DBGrid1TitleClick(ui::TColumn* Column)
{
    // The WHERE lines stand above the ordering marker, so the current search survives the sort.
    // Each click sorts ascending; there is no toggle as in OrdenaGridPorColuna.
    ui::TCursorGuard ampulheta;
    MontaOrdem(Column->FieldName());
    Reabre();
}

void TF_PesquisaSQL::Reabre()
{
    Query->Close();
    Query->Open();
}

void TF_PesquisaSQL::Pesquisa()
{
    ui::TCursorGuard ampulheta;
    MontaCondicao();
    Reabre();
}

void TF_PesquisaSQL::Localizar1Click(core::TObject* Sender)
{
    if (EscolheuComSetas()) {
        B_OK->Click();
        return;
    }
    Pesquisa();
    // Pesquisa can be overridden and may close the dialog itself, so the focus moves only while no
    // modal result is set.
    if (ModalResult() == ui::mrNone && GradeResultado && GradeResultado->CanFocus())
        GradeResultado->SetFocus();
}

// ---- TF_PesquisaGlobal2 ------------------------------------------------------------------------

TF_PesquisaGlobal2::TF_PesquisaGlobal2(core::TComponent* owner)
    : TF_PesquisaSQL(owner, QStringLiteral("&Pesquisar"),
                     {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                      QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                      QStringLiteral(">="), QStringLiteral("<>")})
{
    SetName(QStringLiteral("F_PesquisaGlobal2"));
    CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    B_Pesquisa = CriaBotao(this, ToolBar1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"),
                           QStringLiteral("Pesquisa pelo valor informado"), 75, 26);
    B_Pesquisa->OnClick = ui::Method(this, &TF_PesquisaGlobal2::B_PesquisaClick);
    Panel1->SetPopupMenu(PopupMenu2);
    DBGrid1 = CriaGradeOrdenavel();
    OnShow = ui::Method(this, &TF_PesquisaGlobal2::FormShow);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const std::function<void(db::TQuery&)>& parametros)
{
    // Declared first so that the query is closed on each way out, including an exception from
    // binding or opening.
    TFechaAoSair fecha(Query);
    MontaSQL(SQL);
    // Binding has to follow MontaSQL, which replaces the statement, and precede Open, which runs
    // it.
    if (parametros)
        parametros(*Query);
    Query->Open();
    const bool comBusca = Style == pgWordSearch;
    B_Pesquisa->SetVisible(comBusca);
    Panel1->SetVisible(comBusca);
    Pesquisar1->SetEnabled(comBusca);
    if (comBusca)
        PreencheCampos(DefaultField, DefaultOperator);
    // A search may leave no rows, and OK can still be pressed then, so the empty case returns null
    // before a field is read. ResultField itself is not checked: it must lie between 1 and the
    // number of columns.
    if (ShowModal() != ui::mrOk || Query->IsEmpty())
        return {};
    return Query->Fields(ResultField - 1)->Value();
}

void TF_PesquisaGlobal2::FormShow(core::TObject* Sender)
{
    // The box keeps the text of an earlier search, but the list is unfiltered at this point
    // because MontaSQL rebuilt the statement without a condition. With pgSingle the panel is
    // hidden and takes no focus.
    if (Word_Search->CanFocus())
        Word_Search->SetFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(core::TObject* Sender)
{
    Pesquisa();
}
