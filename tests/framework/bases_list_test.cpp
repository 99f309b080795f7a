// The list window base and its filter dialog: rights on the tool bar, title-click sorting, the
// filter's statement and what a typed value can (not) do to it, re-reading one row.
#include "framework/U_FiltroGlobal.h"
#include "framework/U_Preview.h"
#include "tests/framework/bases_fixture.h"

using namespace basestest;
using Rows = QList<QVariantList>;

namespace {

// Adds three rows and the helpers that act on the list and its filter dialog.
class ListaBase : public BasesTest {
protected:
    void SetUp() override
    {
        BasesTest::SetUp();
        // Order by ID gives CARLA, ANA, BETO, which differs from the order by name. Ascending by
        // name and ascending by value both give ANA, BETO, CARLA, so the sorting test tells those
        // two apart by the statement's text.
        item(1, "CARLA", 30, "10/01/2024");
        item(2, "ANA", 10, "05/03/2024");
        item(3, "BETO", 20, "20/02/2024");
    }
    ui::TColumn* coluna(const QString& campo)
    {
        // An unknown field is reported without stopping the test, and the caller then receives
        // null.
        for (int i = 0; i < lista->Grid1->Columns()->Count(); ++i)
            if (lista->Grid1->Columns()->Items(i)->FieldName() == campo)
                return lista->Grid1->Columns()->Items(i);
        ADD_FAILURE() << "no column " << campo.toStdString();
        return nullptr;
    }
    // Runs the filter dialog as the user, who does `age` in it.
    void filtra(const std::function<ui::TModalResult(TF_FiltroGlobal&)>& age)
    {
        // The dialog is matched by class name because it does not exist yet when the handler is
        // registered. The cast is unchecked and relies on that name.
        user.onModal("TF_FiltroGlobal", [&](ui::TForm& f) { return age(static_cast<TF_FiltroGlobal&>(f)); });
        gui::click(*lista->B_Filtro);
    }
    static void escolheCampo(ui::TListBox& lista, const QString& campo)
    {
        // A field missing from the list gives index -1, which selects nothing. The parameter hides
        // the fixture's member of the same name.
        lista.SetItemIndex(lista.Items()->IndexOf(campo));
    }
    int aberturas = 0;
    // Called after abreLista(), so the first opening of the query is not counted and the counter
    // shows reopenings alone.
    void contaAberturas() { lista->Q_Teste->AfterOpen = [this](db::TDataSet&) { ++aberturas; }; }
};

// Each right is denied on its own, then values other than 1 are tried. Every case also checks that
// the menu entry agrees with its button.
TEST_F(ListaBase, RightsSetTheToolBarAndOnlyAOneDenies)
{
    struct Caso {
        const char* nome;
        QVariant noInsert, noUpdate, noDelete;
        bool novo;
        QString altera;
        bool exclui;
    };
    const Caso casos[] = {
        {"no row grants all", {}, {}, {}, true, "&Altera", true},
        {"NO_UPDATE = 1", 0, 1, 0, true, "&Visualiza", true},
        {"NO_INSERT = 1", 1, 0, 0, false, "&Altera", true},
        {"NO_DELETE = 1", 0, 0, 1, true, "&Altera", false},
        {"2 grants", 2, 2, 2, true, "&Altera", true},
        {"NULL grants", QVariant(), QVariant(), QVariant(), true, "&Altera", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The first case leaves the table empty to stand for a user without a row. In the others
        // the commit in direitos() also closes this delete.
        exec("DELETE FROM NORIX.USUARIO_PERMISSAO");
        if (QByteArray(c.nome) != "no row grants all")
            direitos(c.noInsert, c.noUpdate, c.noDelete);
        auto& l = abreLista();
        EXPECT_EQ(l.B_Novo->Enabled(), c.novo);
        EXPECT_EQ(l.Novo1->Enabled(), c.novo);
        EXPECT_EQ(l.B_Altera->Caption(), c.altera);
        // Missing the update right changes the caption to the viewing one but does not disable the
        // button, because the record may still be opened for reading.
        EXPECT_TRUE(l.B_Altera->Enabled());
        EXPECT_TRUE(l.Altera1->Enabled());
        EXPECT_EQ(l.B_Exclui->Enabled(), c.exclui);
        EXPECT_EQ(l.Exclui1->Enabled(), c.exclui);
        EXPECT_FALSE(l.B_Print->Enabled());
        EXPECT_EQ(l.Q_Teste->RecordCount(), 3);
    }
}

// Each click must wrap the starting statement and not the result of the click before, otherwise
// the nesting would grow with every sort.
TEST_F(ListaBase, TitleClicksToggleAscendingDescendingAndWrapTheStatementOnce)
{
    auto& l = abreLista();
    const QString original = l.Q_Teste->SQL.Text();
    struct Clique {
        const char* campo;
        QStringList nomes;
        const char* ordem;
    };
    // The list is read in sequence, each entry depending on the one before: a repeated field flips
    // the direction, and a change of field starts again at ascending.
    const Clique cliques[] = {
        {"NOME", {"ANA", "BETO", "CARLA"}, "ORDER BY \"NOME\" ASC /* ORDER ASC */"},
        {"NOME", {"CARLA", "BETO", "ANA"}, "ORDER BY \"NOME\" DESC /* ORDER DESC */"},
        {"NOME", {"ANA", "BETO", "CARLA"}, "ORDER BY \"NOME\" ASC /* ORDER ASC */"},
        {"VALOR", {"ANA", "BETO", "CARLA"}, "ORDER BY \"VALOR\" ASC /* ORDER ASC */"},
        {"VALOR", {"CARLA", "BETO", "ANA"}, "ORDER BY \"VALOR\" DESC /* ORDER DESC */"},
    };
    for (const Clique& c : cliques) {
        SCOPED_TRACE(c.ordem);
        l.Grid1->OnTitleClick(coluna(c.campo));
        EXPECT_EQ(nomes(), c.nomes);
        const QString sql = l.Q_Teste->SQL.Text();
        EXPECT_EQ(sql, "SELECT * FROM (" + original + ") X\n/* Clausula ORDER BY */\n" + c.ordem + "\n");
    }
    // The remembered ordering is the quoted field name without its direction, even though the last
    // click sorted descending.
    EXPECT_EQ(l.ULTIMO_ORDER_BY_Filtro, "\"VALOR\"");

    OrdenaColuna(l.Grid1, coluna("NOME"));   // the plain routine: always ascending
    OrdenaColuna(l.Grid1, coluna("NOME"));
    EXPECT_EQ(nomes(), (QStringList{"ANA", "BETO", "CARLA"}));
    EXPECT_TRUE(l.Q_Teste->SQL.Text().endsWith("/* Clausula ORDER BY */\nORDER BY \"NOME\"\n"));
    // The wrapper is still there once after five title clicks and two direct calls, so an existing
    // ordering is replaced and not wrapped again.
    EXPECT_EQ(l.Q_Teste->SQL.Text().count("SELECT * FROM ("), 1);
}

// Three visits to the dialog: one that filters and sorts, one that confirms without a change and
// one that is cancelled. The statement may be reopened by the first alone.
TEST_F(ListaBase, TheFilterWrapsTheInitialStatementAndAnUnchangedFilterDoesNotReopen)
{
    auto& l = abreLista();
    contaAberturas();
    const QString inicial = l.SQL_INICIAL_Filtro;
    // Answers the value prompt that SpeedButton3 raises inside the dialog, so it has to be
    // registered before filtra() runs.
    user.expectInput("").withCaption("Valor igual a").answer("BETO");
    filtra([&](TF_FiltroGlobal& f) {
        EXPECT_EQ(f.Caption(), "Filtro");
        EXPECT_EQ(f.ListFieldWhere->Items()->toQStringList(), (QStringList{"DATA", "ID", "NOME", "OBS", "VALOR"}));
        escolheCampo(*f.ListFieldWhere, "NOME");
        gui::click(*f.SpeedButton3);
        gui::click(*f.SpeedButton8);   // OU
        EXPECT_EQ(f.MemoWhere->Text(), " \"NOME\" = 'BETO' OR ");
        // Finishes by hand the criterion the buttons began. BETO passes by name and CARLA by her
        // value of 30, while ANA with 10 passes neither side.
        f.MemoWhere->SetText(" \"NOME\" = 'BETO' OR \"VALOR\" > 25");
        f.PageControl1->SetActivePage(f.TabSheet2);
        // The check box applies to the field being added at that moment: NOME is taken as
        // descending, and ID, added after the box is cleared, as ascending.
        f.ckDesc->SetChecked(true);
        escolheCampo(*f.ListFieldOrder, "NOME");
        gui::click(*f.B_adiciona);
        f.ckDesc->SetChecked(false);
        escolheCampo(*f.ListFieldOrder, "ID");
        gui::click(*f.B_adiciona);
        // A field already chosen for the ordering leaves the list of available ones, so it cannot
        // be picked twice.
        EXPECT_EQ(f.ListFieldOrder->Items()->IndexOf("NOME"), -1);
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    EXPECT_EQ(l.Q_Teste->SQL.Text(), "SELECT * FROM ( " + inicial + ") X where ( \"NOME\" = 'BETO' OR \"VALOR\" > 25)"
                                         "/* Clausula ORDER BY */ order by \"NOME\" desc,ID\n");
    EXPECT_EQ(nomes(), (QStringList{"CARLA", "BETO"}));
    EXPECT_EQ(l.GetCriterioFiltro(), " \"NOME\" = 'BETO' OR \"VALOR\" > 25");
    // What is remembered differs from what is run: here the direction sits inside the quotes as
    // "NOME desc", while the statement has it after the quoted name.
    EXPECT_EQ(l.ULTIMO_ORDER_BY_Filtro, "\"NOME desc\",ID");
    EXPECT_EQ(aberturas, 1);

    // The dialog opens on the remembered criterion and ordering; OK without a change, then Cancel.
    filtra([&](TF_FiltroGlobal& f) {
        EXPECT_EQ(f.MemoWhere->Text(), " \"NOME\" = 'BETO' OR \"VALOR\" > 25");
        EXPECT_EQ(f.ListFieldOrderSelect->Items()->toQStringList(), (QStringList{"NOME desc", "ID"}));
        EXPECT_EQ(f.ListFieldOrder->Items()->toQStringList(), (QStringList{"DATA", "OBS", "VALOR"}));
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    filtra([&](TF_FiltroGlobal& f) {
        // The changed text is given up with Cancel; the checks below show that neither the
        // remembered criterion nor the open query took it over.
        f.MemoWhere->SetText("\"ID\" = 1");
        gui::click(*f.B_Cancela);
        return ui::mrNone;
    });
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(l.GetCriterioFiltro(), " \"NOME\" = 'BETO' OR \"VALOR\" > 25");
    EXPECT_EQ(l.GetSQLPrincipal(), inicial);
}

// The field's type decides how a typed value is written into the criterion, and text that does not
// fit the type must stay a single literal.
TEST_F(ListaBase, TypedValuesBecomeLiteralsOfTheirFieldsType)
{
    struct Caso {
        const char* campo;
        const char* digitado;
        const char* memo;
    };
    // Quotes inside text are doubled, so O'BRIEN becomes 'O''BRIEN'. For a number the decimal
    // comma turns into a point, 10,5 giving 10.5, and input that is no number is quoted as a whole
    // instead of being read as a condition.
    const Caso casos[] = {
        {"NOME", "O'BRIEN", " \"NOME\" = 'O''BRIEN'"},
        {"NOME", "X' OR 'A'='A", " \"NOME\" = 'X'' OR ''A''=''A'"},
        {"VALOR", "10,5", " \"VALOR\" = 10.5"},
        {"VALOR", "1 OR 1=1", " \"VALOR\" = '1 OR 1=1'"},
        {"DATA", "05/03/2024", " \"DATA\" = TO_DATE('05/03/2024', 'DD-MM-YYYY')"},
    };
    abreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        user.expectInput("").answer(c.digitado);
        filtra([&](TF_FiltroGlobal& f) {
            escolheCampo(*f.ListFieldWhere, c.campo);
            gui::click(*f.SpeedButton3);
            EXPECT_EQ(f.MemoWhere->Text(), c.memo);
            return ui::mrCancel;
        });
    }
    // February has no 31st, so the date prompt is followed by an error box. The answers are queued
    // in the order the dialog asks: bad date, error, then the text for the second button.
    user.expectInput("").answer("31/02/2024");
    user.expectMessage("Data Inválida!\n\rEstilo válido : DD/MM/AAAA").withType(ui::mtError).answer(ui::mrOk);
    user.expectInput("").answer("BE'TO");
    filtra([&](TF_FiltroGlobal& f) {
        escolheCampo(*f.ListFieldWhere, "DATA");
        gui::click(*f.SpeedButton3);
        // A refused value writes nothing, not even the field name, so the next button starts from
        // an empty memo.
        EXPECT_EQ(f.MemoWhere->Text(), "");
        escolheCampo(*f.ListFieldWhere, "NOME");
        gui::click(*f.SpeedButton11);   // Contendo
        // The "contains" button puts the percent signs inside the literal, around the text whose
        // quote has already been doubled.
        EXPECT_EQ(f.MemoWhere->Text(), " \"NOME\" like '%BE''TO%'");
        return ui::mrCancel;
    });
}

// The first half goes through the value prompt and the second through free text in the memo. A
// quoted value is just compared, while text that would end the surrounding parentheses or
// statement is refused.
TEST_F(ListaBase, AQuotedValueFiltersForItselfAndACriterionCannotLeaveItsParentheses)
{
    abreLista();
    user.expectInput("").answer("X' OR 'A'='A");
    filtra([&](TF_FiltroGlobal& f) {
        escolheCampo(*f.ListFieldWhere, "NOME");
        gui::click(*f.SpeedButton3);
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    EXPECT_EQ(nomes(), QStringList());   // no name is that text
    EXPECT_EQ(tabela().size(), 3);

    const QString erroNoFiltro =
        QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r");
    for (const char* criterio : {"1 = 1) UNION SELECT USUARIO, 0, 0, SYSDATE, '' FROM NORIX.USUARIO_PERMISSAO WHERE (1 = 1",
                                 "1 = 1; DELETE FROM NORIX.TESTE_BASE", "1 = 1 --", "\"NOMEX\" = 1"}) {
        SCOPED_TRACE(criterio);
        // The part after this heading differs between the criteria, so the message is matched by
        // its common beginning.
        user.expectMessageContaining(erroNoFiltro).withType(ui::mtError).answer(ui::mrOk);
        filtra([&](TF_FiltroGlobal& f) {
            f.MemoWhere->SetText(criterio);
            gui::click(*f.B_OK);
            EXPECT_FALSE(f.ModalEnded());   // the dialog stays open with the memo as typed
            EXPECT_EQ(f.MemoWhere->Text(), criterio);
            // OK has left the dialog open, so the handler ends it with Cancel and the filter from
            // before stays in force.
            return ui::mrCancel;
        });
    }
    // Still empty because of the first filter: the refused criteria neither replaced it nor
    // removed a row from the table.
    EXPECT_EQ(nomes(), QStringList());
    EXPECT_EQ(tabela().size(), 3);
}

// A condition set by the program is kept apart from the user's criterion and is added to each
// statement the dialog builds afterwards.
TEST_F(ListaBase, AplicaFiltroJoinsTheExtraConditionWithoutShowingTheDialog)
{
    auto& l = abreLista();
    l.AplicaFiltro("\"VALOR\" >= 20");
    EXPECT_EQ(l.Q_Teste->SQL.Text(), "SELECT * FROM ( " + l.SQL_INICIAL_Filtro + ") X where (\"VALOR\" >= 20)\n");
    EXPECT_EQ(l.ULTIMA_CONDICAO_EXTRA, "\"VALOR\" >= 20");
    EXPECT_EQ(nomes(), (QStringList{"CARLA", "BETO"}));

    user.expectInput("").answer("BETO");
    filtra([&](TF_FiltroGlobal& f) {
        escolheCampo(*f.ListFieldWhere, "NOME");
        gui::click(*f.SpeedButton6);   // <>
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    // Each side has its own parentheses around the AND, so an OR typed by the user stays within
    // the first pair and cannot widen the second.
    EXPECT_EQ(l.Q_Teste->SQL.Text(), "SELECT * FROM ( " + l.SQL_INICIAL_Filtro
                                         + ") X where ( \"NOME\" <> 'BETO') AND (\"VALOR\" >= 20)\n");
    // CARLA with 30 meets both sides; BETO falls to the typed criterion and ANA, with 10, to the
    // extra condition.
    EXPECT_EQ(nomes(), QStringList{"CARLA"});
}

TEST_F(ListaBase, TheCriterionIsReadAsTheServerReadsItAndOnlyTheWindowsFormsPass)
{
    auto& l = abreLista();
    l.AplicaFiltro("\"VALOR\" >= 20");   // the condition a typed criterion must not get around
    const QString erroNoFiltro =
        QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r");
    struct Recusa { const char* criterio; const char* motivo; };
    // Each entry pairs a criterion with the exact reason shown. In 'O'' the doubled quote stands
    // for one quote character, so the text is still open at the end. Functions, subqueries,
    // qualifiers, bind names and fields outside the list are refused by name.
    const Recusa recusas[] = {
        // Oracle's q-quotes end at ]' : what a quote counter takes for text is a comment or a separator.
        {"\"NOME\" = q'[x']' OR 1 = 1 -- '", "O critério não pode conter comentários."},
        {"\"NOME\" = q'<x'>' OR 1 = 1 /* '", "O critério não pode conter comentários."},
        {"\"NOME\" = Q'{a'}'; DELETE FROM NORIX.TESTE_BASE --'", "O critério não pode conter ';'."},
        {"\"NOME\" = 'a''b' /* x */", "O critério não pode conter comentários."},
        {"\"NOME\" = 'ANA' -- e o resto", "O critério não pode conter comentários."},
        {"\"NOME\" = 'abc", "Aspas sem fechamento."},
        {"\"NOME\" = q'[abc'", "Aspas sem fechamento."},
        {"\"NOME\" = 'O''", "Aspas sem fechamento."},
        {"(\"NOME\" = 'ANA'", "Parêntese aberto sem ter sido fechado."},
        {"\"NOME\" = 'ANA') OR (1 = 1", "Parêntese fechado sem ter sido aberto."},
        {"\"VALOR\" > (SELECT COUNT(*) FROM NORIX.USUARIO_PERMISSAO)", "O critério não pode conter \"SELECT\"."},
        {"UPPER(\"NOME\") = 'ANA'", "O critério não pode conter \"UPPER\"."},
        {"X.NOME = 'ANA'", "O critério não pode conter \"X\"."},
        {"\"NOME\" = :SENHA", "O critério não pode conter \":SENHA\"."},
        {"\"SENHA\" = 'x'", "O campo \"SENHA\" não está na lista."},
    };
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.criterio);
        // The whole text is compared here, heading and reason, so a criterion refused for a
        // different reason fails the test.
        user.expectMessage(erroNoFiltro + QString::fromUtf8(r.motivo)).withType(ui::mtError).answer(ui::mrOk);
        filtra([&](TF_FiltroGlobal& f) {
            f.MemoWhere->SetText(QString::fromUtf8(r.criterio));
            gui::click(*f.B_OK);
            EXPECT_FALSE(f.ModalEnded());
            return ui::mrCancel;
        });
    }
    // After all the refusals the list still shows the rows of the extra condition, those with a
    // value of 20 or more.
    EXPECT_EQ(nomes(), (QStringList{"CARLA", "BETO"}));

    // What the window writes, and the same typed by hand, runs with the extra condition kept.
    struct Aceite { const char* criterio; QStringList nomes; };
    // Comment marks inside a closed literal are plain text and pass. For NOT BETWEEN 0 AND 25,
    // just CARLA's 30 lies outside the range, and OBS is null in all three rows because item()
    // does not set it.
    const Aceite aceites[] = {
        {"\"NOME\" = q'[BETO]'", {"BETO"}},
        {"NOME = 'BETO' OR \"NOME\" like 'C%'", {"CARLA", "BETO"}},
        {"NOT (\"VALOR\" BETWEEN 0 AND 25) AND \"OBS\" IS NULL", {"CARLA"}},
        {"\"NOME\" <> 'O''BRIEN -- não é comentário' AND \"DATA\" >= TO_DATE('01/01/2000', 'DD-MM-YYYY')", {"CARLA", "BETO"}},
        {"\"NOME\" = 'ANA'", {}},   // ANA's value is below the extra condition
    };
    for (const Aceite& a : aceites) {
        SCOPED_TRACE(a.criterio);
        // No message is expected here, and each accepted criterion replaces the one before it, so
        // the cases do not narrow each other.
        filtra([&](TF_FiltroGlobal& f) {
            f.MemoWhere->SetText(QString::fromUtf8(a.criterio));
            gui::click(*f.B_OK);
            EXPECT_TRUE(f.ModalEnded());
            return ui::mrNone;
        });
        EXPECT_EQ(nomes(), a.nomes);
    }
}

// Re-reading must bring another writer's values into the current row without making it look
// edited, since a pending change would be written at the next apply.
TEST_F(ListaBase, AtualizaValueFieldsReadsTheRowAgainAndWritesNothing)
{
    auto& l = abreLista();
    // Any write through the list's update object would leave this mark in the table.
    l.Q_Teste->UpdateObject()->ModifySQL.SetText("UPDATE NORIX.TESTE_BASE SET NOME = 'ESCRITO' WHERE ID = :OLD_ID");
    l.Q_Teste->Locate("ID", 3);
    // Changes the row behind the list's back: the dataset still holds BETO and 20 until it is
    // asked to read the row again.
    exec("UPDATE NORIX.TESTE_BASE SET NOME = 'BETINA', VALOR = 25 WHERE ID = 3");
    session().commit();
    // The argument names the key field, whose value in the current row, 3, says which row is
    // fetched.
    l.AtualizaValueFields("ID");
    EXPECT_EQ(l.Q_Teste->FieldByName("NOME")->AsString(), "BETINA");
    EXPECT_EQ(l.Q_Teste->FieldByName("VALOR")->AsFloat(), 25);
    EXPECT_FALSE(l.Q_Teste->UpdatesPending());
    EXPECT_EQ(l.Q_Teste->State(), db::dsBrowse);
    EXPECT_EQ(tabela(), (Rows{{1.0, "CARLA", 30.0}, {2.0, "ANA", 10.0}, {3.0, "BETINA", 25.0}}));

    exec("DELETE FROM NORIX.TESTE_BASE WHERE ID = 3");
    session().commit();
    l.AtualizaValueFields("ID");   // the key is gone: the row stays as it was
    EXPECT_EQ(l.Q_Teste->FieldByName("NOME")->AsString(), "BETINA");
    EXPECT_EQ(tabela().size(), 2);
}

// Enter leaves the grid of a list window for the next control, unlike the editor, where it moves
// within the grid.
TEST_F(ListaBase, EnterInTheListMovesOnWithoutAGridException)
{
    auto& l = abreLista();
    // The list needs a second tab stop, or there would be no other place for the focus to go. The
    // list window owns the box.
    auto* busca = new ui::TEdit(&l);
    busca->SetName("E_Busca");
    busca->SetParent(l.Panel_ToolBar);
    busca->SetTabStop(true);
    gui::focus(*l.Grid1);
    // Kept to show that the key was not also handled by the grid, which would have moved the
    // selected column.
    const int coluna = l.Grid1->SelectedIndex();
    gui::pressKey(l, ui::VK_RETURN);
    EXPECT_EQ(l.ActiveControl(), busca);
    EXPECT_EQ(l.Grid1->SelectedIndex(), coluna);
}

TEST_F(ListaBase, PicturesOfAListAndItsDetailWindow)
{
    // The pictures go into the folder above the test program's own. They are written for viewing
    // and are not compared with anything.
    const QString pasta = QCoreApplication::applicationDirPath() + "/../";
    auto& l = abreLista();
    l.Grid1->OnTitleClick(coluna("NOME"));
    const QImage lista = gui::picture(l);
    // Samples one point, 5 pixels from the right edge and 10 from the top, where the tool bar has
    // no button.
    EXPECT_EQ(lista.pixelColor(lista.width() - 5, 10), QColor(Qt::white));   // the white tool bar strip
    gui::savePicture(l, pasta + "bases_lista.png");
    user.onModal(l.Detalhe, [&](ui::TForm& d) {
        gui::savePicture(d, pasta + "bases_detalhe.png");
        return ui::mrCancel;
    });
    gui::click(*l.B_Altera);
}

// Goes from no grid, to a grid with the button still disabled, to an enabled button. Preview is
// expected in the last stage alone, so its handler is registered just before the final key press.
TEST_F(ListaBase, PrintListsTheVisibleGridTitledAfterTheList)
{
    auto& l = abreLista();
    ui::Dispatch([&] { l.B_Print->Click(); });   // nothing to print until the descendant sets Grid
    // Giving the list its grid does not enable printing by itself; the button is still disabled
    // for the key press below and is enabled by hand after it.
    l.Grid = l.Grid1;
    // The button, its menu entry and Ctrl+P are one action: greyed together, nothing printed.
    EXPECT_FALSE(l.Imprime1->Enabled());
    gui::pressKey(l, 'P', ui::ssCtrl);
    l.B_Print->SetEnabled(true);
    EXPECT_TRUE(l.Imprime1->Enabled());
    QStringList textos;
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        rpt::TReport* relatorio = static_cast<TF_Preview&>(f).ppViewer1->Report();
        // With no report or no pages textos stays empty, and the checks after the key press fail
        // instead of the handler crashing. The texts are taken while the preview is open.
        if (relatorio && !relatorio->Pages().empty())
            textos = relatorio->Pages().front().Texts();
        return ui::mrCancel;
    });
    gui::pressKey(l, 'P', ui::ssCtrl);
    // The title is "Listagem" followed by the list's caption, "Itens". The names checked next
    // cover a column heading and the three rows.
    EXPECT_TRUE(textos.contains("Listagem Itens")) << textos.join('|').toStdString();
    for (const char* nome : {"NOME", "ANA", "BETO", "CARLA"})
        EXPECT_TRUE(textos.contains(nome)) << nome;
}

} // namespace
