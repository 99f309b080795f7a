// The insurer's endorsement client against the local insurer peer: what is read for a CT-e, what
// reaches the insurer (ISO-8859-1, against the binding) and what each answer becomes.
#include "bindings/Bindings.h"
#include "edoc/cte/AverbacaoSeguro.h"
#include "tests/edoc/cte_fixture.h"
#include "tests/fuzz/insurer_answer/InsurerAnswerFuzz.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/net/SeguradoraPeer.h"

#include <QFile>

using support::SeguradoraPeer;

namespace {

// Checks edoc::AverbarSeguroCTe on a single CT-e, 961, and the reading of the insurer's answers on
// its own. The fixture writes the insurer, the CT-e and its insurance to the database and points
// the client at the peer through environment variables. A test may queue an answer with responder,
// then calls the client and looks at the returned TXMLAverbacao and at what the peer recorded in
// chamadas. The AverbacaoRetorno tests need neither, since they hand text straight to the reading
// code.
const QString kXmlCTe = QStringLiteral("<cteProc><CTe><infCte><ide><nCT>961</nCT><xMunFim>SÃO PAULO</xMunFim>"
                                       "<xObs>Entrega ≥ 2 dias</xObs></ide></infCte></CTe></cteProc>");

// Leaves each test with CT-e 961 authorised and insured by insurer 1, with RESPONSAVEL_SEGURO 4. A
// test that changes these rows inside a loop has to restore them itself, because SetUp runs once
// per test, not once per case.
class AverbacaoSeguro : public ctetest::CTeWindow {
protected:
    void SetUp() override
    {
        CTeWindow::SetUp();
        bindings::RegisterAll();   // as the plug-in's load does
        qputenv("NORIX_AVERBACAO_URL", insurer.url().toString().toUtf8());
        qputenv("NORIX_AVERBACAO_CA", QFile::encodeName(SeguradoraPeer::arquivoCA()));
        exec("INSERT INTO NORIX_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE, CODIGO_ATM, USUARIO_WEB_SERVICE, "
             "SENHA_WEB_SERVICE, BO_ENVIAR_AVERBACAO_PENDENTE, NUMERO_DIA_ENVIO) "
             "VALUES (1, 'Seguradora Paraná', 1, 'ATM-77', 'transportes', :1, 1, 30)", {senhaSeguradora});
        exec("INSERT INTO NORIX_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE) VALUES (2, 'Seguro de balcão', 0)");
        cte(961, 961, QStringLiteral("3.00"));
        // The authorised document and the cancellation event hold different texts, so the XML the
        // peer receives tells which column the client read.
        exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'A', ARQUIVO_CTE = :1, XML_CANCELAMENTO = '<procEventoCTe>cancelado"
             "</procEventoCTe>' WHERE ID_CTE = 961", {kXmlCTe});
        seguro(9611, 961, 4, 1);
        session_->commit();
    }
    void TearDown() override
    {
        // Environment variables belong to the process, so leaving them set would point later tests
        // at a peer destroyed with this fixture.
        qunsetenv("NORIX_AVERBACAO_URL");
        qunsetenv("NORIX_AVERBACAO_CA");
        CTeWindow::TearDown();
    }
    void seguro(int id, int id_cte, int responsavel, int seguradora, const QString& situacao = {})
    {
        exec("INSERT INTO NORIX_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL_SEGURO, ID_SEGURADORA, SITUACAO_AVERBACAO) "
             "VALUES (:1, :2, :3, :4, :5)",
             {id, id_cte, responsavel, seguradora, situacao.isEmpty() ? QVariant() : QVariant(situacao)});
    }

    SeguradoraPeer insurer;
    // Changes from run to run, so finding it at the peer shows it was read from the insurer's row.
    // As a member initialiser it has its value before SetUp stores it.
    const QString senhaSeguradora = QStringLiteral("s3nh@-%1").arg(QDateTime::currentMSecsSinceEpoch());
};

TEST_F(AverbacaoSeguro, EachAnswerOfTheInsurerBecomesItsResult)
{
    struct Caso {
        SeguradoraPeer::Resposta resposta;
        edoc::TTipoRetorno tipo;
        const char* protocolo;
        const char* codigo;
    };
    const Caso casos[] = {
        {SeguradoraPeer::Resposta::Averbado, edoc::TTipoRetorno::trAverbado, "AVB-1", ""},
        {SeguradoraPeer::Resposta::Teste, edoc::TTipoRetorno::trTeste, "TST-2", ""},
        {SeguradoraPeer::Resposta::Erro, edoc::TTipoRetorno::trErroAverbacao, "", "920"},
        // already endorsed: counts as endorsed, with the protocol of the error's detail
        {SeguradoraPeer::Resposta::JaAverbado, edoc::TTipoRetorno::trAverbado, "AVB-OLD", "001"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.protocolo);
        // The Erro row has no protocol, so a filler goes to the peer instead; the result must
        // still come back with an empty one.
        insurer.responder(c.resposta, QString::fromLatin1(c.protocolo).isEmpty() ? QStringLiteral("x") : c.protocolo);
        const edoc::TXMLAverbacao r = edoc::AverbarSeguroCTe(0, 961);
        EXPECT_EQ(r.tipoRetorno, c.tipo);
        EXPECT_EQ(r.ProtocoloAverbacao, c.tipo == edoc::TTipoRetorno::trErroAverbacao ? QString() : QString(c.protocolo));
        EXPECT_EQ(r.CodigoErro, QString(c.codigo));
        EXPECT_EQ(r.NumDoc, QStringLiteral("961"));
        EXPECT_EQ(r.CNPJEmissor, QStringLiteral("12345678000195"));
        if (c.tipo != edoc::TTipoRetorno::trErroAverbacao) {
            EXPECT_EQ(r.DataAverbacao, QStringLiteral("19/12/2026"));
            EXPECT_EQ(r.HoraAverbacao, QStringLiteral("10:15:30"));
        } else {
            EXPECT_EQ(r.DescCompletaErro, QStringLiteral("Valor da mercadoria não informado"));   // read as ISO-8859-1
            EXPECT_EQ(r.ValorEsperado, QStringLiteral("maior que zero"));
        }
        EXPECT_TRUE(r.XML.startsWith(QStringLiteral("<Resposta>"))) << r.XML.toStdString();
    }
    const auto chamadas = insurer.chamadas();
    ASSERT_EQ(chamadas.size(), 4);
    for (const auto& ch : chamadas) {
        EXPECT_EQ(ch.problema, QString());
        EXPECT_EQ(ch.usuario, QStringLiteral("transportes"));
        EXPECT_EQ(ch.senha, senhaSeguradora);
        EXPECT_EQ(ch.codatm, QStringLiteral("ATM-77"));
        EXPECT_EQ(ch.xml, kXmlCTe);   // "Ã" in ISO-8859-1, "≥" as a character reference
    }
    // chamadas gives the XML already decoded, so only the raw body can show that "≥", code point
    // 8805, travelled as a reference.
    EXPECT_TRUE(insurer.http().lastRequest().body.contains("&#8805;"));
}

// The first argument picks the document: 1 sends XML_CANCELAMENTO, 0 sends ARQUIVO_CTE. No answer
// is queued, so the peer's default applies, and an accepted cancellation also reads as trAverbado.
TEST_F(AverbacaoSeguro, CancellationSendsTheCancellationXml)
{
    EXPECT_EQ(edoc::AverbarSeguroCTe(1, 961).tipoRetorno, edoc::TTipoRetorno::trAverbado);
    ASSERT_EQ(insurer.chamadas().size(), 1);
    EXPECT_EQ(insurer.chamadas().first().xml, QStringLiteral("<procEventoCTe>cancelado</procEventoCTe>"));
}

// Each case breaks one condition with preparo and mends it with desfaz, so the next starts from a
// valid row. Only the insurer without web service has a result kind of its own; the other four
// give trNaoPossuiSeguradora.
TEST_F(AverbacaoSeguro, CTeWithoutAnEndorsableInsuranceIsNotSent)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        const char* desfaz;
        edoc::TTipoRetorno tipo;
    };
    const Caso casos[] = {
        {"insurer without web service", "UPDATE NORIX_FIS.CTE_SEGURO SET ID_SEGURADORA = 2 WHERE ID_CTE = 961",
         "UPDATE NORIX_FIS.CTE_SEGURO SET ID_SEGURADORA = 1 WHERE ID_CTE = 961", edoc::TTipoRetorno::trNaoUtilizaWebService},
        {"insured by the sender", "UPDATE NORIX_FIS.CTE_SEGURO SET RESPONSAVEL_SEGURO = 1 WHERE ID_CTE = 961",
         "UPDATE NORIX_FIS.CTE_SEGURO SET RESPONSAVEL_SEGURO = 4 WHERE ID_CTE = 961", edoc::TTipoRetorno::trNaoPossuiSeguradora},
        {"complementary CT-e", "UPDATE NORIX_FIS.CTE SET TIPO_CTE = 1 WHERE ID_CTE = 961",
         "UPDATE NORIX_FIS.CTE SET TIPO_CTE = 0 WHERE ID_CTE = 961", edoc::TTipoRetorno::trNaoPossuiSeguradora},
        {"endorsement cancelled", "UPDATE NORIX_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'C' WHERE ID_CTE = 961",
         "UPDATE NORIX_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = NULL WHERE ID_CTE = 961", edoc::TTipoRetorno::trNaoPossuiSeguradora},
        {"no insurance row", "DELETE FROM NORIX_FIS.CTE_SEGURO WHERE ID_CTE = 961",
         "INSERT INTO NORIX_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL_SEGURO, ID_SEGURADORA) VALUES (9611, 961, 4, 1)",
         edoc::TTipoRetorno::trNaoPossuiSeguradora},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(c.preparo);
        session_->commit();
        // EXPECT rather than ASSERT, since a mismatch must not skip desfaz and spoil the following
        // cases.
        EXPECT_EQ(edoc::AverbarSeguroCTe(0, 961).tipoRetorno, c.tipo);
        exec(c.desfaz);
        session_->commit();
    }
    EXPECT_EQ(insurer.chamadas().size(), 0);
}

TEST_F(AverbacaoSeguro, FailuresReachTheCaller)
{
    insurer.responder(SeguradoraPeer::Resposta::Falha);
    // A try block instead of EXPECT_THROW, because the message is examined too: it must carry the
    // insurer's text and must not contain the password.
    try {
        edoc::AverbarSeguroCTe(0, 961);
        ADD_FAILURE() << "a fault must raise";
    } catch (const std::exception& e) {
        const QString m = QString::fromUtf8(e.what());
        EXPECT_TRUE(m.contains(QStringLiteral("Usuário ou senha inválidos"))) << e.what();
        EXPECT_FALSE(m.contains(senhaSeguradora));
    }
    // The certificate must be trusted; the address must be https.
    qunsetenv("NORIX_AVERBACAO_CA");
    EXPECT_THROW(edoc::AverbarSeguroCTe(0, 961), std::exception);
    qputenv("NORIX_AVERBACAO_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(insurer.http().port()));
    EXPECT_THROW(edoc::AverbarSeguroCTe(0, 961), core::Exception);
    // Only the fault counts as a call; the other two attempts ended before the peer recorded one.
    EXPECT_EQ(insurer.chamadas().size(), 1);
}

TEST(AverbacaoRetorno, AnswersReadByKind)
{
    const QString prot = QStringLiteral("<PROTOCOLO><PROTOCOLONUMERO>P9</PROTOCOLONUMERO></PROTOCOLO>");
    // Both kinds present: endorsed.
    auto r = edoc::LeRetornoAverbacao("<R><TESTE><NUMDOC>1</NUMDOC>" + prot + "</TESTE><AVERBADO><NUMDOC>2</NUMDOC>" + prot
                                      + "</AVERBADO></R>");
    // AVERBADO wins although TESTE comes first in the text, and NumDoc 2 rather than 1 shows that
    // the fields are read from the winning element.
    EXPECT_EQ(r.tipoRetorno, edoc::TTipoRetorno::trAverbado);
    EXPECT_EQ(r.NumDoc, QStringLiteral("2"));
    EXPECT_EQ(r.ProtocoloAverbacao, QStringLiteral("P9"));
    EXPECT_EQ(r.HoraAverbacao, QString());   // a missing child reads empty
    // An error without detail: empty fields.
    r = edoc::LeRetornoAverbacao(QStringLiteral("<R><ERRO/></R>"));
    EXPECT_EQ(r.tipoRetorno, edoc::TTipoRetorno::trErroAverbacao);
    EXPECT_EQ(r.CodigoErro, QString());
    // Unreadable: the kind element deeper than the root's children, in another letter case, no XML,
    // a document type.
    for (const char* ruim : {"<R><X><AVERBADO/></X></R>", "<R><averbado/></R>", "AVERBADO", "",
                             "<!DOCTYPE R [<!ENTITY e \"x\">]><R><ERRO>&e;</ERRO></R>"}) {
        SCOPED_TRACE(ruim);
        EXPECT_THROW(edoc::LeRetornoAverbacao(QString::fromUtf8(ruim)), core::Exception);
    }
}

// The macro must expand to a quoted string, because it is joined to the suffix as adjacent
// literals.
TEST(AverbacaoRetorno, FuzzCorpusReplays)
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS_DIR "/insurer_answer/corpus"), fuzz::insurerAnswer);
}

} // namespace
