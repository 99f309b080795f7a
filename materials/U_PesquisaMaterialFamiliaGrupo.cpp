/*
 * Builds a dialog that filters materials by family, group and material code, shows the matches in
 * a grouped grid and lets the user tick rows. Editing a filter closes the query, and the search
 * button reopens it with the current codes, where zero means no restriction. Ticks live in the
 * cached SELECIONA field, and GravaMarca mirrors each one into the list stored under key 1 in
 * NORIX.CLAUSULA_IN. The flag marcando_ has to be up while code writes marks, because the field's
 * change event leads back to the same routine. Name lookups run when an edit loses focus, and the
 * search buttons call those exit handlers directly after filling an edit.
 */
#include "materials/U_PesquisaMaterialFamiliaGrupo.h"

#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/DisabledControls.h"

#include <QScopeGuard>

namespace {

// Code edits share one size and take whole numbers; the "0" format shows a zero as a digit instead
// of a blank.
ui::TCurrencyEdit* CriaCodigo(core::TComponent* owner, ui::TWinControl* parent, const QString& name, int left, int top)
{
    auto* e = CriaComponente<ui::TCurrencyEdit>(owner, parent, name);
    e->SetBounds(left, top, 80, 21);
    e->SetDecimalPlaces(0);
    e->SetDisplayFormat(QStringLiteral("0"));
    return e;
}

// The width is fixed at 110, so callers step left by 114 to keep a gap of 4: 8, 122, 236, 350 and
// 464. The last button ends at 574, inside the client width of 640.
ui::TButton* CriaBotaoGrade(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                            const QString& caption, int left)
{
    auto* b = CriaComponente<ui::TButton>(owner, parent, name);
    b->SetCaption(caption);
    b->SetHint(caption);
    b->SetShowHint(true);
    b->SetBounds(left, 6, 110, 25);
    return b;
}

// Captions for a filter that is zero: the feminine form goes with the family, the masculine one
// with group and material.
const QString Todas = QStringLiteral("< Todas >");
const QString Todos = QStringLiteral("< Todos >");

} // namespace

// The order counts here: the query must exist before its data source, and the source before the
// grid view that is bound to it. Event handlers are attached to controls already created, since
// the member pointers are filled in along the way.
TF_PesquisaMaterialFamiliaGrupo::TF_PesquisaMaterialFamiliaGrupo(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_PesquisaMaterialFamiliaGrupo"));
    SetCaption(QStringLiteral("Pesquisa Material"));
    // With key preview on, the form sees key presses before the focused control, which
    // FormKeyPress depends on.
    SetKeyPreview(true);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(640);
    SetClientHeight(480);

    const TToolBarHeader h = CriaToolBarHeader(this, 70, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    B_OK = CriaBotao(this, ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&Ok"), QStringLiteral("Confirma"), 70, 26);
    B_OK->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::B_OKClick);
    B_Cancela = CriaBotao(this, ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancelar"),
                          QStringLiteral("Cancela"), 70, 26);
    B_Cancela->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::B_CancelaClick);
    B_Localiza = CriaBotao(this, ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                           QStringLiteral("Localiza"), 70, 26);
    B_Localiza->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::B_LocalizaClick);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 92);
    // One row of the filter panel. The double pointers refer to the form's own members, so the
    // loop below both creates the controls and stores them in the fields that the handlers use.
    struct Filtro {
        const char* rotulo;
        ui::TCurrencyEdit** edit;
        const char* nomeEdit;
        ui::TSpeedButton** botao;
        const char* nomeBotao;
        ui::TLabel** descricao;
        const char* nomeDescricao;
        const QString* inicial;
    };
    // Rows start at 8 and advance by 27, giving 8, 35 and 62; the last edit ends at 62 + 21 = 83,
    // within the panel height of 92. A fourth row would need a taller panel.
    int top = 8;
    // The numbers in the names do not follow the screen order: Edit2 is the family, Edit3 the
    // group and Edit1 the material.
    for (const Filtro& f : {Filtro{"Família", &Edit2, "Edit2", &SpeedButton2, "SpeedButton2", &Label11, "Label11", &Todas},
                            {"Grupo", &Edit3, "Edit3", &SpeedButton3, "SpeedButton3", &Label12, "Label12", &Todos},
                            {"Material", &Edit1, "Edit1", &SpeedButton1, "SpeedButton1", &Label15, "Label15", &Todos}}) {
        CriaLabel(this, Panel1, QStringLiteral("Lb") + QLatin1String(f.nomeEdit), QString::fromUtf8(f.rotulo), 10, top + 3);
        *f.edit = CriaCodigo(this, Panel1, QLatin1String(f.nomeEdit), 80, top);
        *f.botao = CriaBotaoPesquisa(this, Panel1, QLatin1String(f.nomeBotao), 162, top);
        *f.descricao = CriaLabel(this, Panel1, QLatin1String(f.nomeDescricao), *f.inicial, 192, top + 3);
        (*f.edit)->OnChange = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::FiltroChange);
        (*f.edit)->OnKeyDown = ui::ClickOnF3(*f.botao);
        top += 27;
    }
    Edit2->OnExit = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::Edit2Exit);
    Edit3->OnExit = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::Edit3Exit);
    Edit1->OnExit = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::Edit1Exit);
    SpeedButton2->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::SpeedButton2Click);
    SpeedButton3->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::SpeedButton3Click);
    SpeedButton1->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::SpeedButton1Click);
    // The group only means something inside a family.
    Edit3->SetEnabled(false);
    SpeedButton3->SetEnabled(false);

    Q_Material = CriaQuery(this, QStringLiteral("Q_Material"));
    Q_Material->SetDatabaseName(QStringLiteral("data_base"));
    // Each decode turns a zero parameter into a comparison of the column with itself. With family
    // 5 and group 0 the conditions become codigo_familia = 5 and codigo_grupo = codigo_grupo, so
    // every non-null group of family 5 passes. A null code fails even then, as null never equals
    // null. Materials with a row in material_saida_codbarras are left out, each row starts with
    // mark 0, and to_number puts code 9 before 10, which a text sort would not.
    for (const char* linha :
         {"select 0 seleciona,", "       m.codigo_material,", "       m.nome,", "       m.codigo_familia,",
          "       m.codigo_familia || ' - ' || m.familia familia,", "       m.codigo_grupo,",
          "       m.codigo_grupo || ' - ' || m.grupo grupo", "  from norix_mat.v_material m",
          " where m.codigo_familia  = decode(:codigo_familia,0,m.codigo_familia,:codigo_familia)",
          "   and m.codigo_grupo    = decode(:codigo_grupo,0,m.codigo_grupo,:codigo_grupo)",
          "   and m.codigo_material = decode(:codigo_material,0,m.codigo_material,:codigo_material)",
          "   and not exists (select 1 from norix_mat.material_saida_codbarras s where s.codigo_material = m.codigo_material)",
          " order by to_number(m.codigo_familia), to_number(m.codigo_grupo), m.codigo_material"})
        Q_Material->SQL.Add(QString::fromUtf8(linha));
    // The marks live in the cache only: nothing of this query is ever written.
    Q_Material->CachedUpdates = true;
    Q_Material->UpdatesStayInMemory = true;
    DS_Material = CriaFonte(this, QStringLiteral("DS_Material"), Q_Material);

    Panel2 = CriaPainel(this, this, QStringLiteral("Panel2"), ui::alBottom, 38);
    b_SelecionarTodos = CriaBotaoGrade(this, Panel2, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), 8);
    b_SelecionarTodos->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::b_SelecionarTodosClick);
    b_DesmarcarTodos = CriaBotaoGrade(this, Panel2, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), 122);
    b_DesmarcarTodos->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::b_DesmarcarTodosClick);
    b_InverterSelecao = CriaBotaoGrade(this, Panel2, QStringLiteral("b_InverterSelecao"),
                                       QStringLiteral("Inverter Seleção"), 236);
    b_InverterSelecao->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::b_InverterSelecaoClick);
    b_Expandir = CriaBotaoGrade(this, Panel2, QStringLiteral("b_Expandir"), QStringLiteral("Expandir Ítens"), 350);
    b_Expandir->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::b_ExpandirClick);
    b_Retrair = CriaBotaoGrade(this, Panel2, QStringLiteral("b_Retrair"), QStringLiteral("Retrair Ítens"), 464);
    b_Retrair->OnClick = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::b_RetrairClick);

    // The grid takes the client area that remains between the top panels and the bottom one.
    grd_Materiais = CriaComponente<ui::TcxGrid>(this, this, QStringLiteral("grd_Materiais"));
    grd_Materiais->SetAlign(ui::alClient);
    view_Materiais = CriaComponente<ui::TcxGridDBBandedTableView>(this, nullptr, QStringLiteral("view_Materiais"));
    grd_Materiais->AddLevel()->SetGridView(view_Materiais);
    view_Materiais->DataController()->SetDataSource(DS_Material);
    for (auto [campo, titulo, largura] :
         {std::tuple{"SELECIONA", "", 28}, {"FAMILIA", "Família", 150}, {"GRUPO", "Grupo", 150},
          {"CODIGO_MATERIAL", "Código", 70}, {"NOME", "Material", 260}}) {
        ui::TcxGridDBBandedColumn* c = CriaColunaVisao(view_Materiais, QStringLiteral("view_Materiais") + QLatin1String(campo),
                                                       QLatin1String(campo), QString::fromUtf8(titulo), largura);
        c->Editing = false;
        // The rows are grouped by family, then group; both leave the columns for the group rows.
        if (QLatin1String(campo) == QLatin1String("FAMILIA"))
            c->SetGroupIndex(0);
        else if (QLatin1String(campo) == QLatin1String("GRUPO"))
            c->SetGroupIndex(1);
        // Only the mark column becomes editable again. It is kept in a member because the field's
        // change event passes it on as the sender.
        if (QLatin1String(campo) == QLatin1String("SELECIONA")) {
            c->SetCheckBoxProperties();
            c->Editing = true;
            view_MateriaisSELECIONA = c;
        }
    }

    OnShow = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::FormShow);
    OnClose = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::FormClose);
    OnKeyPress = ui::Method(this, &TF_PesquisaMaterialFamiliaGrupo::FormKeyPress);
    // The change handler is attached after each open, because the query is closed and reopened for
    // every search. Through it, a tick made in the grid reaches the key list.
    Q_Material->AfterOpen = [this](db::TDataSet& q) {
        q.FieldByName(QStringLiteral("SELECIONA"))->OnChange = [this](db::TField&) {
            view_MateriaisSELECIONAPropertiesEditValueChanged(view_MateriaisSELECIONA);
        };
    };
}

// The cast drops any fraction, so 12.9 gives 12. Callers treat a result of zero as "no filter".
qint64 TF_PesquisaMaterialFamiliaGrupo::Codigo(const ui::TCurrencyEdit* edit)
{
    return qint64(edit->Value());
}

// Nothing is stored at this point: each tick went into the key list when it was made, so the modal
// result is all that is left to report.
void TF_PesquisaMaterialFamiliaGrupo::B_OKClick(core::TObject* Sender)
{
    SetModalResult(ui::mrOk);
}

void TF_PesquisaMaterialFamiliaGrupo::B_CancelaClick(core::TObject* Sender)
{
    SetModalResult(ui::mrCancel);
    Close();
}

// Empties list 1 when the form appears, so that keys from an earlier use do not mix with the new
// ticks.
void TF_PesquisaMaterialFamiliaGrupo::FormShow(core::TObject* Sender)
{
    U_NORIX::LimpaClausulaIn(1);
}

// caFree has the form destroyed after it closes, so a pointer to it must not be used from then on.
void TF_PesquisaMaterialFamiliaGrupo::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    Action = ui::caFree;
}

// Keys typed in the grid are left to the grid; elsewhere Enter moves the focus on as Tab does,
// which also fires the exit handlers of the filter edits.
void TF_PesquisaMaterialFamiliaGrupo::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    if (ActiveControl() == grd_Materiais)
        return;
    EnterAsTab(Key, true);
}

// Shared by the three edits. Closing the query empties the grid, so rows found with the old codes
// are not shown beside new ones. It also fires when a search button sets a value.
void TF_PesquisaMaterialFamiliaGrupo::FiltroChange(core::TObject* Sender)
{
    Q_Material->Close();
}

// Looks up the family name and opens or locks the group filter accordingly. It can end in
// core::Abort, so a caller should not place needed work after it.
void TF_PesquisaMaterialFamiliaGrupo::Edit2Exit(core::TObject* Sender)
{
    // Moving the focus to the group leaves the family edit once more: that exit has nothing to add.
    if (saindoFamilia_)
        return;
    saindoFamilia_ = true;
    // The destructor lowers the flag on every way out, including the exception from Abort;
    // otherwise later exits from the family edit would be ignored.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{saindoFamilia_};
    const qint64 familia = Codigo(Edit2);
    if (familia != 0) {
        Label11->SetCaption(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.Familia"), QStringLiteral("Nome"),
                                                     QStringLiteral("Codigo_Familia"), QString(), familia)
                                .toString());
        // The group must be enabled before CanFocus is asked, as a disabled control cannot take
        // the focus.
        Edit3->SetEnabled(true);
        SpeedButton3->SetEnabled(true);
        // The name shown may belong to a group of the previous family, so it is blanked until
        // Edit3Exit looks it up again.
        Label12->SetCaption(QString());
        if (Edit3->CanFocus()) {
            // This has to be read before SetFocus, which changes the active control.
            const bool saindo = ActiveControl() == Edit2;
            Edit3->SetFocus();
            // Leaving the edit, the move under way would take the focus on past the group: it ends here.
            if (saindo)
                core::Abort();
        }
    } else {
        Label11->SetCaption(Todas);
        // The group keeps its text: it still filters the next search.
        Edit3->SetEnabled(false);
        SpeedButton3->SetEnabled(false);
        Label12->SetCaption(Todos);
    }
}

// The group name is looked up within the current family. For family 5 and group 12 the search is
// for code 12 under the condition "codigo_familia = 5".
void TF_PesquisaMaterialFamiliaGrupo::Edit3Exit(core::TObject* Sender)
{
    const qint64 grupo = Codigo(Edit3);
    if (grupo == 0) {
        Label12->SetCaption(Todos);
        return;
    }
    // The family goes into the condition as the number it is, never as typed text.
    Label12->SetCaption(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.Grupo"), QStringLiteral("Nome"),
                                                 QStringLiteral("Codigo_Grupo"),
                                                 QStringLiteral("codigo_familia = ") + QString::number(Codigo(Edit2)),
                                                 grupo)
                            .toString());
}

void TF_PesquisaMaterialFamiliaGrupo::Edit1Exit(core::TObject* Sender)
{
    const qint64 material = Codigo(Edit1);
    if (material == 0) {
        Label15->SetCaption(Todos);
        return;
    }
    // The condition narrows the lookup by what is filled in. Family 3 with group 0 gives "
    // CODIGO_FAMILIA = 3", and group 7 adds " AND CODIGO_GRUPO = 7". Without a family it stays
    // empty and the group is not considered.
    QString condicao;
    if (Codigo(Edit2) != 0) {
        condicao = QStringLiteral(" CODIGO_FAMILIA = ") + QString::number(Codigo(Edit2));
        if (Codigo(Edit3) != 0)
            condicao += QStringLiteral(" AND CODIGO_GRUPO = ") + QString::number(Codigo(Edit3));
    }
    Label15->SetCaption(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.Material"), QStringLiteral("Nome"),
                                                 QStringLiteral("Codigo_Material"), condicao,
                                                 QString::number(material))
                            .toString());
}

// Borrows the query of the shared search form, so its old text is closed and cleared before the
// new one goes in. If the search yields no value, the edit and its label stay as they were.
void TF_PesquisaMaterialFamiliaGrupo::SpeedButton2Click(core::TObject* Sender)
{
    if (Edit2->CanFocus())
        Edit2->SetFocus();
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Familia \"Código\""));
    q->SQL.Add(QStringLiteral("  FROM NORIX_MAT.Familia"));
    q->SQL.Add(QStringLiteral(" WHERE UPPER(nome) like :wordsearch "));
    // The family code is the second column of the select above, and it is the value wanted back.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant familia = F_PesquisaGlobal->Open();
    if (familia.isValid() && !familia.isNull()) {
        Edit2->SetValue(familia.toDouble());
        // Setting the value does not leave the edit, so the exit handler is called by hand to
        // fetch the name and enable the group.
        Edit2Exit(Edit2);
    }
}

void TF_PesquisaMaterialFamiliaGrupo::SpeedButton3Click(core::TObject* Sender)
{
    if (Edit3->CanFocus())
        Edit3->SetFocus();
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(QStringLiteral("SELECT Nome \"Descrição\", CODIGO_grupo \"Código\""));
    q->SQL.Add(QStringLiteral("  FROM NORIX_MAT.grupo"));
    q->SQL.Add(QStringLiteral(" WHERE UPPER(nome) like :wordsearch "));
    q->SQL.Add(QStringLiteral(" and codigo_familia = :codigo_familia"));
    // The parameter comes from the SQL text, so it can be set only after the line naming it has
    // been added. The search is thereby limited to groups of the chosen family.
    q->ParamByName(QStringLiteral("codigo_familia"))->SetAsFloat(double(Codigo(Edit2)));
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant grupo = F_PesquisaGlobal->Open();
    if (grupo.isValid() && !grupo.isNull()) {
        Edit3->SetValue(grupo.toDouble());
        Edit3Exit(Edit3);
    }
}

void TF_PesquisaMaterialFamiliaGrupo::SpeedButton1Click(core::TObject* Sender)
{
    if (Edit1->CanFocus())
        Edit1->SetFocus();
    // Follows the same rule as Edit1Exit: the group narrows the list only when a family is given,
    // so the WHERE is opened by the family alone. Here the code is the first column.
    QString sql = QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Material\" FROM NORIX_MAT.MATERIAL");
    if (Codigo(Edit2) != 0) {
        sql += QStringLiteral(" WHERE CODIGO_FAMILIA = ") + QString::number(Codigo(Edit2));
        if (Codigo(Edit3) != 0)
            sql += QStringLiteral(" AND CODIGO_GRUPO = ") + QString::number(Codigo(Edit3));
    }
    const QVariant material = F_PesquisaGlobal2->Open(sql, 1, 2, 1, pgWordSearch);
    if (material.isValid() && !material.isNull()) {
        Edit1->SetValue(material.toDouble());
        Edit1Exit(Edit1);
    }
}

// The key list is emptied together with the old rows, because the reopened query brings every mark
// back as 0 and the two must agree.
void TF_PesquisaMaterialFamiliaGrupo::B_LocalizaClick(core::TObject* Sender)
{
    U_NORIX::LimpaClausulaIn(1);
    Q_Material->Close();
    Q_Material->ParamByName(QStringLiteral("codigo_familia"))->SetAsFloat(double(Codigo(Edit2)));
    Q_Material->ParamByName(QStringLiteral("codigo_grupo"))->SetAsFloat(double(Codigo(Edit3)));
    Q_Material->ParamByName(QStringLiteral("codigo_material"))->SetAsFloat(double(Codigo(Edit1)));
    Q_Material->Open();
    // A single match is ticked at once, sparing the user the click. The flag stops the field's
    // change event from storing the same mark a second time, and it is lowered on failure too, or
    // later ticks would be ignored.
    if (Q_Material->RecordCount() == 1) {
        marcando_ = true;
        try {
            GravaMarca(1);
        } catch (...) {
            marcando_ = false;
            throw;
        }
        marcando_ = false;
    }
    view_Materiais->ViewData()->Expand(true);
}

void TF_PesquisaMaterialFamiliaGrupo::b_ExpandirClick(core::TObject* Sender)
{
    view_Materiais->ViewData()->Expand(true);
}

void TF_PesquisaMaterialFamiliaGrupo::b_RetrairClick(core::TObject* Sender)
{
    view_Materiais->ViewData()->Collapse(true);
}

// Writes the mark to the current row, then brings the key list into line: 1 inserts the material's
// code, any other value deletes it. The caller must have raised marcando_ first, as setting the
// field fires its change event, and the query must be open on a row.
void TF_PesquisaMaterialFamiliaGrupo::GravaMarca(int marca)
{
    Q_Material->Edit();
    Q_Material->FieldByName(QStringLiteral("SELECIONA"))->SetAsInteger(marca);
    Q_Material->Post();
    const QVariant codigo = Q_Material->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->Value();
    if (marca == 1) {
        U_NORIX::InsereClausulaIn(1, codigo.toDouble());
    } else {
        // The query has no owner component, so the Owned wrapper is what frees it at the end of
        // the block. The delete is limited to key 1, leaving lists under other keys alone.
        core::Owned<db::TQuery> apaga(CriaQuery(nullptr, QStringLiteral("apaga"),
                                                QStringLiteral("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1 and NUMERO = :CODIGO_MATERIAL")));
        apaga->ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetAsFloat(codigo.toDouble());
        apaga->ExecSQL();
    }
}

// Reached from the field's change event when the user ticks a row. A tick turns the field into
// "1", which is parsed to 1 and passed to GravaMarca. Changes made by GravaMarca itself arrive
// with marcando_ raised and return here, which prevents endless recursion.
void TF_PesquisaMaterialFamiliaGrupo::view_MateriaisSELECIONAPropertiesEditValueChanged(core::TObject* Sender)
{
    if (marcando_ || !Q_Material->Active())
        return;
    db::TField* f = Q_Material->FieldByName(QStringLiteral("SELECIONA"));
    bool numerico = false;
    // Empty or non-numeric text fails the conversion and is ignored, so it is not mistaken for an
    // unticked 0.
    const int marca = f->AsString().toInt(&numerico);
    if (!numerico)
        return;
    marcando_ = true;
    try {
        GravaMarca(marca);
    } catch (...) {
        marcando_ = false;
        throw;
    }
    marcando_ = false;
}

// Walks the whole result and asks the given function for each row's new mark, based on the old
// one. With the query closed or empty it does nothing.
void TF_PesquisaMaterialFamiliaGrupo::MarcaTodos(const std::function<int(int)>& marca)
{
    if (!Q_Material->Active() || Q_Material->IsEmpty())
        return;
    marcando_ = true;
    const auto fim = qScopeGuard([this] { marcando_ = false; });
    // Keeps the bound controls from following the cursor row by row. Being declared after the
    // guard, it is destroyed first, while marcando_ is still raised.
    db::DisabledControls semControles(Q_Material);
    for (Q_Material->First(); !Q_Material->Eof(); Q_Material->Next()) {
        const int antes = Q_Material->FieldByName(QStringLiteral("SELECIONA"))->AsInteger();
        // A row that stays at 1 is still written, because selecting all empties the key list
        // beforehand and its key must go back in. A row going from 0 to 0 is skipped, and one
        // going from 1 to 0 has its key deleted.
        const int depois = marca(antes);
        // An unchanged mark leaves the key list as it is.
        if (depois != antes || depois == 1)
            GravaMarca(depois);
    }
}

// Clearing first means rows already ticked do not get their key inserted twice when the loop
// stores every row again.
void TF_PesquisaMaterialFamiliaGrupo::b_SelecionarTodosClick(core::TObject* Sender)
{
    U_NORIX::LimpaClausulaIn(1);
    MarcaTodos([](int) { return 1; });
}

// The list is emptied in one go; the loop then resets the ticks on the rows that had one.
void TF_PesquisaMaterialFamiliaGrupo::b_DesmarcarTodosClick(core::TObject* Sender)
{
    U_NORIX::LimpaClausulaIn(1);
    MarcaTodos([](int) { return 0; });
}

// The list is not cleared here, since each row changes and adjusts its own key. Marks 1, 0, 0
// become 0, 1, 1: one key is deleted and two are inserted.
void TF_PesquisaMaterialFamiliaGrupo::b_InverterSelecaoClick(core::TObject* Sender)
{
    MarcaTodos([](int atual) { return atual == 1 ? 0 : 1; });
}
