// The record editor base: the save transaction with its commit hook, rights and the read-only
// display, deleting, the close question, "new" saving first, keyboard rules.
#include "tests/framework/bases_fixture.h"

using namespace basestest;
using Rows = QList<QVariantList>;

namespace {

// Gives the tests the editor through the list that creates it, so abreLista() has to run before
// detalhe() is used; until then lista holds nothing to dereference.
class DetalheBase : public BasesTest {
protected:
    TF_Teste_Detalhe& detalhe() { return *lista->Detalhe; }
};

// Walks one save from the list's button to the commit. The hook runs after the row is applied and
// before the commit, so it sees "B" in the table and its own insert joins the same transaction.
TEST_F(DetalheBase, SaveAppliesRunsOnCommitInsideTheTransactionAndCommits)
{
    item(1, "A", 10);
    auto& l = abreLista();
    auto& d = detalhe();
    bool emTransacao = false;
    Rows vistoNoCommit;
    d.OnCommit = [&](bool exclusao) {
        EXPECT_FALSE(exclusao);
        emTransacao = database->InTransaction();
        // Reads through the session the database was attached to, which is why the applied but
        // uncommitted row is visible here. A copy is kept because the table changes again on the
        // next statement.
        vistoNoCommit = tabela();
        exec("INSERT INTO NORIX.TESTE_BASE (ID, NOME) VALUES (99, 'gancho')");
    };
    // The handler has to be registered before the click below: the click opens the editor modally
    // and comes back once the window has closed.
    user.onModal(&d, [&](ui::TForm&) {
        gui::typeAndLeave(*d.E_NOME, "B");
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*l.B_Altera);

    EXPECT_TRUE(emTransacao);
    EXPECT_EQ(vistoNoCommit, (Rows{{1.0, "B", 10.0}}));
    EXPECT_FALSE(database->InTransaction());
    session().rollback();   // nothing is left to roll back: the hook's row went with the commit
    // The hook's insert names no VALOR, so that cell comes back as an empty QVariant. Numbers are
    // written as doubles because tabela() converts integer columns.
    EXPECT_EQ(tabela(), (Rows{{1.0, "B", 10.0}, {99.0, "gancho", QVariant()}}));
    EXPECT_FALSE(l.Q_Teste->UpdatesPending());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A hook that fails after writing must take the whole save with it, yet leave the editor usable.
// The checks run inside the modal handler because the window, the edit state and the typed text
// have to be seen while it is still open.
TEST_F(DetalheBase, ARaisingOnCommitRollsBackAndLeavesTheRowInEditWithTheUsersValues)
{
    item(1, "A", 10);
    auto& l = abreLista();
    auto& d = detalhe();
    // The insert comes before the throw on purpose: without it the rollback would be tested for
    // the applied row alone and not for the hook's own writes.
    d.OnCommit = [&](bool) {
        exec("INSERT INTO NORIX.TESTE_BASE (ID, NOME) VALUES (99, 'gancho')");
        throw core::Exception(QStringLiteral("Falha no gancho"));
    };
    user.onModal(&d, [&](ui::TForm&) {
        gui::typeAndLeave(*d.E_NOME, "B");
        gui::click(*d.B_Grava);
        // The exception does not come out of the click; it reaches the application's handler,
        // which BasesTest::SetUp points at erros.
        EXPECT_EQ(erros, QStringList{"Falha no gancho"});
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(l.Q_Teste->State(), db::dsEdit);
        EXPECT_EQ(d.E_NOME->Text(), "B");
        EXPECT_EQ(tabela(), (Rows{{1.0, "A", 10.0}}));   // the apply and the hook's row rolled back
        EXPECT_FALSE(database->InTransaction());
        // Replaces the raising hook with an empty one, so the second click repeats the same save
        // with nothing in its way.
        d.OnCommit = [](bool) {};
        gui::click(*d.B_Grava);   // nothing was lost: the corrected save goes through
        return ui::mrNone;
    });
    gui::click(*l.B_Altera);
    EXPECT_EQ(tabela(), (Rows{{1.0, "B", 10.0}}));
}

// Opens the editor twice without the update right and then once for a new record. Opening it twice
// shows that the disabled state is not remembered as the normal one, which would leave the new
// record with dead buttons.
TEST_F(DetalheBase, WithoutTheUpdateRightTwoReadOnlyDisplaysLeaveTheNextNewRecordAsDesigned)
{
    direitos(0, 1, 0);
    item(1, "A", 10);
    auto& l = abreLista();
    auto& d = detalhe();
    EXPECT_EQ(l.B_Altera->Caption(), "&Visualiza");
    EXPECT_TRUE(l.B_Altera->Enabled());

    // One message is expected although the handler below runs twice, because the direct call to
    // Grava() is made in the first display and skipped in the second.
    user.expectMessage("Usuário sem permissão para gravar o registro!").answer(ui::mrOk);
    const auto somenteLeitura = [&](ui::TForm&) {
        for (ui::TSpeedButton* b : {d.B_Novo, d.B_Grava})
            EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
        for (ui::TMenuItem* m : {d.Novo1, d.Grava1, d.N1, d.Adiciona1, d.Modifica1, d.Exclui1})
            EXPECT_FALSE(m->Enabled()) << m->Name().toStdString();
        EXPECT_TRUE(d.B_Sair->Enabled());
        EXPECT_TRUE(d.Sair1->Enabled());
        EXPECT_TRUE(d.G_Itens->ReadOnly());
        gui::typeAndLeave(*d.E_NOME, "Z");   // typing is possible, saving is not
        // During the first display the expectation is still open, so Grava() is called past the
        // disabled button and must refuse by itself. In the second display nothing is pending and
        // the call is left out.
        if (user.pendingExpectations() > 0)
            ui::Dispatch([&] { d.Grava(); });   // a disabled button is not the only check
        gui::click(*d.B_Sair);               // and closing asks nothing
        return ui::mrNone;
    };
    // Registered once for both clicks that follow; the later onModal() for the same window takes
    // over for the new record.
    user.onModal(&d, somenteLeitura);
    gui::click(*l.B_Altera);
    gui::click(*l.B_Altera);
    EXPECT_EQ(tabela(), (Rows{{1.0, "A", 10.0}}));

    user.onModal(&d, [&](ui::TForm&) {
        for (ui::TSpeedButton* b : {d.B_Novo, d.B_Grava})
            EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
        for (ui::TMenuItem* m : {d.Novo1, d.Grava1})
            EXPECT_TRUE(m->Enabled()) << m->Name().toStdString();
        EXPECT_FALSE(d.G_Itens->ReadOnly());
        // The right to insert was not denied, so this record can be saved. VALOR stays untouched
        // and is stored as null, as the expected row 2 shows.
        gui::typeAndLeave(*d.E_ID, "2");
        gui::typeAndLeave(*d.E_NOME, "N");
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*l.B_Novo);
    EXPECT_EQ(tabela(), (Rows{{1.0, "A", 10.0}, {2.0, "N", QVariant()}}));
    EXPECT_EQ(d.mostrada, 3);   // the show logic came back after the read-only displays
}

// Covers both answers and the missing right with the same two rows. The list stands on its first
// row after opening, so ID 1 is the one a Yes removes.
TEST_F(DetalheBase, DeleteAsksAndOnlyYesDeletesInOneTransaction)
{
    struct Caso {
        const char* nome;
        // An invalid QVariant means that no permission row is written at all, which grants the
        // delete; the value 1 denies it.
        QVariant noDelete;
        std::optional<ui::TModalResult> resposta;   // none: the question must not come
        Rows depois;
        bool gancho;
    };
    const Caso casos[] = {
        {"No", QVariant(), ui::mrNo, {{1.0, "A", 10.0}, {2.0, "B", 20.0}}, false},
        {"Yes", QVariant(), ui::mrYes, {{2.0, "B", 20.0}}, true},
        {"no right", 1, std::nullopt, {{1.0, "A", 10.0}, {2.0, "B", 20.0}}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Neither delete is committed here. The commit inside item() closes them together with the
        // first new row, so each case starts from the same state.
        exec("DELETE FROM NORIX.TESTE_BASE");
        exec("DELETE FROM NORIX.USUARIO_PERMISSAO");
        item(1, "A", 10);
        item(2, "B", 20);
        if (c.noDelete.isValid())
            direitos(0, 0, c.noDelete);
        auto& l = abreLista();
        bool gancho = false;
        // Stores the hook's argument, which is true for a delete. When the answer is No or the
        // right is missing the hook does not run and the variable keeps its false.
        l.Detalhe->OnCommit = [&](bool exclusao) { gancho = exclusao; };
        if (c.resposta)
            user.expectMessage("Deseja excluir registro?").withButtons(ui::mbYesNo).answer(*c.resposta);
        else
            user.expectMessage("Usuário sem permissão para excluir o registro!").answer(ui::mrOk);
        EXPECT_EQ(l.B_Exclui->Enabled(), !c.noDelete.isValid());
        ui::Dispatch([&] { l.B_Exclui->Click(); });   // the list's button may be disabled
        // Checked inside the loop so that a question that did not come is reported under the trace
        // of its own case.
        user.verify();
        EXPECT_EQ(tabela(), c.depois);
        EXPECT_EQ(gancho, c.gancho);
        EXPECT_FALSE(database->InTransaction());
        EXPECT_FALSE(l.Q_Teste->UpdatesPending());
    }
}

// Each case tries to close twice in the same window: Cancel first, which must leave it open with
// the change intact, then Yes or No, which must end it.
TEST_F(DetalheBase, ClosingWithChangesAsksAndCancelKeepsTheWindowOpen)
{
    struct Caso {
        const char* nome;
        ui::TModalResult resposta;
        Rows depois;
    };
    const Caso casos[] = {{"Yes saves", ui::mrYes, {{1.0, "B", 10.0}}},
                          {"No discards", ui::mrNo, {{1.0, "A", 10.0}}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM NORIX.TESTE_BASE");
        item(1, "A", 10);
        auto& l = abreLista();
        auto& d = detalhe();
        user.onModal(&d, [&](ui::TForm&) {
            gui::typeAndLeave(*d.E_NOME, "B");
            user.expectMessage("Dados alterados. Deseja gravar o registro?")
                .withButtons(ui::mbYesNoCancel)
                .answer(ui::mrCancel);
            // The first attempt goes through the exit button and the second through Close(), so
            // both ways out are shown to ask the same question.
            gui::click(*d.B_Sair);
            EXPECT_FALSE(d.ModalEnded());
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(c.resposta);
            d.Close();   // the title-bar button
            EXPECT_TRUE(d.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*l.B_Altera);
        EXPECT_EQ(tabela(), c.depois);
        // Cell [0][1] is NOME of the one expected row: "B" after Yes, "A" after No. The list's
        // dataset has to agree with the table, so a discarded edit may not linger in the cache.
        EXPECT_EQ(l.Q_Teste->FieldByName("NOME")->AsString(), c.depois[0][1].toString());
        EXPECT_FALSE(l.Q_Teste->UpdatesPending());
    }
}

// Pressing "new" on a changed row is a save followed by an insert. The second half shows the
// dependency: when the save fails, the insert must not start, or the typed row would be lost.
TEST_F(DetalheBase, NewSavesTheCurrentRowFirstAndAFailedSaveStartsNoNewRow)
{
    item(1, "A", 10);
    auto& l = abreLista();
    auto& d = detalhe();
    user.onModal(&d, [&](ui::TForm&) {
        gui::typeAndLeave(*d.E_NOME, "B");
        gui::click(*d.B_Novo);
        EXPECT_EQ(tabela(), (Rows{{1.0, "B", 10.0}}));
        EXPECT_EQ(l.Q_Teste->State(), db::dsInsert);
        // One run of the show logic came from opening the window and one from the new row started
        // inside it.
        EXPECT_EQ(d.mostrada, 2);   // the descendant prepared the new row again

        // ID is the table's primary key and row 1 is already stored, so the insert is refused by
        // the server.
        gui::typeAndLeave(*d.E_ID, "1");   // a key that exists: the save fails
        gui::typeAndLeave(*d.E_NOME, "C");
        gui::click(*d.B_Novo);
        EXPECT_EQ(erros.size(), 1);
        // Still 2: a third run of the show logic would mean that a new row had been started over
        // the unsaved one.
        EXPECT_EQ(d.mostrada, 2);
        EXPECT_EQ(l.Q_Teste->FieldByName("NOME")->AsString(), "C");   // still the row typed
        EXPECT_EQ(d.E_ID->Text(), "1");
        // Correcting the key alone is enough to store the same pending row, which ends up as ID 3
        // with the name "C" typed before the failure.
        gui::typeAndLeave(*d.E_ID, "3");
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*l.B_Altera);
    EXPECT_EQ(tabela(), (Rows{{1.0, "B", 10.0}, {3.0, "C", QVariant()}}));
}

// Follows the focus through the editor in one sitting. The steps build on each other: the line
// break typed in the memo is the change that makes Esc ask its question at the end.
TEST_F(DetalheBase, EnterMovesOnButStaysInTheMemoAndWrapsInTheGridAndEscClosesThroughSair)
{
    item(1, "A", 10);
    auto& l = abreLista();
    auto& d = detalhe();
    user.onModal(&d, [&](ui::TForm&) {
        EXPECT_EQ(d.ActiveControl(), d.E_NOME);   // FirstTabField
        gui::pressKey(d, ui::VK_RETURN);
        EXPECT_EQ(d.ActiveControl(), d.E_VALOR);
        gui::focus(*d.M_OBS);
        gui::pressKey(d, ui::VK_RETURN);
        EXPECT_EQ(d.ActiveControl(), d.M_OBS);
        EXPECT_EQ(d.M_OBS->Text(), "\n");
        gui::focus(*d.G_Itens);
        // The grid has three columns, indexes 0 to 2, so this is the last one and Enter has to go
        // back to 0 instead of leaving the grid.
        d.G_Itens->SetSelectedIndex(2);
        gui::pressKey(d, ui::VK_RETURN);
        EXPECT_EQ(d.ActiveControl(), d.G_Itens);
        EXPECT_EQ(d.G_Itens->SelectedIndex(), 0);
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        // Esc has to take the same route as the exit button, question included; answering No drops
        // the memo's line break and lets the window end.
        gui::pressKey(d, ui::VK_ESCAPE);
        EXPECT_TRUE(d.ModalEnded());
        return ui::mrNone;
    });
    gui::click(*l.B_Altera);
}

TEST_F(DetalheBase, ConsultaShowsTheRowWithSavingDisabledAndEnablesItAfterwards)
{
    item(1, "A", 10);
    auto& l = abreLista();
    auto& d = detalhe();
    user.onModal(&d, [&](ui::TForm&) {
        EXPECT_FALSE(d.B_Grava->Enabled());
        EXPECT_FALSE(d.B_Novo->Enabled());
        EXPECT_FALSE(d.Grava1->Enabled());
        EXPECT_FALSE(d.Novo1->Enabled());
        EXPECT_EQ(d.E_NOME->Text(), "A");
        return ui::mrCancel;
    });
    // Called directly with the list's dataset, not through a list button. It returns after the
    // handler has closed the window, so the next check sees the state left behind for later
    // displays.
    d.ConsultaRegistro(l.Q_Teste);
    EXPECT_TRUE(d.B_Grava->Enabled() && d.B_Novo->Enabled() && d.Grava1->Enabled() && d.Novo1->Enabled());
}

} // namespace
