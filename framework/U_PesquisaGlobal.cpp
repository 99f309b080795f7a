/*
 * Lets the user pick one row from a statement the caller supplies and hands back one of its
 * columns. The caller sets the SQL, the result column and the typed-search switch on a shared
 * form; Open shows it modally, FormShow binds the search pattern and opens the query, and a new
 * search binds and reopens it. The answer is the row the query stands on when OK closes the form,
 * so arrow keys, grid and title sort all act on that one query. F_PesquisaGlobal must point to a
 * form before PesquisaGlobal is called.
 */
#include "framework/U_PesquisaGlobal.h"

#include "framework/C_Global_Form.h"
#include "framework/U_FiltroGlobal.h"
#include "core/Exceptions.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

// ---- the common shell --------------------------------------------------------------------------

TF_PesquisaBase::TF_PesquisaBase(core::TComponent* owner, const QString& pesquisarCaption) : ui::TForm(owner)
{
    SetCaption(QStringLiteral("Pesquisa "));
    SetPosition(ui::poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(620);
    SetClientHeight(380);

    // Derived constructors build on what is created here: CriaDBGrid1 takes DataSource1 and
    // PopupMenu1 as they stand, so both must exist before it is called.
    Query = new db::TQuery(this);
    Query->SetName(QStringLiteral("Query"));
    Query->SetDatabaseName(QStringLiteral("Data_Base"));
    DataSource1 = new db::TDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);

    const TToolBarHeader h = CriaToolBarHeader(this, 75, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    B_OK = CriaBotao(this, ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"),
                     QStringLiteral("Confirma o registro selecionado"), 75, 26);
    // B_OKClick and B_CancelaClick are virtual, so binding the base member still reaches an
    // override in a derived dialog.
    B_OK->OnClick = ui::Method(this, &TF_PesquisaBase::B_OKClick);
    B_Cancela = CriaBotao(this, ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                          QStringLiteral("Cancela a pesquisa"), 75, 26);
    B_Cancela->OnClick = ui::Method(this, &TF_PesquisaBase::B_CancelaClick);
    B_Tabela = CriaBotao(this, ToolBar1, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QString(), 75, 26);
    B_Tabela->SetVisible(false);

    PopupMenu1 = new ui::TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Pesquisar1"), pesquisarCaption, QStringLiteral("F3"));
    OK1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QStringLiteral("Enter"), B_OK);
    Cancela1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                            QStringLiteral("Esc"), B_Cancela);
    SetPopupMenu(PopupMenu1);
}

ui::TDBGrid* TF_PesquisaBase::CriaDBGrid1()
{
    auto* grid = new ui::TDBGrid(this);
    grid->SetName(QStringLiteral("DBGrid1"));
    grid->SetParent(this);
    grid->SetAlign(ui::alClient);
    grid->SetTabStop(true);
    grid->SetReadOnly(true);
    grid->SetOptions(ui::dgTitles | ui::dgIndicator | ui::dgColumnResize | ui::dgColLines | ui::dgRowLines
                     | ui::dgRowSelect | ui::dgAlwaysShowSelection);
    grid->SetDataSource(DataSource1);
    grid->SetPopupMenu(PopupMenu1);
    grid->OnDblClick = ui::Method(this, &TF_PesquisaBase::DBGrid1DblClick);
    return grid;
}

void TF_PesquisaBase::SetasMovemALista(ui::TEdit* texto)
{
    // Only a plain Up or Down on an open query counts. With a modifier held, on another key or
    // with the query closed, the flag turns false and the key is left untouched. Typing after an
    // arrow therefore makes the next Enter search again.
    texto->OnKeyDown = [this](core::TObject*, int& Key, ui::TShiftState Shift) {
        escolheuComSetas_ = Shift == 0 && Query->Active() && (Key == ui::VK_DOWN || Key == ui::VK_UP);
        if (!escolheuComSetas_)
            return;
        Key == ui::VK_DOWN ? Query->Next() : Query->Prior();
        // A zeroed key counts as used, so the edit does not act on the arrow as well.
        Key = 0;
    };
    // Without this reset, an arrow pressed before leaving the text would still make Enter confirm
    // a row after the user comes back to it.
    texto->OnEnter = [this](core::TObject*) { escolheuComSetas_ = false; };
}

void TF_PesquisaBase::B_OKClick(core::TObject* Sender)
{
    // The same form can be shown again, so the flag must not survive into the next run.
    escolheuComSetas_ = false;
    SetModalResult(ui::mrOk);
}

void TF_PesquisaBase::B_CancelaClick(core::TObject* Sender)
{
    escolheuComSetas_ = false;
    SetModalResult(ui::mrCancel);
}

void TF_PesquisaBase::DBGrid1DblClick(core::TObject* Sender)
{
    // Going through the button gives a double click the same path as OK, including an overridden
    // B_OKClick.
    B_OK->Click();
}

// ---- TF_PesquisaGlobal -------------------------------------------------------------------------

TF_PesquisaGlobal::TF_PesquisaGlobal(core::TComponent* owner)
    : TF_PesquisaBase(owner, QStringLiteral("&Pesquisar"))
{
    SetName(QStringLiteral("F_PesquisaGlobal"));

    Panel1 = new ui::TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetCaption(QString());
    Panel1->SetHeight(64);
    Panel1->SetAlign(ui::alTop);

    Label1 = new ui::TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(Panel1);
    Label1->SetCaption(QStringLiteral("Modo de Pesquisa:"));
    Label1->SetBounds(10, 40, 115, 16);

    Word_Search = new ui::TEdit(this);
    Word_Search->SetName(QStringLiteral("Word_Search"));
    Word_Search->SetParent(Panel1);
    Word_Search->SetBounds(10, 8, 480, 23);
    Word_Search->SetTabStop(true);
    SetasMovemALista(Word_Search);

    B_Pesquisa = new ui::TButton(this);
    B_Pesquisa->SetName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->SetParent(Panel1);
    B_Pesquisa->SetCaption(QStringLiteral("&Pesquisar"));
    B_Pesquisa->SetBounds(500, 7, 105, 25);
    B_Pesquisa->SetTabStop(true);
    B_Pesquisa->OnClick = ui::Method(this, &TF_PesquisaGlobal::B_PesquisaClick);

    // Each entry carries the address of the field to fill, which lets one loop create the three
    // buttons and store them in their members. Captions and hints pass through fromUtf8 because
    // some hold accented letters.
    struct Radio { ui::TRadioButton** member; const char* name; const char* caption; const char* hint; int left; };
    for (const Radio& r : {Radio{&RadioButton1, "RadioButton1", "Conteúdo",
                                 "Considera o conteúdo do campo para executar a pesquisa", 135},
                           Radio{&RadioButton2, "RadioButton2", "Iniciado por",
                                 "Considera o início do campo para executar a pesquisa", 235},
                           Radio{&RadioButton3, "RadioButton3", "Finalizado por",
                                 "Considera o final do campo para executar a pesquisa", 345}}) {
        auto* b = new ui::TRadioButton(this);
        b->SetName(QLatin1String(r.name));
        b->SetParent(Panel1);
        b->SetCaption(QString::fromUtf8(r.caption));
        b->SetHint(QString::fromUtf8(r.hint));
        b->SetShowHint(true);
        b->SetBounds(r.left, 38, 105, 20);
        *r.member = b;
    }
    // FormShow leaves the radio buttons alone, so this is only the first default; the user's last
    // mode carries over to the next showing.
    RadioButton1->SetChecked(true);

    PopupMenu2 = new ui::TPopupMenu(this);
    PopupMenu2->SetName(QStringLiteral("PopupMenu2"));
    Pesquisar2 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"),
                              QStringLiteral("Enter"));
    Pesquisar2->OnClick = ui::Method(this, &TF_PesquisaGlobal::Pesquisar2Click);
    Panel1->SetPopupMenu(PopupMenu2);

    DBGrid1 = CriaDBGrid1();
    DBGrid1->OnTitleClick = ui::Method(this, &TF_PesquisaGlobal::DBGrid1TitleClick);
    Pesquisar1->OnClick = [this](core::TObject*) { B_Pesquisa->Click(); };

    OnShow = ui::Method(this, &TF_PesquisaGlobal::FormShow);
}

void TF_PesquisaGlobal::DefineWordSearch()
{
    // Typing " silva " binds %SILVA% for content, SILVA% for start and %SILVA for end. The value
    // is upper-cased, so the caller's statement has to compare it with upper-cased data to ignore
    // case. Empty text gives %% or %, which LIKE matches with any non-null value.
    QString valor = Word_Search->Text().trimmed().toUpper();
    if (RadioButton1->Checked())
        valor = QLatin1Char('%') + valor + QLatin1Char('%');
    else if (RadioButton2->Checked())
        valor += QLatin1Char('%');
    else if (RadioButton3->Checked())
        valor = QLatin1Char('%') + valor;
    Query->ParamByName(QStringLiteral("WordSearch"))->SetAsString(valor);
}

void TF_PesquisaGlobal::FormShow(core::TObject* Sender)
{
    // Without WordSearch the statement need not hold :WordSearch, so F3 is disabled and the panel
    // hidden to keep DefineWordSearch from looking for it.
    Pesquisar1->SetEnabled(WordSearch);
    Word_Search->Clear();
    Panel1->SetVisible(WordSearch);
    if (WordSearch) {
        if (Word_Search->CanFocus())
            Word_Search->SetFocus();
        // Binding follows Clear and precedes Open, so the first list uses the empty pattern and
        // not the text of an earlier search.
        DefineWordSearch();
    }
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(core::TObject* Sender)
{
    DefineWordSearch();
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::Pesquisar2Click(core::TObject* Sender)
{
    // Enter has two meanings here: after an arrow key it confirms the row already reached,
    // otherwise it searches and moves on to the grid.
    if (EscolheuComSetas()) {
        B_OK->Click();
        return;
    }
    B_PesquisaClick(Sender);
    if (DBGrid1->CanFocus())
        DBGrid1->SetFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(ui::TColumn* Column)
{
    OrdenaGridPorColuna(DBGrid1, Column);
}

QVariant TF_PesquisaGlobal::Open()
{
    // The guard closes the query only when the function returns, after the field values below have
    // been read.
    TFechaAoSair fecha(Query);
    if (ShowModal() != ui::mrOk)
        return {};
    // Cleared only after OK, so a cancelled run keeps the previously confirmed row for GetResults.
    Results.clear();
    for (int i = 0; i < Query->FieldCount(); ++i)
        Results << Query->Fields(i)->Value();
    // Column 1 is list index 0. An index outside the list yields a null QVariant instead of an
    // error.
    return Results.value(ResultField - 1);
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return Results.value(index - 1);
}

// ---- title-click sort --------------------------------------------------------------------------

void OrdenaGridPorColuna(ui::TDBGrid* Grid, ui::TColumn* Column)
{
    ui::TCursorGuard ampulheta;
    auto* query = Grid->DataSource() ? dynamic_cast<db::TQuery*>(Grid->DataSource()->DataSet()) : nullptr;
    if (!query)
        return;
    // Copies, not pointers: replacing the SQL text can rebuild the parameter list. The values go
    // back by name, and a name absent from the new list is skipped.
    std::vector<db::TParam> parametros;
    for (int i = 0; i < query->ParamCount(); ++i)
        parametros.push_back(*query->Params().Items(i));
    const auto devolveParametros = [&] {
        for (const db::TParam& p : parametros)
            if (db::TParam* atual = query->Params().FindParam(p.Name))
                atual->Assign(p);
    };
    const QString antigo = query->SQL.Text();

    QString texto = antigo;
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char('\r')))
        texto.chop(1);
    // Positions come from the lower-cased copy, while the pieces are cut from the original so
    // literals keep their case. In "select * from T where A = 1 order by B", posWhere is 16 and
    // posOrder 28: corte is 16, condicao is mid(21, 7) trimmed to "A = 1", and ordemAntiga is "B".
    const QString minusculo = texto.toLower();
    const int posWhere = int(minusculo.indexOf(QLatin1String("where")));
    const int posOrder = int(minusculo.indexOf(QLatin1String("order by")));
    int corte = int(texto.size());
    if (posWhere >= 0)
        corte = posWhere;
    if (posOrder >= 0 && posOrder < corte)
        corte = posOrder;
    QString condicao;
    if (posWhere >= 0 && (posOrder < 0 || posWhere < posOrder))
        condicao = texto.mid(posWhere + 5, (posOrder >= 0 ? posOrder : int(texto.size())) - (posWhere + 5)).trimmed();
    const QString ordemAntiga = posOrder >= 0 ? texto.mid(posOrder + 8).trimmed() : QString();

    QString novo = texto.left(corte);
    if (!condicao.isEmpty())
        novo += QStringLiteral(" where ") + condicao;
    const QString campo = NomeCampoSQL(Column->FieldName());
    // The comment written into the SQL is the memory of the last click: if the old text sorts this
    // same field with the ASC mark, the new one gets DESC. A third click finds no ASC mark and
    // returns to ascending.
    const QString direcao = antigo.contains(QStringLiteral(" order by ") + campo + QStringLiteral(" ASC /* ORDER ASC */"))
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : QStringLiteral(" ASC /* ORDER ASC */");
    if (ordemAntiga != campo)
        novo += QStringLiteral(" order by ") + campo + direcao;

    query->SQL.SetText(novo);
    devolveParametros();
    try {
        query->Close();
        query->Open();
    } catch (const std::exception&) {
        ui::MessageDlg(QStringLiteral("Erro no filtro!"), ui::mtError, {ui::mbOK});
        // Text first, then parameters, then Open: the values can only be bound to the parameters
        // of the statement in place. Abort then ends the click without going on as if the sort had
        // worked.
        query->SQL.SetText(antigo);
        devolveParametros();
        query->Open();
        core::Abort();
    }
}

QVariant PesquisaGlobal(const QString& sql, int resultado, bool porPalavra,
                        const std::function<void(db::TQuery&)>& parametros)
{
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(sql);
    // The callback runs after the SQL is in place, because the parameters it binds come from that
    // text.
    if (parametros)
        parametros(*q);
    // Both settings must be in place before Open, since FormShow reads WordSearch while the dialog
    // is being shown.
    F_PesquisaGlobal->ResultField = resultado;
    F_PesquisaGlobal->WordSearch = porPalavra;
    return F_PesquisaGlobal->Open();
}
