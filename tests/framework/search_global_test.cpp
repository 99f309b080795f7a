// TF_PesquisaGlobal: the caller-filled search with :WordSearch, the chosen row's columns, and the
// title-click sort OrdenaGridPorColuna.
#include "tests/framework/search_fixture.h"

using namespace searchtest;

namespace {

// The dialog under test runs a statement the caller writes into its query, with a :wordsearch
// parameter the dialog fills from the typed text. dialogo() sets that up, and a test may change
// the query again before Open(). Tests read Open()'s value for the result column and GetResults()
// for the others.
class PesquisaGlobal : public SearchTest {
protected:
    TF_PesquisaGlobal& dialogo(bool wordSearch = true)
    {
        ui::Application->CreateForm(F_PesquisaGlobal);
        F_PesquisaGlobal->Query->SQL.Clear();
        F_PesquisaGlobal->Query->SQL.Add("SELECT NOME \"Descrição\", CODIGO \"Código\", CIDADE \"Cidade\"");
        F_PesquisaGlobal->Query->SQL.Add("  FROM NORIX.TESTE_MATERIAL");
        F_PesquisaGlobal->Query->SQL.Add(" WHERE UPPER(nome) like :wordsearch ");
        // Counted from 1, so Open() returns CODIGO, the second column.
        F_PesquisaGlobal->ResultField = 2;
        F_PesquisaGlobal->WordSearch = wordSearch;
        return *F_PesquisaGlobal;
    }
};

TEST_F(PesquisaGlobal, RadioChoicesShapeTheWordSearchAndOkGivesEveryColumn)
{
    struct Caso {
        // A pointer to member lets one table row name the radio button to tick on the dialog.
        ui::TRadioButton* TF_PesquisaGlobal::*modo;
        const char* digitado;
        QStringList codigos;
    };
    // The first button searches anywhere in the name, the second at its start, the third at its
    // end. Typed spaces around the word are dropped and case is ignored. "sextavad" finds nothing
    // at the start, since no name begins with it, and text with quotes is compared as plain text.
    const Caso casos[] = {
        {&TF_PesquisaGlobal::RadioButton1, "", {"1", "2", "3", "4", "5"}},
        {&TF_PesquisaGlobal::RadioButton1, " sextavad ", {"1", "2"}},
        {&TF_PesquisaGlobal::RadioButton2, "parafuso", {"1", "4"}},
        {&TF_PesquisaGlobal::RadioButton2, "sextavad", {}},
        {&TF_PesquisaGlobal::RadioButton3, "m8", {"1", "2"}},
        {&TF_PesquisaGlobal::RadioButton1, "d'água", {"5"}},
        {&TF_PesquisaGlobal::RadioButton1, "' OR '1'='1", {}},
    };
    // One dialog serves all the cases, so the checks at the start of each showing also prove that
    // nothing of the previous search remains.
    auto& f = dialogo();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        QStringList achados;
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            EXPECT_TRUE(f.Panel1->Visible());
            EXPECT_TRUE(f.Word_Search->Text().isEmpty()) << "each showing starts from an empty text";
            EXPECT_EQ(f.Query->RecordCount(), 5) << "the first listing shows every row";
            (f.*c.modo)->SetChecked(true);
            gui::type(*f.Word_Search, QString::fromUtf8(c.digitado));
            gui::pressKey(*f.Word_Search, ui::VK_RETURN);
            // Fields() counts from 0, so Fields(1) is CODIGO, while ResultField and GetResults()
            // count from 1.
            for (int row = 0; row < f.Query->RecordCount(); ++row)
                achados << f.Query->RowDisplayText(row, f.Query->Fields(1));
            return ui::mrCancel;
        });
        f.Open();
        EXPECT_EQ(achados, c.codigos);
    }

    user.onModal("TF_PesquisaGlobal", [&](ui::TForm& janela) {
        f.RadioButton2->SetChecked(true);
        gui::type(*f.Word_Search, "parafuso");
        gui::click(*f.B_Pesquisa);
        // "parafuso" lists codes 1 and 4; one step down makes 4 the current row.
        gui::pressKey(*f.DBGrid1, ui::VK_DOWN);
        retrata(janela, "F_PesquisaGlobal");
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open().toInt(), 4);
    EXPECT_EQ(f.GetResults(1).toString(), "PARAFUSO ALLEN M6");
    EXPECT_EQ(f.GetResults(3).toString(), "MARINGÁ");

    user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) { return ui::mrCancel; });
    EXPECT_FALSE(f.Open().isValid());
    EXPECT_EQ(f.GetResults(1).toString(), "PARAFUSO ALLEN M6") << "a cancel keeps the last confirmed row";
    // The query is closed once the dialog ends.
    EXPECT_FALSE(f.Query->Active());
}

TEST_F(PesquisaGlobal, DownInTheSearchTextThenEnterTakesTheSecondRow)
{
    auto& f = dialogo();
    user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
        gui::type(*f.Word_Search, "parafuso");
        gui::click(*f.B_Pesquisa);
        // The focus returns to the text, so that the arrow is pressed there and not in the grid.
        gui::focus(*f.Word_Search);
        gui::pressKey(*f.Word_Search, ui::VK_DOWN);
        // After an arrow, Enter in the text confirms the current row instead of searching again.
        gui::pressKey(*f.Word_Search, ui::VK_RETURN);
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open().toInt(), 4);
}

TEST_F(PesquisaGlobal, WithoutWordSearchThePanelHidesAndTheCallersParametersStay)
{
    auto& f = dialogo(false);
    // With WordSearch off the dialog leaves the parameter to the caller: "%LISA%" matches ARRUELA
    // LISA, code 3.
    f.Query->ParamByName("wordsearch")->SetAsString("%LISA%");
    user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
        EXPECT_FALSE(f.Panel1->Visible());
        EXPECT_FALSE(f.Pesquisar1->Enabled());
        EXPECT_EQ(f.Query->RecordCount(), 1);
        f.DBGrid1->OnDblClick(f.DBGrid1);
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open().toInt(), 3);
}

TEST_F(PesquisaGlobal, TitleClicksToggleTheSortAndKeepConditionAndParameters)
{
    auto& f = dialogo();
    user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
        f.RadioButton1->SetChecked(true);
        gui::type(*f.Word_Search, "a");
        gui::click(*f.B_Pesquisa);
        // Codes in the order of their names: ARRUELA, PARAFUSO ALLEN, PARAFUSO SEXTAVADO, Porca,
        // REGISTRO. The typed "a" occurs in all five, so no row drops out.
        const QStringList asc{"3", "4", "1", "2", "5"};
        QStringList desc = asc;
        std::reverse(desc.begin(), desc.end());
        for (const QStringList& esperado : {asc, desc, asc}) {
            clicaTitulo(*f.DBGrid1, "Descrição");
            QStringList achados;
            for (int row = 0; row < f.Query->RecordCount(); ++row)
                achados << f.Query->RowDisplayText(row, f.Query->Fields(1));
            EXPECT_EQ(achados, esperado) << f.Query->SQL.Text().toStdString();
        }
        // Three sorts leave one ORDER BY: a click replaces the earlier clause instead of adding
        // another.
        EXPECT_EQ(f.Query->SQL.Text().count("order by", Qt::CaseInsensitive), 1);
        EXPECT_EQ(f.Query->ParamByName("wordsearch")->AsString(), "%A%");
        return ui::mrCancel;
    });
    f.Open();
}

TEST_F(PesquisaGlobal, ASortThatFailsPutsTheStatementBack)
{
    auto& f = dialogo();
    f.Query->SQL.SetText("SELECT NOME \"Descrição\", CODIGO \"Código\" FROM NORIX.TESTE_MATERIAL "
                         "WHERE UPPER(nome) like :wordsearch");
    user.expectMessage("Erro no filtro!").withType(ui::mtError).withButtons({ui::mbOK});
    user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
        const QString antes = f.Query->SQL.Text();
        // The column now names a field the statement does not have, so sorting by its title makes
        // the database refuse the statement.
        f.DBGrid1->Columns()->Items(0)->SetFieldName("NAO_EXISTE");
        clicaTitulo(*f.DBGrid1, "NAO_EXISTE");
        // The old statement is back and open again with its five rows, so the user can go on after
        // the message.
        EXPECT_EQ(f.Query->SQL.Text(), antes);
        EXPECT_TRUE(f.Query->Active());
        EXPECT_EQ(f.Query->RecordCount(), 5);
        return ui::mrCancel;
    });
    f.Open();
    EXPECT_TRUE(erros.isEmpty()) << "the failed sort ends silently";
}

} // namespace
