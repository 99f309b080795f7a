// The built plug-ins as the host sees them: their exported symbols, and the host program loading
// each of them against a fresh demo database without a display.
#include "server/Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString HostProgram = QStringLiteral(NORIX_HOST_PROGRAM);
const QString PluginDir = QStringLiteral(NORIX_PLUGIN_DIR);

struct Plugin {
    const char* name;
    const char* moduleExport;
    const char* caption;
};
const Plugin Plugins[] = {
    {"devplug", "ex_devolucao_nota_entrada", "Devoluções Notas Entrada"},
    {"matplug", "ex_F_Parametros_Materiais", "Parâmetros do Módulo Suprimentos"},
};

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

HostRun runHost(const QString& program, const QStringList& arguments)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(environment);
    host.start(program, arguments);
    EXPECT_TRUE(host.waitForFinished(60000)) << "the host did not end";
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
            QString::fromUtf8(host.readAllStandardOutput()), QString::fromUtf8(host.readAllStandardError())};
}

TEST(Plugins, ExportOnlyTheirThreeEntryPoints)
{
    for (const Plugin& p : Plugins) {
        SCOPED_TRACE(p.name);
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", PluginDir + "/" + p.name + ".so"});
        ASSERT_TRUE(nm.waitForFinished(30000));
        ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
        QSet<QString> exported;
        for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            exported << line.section(' ', -1);
        EXPECT_EQ(exported, (QSet<QString>{"DBSync", "LibExit", p.moduleExport}));
    }
}

TEST(Plugins, HostLoadsEachAndShowsItsModuleWindow)
{
    struct Case {
        const Plugin& plugin;
        bool modal;
    };
    const Case cases[] = {{Plugins[0], true}, {Plugins[1], true}, {Plugins[0], false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plugin.name) + (c.modal ? " modal" : " non-modal"));
        QTemporaryDir folder;
        const QString database = folder.filePath("demo.db");
        const QString picture = folder.filePath("janela.png");
        QStringList arguments = {"--plugin", c.plugin.name, "--db", database, "--screenshot", picture,
                                 "--company", "2"};
        if (!c.modal)
            arguments << "--no-modal";
        const HostRun run = runHost(HostProgram, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, QString("window: %1\nscreenshot: %2\n").arg(c.plugin.caption, picture));
        const QImage image(picture);
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 400);
        EXPECT_GE(image.height(), 300);
        // DBSync consumed the hand-over rows, password included, and the host kept that.
        auto session = server::Session::openFile(database);
        EXPECT_EQ(session->selectValue("SELECT COUNT(*) FROM NORIX.NORIX_SESSION").toInt(), 0);
    }
}

TEST(Plugins, UnreadableTranslationFileStopsThePluginAtLoad)
{
    // The host and its plug-in in a folder of their own, with a translation file beside them.
    QTemporaryDir folder;
    for (const QString& file : {HostProgram, PluginDir + "/devplug.so"})
        ASSERT_TRUE(QFile::copy(file, folder.filePath(QFileInfo(file).fileName())));
    QFile::setPermissions(folder.filePath("norix-host"), QFile::ReadOwner | QFile::ExeOwner);
    QFile ini(folder.filePath("traducaodevexpress.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Português]\nsem sinal de igual\n");
    ini.close();

    const HostRun run = runHost(folder.filePath("norix-host"), {"--db", folder.filePath("demo.db")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("DBSync failed: Arquivo de tradução")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("traducaodevexpress.ini")) << run.err.toStdString();
}

} // namespace
