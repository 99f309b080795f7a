// The check of a boleto's configuration against its approved fingerprint, in runs from the
// receivables screens: the fingerprint taken under approval, the divergences of an approved one
// with their report, and the title stopped.
#include "boletos/U_ValidacaoHomologacaoBoleto.h"
#include "framework/U_Preview.h"
#include "tests/boletos/emissao_fixture.h"

namespace {

// Drives runs of title 3001 from the receivables window and reads their results back from the
// tables. A test places an approval row with homologacao(), takes the fingerprint with
// tomaChave(), changes the configuration, then reads the outcome through falhaDaExecucao() and
// divergencias(). Changes written directly by SQL are committed before the next run.
class HomologacaoTest : public emissao::EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        qputenv("NORIX_CHAVE_CODIFICACAO", "chave-de-teste-da-homologacao");
        titulo(3001, 237, 100);
        janela().ImpressaoBoletoPelaTelaTituloReceber = true;
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so the key is withdrawn here and
        // tests that run later do not inherit it. The base fixture is taken down last, the reverse
        // of SetUp.
        qunsetenv("NORIX_CHAVE_CODIFICACAO");
        EmissaoTest::TearDown();
    }
    // A null homologado leaves the row under approval, while 1 marks it approved. The kind of
    // charge is fixed at 1, so conta alone decides which account the row covers.
    void homologacao(const QVariant& homologado, int conta = 20)
    {
        exec("INSERT INTO NORIX_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, "
             "HOMOLOGADO) VALUES (1, 1, :C, :H)",
             {conta, homologado});
        session_->commit();
    }
    // A run that takes the fingerprint while the configuration is under approval.
    void tomaChave()
    {
        user.expectMessage("ATENÇÃO! Conta Corrente em Homologação!").withCaption(".:: Advertência ::.");
        user.expectOpenDocumentContaining("Merge.pdf");
        // A fatal assertion leaves only the function it stands in: when the run fails here, the
        // calling test still goes on with its own checks.
        ASSERT_TRUE(gera({3001}));
    }
    QString chaveGuardada()
    {
        // "D" decodes what "E" encodes. The result is the joined text, which still has to go
        // through SeparaChaveBoleto to become a list of values.
        return U_NORIX::CodificaTexto("D", value("SELECT CHAVE_BOLETO FROM NORIX_FIN.HOMOLOGACAO_BOLETO").toString(), QString());
    }
    QString falhaDaExecucao()
    {
        // An empty result means only that no core::Exception was raised: the value returned by
        // gera is not looked at. An exception of another type passes through and fails the test.
        try {
            gera({3001});
        } catch (const core::Exception& e) {
            return e.message();
        }
        return QString();
    }
    QList<QVariantList> divergencias()
    {
        // Sorting by field name gives the comparisons a fixed order. Positions 4 and 5 of each row
        // hold the old and the new value, which is what mid(4) picks out further down.
        return rows("SELECT SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, "
                    "VALOR_NOVO FROM NORIX_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO ORDER BY CAMPO_ALTERADO");
    }
};

TEST_F(HomologacaoTest, WithoutApprovalRowTheBoletoIsDrawnUnchecked)
{
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(gera({3001}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.HISTORICO_HOMOLOGACAO"), 0);
    EXPECT_TRUE(divergencias().isEmpty());
}

TEST_F(HomologacaoTest, UnderApprovalEachBoletoTakesTheFingerprint)
{
    homologacao(QVariant());
    tomaChave();
    // The row was inserted with a null HOMOLOGADO and must read 0 after the run. NVL2 turns the
    // date into 1 when it is filled and 0 when it is null, so the expectation does not depend on
    // the clock.
    EXPECT_EQ(rows("SELECT HOMOLOGADO, USUARIO_CHAVE_BOLETO, VERSAO_CHAVE_BOLETO, NVL2(DATA_CHAVE_BOLETO, 1, 0) FROM "
                   "NORIX_FIN.HOMOLOGACAO_BOLETO"),
              QList<QVariantList>({{0, "NORIX_DEMO", 1, 1}}));
    EXPECT_EQ(rows("SELECT SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, TIPO, SEQUENCIAL_TITULO_RECEBER, USUARIO FROM "
                   "NORIX_FIN.HISTORICO_HOMOLOGACAO"),
              QList<QVariantList>({{20, 1, "B", 3001, "NORIX_DEMO"}}));
    const QStringList valores = boletos::SeparaChaveBoleto(chaveGuardada());
    // Stops the test on a wrong count, because the lines below index the list up to 46.
    ASSERT_EQ(valores.size(), 58);
    EXPECT_EQ(valores[6], "0,033");          // Mora Diária
    EXPECT_EQ(valores[24], "20");             // the default account
    EXPECT_EQ(valores[46], "1234");           // its agency
    // The fingerprint follows the configuration while under approval.
    exec("UPDATE NORIX_FIN.ESPECIE_COBRANCA SET PERCENTUAL_MORA_DIARIA = 0.05");
    session_->commit();
    tomaChave();
    EXPECT_EQ(boletos::SeparaChaveBoleto(chaveGuardada())[6], "0,05");
    // The fingerprint is replaced in its single row, but the history grows: two runs, two rows.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.HISTORICO_HOMOLOGACAO"), 2);
}

TEST_F(HomologacaoTest, ApprovedConfigurationThatChangedStopsTheTitleWithItsReport)
{
    homologacao(QVariant());
    tomaChave();
    exec("UPDATE NORIX_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1");
    session_->commit();
    // Unchanged: drawn, and no divergence left for the caller to find.
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(gera({3001}));
    EXPECT_TRUE(divergencias().isEmpty());
    EXPECT_FALSE(janela().VDivergenciaHomologacao);

    exec("UPDATE NORIX_FIN.ESPECIE_COBRANCA SET PERCENTUAL_MORA_DIARIA = 0.05");
    session_->commit();
    // Counted before the stopped run and compared after it, to show that a refused title stores no
    // boleto.
    const int guardados = value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO").toInt();
    QStringList relatorio;
    // The handler adds one entry each time the report opens, so comparing the list with {"1"}
    // proves both a single preview and a single page.
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        relatorio << QString::number(static_cast<TF_Preview&>(f).ppViewer1->PageCount());
        gui::savePicture(f, QDir::temp().filePath("boleto_divergencia_homologacao.png"));
        return ui::mrCancel;
    });
    EXPECT_EQ(falhaDaExecucao(), "Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!");
    EXPECT_EQ(relatorio, QStringList({"1"}));
    EXPECT_TRUE(janela().VDivergenciaHomologacao);
    EXPECT_EQ(divergencias(), QList<QVariantList>({{20, 1, 3001, "Mora Diária", "0,033", "0,05"}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO").toInt(), guardados);
}

TEST_F(HomologacaoTest, ASeparatorInAValueNoLongerShiftsTheOthers)
{
    homologacao(QVariant());
    // Split naively at the bar, this value would become "Pagável " and " em qualquer banco." and
    // push every later value one place on. The single divergence expected below, with both texts
    // whole, shows that the bars inside values are escaped.
    exec("UPDATE NORIX_FIN.BANCO SET OBSERVACAO_BOLETO = 'Pagável | em qualquer banco.'");
    session_->commit();
    tomaChave();
    exec("UPDATE NORIX_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1");
    exec("UPDATE NORIX_FIN.BANCO SET OBSERVACAO_BOLETO = 'Pagável || em qualquer banco.'");
    session_->commit();
    user.onModal("TF_Preview", [&](ui::TForm&) { return ui::mrCancel; });
    EXPECT_FALSE(falhaDaExecucao().isEmpty());
    EXPECT_EQ(divergencias(),
              QList<QVariantList>({{20, 1, 3001, "Observação", "Pagável | em qualquer banco.", "Pagável || em qualquer banco."}}));
}

TEST_F(HomologacaoTest, AFingerprintOfAnotherLengthIsOneCountDivergence)
{
    homologacao(1);
    // An approved configuration whose fingerprint was never taken, and an older one of 57 values.
    user.expectMessage("Houve Alteração na quantidade de registro que compõem a chave de homologação!").withCaption(".:: Erro ::.");
    user.onModal("TF_Preview", [&](ui::TForm&) { return ui::mrCancel; });
    EXPECT_FALSE(falhaDaExecucao().isEmpty());
    // The two figures are the last index of each list, not its size: no values give -1 and 58 give
    // 57. The 57 values stored next give 56.
    EXPECT_EQ(divergencias(), QList<QVariantList>({{20, 1, 3001, "ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE", "-1", "57"}}));
    QStringList antiga;
    for (int i = 0; i < 57; ++i)
        antiga << QString::number(i);
    exec("UPDATE NORIX_FIN.HOMOLOGACAO_BOLETO SET CHAVE_BOLETO = :C", {U_NORIX::CodificaTexto("E", antiga.join('|'), QString())});
    session_->commit();
    user.expectMessage("Houve Alteração na quantidade de registro que compõem a chave de homologação!");
    EXPECT_FALSE(falhaDaExecucao().isEmpty());
    EXPECT_EQ(divergencias().value(0).mid(4), QVariantList({"56", "57"}));
}

TEST_F(HomologacaoTest, CorrespondentAccountIsCheckedAgainstItsOwnApproval)
{
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO, NOME, SEQUENCIAL_AGENCIA) "
         "VALUES (25, '777', '1', 'Correspondente', 20)");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SEQ_CONTA_CORRESPONDENTE = 25, BANCO_CORRESPONDENTE = 237");
    session_->commit();
    // Only account 25 has an approval row. A check made against another account would find none,
    // and the warning that tomaChave expects would not appear.
    homologacao(QVariant(), 25);
    tomaChave();
    EXPECT_EQ(rows("SELECT SEQUENCIAL_CONTA_CORRENTE FROM NORIX_FIN.HISTORICO_HOMOLOGACAO"), QList<QVariantList>({{25}}));
}

TEST(ChaveBoleto, EscapedValuesSplitBackAndOlderFingerprintsStillRead)
{
    const QStringList valores = {"a|b", "c\\d", "", "e\\|f", "g"};
    EXPECT_EQ(boletos::SeparaChaveBoleto(boletos::JuntaChaveBoleto(valores)), valores);
    // In the older form a backslash before an ordinary letter stays as it is, and a line break at
    // the start of a value is dropped.
    EXPECT_EQ(boletos::SeparaChaveBoleto("1|x\\y|\r\n3"), QStringList({"1", "x\\y", "3"}));
    // Empty text gives no values at all, not one empty value.
    EXPECT_EQ(boletos::SeparaChaveBoleto(""), QStringList());
    EXPECT_EQ(boletos::CamposChaveBoleto().size(), 58);
}

} // namespace
