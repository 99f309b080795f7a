#pragma once
// Windows the host opens itself, where nothing in the plug-ins would show them: it runs the
// library in this process as the plug-in's own start runs its windows (the hand-over rows, the
// global forms, DBSync on the connection, LibExit at the end).
#include <QTextStream>
#include <functional>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

// Runs `janela` (which shows the window, modally) in between, on the host's `connection`; a picture
// of the first window shown goes to options.screenshot when set. Returns the process's exit code;
// failures go to `err`.
int runLibraryWindow(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                     QTextStream& err, const std::function<void()>& janela);

} // namespace host
