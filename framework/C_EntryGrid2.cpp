/*
 * Builds a list window whose descendant supplies the query and the grid, and rewrites that query's
 * text when the user filters or sorts. On show, the form keeps the statement as a baseline, reads
 * the user's rights, sets the buttons and then opens MainTable. A filter starts again from that
 * baseline and puts back the remembered criterion, ordering and extra condition, so filters
 * replace one another. Title clicks work on the current text instead, cutting it at the ordering
 * marker. Printing and re-reading one row stand apart from this and leave the statement as it is.
 */
#include "framework/C_EntryGrid2.h"

#include "framework/U_FiltroGlobal.h"
#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "globals/U_NORIX.h"

namespace {

// The sort of a title click: the statement is wrapped once, and every later sort replaces only
// what follows the ordering marker.
void OrdenaPorColuna(ui::TColumn* Column, bool alternaDirecao)
{
    ui::TCursorGuard ampulheta;
    // The direction test and the new clause both use this converted name, so the test finds
    // exactly what an earlier click wrote. Column and its grid must exist, because both are used
    // before any check.
    const QString campo = NomeCampoSQL(Column->FieldName());
    auto* query = dynamic_cast<db::TQuery*>(Column->Grid()->DataSet());
    if (!query)
        return;
    QString sql = query->SQL.Text();
    // Left empty unless the direction alternates. With NOME, the first click finds no ascending
    // clause and writes ASC, the second finds it and writes DESC, and the third finds only DESC
    // and writes ASC again. Another column starts at ASC.
    QString direcao;
    if (alternaDirecao)
        direcao = sql.contains(QStringLiteral("ORDER BY ") + campo + QStringLiteral(" ASC /* ORDER ASC */"))
                      ? QStringLiteral(" DESC /* ORDER DESC */")
                      : QStringLiteral(" ASC /* ORDER ASC */");
    // For "SELECT * FROM T" there is no marker, so the text becomes "SELECT * FROM (SELECT * FROM
    // T) X" and the marker and clause are added below. On the next click the marker is found, and
    // what stands before it, wrapper included, is kept as it is. The wrapper lets the outer ORDER
    // BY name any column the inner statement returns.
    const int marcador = int(sql.indexOf(MarcadorOrderBy));
    sql = marcador >= 0 ? sql.left(marcador) : QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") X");
    query->SQL.SetText(sql);
    query->SQL.Add(MarcadorOrderBy);
    query->SQL.Add(QStringLiteral("ORDER BY ") + campo + direcao);
    query->Open();
    // The filter dialog then shows the field as the current ordering.
    if (auto* lista = dynamic_cast<TF_EntryGrid2*>(query->Owner()); lista && lista->MainTableFiltro == query)
        lista->ULTIMO_ORDER_BY_Filtro = campo;
}

} // namespace

// No direction word is written, so SQL's default ascending order applies and repeated clicks do
// not flip it. The query is reached through the column's own grid.
void OrdenaColuna(ui::TDBGrid* Grid, ui::TColumn* Column)
{
    OrdenaPorColuna(Column, false);
}

// The operator must match exactly, letter case included; any other value returns the text without
// wildcards. " ana " with maiusculas and "Contendo" gives "%ANA%". When both case flags are set,
// upper case wins.
QString TextoPesquisaRapida(const QString& texto, const QString& operador, bool maiusculas, bool minusculas)
{
    QString t = texto.trimmed();
    if (maiusculas)
        t = t.toUpper();
    else if (minusculas)
        t = t.toLower();
    if (operador == QLatin1String("Contendo"))
        return QLatin1Char('%') + t + QLatin1Char('%');
    if (operador == QLatin1String("Iniciado"))
        return t + QLatin1Char('%');
    if (operador == QLatin1String("Finalizado"))
        return QLatin1Char('%') + t;
    return t;
}

TF_EntryGrid2::TF_EntryGrid2(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_EntryGrid2"));
    SetCaption(QStringLiteral("F_EntryGrid2"));
    // The form must see keys before the focused control does, or FormKeyPress could not turn Enter
    // into a move.
    SetKeyPreview(true);
    SetPosition(ui::poScreenCenter);

    const TToolBarHeader h = CriaToolBarHeader(this, 67, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    B_Novo = CriaBotao(this, ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                       QStringLiteral("Cria um novo registro"), 67, 26);
    B_Altera = CriaBotao(this, ToolBar1, QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                         QStringLiteral("Altera o registro corrente"), 67, 26);
    // A pointer to a virtual member is resolved when it is called, so a descendant only has to
    // override B_AlteraClick. B_Novo is the one action button that gets no OnClick in this
    // constructor.
    B_Altera->OnClick = ui::Method(this, &TF_EntryGrid2::B_AlteraClick);
    B_Exclui = CriaBotao(this, ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                         QStringLiteral("Exclui o registro corrente"), 67, 26);
    B_Exclui->OnClick = ui::Method(this, &TF_EntryGrid2::B_ExcluiClick);
    ToolButton5 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton5"));
    B_Filtro = CriaBotao(this, ToolBar1, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                         QStringLiteral("Filtra os dados"), 67, 26);
    B_Filtro->OnClick = ui::Method(this, &TF_EntryGrid2::B_FiltroClick);
    B_Print = CriaBotao(this, ToolBar1, QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                        QStringLiteral("Imprime relatório de conferência"), 67, 26);
    // FormShow sets no enabled state for this button, so a list that offers printing has to enable
    // it itself.
    B_Print->SetEnabled(false);
    B_Print->OnClick = ui::Method(this, &TF_EntryGrid2::B_PrintClick);
    ToolButton6 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton6"));
    B_Sair = CriaBotao(this, ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a tela"), 67, 26);
    B_Sair->OnClick = ui::Method(this, &TF_EntryGrid2::B_SairClick);

    PopupMenu1 = new ui::TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    Novo1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                         QStringLiteral("Ins"), B_Novo);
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
    N3 = CriaItemMenu(this, PopupMenu1, QStringLiteral("N3"), QStringLiteral("-"));
    Permisses1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Permisses1"), QStringLiteral("Permissões"));
    SetPopupMenu(PopupMenu1);

    OnCreate = ui::Method(this, &TF_EntryGrid2::FormCreate);
    OnDestroy = ui::Method(this, &TF_EntryGrid2::FormDestroy);
    OnKeyPress = ui::Method(this, &TF_EntryGrid2::FormKeyPress);
    OnShow = ui::Method(this, &TF_EntryGrid2::FormShow);
}

void TF_EntryGrid2::FormCreate(core::TObject* Sender)
{
    U_NORIX::SetLogAuditoria(true);
}

// The descendant must have assigned MainTable and finished its statement by now, because the text
// held at this moment becomes the baseline of later filters.
void TF_EntryGrid2::FormShow(core::TObject* Sender)
{
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    SQL_INICIAL_Filtro = MainTableFiltro->SQL.Text();
    // Lets pending messages, painting among them, be handled before the rights are read and the
    // query opens.
    ui::Application->ProcessMessages();

    const TDireitosUsuario direitos = LeDireitosUsuario();
    NO_Insert = direitos.NO_Insert;
    NO_Update = direitos.NO_Update;
    NO_Delete = direitos.NO_Delete;
    B_Novo->SetEnabled(!NO_Insert);
    // Without the update right the record still opens, read-only (TF_DetailGrid2).
    B_Altera->SetCaption(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->SetEnabled(!NO_Delete);
    // The menu items copy their buttons, so these lines must follow the ones that set the buttons.
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());

    // When the filter works on another query, that one is not opened here.
    MainTable->Open();
}

// MainTable comes from the descendant and may never have been assigned, hence the test.
void TF_EntryGrid2::FormDestroy(core::TObject* Sender)
{
    if (MainTable)
        MainTable->Close();
}

void TF_EntryGrid2::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    // This base has no grid or memo exception: Enter always moves on.
    if (Key != QChar(13))
        return;
    // Clearing the key keeps the focused control from handling Enter as well.
    Key = QChar(0);
    SelectNext(ActiveControl(), true, true);
}

// An empty hook already bound to the button; a list that does not override it ignores the click.
void TF_EntryGrid2::B_AlteraClick(core::TObject* Sender) {}

void TF_EntryGrid2::B_ExcluiClick(core::TObject* Sender) {}

void TF_EntryGrid2::B_SairClick(core::TObject* Sender)
{
    Close();
}

// Call this before the form is shown. FormShow takes the baseline from the query set by then, and
// a later change leaves SQL_INICIAL_Filtro with the text of the earlier one.
void TF_EntryGrid2::SetMaintableFiltro(db::TQuery* Query)
{
    MainTableFiltro = Query;
}

void TF_EntryGrid2::B_FiltroClick(core::TObject* Sender)
{
    // Passing the last extra condition keeps a restriction set through AplicaFiltro in force when
    // the user filters by hand.
    Filtra(ULTIMA_CONDICAO_EXTRA, false);
}

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao)
{
    Filtra(Condicao, true);
}

void TF_EntryGrid2::Filtra(const QString& condicaoExtra, bool oculto)
{
    const QString sqlAnterior = MainTableFiltro->SQL.Text();
    ui::Application->CreateForm(F_FiltroGlobal);
    // Frees the dialog and clears its global pointer on every way out from here on, the early
    // return and exceptions included.
    struct Libera {
        ~Libera() { core::FreeAndNil(F_FiltroGlobal); }
    } libera;
    // The dialog gets the baseline and not the current text, so a second filter does not stack on
    // the first.
    F_FiltroGlobal->SQL_MAINTABLE = SQL_INICIAL_Filtro;
    F_FiltroGlobal->MemoWhere->SetText(ULTIMO_CRITERIO_Filtro);
    F_FiltroGlobal->CONDICAO_EXTRA = condicaoExtra;
    F_FiltroGlobal->ListFieldOrderSelect->Items()->SetCommaText(ULTIMO_ORDER_BY_Filtro);

    const QString sql = F_FiltroGlobal->Filtro(MainTableFiltro, oculto);
    const std::vector<TParametroFiltro> parametros = std::move(F_FiltroGlobal->ParametersValues);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    F_FiltroGlobal->ParametersValues.clear();
    const QString criterio = F_FiltroGlobal->MemoWhere->Text();
    const QString ordem = F_FiltroGlobal->ListFieldOrderSelect->Items()->CommaText();
    const QString extra = F_FiltroGlobal->CONDICAO_EXTRA;

    // Cancelled, or nothing changed: the list stays open as it is. The query's text ends with a
    // line break that the built statement does not have; that is no change.
    if (sql.trimmed().compare(sqlAnterior.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    // Remembered only past the comparison above, so a cancelled dialog leaves the earlier
    // criterion and ordering for next time.
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordem;
    if (oculto)
        ULTIMA_CONDICAO_EXTRA = extra;
    ui::TCursorGuard ampulheta;
    // The text goes in first because the parameters are looked up by name in the new statement,
    // and their values must be there before Open.
    MainTableFiltro->SQL.SetText(sql);
    for (const TParametroFiltro& p : parametros) {
        db::TParam* param = MainTableFiltro->ParamByName(p.Nome);
        param->DataType = p.Tipo;
        param->SetValue(p.Valor);
    }
    MainTableFiltro->Open();
}

void TF_EntryGrid2::OnCliqueTitulo(ui::TColumn* Column)
{
    OrdenaPorColuna(Column, true);
}

namespace {

// The conference listing of a grid or grid view, titled after the list, in the preview window.
template <class Listagem, class Origem> void MostraListagem(Origem* origem, const QString& titulo)
{
    // The listing lives until this function ends, so Preview comes last, after the content and the
    // title are in place.
    core::Owned<Listagem> listagem(core::Create<Listagem>(ui::Application.operator->()));
    listagem->CriaRelatorio(origem);
    listagem->QRLabel1->SetCaption(titulo);
    listagem->Preview();
}

} // namespace

// A plain grid needs TF_Listagem, while both grid views go through TF_Listagem5. With none of the
// three assigned, nothing happens.
void TF_EntryGrid2::B_PrintClick(core::TObject* Sender)
{
    const QString titulo = QStringLiteral("Listagem ") + Caption();
    if (Grid)
        MostraListagem<TF_Listagem>(Grid, titulo);
    else if (cxGridTV)
        MostraListagem<TF_Listagem5>(cxGridTV, titulo);
    else if (cxGridBandTV)
        MostraListagem<TF_Listagem5>(cxGridBandTV, titulo);
}

// Reads the row through a separate query, so the open list is not reopened. pChaveUnica goes into
// the statement as a column name and must also be a field of MainTable, which must stand on the
// row to refresh. Starting from the baseline, the row is found even if it no longer meets the
// user's filter.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    core::Owned<db::TQuery> registro(new db::TQuery(nullptr));
    registro->SetDatabaseName(QStringLiteral("Data_Base"));
    registro->SQL.Add(QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" )"));
    registro->SQL.Add(QStringLiteral(" WHERE ") + pChaveUnica + QStringLiteral(" = :pChaveUnica"));
    for (int i = 0; i < registro->ParamCount(); ++i) {
        db::TParam* p = registro->Params().Items(i);
        if (p->Name.compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            const db::TField* chave = MainTable->FieldByName(pChaveUnica);
            p->SetValue(chave->Value());
            p->DataType = chave->DataType();
        } else {
            // Matched by position: the key condition is appended last, so with two baseline
            // parameters, indexes 0 and 1 are copied and index 2 is the key. This needs
            // MainTable's own parameters to begin with those of the baseline, in the same order.
            const db::TParam* origem = MainTable->Params().Items(i);
            p->SetValue(origem->Value());
            p->DataType = origem->DataType;
        }
    }
    registro->Open();
    // The row is gone from the server or from the baseline's result; the list keeps the values it
    // has.
    if (registro->IsEmpty())
        return;
    // The values read become the row's own: the change log is forgotten instead of applied, so
    // nothing is written (the same end as applying through a statement that changes nothing).
    MainTable->Edit();
    // Fields are paired by position up to the shorter count, so both statements must return their
    // columns in the same order.
    for (int i = 0; i < registro->FieldCount() && i < MainTable->FieldCount(); ++i)
        MainTable->Fields(i)->SetValue(registro->Fields(i)->Value());
    MainTable->Post();
    // This applies to the query's whole cache, so call the method with no other change pending in
    // MainTable.
    MainTable->CommitUpdates();
}
