/*
 * Shows a modal search over a wrapped SELECT and returns the keys of the chosen rows as texts.
 * Open reads parametrosPesquisa, opens the query once to learn its columns, binds the grid and
 * fills the search fields; showing the form then runs Pesquisa, which rebuilds the statement with
 * the search condition and the active or inactive filter. With multiple selection the ticks live
 * in the dataset's SEL field, set by the buttons and the double click and read by Open once the
 * dialog closes. The parameters must be filled before each Open, since it resets them on its way
 * out.
 */
#include "framework/U_PesquisaGlobal5Report.h"

#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "platform/data/DisabledControls.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// The marking code and Open find this column by name, while VinculaColunas takes field 0 by
// position, so a multiple-selection statement has to return SEL as its first column.
const QString CampoSelecao = QStringLiteral("SEL");

ui::TButton* Botao(ui::TForm* form, ui::TWinControl* parent, const QString& nome, const QString& texto,
                   int left, int width)
{
    auto* b = new ui::TButton(form);
    b->SetName(nome);
    b->SetParent(parent);
    b->SetCaption(texto);
    b->SetHint(texto);
    b->SetShowHint(true);
    b->SetBounds(left, 4, width, 25);
    return b;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(core::TComponent* owner)
    : TF_PesquisaSQL(owner, QStringLiteral("&Localizar"),
                     {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                      QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                      QStringLiteral(">="), QStringLiteral("<>")})
{
    SetName(QStringLiteral("F_PesquisaGlobal5Report"));
    SetClientHeight(420);
    Query->CachedUpdates = true;   // ticks stay in the cache; nothing is ever applied
    Query->UpdatesStayInMemory = true;

    Word_Search->SetWidth(210);
    B_Localiza = new ui::TButton(this);
    B_Localiza->SetName(QStringLiteral("B_Localiza"));
    B_Localiza->SetParent(Panel1);
    B_Localiza->SetCaption(QStringLiteral("&Localizar"));
    B_Localiza->SetHint(QStringLiteral("Localiza um registro"));
    B_Localiza->SetShowHint(true);
    B_Localiza->SetBounds(514, 19, 96, 25);
    B_Localiza->OnClick = ui::Method(this, &TF_PesquisaGlobal5Report::B_LocalizaClick);
    Word_Search->SetPopupMenu(PopupMenu2);

    pnlAtivo = new ui::TPanel(this);
    pnlAtivo->SetName(QStringLiteral("pnlAtivo"));
    pnlAtivo->SetParent(this);
    pnlAtivo->SetCaption(QString());
    pnlAtivo->SetHeight(28);
    pnlAtivo->SetAlign(ui::alTop);
    chkAtivos = new ui::TCheckBox(this);
    chkAtivos->SetName(QStringLiteral("chkAtivos"));
    chkAtivos->SetParent(pnlAtivo);
    chkAtivos->SetCaption(QStringLiteral("Ativos"));
    chkAtivos->SetBounds(10, 5, 80, 18);
    // Set before OnClick is assigned below, so the handler cannot run during construction.
    chkAtivos->SetChecked(true);
    chkInativos = new ui::TCheckBox(this);
    chkInativos->SetName(QStringLiteral("chkInativos"));
    chkInativos->SetParent(pnlAtivo);
    chkInativos->SetCaption(QStringLiteral("Inativos"));
    chkInativos->SetBounds(100, 5, 80, 18);
    chkAtivos->OnClick = ui::Method(this, &TF_PesquisaGlobal5Report::chkSituacaoClick);
    chkInativos->OnClick = ui::Method(this, &TF_PesquisaGlobal5Report::chkSituacaoClick);

    pnlMultiplasSelecao = new ui::TPanel(this);
    pnlMultiplasSelecao->SetName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->SetParent(this);
    pnlMultiplasSelecao->SetCaption(QString());
    pnlMultiplasSelecao->SetHeight(33);
    pnlMultiplasSelecao->SetAlign(ui::alBottom);
    b_SelecionarTodos = Botao(this, pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"),
                              QStringLiteral("Selecionar Todos"), 10, 120);
    b_SelecionarTodos->OnClick = ui::Method(this, &TF_PesquisaGlobal5Report::b_SelecionarTodosClick);
    b_DesmarcarTodos = Botao(this, pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"),
                             QStringLiteral("Desmarcar Todos"), 136, 120);
    b_DesmarcarTodos->OnClick = ui::Method(this, &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick);
    b_InverterSelecao = Botao(this, pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"),
                              QString::fromUtf8("Inverter Seleção"), 262, 120);
    b_InverterSelecao->OnClick = ui::Method(this, &TF_PesquisaGlobal5Report::b_InverterSelecaoClick);

    cxGrid1 = new ui::TcxGrid(this);
    cxGrid1->SetName(QStringLiteral("cxGrid1"));
    cxGrid1->SetParent(this);
    cxGrid1->SetAlign(ui::alClient);
    cxGrid1->SetTabStop(true);
    cxGrid1DBTableView1 = new ui::TcxGridDBTableView(this);
    cxGrid1DBTableView1->SetName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->DataController()->SetDataSource(DataSource1);
    cxGrid1DBTableView1->SetEditing(false);
    cxGrid1DBTableView1->OnCellDblClick = ui::Method(this, &TF_PesquisaGlobal5Report::cxGrid1DBTableView1CellDblClick);
    cxGrid1DBTableView1->OnCustomDrawCell = ui::Method(this, &TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell);
    // Created first, so it is column 0 of the view and the first data column is 1; VinculaColunas
    // relies on these positions when it sets the current column.
    grdColunSelecionado = CriaColunaVisao(cxGrid1DBTableView1, QStringLiteral("grdColunSelecionado"), {}, QString(), 28);
    grdColunSelecionado->SetCheckBoxProperties();   // "1" ticked, "0" not
    // The nine columns are made once without a field. VinculaColunas binds them to each result,
    // and fields beyond the ninth data column are not shown.
    for (int i = 1; i <= 9; ++i) {
        ui::TcxGridDBColumn* c = cxGrid1DBTableView1->CreateColumn();
        c->SetName(QStringLiteral("grdColuna%1").arg(i));
        grdColunas.push_back(c);
    }
    // Never shown: it only lets the cell drawing read the active value of the row being painted.
    grdAtivo = cxGrid1DBTableView1->CreateColumn();
    grdAtivo->SetName(QStringLiteral("grdAtivo"));
    grdAtivo->SetVisible(false);
    cxGrid1Level1 = cxGrid1->AddLevel();
    cxGrid1Level1->SetName(QStringLiteral("cxGrid1Level1"));
    cxGrid1Level1->SetGridView(cxGrid1DBTableView1);
    cxGrid1->SetPopupMenu(PopupMenu1);
    GradeResultado = cxGrid1;

    Pesquisar1->OnClick = [this](core::TObject*) { Pesquisa(); };
    OnShow = ui::Method(this, &TF_PesquisaGlobal5Report::FormShow);
    ResetaParametros();
}

void TF_PesquisaGlobal5Report::ResetaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // The destructor resets the parameters on every way out, including a rethrow. Being declared
    // first, it is destroyed after the query guard below.
    struct Reseta {
        TF_PesquisaGlobal5Report* f;
        ~Reseta() { f->ResetaParametros(); }
    } reseta{this};
    TFechaAoSair fecha(Query);
    // A reference, not a copy: the column name filled in below has to be seen by Pesquisa while
    // the dialog is open.
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multipla = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->SetVisible(multipla);
    grdColunSelecionado->SetVisible(multipla);
    // When the caller names no active column, ATIVO is assumed if that word occurs in the
    // statement in any letter case. If the name stays empty, the check boxes are hidden and
    // Pesquisa adds no status filter.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    pnlAtivo->SetVisible(!p.nomeCampoAtivo.isEmpty());
    grdAtivo->DataBinding()->SetFieldName(p.nomeCampoAtivo);

    try {
        // The caller's statement becomes a subquery named T, so conditions added later refer to
        // its result columns, whatever joins or aliases it uses inside.
        MontaSQL(p.Sql, {}, QStringLiteral("SELECT T.*  FROM ("), QStringLiteral(") T "));
        Query->Open();
        VinculaColunas();
        Panel1->SetVisible(true);
        // The 1 is only provisional; the wanted field is selected below, once the list has its
        // final items.
        PreencheCampos(1, p.DefaultOperator.toInt());
        // The active column and SEL have their own controls, so they are not offered for
        // searching. The loop runs backwards because Delete shifts the later items.
        for (int i = ComboBox1->Items()->Count() - 1; i >= 0; --i) {
            const QString campo = ComboBox1->Items()->Strings(i);
            if (campo.compare(p.nomeCampoAtivo, Qt::CaseInsensitive) == 0
                || (multipla && campo.compare(CampoSelecao, Qt::CaseInsensitive) == 0))
                ComboBox1->Items()->Delete(i);
        }
        // Many columns would be squeezed into the grid's width: they keep their content's width.
        const bool muitasColunas = ComboBox1->Items()->Count() > 3;
        cxGrid1DBTableView1->SetColumnAutoWidth(!muitasColunas);
        if (muitasColunas)
            cxGrid1DBTableView1->ApplyBestFit();
        // Counts after the removals: SEL, ID, NOME, ATIVO leaves ID and NOME, so DefaultField 2
        // gives index 1, NOME.
        ComboBox1->SetItemIndex(p.DefaultField.toInt() - 1);
        if (ShowModal() != ui::mrOk)
            return std::nullopt;
    } catch (const core::EAbort&) {
        // An abort goes on to the caller without being reported here. Handlers are tried in order,
        // so this clause has to stand before the general one.
        throw;
    } catch (const std::exception&) {
        // The statement failed: the caller gets none, and the error still reaches the error window.
        ui::Application->HandleException(this);
        return std::nullopt;
    }

    // Turns the 1-based ResultField into a field index and skips SEL: ResultField 1 reads
    // Fields(0) in single selection and Fields(1) in multiple selection.
    const int coluna = p.ResultField.toInt() - 1 + (multipla ? 1 : 0);
    // An empty list means the user confirmed with nothing chosen, which callers can tell apart
    // from the nullopt of a cancel or failure.
    QStringList escolhidos;
    if (!multipla) {
        if (!Query->IsEmpty())
            escolhidos << Query->Fields(coluna)->AsString();
    } else if (Query->RecordCount() == 1) {
        // The only row counts as chosen even without a tick, because Pesquisa confirms a single
        // match without setting SEL.
        escolhidos << Query->Fields(coluna)->AsString();
    } else {
        // Keeps the bound grid from following the scan. The position need not be restored, as the
        // dialog is already closed.
        db::DisabledControls semControles(Query, db::DisabledControls::LeavePosition);
        for (Query->First(); !Query->Eof(); Query->Next())
            if (Query->FieldByName(CampoSelecao)->AsInteger() == 1)
                escolhidos << Query->Fields(coluna)->AsString();
    }
    return escolhidos;
}

// Fits the current result into the fixed grid columns. It reads the field list, so the query must
// be open, and it is called after each opening.
void TF_PesquisaGlobal5Report::VinculaColunas()
{
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    const int primeiro = multipla ? 1 : 0;
    grdColunSelecionado->DataBinding()->SetFieldName(multipla ? Query->Fields(0)->FieldName() : QString());
    // With SEL, ID, NOME, ATIVO, SEL goes to the check column and columns 0 to 2 take fields 1 to
    // 3. Column 3 would need field 4, which does not exist, so it and the rest are unbound and
    // hidden.
    for (int i = 0; i < int(grdColunas.size()); ++i) {
        const int campo = primeiro + i;
        const bool existe = campo < Query->FieldCount();
        grdColunas[std::size_t(i)]->DataBinding()->SetFieldName(existe ? Query->Fields(campo)->FieldName() : QString());
        grdColunas[std::size_t(i)]->SetVisible(existe);
    }
    cxGrid1DBTableView1->LayoutChanged();
    // The grid's cursor keys need a visible current column; the check column is hidden when
    // only one row may be chosen.
    cxGrid1DBTableView1->View()->SetCurrentColumn(multipla ? 0 : 1);
}

void TF_PesquisaGlobal5Report::FormShow(core::TObject* Sender)
{
    // While the flag is set, chkSituacaoClick ignores clicks raised by these SetChecked calls; the
    // one search of the opening is the call at the end.
    mostrando_ = true;
    chkAtivos->SetChecked(true);
    chkInativos->SetChecked(false);
    mostrando_ = false;
    if (Word_Search->CanFocus())
        Word_Search->SetFocus();
    // Applies the active filter from the start, and already clicks OK here if just one row is
    // left.
    Pesquisa();
}

void TF_PesquisaGlobal5Report::Pesquisa()
{
    const bool filtraSituacao = pnlAtivo->Visible();
    // Returns before the query is touched, so the list on screen stays as it was.
    if (filtraSituacao && !chkAtivos->Checked() && !chkInativos->Checked()) {
        ui::MessageDlg(QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    ui::TCursorGuard ampulheta;
    // Starts again from the caller's statement, so conditions of earlier searches do not pile up.
    MontaSQL(parametrosPesquisa.Sql, {}, QStringLiteral("SELECT T.*  FROM ("), QStringLiteral(") T "));
    MontaCondicao();
    // Neither box ticked was refused above, so equal boxes mean both are ticked and no filter is
    // needed. With only Ativos ticked and the column ATIVO, " AND ATIVO = 1 " is added. The text
    // begins with AND, so MontaCondicao has to come first.
    if (filtraSituacao && chkAtivos->Checked() != chkInativos->Checked())
        Query->SQL.Add(QStringLiteral(" AND ") + parametrosPesquisa.nomeCampoAtivo
                       + (chkAtivos->Checked() ? QStringLiteral(" = 1 ") : QStringLiteral(" = 0 ")));
    Reabre();
    VinculaColunas();
    if (Query->IsEmpty())
        return;
    Query->First();
    // Reaching Eof after one step proves a single row, without asking for a record count. With two
    // or more rows the cursor returns to the first.
    Query->Next();
    if (Query->Eof())
        B_OK->Click();
    else
        Query->First();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(core::TObject* Sender)
{
    Pesquisa();
}

void TF_PesquisaGlobal5Report::chkSituacaoClick(core::TObject* Sender)
{
    if (!mostrando_ && Showing())
        Pesquisa();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CellDblClick(ui::TcxGridTableView* Sender, bool& AHandled)
{
    if (Query->IsEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // The double-clicked row joins those already ticked: with three ticks elsewhere, Open
        // returns four keys. The dataset must be in edit mode before SEL is assigned.
        Query->Edit();
        Query->FieldByName(CampoSelecao)->SetAsInteger(1);
        Query->Post();
    }
    B_OK->Click();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(ui::TcxGridTableView* Sender, ui::TCanvas* ACanvas,
                                                                 ui::TcxGridTableDataCellViewInfo* AViewInfo,
                                                                 bool& ADone)
{
    // Tested first, so a selected inactive row is white on the highlight rather than red. ADone is
    // left alone, so the grid still draws the text with these colours.
    if (AViewInfo->Selected()) {
        ACanvas->Brush()->SetColor(ui::TColor(6956042));
        ACanvas->Font()->SetColor(ui::clWhite);
    } else if (pnlAtivo->Visible() && AViewInfo->Value(grdAtivo).toString() != QLatin1String("1")) {
        // A null value has an empty text and is therefore red as well. The test needs the panel
        // visible because without an active column grdAtivo has no field.
        ACanvas->Font()->SetColor(ui::clRed);
    } else {
        ACanvas->Font()->SetColor(ui::clBlack);
    }
}

void TF_PesquisaGlobal5Report::MarcaTodos(const std::function<int(int)>& marca)
{
    if (Query->IsEmpty())
        return;
    db::DisabledControls semControles(Query);
    for (Query->First(); !Query->Eof(); Query->Next()) {
        db::TField* sel = Query->FieldByName(CampoSelecao);
        // Each row needs its own Edit and Post, and Post comes before the loop moves on.
        Query->Edit();
        sel->SetAsInteger(marca(sel->AsInteger()));
        Query->Post();
    }
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(core::TObject* Sender)
{
    MarcaTodos([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(core::TObject* Sender)
{
    MarcaTodos([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(core::TObject* Sender)
{
    // Whatever is not 1 becomes 1, matching Open, which takes only rows where SEL is 1.
    MarcaTodos([](int atual) { return atual == 1 ? 0 : 1; });
}
