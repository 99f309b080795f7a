// Card-paid orders of a load: the payment asked of the card operator's local peer before the send
// holds back a note whose pre-authorisation is expired, not paid or too small; the capture after
// the send asks the invoices' amount; the client's token, amount and void rules. Rows are read
// back through the test's session.
#include "tests/edoc/EDocWindow.h"

#include "edoc/api/CieloCheckout.h"
#include "server/Users.h"
#include "tests/fuzz/cartao_answer/cartao_answer.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/net/CartaoPeer.h"

#include <QFile>

namespace {

using edoctest::EDocWindow;

class Cartao : public EDocWindow {
protected:
    void SetUp() override
    {
        qputenv("NORIX_ROLE_PASSWORD", "PAPEL42XYZ");
        EDocWindow::SetUp();
        server::replaceUsers(*session_, true);
        database_->Params.SetText(QStringLiteral("SERVER NAME=CARTAO\nUSER NAME=NORIX_DEMO\n"));
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        // The clock of the workstation and of the database, fixed.
        core::setClockForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 0, 0)));

        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
             "VALUES (5, 'Checkout', :1, 'loja', 'segredo-da-loja')", {peer.url()});
        int id = 50;
        for (const char* r : {"Token", "ConsultarPagamentoCheckoutOrderNumber", "CapturarTransacao", "CancelarTransacao"})
            exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
                 "STORED_PROCEDURE) VALUES (:1, 5, :2, :3)",
                 {++id, r, QString(r) == "Token" ? "oauth2/token" : "orders"});
        exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, TIPO_INTEGRACAO_API, "
             "ID_INTEGRACAO_API) VALUES (9, 'Cartão link', 'CT', 1, 5)");
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA, "
             "ORDER_NUMBER_LINK, CARTAO_SITUACAO) VALUES (61, 'PV-61', 1, 9, 'ORD-61', 'P')");
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ESPECIE, "
             "VALOR_TOTAL) VALUES (9201, 'D', 1, 701, '1', 'NFE', 100)");
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO) VALUES (9201, 1, 9201, 701, 61)");
        // The link's payment as the order took it: 100,00 pre-authorised.
        exec("INSERT INTO NORIX_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, "
             "DATA, VALOR, STATUS) VALUES (NORIX_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, 61, 'A', SYSDATE - 2, 100, 1)");
        session_->commit();
    }
    void TearDown() override
    {
        core::setClockForTesting(QDateTime());
        qunsetenv("NORIX_INTEGRACAO_CA");
        qunsetenv("NORIX_ROLE_PASSWORD");
        EDocWindow::TearDown();
    }
    // The invoices' titles of the order, for the capture's amount.
    void titulo(double valor)
    {
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR) VALUES (8801, 1, :1)", {valor});
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO) VALUES (8801, 9201, 61)");
        session_->commit();
    }
    // Runs `passo` in the manager with note 9201 selected; the log.
    QString noGerenciador(const std::function<void(TF_eDoc&)>& passo)
    {
        exec("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1");
        exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 9201)");
        session_->commit();
        ui::Application->CreateForm(F_eDoc);
        passo(*F_eDoc);
        const QString log = F_eDoc->RichProgresso->Lines()->Text();
        core::FreeAndNil(F_eDoc);
        return log;
    }
    QString situacao() { return rows("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9201").value(0).value(0).toString(); }
    bool selecionada() { return !rows("SELECT 1 FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO = 9201").isEmpty(); }

    support::CartaoPeer peer{"loja", "segredo-da-loja"};
};

TEST_F(Cartao, TheCheckBeforeTheSendHoldsBackANoteWhosePaymentIsNotInOrder)
{
    struct Caso {
        const char* status;
        qint64 centavos;
        const char* finalizado;   // + 15 days is the pre-authorisation's validity
        double total;
        const char* mensagem;     // nullptr: the note goes
    };
    const Caso casos[] = {
        {"Paid", 10000, "2026-02-22T10:00:01.000Z", 100, nullptr},
        {"AUTHORIZED", 10000, "2026-03-01T08:00:00", 100, nullptr},
        // One second past the validity, whatever the status.
        {"PAID", 10000, "2026-02-22T09:59:59", 100, "A Pré Autorização do Cartão de Crédito do Pedido 61 expirou!"},
        // One cent above what was pre-authorised.
        {"PAID", 10000, "2026-03-01T08:00:00", 100.01,
         "O Valor da Nota Fiscal (100,01) ultrapassa o valor Pré Autorizado no Cartão de Crédito (100,00)"},
        // Not finished: nothing recorded, so no pre-authorisation holds.
        {"NOT FINISHED", 10000, "2026-03-01T08:00:00", 100, "A Pré Autorização do Cartão de Crédito do Pedido 61 expirou!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.status) + " " + c.finalizado);
        exec("DELETE FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO WHERE OPERACAO <> 'A'");
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D', VALOR_TOTAL = :1 WHERE ID_NOTA_FISCAL = 9201", {c.total});
        session_->commit();
        peer.pagamento("ORD-61", c.status, c.centavos, "2026-02-20T15:30:00", c.finalizado);
        bool ficou = false;
        const QString log = noGerenciador([&](TF_eDoc& e) {
            e.verificarPagamentoCartao();
            ficou = selecionada();
        });
        EXPECT_TRUE(log.contains("Integração Vendas Cartão - Consultando Pagamento ...NFE 701")) << log.toStdString();
        if (c.mensagem) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.mensagem))) << log.toStdString();
            EXPECT_EQ(situacao(), "P");
            EXPECT_FALSE(ficou);
        } else {
            EXPECT_EQ(situacao(), "D") << log.toStdString();
            EXPECT_TRUE(ficou);
        }
    }
    // What the query recorded for a paid order: the card situation and the pre-authorisation.
    peer.pagamento("ORD-61", "PAID", 10000, "2026-02-20T15:30:00", "2026-03-01T08:00:00", "Master");
    exec("DELETE FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO WHERE OPERACAO <> 'A'");
    session_->commit();
    noGerenciador([](TF_eDoc& e) { e.verificarPagamentoCartao(); });
    EXPECT_EQ(rows("SELECT CARTAO_SITUACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 61"), (QList<QVariantList>{{"A"}}));
    EXPECT_EQ(rows("SELECT OPERACAO, TO_CHAR(DATA_EVENTO, 'DD/MM/YYYY HH24:MI'), TO_CHAR(VIGENCIA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI'), "
                   "VALOR, STATUS, BANDEIRA, CODIGO_AUTORIZACAO FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO WHERE OPERACAO = 'F'"),
              (QList<QVariantList>{{"F", "20/02/2026 15:30", "16/03/2026 08:00", 100, 2, "Master", "A1B2C3"}}));
    // Its log row, under the order's key.
    EXPECT_EQ(rows("SELECT IDENTIFICADOR, CHAVE, SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC").value(0),
              (QVariantList{"CONSULTA", "61", "Integração Concluida"}));
}

TEST_F(Cartao, TheCaptureAsksTheInvoicesAmountAndANoteFailingItGoesBackToProcessing)
{
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9201");
    session_->commit();
    // No titles: the whole amount; titles of less: "?amount=" in cents.
    QString log = noGerenciador([](TF_eDoc& e) { e.capturarPagamentoCartao(); });
    EXPECT_TRUE(log.contains("Integração Vendas Cartão - Transação OK")) << log.toStdString();
    titulo(87.35);
    noGerenciador([](TF_eDoc& e) { e.capturarPagamentoCartao(); });
    EXPECT_EQ(peer.operacoes(), QStringList({"capture ORD-61", "capture ORD-61 8735"}));
    EXPECT_EQ(rows("SELECT OPERACAO, VALOR, STATUS FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO WHERE OPERACAO = 'V' "
                   "ORDER BY ID_HISTORICO_TRANSACAO_CARTAO"),
              (QList<QVariantList>{{"V", 100, 2}, {"V", 87.35, 2}}));
    EXPECT_EQ(rows("SELECT CARTAO_SITUACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 61"), (QList<QVariantList>{{"A"}}));
    EXPECT_EQ(situacao(), "A");
    // A refused capture: the note back to processing, the operator's reason in the log.
    peer.statusOperacao("ORD-61", 3);
    log = noGerenciador([](TF_eDoc& e) { e.capturarPagamentoCartao(); });
    EXPECT_TRUE(log.contains("Erro ao capturar a transação: Transação não autorizada")) << log.toStdString();
    EXPECT_EQ(situacao(), "P");
    // Only one token was needed while it held; one past its expiry is asked again.
    EXPECT_EQ(peer.tokensEmitidos(), 1);
}

TEST_F(Cartao, TheClientsAmountTokenAndVoidRules)
{
    TCieloCheckout cielo;
    QString json;
    // More invoiced than pre-authorised: neither capture nor void.
    titulo(100.01);
    EXPECT_EQ(cielo.CapturarTransacao("61", json),
              "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.");
    EXPECT_EQ(cielo.CancelarTransacao("61", json),
              "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = 100");
    session_->commit();
    EXPECT_EQ(cielo.CancelarTransacao("61", json), "OK");
    EXPECT_EQ(peer.operacoes(), QStringList({"void ORD-61"}));
    EXPECT_EQ(rows("SELECT CARTAO_SITUACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 61"), (QList<QVariantList>{{"C"}}));
    // Once voided, a void is refused before any call.
    EXPECT_EQ(cielo.CancelarTransacao("61", json), "A Transação já está cancelado no sistema Cielo, Verifique.");
    EXPECT_EQ(peer.operacoes().size(), 1);
    // Not an order, or a key that is no number.
    EXPECT_EQ(cielo.CapturarTransacao("abc", json), "Pedido não foi encontrado, Verifique.");
    // The token: asked again at its expiry, stored for the next calls.
    EXPECT_EQ(peer.tokensEmitidos(), 1);
    core::shiftClockForTesting(1200.0 / 86400.0);
    exec("UPDATE NORIX_VEN.PEDIDO SET CARTAO_SITUACAO = 'A'");
    session_->commit();
    EXPECT_EQ(cielo.CancelarTransacao("61", json), "OK");
    EXPECT_EQ(peer.tokensEmitidos(), 2);
    EXPECT_EQ(rows("SELECT TOKEN FROM NORIX_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 5"), (QList<QVariantList>{{"tk-2"}}));
    // Words in upper case only for a to z.
    EXPECT_EQ(TCieloCheckout::StatusPagamento("paid"), 2);
    EXPECT_EQ(TCieloCheckout::StatusPagamento("NÃO FINALIZADO"), 6);
    EXPECT_EQ(TCieloCheckout::StatusPagamento("Não Finalizado"), 0);   // its "ã" is not folded
}

// The fuzz corpus of the card operator's answers, replayed.
TEST(CartaoFuzzCorpus, AnswersEndCleanly)
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS_DIR "/cartao_answer/corpus"),
                              [](const std::uint8_t* d, std::size_t n) { EXPECT_EQ(fuzzCartaoAnswer(d, n), 0); });
}

} // namespace
