// Supplier Pay around an NF-e's life: which notes are revalidated, billed, their boletos asked and
// their billing cancelled, as the server package records each call; failures in the log and the
// note left in processing.
#include "tests/edoc/EDocWindow.h"

#include "core/Exceptions.h"

namespace {

using edoctest::EDocWindow;

// Runs the manager form's Supplier Pay steps on three seeded notes and checks what each one leaves
// behind. SetUp stores the customers, notes and orders; noGerenciador then selects the notes,
// opens the form, runs one step and hands back the progress log. The tests compare that log with
// the recorded operations and with the state of the notes and orders. Steps build on each other
// through the database, since boletos are only granted to an order already billed, so the order of
// calls inside a test matters.
class SupplierPay : public EDocWindow {
protected:
    void SetUp() override
    {
        EDocWindow::SetUp();
        exec("INSERT INTO NORIX_FIN.TIPO_ANALISE_CREDITO (ID_TIPO_ANALISE_CREDITO, DESCRICAO, SUPPLIER_ENVIO_NFE_FSDA) "
             "VALUES (2, 'Supplier Pay', 0)");
        // Customer 70 points at credit type 2, the Supplier Pay one. Customer 71 leaves that
        // column empty, which keeps note 9303 out of the operations.
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, FORMA_ANALISE_CREDITO) VALUES (70, 'Agro Supplier', 2)");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (71, 'Cliente à vista')");
        nota(9301, 70, "A", 1);
        nota(9302, 70, "P", 5);   // FS-DA, not yet authorised
        nota(9303, 71, "A", 1);   // not a Supplier Pay customer
        session_->commit();
    }
    // One id keys the note, its order and its outgoing note, so a test can reach any of them from
    // the same number. The document number is id - 9000: note 9301 shows in the log as NFE 301.
    void nota(int id, int cliente, const char* situacao, int forma)
    {
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, "
             "SERIE, ESPECIE, VALOR_TOTAL) VALUES (:1, :2, :3, 1, :4, '1', 'NFE', 500)",
             {id, situacao, forma, id - 9000});
        // The pre-authorisation is valid for five more days; the failure test moves it into the
        // past.
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SUPPLIER_VALIDADE_PRE_AUTORIZACAO) "
             "VALUES (:1, 1, :2, SYSDATE + 5)", {id, cliente});
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO, CODIGO_CLIENTE) VALUES (:1, 1, :1, :2, :1, :3)", {id, id - 9000, cliente});
    }
    // Runs `passo` in the manager with the three notes selected; the log.
    QString noGerenciador(const std::function<void(TF_eDoc&)>& passo)
    {
        // Clears the selection first, because a test may call this several times and the same
        // three ids would pile up.
        exec("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1");
        for (int id : {9301, 9302, 9303})
            exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :1)", {id});
        session_->commit();
        ui::Application->CreateForm(F_eDoc);
        QString log;
        // The form is freed on both paths, so the next call starts with a new one, and the
        // exception still reaches the test's EXPECT_THROW.
        try {
            passo(*F_eDoc);
        } catch (...) {
            log = F_eDoc->RichProgresso->Lines()->Text();
            core::FreeAndNil(F_eDoc);
            throw;
        }
        // The log belongs to the form and must be copied before the form is freed.
        log = F_eDoc->RichProgresso->Lines()->Text();
        core::FreeAndNil(F_eDoc);
        return log;
    }
    QList<QVariantList> operacoes()
    {
        // Ordered by key, so the comparisons check the sequence of the calls as well as their
        // content.
        return rows("SELECT ID_NOTA_FISCAL, OPERACAO FROM NORIX_VEN.SUPPLIER_PAY_OPERACAO ORDER BY ID_SUPPLIER_PAY_OPERACAO");
    }
    QString situacao(int id)
    {
        // A missing row gives an empty string, which fails the comparison instead of crashing.
        return rows("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + QString::number(id)).value(0).value(0).toString();
    }
};

TEST_F(SupplierPay, TheBillingTakesTheAuthorisedNotesAndAnFsdaNoteWhenItsTypeSaysSo)
{
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        exec("DELETE FROM NORIX_VEN.SUPPLIER_PAY_OPERACAO");
        exec("UPDATE NORIX_FIN.TIPO_ANALISE_CREDITO SET SUPPLIER_ENVIO_NFE_FSDA = :1", {flag});
        session_->commit();
        // Billing comes first: boletos asked of an unbilled order are refused, as the next test
        // shows.
        const QString log = noGerenciador([](TF_eDoc& e) {
            e.enviarFaturamentoSupplier();
            e.solicitarBoletosSupplier();
        });
        // With flag 1 the list is 9301 and 9302 billed, then 9301 and 9302 asked for boletos: each
        // step covers all its notes before the next step starts.
        QList<QVariantList> esperadas = {{9301, "ENVIARFATURAMENTO"}};
        if (flag == 1)
            esperadas << QVariantList{9302, "ENVIARFATURAMENTO"};
        esperadas << QVariantList{9301, "SOLICITARBOLETOS"};
        if (flag == 1)
            esperadas << QVariantList{9302, "SOLICITARBOLETOS"};
        EXPECT_EQ(operacoes(), esperadas);
        EXPECT_TRUE(log.contains("Supplier Pay - Enviando Faturamento ...NFE 301"));
        EXPECT_TRUE(log.contains("Supplier Pay - Faturamento OK"));
        EXPECT_TRUE(log.contains("Supplier Pay - Boletos Ok"));
        EXPECT_FALSE(log.contains("NFE 303"));
    }
    // Before a send every note of a Supplier Pay customer is revalidated.
    exec("DELETE FROM NORIX_VEN.SUPPLIER_PAY_OPERACAO");
    session_->commit();
    EXPECT_TRUE(noGerenciador([](TF_eDoc& e) { e.validarPreAutorizacoesSupplier(); }).contains("Supplier Pay - Pré-Autorizações - Ok"));
    // Note 9302 is included although its status is still P, since this step runs before
    // authorisation; 9303 is absent because of its customer.
    EXPECT_EQ(operacoes(), (QList<QVariantList>{{9301, "REVALIDARPREAUTORIZACAO"}, {9302, "REVALIDARPREAUTORIZACAO"}}));
}

TEST_F(SupplierPay, FailuresStopTheSendOrLeaveTheNoteInProcessing)
{
    // An expired pre-authorisation stops the send.
    exec("UPDATE NORIX_VEN.PEDIDO SET SUPPLIER_VALIDADE_PRE_AUTORIZACAO = SYSDATE - 1 WHERE SEQUENCIAL_PEDIDO = 9301");
    session_->commit();
    EXPECT_THROW(noGerenciador([](TF_eDoc& e) { e.validarPreAutorizacoesSupplier(); }), core::Exception);

    // Boletos asked of an order not billed: refused, logged, and the note stays authorised.
    QString log = noGerenciador([](TF_eDoc& e) { e.solicitarBoletosSupplier(); });
    EXPECT_TRUE(log.contains("Supplier Pay: pedido sem faturamento.")) << log.toStdString();
    // Unlike a refused billing, which puts the note back to P further down, a refused boleto
    // request leaves the status alone.
    EXPECT_EQ(situacao(9301), "A");

    // A refused billing: that note back to processing, the other billed.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET VALOR_TOTAL = 0 WHERE ID_NOTA_FISCAL = 9301");
    // Turns 9302 into an ordinary authorised note, so it is billed even with the FS-DA flag at 0.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A', FORMA_EMISSAO = 1 WHERE ID_NOTA_FISCAL = 9302");
    session_->commit();
    log = noGerenciador([](TF_eDoc& e) { e.enviarFaturamentoSupplier(); });
    EXPECT_TRUE(log.contains("Supplier Pay: nota fiscal sem valor para faturar.")) << log.toStdString();
    EXPECT_EQ(situacao(9301), "P");
    EXPECT_EQ(situacao(9302), "A");
    // The refused order keeps a null transaction code, while the billed one gets SP followed by
    // the note id.
    EXPECT_EQ(rows("SELECT SUPPLIER_CODIGO_TRANSACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO IN (9301, 9302) "
                   "ORDER BY SEQUENCIAL_PEDIDO"),
              (QList<QVariantList>{{QVariant()}, {"SP9302"}}));
}

TEST_F(SupplierPay, ACancelledNoteHasItsBillingCancelledOnce)
{
    // Makes the order look billed without running the billing step, so the cancellation is the
    // only operation recorded.
    exec("UPDATE NORIX_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'SP9301' WHERE SEQUENCIAL_PEDIDO = 9301");
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE WHERE ID_NOTA_FISCAL = 9301");
    session_->commit();
    QString log = noGerenciador([](TF_eDoc& e) {
        e.cancelarFaturamentoSupplier(9301);
        e.cancelarFaturamentoSupplier(9301);   // already cancelled there
        e.cancelarFaturamentoSupplier(9303);   // not a Supplier Pay customer
    });
    EXPECT_EQ(log.count("Supplier Pay - Cancelamento Ok"), 1) << log.toStdString();
    // Three calls leave a single row: the repeat and the other customer's note never got as far as
    // the server's record.
    EXPECT_EQ(operacoes(), (QList<QVariantList>{{9301, "CANCELARFATURAMENTO"}}));
    EXPECT_FALSE(rows("SELECT SUPPLIER_PAY_DATA_CANCELADA FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9301").value(0).value(0).isNull());
}

} // namespace
