// The goods-return assistant from its context to the registered return and the payable title for
// the discount, opened in return mode in the payables window; a title window closed without
// saving links nothing and lets the user try again.
#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "receivables/U_Instrucao_Titulo.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

using D = TF_Titulo_Pagar_Detalhe;

// Fixture for returns that end in a payable title. It hands the supplier and the value over
// through the context, and noTitulo plays the user in the payables window that the assistant
// opens.
class AssistenteTituloPagar : public AssistenteTest {
protected:
    void SetUp() override
    {
        AssistenteTest::SetUp();
        // Supplier and value for the title. The value equals the discount of the returned product,
        // and the saved title is expected to carry the same 42.5.
        ctx.Fornecedor = 500;
        ctx.ValorDevolucao = 42.5;
        item(1, 50, 42.5);
    }
    // The payable title as the user fills and saves it, or leaves it.
    void noTitulo(bool grava)
    {
        // The handler runs after noTitulo has returned, so grava is captured by value; a reference
        // to the parameter would be dangling by then.
        user.onModal("TF_Titulo_Pagar_Detalhe", [this, grava](ui::TForm& f) {
            auto& d = static_cast<D&>(f);
            // What the assistant handed over must already be in the fields, with the supplier
            // locked against changes.
            EXPECT_EQ(d.DBEdit20->Text(), "1");
            EXPECT_EQ(d.DBEdit2->Text(), "500");
            EXPECT_TRUE(d.DBEdit2->ReadOnly());
            EXPECT_EQ(d.DBEdit_RazaoSocial->Text(), "Metalúrgica Santa Rita Ltda");
            EXPECT_FALSE(d.B_Novo->Enabled());
            EXPECT_FALSE(d.b_parcela->Enabled());
            if (grava) {
                // Only the number and the due date are typed; supplier and value come from the
                // return.
                gui::typeAndLeave(*d.DBEdit1, "DEV-5001");
                gui::typeAndLeave(*d.DBDateEdit3, "30/12/2026");
                gui::click(*d.B_Grava);
            } else {
                // The user has typed nothing, yet the window asks about changed data, because the
                // values filled in by the return mode count as changes.
                user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
                gui::click(*d.B_Sair);
            }
            // The handler sets no result of its own: the button clicked above is what ends the
            // window.
            return ui::mrNone;
        });
    }
};

TEST_F(AssistenteTituloPagar, EndToEndAReturnWithAPayableTitleForTheDiscount)
{
    ctx.Tipo = tdDevolucaoTituloPagar;
    const bool finalizado = executa([&](A& a) {
        registra(a);
        noTitulo(true);
        // The same button serves twice. This click opens the title window and, once the title is
        // saved, changes the caption to &Concluir; the next click finishes.
        gui::click(*a.SpeedButton2);
        EXPECT_EQ(a.PaginaAtual(), 0);
        EXPECT_EQ(a.SpeedButton2->Caption(), "&Concluir");
        // With the title saved, going back, cancelling and registering again are all closed, which
        // leaves concluding as the way on.
        EXPECT_FALSE(a.SpeedButton1->Enabled());
        EXPECT_FALSE(a.Cancelar[0]->Enabled());
        EXPECT_FALSE(a.B_GerarPedido->Enabled());
        gui::click(*a.SpeedButton2);
    });
    EXPECT_TRUE(finalizado);
    ASSERT_GT(ctx.IdDevolucaoPedido, 0);
    const Rows titulo = rows("SELECT SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, "
                             "TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY'), TRUNC(DATA_EMISSAO) - TRUNC(SYSDATE) "
                             "FROM NORIX_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'DEV-%'");
    // Asserted before at(0) is used below, which needs a row to exist.
    ASSERT_EQ(titulo.size(), 1);
    // mid(1) drops the generated key, which has no fixed value and is checked against the link
    // table next. The final 0 is the issue date minus today, so the title was issued today.
    EXPECT_EQ(titulo.at(0).mid(1), (QVariantList{1, 500, "DEV-5001", 42.5, "30/12/2026", 0}));
    EXPECT_EQ(rows("SELECT ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_TITULO_PAGAR FROM NORIX_VEN.DEVOLUCAO_PEDIDO_PAGAR"),
              (Rows{{ctx.IdDevolucaoPedido, titulo.at(0).at(0)}}));
    EXPECT_EQ(rows("SELECT TIPO_DEVOLUCAO, CODIGO_MOTIVO_DEVOLUCAO FROM NORIX_VEN.DEVOLUCAO_PEDIDO"), (Rows{{"D", 1}}));
    // Nothing was committed by the assistant or the payables window: the goods return decides.
    EXPECT_TRUE(session().inTransaction());
}

TEST_F(AssistenteTituloPagar, ATitleClosedWithoutSavingLinksNothingAndTheUserMayTryAgain)
{
    ctx.Tipo = tdDevolucaoTituloPagar;
    executa([&](A& a) {
        registra(a);
        noTitulo(false);
        gui::click(*a.SpeedButton2);
        // No title came out of the window, so the caption stays &Avançar, and back and register
        // are enabled again.
        EXPECT_EQ(a.gerou_titulo, 0);
        EXPECT_EQ(a.SpeedButton2->Caption(), "&Avançar");
        EXPECT_TRUE(a.SpeedButton1->Enabled());
        EXPECT_TRUE(a.B_GerarPedido->Enabled());
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_PAGAR").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'DEV-%'").toInt(), 0);
        // The second attempt saves, and the button then reaches &Concluir as on the straight path.
        noTitulo(true);
        gui::click(*a.SpeedButton2);
        EXPECT_EQ(a.SpeedButton2->Caption(), "&Concluir");
    });
    // One link after two openings of the window: the abandoned one left none.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_PAGAR").toInt(), 1);
}

TEST_F(AssistenteTituloPagar, AClassificationTakesThePayableTitleInsteadOfTheInstruction)
{
    ctx.Tipo = tdClassificacao;
    const bool finalizado = executa([&](A& a) {
        registra(a);
        gui::click(*a.SpeedButton2);
        ASSERT_EQ(a.PaginaAtual(), 9);
        noTitulo(true);
        // On page 9 SpeedButton37 opens the payable title and SpeedButton33 the instruction.
        // Saving the title closes the instruction, so a return does not end with both.
        gui::click(*a.SpeedButton37);
        EXPECT_FALSE(a.SpeedButton33->Enabled());
        EXPECT_FALSE(a.SpeedButton35->Enabled());
        gui::click(*a.SpeedButton34);
    });
    EXPECT_TRUE(finalizado);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_PAGAR").toInt(), 1);
}

// A classification's title window left without saving neither finishes the return nor closes the
// instruction: the user chooses again, and finishes after the instruction.
TEST_F(AssistenteTituloPagar, AClassificationWhoseTitleIsNotSavedCannotFinishOnIt)
{
    ctx.Tipo = tdClassificacao;
    const bool finalizado = executa([&](A& a) {
        registra(a);
        gui::click(*a.SpeedButton2);
        ASSERT_EQ(a.PaginaAtual(), 9);
        noTitulo(false);
        gui::click(*a.SpeedButton37);
        // gerou_titulo stays 0, so SpeedButton34 is off and both choices remain open.
        EXPECT_EQ(a.gerou_titulo, 0);
        EXPECT_FALSE(a.SpeedButton34->Enabled());
        EXPECT_TRUE(a.SpeedButton33->Enabled());
        EXPECT_TRUE(a.SpeedButton37->Enabled());
        EXPECT_TRUE(a.SpeedButton35->Enabled());
        // The fixture's instrui fills in the instruction window; the handler is set before the
        // click that opens it.
        user.onModal("TF_Instrucao_Titulo", [this](ui::TForm& f) {
            instrui(static_cast<TF_Instrucao_Titulo&>(f));
            return ui::mrNone;
        });
        gui::click(*a.SpeedButton33);
        // The instruction alone is enough to enable concluding, even after the abandoned title.
        ASSERT_TRUE(a.SpeedButton34->Enabled());
        gui::click(*a.SpeedButton34);
    });
    EXPECT_TRUE(finalizado);
    // The finished return is linked to its instruction only; neither a title nor a link to one
    // remains from the first choice.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_PAGAR").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'DEV-%'").toInt(), 0);
    EXPECT_EQ(rows("SELECT ID_DEVOLUCAO_PEDIDO FROM NORIX_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO"), (Rows{{ctx.IdDevolucaoPedido}}));
}

// Without a supplier handed over the title cannot be saved, and the return cannot finish on it.
TEST_F(AssistenteTituloPagar, ATitleWithoutASupplierIsRefused)
{
    ctx.Tipo = tdDevolucaoTituloPagar;
    // Replaces the supplier 500 from SetUp, so the title window opens without one.
    ctx.Fornecedor = 0;
    executa([&](A& a) {
        registra(a);
        // Has its own handler because noTitulo expects supplier 500 and its name in the fields.
        user.onModal("TF_Titulo_Pagar_Detalhe", [this](ui::TForm& f) {
            auto& d = static_cast<D&>(f);
            EXPECT_EQ(d.DBEdit_RazaoSocial->Text(), "");
            gui::typeAndLeave(*d.DBEdit1, "DEV-5002");
            gui::typeAndLeave(*d.DBDateEdit3, "30/12/2026");
            user.expectMessage("Fornecedor inexistente ou inativo!").withType(ui::mtError);
            gui::click(*d.B_Grava);
            // The refused save must keep the window open, so the user still has to leave it and
            // drop the changes.
            EXPECT_FALSE(d.ModalEnded());
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*d.B_Sair);
            return ui::mrNone;
        });
        gui::click(*a.SpeedButton2);
        // To the assistant a refused title is the same as an abandoned one: nothing generated, and
        // the button does not turn to &Concluir.
        EXPECT_EQ(a.gerou_titulo, 0);
        EXPECT_EQ(a.SpeedButton2->Caption(), "&Avançar");
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'DEV-5002'").toInt(), 0);
}

} // namespace
