// Card-paid orders of a load: the payment asked of the card operator's local peer before the send
// holds back a note whose pre-authorisation is expired, not paid or too small; the capture after
// the send asks the invoices' amount; the client's token, amount and void rules; the demo's
// card-paid load sent from the manager. Rows are read back through the test's session.
#include "tests/edoc/DemoHost.h"
#include "tests/edoc/EDocWindow.h"

#include "edoc/api/CieloCheckout.h"
#include "server/Users.h"
#include "tests/fuzz/cartao_answer/cartao_answer.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/Gui.h"
#include "tests/support/net/CartaoPeer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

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

namespace {

// Order 62 of a customer with an e-mail, two items (12,5 kg of beef at 30,00 and two boxes of
// 1,5 kg at 45,00) charged by the card link, whose kind pre-authorises 10 % above the order.
class LinkCartao : public Cartao {
protected:
    void SetUp() override
    {
        Cartao::SetUp();
        int id = 60;
        for (const char* r : {"CriarLinkPagamento", "AtualizarLinkPagamento", "ConsultarLinkPagamento", "ExcluirLinkPagamento",
                              "ConsultarPagamentoIDLink"})
            exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
                 "STORED_PROCEDURE) VALUES (:1, 5, :2, 'links')", {++id, r});
        exec("UPDATE NORIX_FIN.ESPECIE_COBRANCA SET PERCENTUAL_PRE_AUTORIZACAO = 10 WHERE ID_ESPECIE_COBRANCA = 9");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (6201, 6201, 'Churrascaria Fogo', 1)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL) VALUES (1, 6201, 'compras@fogo.example')");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (6201, 'Churrascaria Fogo Ltda', 6201)");
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA, "
             "SITUACAO) VALUES (62, 'PV-62', 1, 6201, 9, 'A')");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA) "
             "VALUES (6201, '6201', 'Costela bovina resfriada', 'KG')");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO) "
             "VALUES (6202, '6202', 'Caixa térmica', 'UN', 1.5)");
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
             "VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA) VALUES (6201, 62, 6201, 12.5, 30, 'P')");
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
             "VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA) VALUES (6202, 62, 6202, 2, 45, 'U')");
        session_->commit();
    }
    QString chama(QString (TCieloCheckout::*operacao)(const QString&, QString&), const QString& pedido = QStringLiteral("62"))
    {
        TCieloCheckout cliente;
        QString resposta;
        return (cliente.*operacao)(pedido, resposta);
    }
    QVariantList pedido()
    {
        return rows("SELECT ID_LINK, URL_LINK, SITUACAO, CARTAO_SITUACAO, ORDER_NUMBER_LINK FROM NORIX_VEN.PEDIDO "
                    "WHERE SEQUENCIAL_PEDIDO = 62").value(0);
    }
    QVariantList ultimoHistorico()
    {
        return rows("SELECT OPERACAO, TO_CHAR(DATA_EVENTO, 'DD/MM/YYYY HH24:MI'), TO_CHAR(VIGENCIA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI'), "
                    "VALOR, STATUS, LINK_PREAUTORIZACAO FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = 62 "
                    "ORDER BY ID_HISTORICO_TRANSACAO_CARTAO DESC").value(0);
    }
    int historicos() { return rows("SELECT COUNT(*) FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = 62").value(0).value(0).toInt(); }
};

// The link is made with the order's description, weight and pre-authorised price, mailed to the
// customer, changed, read and deleted; each step leaves the order and its history as the
// operator answered.
TEST_F(LinkCartao, ALinkIsCreatedChangedReadAndDeletedWithTheOrdersHistory)
{
    ASSERT_EQ(chama(&TCieloCheckout::CriarLinkPagamento), "OK");
    ASSERT_EQ(peer.corposLink().size(), 1);
    const QJsonObject corpo =
        QJsonDocument::fromJson(peer.corposLink().at(0).mid(5).toUtf8()).object();
    EXPECT_EQ(corpo.value("name").toString(), "Pedido (PV-62)");
    // 12,5 x 30 + 2 x 45 = 465,00, and 10 % more pre-authorised; 12,5 kg + 2 x 1,5 kg.
    EXPECT_EQ(corpo.value("price").toString(), "51150");
    EXPECT_EQ(corpo.value("weight").toString(), "15500");
    EXPECT_EQ(corpo.value("SoftDescriptor").toString(), "PedidoPV-62");
    EXPECT_EQ(corpo.value("showDescription").toString(), "true");
    EXPECT_EQ(corpo.value("Type").toString(), "Asset");
    EXPECT_EQ(corpo.value("shipping").toObject().value("type").toString(), "Free");
    const QString descricao = corpo.value("description").toString();
    EXPECT_TRUE(descricao.contains(QRegularExpression(R"(^(Costela bovina resfr|Caixa térmica {7}) - )"))) << descricao.toStdString();
    for (const char* parte : {"Costela bovina resfr - ", "12,500(KG) - R$", "375,00|", "Caixa térmica        - ", "3,000(KG)",
                              "90,00|"})
        EXPECT_TRUE(descricao.contains(QString::fromUtf8(parte))) << parte << " in " << descricao.toStdString();
    EXPECT_FALSE(descricao.contains("|,"));
    EXPECT_EQ(pedido(), (QVariantList{"lk-1", "https://pag.example/lk-1", "E", "P", QVariant()}));
    // Without a validity in the answer the link holds 360 hours.
    EXPECT_EQ(ultimoHistorico(), (QVariantList{"A", "09/03/2026 10:00", "24/03/2026 10:00", 511.5, 1, "https://pag.example/lk-1"}));
    EXPECT_EQ(rows("SELECT PERCENTUAL_PRE_AUTORIZACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 62").value(0).value(0).toDouble(), 10);
    const QVariantList aviso = rows("SELECT DESTINATARIO, ASSUNTO, MENSAGEM, TABELA, CHAVE FROM NORIX.NOTIFICACAO").value(0);
    ASSERT_EQ(aviso.size(), 5);
    EXPECT_EQ(aviso.at(0), "compras@fogo.example");
    EXPECT_EQ(aviso.at(1), "Link de pagamento do pedido PV-62");
    EXPECT_TRUE(aviso.at(2).toString().contains("https://pag.example/lk-1"));
    EXPECT_EQ(aviso.at(4), "62");

    peer.setValidadeLink(QStringLiteral("2026-03-20T23:59:00"));
    ASSERT_EQ(chama(&TCieloCheckout::AtualizarLinkPagamento), "OK");
    ASSERT_EQ(peer.corposLink().size(), 2);
    EXPECT_TRUE(peer.corposLink().at(1).startsWith("PUT lk-1 "));
    EXPECT_FALSE(peer.corposLink().at(1).contains("showDescription"));
    EXPECT_EQ(ultimoHistorico().value(2), "20/03/2026 23:59");
    ASSERT_EQ(chama(&TCieloCheckout::ConsultarLinkPagamento), "OK");
    EXPECT_EQ(historicos(), 3);   // made, changed, read

    ASSERT_EQ(chama(&TCieloCheckout::ExcluirLinkPagamento), "OK");
    EXPECT_TRUE(peer.links().isEmpty());
    EXPECT_EQ(pedido(), (QVariantList{QVariant(), QVariant(), "E", "C", QVariant()}));
    EXPECT_EQ(ultimoHistorico(), (QVariantList{"C", "09/03/2026 10:00", QVariant(), QVariant(), 5, QVariant()}));
    // Without a link nothing is asked; an order that does not exist is said so.
    EXPECT_EQ(chama(&TCieloCheckout::AtualizarLinkPagamento), "ID Link Checkout Cielo não localizado, Verifique.");
    EXPECT_EQ(chama(&TCieloCheckout::ConsultarPagamentoIDLink), "ID Link Checkout Cielo não localizado, Verifique.");
    EXPECT_EQ(chama(&TCieloCheckout::CriarLinkPagamento, QStringLiteral("abc")), "Pedido não foi encontrado, Verifique.");
    EXPECT_EQ(peer.corposLink().size(), 2);
}

// A link's first payment sets the order's and the card's situation by its status; pending, not
// finished and unknown ones record nothing; an expired link reads as expired.
TEST_F(LinkCartao, PaymentsByLinkSetTheOrderByTheirStatus)
{
    ASSERT_EQ(chama(&TCieloCheckout::CriarLinkPagamento), "OK");
    struct Caso {
        const char* status;
        const char* situacao;   // nullptr: nothing recorded
        const char* cartao;
        const char* operacao;
        int numero;
    };
    const Caso casos[] = {
        {"Paid", "A", "A", "P", 2},     {"AUTHORIZED", "A", "A", "P", 7}, {"Denied", "C", "R", "C", 3},
        {"CHARGEBACK", "C", "C", "C", 8}, {"Voided", "C", "C", "C", 5},   {"PENDING", nullptr, nullptr, nullptr, 1},
        {"não finalizado", nullptr, nullptr, nullptr, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.status);
        exec("UPDATE NORIX_VEN.PEDIDO SET SITUACAO = 'E', CARTAO_SITUACAO = 'P', ORDER_NUMBER_LINK = NULL WHERE SEQUENCIAL_PEDIDO = 62");
        session_->commit();
        const int antes = historicos();
        peer.pagamentoLink("lk-1", "ORD-62", c.status, 51150, "2026-03-09T09:30:00");
        EXPECT_EQ(chama(&TCieloCheckout::ConsultarPagamentoIDLink), "OK");
        if (!c.situacao) {
            EXPECT_EQ(historicos(), antes);
            EXPECT_EQ(pedido(), (QVariantList{"lk-1", "https://pag.example/lk-1", "E", "P", QVariant()}));
            continue;
        }
        EXPECT_EQ(pedido(), (QVariantList{"lk-1", "https://pag.example/lk-1", c.situacao, c.cartao, "ORD-62"}));
        EXPECT_EQ(ultimoHistorico(), (QVariantList{c.operacao, "09/03/2026 09:30", "24/03/2026 10:00", 511.5, c.numero, QVariant()}));
    }

    // The link gone at the operator after its validity passed: expired, the order number kept.
    exec("UPDATE NORIX_VEN.PEDIDO SET ORDER_NUMBER_LINK = 'ORD-62' WHERE SEQUENCIAL_PEDIDO = 62");
    exec("UPDATE NORIX_VEN.HISTORICO_TRANSACAO_CARTAO SET VIGENCIA_AUTORIZACAO = SYSDATE - 1 WHERE OPERACAO = 'A'");
    session_->commit();
    ASSERT_EQ(chama(&TCieloCheckout::ExcluirLinkPagamento), "OK");
    exec("UPDATE NORIX_VEN.PEDIDO SET ID_LINK = 'lk-1' WHERE SEQUENCIAL_PEDIDO = 62");
    session_->commit();
    EXPECT_EQ(chama(&TCieloCheckout::ConsultarPagamentoIDLink), "OK");
    EXPECT_EQ(pedido().mid(2), (QVariantList{"C", "C", "ORD-62"}));
    EXPECT_EQ(ultimoHistorico().value(0), "C");
    EXPECT_EQ(ultimoHistorico().value(3), 0);
    EXPECT_EQ(ultimoHistorico().value(4), 4);
    // While the link still holds, the same 404 is an error and nothing is recorded.
    exec("UPDATE NORIX_VEN.HISTORICO_TRANSACAO_CARTAO SET VIGENCIA_AUTORIZACAO = SYSDATE + 1 WHERE OPERACAO = 'A'");
    session_->commit();
    const int antes = historicos();
    EXPECT_NE(chama(&TCieloCheckout::ConsultarPagamentoIDLink), "OK");
    EXPECT_EQ(historicos(), antes);
}

} // namespace

namespace {

// The first pair of a name in document order, nested objects and first elements searched.
TEST(CampoJsonCartao, TheFirstPairOfTheNameInDocumentOrder)
{
    const struct {
        const char* json;
        const char* nome;
        const char* esperado;
    } casos[] = {
        {R"({"payment":{"status":"Paid"},"status":"X"})", "status", "Paid"},
        {R"({"zeta":"1","alfa":"2"})", " ALFA ", "2"},
        {R"({"b":{"id":"dentro"},"id":"fora"})", "id", "dentro"},
        {R"({"orders":[{"orderNumber":"1"},{"orderNumber":"2"}]})", "orderNumber", "1"},
        {R"({"l":[{"x":1},{"id":"segundo"}],"id":"depois"})", "id", "depois"},
        {R"({"price":51150,"ok":true,"nada":null,"obj":{}})", "price", "51150"},
        {R"({"ok":true})", "ok", "true"},
        {R"({"nada":null})", "nada", ""},
        {R"({"nome":"A\u00e7\u00e3o"})", "nome", "Ação"},
        {"{\"nome\":\"Ação\"}", "nome", "A??o"},
        {R"({"a":"1",)", "a", ""},
        {R"([{"a":"no array"}])", "a", "no array"},
        {R"({"a":"1"})", "b", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TCieloCheckout::getCamposJsonString(QString::fromUtf8(c.json), QString::fromUtf8(c.nome)),
                  QString::fromUtf8(c.esperado))
            << c.json;
}

} // namespace

// ---- from the host, on the demo database -------------------------------------------------------

namespace {

class CartaoHost : public gui::GuiTest {};

// norix-host --loads 9604, "Envia": the card-paid order's payment asked of the demo's card operator
// before the send; paid in full, its invoice goes and the invoice's amount is captured of the
// larger pre-authorisation; pre-authorised short, that invoice stays out while the Supplier Pay
// order's invoice goes, revalidated before, billed and its boletos asked after.
TEST_F(CartaoHost, TheDemosLoadChecksTheCardPaymentBeforeTheSendAndCapturesItAfter)
{
    // The card operator's connector logs in by itself: with the installation's role password.
    qputenv("NORIX_ROLE_PASSWORD", "PAPEL42XYZ");
    const QString chaveCartao = "41261212345678000195550010000016601000016603";
    const QString chaveSupplier = "41261212345678000195550010000016611000016619";
    const struct {
        qint64 preAutorizado;   // cents, as the operator tells the order's payment
        const char* situacao;   // the card-paid invoice's after "Envia"
        const char* mensagem;   // in the log
    } casos[] = {
        {130000, "A", "Integração Vendas Cartão - Transação OK"},
        {120000, "P", "O Valor da Nota Fiscal (1.250,00) ultrapassa o valor Pré Autorizado no Cartão de Crédito (1.200,00)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.situacao);
        const bool paga = *c.situacao == 'A';
        edoctest::DemoHost demo;
        server::replaceUsers(*demo.session, true);
        host::DemoCartao cartao(*demo.session);
        const QString ontem = QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate);
        cartao.peer().pagamento("ORD-4660", "PAID", c.preAutorizado, ontem, ontem, "Master");
        const QString log = demo.romaneios(user, {9604}, [](TF_eDoc& e) {
            EXPECT_EQ(e.Q_Romaneio->RecordCount(), 2);
            gui::click(*e.btnEnvia);
        });
        EXPECT_TRUE(log.contains("Integração Vendas Cartão - Consultando Pagamento ...NFE 1660")) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.mensagem))) << log.toStdString();
        EXPECT_EQ(demo.rows("SELECT ID_NOTA_FISCAL, SITUACAO FROM NORIX_NFE.NOTA_FISCAL "
                            "WHERE ID_NOTA_FISCAL IN (9660, 9661) ORDER BY 1"),
                  (QList<QVariantList>{{9660, c.situacao}, {9661, "A"}}));
        // One batch reached the manager: the card-paid invoice in it only when its payment held.
        ASSERT_EQ(demo.manager->arquivosRecebidos().size(), 1);
        EXPECT_EQ(demo.manager->arquivosRecebidos().first().contains("ID_A03=NFe" + chaveCartao), paga);
        EXPECT_TRUE(demo.manager->arquivosRecebidos().first().contains("ID_A03=NFe" + chaveSupplier));

        // The payment as the operator told it, then (once sent) what was captured of it.
        QList<QVariantList> historico{{"A", 1300, 1, QVariant()}, {"F", c.preAutorizado / 100, 2, "Master"}};
        if (paga)
            historico.append({"V", 1250, 2, QVariant()});
        EXPECT_EQ(demo.rows("SELECT OPERACAO, VALOR, STATUS, BANDEIRA FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO "
                            "WHERE SEQUENCIAL_PEDIDO = 4660 ORDER BY ID_HISTORICO_TRANSACAO_CARTAO"),
                  historico);
        EXPECT_EQ(demo.rows("SELECT CARTAO_SITUACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4660"),
                  (QList<QVariantList>{{"A"}}));
        EXPECT_EQ(cartao.peer().operacoes(), paga ? QStringList({"capture ORD-4660 125000"}) : QStringList());
        QList<QVariantList> chamadas{{"CONSULTA", "4660", "Integração Concluida"}};
        if (paga)
            chamadas.append({"ALTERAÇÃO", "4660", "Integração Concluida"});   // the capture is a PUT
        EXPECT_EQ(demo.rows("SELECT L.IDENTIFICADOR, L.CHAVE, L.SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG L "
                            "JOIN NORIX_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO "
                            "WHERE R.ID_INTEGRACAO_API = 9604 AND R.NOME_RECURSO <> 'Token' "
                            "ORDER BY L.ID_INTEGRACAO_LOG"),
                  chamadas);

        // Supplier Pay around the send, for its customer's invoice alone.
        EXPECT_EQ(demo.rows("SELECT ID_NOTA_FISCAL, OPERACAO FROM NORIX_VEN.SUPPLIER_PAY_OPERACAO "
                            "ORDER BY ID_SUPPLIER_PAY_OPERACAO"),
                  (QList<QVariantList>{{9661, "REVALIDARPREAUTORIZACAO"}, {9661, "ENVIARFATURAMENTO"}, {9661, "SOLICITARBOLETOS"}}));
        EXPECT_EQ(demo.rows("SELECT SUPPLIER_CODIGO_TRANSACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4661"),
                  (QList<QVariantList>{{"SP4661"}}));
        EXPECT_TRUE(log.contains("Supplier Pay - Boletos Ok")) << log.toStdString();
        user.verify();
    }
    qunsetenv("NORIX_ROLE_PASSWORD");
}

} // namespace
