// The lookup dialogs that wrap a caller's statement (TF_PesquisaGlobal2 and TF_PesquisaGlobal5):
// what a search finds, what it binds, picking a row, sorting by a title.
#include "tests/framework/search_fixture.h"

using namespace searchtest;

namespace {

// Open() numbers these columns from 1: Código, Nome, Cidade. The aliases are also the texts
// offered in the column list and the names under which clicaTitulo finds a title.
const QString Materiais = QStringLiteral(
    "SELECT CODIGO \"Código\", NOME \"Nome\", CIDADE \"Cidade\" FROM NORIX.TESTE_MATERIAL");

// Both dialogs share the base TF_PesquisaSQL, so escolhe and the case tables work on either.
// Open() takes the statement, the result column, the first search column, the first operator, the
// style and, where given, an order field; it returns the result column of the confirmed row, or an
// invalid value. As the dialogs are modal, a test registers its user script first and checks
// inside it what the list shows.
class PesquisaSQL : public SearchTest {
protected:
    TF_PesquisaGlobal2& dialogo2()
    {
        ui::Application->CreateForm(F_PesquisaGlobal2);
        return *F_PesquisaGlobal2;
    }
    TF_PesquisaGlobal5& dialogo5()
    {
        ui::Application->CreateForm(F_PesquisaGlobal5);
        return *F_PesquisaGlobal5;
    }
    // Chooses column and operator as the user does, from the lists.
    static void escolhe(TF_PesquisaSQL& f, const QString& campo, const QString& operador)
    {
        // The texts must match the list entries exactly, aliases and accents included, because
        // they are looked up by IndexOf.
        f.ComboBox1->SetItemIndex(f.ComboBox1->Items()->IndexOf(campo));
        f.ComboBox2->SetItemIndex(f.ComboBox2->Items()->IndexOf(operador));
    }
};

TEST_F(PesquisaSQL, OperatorsAndCaseOptionsFindWhatTheyPromise)
{
    struct Caso {
        const char* campo;
        const char* operador;
        ui::TRadioButton* TF_PesquisaSQL::*caixa;
        const char* digitado;
        QStringList codigos;
    };
    // RadioMaiuscula and RadioMinuscula both ignore case, while RadioIdentico compares as typed:
    // "sextavad" finds just the mixed-case row 2 and "SEXTAVAD" just row 1. An empty text lists
    // all rows. The comparisons follow text order, so cities below LONDRINA are the two CURITIBA
    // rows. "parafuso m8" finds nothing, since the text is taken as a whole and row 1 has another
    // word in between.
    const Caso casos[] = {
        {"Nome", "Contendo", &TF_PesquisaSQL::RadioMaiuscula, "  sextavad  ", {"1", "2"}},
        {"Nome", "Contendo", &TF_PesquisaSQL::RadioMaiuscula, "", {"1", "2", "3", "4", "5"}},
        {"Nome", "Iniciado", &TF_PesquisaSQL::RadioMaiuscula, "parafuso", {"1", "4"}},
        {"Nome", "Finalizado", &TF_PesquisaSQL::RadioMaiuscula, "m8", {"1", "2"}},
        {"Nome", "Contendo", &TF_PesquisaSQL::RadioMinuscula, "SEXTAVAD", {"1", "2"}},
        {"Nome", "Contendo", &TF_PesquisaSQL::RadioIdentico, "sextavad", {"2"}},
        {"Nome", "Contendo", &TF_PesquisaSQL::RadioIdentico, "SEXTAVAD", {"1"}},
        {"Cidade", "=", &TF_PesquisaSQL::RadioMaiuscula, "curitiba", {"1", "3"}},
        {"Cidade", "<>", &TF_PesquisaSQL::RadioMaiuscula, "curitiba", {"2", "4", "5"}},
        {"Cidade", "<", &TF_PesquisaSQL::RadioIdentico, "LONDRINA", {"1", "3"}},
        {"Cidade", ">=", &TF_PesquisaSQL::RadioIdentico, "LONDRINA", {"2", "4", "5"}},
        {"Nome", "Contendo", &TF_PesquisaSQL::RadioMaiuscula, "parafuso m8", {}},
    };
    auto& f = dialogo2();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.operador) + " " + c.digitado);
        QStringList achados;
        // Registered anew in every round, because each Open() shows the dialog once.
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            escolhe(f, c.campo, c.operador);
            (f.*c.caixa)->SetChecked(true);
            gui::type(*f.Word_Search, QString::fromUtf8(c.digitado));
            gui::click(*f.B_Pesquisa);
            achados = listados(*f.Query);
            return ui::mrCancel;
        });
        EXPECT_FALSE(f.Open(Materiais, 1, 2, 1, pgWordSearch).isValid());
        EXPECT_EQ(achados, c.codigos);
        // The query does not stay open after a cancel, so the next round starts from a closed one.
        EXPECT_FALSE(f.Query->Active());
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(PesquisaSQL, OperatorListsAndDefaultsDifferBetweenTheTwoDialogs)
{
    auto& f2 = dialogo2();
    auto& f5 = dialogo5();
    QStringList visto2, visto5;
    user.onModal("TF_PesquisaGlobal2", [&](ui::TForm& f) {
        visto2 << f2.ComboBox1->Text() << f2.ComboBox2->Text() << f2.ComboBox2->Items()->Text() << f.Caption();
        retrata(f, "F_PesquisaGlobal2");
        return ui::mrCancel;
    });
    user.onModal("TF_PesquisaGlobal5", [&](ui::TForm& f) {
        // B_Localiza is recorded before and after typing: disabled ("0") with an empty text,
        // enabled ("1") once there is something to search for.
        visto5 << f5.ComboBox1->Text() << f5.ComboBox2->Text() << f5.ComboBox2->Items()->Text()
               << QString::number(f5.B_Localiza->Enabled());
        gui::type(*f5.Word_Search, "x");
        visto5 << QString::number(f5.B_Localiza->Enabled());
        retrata(f, "F_PesquisaGlobal5");
        return ui::mrCancel;
    });
    // The same operator number 1 means "Contendo" here and "Iniciado" in the other dialog, as
    // their lists are ordered differently. That is why calls to TF_PesquisaGlobal5 elsewhere pass
    // 3 to get "Contendo". The column numbers 2 and 3 give "Nome" and "Cidade".
    f2.Open(Materiais, 1, 2, 1, pgWordSearch);
    f5.Open(Materiais, 1, 3, 1, pgWordSearch);
    EXPECT_EQ(visto2, (QStringList{"Nome", "Contendo", "Contendo\nIniciado\nFinalizado\n=\n<\n<=\n>\n>=\n<>\n",
                                   "Pesquisa "}));
    EXPECT_EQ(visto5, (QStringList{"Cidade", "Iniciado", "Iniciado\nFinalizado\nContendo\n=\n<\n<=\n>\n>=\n<>\n",
                                   "0", "1"}));
}

TEST_F(PesquisaSQL, ConfirmingReturnsTheResultColumnOfTheCurrentRow)
{
    auto& f = dialogo2();
    user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
        gui::type(*f.Word_Search, "parafuso");
        gui::pressKey(*f.Word_Search, ui::VK_RETURN);       // Localizar: search, then to the grid
        EXPECT_TRUE(f.DBGrid1->Focused());
        EXPECT_EQ(listados(*f.Query), (QStringList{"1", "4"}));
        // From code 1 down to code 4, whose third column, the city, is what Open() returns.
        gui::pressKey(*f.DBGrid1, ui::VK_DOWN);
        gui::pressKey(*f.DBGrid1, ui::VK_RETURN);           // Enter in the grid confirms
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open(Materiais, 3, 2, 1, pgWordSearch).toString(), "MARINGÁ");

    user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
        gui::type(*f.Word_Search, "nada disso");
        gui::click(*f.B_Pesquisa);
        EXPECT_TRUE(f.Query->IsEmpty());
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    // Confirming with no row gives the same invalid value as a cancel, so a caller has one case to
    // handle.
    EXPECT_FALSE(f.Open(Materiais, 1, 2, 1, pgWordSearch).isValid()) << "an empty list confirms null";
}

TEST_F(PesquisaSQL, Global5PicksASingleMatchAtOnceAndStaysOnTheFirstOfSeveral)
{
    auto& f = dialogo5();
    // Several words, typed in lower case, find the one row that holds them.
    user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
        // One name matches, so the dialog confirms that row itself and Open() returns code 1.
        gui::type(*f.Word_Search, "sextavado m8");
        gui::pressKey(*f.Word_Search, ui::VK_RETURN);
        return ui::mrNone;   // the dialog closed by itself
    });
    EXPECT_EQ(f.Open(Materiais, 1, 2, 3, pgWordSearch).toInt(), 1);

    user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
        gui::type(*f.Word_Search, "sextavad");
        gui::click(*f.B_Localiza);
        // Two matches leave the choice to the user: the dialog stays open on the first row.
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        EXPECT_EQ(f.Query->RecNo(), 1);
        EXPECT_EQ(listados(*f.Query), (QStringList{"1", "2"}));
        // Escape in the grid cancels, so no value is returned although a row was current.
        gui::pressKey(*f.DBGrid1, ui::VK_ESCAPE);
        return ui::mrNone;
    });
    EXPECT_FALSE(f.Open(Materiais, 1, 2, 3, pgWordSearch).isValid());
}

TEST_F(PesquisaSQL, ATypedValueIsBoundAndNeverBecomesStatementText)
{
    auto& f = dialogo2();
    // Quotes, comment marks and pieces of statements, all to be looked for as ordinary text. No
    // name contains them, so each search must end with an empty list.
    const QString ataques[] = {"' OR '1'='1", "x') UNION SELECT 1, USER, 'a' FROM DUAL --",
                               "'; DELETE FROM NORIX.TESTE_MATERIAL; --", "%' /*"};
    for (const QString& ataque : ataques) {
        SCOPED_TRACE(ataque.toStdString());
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            // Case is kept in this mode, so the text would appear in the statement exactly as
            // typed if it were written there, and the check on its first four characters can find
            // it.
            f.RadioIdentico->SetChecked(true);
            gui::type(*f.Word_Search, ataque);
            gui::click(*f.B_Pesquisa);
            EXPECT_TRUE(f.Query->IsEmpty());
            EXPECT_FALSE(f.Query->SQL.Text().contains(ataque.left(4)));
            return ui::mrCancel;
        });
        f.Open(Materiais, 1, 2, 1, pgWordSearch);
    }
    // A quote in the typed value is searched for literally.
    user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
        f.RadioMaiuscula->SetChecked(true);
        gui::type(*f.Word_Search, "d'água");
        gui::click(*f.B_Pesquisa);
        EXPECT_EQ(listados(*f.Query), QStringList{"5"});
        // Closes the dialog with OK from the script itself; the current row's second column, the
        // name, becomes the result.
        return ui::mrOk;
    });
    EXPECT_EQ(f.Open(Materiais, 2, 2, 1, pgWordSearch).toString(), "REGISTRO D'ÁGUA");
    // The table still has its five rows after all the searches.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.TESTE_MATERIAL").at(0).at(0).toInt(), 5);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(PesquisaSQL, ASecondSearchReplacesTheFirstAndTitleClicksSortAscendingKeepingIt)
{
    auto& f = dialogo5();
    user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
        // Two rows are in CURITIBA, so this dialog, which closes on a single match, stays open for
        // the next search.
        escolhe(f, "Cidade", "Contendo");
        gui::type(*f.Word_Search, "curitiba");
        gui::click(*f.B_Localiza);
        escolhe(f, "Nome", "Contendo");
        // All five names contain an A; had the city condition remained, codes 1 and 3 alone would
        // be listed.
        gui::type(*f.Word_Search, "a");
        gui::click(*f.B_Localiza);
        EXPECT_EQ(listados(*f.Query), (QStringList{"1", "2", "3", "4", "5"})) << "the city condition is gone";
        // The search condition stands on a line of its own, so counting line breaks followed by
        // WHERE shows that the second search replaced the first.
        EXPECT_EQ(f.Query->SQL.Text().count("\nWHERE "), 1);

        gui::type(*f.Word_Search, "o");
        gui::click(*f.B_Localiza);                           // ARRUELA LISA has no O
        clicaTitulo(*f.DBGrid1, "Nome");
        // Sorted by name and still without code 3: the title click keeps the search condition.
        EXPECT_EQ(listados(*f.Query), (QStringList{"4", "1", "2", "5"}));
        clicaTitulo(*f.DBGrid1, "Nome");
        EXPECT_EQ(listados(*f.Query), (QStringList{"4", "1", "2", "5"})) << "a second click stays ascending";
        clicaTitulo(*f.DBGrid1, "Cidade");
        // CURITIBA comes first and MARINGÁ last. Codes 2 and 5 share LONDRINA and their order is
        // not fixed, so the middle is left unchecked.
        EXPECT_EQ(listados(*f.Query).first(), "1");
        EXPECT_EQ(listados(*f.Query).last(), "4");
        return ui::mrCancel;
    });
    f.Open(Materiais, 1, 2, 3, pgWordSearch, "Código");
}

TEST_F(PesquisaSQL, OrderFieldSortsTheFirstListingAndSingleStyleOffersNoSearch)
{
    auto& f = dialogo5();
    user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
        EXPECT_FALSE(f.Panel1->Visible());
        EXPECT_FALSE(f.B_Localiza->Visible());
        EXPECT_TRUE(f.DBGrid1->Focused());
        // In name order from the first listing on, as asked by the order field, whose surrounding
        // spaces are ignored.
        EXPECT_EQ(listados(*f.Query), (QStringList{"3", "4", "1", "2", "5"}));
        gui::pressKey(*f.DBGrid1, ui::VK_F3);                // does nothing
        EXPECT_EQ(f.Query->RecordCount(), 5);
        // From code 3, the first by name, to code 4, which the OK returns.
        gui::pressKey(*f.DBGrid1, ui::VK_DOWN);
        return ui::mrOk;
    });
    EXPECT_EQ(f.Open(Materiais, 1, 2, 1, pgSingle, " Nome ").toInt(), 4);
}

TEST_F(PesquisaSQL, Global5HidesRowidYetCountsItInTheColumnNumbers)
{
    auto& f = dialogo5();
    user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
        // ROWID is missing from the choices, yet the 3 passed to Open() selects "Nome", its place
        // when ROWID is counted.
        EXPECT_EQ(f.ComboBox1->Items()->Text(), "Código\nNome\n");
        EXPECT_EQ(f.ComboBox1->Text(), "Nome");
        // Looks the column up by name instead of relying on a position; if the grid holds it, it
        // must be hidden.
        for (int i = 0; i < f.DBGrid1->Columns()->Count(); ++i)
            if (f.DBGrid1->Columns()->Items(i)->FieldName().toUpper() == "ROWID") {
                EXPECT_FALSE(f.DBGrid1->Columns()->Items(i)->Visible());
            }
        gui::type(*f.Word_Search, "allen");
        gui::click(*f.B_Localiza);
        return ui::mrNone;
    });
    // A column under the name ROWID stands for the row address some callers select.
    EXPECT_EQ(f.Open("SELECT CODIGO * 10 \"ROWID\", CODIGO \"Código\", NOME \"Nome\" FROM NORIX.TESTE_MATERIAL",
                     2, 3, 3, pgWordSearch).toInt(), 4);
}

} // namespace

TEST_F(PesquisaSQL, ArrowsInTheSearchTextMoveTheListAndEnterTakesThatRow)
{
    // The calls to Open() differ between the dialogs, so each case wraps its own in a function
    // without arguments, and one loop can run both.
    struct Caso { const char* dialogo; TF_PesquisaSQL* f; std::function<QVariant()> abre; };
    auto& f2 = dialogo2();
    auto& f5 = dialogo5();
    // Operators 1 and 3 are both "Contendo", each in its own dialog's list.
    const Caso casos[] = {
        {"TF_PesquisaGlobal2", &f2, [&] { return f2.Open(Materiais, 1, 2, 1, pgWordSearch); }},
        {"TF_PesquisaGlobal5", &f5, [&] { return f5.Open(Materiais, 1, 2, 3, pgWordSearch); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dialogo);
        TF_PesquisaSQL& f = *c.f;
        user.onModal(c.dialogo, [&](ui::TForm&) {
            gui::type(*f.Word_Search, "parafuso");
            gui::pressKey(*f.Word_Search, ui::VK_F3);
            EXPECT_EQ(listados(*f.Query), (QStringList{"1", "4"}));
            // Two rows are listed: the second Down finds no further row and stays on code 4, Up
            // returns to code 1 and the last Down ends on code 4.
            for (int vk : {ui::VK_DOWN, ui::VK_DOWN, ui::VK_UP, ui::VK_DOWN})
                gui::pressKey(*f.Word_Search, vk);
            // The arrows move the list while the text and the focus stay where they are, so the
            // user can go on typing.
            EXPECT_EQ(f.Word_Search->Text(), "parafuso");
            EXPECT_TRUE(f.Word_Search->Focused());
            // Since an arrow was the last key, Enter confirms the current row instead of repeating
            // the search.
            gui::pressKey(*f.Word_Search, ui::VK_RETURN);
            return ui::mrNone;
        });
        EXPECT_EQ(c.abre().toInt(), 4);
    }

    // Typing after the arrows asks for a new search: Enter searches, as before.
    user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
        gui::type(*f2.Word_Search, "parafuso");
        gui::pressKey(*f2.Word_Search, ui::VK_F3);
        gui::pressKey(*f2.Word_Search, ui::VK_DOWN);
        gui::type(*f2.Word_Search, "porca");
        gui::pressKey(*f2.Word_Search, ui::VK_RETURN);
        // Still open after Enter: the list now holds code 2 and the focus has moved to the grid,
        // where a second Enter confirms it.
        EXPECT_EQ(f2.ModalResult(), ui::mrNone);
        EXPECT_EQ(listados(*f2.Query), (QStringList{"2"}));
        EXPECT_TRUE(f2.DBGrid1->Focused());
        gui::pressKey(*f2.DBGrid1, ui::VK_RETURN);
        return ui::mrNone;
    });
    EXPECT_EQ(f2.Open(Materiais, 1, 2, 1, pgWordSearch).toInt(), 2);
}
