// The plug-in frame inside the test program, which plays the host: start procedure, DBSync with
// the hand-over rows, the connect prologue, the module window's clock check and LibExit.
#include "frame/U_Biblioteca.h"
#include "frame/U_Datamodule_Library.h"
#include "framework/U_Erro.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "core/Settings.h"
#include "core/TDateTime.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Localizer.h"
#include "platform/ui/siLang.h"
#include "server/Session.h"
#include "tests/support/Database.h"
#include "tests/support/ScriptedUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>

namespace {

// The installation's role password while these tests run; databases made here carry it. Blanks,
// a quote and mixed case must reach the server as typed.
const char* const RolePassword = "Senha de 'Teste' 1";
// Runs as the initialiser of a namespace constant, so the variable is set before the first fixture
// makes a database. The result is kept because a failure can be reported only inside a test, which
// SetUp does.
const bool rolePasswordSet = qputenv("NORIX_ROLE_PASSWORD", RolePassword);

// One row of NORIX_SESSION: name goes to NAME, value to C_VALUE and order to N_VALUE, the column
// that decides the sequence in which DBSync takes the rows.
struct HandOverRow {
    QString name;
    QString value;
    double order;
};

// Fixture in the role of the host. The globals are not created in SetUp: each test calls start()
// itself, since some must first put a file in the folder. TearDown takes back the globals and the
// process-wide overrides.
class FrameTest : public support::DatabaseTest {
protected:
    void SetUp() override
    {
        // If the variable could not be set, every login would fail for a reason that has nothing
        // to do with the test, so the test stops here.
        ASSERT_TRUE(rolePasswordSet);
        ASSERT_TRUE(folder.isValid());
        core::setExecutableDirForTesting(folder.path());   // no translation file unless a test writes one
    }

    void TearDown() override
    {
        // Also runs after tests that have called LibExit() themselves, so it has to cope with
        // globals that are already gone.
        U_Biblioteca::LibExit();
        // LibExit() keeps this one window, so it is freed by hand; otherwise it would live on into
        // the next test.
        core::FreeAndNil(F_PesquisaGlobal5Report);
        // DBSync leaves a handler that opens F_Erro, which no longer exists at this point.
        ui::Application->OnException = nullptr;
        // An empty date and an empty path lift the overrides; both are shared by the whole
        // process.
        core::setClockForTesting(QDateTime());
        core::setExecutableDirForTesting(QString());
    }

    void start() { U_Biblioteca::CriarFormulariosGlobais(); }

    // Inserts in the order of the vector, which need not be the order of N_VALUE, so a test can
    // tell the two apart.
    void handOver(const std::vector<HandOverRow>& rows)
    {
        for (const HandOverRow& r : rows)
            exec("INSERT INTO NORIX.NORIX_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:1, :2, :3)",
                 {r.name, r.value, r.order});
    }

    QStringList params() const { return DataModule_Library->Database1->Params.toQStringList(); }
    int language() const { return DataModule_Library->siLangDispatcher_Main->ActiveLanguage(); }

    QTemporaryDir folder;
};

TEST_F(FrameTest, DBSyncTakesTheHandOverRowsInOrderAndConsumesThem)
{
    // language is the expected active language; 1 is what remains when no usable number arrives.
    struct Case {
        const char* what;
        std::vector<HandOverRow> rows;
        QStringList params;
        int language;
    };
    // The rows of the second case are inserted as 3, 1, 2 and must come out as 1, 2, 3. The marker
    // is removed wherever it occurs, so *BDE*PASS*BDE*WORD becomes PASSWORD. A language of pt
    // stays in the parameters as text but activates language 1.
    const std::vector<Case> cases = {
        {"no rows", {}, {}, 1},
        {"ascending N_VALUE",
         {{"*BDE*USER NAME", "NORIX_DEMO", 3}, {"*BDE*LANGUAGE", "3", 1}, {"*BDE*SERVER NAME", "srv", 2}},
         {"LANGUAGE=3", "SERVER NAME=srv", "USER NAME=NORIX_DEMO"}, 3},
        {"the marker twice", {{"*BDE*PASS*BDE*WORD", "x", 1}}, {"PASSWORD=x"}, 1},
        {"a language that is no number", {{"*BDE*LANGUAGE", "pt", 1}}, {"LANGUAGE=pt"}, 1},
        {"an empty value", {{"*BDE*DEFAULT COMPANY", "", 1}}, {"DEFAULT COMPANY="}, 1},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handOver(c.rows);
        // A row without the marker, with the lowest N_VALUE: it must neither turn up among the
        // parameters nor be deleted.
        handOver({{"OUTRO", "fica", 0}});
        U_Biblioteca::DBSync(db::embeddedConnection(session()));
        EXPECT_EQ(params(), c.params);
        EXPECT_EQ(language(), c.language);
        // Compares addresses: the database works on the host's own session, not on a second login.
        EXPECT_EQ(DataModule_Library->Database1->Handle()->embeddedSession(), &session());
        // Only the marked rows go; a second DBSync finds none and empties the parameters.
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.NORIX_SESSION WHERE NAME LIKE '*BDE*%'").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.NORIX_SESSION WHERE NAME = 'OUTRO'").toInt(), 1);
        // Removes the OUTRO row as well, so the second DBSync and the next case start from an
        // empty table.
        exec("DELETE FROM NORIX.NORIX_SESSION");
        U_Biblioteca::DBSync(db::embeddedConnection(session()));
        EXPECT_TRUE(params().isEmpty());
        // After the case with LANGUAGE=3 this shows that the language falls back to 1 and does not
        // keep the earlier choice.
        EXPECT_EQ(language(), 1);
    }
}

TEST_F(FrameTest, DBSyncInstallsTheErrorWindowAndRunsNoPrologue)
{
    start();
    handOver({{"*BDE*DEFAULT COMPANY", "5", 1}, {"*BDE*PASSWORD", "segredo-do-host", 2}});
    QStringList logged;
    // Qt takes a plain function pointer, and only a lambda without captures converts to one. The
    // static pointer is how that lambda reaches the local list.
    static QStringList* log = nullptr;
    log = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { log->append(m); });
    U_Biblioteca::DBSync(db::embeddedConnection(session()));
    // Put back right after the call, because the temporary handler writes through log into a list
    // that dies with this test.
    qInstallMessageHandler(previous);

    // The host's session is attached as it is: its current company was not set.
    EXPECT_TRUE(value("SELECT NORIX.PKG_NORIX.GET_EMPRESA FROM DUAL").isNull());
    // The password must arrive in the parameters, yet no line logged during DBSync may contain it.
    EXPECT_EQ(DataModule_Library->Database1->Params.Values("PASSWORD"), "segredo-do-host");
    for (const QString& line : logged)
        EXPECT_FALSE(line.contains("segredo-do-host")) << line.toStdString();

    // An exception an event handler leaves goes to the error window.
    test::ScriptedUser user;
    QString shown;
    // The text is copied while the window is open; the test does not touch the window afterwards.
    user.onModal("TF_Erro", [&](ui::TForm& window) {
        shown = static_cast<TF_Erro&>(window).sMensagemTecnica;
        return ui::mrOk;
    });
    ui::Dispatch([] { throw core::Exception("Falhou a gravação"); });
    EXPECT_EQ(shown, "Falhou a gravação");
}

// Here the database logs in by itself instead of receiving the host's session, so the step after
// connecting must enable the role and set the company. The first part varies the company, the
// second the role password.
TEST_F(FrameTest, ConnectPrologueRunsWhenADatabaseConnectsByItself)
{
    start();
    const QString file = folder.filePath("norix.db");
    auto host = server::Session::openFile(file);   // made while the role password is set
    struct Case {
        const char* what;
        bool secondConnection;
        QString companyParam;
        double company;
    };
    // The company comes from DEFAULT COMPANY; a missing one and one that is no number both end as
    // 1.
    const std::vector<Case> cases = {
        {"Database1 with its company", false, "DEFAULT COMPANY=7", 7},
        {"no company", false, "", 1},
        {"a company that is no number", false, "DEFAULT COMPANY=sete", 1},
        {"a second connection", true, "DEFAULT COMPANY=3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::TDatabase second;
        db::TDatabase& database = c.secondConnection ? second : *DataModule_Library->Database1;
        if (c.secondConnection) {
            second.SetDatabaseName("Segunda");
            // The second database borrows the data module's handler. The handler must act on the
            // database passed to it: if it used Database1, the company would be set on the wrong
            // connection.
            second.AfterConnect = [](db::TDatabase& d) { DataModule_Library->Database1AfterConnect(d); };
        }
        // Closed before the parameters change, so that Open() really makes a new connection with
        // them.
        database.Close();
        database.Params.SetText("SERVER NAME=" + file + "\n" + c.companyParam);
        database.Open();
        // Asks through the session of this very connection, because the company belongs to a
        // session and the fixture's session() would not show it.
        EXPECT_EQ(database.connection().embeddedSession()->selectValue("SELECT NORIX.PKG_NORIX.GET_EMPRESA FROM DUAL").toDouble(),
                  c.company);
        database.Close();
    }

    // The role's password comes from the installation's setting at the time of the connect.
    db::TDatabase& database = *DataModule_Library->Database1;
    // Database1 still has the parameters of the third case, so the file is found and the password
    // alone decides. The second value differs in case and the third lacks the final blank and
    // digit; both are wrong passwords, ORA-01979. The double quote in the fourth ends the quoted
    // password early, which is a syntax error, ORA-00988.
    struct Refused { const char* password; int code; };
    for (const Refused& r : {Refused{"OutraSenha", 1979}, Refused{"senha de 'teste' 1", 1979},
                             Refused{"Senha de 'Teste'", 1979}, Refused{"Senha\" de 'Teste' 1", 988}}) {
        qputenv("NORIX_ROLE_PASSWORD", r.password);
        try {
            database.Open();
            ADD_FAILURE() << r.password << " opened";
        } catch (const core::EDatabaseError& e) {
            EXPECT_EQ(e.oracleCode(), r.code) << r.password << ": " << e.message().toStdString();
        }
        // A failed prologue must also undo the connection; an open database without its role would
        // fail later, in statements far from the cause.
        EXPECT_FALSE(database.Connected());
    }
    // Without the setting the user is told which one is missing, not the server's parse error.
    qunsetenv("NORIX_ROLE_PASSWORD");
    // The message has to name the variable, so that whoever installs the program knows what to
    // set.
    try {
        database.Open();
        ADD_FAILURE() << "opened without the role password";
    } catch (const core::EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("NORIX_ROLE_PASSWORD")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("ORA-")) << e.message().toStdString();
    }
    EXPECT_FALSE(database.Connected());
    // Later tests make databases with this password. The checks above are non-fatal, so a failed
    // one does not skip this line.
    qputenv("NORIX_ROLE_PASSWORD", RolePassword);
}

TEST_F(FrameTest, SetEmpresaSetsTheSessionsCompany)
{
    start();
    // Attaches the fixture's session to the data module, so the value() below reads the session
    // that SetEmpresa() changed.
    U_Biblioteca::DBSync(db::embeddedConnection(session()));
    DataModule_Library->SetEmpresa(12);
    EXPECT_EQ(value("SELECT NORIX.PKG_NORIX.GET_EMPRESA FROM DUAL").toInt(), 12);
}

TEST_F(FrameTest, ModalModuleWindowChecksTheServersClock)
{
    // Clock differences are counted in days, so one second is 1/86400.
    const double second = 1.0 / 86400;
    struct Case {
        double serverAhead;   // days
        bool opens;
    };
    // The limit is 0.125 day, three hours, in either direction. Exactly three hours still opens
    // the window; one second more, ahead or behind, refuses it.
    const std::vector<Case> cases = {
        {0, true}, {0.125, true}, {-0.125, true}, {0.125 + second, false}, {-0.125 - second, false},
    };
    start();
    U_Biblioteca::DBSync(db::embeddedConnection(session()));
    // A fixed local clock keeps the time that passes during the test from tipping the cases that
    // stand exactly on the limit.
    core::setClockForTesting(QDateTime(QDate(2026, 3, 10), QTime(14, 30, 0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverAhead);
        session().setClockOffsetDays(c.serverAhead);
        test::ScriptedUser user;
        bool shown = false;
        user.onModal("TForm", [&](ui::TForm&) { shown = true; return ui::mrOk; });
        // The message is announced only for the refused cases, before the call that shows it.
        if (!c.opens)
            user.expectMessage("Data/hora do servidor é muito diferente do computador local.")
                .withType(ui::mtWarning)
                .withButtons({ui::mbOK});
        ui::TForm* form = core::Create<ui::TForm>(static_cast<ui::TApplication*>(ui::Application));
        // Takes the pointer by reference: it is null afterwards, whether the window was shown or
        // refused.
        U_Biblioteca::ExibirFormularioModulo(form, true);
        EXPECT_EQ(shown, c.opens);
        EXPECT_EQ(form, nullptr);   // freed either way
    }
}

TEST_F(FrameTest, NonModalModuleWindowStaysWithoutTheClockCheck)
{
    start();
    U_Biblioteca::DBSync(db::embeddedConnection(session()));
    // Two days is far beyond the three hours that stop a modal window.
    session().setClockOffsetDays(2);
    test::ScriptedUser user;   // any message would fail the test
    ui::TForm* form = core::Create<ui::TForm>(static_cast<ui::TApplication*>(ui::Application));
    U_Biblioteca::ExibirFormularioModulo(form, false);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    // A window that is not modal stays with the caller, and its owner is the application, so
    // without this it would remain for the following tests.
    form->Free();
}

// Records, as it goes, the name of the global that owned it and whether that global was cleared.
class Probe : public core::TComponent {
public:
    // Becomes a component of the watched object, which therefore destroys it. The owner's name is
    // copied now, because the destructor runs while the owner is already being taken down.
    Probe(core::TComponent* owner, std::vector<std::pair<QString, bool>>& log, std::function<bool()> cleared)
        : core::TComponent(owner), log_(log), cleared_(std::move(cleared)), name_(owner->Name()) {}
    // Runs during the owner's destruction, so the order of the log is the order of freeing, and
    // cleared_() tells whether the global was nulled before its object was destroyed rather than
    // after.
    ~Probe() override { log_.push_back({name_, cleared_()}); }
private:
    std::vector<std::pair<QString, bool>>& log_;
    std::function<bool()> cleared_;
    QString name_;
};

TEST_F(FrameTest, LibExitFreesTheGlobalsInOrderAndKeepsTheReportSearch)
{
    start();
    std::vector<std::pair<QString, bool>> freed;
    const std::vector<core::TComponent*> globals = {F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                                    F_PesquisaGlobal5Report, F_Erro, DataModule_Library};
    for (core::TComponent* g : globals)
        EXPECT_EQ(g->Owner(), static_cast<core::TComponent*>(ui::Application));
    // Takes the global itself by reference, not a copy of its value, so the probe can see it turn
    // null. The new object needs no delete here: its owner destroys it.
    auto watch = [&](auto*& global) { new Probe(global, freed, [&global] { return global == nullptr; }); };
    watch(F_PesquisaGlobal);
    watch(F_PesquisaGlobal2);
    watch(F_PesquisaGlobal5);
    watch(F_Erro);
    watch(DataModule_Library);

    U_Biblioteca::LibExit();
    const std::vector<std::pair<QString, bool>> expected = {
        {"F_PesquisaGlobal", true}, {"F_PesquisaGlobal2", true}, {"F_PesquisaGlobal5", true},
        {"F_Erro", true}, {"DataModule_Library", true}};
    // F_PesquisaGlobal5Report has no probe because it must survive; the checks below cover it.
    EXPECT_EQ(freed, expected);
    ASSERT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(ui::Application->FindComponent("F_PesquisaGlobal5Report"), F_PesquisaGlobal5Report);
    EXPECT_EQ(core::formatSettings().shortDateFormat, "dd/mm/yyyy");
}

TEST_F(FrameTest, TranslationFileBesideTheHost)
{
    // Absent: the built-in texts stay.
    start();
    EXPECT_FALSE(DataModule_Library->cxLocalizer->Active());
    EXPECT_EQ(ui::cxGetResourceString("cxSDatePopupToday", "Today"), "Today");
    // Both steps are needed before start() can create the complete set of globals again.
    U_Biblioteca::LibExit();
    core::FreeAndNil(F_PesquisaGlobal5Report);

    // Present: the second language of the file.
    QFile file(folder.filePath("traducaodevexpress.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The texts of the second section apply, so Today reads Hoje. A line is split at its first
    // equals sign, which is why Limpar = apagar keeps its own. The escaped bytes are the UTF-8
    // form of the accented letter in the section name.
    file.write("; component texts\n[English]\ncxSDatePopupToday=Today\n\n"
               "[Portugu\xC3\xAAs]\ncxSDatePopupToday=Hoje\ncxSDatePopupClear=Limpar = apagar\n");
    file.close();
    start();
    EXPECT_TRUE(DataModule_Library->cxLocalizer->Active());
    EXPECT_EQ(ui::cxGetResourceString("cxSDatePopupToday", "Today"), "Hoje");
    EXPECT_EQ(ui::cxGetResourceString("cxSDatePopupClear", "Clear"), "Limpar = apagar");
    // A text the file does not contain falls back to the default passed in the call.
    EXPECT_EQ(ui::cxGetResourceString("cxSFilterBoxCaption", "Filter"), "Filter");
    U_Biblioteca::LibExit();
    core::FreeAndNil(F_PesquisaGlobal5Report);
    // The translation ends with LibExit() and does not stay in the process.
    EXPECT_EQ(ui::cxGetResourceString("cxSDatePopupToday", "Today"), "Today");

    // Unreadable: the start procedure raises.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The second line has no equals sign, so it is neither a text nor a section nor a comment.
    file.write("[English]\nthis line is no text\n");
    file.close();
    EXPECT_THROW(start(), core::Exception);
    QFile::remove(file.fileName());
    // A directory of that name exists but cannot be read as a file: this must raise as well, not
    // count as an absent translation.
    QDir(folder.path()).mkdir("traducaodevexpress.ini");
    // start() was left halfway by the exception, so whatever globals it had made are cleared
    // before the next attempt.
    U_Biblioteca::LibExit();
    core::FreeAndNil(F_PesquisaGlobal5Report);
    EXPECT_THROW(start(), core::Exception);
}

TEST_F(FrameTest, DBSyncExportAnswersTheHostInC)
{
    start();
    NorixHostHandle handle{};
    handle.magic = NORIX_HOST_HANDLE_MAGIC;
    // The handle is otherwise valid, so the version alone causes the refusal; next the magic alone
    // is wrong, and then there is no handle at all.
    handle.version = NORIX_HOST_HANDLE_VERSION + 1;
    handle.session = &session();
    EXPECT_EQ(U_Biblioteca::DBSyncExportado(&handle), NORIX_FOREIGN_HANDLE);
    handle.version = NORIX_HOST_HANDLE_VERSION;
    handle.magic = 0;
    EXPECT_EQ(U_Biblioteca::DBSyncExportado(&handle), NORIX_FOREIGN_HANDLE);
    EXPECT_EQ(U_Biblioteca::DBSyncExportado(nullptr), NORIX_FOREIGN_HANDLE);

    handle.magic = NORIX_HOST_HANDLE_MAGIC;
    handOver({{"*BDE*LANGUAGE", "2", 1}});
    // The host gets a return code, since a C caller cannot catch an exception.
    EXPECT_EQ(U_Biblioteca::DBSyncExportado(&handle), NORIX_OK);
    EXPECT_EQ(language(), 2);

    // A failing read of the hand-over table reaches the host with the database's message.
    exec("DROP TABLE NORIX.NORIX_SESSION");
    EXPECT_EQ(U_Biblioteca::DBSyncExportado(&handle), NORIX_FAILED);
    // ORA-00942 is the database's own error for a table that does not exist; the handle carries
    // its text because the return code says only that the call failed.
    EXPECT_THAT(handle.error, testing::HasSubstr("ORA-00942"));
}

} // namespace
