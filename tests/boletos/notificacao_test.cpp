// The boleto's e-mail: one queued notification per boleto for companies that send boletos, with
// the boleto attached, and a failed run when no sender or recipient is configured.
#include "tests/boletos/emissao_fixture.h"
#include "tests/support/Pdf.h"

namespace {

// Checks that an issue run queues an e-mail with the stored boleto attached. SetUp adds an entity
// with addresses, a sender, a text template and the company's switch; envia runs the issue window
// with sending turned on, and the tests compare the queued rows with the stored boletos.
// Configuration changes are committed before the run that should see them. Sending depends on both
// the company's switch and an argument of the run, and a mail that cannot be addressed fails the
// run without undoing the boletos.
class NotificacaoTest : public emissao::EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        // The name has no "Ltda", while the expected greeting does, so a greeting built from this
        // column would fail the comparison.
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (900, 10, 'Mercado Boa Vista', 1)");
        exec("UPDATE NORIX_FIN.CLIENTE SET ID_ENTIDADE = 900");
        int id = 1;
        // Ids 1 to 3 follow the list, and the expected recipient string joins the addresses in
        // this same order with semicolons.
        for (const char* email : {"contas@boavista.com.br", "fiscal@boavista.com.br", "dono@boavista.com.br"})
            exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (:I, 900, 'FI', :E)",
                 {id++, email});
        // An address of another type, which must stay out of the recipients.
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (9, 900, 'CO', 'x@y.z')");
        exec("INSERT INTO NORIX.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) "
             "VALUES (1, 'Boletos', 'cobranca@exemplo.com.br')");
        // PARAMETROS points to this text by its id 5, and the text leads to the sender through
        // process 1. <LISTA_ANEXO> becomes the attachment's file name in the queued message.
        exec("INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (5, 1, "
             "'Boleto de <EMPRESA_RAZAO_SOCIAL>', 'Prezado <CLIENTE_RAZAO_SOCIAL>, segue o boleto <LISTA_ANEXO>.')");
        exec("INSERT INTO NORIX_FIN.PARAMETROS (CODIGO_EMPRESA, ENVIAR_EMAIL_BOLETO, ID_AUTO_TEXTO) VALUES (1, 1, 5)");
        session_->commit();
    }
    // The seventh argument of GerarBoleto, true here, asks for the e-mail; regerar false reuses
    // the stored boleto. The result is the run's own, so it is false when the mail has no sender
    // or recipient.
    bool envia(const QList<int>& titulos, const QString& operacao = "N", bool regerar = true)
    {
        chaves(titulos);
        janela().Imprimir = 0;
        return janela().GerarBoleto("M", operacao, 0, core::TDateTime::fromDate(2026, 12, 20), QString(), regerar, true, false);
    }
};

TEST_F(NotificacaoTest, EachNewBoletoIsQueuedForTheCustomersFinancialAddresses)
{
    titulo(2001, 237, 100);
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(envia({2001}));
    const auto n = rows("SELECT ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, TABELA, CHAVE, "
                        "CODIGO_EMPRESA, ENVIADO FROM NORIX.NOTIFICACAO");
    ASSERT_EQ(n.size(), 1);
    const QString arquivo = value("SELECT NOME_ARQUIVO FROM NORIX_FIN.TITULO_RECEBER_BOLETO").toString();
    // mid(1) drops the generated id, which the next check uses to find the attachment. TABELA and
    // CHAVE lead from the mail back to title 2001.
    EXPECT_EQ(n[0].mid(1), QVariantList({1, "cobranca@exemplo.com.br",
                                         "contas@boavista.com.br;fiscal@boavista.com.br;dono@boavista.com.br",
                                         "Boleto de Comércio Exemplo Ltda",
                                         "Prezado Mercado Boa Vista Ltda, segue o boleto " + arquivo + ".",
                                         "NORIX_FIN.TITULO_RECEBER", "2001", 1, 0}));
    // Comparing the contents as well as the names shows that the attachment is the stored boleto
    // and not a second drawing of it.
    EXPECT_EQ(rows("SELECT NOME_ARQUIVO, ANEXO FROM NORIX.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO = :N", {n[0][0]}),
              rows("SELECT NOME_ARQUIVO, BOLETO_IMPRESSO FROM NORIX_FIN.TITULO_RECEBER_BOLETO"));

    // A stored boleto sent again carries the stored file, under its stored name.
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(envia({2001}, "N", false));
    EXPECT_EQ(rows("SELECT NOME_ARQUIVO FROM NORIX.NOTIFICACAO_ANEXO ORDER BY ID_NOTIFICACAO_ANEXO"),
              QList<QVariantList>({{arquivo}, {arquivo}}));
    // Shown or printed again, it is not sent.
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(envia({2001}, "V", false));
    // The two rows come from the "N" runs; the "V" run added none although envia asked for
    // sending.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.NOTIFICACAO"), 2);
}

TEST_F(NotificacaoTest, NothingIsQueuedWhereTheCompanyDoesNotSendOrTheRunDoesNot)
{
    titulo(2101, 237, 100);
    exec("UPDATE NORIX_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 0");
    session_->commit();
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(envia({2101}));
    exec("UPDATE NORIX_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1");
    session_->commit();
    user.expectOpenDocumentContaining("Merge.pdf");
    chaves({2101});
    // Called directly because envia fixes the seventh argument at true. Here the company sends and
    // the run does not. The count below covers both runs, so a mail queued by either one fails the
    // test.
    EXPECT_TRUE(janela().GerarBoleto("M", "N", 0, core::Date(), QString(), true, false, false));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.NOTIFICACAO"), 0);
}

TEST_F(NotificacaoTest, MissingSenderOrRecipientsFailsTheRunAndIsLoggedOnce)
{
    titulo(2201, 237, 100);
    titulo(2202, 237, 100);
    exec("UPDATE NORIX.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = NULL");
    // Sender and recipients are both missing, so a single run has to report the two problems.
    exec("DELETE FROM NORIX_VEN.ENTIDADE_EMAIL");
    session_->commit();
    QStringList log;
    janela().LogGerenciador = [&](const QString& texto, ui::TColor cor) {
        EXPECT_EQ(cor, ui::clRed);
        log << texto;
    };
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_FALSE(envia({2201, 2202}));
    // Two titles give two lines, one for the sender and one for the recipients, so neither is
    // repeated per title.
    EXPECT_EQ(log, QStringList({"É necessário informar o email do remetente(Processo Notificação 1) para a NFe  série ",
                                "É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe "
                                " série "}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.NOTIFICACAO"), 0);
    // Both boletos were stored all the same.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO"), 2);
    // Without the manager nothing is told, and the run still fails.
    janela().LogGerenciador = nullptr;
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_FALSE(envia({2201}));
}

} // namespace
