// The boleto-registration service client against its local peer (https, the test identity): the
// JSON bodies in the map's order, refusals per title, the PDF rendered and stored, the batch print,
// and a run of the issue window over an account that registers its boletos.
#include "boletos/UDeDadosParaJSON.h"
#include "boletos/U_PlugBoleto.h"
#include "framework/Componentes.h"
#include "tests/boletos/emissao_fixture.h"
#include "tests/support/Pdf.h"
#include "tests/support/net/RegistroBoletoPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Drives the registration client and the issue window against an in-process https peer that checks
// nothing by itself in these assertions but records the requests and can be told to refuse, fail
// or delay one. SetUp points the client at the peer through environment variables and marks
// account 30 for registration. Some tests hand an open title query straight to the client, others
// go through the window, and the results are read from the database, the log lines, the peer's
// records and the text of the PDFs. Titles are sent in id order, which is what makes the peer's
// ids predictable.
const char* const Token = "7d1e0b64a58c2f9e3b7a60d4c185e2f9";
const char* const Cnpj = "12345678000195";

// The peer is built before SetUp runs, so its address is known when the environment is filled. The
// temporary folder lives as long as the test object, which keeps the certificate file readable for
// each request of the test.
class RegistroTest : public emissao::EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        // The client is given the authorities as a file path, so the test certificates are written
        // out first; closing the file flushes them before a connection needs them.
        QFile ca(autoridades.filePath("ca.pem"));
        ca.open(QIODevice::WriteOnly);
        for (const QSslCertificate& c : support::testCaCertificates())
            ca.write(c.toPem());
        ca.close();
        qputenv("NORIX_BOLETO_REGISTRO_URL", peer.url().toUtf8());
        qputenv("NORIX_BOLETO_REGISTRO_TOKEN", Token);
        qputenv("NORIX_BOLETO_REGISTRO_CNPJ", Cnpj);
        qputenv("NORIX_BOLETO_REGISTRO_CA", QFile::encodeName(ca.fileName()));
        // With account 30 set to 'PA', the titles of bank 341 go to the service. The title of bank
        // 237 in the issue run is still drawn locally and gets no integration id.
        exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PA' WHERE SEQUENCIAL_CONTA_CORRENTE = 30");
        // Three sentences, which the body carries as TituloMensagem01 to TituloMensagem03. The
        // last one has no full stop and must still come out as a message.
        exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1, OBSERVACAO_BOLETO = :O WHERE SEQUENCIAL_CONTA_CORRENTE = 30",
             {"Após o vencimento cobrar R$ <valor_multa> de multa. Não receber após 30 dias do vencimento. Protesto em 10 dias"});
        session_->commit();
    }
    // Environment variables belong to the whole process: left set, they would point later tests at
    // a peer that no longer exists.
    void TearDown() override
    {
        for (const char* s : {"NORIX_BOLETO_REGISTRO_URL", "NORIX_BOLETO_REGISTRO_TOKEN", "NORIX_BOLETO_REGISTRO_CNPJ",
                              "NORIX_BOLETO_REGISTRO_CA"})
            qunsetenv(s);
        EmissaoTest::TearDown();
    }
    // Supplies the columns the client reads, with account 30 as a constant column. Sorting by
    // title id fixes the order of the requests, on which the numbered refusals and failures of the
    // peer depend. The caller owns the query, and it has to be opened again to see ids written
    // after Open.
    core::Owned<db::TQuery> titulos()
    {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, "Q_Titulos", "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO_BANCO, "
                                                                 "T.NUMERO_TITULO, T.VALOR, 30 SEQ_CONTA_CORRENTE_DEFAULT, T.CODIGO_BANCO, "
                                                                 "T.ID_INTEGRACAO_PLUGBOLETO FROM NORIX_FIN.TITULO_RECEBER T ORDER BY 1"));
        q->Open();
        return q;
    }
    QTemporaryDir autoridades;
    support::RegistroBoletoPeer peer{Token, Cnpj};
};

TEST_F(RegistroTest, ARefusedTitleIsReportedAndTheOthersAreRegistered)
{
    // Title 4002, for example, gets the amount 200 and the nosso número 102, so a log line can be
    // traced to its title.
    for (int t : {4001, 4002, 4003}) {
        titulo(t, 341, 100 * (t - 4000));
        exec("UPDATE NORIX_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :N WHERE SEQUENCIAL_TITULO_RECEBER = :T",
             {QString::number(t - 3900), t});
    }
    session_->commit();
    // Refuses the second registration request, which is title 4002 because the query is sorted by
    // id.
    peer.recusaRegistro(2, 403);
    QStringList log;
    auto q = titulos();
    // The colour is folded into the text as a prefix so that one list checks both. The result, 2,
    // counts the registered titles and leaves out the refused one.
    EXPECT_EQ(boletos::IncluirBoletosPlugBoleto(*q, nullptr, [&](const QString& t, ui::TColor c) {
                  log << (c == ui::clRed ? "R " : "G ") + t;
              }),
              2);
    // The refused title comes first although it was sent second: errors are reported ahead of
    // successes.
    EXPECT_EQ(log, QStringList({"R Boleto com título nosso número 102 não foi incluído. ",
                                "R Número do Banco, Conta e/ou Dígito Verificador Inválidos. ",
                                "G Boleto com título nosso número 101 foi incluído.",
                                "G Boleto com título nosso número 103 foi incluído."}));
    // The third title receives PB3, not PB2, since the peer's ids follow the request number. The
    // refused title keeps both columns null, so nothing marks it as registered.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, ID_INTEGRACAO_PLUGBOLETO, TIPO_REMESSA FROM NORIX_FIN.TITULO_RECEBER ORDER BY 1"),
              QList<QVariantList>({{4001, "PB1", "PA"}, {4002, QVariant(), QVariant()}, {4003, "PB3", "PA"}}));
    // Every request carries the token and the company, over https.
    for (const support::PeerRequest& r : peer.http().requests()) {
        EXPECT_EQ(r.header("token-sh"), Token);
        EXPECT_EQ(r.header("cnpj-sh"), Cnpj);
        EXPECT_EQ(r.header("cnpj-cedente"), Cnpj);
    }
    EXPECT_EQ(peer.http().url().scheme(), "https");
}

TEST_F(RegistroTest, BodyKeepsTheMapsOrderDefaultsAndSentences)
{
    titulo(4101, 341, 1520.37, "NF 4521/1 Á");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '777', MULTA = 2");
    session_->commit();
    auto q = titulos();
    // The sentences come from a callback. Its text holds two placeholders and an amount with a
    // point inside, to show that a point within a number does not end a sentence.
    const QByteArray corpo = boletos::MontarJSONBoletos(*q, boletos::MapaBoletos(), [] {
        return QStringLiteral("Após o vencimento cobrar R$ <valor_multa> de multa. Abatimento de R$ 1.234,50 concedido. "
                              "Código <codigo cliente>");
    });
    const QJsonDocument d = QJsonDocument::fromJson(corpo);
    ASSERT_TRUE(d.isArray()) << corpo.toStdString();
    // Keys in the map's order, the sentences after them.
    QStringList chaves;
    for (const boletos::TDeDadosParaJSON& e : boletos::MapaBoletos())
        chaves << e.FNomeColunaAPI;
    chaves << "TituloMensagem01" << "TituloMensagem02" << "TituloMensagem03";
    // The order is checked in the raw bytes because QJsonObject sorts its keys and would hide it.
    // Each key must start after the one before it; a missing key gives -1 and fails as well.
    qsizetype anterior = -1;
    for (const QString& c : chaves) {
        const qsizetype onde = corpo.indexOf("\"" + c.toUtf8() + "\":");
        EXPECT_GT(onde, anterior) << c.toStdString();
        anterior = onde;
    }
    const QJsonObject o = d.array().first().toObject();
    // Equal sizes together with the contains checks below prove that the body has exactly the
    // expected keys, with no extra one.
    EXPECT_EQ(o.size(), chaves.size());
    for (const QString& c : chaves)
        EXPECT_TRUE(o.contains(c)) << c.toStdString();
    // Amounts travel as text with a decimal comma: 1520.37 becomes "1.520,37".
    EXPECT_EQ(o.value("TituloValor").toString(), "1.520,37");
    EXPECT_EQ(o.value("TituloNossoNumero").toString(), "777");
    // The accent is folded but the case is kept, unlike AjustarTexto, which gives upper case.
    EXPECT_EQ(o.value("TituloNumeroDocumento").toString(), "NF 4521/1 A");
    // A missing phone is sent as an empty string; the key stays in the body.
    EXPECT_EQ(o.value("SacadoTelefone").toString(), "");
    EXPECT_EQ(o.value("CedenteContaCodigoBanco").toString(), "341");
    EXPECT_EQ(o.value("TituloMensagem01").toString(), "Apos o vencimento cobrar R$ 0,00 de multa.");
    EXPECT_EQ(o.value("TituloMensagem02").toString(), "Abatimento de R$ 1.234,50 concedido.");
    EXPECT_EQ(o.value("TituloMensagem03").toString(), "Codigo 10");
    EXPECT_FALSE(o.contains("TituloMensagem04"));
    // A print request: its kind, then the ids in order.
    EXPECT_EQ(boletos::MontarJSONImpressao(q.get(), boletos::MapaImpressao(), {"PB1", "PB\"2"}),
              "{\"TipoImpressao\":0,\"Boletos\":[\"PB1\",\"PB2\"]}");
}

TEST_F(RegistroTest, EmptySuccessIsAnErrorLineWithTheServicesFields)
{
    titulo(4201, 341, 100);
    peer.falhaRegistro(1, R"({"CedenteContaNumero":"obrigatório","SacadoNome":"inválido \u00e9"})");
    QStringList erros, sucessos;
    auto q = titulos();
    EXPECT_FALSE(boletos::IncluirBoletoAtual(*q, QString(), erros, sucessos));
    // The service's fields follow the prefix in their order, with their quotes and without the
    // outer braces.
    EXPECT_EQ(erros, QStringList({"Ocorreu um erro:\"CedenteContaNumero\":\"obrigatório\",\"SacadoNome\":\"inválido é\""}));
    EXPECT_TRUE(sucessos.isEmpty());
}

TEST_F(RegistroTest, IssueRunRegistersAtTheServiceAndStoresItsPdf)
{
    titulo(4301, 237, 150);
    titulo(4302, 341, 250);
    titulo(4303, 341, 350);
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(gera({4301, 4302, 4303}));
    // The file name shows where each boleto came from: "Tit" for the local drawing, "pb_" for the
    // service's PDF. Title 4301 made no request, so the ids start with 4302.
    EXPECT_EQ(rows("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_INTEGRACAO_PLUGBOLETO, B.ORIGEM, B.VALOR_BOLETO, B.JUSTIFICATIVA, "
                   "SUBSTR(B.NOME_ARQUIVO, 1, 3) FROM NORIX_FIN.TITULO_RECEBER T JOIN NORIX_FIN.TITULO_RECEBER_BOLETO B "
                   "ON B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER ORDER BY 1"),
              QList<QVariantList>({{4301, QVariant(), "M", 150, "Pedido do cliente", "Tit"},
                                   {4302, "PB1", "M", 250, "Pedido do cliente", "pb_"},
                                   {4303, "PB2", "M", 350, "Pedido do cliente", "pb_"}}));
    // The registered boleto carries the nosso número just given and the account's sentences.
    const QJsonObject registrado = QJsonDocument::fromJson(peer.registrados().value(0)).object();
    EXPECT_EQ(registrado.value("TituloNossoNumero").toString(), "1");
    EXPECT_EQ(registrado.value("TituloMensagem02").toString(), "Nao receber apos 30 dias do vencimento.");
    EXPECT_EQ(registrado.value("TituloMensagem03").toString(), "Protesto em 10 dias");
    const QString unido = support::textoDoPdf(janela().ArquivoUnido());
    EXPECT_TRUE(unido.contains("Boleto registrado PB1")) << unido.toStdString();
    EXPECT_TRUE(unido.contains("Boleto registrado PB2"));
    EXPECT_TRUE(unido.contains("MERCADO BOA VISTA LTDA"));
}

TEST_F(RegistroTest, AFailedBoletoIsReportedAndTheRunGoesOn)
{
    titulo(4401, 341, 100);
    titulo(4402, 341, 200);
    // Registration of PB1 succeeds and its printing fails, so title 4401 has an id at the service
    // but no stored boleto.
    peer.falhaImpressao("PB1", "Conta do beneficiário bloqueada");
    user.expectMessage("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título. Conta do beneficiário bloqueada");
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_FALSE(gera({4401, 4402}));
    // The false result does not mean that nothing was done: the second title was still printed and
    // stored.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER_BOLETO"), QList<QVariantList>({{4402}}));
    // A refused registration from the receivables screens is raised for the title.
    peer.recusaRegistro(3, 400);
    janela().ImpressaoBoletoPelaTelaTituloReceber = true;
    titulo(4403, 341, 300);
    // Caught by hand because the message matters too: it names the number 3, which follows the
    // numbers given to the two earlier titles.
    try {
        gera({4403});
        ADD_FAILURE() << "no exception";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), "Boleto com o título nosso número 3 não foi incluído. Verifique os campos Cedente Conta Número, "
                               "Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. ");
    }
}

// A registration whose answer never came (the service kept it, the answer came after the time-out)
// leaves the title's number pending; the next run asks the service for that number and takes the
// boleto it holds instead of registering a second one under a new number.
TEST_F(RegistroTest, ALostRegistrationAnswerIsAskedForBeforeRegisteringAgain)
{
    titulo(4601, 341, 480);
    // The answer is held for 3000 ms while the client waits 400 ms, so the peer has registered the
    // boleto by the time the client gives up.
    peer.atrasaRespostaRegistro(1, 3000);
    qputenv("NORIX_HTTP_TIMEOUT_MS", "400");
    EXPECT_THROW(gera({4601}), std::exception);
    // The second run must work with the normal time-out. EXPECT_THROW lets the test continue on
    // failure, so this line is reached either way.
    qunsetenv("NORIX_HTTP_TIMEOUT_MS");
    ASSERT_EQ(peer.idsRegistrados(), QStringList{"PB1"});
    const QString pendente = QStringLiteral("SELECT NUMERO_TITULO_BANCO, NOSSO_NUMERO_REGISTRO_PENDENTE, ID_INTEGRACAO_PLUGBOLETO "
                                            "FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 4601");
    // The number was saved before the answer was known: "1" is both the title's number and the
    // pending one, and the id is still null. This state lets the next run ask about that number.
    EXPECT_EQ(rows(pendente), QList<QVariantList>({{"1", "1", QVariant()}}));
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(gera({4601}));
    EXPECT_EQ(peer.idsRegistrados(), QStringList{"PB1"});
    // The same number is kept, the id is filled in and the pending mark is cleared, so a later run
    // has nothing left to ask about.
    EXPECT_EQ(rows(pendente), QList<QVariantList>({{"1", QVariant(), "PB1"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 4601"),
              QList<QVariantList>({{1}}));
    EXPECT_TRUE(support::textoDoPdf(janela().ArquivoUnido()).contains("Boleto registrado PB1"));
    // Drawn again, the registered boleto is not registered a second time.
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(gera({4601}));
    EXPECT_EQ(peer.idsRegistrados(), QStringList{"PB1"});
}

TEST_F(RegistroTest, BatchPrintAndTheAddressesItRefuses)
{
    titulo(4501, 341, 100);
    titulo(4502, 341, 200);
    auto q = titulos();
    ASSERT_EQ(boletos::IncluirBoletosPlugBoleto(*q, nullptr, nullptr), 2);
    QTemporaryDir pasta;
    // Opened again because the first query was read before the registrations wrote the ids that
    // the print request needs.
    q = titulos();
    user.expectOpenDocumentContaining("QUORVANEPlugBoleto.pdf");
    const QString lote = boletos::SolicitarImpressaoBoletos(*q, "Open", nullptr, pasta.path());
    EXPECT_EQ(lote, QDir(pasta.path()).filePath("QUORVANEPlugBoleto.pdf"));
    const QString texto = support::textoDoPdf(lote);
    EXPECT_TRUE(texto.contains("Boleto registrado PB1") && texto.contains("Boleto registrado PB2")) << texto.toStdString();
    // The token never goes to an address that is not verified.
    qputenv("NORIX_BOLETO_REGISTRO_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(peer.http().port()));
    const int antes = peer.http().requestCount();
    EXPECT_THROW(boletos::IncluirBoletosPlugBoleto(*q, nullptr, nullptr), core::Exception);
    EXPECT_EQ(peer.http().requestCount(), antes);
}

} // namespace
