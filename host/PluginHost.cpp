/*
 * Lends a database session to a plug-in and drives the plug-in through its exported functions. The
 * session is prepared first, then the hand-over rows are written and committed, and only then is
 * the library loaded, because DBSync reads those rows. The kind of connection, embedded or ODBC,
 * decides where the server and user names come from and what pointer the handle carries. Once
 * DBSync has been called, LibExit follows whether or not it succeeded, and the library is unloaded
 * last.
 */
#include "host/PluginHost.h"
#include "host/WindowPicture.h"

#include "frame/HostHandle.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "platform/data/Connection.h"
#include "platform/odbc/ServerConnection.h"
#include "server/Session.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <sqlite3.h>
#include <cstring>
#include <dlfcn.h>

namespace host {

namespace {

bool offscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// Unloads the library at the end of its scope, on early returns too; a null handle, left by a
// failed dlopen, is skipped.
struct Library {
    void* handle = nullptr;
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    template <class F> F symbol(const char* name) const { return reinterpret_cast<F>(dlsym(handle, name)); }
};

} // namespace

// The empty result for an unknown name lets runPlugin stop with exit code 2 before it touches the
// session.
QString moduleExport(const QString& plugin)
{
    if (plugin == QLatin1String("devplug"))
        return QStringLiteral("ex_devolucao_nota_entrada");
    if (plugin == QLatin1String("matplug"))
        return QStringLiteral("ex_F_Parametros_Materiais");
    return {};
}

// The name is used as given, with no lib prefix: devplug gives devplug.so. A missing file shows
// only when dlopen fails.
QString pluginPath(const QString& plugin)
{
    return QDir(core::ExecutableDir()).filePath(plugin + QStringLiteral(".so"));
}

// Does nothing when the permanent table is absent, so it can run at every start.
void forgetOldHandOverRows(server::Session& session)
{
    // Older runs kept the hand-over rows in a permanent table, where a failed start left the
    // password. That table goes, its pages overwritten, and the connection-private one takes its place.
    sqlite3* db = session.handle();
    sqlite3_stmt* probe = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'NORIX.NORIX_SESSION'",
                       -1, &probe, nullptr);
    // A failed prepare leaves probe null, which counts as no permanent table; sqlite3_finalize
    // accepts null.
    const bool permanent = probe && sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    if (!permanent)
        return;
    // Must be on before the DROP, which frees the pages: SQLite then overwrites the deleted
    // content with zeros instead of leaving it in the file.
    sqlite3_exec(db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    session.execute(QStringLiteral("DROP TABLE NORIX.NORIX_SESSION"));
    session.execute(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE NORIX.NORIX_SESSION (NAME VARCHAR2(100) NOT NULL, "
                                   "C_VALUE VARCHAR2(4000), N_VALUE NUMBER) ON COMMIT PRESERVE ROWS"));
    session.commit();
    sqlite3_exec(db, "PRAGMA secure_delete = OFF", nullptr, nullptr, nullptr);
    // The freed pages went through the write-ahead log: let the file take them now.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

// Spaces and letter case are ignored, so " Server " counts; any other value, or none, means the
// embedded engine.
bool serverChosen()
{
    return core::InstallationSetting(QStringLiteral("NORIX_DATABASE")).trimmed().compare(
               QLatin1String("server"), Qt::CaseInsensitive) == 0;
}

// Also stores the data source in options, where writeHandOverRows later reads it as the server
// name, so this must run before the session is left to the plug-in.
std::unique_ptr<db::Connection> openCompanyServer(HostOptions& options)
{
    options.dataSource = core::InstallationSetting(QStringLiteral("NORIX_SERVER_DSN")).trimmed();
    if (options.dataSource.isEmpty())
        throw core::Exception(QStringLiteral(
            "NORIX_DATABASE=server: the setting NORIX_SERVER_DSN must name the server's ODBC data source"));
    auto connection = odbc::connectServer(options.dataSource, core::InstallationSetting(QStringLiteral("NORIX_DB_USER")),
                                          core::InstallationSetting(QStringLiteral("NORIX_DB_PASSWORD")));
    // Oracle reads the password as a quoted name, where a double quote cannot be.
    const QString role = core::InstallationSetting(QStringLiteral("NORIX_ROLE_PASSWORD"));
    if (role.contains(u'"'))
        throw server::OracleError(988, QStringLiteral("ORA-00988: missing or invalid password(s)"));
    // With no role password set, the session keeps the roles its login gave it.
    if (!role.isEmpty())
        db::execute(*connection, QStringLiteral("SET ROLE NORIX_USER IDENTIFIED BY \"") + role + u'"');
    return connection;
}

// Runs on embedded and server connections alike, so both must offer these two procedures.
void prepareSession(db::Connection& connection, const HostOptions& options)
{
    db::execute(connection, QStringLiteral("BEGIN NORIX.SET_NLS_PARAMETERS; END;"));
    db::execute(connection, QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(:empresa); END;"), {options.company});
}

void writeHandOverRows(db::Connection& connection, const HostOptions& options)
{
    // Null for a connection to the company's server; the server name and user name below then come
    // from the data source and the settings.
    const server::Session* embedded = connection.embeddedSession();
    const QVariantList rows[] = {
        {QStringLiteral("*BDE*LANGUAGE"), QString::number(options.language)},
        {QStringLiteral("*BDE*DEFAULT COMPANY"), QString::number(options.company)},
        {QStringLiteral("*BDE*SERVER NAME"),
         embedded ? QFileInfo(options.database).absoluteFilePath() : options.dataSource},
        {QStringLiteral("*BDE*USER NAME"),
         embedded ? embedded->user() : core::InstallationSetting(QStringLiteral("NORIX_DB_USER"))},
        {QStringLiteral("*BDE*PASSWORD"), core::InstallationSetting(QStringLiteral("NORIX_DB_PASSWORD"))},
    };
    int order = 0;
    // N_VALUE numbers the rows from 1 in array order: LANGUAGE gets 1 and PASSWORD gets 5.
    // Inserting a row in the middle renumbers those after it.
    for (const QVariantList& row : rows)
        db::execute(connection, QStringLiteral("INSERT INTO NORIX.NORIX_SESSION (NAME, C_VALUE, N_VALUE) "
                                               "VALUES (:NAME, :C_VALUE, :N_VALUE)"),
                    {row[0], row[1], ++order});
    connection.commit();
}

// The order matters: the old permanent table has to be replaced before the rows are written, or
// the password would land in it again. Only the embedded engine can have that table.
void leaveSessionToPlugin(db::Connection& connection, const HostOptions& options)
{
    prepareSession(connection, options);
    if (server::Session* embedded = connection.embeddedSession())
        forgetOldHandOverRows(*embedded);
    writeHandOverRows(connection, options);
}

// Gives 2 for an unknown plug-in, 1 for a failure to load, start, run or take the picture, and 0
// otherwise.
int runPlugin(db::Connection& connection, const HostOptions& options, QTextStream& out, QTextStream& err)
{
    const QString exportName = moduleExport(options.plugin);
    if (exportName.isEmpty()) {
        err << "unknown plug-in: " << options.plugin << " (devplug or matplug)\n";
        return 2;
    }
    leaveSessionToPlugin(connection, options);

    const bool takePicture = !options.screenshot.isEmpty();
    WindowPicture picture(options.screenshot);
    if (takePicture)
        qApp->installEventFilter(&picture);

    int result = 0;
    {
        // The inner block ends the library's life after LibExit and the last event processing,
        // while its code is still mapped for events that call into it.
        Library library;
        // RTLD_NOW resolves the functions at load, so a missing one is reported here and not in
        // the middle of a call; RTLD_LOCAL keeps the plug-in's symbols out of libraries loaded
        // later.
        library.handle = dlopen(QFile::encodeName(pluginPath(options.plugin)).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            err << "cannot load " << pluginPath(options.plugin) << ": " << dlerror() << "\n";
            return 1;
        }
        const auto dbSync = library.symbol<NorixDBSync>("DBSync");
        const auto module = library.symbol<NorixModuleExport>(exportName.toLatin1().constData());
        const auto libExit = library.symbol<NorixLibExit>("LibExit");
        // Checked before any export is called, so DBSync never runs without a LibExit to follow
        // it.
        if (!dbSync || !module || !libExit) {
            err << pluginPath(options.plugin) << " lacks the exports DBSync, " << exportName << " and LibExit\n";
            return 1;
        }

        NorixHostHandle handle{};
        handle.magic = NORIX_HOST_HANDLE_MAGIC;
        handle.version = NORIX_HOST_HANDLE_VERSION;
        server::Session* embedded = connection.embeddedSession();
        // The pointer's type differs with the connection; kind tells the plug-in how to read it,
        // so the two must be set together.
        handle.session = embedded ? static_cast<void*>(embedded) : odbc::nativeHandle(connection);
        handle.kind = embedded ? NORIX_SESSION_EMBEDDED : NORIX_SESSION_ODBC;
        if (dbSync(nullptr, &handle, nullptr) != NORIX_OK) {
            err << "DBSync failed: " << QString::fromUtf8(handle.error) << "\n";
            result = 1;
        } else {
            // The plug-in consumed the hand-over rows (the password among them): make it final.
            connection.commit();
            if (module(nullptr, options.modal ? 1 : 0) != NORIX_OK)
                result = 1;
            // A modeless module returns with its window still open. For a picture, or without a
            // display, one round of events lets the window show before it is closed; otherwise the
            // event loop keeps the process alive.
            if (!options.modal) {
                if (offscreen() || takePicture) {
                    QCoreApplication::processEvents();
                    if (picture.window())
                        picture.window()->close();
                } else {
                    QApplication::exec();   // until the user closes the module window
                }
            }
        }
        libExit();
        QCoreApplication::processEvents();   // nothing of the plug-in may be left waiting to run
    }
    qApp->removeEventFilter(&picture);

    // A picture that was asked for but not taken makes the run fail even when the module
    // succeeded; a saved picture does not hide a module failure.
    if (takePicture) {
        if (!picture.shown()) {
            err << "the plug-in showed no window\n";
            return 1;
        }
        if (!picture.report(out, err))
            return 1;
    }
    return result;
}

} // namespace host
