/*
 * Looks up settings in the environment first and then in an INI file, and finds the executable's
 * folder. Settings are read again on every call, so a change shows at the next one. The folder can
 * be replaced by an override shared by the whole process.
 */
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

namespace core {

namespace {
QString& executableDirOverride()
{
    static QString dir;
    return dir;
}
} // namespace

QString InstallationSettingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("norix/norix.ini"));
}

QString InstallationSetting(const QString& name)
{
    const QByteArray fromEnvironment = qgetenv(name.toLocal8Bit().constData());
    // A variable set to empty text counts as unset and lets the file answer.
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    const QString file = InstallationSettingsFile();
    if (!QFileInfo::exists(file))
        return {};
    return QSettings(file, QSettings::IniFormat).value(name).toString();
}

QStringList InstallationSettingNames(const QString& prefix)
{
    QStringList names;
    // An empty variable is listed only when the file gives that name a value.
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys())
        if (name.startsWith(prefix) && !InstallationSetting(name).isEmpty())
            names << name;
    const QString file = InstallationSettingsFile();
    if (QFileInfo::exists(file))
        for (const QString& name : QSettings(file, QSettings::IniFormat).allKeys())
            if (name.startsWith(prefix) && !names.contains(name))
                names << name;
    return names;
}

QString ExecutableDir()
{
    if (!executableDirOverride().isEmpty())
        return executableDirOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // applicationDirPath needs an application object. Without one the process link is resolved and
    // its last part dropped: /opt/x/bin/app gives /opt/x/bin.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

void setExecutableDirForTesting(const QString& dir) { executableDirOverride() = dir; }

} // namespace core
