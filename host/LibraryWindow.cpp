#include "host/LibraryWindow.h"

#include "bindings/Bindings.h"
#include "frame/U_Biblioteca.h"
#include "host/PluginHost.h"
#include "host/WindowPicture.h"
#include "platform/data/Connection.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <exception>

namespace host {

int runLibraryWindow(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                     QTextStream& err, const std::function<void()>& window)
{
    leaveSessionToPlugin(*connection, options);
    // The host links the library's units in place of loading it: register what its load would.
    bindings::RegisterAll();

    const bool takePicture = !options.screenshot.isEmpty();
    WindowPicture picture(options.screenshot);
    if (takePicture)
        qApp->installEventFilter(&picture);
    int result = 0;
    // The library's error window handles exceptions only while it lives.
    const ui::TExceptionEvent tratamento = ui::Application->OnException;
    U_Biblioteca::CriarFormulariosGlobais();
    try {
        U_Biblioteca::DBSync(connection);
        connection->commit();   // the hand-over rows, the password among them, are gone for good
        window();
    } catch (const std::exception& e) {
        err << "norix-host: " << QString::fromUtf8(e.what()) << "\n";
        result = 1;
    }
    U_Biblioteca::LibExit();
    ui::Application->OnException = tratamento;
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&picture);
    if (takePicture && result == 0 && !picture.report(out, err))
        return 1;
    return result;
}

} // namespace host
