// The traceability sender against the stand-in of its outside library: each order's document as
// the library received it (golden files of the three branches), the rows it leaves, its failures
// (pending load, one notification), the library's checks, the link refusal and the role password.
#include "freight/monitoring/U_IntegracaoSafeTrace.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "server/Users.h"
#include "tests/freight/safetrace_fixture.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimeZone>

#include <ctime>

namespace {

using namespace U_IntegracaoSafeTrace;

QByteArray sha256(const QString& caminho)
{
    // The result is 64 lowercase hex characters, the form in which the tests give
    // NORIX_SAFETRACE_BIBLIOTECA_SHA256.
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

class SafeTrace : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        // The plant's clock: Brazil, three hours behind UTC.
        fusoAnterior_ = qgetenv("TZ");
        // In this notation a positive number lies west of Greenwich, so local time is UTC minus
        // three: the boxes' 14:05:30 is 17:05:30 UTC. tzset makes the C library take up the new
        // value.
        qputenv("TZ", "BRT3");
        tzset();
        // In place before the database and its users are created. SenhaDoPapelEmNenhumRegistro
        // changes it only afterwards, to get a password the role refuses.
        qputenv("NORIX_ROLE_PASSWORD", papel);
        qputenv("NORIX_SAFETRACE_BIBLIOTECA", NORIX_SAFETRACE_STANDIN);
        // The digest has to belong to the very file named in the line above, or the send fails
        // before the library is called.
        qputenv("NORIX_SAFETRACE_BIBLIOTECA_SHA256", sha256(QStringLiteral(NORIX_SAFETRACE_STANDIN)));
        qputenv("NORIX_SAFETRACE_STANDIN_PASTA", QFile::encodeName(pasta.path()));
        session_ = support::freshDatabase();
        server::replaceUsers(*session_, true);
        database_ = support::attachDataBase(*session_);
        // Company 70 is the one carga fills, and the user named here is the one the first test
        // expects in USUARIO_ENVIO and USUARIO_GERACAO.
        database_->Params.SetText(QStringLiteral("SERVER NAME=RASTREIO\nUSER NAME=NORIX_DEMO\nDEFAULT COMPANY=70\n"));
        remoto_ = std::make_unique<support::LinkedDatabase>(*session_, QStringLiteral("FRIGO71"));
        // The variable's name ends in the link's name and its value is the path of the file that
        // origem opens and fills.
        qputenv("NORIX_DBLINK_FRIGO71", QFile::encodeName(remoto_->path()));
        safetrace_fixture::origem(*remoto_);
        safetrace_fixture::carga(*session_);
        // The sender also works through a second connection, which cannot see rows this session
        // has not committed.
        session_->commit();
    }
    void TearDown() override
    {
        for (const char* n : {"NORIX_ROLE_PASSWORD", "NORIX_SAFETRACE_BIBLIOTECA", "NORIX_SAFETRACE_BIBLIOTECA_SHA256",
                              "NORIX_SAFETRACE_STANDIN_PASTA", "NORIX_DBLINK_FRIGO71"})
            qunsetenv(n);
        // Taken down in reverse order of creation: database_ and remoto_ were both built on
        // session_, so the session has to outlive them.
        database_.reset();
        remoto_.reset();
        session_.reset();
        // A null value means TZ was not set before the test, which is different from set but
        // empty; only then is it removed.
        if (fusoAnterior_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", fusoAnterior_);
        // Without this the C library could keep the Brazilian clock for the tests that run next in
        // the same process.
        tzset();
        gui::GuiTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& binds = {})
    {
        // Commits at once so that the change is visible to the sender's second connection. Use
        // session_ directly for a change that is to be rolled back.
        session_->execute(sql, binds);
        session_->commit();
    }
    QList<QVariantList> linhas(const QString& sql) { return support::rowsOf(*session_, sql); }
    // value(0) twice yields an invalid QVariant when the query finds no row, so an empty result
    // fails a comparison instead of going out of range.
    QVariant valor(const QString& sql) { return linhas(sql).value(0).value(0); }

    // What the library received in its n-th call.
    QByteArray recebido(int n, const char* parte) const
    {
        QFile f(pasta.filePath(QStringLiteral("chamada-%1-%2").arg(n).arg(QLatin1String(parte))));
        // A file that is not there reads as empty, so a call that did not happen fails the
        // comparison and the test goes on.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int chamadas() const
    {
        // Counts just the url file of each call, because a call leaves several files, such as
        // chamada-1-xml and chamada-1-senha.
        return int(QDir(pasta.path()).entryList({QStringLiteral("chamada-*-url")}).size());
    }
    void responde(const QByteArray& resposta, int chamada = 0)
    {
        // Number 0 stands for the plain file resposta, and 2 would give resposta-2. Opening for
        // writing empties an earlier file, so a later answer replaces the former one whole. With
        // no answer file at all, as in the first test, the sends succeed.
        QFile f(pasta.filePath(chamada ? QStringLiteral("resposta-%1").arg(chamada) : QStringLiteral("resposta")));
        f.open(QIODevice::WriteOnly);
        f.write(resposta);
    }
    // The message of the failure raised, empty when the send succeeded.
    QString envia(double romaneio = 7001)
    {
        QString xml;
        try {
            // The document's text is expected to come back empty whether the send succeeds or
            // fails, hence the check on both ways out. Only core::Exception is turned into a
            // result; another kind of exception fails the test.
            EnviaIntegracaoSafeTrace(xml, true, 70, romaneio);
        } catch (const core::Exception& e) {
            EXPECT_TRUE(xml.isEmpty());
            return e.message();
        }
        EXPECT_TRUE(xml.isEmpty());
        return {};
    }
    static QByteArray golden(const QString& nome)
    {
        QFile f(QStringLiteral(NORIX_TESTS_DIR "/freight/golden/") + nome);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        return f.readAll();
    }

    const QByteArray papel = "Papel-Secreto-77";
    // gtest builds a new fixture object for each test, so the folder starts empty and call numbers
    // from an earlier test cannot be mistaken for this one's.
    QTemporaryDir pasta;
    QByteArray fusoAnterior_;
    // Declared before database_ and remoto_, so that it is also destroyed after them should
    // TearDown not have reset them.
    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    std::unique_ptr<support::LinkedDatabase> remoto_;
};

// The load goes order by order: each order's document, as the library read it in Windows-1252,
// is that branch's golden file; the load and its orders end sent, and every answer was freed.
TEST_F(SafeTrace, CadaPedidoDaCargaChegaABibliotecaComoSeuArquivoDeReferencia)
{
    // Order 7104 has no boxes and is covered by the next test. Orders 7101, 7102, 7103 and 7105
    // remain, and the last belongs to a customer without traceability, which leaves three calls.
    exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO = 7104");
    ASSERT_EQ(envia(), QString());
    ASSERT_EQ(chamadas(), 3);
    // Calls follow the order numbers, not the branch letters: 7101 is branch a, 7102 branch c and
    // 7103 branch b.
    const struct {
        int chamada;
        const char* arquivo;
    } casos[] = {{1, "safetrace_ramo_a.xml"}, {2, "safetrace_ramo_c.xml"}, {3, "safetrace_ramo_b.xml"}};
    for (const auto& c : casos) {
        const QByteArray xml = recebido(c.chamada, "xml");
        // Latin-1 maps every byte to one character, so this compares byte for byte and still
        // prints readable text when it differs.
        EXPECT_EQ(QString::fromLatin1(xml), QString::fromLatin1(golden(QString::fromLatin1(c.arquivo)))) << c.arquivo;
        EXPECT_EQ(recebido(c.chamada, "url"), "https://rastreio.exemplo/ws");
        EXPECT_EQ(recebido(c.chamada, "usuario"), "rastreio");
        EXPECT_EQ(recebido(c.chamada, "senha"), "s3nh@");
    }
    // "Frigorífico" in Windows-1252: í is one byte.
    EXPECT_TRUE(recebido(1, "xml").contains("Frigor\xed" "fico Boa Carne Ltda"));
    QFile pendentes(pasta.filePath("pendentes"));
    ASSERT_TRUE(pendentes.open(QIODevice::ReadOnly));
    EXPECT_EQ(pendentes.readAll(), "0");
    // NVL2 reduces the send date to set or not set, since the moment itself changes with each run.
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_ROMANEIO, SITUACAO, ENVIADO_MANUAL, NVL2(DATA_ENVIO, 1, 0), USUARIO_ENVIO, "
                     "USUARIO_GERACAO FROM NORIX_VEN.SAFETRACE"),
              (QList<QVariantList>{{7001, "E", 0, 1, "NORIX_DEMO", "NORIX_DEMO"}}));
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, SITUACAO, ENVIADO_MANUAL FROM NORIX_VEN.SAFETRACE_PEDIDO ORDER BY 1"),
              (QList<QVariantList>{{"7101", "E", 0}, {"7102", "E", 0}, {"7103", "E", 0}}));
    // The load's row keeps the document of the order handled last: its pedidos element.
    const QString carga = valor("SELECT XML_REMESSA FROM NORIX_VEN.SAFETRACE").toString();
    EXPECT_TRUE(carga.startsWith("<?xml version=\"1.0\"?>\r\n<pedidos><pedido><tipoProteina>Bovino</tipoProteina>"
                                 "<numeroPedido>7103</numeroPedido>"))
        << carga.toStdString();
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM NORIX.NOTIFICACAO"), (QList<QVariantList>{{0}}));
}

// An order without boxes goes with empty lists and no protein type.
TEST_F(SafeTrace, PedidoSemCaixasVaiComListasVazias)
{
    // Moves the order to a load of its own, so that its document is the first and only call.
    exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 7002 WHERE SEQUENCIAL_PEDIDO = 7104");
    ASSERT_EQ(envia(7002), QString());
    // The plant's SIF is the company's 120 from EMPRESA, not the 1230 that lots and boxes carry.
    EXPECT_EQ(recebido(1, "xml"), "<?xml version=\"1.0\"?>\r\n<pedido><tipoProteina/><numeroPedido>7104</numeroPedido>"
                                  "<emailRetorno>qualidade@boacarne.com.br</emailRetorno><sifFrigorifico>120"
                                  "</sifFrigorifico><siglaWebService>SAFETRACE</siglaWebService><entradas/><caixas/>"
                                  "</pedido>\r\n");
}

// A failure leaves the load pending, its send date unset, and one notification naming the load;
// "falha" in any case and an empty answer are failures; orders before the failure stay sent.
TEST_F(SafeTrace, FalhaDeixaCargaPendenteEUmaNotificacao)
{
    // Leaves 7101 as the only order to be sent, so each pass makes at most one call and the
    // messages can name a fixed order.
    exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO IN (7102, 7103, 7104)");
    const struct {
        QByteArray resposta;
        bool semBiblioteca = false, hashErrado = false;
        // erro is the message raised to the caller, mensagem the text stored in the notification.
        // The first ends with the order number only when the library was called; the second ends
        // with the library's answer only when there was one.
        const char* erro;
        const char* mensagem;
    } casos[] = {
        {"Erro: falha na estrutura do XML", false, false,
         "Falha no envio do XML. Erro: Erro: falha na estrutura do XML Pedido: 7101",
         "Falha ao enviar o XML de Integração Safe Trace para o romanenio 7001.Erro: falha na estrutura do XML"},
        {"", false, false, "Falha no envio do XML. Erro: O WebService Safe Trace não respondeu. Pedido: 7101",
         "Falha ao enviar o XML de Integração Safe Trace para o romanenio 7001."},
        {"OK", true, false,
         "Falha no envio do XML. Erro: DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.",
         "Falha ao enviar o XML de Integração Safe Trace para o romanenio 7001."},
        {"OK", false, true,
         "Falha no envio do XML. Erro: DLLSafeTrace não confere com a assinatura configurada "
         "(NORIX_SAFETRACE_BIBLIOTECA_SHA256)! Por favor verifique.",
         "Falha ao enviar o XML de Integração Safe Trace para o romanenio 7001."},
    };
    for (const auto& c : casos) {
        exec("DELETE FROM NORIX.NOTIFICACAO");
        // Marks the load as sent again, so the P found afterwards must come from this pass's
        // failure. On the first pass there is no row yet and nothing changes. The checks expect
        // exactly one row each time, so a repeated send has to reuse the load's row.
        exec("UPDATE NORIX_VEN.SAFETRACE SET SITUACAO = 'E', DATA_ENVIO = NULL");
        responde(c.resposta);
        // Names a file in the temporary folder that does not exist there.
        if (c.semBiblioteca)
            qputenv("NORIX_SAFETRACE_BIBLIOTECA", QFile::encodeName(pasta.filePath("DLLSafeTrace.so")));
        // Has the length and alphabet of a real digest, so it is refused for not matching and not
        // for its form.
        if (c.hashErrado)
            qputenv("NORIX_SAFETRACE_BIBLIOTECA_SHA256", QByteArray(64, 'a'));
        // Files of earlier passes stay in the folder, so only the difference counts: the first two
        // passes add one call each, the last two none.
        const int antes = chamadas();
        EXPECT_EQ(envia(), QString::fromUtf8(c.erro));
        EXPECT_EQ(chamadas() - antes, c.semBiblioteca || c.hashErrado ? 0 : 1) << c.erro;
        EXPECT_EQ(linhas("SELECT SITUACAO, NVL2(DATA_ENVIO, 1, 0) FROM NORIX_VEN.SAFETRACE"), (QList<QVariantList>{{"P", 0}}))
            << c.erro;
        // CHAVE holds the id of the load's SAFETRACE row as text, which is why the expected value
        // goes through TO_CHAR.
        EXPECT_EQ(linhas("SELECT DESTINATARIO, ASSUNTO, MENSAGEM, TIPO, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA "
                         "FROM NORIX.NOTIFICACAO"),
                  (QList<QVariantList>{{"qualidade@boacarne.com.br", "Falha envio/estrutura Integração Safe Trace",
                                        QString::fromUtf8(c.mensagem), "E", 0, "NORIX_VEN.SAFETRACE",
                                        valor("SELECT TO_CHAR(ID_SAFETRACE) FROM NORIX_VEN.SAFETRACE"), 70}}))
            << c.erro;
        // Puts library and digest back together; left over, either change would make the next pass
        // fail for the wrong reason.
        qputenv("NORIX_SAFETRACE_BIBLIOTECA", NORIX_SAFETRACE_STANDIN);
        qputenv("NORIX_SAFETRACE_BIBLIOTECA_SHA256", sha256(QStringLiteral(NORIX_SAFETRACE_STANDIN)));
    }
}

// The company's own notification text, the load number put in wherever it is named.
TEST_F(SafeTrace, NotificacaoPeloModeloDaEmpresa)
{
    exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO IN (7102, 7103, 7104)");
    exec("INSERT INTO NORIX.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) "
         "VALUES (5, 'Rastreabilidade', 'erp@boacarne.com.br')");
    exec("INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) "
         "VALUES (9, 5, 'Carga sem rastreio', 'A carga <Sequencial_Romaneio> voltou: ')");
    // Completes the path from the company's settings to text 9 and from there to process 5, which
    // supplies the sender. The placeholder becomes 7001 and the library's answer is appended after
    // the text.
    exec("UPDATE NORIX_VEN.PARAMETROS SET ID_AUTO_TEXTO_SAFE_TRACE = 9");
    responde("FALHA: SIF desconhecido");
    EXPECT_FALSE(envia().isEmpty());
    EXPECT_EQ(linhas("SELECT ID_PROCESSO_NOTIFICACAO, REMETENTE, ASSUNTO, MENSAGEM FROM NORIX.NOTIFICACAO"),
              (QList<QVariantList>{{5, "erp@boacarne.com.br", "Carga sem rastreio", "A carga 7001 voltou: FALHA: SIF desconhecido"}}));
}

// Without its settings the company sends nothing, and tells which one is missing.
TEST_F(SafeTrace, ParametrosAusentesNaoEnviamNada)
{
    const struct {
        const char* coluna;
        const char* mensagem;
    } casos[] = {
        {"URL_SAFE_TRACE", "URL do webservice não está parametrizado!"},
        {"USUARIO_SAFE_TRACE", "O Usuário do webservice não está parametrizado!"},
        {"SENHA_SAFE_TRACE", "A Senha do webservice não está parametrizado!"},
        {"DESTINATARIO_SAFE_TRACE",
         "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"},
    };
    for (const auto& c : casos) {
        // Not committed, unlike exec, so that the rollback below restores the column and each pass
        // lacks exactly one setting. The expected message appears all the same, so the settings
        // have to be read through this session.
        session_->execute(QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET %1 = NULL").arg(QLatin1String(c.coluna)));
        EXPECT_EQ(envia(), QString::fromUtf8(c.mensagem));
        session_->rollback();
    }
    // Switching the integration off is not an error: the send returns without a message and leaves
    // no trace.
    exec("UPDATE NORIX_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 0");
    EXPECT_EQ(envia(), QString());
    EXPECT_EQ(chamadas(), 0);
    // Counts cannot be negative, so a sum of zero proves both tables empty.
    EXPECT_EQ(linhas("SELECT (SELECT COUNT(*) FROM NORIX_VEN.SAFETRACE) + (SELECT COUNT(*) FROM NORIX.NOTIFICACAO) FROM DUAL"),
              (QList<QVariantList>{{0}}));
}

// The origin plant's link goes into the statement's text: a name the installation does not
// configure, or anything that is not a plain name, fails the order before its entries are read.
TEST_F(SafeTrace, LinkNaoConfiguradoRecusado)
{
    // Leaves order 7103, the one whose quarter came from another plant and therefore needs the
    // link.
    exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO IN (7101, 7102, 7104)");
    // The first is a plain name with no NORIX_DBLINK_ variable of its own. The second begins with
    // the configured FRIGO71 and goes on with more SQL, so comparing only the beginning would let
    // it through.
    for (const char* link : {"OUTRO", "FRIGO71 RA, NORIX.USUARIO"}) {
        exec("UPDATE NORIX.UNIDADE SET DBLINK = :1", {link});
        EXPECT_EQ(envia(), QStringLiteral("Falha no envio do XML. Erro: Erro na geração dos dados de Integração Safe Trace: "
                                          "O link de banco de dados \"%1\" da unidade de origem não está configurado!")
                               .arg(QLatin1String(link)));
    }
    EXPECT_EQ(chamadas(), 0);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM NORIX_VEN.SAFETRACE_PEDIDO"), (QList<QVariantList>{{0}}));
    // One notification per pass. The key is 0 because the failure comes before the load has a
    // SAFETRACE row to name.
    EXPECT_EQ(linhas("SELECT COUNT(*), MAX(CHAVE) FROM NORIX.NOTIFICACAO"), (QList<QVariantList>{{2, "0"}}));
}

// The role's password opens the second connection and appears nowhere: not in what the library
// received, the stored rows, the notification or the failure, even when the role refuses it.
TEST_F(SafeTrace, SenhaDoPapelEmNenhumRegistro)
{
    exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO IN (7102, 7103, 7104)");
    responde("FALHA geral");
    QStringList textos{envia()};
    // The first send reached the library with the right password. From here the role refuses the
    // connection, so the second send has to fail earlier and the number of calls stays at one.
    qputenv("NORIX_ROLE_PASSWORD", "Outra-Senha-Errada-99");
    textos << envia();
    EXPECT_EQ(chamadas(), 1);
    for (const QVariantList& l : linhas("SELECT MENSAGEM FROM NORIX.NOTIFICACAO UNION ALL SELECT XML_REMESSA FROM NORIX_VEN.SAFETRACE "
                                        "UNION ALL SELECT XML_REMESSA FROM NORIX_VEN.SAFETRACE_PEDIDO"))
        textos << l.value(0).toString();
    for (const QString& arquivo : QDir(pasta.path()).entryList(QDir::Files)) {
        QFile f(pasta.filePath(arquivo));
        f.open(QIODevice::ReadOnly);
        textos << QString::fromLatin1(f.readAll());
    }
    // Entry 1 is the second send's message, as the list was filled in that order. If that send had
    // succeeded, the search below would prove nothing about a refused password.
    EXPECT_TRUE(textos.value(1).startsWith("Falha no envio do XML. Erro: ")) << textos.value(1).toStdString();
    for (const QString& t : textos) {
        EXPECT_FALSE(t.contains(QString::fromLatin1(papel))) << t.toStdString();
        EXPECT_FALSE(t.contains("Outra-Senha-Errada-99")) << t.toStdString();
    }
}

// Needs no fixture, since these functions are called with plain values and neither database nor
// library takes part.
TEST(SafeTraceFormatos, PesoExatoEDataEmUTC)
{
    const struct {
        // Weights come as whole thousandths, so 1234500 is 1,234.500 exactly, with no binary
        // fraction to round. The largest case does not fit in 32 bits.
        qint64 milesimos;
        const char* texto;
    } pesos[] = {{18250, "18.250"}, {1234500, "1,234.500"}, {10000000, "10,000.000"}, {0, "0.000"},
                 {123456789012, "123,456,789.012"}};
    for (const auto& p : pesos)
        EXPECT_EQ(FormataPeso(p.milesimos), QString::fromLatin1(p.texto));
    // Starts from UTC and passes through the machine's own local time, so the expected text is the
    // same in any time zone, even though SetUp's clock is not in force here.
    const QDateTime utc(QDate(2026, 12, 10), QTime(2, 30), Qt::UTC);
    EXPECT_EQ(DataUTC(utc.toLocalTime()), "2026-12-10 02:30:00 UTC");
    EXPECT_EQ(LeRespostaSafeTrace("Recebido com sucesso").falha, false);
    // The byte e1 is á in Windows-1252; read as UTF-8 it would be invalid, so this checks the
    // decoding as well as the text.
    EXPECT_EQ(LeRespostaSafeTrace("Falha: xml inv\xe1lido").texto, QString::fromUtf8("Falha: xml inválido"));
    // The word counts in any mix of case and with text after it, and an answer that is empty or
    // only white space is a failure too.
    for (const char* falha : {"FALHA", "falha", "FaLhA de rede", "", "  \r\n"})
        EXPECT_TRUE(LeRespostaSafeTrace(falha).falha) << falha;
}

} // namespace
