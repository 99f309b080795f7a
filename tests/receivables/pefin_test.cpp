// The boleto of a credit-bureau (PEFIN) item from the "Serasa/PEFIN" tab: drawn into the item
// through a temporary title that never outlives the action, whether the boleto is made or fails.
#include "tests/receivables/receivables_fixture.h"

using namespace receber;

namespace {

class Pefin : public TituloReceberTest {
protected:
    void SetUp() override
    {
        TituloReceberTest::SetUp();
        exec("INSERT INTO NORIX_FIN.SERASA_PEFIN (ID_SERASA_PEFIN, NUMERO_REMESSA, DATA_FECHAMENTO, USUARIO_FECHAMENTO) "
             "VALUES (1, 12, NULL, NULL)");
        exec("INSERT INTO NORIX_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, ID_SERASA_PEFIN, INDICADOR_TIPO_COMUNICADO, "
             "CODIGO_EMPRESA, DATA_EMISSAO, DATA_VENCIMENTO, VALOR_BOLETO, ID_ESPECIE_COBRANCA, NUMERO_TITULO, DATA_BASE) "
             "VALUES (501, 1, 'B', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, 1300, 1, 'PEFIN-8601', TRUNC(SYSDATE))");
        exec("INSERT INTO NORIX_FIN.SERASA_PEFIN_ITEM_DOCUMENTO (ID_SERASA_PEFIN_ITEM, SEQUENCIAL_TITULO_RECEBER) VALUES (501, 8601)");
    }
    void naAba(const std::function<void(D&)>& usuario)
    {
        altera(8601, [&](D& d) {
            ASSERT_TRUE(d.TabSerasa->TabVisible());
            d.PageControl1->SetActivePage(d.TabSerasa);
            d.PageControl1Change(d.PageControl1);
            usuario(d);
            saiSemGravar(d);
        });
    }
    // What is left of the action in the database another session sees.
    Rows sobras()
    {
        return committed("SELECT (SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = 'PEFIN-8601'), "
                         "NVL(SEQUENCIAL_TITULO_GERADO, 0), CASE WHEN BOLETO_IMPRESSO IS NULL THEN 0 ELSE 1 END "
                         "FROM NORIX_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 501");
    }
};

// An open remittance is refused; a closed one gets its boleto stored in the item and the
// temporary title is gone again.
TEST_F(Pefin, TheItemsBoletoIsDrawnAndTheTemporaryTitleRemoved)
{
    naAba([&](D& d) {
        ASSERT_TRUE(d.btnVisualizaBoletoSerasa->Enabled());
        user.expectMessage("Atenção! Não é possivel visualizar o boleto pois a remessa 12 ainda não foi fechada. Por favor, "
                           "verifique!");
        gui::click(*d.btnVisualizaBoletoSerasa);
        user.verify();
    });
    EXPECT_EQ(sobras(), (Rows{{0, 0, 0}}));
    exec("UPDATE NORIX_FIN.SERASA_PEFIN SET DATA_FECHAMENTO = SYSDATE, USUARIO_FECHAMENTO = 'NORIX_DEMO'");
    naAba([&](D& d) {
        user.expectOpenDocumentContaining(".pdf");
        gui::click(*d.btnVisualizaBoletoSerasa);
        user.verify();
    });
    EXPECT_EQ(sobras(), (Rows{{0, 0, 1}}));
    // Nor a stored boleto of a title (the demo's rows are below the sequence).
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE ID_TITULO_RECEBER_BOLETO >= 9700"),
              (Rows{{0}}));
}

// A boleto that cannot be drawn (the title's bank without layout) leaves nothing behind either, and
// the item can be tried again.
TEST_F(Pefin, AFailedBoletoLeavesNoTemporaryTitle)
{
    exec("UPDATE NORIX_FIN.SERASA_PEFIN SET DATA_FECHAMENTO = SYSDATE, USUARIO_FECHAMENTO = 'NORIX_DEMO'");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = NULL, CODIGO_BANCO = NULL "
         "WHERE SEQUENCIAL_TITULO_RECEBER = 8601");
    naAba([&](D& d) {
        user.expectMessageContaining("");
        gui::click(*d.btnVisualizaBoletoSerasa);
    });
    EXPECT_EQ(sobras(), (Rows{{0, 0, 0}}));
}

} // namespace
