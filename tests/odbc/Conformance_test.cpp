// What the system needs of the database that "SERVER NAME" names, tried the way the host and the
// windows use it: a connection that logs in by itself runs the shared data module's connect
// prologue (role, national-language settings, company); the host lends it to DBSync, which takes
// the hand-over rows; a stored procedure returns its OUT parameters and a block takes and gives
// binds. It runs on the embedded engine in every test run; scripts/server-check runs it on the company's own server, the ODBC data source that the
// setting NORIX_CONFORMANCE_DSN names, and without that setting the server's case skips, saying so.
#include "frame/HostHandle.h"
#include "frame/U_Biblioteca.h"
#include "frame/U_Datamodule_Library.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "core/Settings.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/data/TStoredProc.h"
#include "platform/odbc/ServerConnection.h"
#include "server/Session.h"
#include "tests/support/Printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

enum class Target { Embedded, Server };

class ServerConformance : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override
    {
        if (GetParam() == Target::Server) {
            serverName = core::InstallationSetting(QStringLiteral("NORIX_CONFORMANCE_DSN")).trimmed();
            if (serverName.isEmpty())
                GTEST_SKIP() << "no server to check: set NORIX_CONFORMANCE_DSN to the ODBC data source of the "
                                "company's server (with NORIX_DB_USER, NORIX_DB_PASSWORD and NORIX_ROLE_PASSWORD)";
            qputenv("NORIX_DATABASE", "server");
            user = core::InstallationSetting(QStringLiteral("NORIX_DB_USER"));
            password = core::InstallationSetting(QStringLiteral("NORIX_DB_PASSWORD"));
            return;
        }
        // A database file made while the installation's role password is set, as an installation's is.
        if (qEnvironmentVariableIsEmpty("NORIX_ROLE_PASSWORD"))
            qputenv("NORIX_ROLE_PASSWORD", "Papel 'Conformidade' 1");
        ASSERT_TRUE(folder.isValid());
        serverName = folder.filePath(QStringLiteral("norix.db"));
        server::Session::openFile(serverName);
        user = QStringLiteral("NORIX_DEMO");
    }

    void TearDown() override { qunsetenv("NORIX_DATABASE"); }

    QTemporaryDir folder;
    QString serverName, user, password;
};

TEST_P(ServerConformance, HandOverPrologueProcedureAndBlock)
{
    U_Biblioteca::CriarFormulariosGlobais();
    struct Globals {
        ~Globals()
        {
            U_Biblioteca::LibExit();
            core::FreeAndNil(F_PesquisaGlobal5Report);
        }
    } globals;

    // The host logs in by itself: the connect prologue runs, and its session works for company 3.
    core::Owned<db::TDatabase> hospedeiro(new db::TDatabase());
    hospedeiro->SetDatabaseName(QStringLiteral("Hospedeiro"));
    hospedeiro->Params.SetText(QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=3\n")
                                   .arg(serverName, user, password));
    hospedeiro->AfterConnect = [](db::TDatabase& d) { DataModule_Library->Database1AfterConnect(d); };
    hospedeiro->Open();
    const auto query = [](db::TDatabase* on, const QString& sql) {
        auto* q = new db::TQuery(on);
        q->SetDatabase(on);
        q->SQL.SetText(sql);
        return q;
    };

    // It leaves the hand-over rows and lends its session to DBSync, as the ERP host does.
    db::TQuery* linha = query(hospedeiro.get(), QStringLiteral(
        "INSERT INTO NORIX.NORIX_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :C_VALUE, :N_VALUE)"));
    const QStringList linhas = {QStringLiteral("LANGUAGE=1"), QStringLiteral("DEFAULT COMPANY=3")};
    for (int i = 0; i < linhas.size(); ++i) {
        linha->ParamByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("*BDE*") + linhas[i].section(u'=', 0, 0));
        linha->ParamByName(QStringLiteral("C_VALUE"))->SetAsString(linhas[i].section(u'=', 1));
        linha->ParamByName(QStringLiteral("N_VALUE"))->SetAsInteger(i + 1);
        linha->ExecSQL();
    }
    hospedeiro->Commit();
    db::Connection& sessao = hospedeiro->connection();
    NorixHostHandle handle{};
    handle.magic = NORIX_HOST_HANDLE_MAGIC;
    handle.version = NORIX_HOST_HANDLE_VERSION;
    handle.session = sessao.embeddedSession() ? static_cast<void*>(sessao.embeddedSession()) : odbc::nativeHandle(sessao);
    handle.kind = sessao.embeddedSession() ? NORIX_SESSION_EMBEDDED : NORIX_SESSION_ODBC;
    ASSERT_EQ(U_Biblioteca::DBSyncExportado(&handle), NORIX_OK) << handle.error;
    db::TDatabase* database = DataModule_Library->Database1;
    EXPECT_EQ(database->Params.Text(), linhas.join(u'\n') + u'\n');

    db::TQuery* sessaoAtual = query(database, QStringLiteral(
        "SELECT NORIX.PKG_NORIX.GET_EMPRESA EMPRESA, "
        "       (SELECT COUNT(*) FROM NORIX.NORIX_SESSION WHERE NAME LIKE '*BDE*%') LINHAS FROM DUAL"));
    sessaoAtual->Open();
    EXPECT_EQ(sessaoAtual->Fields(0)->AsInteger(), 3);
    EXPECT_EQ(sessaoAtual->Fields(1)->AsInteger(), 0);   // the rows were consumed
    sessaoAtual->Close();

    // The returns list's status caption: a procedure with an IN OUT and an OUT parameter.
    db::TStoredProc situacao(database);
    situacao.DatabaseName = QStringLiteral("Data_Base");
    situacao.StoredProcName = QStringLiteral("NORIX_NFE.DESCRICAO_SITUACAO_TELAS");
    situacao.Prepare();
    situacao.ParamByName(QStringLiteral("SITUACAO"))->SetValue(QStringLiteral("C"));
    situacao.ExecProc();
    const QString legenda = situacao.ParamByName(QStringLiteral("SITUACAO"))->AsString();
    EXPECT_FALSE(legenda.isEmpty());
    EXPECT_NE(legenda, QStringLiteral("C"));
    EXPECT_TRUE(situacao.ParamByName(QStringLiteral("COR_LABEL"))->AsString().startsWith(QStringLiteral("cl")));

    // A block with binds both ways.
    db::TQuery* bloco = query(database, QStringLiteral(
        "BEGIN NORIX.PKG_NORIX.SET_EMPRESA(:empresa); :atual := NORIX.PKG_NORIX.GET_EMPRESA; END;"));
    bloco->ParamByName(QStringLiteral("empresa"))->SetAsFloat(4);
    db::TParam* atual = bloco->ParamByName(QStringLiteral("atual"));
    atual->DataType = db::ftFloat;
    atual->ParamType = db::ptOutput;
    bloco->ExecSQL();
    EXPECT_EQ(atual->AsFloat(), 4.0);
    database->Rollback();
}

INSTANTIATE_TEST_SUITE_P(, ServerConformance, ::testing::Values(Target::Embedded, Target::Server),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return info.param == Target::Embedded ? "EmbeddedEngine" : "CompanyServer";
                         });

} // namespace
