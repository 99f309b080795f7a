// The host stand-in's own work: the demo database and the hand-over rows it leaves for DBSync.
#include "host/DemoDatabase.h"
#include "host/PluginHost.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "platform/data/TDatabase.h"
#include "platform/data/Connection.h"
#include "server/Session.h"
#include "tests/support/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

TEST(HostDemoDatabase, IsCreatedOnceWithItsRows)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("sub/demo.db");
    int companies = 0;
    {
        auto session = host::openDemoDatabase(file);
        companies = session->selectValue("SELECT COUNT(*) FROM NORIX_FIS.EMPRESA").toInt();
        EXPECT_GE(companies, 2);
        EXPECT_EQ(session->selectValue("SELECT RAZAO_SOCIAL FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").toString(),
                  "Comercial Exemplo Ltda");
        EXPECT_EQ(session->selectValue("SELECT COUNT(*) FROM NORIX_RH.FUNCIONARIO WHERE USERNAME = USER").toInt(), 1);
        // The demo's master database of the orders, beside it, through the link MASTER.
        EXPECT_EQ(host::demoMasterDatabase(file), folder.filePath("sub/demo-master.db"));
        EXPECT_EQ(session->selectValue("SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO_LOTE@MASTER L, "
                                       "NORIX_VEN.ITEM_PEDIDO@MASTER I WHERE I.SEQUENCIAL_ITEM_PEDIDO = "
                                       "L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = 6001").toInt(), 2);
        // The NF-e text files of the prints go to a folder beside it.
        EXPECT_EQ(session->selectValue("SELECT PASTA_DESTINO_NFE FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1").toString(),
                  folder.filePath("sub/demo-nfe"));
        EXPECT_TRUE(QFileInfo(folder.filePath("sub/demo-nfe")).isDir());
        // Every demo note names the supplier its return goes back to, as the list does.
        EXPECT_EQ(session->selectValue("SELECT COUNT(*) FROM NORIX_NFE.NOTA_FISCAL F, NORIX_MAT.NOTA_SAIDA S, "
                                       "NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.FORNECEDOR R "
                                       "WHERE S.ID_NOTA_FISCAL = F.ID_NOTA_FISCAL AND D.SEQUENCIAL_NOTA_SAIDA = "
                                       "S.SEQUENCIAL_NOTA_SAIDA AND R.CODIGO_FORNECEDOR = D.CODIGO_FORNECEDOR "
                                       "AND NVL(F.NOME_DESTINATARIO, '-') <> R.RAZAO_SOCIAL").toInt(),
                  0);
        EXPECT_EQ(session->selectValue("SELECT NOME_DEST || '|' || MUNICIPIO_DEST FROM NORIX_NFE.NOTA_FISCAL "
                                       "WHERE ID_NOTA_FISCAL = 9003").toString(),
                  "Lubrificantes do Vale S.A.|CAMPINAS");
    }
    // Opening it again keeps what is there, without loading the demo rows twice.
    auto again = host::openDemoDatabase(file);
    EXPECT_EQ(again->selectValue("SELECT COUNT(*) FROM NORIX_FIS.EMPRESA").toInt(), companies);
}

// An invoice of the demo billed under its payment condition "30/60 dias" gets two titles, whose
// terms end 30 and 60 days after it, that add up to it.
TEST(HostDemoDatabase, TheThirtySixtyDaysConditionBillsTwoInstalments)
{
    QTemporaryDir folder;
    auto session = host::openDemoDatabase(folder.filePath("demo.db"));
    const QVariant nota = session->selectValue(
        "SELECT MIN(N.SEQUENCIAL_NOTA_SAIDA) FROM NORIX_MAT.NOTA_SAIDA N WHERE N.VALOR_TOTAL > 0 AND N.DATA_EMISSAO IS NOT NULL "
        "AND NOT EXISTS "
        "(SELECT 1 FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R WHERE R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA)");
    ASSERT_FALSE(nota.isNull());
    session->execute("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CONDICAO_PAGAMENTO = (SELECT SEQUENCIAL_CONDICAO_PAGAMENTO "
                     "FROM NORIX_VEN.CONDICAO_PAGAMENTO WHERE DESCRICAO = '30/60 dias') WHERE SEQUENCIAL_NOTA_SAIDA = :N",
                     {nota});
    session->execute("BEGIN NORIX_MAT.PKG_NOTA_SAIDA.GERAR_TITULO_NOTA_SAIDA_AVULSA(:N); END;", {nota});
    const auto titulos = support::rowsOf(*session, "SELECT T.DATA_VENCIMENTO_ORIGINAL - N.DATA_EMISSAO, T.VALOR FROM NORIX_FIN.TITULO_RECEBER T "
                                                   "JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = "
                                                   "T.SEQUENCIAL_TITULO_RECEBER JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = "
                                                   "R.SEQUENCIAL_NOTA_SAIDA WHERE N.SEQUENCIAL_NOTA_SAIDA = :N ORDER BY 1",
                                         {nota});
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_EQ(titulos[0][0].toInt(), 30);
    EXPECT_EQ(titulos[1][0].toInt(), 60);
    EXPECT_DOUBLE_EQ(titulos[0][1].toDouble() + titulos[1][1].toDouble(),
                     session->selectValue("SELECT VALOR_TOTAL FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :N", {nota})
                         .toDouble());
}

// Demo databases are copies of one kept image, but each takes the role password the installation
// has when it is created, never one kept with the image.
TEST(HostDemoDatabase, EachNewFileTakesTheRolePasswordOfItsTime)
{
    const QByteArray outside = qgetenv("NORIX_ROLE_PASSWORD");
    QTemporaryDir folder;
    struct Case { const char* file; const char* password; };
    const Case cases[] = {{"a.db", "PrimeiraSenha1"}, {"b.db", "SegundaSenha2"}};
    for (const Case& c : cases) {
        qputenv("NORIX_ROLE_PASSWORD", c.password);
        host::openDemoDatabase(folder.filePath(c.file));
    }
    if (outside.isNull())
        qunsetenv("NORIX_ROLE_PASSWORD");
    else
        qputenv("NORIX_ROLE_PASSWORD", outside);
    for (const Case& c : cases) {
        auto session = host::openDemoDatabase(folder.filePath(c.file));
        EXPECT_EQ(session->selectValue("SELECT RAZAO_SOCIAL FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").toString(),
                  "Comercial Exemplo Ltda");
        for (const Case& tried : cases) {
            const QString statement = QStringLiteral("SET ROLE NORIX_USER IDENTIFIED BY %1").arg(tried.password);
            if (&tried == &c) {
                EXPECT_NO_THROW(session->execute(statement)) << c.file;
                continue;
            }
            try {
                session->execute(statement);
                ADD_FAILURE() << c.file << " opened with " << tried.password;
            } catch (const server::OracleError& e) {
                EXPECT_EQ(e.code(), 1979) << c.file;
            }
        }
    }
}

// A demo run on an installation without the role password lends one of its own: a second login
// (the REST connector's) takes the role while the run lives; the files never hold the password,
// and once the run ends it opens nothing. An installation's own password is left as it is.
TEST(HostDemoDatabase, ARunWithoutTheRolePasswordLendsOneToSecondLogins)
{
    const QByteArray outside = qgetenv("NORIX_ROLE_PASSWORD");
    qunsetenv("NORIX_ROLE_PASSWORD");
    QTemporaryDir folder;
    const QString file = folder.filePath("demo.db");
    auto session = host::openDemoDatabase(file);
    QByteArray password;
    {
        const auto papel = host::lendDemoRolePassword(*session);
        ASSERT_TRUE(papel);
        password = core::InstallationSetting(QStringLiteral("NORIX_ROLE_PASSWORD")).toUtf8();
        EXPECT_GE(password.size(), 32);
        db::TDatabase second;
        second.LoginPrompt = false;
        second.Params.SetText(QStringLiteral("SERVER NAME=") + file + QStringLiteral("\nUSER NAME=NORIX_DEMO\n"));
        second.AfterConnect = [](db::TDatabase& c) { U_NORIX::AtivaPapelSessao(c); };
        EXPECT_NO_THROW(second.Open());
        EXPECT_TRUE(second.Connected());
        second.Close();
    }
    EXPECT_TRUE(qgetenv("NORIX_ROLE_PASSWORD").isEmpty());
    try {
        session->execute(QStringLiteral("SET ROLE NORIX_USER IDENTIFIED BY \"") + QString::fromUtf8(password) + u'"');
        ADD_FAILURE() << "the run's password still opens the role";
    } catch (const server::OracleError& e) {
        EXPECT_EQ(e.code(), 1979);
    }
    session.reset();
    for (const QFileInfo& f : QDir(folder.path()).entryInfoList(QDir::Files)) {
        QFile bytes(f.filePath());
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        EXPECT_FALSE(bytes.readAll().contains(password)) << f.fileName().toStdString();
    }

    qputenv("NORIX_ROLE_PASSWORD", "SenhaDaInstalacao1");
    auto installed = host::openDemoDatabase(file);
    EXPECT_FALSE(host::lendDemoRolePassword(*installed));
    EXPECT_EQ(qgetenv("NORIX_ROLE_PASSWORD"), "SenhaDaInstalacao1");
    if (outside.isNull())
        qunsetenv("NORIX_ROLE_PASSWORD");
    else
        qputenv("NORIX_ROLE_PASSWORD", outside);
}

// Four hosts started together on one new demo file, twenty times over: every one opens and lends
// its own role password, a second login of each takes the role while all four run, and once they
// have ended no run's password opens it any more. Each commit holds the file through its syncs,
// which a disk busy with other programs can stretch past the installation's usual wait: what is
// tried here is that none is refused for good, so the wait is long enough for any disk.
TEST(HostDemoDatabase, FourHostsStartedTogetherAllOpenAndKeepTheirRole)
{
    constexpr int kHosts = 4;
    const QByteArray installationWait = qgetenv("NORIX_BUSY_TIMEOUT_MS");
    qputenv("NORIX_BUSY_TIMEOUT_MS", "120000");
    const auto restoreWait = qScopeGuard([&] {
        if (installationWait.isNull())
            qunsetenv("NORIX_BUSY_TIMEOUT_MS");
        else
            qputenv("NORIX_BUSY_TIMEOUT_MS", installationWait);
    });
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir folder;
        const QString file = folder.filePath("demo.db");
        const auto passwordOf = [&](int h) { return QStringLiteral("Senha%1Rodada%2").arg(h).arg(round); };
        std::latch start(kHosts), lent(kHosts), checked(kHosts);
        std::array<QString, kHosts> failures;
        std::vector<std::thread> hosts;
        for (int h = 0; h < kHosts; ++h)
            hosts.emplace_back([&, h] {
                std::unique_ptr<server::Session> session;
                std::unique_ptr<host::DemoRolePassword> role;
                const auto failed = [&](const char* step, const std::exception& e) {
                    failures[h] += QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromUtf8(e.what());
                };
                start.arrive_and_wait();
                try {
                    session = host::openDemoDatabase(file);
                    role = std::make_unique<host::DemoRolePassword>(*session, passwordOf(h));
                } catch (const std::exception& e) {
                    failed("start", e);
                }
                lent.arrive_and_wait();
                try {
                    if (role)
                        server::Session::openFile(file)->execute(
                            QStringLiteral("SET ROLE NORIX_USER IDENTIFIED BY \"%1\"").arg(passwordOf(h)));
                } catch (const std::exception& e) {
                    failed("second login", e);
                }
                checked.arrive_and_wait();
                try {
                    role.reset();
                    session.reset();
                } catch (const std::exception& e) {
                    failed("end", e);
                }
            });
        for (std::thread& t : hosts)
            t.join();
        for (int h = 0; h < kHosts; ++h)
            EXPECT_EQ(failures[h], QString()) << "host " << h;
        auto after = server::Session::openFile(file);
        EXPECT_GE(after->selectValue("SELECT COUNT(*) FROM NORIX_FIS.EMPRESA").toInt(), 2);
        for (int h = 0; h < kHosts; ++h) {
            try {
                after->execute(QStringLiteral("SET ROLE NORIX_USER IDENTIFIED BY \"%1\"").arg(passwordOf(h)));
                ADD_FAILURE() << "host " << h << "'s password still opens the role";
            } catch (const server::OracleError& e) {
                EXPECT_EQ(e.code(), 1979);
            }
        }
    }
}

TEST(HostHandOver, WritesTheMarkedRowsInOrderAndCommits)
{
    qputenv("NORIX_DB_PASSWORD", "segredo-do-banco");
    QTemporaryDir folder;
    host::HostOptions options;
    options.database = folder.filePath("h.db");
    options.language = 3;
    options.company = 2;
    auto session = server::Session::openFile(options.database);
    host::writeHandOverRows(*db::embeddedConnection(*session), options);
    qunsetenv("NORIX_DB_PASSWORD");

    // The rows are committed for the lent connection only: another session sees none of them.
    auto other = session->openSibling();
    EXPECT_EQ(other->selectValue("SELECT COUNT(*) FROM NORIX.NORIX_SESSION").toInt(), 0);
    const QList<QVariantList> expected = {
        {"*BDE*LANGUAGE", "3", 1},
        {"*BDE*DEFAULT COMPANY", "2", 2},
        {"*BDE*SERVER NAME", options.database, 3},
        {"*BDE*USER NAME", "NORIX_DEMO", 4},
        {"*BDE*PASSWORD", "segredo-do-banco", 5},
    };
    EXPECT_FALSE(session->inTransaction());
    const auto rows = support::rowsOf(*session, "SELECT NAME, C_VALUE, N_VALUE FROM NORIX.NORIX_SESSION ORDER BY N_VALUE");
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0].toString(), expected[i][0].toString());
        EXPECT_EQ(rows[i][1].toString(), expected[i][1].toString());
        EXPECT_EQ(rows[i][2].toInt(), expected[i][2].toInt());
    }
}

} // namespace
