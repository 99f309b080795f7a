/*
 * Takes one record of a caller's query through a modal window: an entry method stores the query in
 * MainTable, sets the row to insert or edit where needed and runs ShowModal. Saving passes through
 * Grava, which checks the right, finishes the focused edit and writes in GravaNaTransacao;
 * deletion needs no window and writes in ExcluiNaTransacao. LeDireitos reads the rights again for
 * a new, an edited and a deleted record. Without the update right FormActivate locks the controls,
 * keeping their designed states in SavedObjects until NovoRegistro puts them back.
 */
#include "framework/C_DetailGrid2.h"

#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

TDireitosUsuario LeDireitosUsuario()
{
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral(
        "SELECT NVL(norix.pkg_norix.get_NO_INSERT,0) NO_INSERT, "
        "NVL(norix.pkg_norix.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(norix.pkg_norix.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q->Open();
    // Only a 1 denies: 0, NULL or any other value grants.
    const auto negado = [&](const char* coluna) {
        return q->FieldByName(QLatin1String(coluna))->AsFloat() == 1;
    };
    // The braces fill TDireitosUsuario by position, so this order must follow the order of its
    // fields: answers of 0, 1, 0 give a user who may insert and delete but not update.
    return {negado("NO_INSERT"), negado("NO_UPDATE"), negado("NO_DELETE")};
}

TF_DetailGrid2::TF_DetailGrid2(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_DetailGrid2"));
    SetCaption(QStringLiteral("F_DetailGrid2"));
    SetBorderIcons(ui::biSystemMenu | ui::biMinimize);
    // The form must see keys before the focused control does, or FormKeyPress could not turn Enter
    // into Tab.
    SetKeyPreview(true);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(535);
    SetClientHeight(245);

    const TToolBarHeader h = CriaToolBarHeader(this, 67, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    B_Novo = CriaBotao(this, ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                       QStringLiteral("Grava e insere um novo registro"), 67, 26);
    // The click handlers of the three buttons are virtual, so a descendant such as TF_DetailGrid5
    // changes them by overriding, without wiring the buttons again.
    B_Novo->OnClick = ui::Method(this, &TF_DetailGrid2::B_NovoClick);
    B_Grava = CriaBotao(this, ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                        QStringLiteral("Grava e fecha a tela"), 67, 26);
    B_Grava->OnClick = ui::Method(this, &TF_DetailGrid2::B_GravaClick);
    B_Sair = CriaBotao(this, ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a tela"), 67, 26);
    B_Sair->OnClick = ui::Method(this, &TF_DetailGrid2::B_SairClick);

    PopupMenu1 = new ui::TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    Novo1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                         QStringLiteral("Ins"));
    Novo1->OnClick = ui::Method(this, &TF_DetailGrid2::Novo1Click);
    Grava1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                          QStringLiteral("Ctrl+S"));
    Grava1->OnClick = ui::Method(this, &TF_DetailGrid2::Grava1Click);
    N1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                         QStringLiteral("Esc"));
    Sair1->OnClick = ui::Method(this, &TF_DetailGrid2::Sair1Click);
    SetPopupMenu(PopupMenu1);

    // This menu is neither attached to a control nor given click handlers here; a window with a
    // child list has to do both. The form owns its items, so the read-only display disables them
    // too.
    PopupMenu2 = new ui::TPopupMenu(this);
    PopupMenu2->SetName(QStringLiteral("PopupMenu2"));
    Adiciona1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Adiciona1"),
                             QStringLiteral("&Adiciona"), QStringLiteral("Ins"));
    Modifica1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Modifica1"),
                             QStringLiteral("&Modifica"), QStringLiteral("Alt+Enter"));
    Exclui1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                           QStringLiteral("Ctrl+Del"));

    siLang_F_DetailGrid2 = new ui::TsiLang(this);
    siLang_F_DetailGrid2->SetName(QStringLiteral("siLang_F_DetailGrid2"));

    OnActivate = ui::Method(this, &TF_DetailGrid2::FormActivate);
    OnClose = ui::Method(this, &TF_DetailGrid2::FormClose);
    OnCreate = ui::Method(this, &TF_DetailGrid2::FormCreate);
    OnKeyPress = ui::Method(this, &TF_DetailGrid2::FormKeyPress);
    OnShow = ui::Method(this, &TF_DetailGrid2::FormShow);
}

void TF_DetailGrid2::FormCreate(core::TObject* Sender)
{
    // Both transactions call OnCommit without testing it, and calling an empty std::function
    // throws, so a do-nothing hook is installed. A caller must set its own hook after this has
    // run, or it is overwritten.
    OnCommit = [](bool) {};
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::FormShow(core::TObject* Sender)
{
    // The first field is a convenience: a window without one (or with a hidden one) still opens.
    try {
        if (FirstTabField && FirstTabField->Enabled() && FirstTabField->CanFocus())
            FirstTabField->SetFocus();
    } catch (const std::exception&) {
    }
}

void TF_DetailGrid2::LeDireitos()
{
    const TDireitosUsuario d = LeDireitosUsuario();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

// Undoes the read-only display. Slot 0 carries only the form's OnShow and each later slot one
// control, so a count of 3 means OnShow and two controls. The casts hold because FormActivate
// stores objects of exactly these three classes. With a count of 0 nothing happens, and the reset
// at the end lets the next read-only display record the states afresh.
void TF_DetailGrid2::RestauraObjetos()
{
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& s = SavedObjects[std::size_t(i)];
        if (i == 0) {
            OnShow = s.OnShow;
            continue;
        }
        if (s.SavedClass == QLatin1String("TSpeedButton"))
            static_cast<ui::TSpeedButton*>(s.SavedObject)->SetEnabled(s.Enabled);
        else if (s.SavedClass == QLatin1String("TMenuItem"))
            static_cast<ui::TMenuItem*>(s.SavedObject)->SetEnabled(s.Enabled);
        else if (s.SavedClass == QLatin1String("TDBGrid"))
            static_cast<ui::TDBGrid*>(s.SavedObject)->SetReadOnly(s.ReadOnly);
    }
    SavedObjectsCount = 0;
}

// The restore must come before the window opens, since an earlier read-only display may have left
// the controls disabled and OnShow empty. SaveObjectsNow is cleared so that FormActivate does not
// lock a new record for a user who lacks only the update right. The insert right is tested later,
// in Grava.
void TF_DetailGrid2::NovoRegistro(db::TQuery* MTable)
{
    LeDireitos();
    RestauraObjetos();
    MainTable = MTable;
    SaveObjectsNow = false;
    Novo();
    ShowModal();
    // Closing without a save can leave the row in insert or edit state; Cancel drops the unposted
    // values so the caller's query does not stay in that state.
    if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert)
        MainTable->Cancel();
}

void TF_DetailGrid2::AlteraRegistro(db::TQuery* MTable)
{
    MainTable = MTable;
    LeDireitos();
    // An earlier read-only display moved OnShow into slot 0; it is needed again for this showing.
    // The controls themselves are not restored here.
    if (!OnShow && SavedObjectsCount > 0)
        OnShow = SavedObjects[0].OnShow;
    // Arms FormActivate, which does the locking once the window is active. The row enters edit
    // state even then, and the Cancel after ShowModal ends it.
    SaveObjectsNow = NO_Update;
    Altera();
    ShowModal();
    if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert)
        MainTable->Cancel();
}

// Shows the row without calling Altera, so this method does not put it in edit state. The menu
// items are switched along with the buttons because they carry their own shortcuts.
void TF_DetailGrid2::ConsultaRegistro(db::TQuery* MTable)
{
    MainTable = MTable;
    B_Grava->SetEnabled(false);
    B_Novo->SetEnabled(false);
    Grava1->SetEnabled(false);
    Novo1->SetEnabled(false);
    ShowModal();
    B_Grava->SetEnabled(true);
    B_Novo->SetEnabled(true);
    Grava1->SetEnabled(true);
    Novo1->SetEnabled(true);
}

// A missing right leaves through Abort, which raises, while a No returns normally; a caller must
// not take a normal return as proof that the row was deleted. MainTable changes only after both
// checks.
void TF_DetailGrid2::ExcluiRegistro(db::TQuery* MTable)
{
    // The list disables its delete button without the right; the delete itself refuses too.
    LeDireitos();
    if (NO_Delete) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para excluir o registro!"), ui::mtWarning,
                       {ui::mbOK});
        core::Abort();
    }
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    MainTable = MTable;
    ExcluiNaTransacao();
}

// The hook runs after the deletion has been sent to the database and before the commit, so a hook
// that raises makes the whole deletion fail. Cancela then drops the cached deletion and the row is
// kept. CommitUpdates has to wait until the transaction has succeeded, because clearing the cache
// earlier would leave Cancela nothing to take back.
void TF_DetailGrid2::ExcluiNaTransacao()
{
    try {
        MainTable->Database()->RunInTransaction([&] {
            MainTable->Delete();
            MainTable->ApplyUpdates();
            OnCommit(true);
        });
    } catch (...) {
        Cancela();
        throw;
    }
    MainTable->CommitUpdates();
}

void TF_DetailGrid2::Novo()
{
    MainTable->Insert();
}

void TF_DetailGrid2::Altera()
{
    MainTable->Edit();
}

void TF_DetailGrid2::Cancela()
{
    MainTable->CancelUpdates();
}

void TF_DetailGrid2::Grava()
{
    // Disabled buttons are not the check: a save without the right is refused here.
    const bool inserindo = MainTable->State() == db::dsInsert || MainTable->UpdateStatus() == db::usInserted;
    // A new row whose save failed is back in edit state but still has the status usInserted, so it
    // keeps being judged by the insert right. With NO_Insert false and NO_Update true, the second
    // attempt is therefore allowed, as the first was.
    if (inserindo ? NO_Insert : NO_Update) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para gravar o registro!"), ui::mtWarning,
                       {ui::mbOK});
        core::Abort();
    }
    ExecutaOnExit();
    GravaNaTransacao();
}

void TF_DetailGrid2::GravaNaTransacao()
{
    // A caller's transaction (a child window saving inside its parent's work) is the caller's to
    // end: a failure here undoes only this save.
    try {
        MainTable->Database()->RunInTransaction([&] {
            MainTable->Post();
            MainTable->ApplyUpdates();
            OnCommit(false);
        });
    } catch (...) {
        // Post may already have ended the edit state before a later step failed, so the row is
        // opened again for the user to correct. The cache is not cancelled, since that would throw
        // away the typed values.
        Altera();
        throw;
    }
    // Reached only when the transaction raised nothing; until then the cache is what a retry would
    // send.
    MainTable->CommitUpdates();
}

void TF_DetailGrid2::ExecutaOnExit()
{
    auto* edit = dynamic_cast<ui::TDBEdit*>(ActiveControl());
    if (!edit)
        return;
    // The handler is taken off so that the focus change below cannot fire it as well, which would
    // run the check twice. The explicit null is needed because a moved-from handler has no
    // guaranteed value.
    ui::TNotifyEvent handler = std::move(edit->OnExit);
    edit->OnExit = nullptr;
    // Used on success and on failure alike: the edit gets its handler back before the focus
    // returns, so the next normal exit is checked again.
    const auto reattach = [&] {
        edit->OnExit = handler;
        if (edit->CanFocus())
            edit->SetFocus();
    };
    try {
        // Losing the focus writes the text into the field without the exit check; the check then
        // runs once, here.
        SetActiveControl(nullptr);
        if (handler)
            handler(edit);
    } catch (...) {
        reattach();
        throw;
    }
    reattach();
}

void TF_DetailGrid2::FormActivate(core::TObject* Sender)
{
    // A window can be activated many times while it is open, for instance after a message box
    // closes. The flag is cleared at the first activation, so the locking is done once for each
    // showing that asked for it.
    if (!SaveObjectsNow)
        return;
    SaveObjectsNow = false;
    // The states are remembered only while nothing is remembered: after a first read-only display
    // the controls are already disabled, and remembering them again would lose the designed
    // states that the next new record must find.
    if (SavedObjectsCount > 0) {
        OnShow = nullptr;
        // Starts at 1 because slot 0 holds OnShow and no control.
        for (int i = 1; i < SavedObjectsCount; ++i) {
            TSavedObject& s = SavedObjects[std::size_t(i)];
            if (auto* grid = dynamic_cast<ui::TDBGrid*>(s.SavedObject))
                grid->SetReadOnly(true);
            else if (auto* item = dynamic_cast<ui::TMenuItem*>(s.SavedObject))
                item->SetEnabled(false);
            else if (auto* button = dynamic_cast<ui::TSpeedButton*>(s.SavedObject))
                button->SetEnabled(false);
        }
        return;
    }
    SavedObjects[0] = {};
    SavedObjects[0].OnShow = OnShow;
    OnShow = nullptr;
    SavedObjectsCount = 1;
    for (core::TComponent* c : ComponentList()) {
        // Of the 513 slots one is taken by OnShow, which leaves 512 for controls.
        if (SavedObjectsCount >= int(SavedObjects.size()))
            break;
        TSavedObject& s = SavedObjects[std::size_t(SavedObjectsCount)];
        // The exit button and its menu item stay usable so that a read-only window can still be
        // closed. IsExactly leaves out derived classes: a control of a class derived from
        // TSpeedButton is neither recorded nor disabled.
        if (c->IsExactly<ui::TSpeedButton>() && c != B_Sair) {
            auto* button = static_cast<ui::TSpeedButton*>(c);
            s = {c, c->ClassName(), button->Enabled(), false, {}};
            button->SetEnabled(false);
        } else if (c->IsExactly<ui::TMenuItem>() && c != Sair1) {
            auto* item = static_cast<ui::TMenuItem*>(c);
            s = {c, c->ClassName(), item->Enabled(), false, {}};
            item->SetEnabled(false);
        } else if (c->IsExactly<ui::TDBGrid>()) {
            auto* grid = static_cast<ui::TDBGrid*>(c);
            s = {c, c->ClassName(), false, grid->ReadOnly(), {}};
            grid->SetReadOnly(true);
        } else {
            continue;
        }
        ++SavedObjectsCount;
    }
}

void TF_DetailGrid2::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    if (!MainTable || NO_Update || !MainTable->CachedUpdates)
        return;
    if (!MainTable->UpdatesPending() && !U_NORIX::DataSetAlterado(MainTable))
        return;
    switch (ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                           ui::mtConfirmation, ui::mbYesNoCancel)) {
    case ui::mrYes:
        Grava();   // a failed save raises, and the window stays open
        break;
    case ui::mrNo:
        Cancela();
        break;
    default:
        // Cancel keeps the window open with the changes untouched; Yes and No leave Action as it
        // came, so the close goes on.
        Action = ui::caNone;
        break;
    }
}

void TF_DetailGrid2::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    EnterAsTab(Key, true);
}

// A refused or failed Grava raises, so no new row is started over an unsaved one. The window is
// already open and will not show again by itself, so OnShow is called by hand to prepare it for
// the new row.
void TF_DetailGrid2::B_NovoClick(core::TObject* Sender)
{
    Grava();
    Novo();
    if (OnShow)
        OnShow(Sender);
}

// Close is reached only when Grava did not raise, so a failed save leaves the window open with the
// row in edit.
void TF_DetailGrid2::B_GravaClick(core::TObject* Sender)
{
    Grava();
    Close();
}

void TF_DetailGrid2::B_SairClick(core::TObject* Sender)
{
    Close();
}

// The menu items click the buttons instead of calling the handlers, so a handler that a window
// assigns to a button also serves its shortcut.
void TF_DetailGrid2::Novo1Click(core::TObject* Sender)
{
    B_Novo->Click();
}

void TF_DetailGrid2::Grava1Click(core::TObject* Sender)
{
    B_Grava->Click();
}

void TF_DetailGrid2::Sair1Click(core::TObject* Sender)
{
    B_Sair->Click();
}
