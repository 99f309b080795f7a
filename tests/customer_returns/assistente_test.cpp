// The goods-return assistant driven from an explicit goods-return context on the demo database:
// its first page per kind of return, the page table of each kind, the reason and abatement-order
// inputs, the registration of the return (what reaches the server, and a failed registration
// that is shown and leaves nothing behind), the cancel, and a picture of every page.
#include <QDir>

#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"
#include "framework/U_PesquisaGlobal2.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

// Question that B_GerarPedido asks before it registers the return. The tests that click that
// button themselves announce it first and choose the answer.
const QString Confirma = QStringLiteral("Confirma atualização do pedido? ");

// Fixture for the tests that need the search window and a return with two products. The base
// fixture supplies ctx, the context the assistant reads and writes back, and executa, which runs
// the lambda against the opened assistant and returns whether it finished the return.
class Assistente : public AssistenteTest {
protected:
    void SetUp() override
    {
        // The base comes first: the search form and the items are added to what it sets up.
        AssistenteTest::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal2);
        // 50 screws (a discount of 4.25) and 2 bottles of oil come back.
        item(1, 50, 4.25);
        // Product 3 has no discount, so the tests can tell a zero discount from the 4.25 of
        // product 1.
        item(3, 2, 0);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the search form goes while the base fixture is still up.
        core::FreeAndNil(F_PesquisaGlobal2);
        AssistenteTest::TearDown();
    }
    // Types a reason code and leaves the field, since it is on leaving that the code is checked,
    // the description in Label16 is looked up and SpeedButton14 is enabled or not.
    void informaMotivo(A& a, int motivo)
    {
        gui::typeAndLeave(*a.CurrencyEdit1, QString::number(motivo));
    }
};

TEST_F(Assistente, OpensOnTheReasonPageOrForInstructionsOnlyOnTheInstructionPage)
{
    // Runs through the kinds 0 to 8, so a kind whose first page changes is caught here;
    // SCOPED_TRACE names the kind in a failure.
    for (int tipo = 0; tipo <= 8; ++tipo) {
        SCOPED_TRACE(tipo);
        ctx.Tipo = tipo;
        executa([&](A& a) {
            EXPECT_EQ(a.Caption(), "Assistente - Devolução Mercadoria");
            EXPECT_EQ(ctx.AssistenteAtivo, 1);
            EXPECT_FALSE(a.SpeedButton1->Enabled());
            // The instruction kind starts on page 5 with nothing before it and nothing done yet,
            // so both the back and the conclude button are off. The other kinds start on the
            // reason page, where the forward button waits for a reason.
            if (tipo == tdInstrucoes) {
                EXPECT_EQ(a.PaginaAtual(), 5);
                EXPECT_FALSE(a.SpeedButton11->Enabled());
                EXPECT_EQ(a.SpeedButton8->Caption(), "&Concluir");
                EXPECT_FALSE(a.SpeedButton8->Enabled());
            } else {
                EXPECT_EQ(a.PaginaAtual(), 6);
                EXPECT_FALSE(a.SpeedButton14->Enabled());
            }
        });
    }
}

TEST_F(Assistente, TheReasonIsRequiredAndAnUnknownCodeIsAcceptedWithoutDescription)
{
    executa([&](A& a) {
        user.expectMessage("É necessário informar o motivo da Devolução! ").withType(ui::mtInformation);
        // Zero counts as no reason: the message appears, the forward button stays off and the
        // focus remains in the field.
        gui::typeAndLeave(*a.CurrencyEdit1, "0");
        EXPECT_FALSE(a.SpeedButton14->Enabled());
        EXPECT_EQ(a.ActiveControl(), a.CurrencyEdit1);
        informaMotivo(a, 1);
        EXPECT_EQ(a.Label16->Caption(), "Produto avariado no transporte");
        EXPECT_TRUE(a.SpeedButton14->Enabled());
        // Code 99 has no description. The label must be emptied, or the text of code 1 would stay
        // beside the wrong code, but the way forward stays open.
        informaMotivo(a, 99);
        EXPECT_EQ(a.Label16->Caption(), "");
        EXPECT_TRUE(a.SpeedButton14->Enabled());
    });
}

// Where each kind of return goes after the reason and the registration.
TEST_F(Assistente, PageTableAfterTheRegistrationPerKindOfReturn)
{
    // Each page has its own forward button, so a row names it with a pointer to member: for
    // tdRefaturamento, a.*c.avanca is a.SpeedButton15 on page 4.
    struct Caso { int tipo; int pagina; ui::TSpeedButton* A::*avanca; QString legenda; bool habilitado; };
    const Caso casos[] = {
        {tdDevolucao, 1, &A::SpeedButton3, "&Concluir", false},
        {tdBonificacao, 1, &A::SpeedButton3, "&Concluir", false},
        {tdRetornoBonificacao, 1, &A::SpeedButton3, "&Avançar >", false},   // the order's category is no bonus
        {tdRefaturamento, 4, &A::SpeedButton15, "&Avançar >", false},
        {tdClassificacao, 9, &A::SpeedButton34, "&Concluir", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        ctx.Tipo = c.tipo;
        const bool finalizado = executa([&](A& a) {
            // Goes from the reason page through the confirmed registration, and leaves the
            // assistant on page 0 with SpeedButton2 enabled.
            registra(a);
            EXPECT_EQ(a.PaginaAtual(), 0);
            EXPECT_FALSE(a.B_GerarPedido->Enabled());   // a registration is not repeated
            EXPECT_FALSE(a.SpeedButton1->Enabled());
            // A failed ASSERT inside the lambda returns from the lambda only, so the checks after
            // executa still run.
            ASSERT_TRUE(a.SpeedButton2->Enabled());
            gui::click(*a.SpeedButton2);
            EXPECT_EQ(a.PaginaAtual(), c.pagina);
            EXPECT_EQ((a.*c.avanca)->Caption(), c.legenda);
            // The classification page offers a choice, so its two choice buttons are checked here
            // instead of the state of the forward button.
            if (c.tipo == tdClassificacao) {
                EXPECT_TRUE(a.SpeedButton33->Enabled());
                EXPECT_TRUE(a.SpeedButton37->Enabled());
            } else {
                EXPECT_EQ((a.*c.avanca)->Enabled(), c.habilitado);
            }
            // Back from the instruction pages to the registration (kind 1: to the choice page).
            if (c.pagina == 1) {
                gui::click(*a.SpeedButton5);
                EXPECT_EQ(a.PaginaAtual(), 0);
            }
        });
        // The lambda stops on a page before the end, so the run must not count as finished
        // although the return was registered.
        EXPECT_FALSE(finalizado);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO").toInt(), 1);
        // The next kind starts with empty return tables; otherwise the count of 1 above would be 2
        // in the second round.
        exec("DELETE FROM NORIX_VEN.ITEM_DEVOLUCAO_PEDIDO");
        exec("DELETE FROM NORIX_VEN.DEVOLUCAO_PEDIDO");
    }
}

TEST_F(Assistente, ABonusReturnOfABonusOrderFinishesRightAfterTheRegistration)
{
    // The order's category is what differs from the tdRetornoBonificacao row of the page table.
    // There SpeedButton2 led to page 1; with this category the same click ends the assistant.
    exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_CATEGORIA_PEDIDO = 51 WHERE SEQUENCIAL_PEDIDO = 5001");
    ctx.Tipo = tdRetornoBonificacao;
    const bool finalizado = executa([&](A& a) {
        registra(a);
        gui::click(*a.SpeedButton2);
    });
    // The result of executa and the flag in the context must agree, as the caller of the assistant
    // has only the context to read.
    EXPECT_TRUE(finalizado);
    EXPECT_TRUE(ctx.Finalizado);
}

TEST_F(Assistente, RejectedReturnsCannotGetPastTheReasonPage)
{
    ctx.Tipo = tdDevolucaoRejeitada;
    executa([&](A& a) {
        // The reason is a valid one, so it is the kind of return, and not a missing reason, that
        // keeps the assistant on page 6.
        informaMotivo(a, 1);
        gui::click(*a.SpeedButton14);
        EXPECT_EQ(a.PaginaAtual(), 6);
    });
}

TEST_F(Assistente, TheRegistrationSendsTheReturnAndEveryReturnedProduct)
{
    // Expected TIPO_DEVOLUCAO per kind. Several kinds share a letter, and QuebraPeso turns the D
    // of a plain return into Q.
    struct Caso { int tipo; bool quebra; const char* esperado; };
    const Caso casos[] = {{tdDevolucao, false, "D"}, {tdDevolucao, true, "Q"}, {tdBonificacao, false, "B"},
                          {tdRetornoBonificacao, false, "B"}, {tdRefaturamento, false, "R"},
                          {tdClassificacao, false, "D"}, {tdDevolucaoTituloPagar, false, "D"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        ctx.Tipo = c.tipo;
        ctx.QuebraPeso = c.quebra;
        // Reason 2 instead of the usual 1, so that a reason fixed somewhere on the way to the
        // server would show up.
        executa([&](A& a) { registra(a, 2); });
        // The registration writes the new key into the context. The queries filter by it because
        // the returns of the earlier rounds stay in the table.
        const double id = ctx.IdDevolucaoPedido;
        ASSERT_GT(id, 0);
        // NVL turns a missing abatement order into -1, which makes the null comparable in the
        // expected row.
        EXPECT_EQ(rows("SELECT SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA, CODIGO_MOTIVO_DEVOLUCAO, TIPO_DEVOLUCAO, "
                       "NVL(SEQUENCIAL_PEDIDO_ABATIMENTO, -1) FROM NORIX_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :1",
                       {id}),
                  (Rows{{5001, 7101, 2, c.esperado, -1}}));
        // The products carry the letter of the return as well, and each keeps its own quantity and
        // discount.
        EXPECT_EQ(rows("SELECT SEQUENCIAL_PRODUTO, QUANTIDADE_DEVOLVIDA, DESCONTO, TIPO_DEVOLUCAO, "
                       "NVL(SEQUENCIAL_PEDIDO_ABATIMENTO, -1) FROM NORIX_VEN.ITEM_DEVOLUCAO_PEDIDO "
                       "WHERE ID_DEVOLUCAO_PEDIDO = :1 ORDER BY 1", {id}),
                  (Rows{{1, 50, 4.25, c.esperado, -1}, {3, 2, 0, c.esperado, -1}}));
    }
    // The returned order's items carry what came back, summed over the runs.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_PRODUTO, QUANTIDADE_DEVOLVIDA, DESCONTO, CODIGO_MOTIVO_DEVOLUCAO "
                   "FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001 ORDER BY 1"),
              (Rows{{1, 350, 29.75, 2}, {3, 14, 0, 2}}));
}

TEST_F(Assistente, AGroupingOrderGivesItsInvoiceAndWithoutOneTheContextsInvoiceIsUsed)
{
    // Grouping is switched on while no distribution contains order 5001 yet, so the registration
    // falls back to invoice 7101.
    ctx.Agrupador = 1;
    executa([&](A& a) { registra(a); });
    EXPECT_EQ(value("SELECT SEQUENCIAL_NOTA_SAIDA FROM NORIX_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :1",
                    {ctx.IdDevolucaoPedido}).toInt(), 7101);

    // Builds the grouping order: 6000 contains order 5001 through the distribution, and owns
    // invoice 7200 with its receivable title 9200. The second registration must then take 7200 and
    // not 7101.
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO) VALUES (6000, 1, 100, 'F')");
    exec("INSERT INTO NORIX_VEN.DISTRIBUICAO_PEDIDO (SEQUENCIAL_PEDIDO) VALUES (6000)");
    exec("INSERT INTO NORIX_VEN.ITEM_DISTRIBUICAO_PEDIDO (SEQUENCIAL_PEDIDO_DISTRIBUICAO, SEQUENCIAL_PEDIDO) VALUES (6000, 5001)");
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SITUACAO, SEQUENCIAL_PEDIDO) "
         "VALUES (7200, 1, 7200, 'I', 6000)");
    exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, SEQUENCIAL_NOTA_SAIDA, "
         "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) "
         "VALUES (9200, 1, 7200, '7200/1', 100, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 100)");
    exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, "
         "SEQUENCIAL_PEDIDO) VALUES (9200, 7200, 6000)");
    exec("DELETE FROM NORIX_VEN.ITEM_DEVOLUCAO_PEDIDO");
    executa([&](A& a) { registra(a); });
    // The first return is still in the table, so the key of the second one selects the row.
    EXPECT_EQ(value("SELECT SEQUENCIAL_NOTA_SAIDA FROM NORIX_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :1",
                    {ctx.IdDevolucaoPedido}).toInt(), 7200);
}

TEST_F(Assistente, AFailedRegistrationIsShownLeavesNothingAndCanBeRetried)
{
    // A third product that makes the server refuse the return, next to two that it would accept.
    item(2, 5, 0);   // washers were never sold on this order
    executa([&](A& a) {
        informaMotivo(a, 1);
        gui::click(*a.SpeedButton14);
        user.expectMessage(Confirma).answer(ui::mrYes);
        gui::click(*a.B_GerarPedido);
        // The fixture collects the errors shown to the user. Exactly one is expected, and it must
        // name the product and the order.
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.at(0).contains("Produto 2 não pertence ao pedido 5001")) << erros.at(0).toStdString();
        // The return, its products and the quantity on the order are all checked, because the
        // accepted products must leave no trace either.
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_DEVOLUCAO_PEDIDO").toInt(), 0);
        EXPECT_EQ(value("SELECT NVL(QUANTIDADE_DEVOLVIDA, 0) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011").toInt(), 0);
        // The buttons are as they were before the attempt: no way forward, but back and register
        // remain usable.
        EXPECT_FALSE(a.SpeedButton2->Enabled());
        EXPECT_TRUE(a.SpeedButton1->Enabled());
        EXPECT_TRUE(a.B_GerarPedido->Enabled());

        // The goods-return window takes the washers out; the retry registers the return once.
        session().execute("DELETE FROM NORIX_VEN.TEMP_ITEM_PEDIDO WHERE SEQUENCIAL_PRODUTO = 2");
        user.expectMessage(Confirma).answer(ui::mrYes);
        user.expectMessage("Processamento Concluído!");
        gui::click(*a.B_GerarPedido);
        EXPECT_TRUE(a.SpeedButton2->Enabled());
    });
    // One row, and its key is the one in the context, so the context points at the retry and not
    // at the failed attempt.
    EXPECT_EQ(rows("SELECT COUNT(*), MAX(ID_DEVOLUCAO_PEDIDO) FROM NORIX_VEN.DEVOLUCAO_PEDIDO"),
              (Rows{{1, ctx.IdDevolucaoPedido}}));
    // 50 and not 100: the failed attempt added nothing to the quantity.
    EXPECT_EQ(value("SELECT QUANTIDADE_DEVOLVIDA FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011").toInt(), 50);
}

TEST_F(Assistente, AnsweringNoToTheRegistrationSendsNothingAndKeepsTheButton)
{
    executa([&](A& a) {
        informaMotivo(a, 1);
        gui::click(*a.SpeedButton14);
        user.expectMessage(Confirma).answer(ui::mrNo);
        gui::click(*a.B_GerarPedido);
        // After a No the button must stay on, as it is the only way to register later, and the way
        // forward stays shut until that happens.
        EXPECT_TRUE(a.B_GerarPedido->Enabled());
        EXPECT_FALSE(a.SpeedButton2->Enabled());
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO").toInt(), 0);
}

TEST_F(Assistente, AnAbatementReturnNeedsAnOpenOrderOfTheSameClientAndAgent)
{
    // Order 5003 of the same client has no open title: it is not offered.
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, SITUACAO) "
         "VALUES (5003, 1, 100, 30, 'A')");
    // This kind has an extra page 10 between the reason and the registration, where the order to
    // be abated is chosen.
    ctx.Tipo = tdDevolucaoAbatimentoOutraVenda;
    executa([&](A& a) {
        informaMotivo(a, 1);
        gui::click(*a.SpeedButton14);
        EXPECT_EQ(a.PaginaAtual(), 10);
        EXPECT_FALSE(a.SpeedButton39->Enabled());
        // The search lists the client's orders of that agent with an open title.
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            // Two orders are offered; order 5003 would make it three. Locate then puts the cursor
            // on 5002, the row that mrOk takes over.
            EXPECT_EQ(F_PesquisaGlobal2->Query->RecordCount(), 2);
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate("Pedido", 5002));
            return ui::mrOk;
        });
        gui::click(*a.SpeedButton38);
        // The chosen order must reach both the visible field and sequencial_pedido_abatimento, and
        // only then does the page let the user go on.
        EXPECT_EQ(a.CurrencyEdit2->Value(), 5002);
        EXPECT_EQ(a.sequencial_pedido_abatimento, 5002);
        ASSERT_TRUE(a.SpeedButton39->Enabled());
        gui::click(*a.SpeedButton39);
        EXPECT_EQ(a.PaginaAtual(), 0);
        user.expectMessage(Confirma).answer(ui::mrYes);
        user.expectMessage("Processamento Concluído!");
        gui::click(*a.B_GerarPedido);
        gui::click(*a.SpeedButton2);
        EXPECT_EQ(a.PaginaAtual(), 5);
        // Page 5 is reached from the registration here, so going back is possible, unlike when the
        // assistant opens directly on it. Concluding still waits for the instruction.
        EXPECT_TRUE(a.SpeedButton11->Enabled());
        EXPECT_FALSE(a.SpeedButton8->Enabled());
    });
    EXPECT_EQ(rows("SELECT TIPO_DEVOLUCAO, SEQUENCIAL_PEDIDO_ABATIMENTO FROM NORIX_VEN.DEVOLUCAO_PEDIDO"),
              (Rows{{"O", 5002}}));
    // DISTINCT gives a single row only if all the returned products carry the same abatement order
    // as the return.
    EXPECT_EQ(rows("SELECT DISTINCT SEQUENCIAL_PEDIDO_ABATIMENTO FROM NORIX_VEN.ITEM_DEVOLUCAO_PEDIDO"), (Rows{{5002}}));
}

TEST_F(Assistente, CancelAsksFirstThenTakesEveryProductOutOfTheReturn)
{
    QList<double> removidos;
    // Stands in for the goods-return window, which owns the products: it notes each product it is
    // asked to remove and deletes it from the temporary table.
    ctx.RemoveItem = [&](double produto) {
        removidos << produto;
        session().execute("DELETE FROM NORIX_VEN.TEMP_ITEM_PEDIDO WHERE SEQUENCIAL_PRODUTO = :1", {produto});
    };
    // Set beforehand, so that the false result below proves a cancelled run does not keep an
    // earlier finished flag.
    ctx.Finalizado = true;
    const bool finalizado = executa([&](A& a) {
        informaMotivo(a, 1);
        gui::click(*a.SpeedButton14);
        const QString pergunta = "Todo processo já realizado será desfeito! Deseja Continuar o Cancelamento? ";
        user.expectMessage(pergunta).withType(ui::mtWarning).withButtons(ui::mbYesNo).answer(ui::mrNo);
        gui::click(*a.Cancelar[0]);
        // Answering No must leave the products alone; the second click, answered Yes, removes
        // them.
        EXPECT_TRUE(removidos.isEmpty());
        user.expectMessage(pergunta).answer(ui::mrYes);
        gui::click(*a.Cancelar[0]);
    });
    EXPECT_FALSE(finalizado);
    // One call per product, in product order, with no repeats.
    EXPECT_EQ(removidos, (QList<double>{1, 3}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.TEMP_ITEM_PEDIDO").toInt(), 0);
}

TEST_F(Assistente, TheReasonPagesCancelLeavesWithoutQuestionAndAnEmptyReturnOnlyClearsTheFlag)
{
    session().execute("DELETE FROM NORIX_VEN.TEMP_ITEM_PEDIDO");
    ctx.Finalizado = true;
    // No message is announced, as this button leaves without asking. With the temporary table
    // empty there is no product to remove, and what remains to see is the flag going back to
    // false.
    EXPECT_FALSE(executa([&](A& a) { gui::click(*a.SpeedButton13); }));
    EXPECT_FALSE(ctx.Finalizado);
}

TEST_F(Assistente, PicturesOfEveryPage)
{
    const QString pasta = QDir::temp().filePath(QStringLiteral("norix-assistente"));
    QDir().mkpath(pasta);
    executa([&](A& a) {
        for (int i = 0; i < 12; ++i) {
            // Sets the page directly instead of clicking through, since no single kind of return
            // visits all twelve pages.
            a.Notebook1->SetActivePageIndex(i);
            const QImage imagem = gui::picture(a);
            EXPECT_EQ(imagem.width(), a.ClientWidth());
            // The number is padded to two digits, pagina00 to pagina11, so the files sort in page
            // order.
            gui::savePicture(a, QStringLiteral("%1/pagina%2.png").arg(pasta).arg(i, 2, 10, QLatin1Char('0')));
        }
    });
}

} // namespace
