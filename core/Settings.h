#pragma once
// Installation settings: values an installation configures outside the program (the role
// password, for one). Read at run time, never kept in the program text, never logged.
#include <QString>
#include <QStringList>

namespace core {

// The setting `name`: the environment variable of that name when it is set, otherwise the key
// `name` of the installation's settings file (norix/norix.ini under the user's configuration
// folder, e.g. ~/.config/norix/norix.ini); empty when neither has it.
QString InstallationSetting(const QString& name);
QString InstallationSettingsFile();
// The names of the settings that begin with `prefix`, from the environment and the file.
QStringList InstallationSettingNames(const QString& prefix);

// The folder of the process's executable (the host's, also when asked from inside a plug-in).
QString ExecutableDir();
void setExecutableDirForTesting(const QString& dir);   // empty restores the real one

} // namespace core
