#pragma once
// The frame in which the host runs one of the library's own windows in this process, as the
// plug-in's start runs its windows: the session left to the library, the global forms, DBSync,
// the library's error window while it lives, LibExit; a picture of the first window shown goes
// to options.screenshot when set.
#include <QTextStream>
#include <functional>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

// Runs `window` (it shows the window and returns once it is closed) inside that frame. Returns
// the process's exit code: 1 when `window` raised, its message written to `err`.
int runLibraryWindow(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                     QTextStream& err, const std::function<void()>& window);

} // namespace host
