/*
 * Runs a list window that owns its query, and holds the sorting and criteria helpers that work
 * with it. Showing the form opens the criteria query, loads the rights and then opens MainTable,
 * whose events keep the buttons in step with the rows. The filter dialog works on a copy of the
 * criteria, which comes back only when it is confirmed. Sorting edits the statement line by line
 * around marker comments, so the markers must stay on lines of their own.
 */
#include "framework/C_EntryGrid5.h"

#include "framework/C_DetailGrid2.h"
#include "framework/Componentes.h"
#include "framework/U_FiltroGlobal.h"
#include "framework/U_FiltroGlobal2.h"
#include "framework/U_Listagem5.h"
#include "globals/U_NORIX.h"

namespace {

// The index of the last line holding `marcador`; a marker on the first line counts as none.
int UltimaLinha(const core::TStringList& linhas, const QString& marcador)
{
    // Going backwards gives the last marker and leaves an earlier one, such as one in a subquery,
    // alone. An empty list starts at -1 and falls through to the same result as no marker.
    for (int i = linhas.Count() - 1; i > 0; --i)
        if (linhas[i].contains(marcador))
            return i;
    return -1;
}
} // namespace

// The statement exists for its column layout: RPAD(' ', 30) makes CAMPO 30 characters wide, and
// WHERE 1 = 0 returns no row. The update object is handed back through `update` and belongs to the
// same owner as the query.
db::TQuery* CriaQueryCriterio(core::TComponent* owner, const QString& name, db::TUpdateSQL*& update)
{
    db::TQuery* q = CriaQuery(owner, name,
                              QStringLiteral("SELECT RPAD(' ', 2) CONECTOR, RPAD(' ', 30) CAMPO, RPAD(' ', 15) OPERADOR, "
                                             "RPAD(' ', 40) VALOR1, RPAD(' ', 40) VALOR2 FROM DUAL WHERE 1 = 0"));
    q->CachedUpdates = true;
    update = new db::TUpdateSQL(owner);
    update->SetName(QStringLiteral("Upd_Criterio"));
    // Comments only: the rows are edited in memory and never written anywhere.
    update->ModifySQL.SetText(QStringLiteral("/* inserido para permitir alterar */"));
    update->InsertSQL.SetText(QStringLiteral("/* inserido para permitir inserir */"));
    update->DeleteSQL.SetText(QStringLiteral("/* inserido para permitir excluir */"));
    q->SetUpdateObject(update);
    return q;
}

// Closing and reopening empties Destino because a criteria query selects no rows; on a query that
// does return rows, the copies would be added to them. A closed Origem leaves Destino open and
// empty. Origem ends past its last row.
void CopiaRegistros(db::TQuery*& Destino, db::TQuery* Origem)
{
    Destino->Close();
    Destino->Open();
    if (!Origem->Active())
        return;
    // The source may have been left on any row by editing or by an earlier copy.
    Origem->First();
    while (!Origem->Eof()) {
        Destino->Append();
        // Stops at the shorter field count, so the columns must agree by position, not by name.
        for (int i = 0; i < Origem->FieldCount() && i < Destino->FieldCount(); ++i)
            Destino->Fields(i)->SetValue(Origem->Fields(i)->Value());
        Destino->Post();
        Origem->Next();
    }
}

// `campo` is the plain field name, converted here, and an empty `direcao` leaves the direction to
// SQL's ascending default. A null query is accepted and ignored, which the title click handlers
// rely on.
void OrdenaPorTitulo(db::TQuery* query, const QString& campo, const QString& direcao, bool marcaWhereSempre)
{
    if (!query)
        return;
    ui::TCursorGuard ampulheta;
    const bool temWhere = query->SQL.Text().contains(MarcadorWhere);
    const int k = UltimaLinha(query->SQL, MarcadorOrderBy);
    if (k >= 0)
        while (query->SQL.Count() > k)
            query->SQL.Delete(query->SQL.Count() - 1);
    // The list base keeps one WHERE marker (it adds it only when missing); the detail and
    // consultation bases add it whenever no ordering block was there.
    if (marcaWhereSempre ? k < 0 : !temWhere)
        query->SQL.Add(MarcadorWhere);
    // Must follow the WHERE marker: the filter's conditions are written after that marker, and SQL
    // wants them ahead of ORDER BY.
    query->SQL.Add(MarcadorOrderBy);
    query->SQL.Add(QStringLiteral("ORDER BY ") + NomeCampoSQL(campo) + (direcao.isEmpty() ? QString() : QLatin1Char(' ') + direcao));
    query->Open();
}

TF_EntryGrid5::TF_EntryGrid5(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_EntryGrid5"));
    SetCaption(QStringLiteral("EntryGrid5"));
    SetPosition(ui::poScreenCenter);

    const TToolBarHeader h = CriaToolBarHeader(this, 70, 26);
    Template_Panel1 = h.Panel_ToolBar;
    Template_Panel1->SetName(QStringLiteral("Template_Panel1"));
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    Template_Separator1 = CriaSeparador(this, ToolBar1, QStringLiteral("Template_Separator1"));
    B_Novo = CriaBotao(this, ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                       QStringLiteral("Cria um novo registro"), 70, 26);
    B_Altera = CriaBotao(this, ToolBar1, QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                         QStringLiteral("Altera o registro corrente"), 70, 26);
    B_Altera->OnClick = ui::Method(this, &TF_EntryGrid5::B_AlteraClick);
    B_Exclui = CriaBotao(this, ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                         QStringLiteral("Exclui o registro corrente"), 70, 26);
    B_Exclui->OnClick = ui::Method(this, &TF_EntryGrid5::B_ExcluiClick);
    Template_Separator2 = CriaSeparador(this, ToolBar1, QStringLiteral("Template_Separator2"));
    B_Localiza = CriaBotao(this, ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                           QStringLiteral("Localiza um registro"), 70, 26);
    B_Localiza->OnClick = ui::Method(this, &TF_EntryGrid5::B_LocalizaClick);
    B_Pesquisa_Principal = CriaBotao(this, ToolBar1, QStringLiteral("B_Pesquisa_Principal"),
                                     QStringLiteral("&Pesquisa"), QStringLiteral("Localiza um registro"), 70, 26);
    // Hidden and without an OnClick; a list that wants this button has to show it and bind it.
    B_Pesquisa_Principal->SetVisible(false);
    B_Filtro = CriaBotao(this, ToolBar1, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                         QStringLiteral("Filtra os dados"), 70, 26);
    B_Filtro->OnClick = ui::Method(this, &TF_EntryGrid5::B_FiltroClick);
    B_Print = CriaBotao(this, ToolBar1, QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                        QStringLiteral("Imprime relatório de conferência"), 70, 26);
    B_Print->OnClick = ui::Method(this, &TF_EntryGrid5::B_PrintClick);
    Template_Separator3 = CriaSeparador(this, ToolBar1, QStringLiteral("Template_Separator3"));
    B_Sair = CriaBotao(this, ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a janela"), 70, 26);
    B_Sair->OnClick = ui::Method(this, &TF_EntryGrid5::B_SairClick);

    PopupMenu1 = new ui::TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    Novo1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("Ins"), B_Novo);
    Altera1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                           QStringLiteral("Alt+Enter"), B_Altera);
    Exclui1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                           QStringLiteral("Ctrl+Del"), B_Exclui);
    N1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("N1"), QStringLiteral("-"));
    Filtro1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                           QStringLiteral("Ctrl+F"), B_Filtro);
    Imprime1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                            QStringLiteral("Ctrl+P"), B_Print);
    N2 = CriaItemMenu(this, PopupMenu1, QStringLiteral("N2"), QStringLiteral("-"));
    Sair1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                         QStringLiteral("Alt+F4"), B_Sair);
    SetPopupMenu(PopupMenu1);

    MainTable = CriaQuery(this, QStringLiteral("MainTable"));
    MainTable->CachedUpdates = true;
    UPD_MainTable = new db::TUpdateSQL(this);
    UPD_MainTable->SetName(QStringLiteral("UPD_MainTable"));
    MainTable->SetUpdateObject(UPD_MainTable);
    // Opening, posting and deleting can each change whether the list has rows, which the buttons
    // depend on. A descendant that puts its own handler here has to call Ativa_Desativa_Botoes
    // itself.
    MainTable->AfterOpen = [this](db::TDataSet&) { Ativa_Desativa_Botoes(); };
    MainTable->AfterPost = [this](db::TDataSet&) { Ativa_Desativa_Botoes(); };
    MainTable->AfterDelete = [this](db::TDataSet&) { Ativa_Desativa_Botoes(); };
    DS_MainTable = CriaFonte(this, QStringLiteral("DS_MainTable"), MainTable);
    // Upd_Criterio is passed by reference and receives its object in this call.
    Q_Criterio_Filtro2 = CriaQueryCriterio(this, QStringLiteral("Q_Criterio_Filtro2"), Upd_Criterio);

    siLang_F_EntryGrid5 = new ui::TsiLang(this);
    siLang_F_EntryGrid5->SetName(QStringLiteral("siLang_F_EntryGrid5"));
    // The keys on the left use the component names set above, so renaming a button means changing
    // them here too. The Portuguese section holds just IDS_0 because the captions are already
    // built in Portuguese.
    siLang_F_EntryGrid5->AddTranslations(QStringLiteral(
        "[Portuguese]\nIDS_0=Listagem \n"
        "[Spanish]\nIDS_0=Listado\n"
        "B_Novo.Caption=&Nuevo\nB_Altera.Caption=&Edita\nB_Exclui.Caption=&Borra\nB_Localiza.Caption=En&contra\n"
        "B_Filtro.Caption=&Filtro\nB_Print.Caption=&Imprime\nB_Sair.Caption=&Salir\n"
        "[English]\nIDS_0=Report\n"
        "B_Novo.Caption=&New\nB_Altera.Caption=&Edit\nB_Exclui.Caption=&Delete\nB_Localiza.Caption=&Find\n"
        "B_Filtro.Caption=&Filter\nB_Print.Caption=&Print\nB_Sair.Caption=E&xit\n"));

    OnClose = ui::Method(this, &TF_EntryGrid5::FormClose);
    OnCreate = ui::Method(this, &TF_EntryGrid5::FormCreate);
    OnDestroy = ui::Method(this, &TF_EntryGrid5::FormDestroy);
    OnKeyPress = ui::Method(this, &TF_EntryGrid5::FormKeyPress);
    OnShow = ui::Method(this, &TF_EntryGrid5::FormShow);
}

void TF_EntryGrid5::FormCreate(core::TObject* Sender)
{
    U_NORIX::SetLogAuditoria(true);
}

void TF_EntryGrid5::FormShow(core::TObject* Sender)
{
    // Opened empty; the criteria confirmed in the filter dialog gather here until the form closes.
    Q_Criterio_Filtro2->Open();
    ui::Application->ProcessMessages();
    const TDireitosUsuario direitos = LeDireitosUsuario();
    NO_Insert = direitos.NO_Insert;
    NO_Update = direitos.NO_Update;
    NO_Delete = direitos.NO_Delete;
    // The rights must be loaded by now, because opening fires AfterOpen, which sets the buttons
    // from them.
    MainTable->Open();
    // Repeated directly so that the buttons are right even if a descendant has replaced the
    // AfterOpen handler.
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    // Drops the remembered criteria, so the next show starts with none.
    Q_Criterio_Filtro2->Close();
}

void TF_EntryGrid5::FormDestroy(core::TObject* Sender)
{
    // The constructor creates MainTable, so no null test is needed here.
    MainTable->Close();
}

void TF_EntryGrid5::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    EnterAsTab(Key, false);
}

// With an open but empty list, Novo follows the insert right alone and the row actions are off.
// B_Exclui needs both a row and the delete right. NO_Update does not disable B_Altera, so
// honouring it falls to the descendant. A hidden button keeps its last state, and its menu item
// copies that state.
void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->SetEnabled(!NO_Insert);
    // Active is tested first so that a closed query is never asked whether it is empty.
    const bool temLinhas = MainTable->Active() && !MainTable->IsEmpty();
    if (B_Altera->Visible())
        B_Altera->SetEnabled(temLinhas);
    if (B_Print->Visible())
        B_Print->SetEnabled(temLinhas);
    if (B_Exclui->Visible())
        B_Exclui->SetEnabled(temLinhas && !NO_Delete);
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    Imprime1->SetEnabled(B_Print->Enabled());
}

void TF_EntryGrid5::B_LocalizaClick(core::TObject* Sender)
{
    // Takes the focus off the current control; the search itself belongs to the descendant's
    // override.
    SetActiveControl(nullptr);
}

void TF_EntryGrid5::B_FiltroClick(core::TObject* Sender)
{
    F_FiltroGlobal2 = core::Create<TF_FiltroGlobal2>(this);
    core::Owned<TF_FiltroGlobal2> dialogo(F_FiltroGlobal2);
    // The dialog edits its own copy, so cancelling leaves the remembered criteria untouched. They
    // come back below only when OK is set.
    CopiaRegistros(dialogo->Q_Criterio, Q_Criterio_Filtro2);
    dialogo->Filtro(MainTable);
    if (dialogo->OK)
        CopiaRegistros(Q_Criterio_Filtro2, dialogo->Q_Criterio);
    // Cleared before `dialogo` frees the form at the end of the scope, so the member does not
    // outlive what it points to.
    F_FiltroGlobal2 = nullptr;
}

namespace {
template <class Origem> void MostraListagem5(Origem* origem, const QString& titulo)
{
    core::Owned<TF_Listagem5> listagem(core::Create<TF_Listagem5>(ui::Application.operator->()));
    listagem->CriaRelatorio(origem);
    listagem->QRLabel1->SetCaption(titulo);
    listagem->Preview();
}
} // namespace

// The title word comes from the current language, with "Listagem " as the fallback, followed by
// the form's caption. If no grid or view is assigned, nothing is listed.
void TF_EntryGrid5::B_PrintClick(core::TObject* Sender)
{
    const QString titulo = siLang_F_EntryGrid5->GetTextOrDefault(QStringLiteral("IDS_0"), QStringLiteral("Listagem "))
                           + Caption();
    if (Grid)
        MostraListagem5(Grid, titulo);
    else if (cxGridTV)
        MostraListagem5(cxGridTV, titulo);
    else if (cxGridBandTV)
        MostraListagem5(cxGridBandTV, titulo);
}

void TF_EntryGrid5::B_SairClick(core::TObject* Sender)
{
    Close();
}

void TF_EntryGrid5::CliqueTitulo(ui::TColumn* Column)
{
    // A missing column or grid, or a data set that is not a TQuery, gives null here, and
    // OrdenaPorTitulo then does nothing.
    auto* query = Column && Column->Grid() ? dynamic_cast<db::TQuery*>(Column->Grid()->DataSet()) : nullptr;
    OrdenaPorTitulo(query, Column ? Column->FieldName() : QString(), QString(), false);
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::TcxGridTableView* pGrid, ui::TcxGridColumn* Column)
{
    // The view is looked up by name among this form's components first, and the one passed in
    // serves as the fallback.
    auto* view = dynamic_cast<ui::TcxGridTableView*>(FindComponent(pGrid ? pGrid->Name() : QString()));
    if (!view)
        view = pGrid;
    // The sort takes the focused column, so without a valid focus index there is nothing to sort
    // by.
    if (!view || view->FocusedColumn() < 0 || view->FocusedColumn() >= view->ColumnCount())
        return;
    ui::TcxGridColumn* focado = view->Columns(view->FocusedColumn());
    auto* query = dynamic_cast<db::TQuery*>(view->DataController()->DataSet());
    // The direction flips with each click on the same column.
    const QString campo = focado->DataBinding()->FieldName();
    // Must be spelled as OrdenaPorTitulo writes it. For NOME the first click finds no "ORDER BY
    // NOME ASC" and sorts ASC, the second finds it and sorts DESC, and the third goes back to ASC.
    // An ordering written without a direction also leads to ASC.
    const bool ascendente = query && query->SQL.Text().contains(QStringLiteral("ORDER BY ") + NomeCampoSQL(campo) + QStringLiteral(" ASC"));
    OrdenaPorTitulo(query, campo, ascendente ? QStringLiteral("DESC") : QStringLiteral("ASC"), false);
}
