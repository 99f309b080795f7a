#pragma once
// U_IntegracaoSafeTrace: the meat traceability of a load whose NF-e were sent. Per order of the
// load whose customer (or its head office's group) takes part: the boxes and the slaughter and
// boning history of their meat gathered into the data object of the traceability binding, written
// as XML, stored in NORIX_VEN.SAFETRACE (per load) and SAFETRACE_PEDIDO (per order) and handed,
// as read back through a second connection, to the outside library's envioXML. A failure leaves
// the load pending ("P") and an e-mail notification row; "E" only after a good answer.
//
// The outside library is the installation's: NORIX_SAFETRACE_BIBLIOTECA (an absolute path) and
// NORIX_SAFETRACE_BIBLIOTECA_SHA256 (the SHA-256 of that file, hex); a file that does not match is
// never loaded. Its texts cross as Windows-1252. The service password is never logged.
#include "bindings/rastreabilidade/Contracts.h"
#include "freight/monitoring/RespostaSafeTrace.h"
#include "platform/ui/Graphics.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace ui { class TRichEdit; }
namespace soap { class TRemotable; }

namespace U_IntegracaoSafeTrace {

namespace rastreio = bindings::rastreabilidade::Rastreio;

// Sends the traceability of every taking-part order of the load; success is the absence of an
// exception. `xml` is a slot the caller passes empty and gets back empty. With `grava` false the
// documents already stored are sent again (the data is gathered all the same).
void EnviaIntegracaoSafeTrace(QString& xml, bool grava, double empresa, double romaneio);

// The manager's progress line: bold unless black, the control focused when it can be, shown at once.
void AdicionaLinhaLogSafeTrace(ui::TRichEdit& log, const QString& texto, ui::TColor cor);

// --- the steps, for the tests and the benchmark

// One order of the load gathered: a romaneio holding that one pedido.
std::unique_ptr<rastreio::romaneio> CarregaDadosSafeTrace(double pedido, double romaneio);
// The document of a romaneio (its pedidos element) or of a pedido: declaration and tree, CR LF after each.
QString GeraXMLSafeTrace(const soap::TRemotable& objeto);
// Stores the load's and each order's document.
void GravaXMLSafeTrace(const rastreio::romaneio& dados, double romaneio);

// A weight in thousandths (grams) as the service reads it: "," between thousands, "." before the
// three decimals ("18.250", "12,345.500"); exact at any size.
QString FormataPeso(qint64 milesimos);
// A date of the database (local time) as UTC text: "yyyy-MM-dd HH:mm:ss UTC", or the day alone.
QString DataUTC(const QDateTime& local, bool comHora = true);

// The library's call: loads the configured library (after its SHA-256 check), calls envioXML with
// the four texts in Windows-1252, copies the answer, has the library release it and unloads it.
class IEnvioXMLSafeTrace {
public:
    virtual ~IEnvioXMLSafeTrace() = default;
    virtual QByteArray envioXML(const QString& url, const QString& xml, const QString& usuario,
                                const QString& senha) = 0;
};
std::unique_ptr<IEnvioXMLSafeTrace> BibliotecaConfigurada();

} // namespace U_IntegracaoSafeTrace
