// The register of customer-return reasons: the active and inactive lists, a new reason's defaults
// and save, the weight-break box of a saved reason, moving a reason to the inactive list, delete.
#include "customer_returns/U_MotivoDevolucao.h"
#include "customer_returns/U_MotivoDevolucaoDetalhe.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

// Fixture for the reason list and its modal detail window. A test calls abreLista first, because
// listados reads through lista and the buttons given to noDetalhe belong to that window; the
// detail window's effects are then checked in the reopened query and in the table.
class MotivoDevolucao : public DevolucaoVendaTest {
protected:
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, so that it does not outlive what
        // that fixture set up.
        lista.reset();
        DevolucaoVendaTest::TearDown();
    }
    // The returned reference holds only until lista is reset, by another call or by TearDown.
    TF_MotivoDevolucao& abreLista()
    {
        lista.reset(core::Create<TF_MotivoDevolucao>(nullptr));
        lista->Show();
        QCoreApplication::processEvents();
        return *lista;
    }
    // Reads the codes from the list's query in its own order, not from the grid. The walk leaves
    // the cursor at the end, so a test has to Locate a row again before it edits or deletes one.
    QList<int> listados()
    {
        QList<int> out;
        db::TQuery* q = lista->Q_MotivoDevolucao;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("CODIGO_MOTIVO_DEVOLUCAO_VENDA")->AsInteger();
        return out;
    }
    // The handler is registered before the click because the modal window runs inside it. It
    // returns mrNone, so acao itself has to end with a click on B_Grava or B_Sair.
    void noDetalhe(ui::TControl& botao, const std::function<void(TF_MotivoDevolucaoDetalhe&)>& acao)
    {
        int vistas = 0;
        user.onModal("TF_MotivoDevolucaoDetalhe", [&](ui::TForm& f) {
            ++vistas;
            acao(static_cast<TF_MotivoDevolucaoDetalhe&>(f));
            return ui::mrNone;
        });
        gui::click(botao);
        // Without this count, a button that opened no window would skip every check inside acao
        // unnoticed.
        EXPECT_EQ(vistas, 1);
    }
    core::Owned<TF_MotivoDevolucao> lista;
};

TEST_F(MotivoDevolucao, ListsTheActiveOrTheInactiveReasonsWithTheirFlagsInWords)
{
    auto& l = abreLista();
    EXPECT_EQ(l.Caption(), "Motivo Devolução");
    EXPECT_EQ(listados(), (QList<int>{1, 2}));
    l.Q_MotivoDevolucao->Locate("CODIGO_MOTIVO_DEVOLUCAO_VENDA", 2);
    EXPECT_EQ(l.Q_MotivoDevolucao->FieldByName("DESCRICAO_QUEBRA_PESO")->AsString(), "Sim");
    EXPECT_EQ(l.DBGrid1->Columns()->Items(2)->Title()->Caption(), "Quebra de Peso");
    // Index 1 is the inactive list; the change alone reloads the query, with no other call.
    l.rdgAtivos->SetItemIndex(1);
    EXPECT_EQ(listados(), (QList<int>{3}));
    EXPECT_EQ(l.Q_MotivoDevolucao->FieldByName("DESCRICAO_CONFIRMAR")->AsString(), "Não");
}

TEST_F(MotivoDevolucao, ANewReasonStartsActiveConfirmedAndNoWeightBreakAndIsSaved)
{
    auto& l = abreLista();
    noDetalhe(*l.B_Novo, [&](TF_MotivoDevolucaoDetalhe& d) {
        EXPECT_EQ(d.Caption(), "Motivo Devolução Detalhe");
        // Reasons 1 to 3 exist already, the third inactive, so the new one gets 4.
        EXPECT_EQ(d.DBText1->Caption(), "4");
        EXPECT_EQ(d.ckbQuebraPeso->State(), ui::cbUnchecked);
        EXPECT_FALSE(d.ckbQuebraPeso->ReadOnly());
        EXPECT_EQ(d.ckbConfirmar->State(), ui::cbChecked);
        EXPECT_EQ(d.ckbAtivo->State(), ui::cbChecked);
        gui::typeAndLeave(*d.DBEdit1, "Cliente desistiu");
        gui::toggle(*d.ckbQuebraPeso);
        d.cmbSetorOcorrenciaDevolucao->SelectItem(0);   // "Comercial" comes first by name
        gui::click(*d.B_Grava);
    });
    // The weight break is 1 from the toggle, while CONFIRMAR_MOTIVO and ATIVO keep their ticked
    // defaults. The sector is 2, the id behind the entry at index 0, not the index itself.
    EXPECT_EQ(committed("SELECT CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO, QUEBRA_PESO, CONFIRMAR_MOTIVO, "
                        "ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO FROM NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA "
                        "WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = 4"),
              (Rows{{4, "Cliente desistiu", 1, 1, 2, 1}}));
    EXPECT_EQ(listados(), (QList<int>{1, 2, 4}));
    ASSERT_TRUE(l.Q_MotivoDevolucao->Locate("CODIGO_MOTIVO_DEVOLUCAO_VENDA", 4));
    EXPECT_EQ(l.Q_MotivoDevolucao->FieldByName("DESCRICAO_QUEBRA_PESO")->AsString(), "Sim");
}

TEST_F(MotivoDevolucao, ASavedWeightBreakStaysOneAndAnOrdinaryReasonMayBecomeOne)
{
    auto& l = abreLista();
    l.Q_MotivoDevolucao->Locate("CODIGO_MOTIVO_DEVOLUCAO_VENDA", 2);
    noDetalhe(*l.B_Altera, [&](TF_MotivoDevolucaoDetalhe& d) {
        EXPECT_TRUE(d.ckbQuebraPeso->ReadOnly());
        // The box is read-only here, so the toggle has to leave it checked.
        gui::toggle(*d.ckbQuebraPeso);
        EXPECT_EQ(d.ckbQuebraPeso->State(), ui::cbChecked);
        gui::click(*d.B_Sair);
    });
    l.Q_MotivoDevolucao->Locate("CODIGO_MOTIVO_DEVOLUCAO_VENDA", 1);
    noDetalhe(*l.B_Altera, [&](TF_MotivoDevolucaoDetalhe& d) {
        EXPECT_FALSE(d.ckbQuebraPeso->ReadOnly());
        gui::toggle(*d.ckbQuebraPeso);
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(committed("SELECT CODIGO_MOTIVO_DEVOLUCAO_VENDA, QUEBRA_PESO FROM NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA "
                        "WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA IN (1, 2) ORDER BY 1"),
              (Rows{{1, 1}, {2, 1}}));
}

TEST_F(MotivoDevolucao, UntickingActiveMovesTheReasonToTheInactiveList)
{
    auto& l = abreLista();
    l.Q_MotivoDevolucao->Locate("CODIGO_MOTIVO_DEVOLUCAO_VENDA", 1);
    noDetalhe(*l.B_Altera, [&](TF_MotivoDevolucaoDetalhe& d) {
        gui::toggle(*d.ckbAtivo);
        gui::click(*d.B_Grava);
    });
    // Saving refreshes the open list: reason 1 leaves it without a new abreLista.
    EXPECT_EQ(listados(), (QList<int>{2}));
    // This time the radio button itself is clicked, as a user would, instead of setting the index.
    gui::click(*l.rdgAtivos->Buttons(1));
    EXPECT_EQ(listados(), (QList<int>{1, 3}));
    EXPECT_EQ(committed("SELECT ATIVO FROM NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = 1"),
              (Rows{{0}}));
}

TEST_F(MotivoDevolucao, DeleteAsksFirstAndRemovesTheRowOnYesOnly)
{
    auto& l = abreLista();
    l.Q_MotivoDevolucao->Locate("CODIGO_MOTIVO_DEVOLUCAO_VENDA", 2);
    user.expectMessage("Deseja excluir registro?").withButtons(ui::mbYesNo).answer(ui::mrNo);
    gui::click(*l.B_Exclui);
    // Three rows are two active reasons and one inactive, so No removed nothing.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA").at(0).at(0).toInt(), 3);
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    // There is no new Locate: the cursor has to be still on reason 2 after the refusal.
    gui::click(*l.B_Exclui);
    EXPECT_EQ(committed("SELECT CODIGO_MOTIVO_DEVOLUCAO_VENDA FROM NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA ORDER BY 1"),
              (Rows{{1}, {3}}));
    // Reason 3 remains in the table but is inactive, so the list shows only 1.
    EXPECT_EQ(listados(), (QList<int>{1}));
}

} // namespace
