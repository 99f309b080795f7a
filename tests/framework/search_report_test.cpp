// TF_PesquisaGlobal5Report: report filters pick one or several keys, optionally only active or
// inactive records.
#include "tests/framework/search_fixture.h"

using namespace searchtest;

namespace {

class PesquisaRelatorio : public SearchTest {
protected:
    TF_PesquisaGlobal5Report& dialogo()
    {
        ui::Application->CreateForm(F_PesquisaGlobal5Report);
        return *F_PesquisaGlobal5Report;
    }
    static QTableView* grade(TF_PesquisaGlobal5Report& f) { return f.cxGrid1DBTableView1->View(); }
    static void multipla(TF_PesquisaGlobal5Report& f)
    {
        f.parametrosPesquisa.Sql = "SELECT 0 SEL, CODIGO, NOME, ATIVO FROM NORIX.TESTE_MATERIAL";
        f.parametrosPesquisa.utilizaMultiplasSelecao = true;
    }
    static QStringList marcados(db::TDataSet& q)
    {
        QStringList out;
        for (int row = 0; row < q.RecordCount(); ++row)
            out << q.RowValue(row, q.FieldByName("SEL")).toString();
        return out;
    }
};

TEST_F(PesquisaRelatorio, SeveralRowsAreTickedAndReturnedInListOrder)
{
    auto& f = dialogo();
    multipla(f);
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm& janela) {
        EXPECT_TRUE(f.pnlAtivo->Visible()) << "an ATIVO column brings the situation filter";
        EXPECT_TRUE(f.pnlMultiplasSelecao->Visible());
        EXPECT_EQ(f.ComboBox1->Items()->Text(), "CODIGO\nNOME\n");
        EXPECT_EQ(f.ComboBox1->Text(), "NOME");
        EXPECT_EQ(f.ComboBox2->Text(), "Contendo");
        EXPECT_EQ(marcados(*f.Query), (QStringList{"0", "0", "0", "0"})) << "active rows only, none ticked";
        gui::pressKey(*f.cxGrid1, ui::VK_DOWN);
        gui::click(*f.b_SelecionarTodos);
        EXPECT_EQ(marcados(*f.Query), (QStringList{"1", "1", "1", "1"}));
        EXPECT_EQ(f.Query->RecNo(), 2) << "the current row stays";
        gui::click(*f.b_InverterSelecao);
        EXPECT_EQ(marcados(*f.Query), (QStringList{"0", "0", "0", "0"}));
        clicaDuasVezes(grade(f), 3);
        EXPECT_EQ(marcados(*f.Query), (QStringList{"0", "0", "0", "1"}));
        return ui::mrNone;   // the double click confirmed
    });
    EXPECT_EQ(f.Open(), QStringList{"5"});

    multipla(f);
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm& janela) {
        gui::type(*f.Word_Search, "m");
        gui::click(*f.B_Localiza);
        gui::click(*f.b_SelecionarTodos);
        retrata(janela, "F_PesquisaGlobal5Report");
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open(), (QStringList{"1", "2", "4"}));
}

TEST_F(PesquisaRelatorio, TheSituationBoxesFilterAndOneRowIsTakenEvenUnticked)
{
    auto& f = dialogo();
    multipla(f);
    user.expectMessage(QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"))
        .withType(ui::mtInformation);
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) {
        f.chkAtivos->SetChecked(false);
        EXPECT_EQ(f.Query->RecordCount(), 4) << "the refused search left the list alone";
        f.chkInativos->SetChecked(true);      // only ARRUELA LISA is inactive: picked at once
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open(), QStringList{"3"});
}

TEST_F(PesquisaRelatorio, WithoutActiveColumnOrTicksItIsAPlainSearch)
{
    auto& f = dialogo();
    f.parametrosPesquisa.Sql = "SELECT CODIGO, NOME, CIDADE FROM NORIX.TESTE_MATERIAL";
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) {
        EXPECT_FALSE(f.pnlAtivo->Visible());
        EXPECT_FALSE(f.pnlMultiplasSelecao->Visible());
        EXPECT_EQ(f.Query->RecordCount(), 5);
        gui::type(*f.Word_Search, "parafuso");
        gui::pressKey(*f.Word_Search, ui::VK_RETURN);
        EXPECT_EQ(listados(*f.Query), (QStringList{"1", "4"}));
        gui::pressKey(*f.cxGrid1, ui::VK_DOWN);
        EXPECT_EQ(f.Query->RecNo(), 2);
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open(), QStringList{"4"});

    f.parametrosPesquisa.Sql = "SELECT CODIGO, NOME, CIDADE FROM NORIX.TESTE_MATERIAL";
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) {
        gui::type(*f.Word_Search, "d'água");    // the quote is searched for literally
        gui::pressKey(*f.Word_Search, ui::VK_RETURN);
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open(), QStringList{"5"});
}

TEST_F(PesquisaRelatorio, CancelOrAFailingStatementGiveNoneAndResetTheParameters)
{
    auto& f = dialogo();
    multipla(f);
    f.parametrosPesquisa.ResultField = 2;
    f.parametrosPesquisa.DefaultOperator = 1;
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) { return ui::mrCancel; });
    EXPECT_FALSE(f.Open().has_value());

    f.parametrosPesquisa.Sql = "SELECT CODIGO FROM NORIX.NAO_EXISTE";
    EXPECT_FALSE(f.Open().has_value());
    EXPECT_EQ(erros.size(), 1) << "the failure reaches the error window";

    const TParametrosPesquisa& p = f.parametrosPesquisa;
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField.toInt(), 1);
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_EQ(p.Style, pgWordSearch);
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
}

} // namespace
