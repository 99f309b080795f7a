#pragma once
// U_IntegracaoMonitoramento: a load handed to the trip-monitoring service of layout R as a trip
// (its deliveries, invoices and items) over the service's SOAP port, and the trip cancelled again.
// The outcome is written into the load row: "A" with date, user and the service's trip id after an
// accepted send, "P" after a refused one (both with the request and answer copies), "C" after an
// accepted cancellation; a refused cancellation leaves the load as it was.
//
// The copies are this unit's own XML of the message objects (every member, in declaration order),
// never the bytes on the wire: the request copy carries a mask where the password goes. The
// password comes from the company's settings only and travels only to an https address. Numbers
// and dates are written locale-free (the process's number format is never touched); dates travel
// as true UTC, and a date the database leaves empty goes as nil where the service allows it.
#include "bindings/ravex/Service.h"
#include "platform/ui/Graphics.h"

#include <QString>

class QXmlStreamWriter;
namespace ui { class TRichEdit; }
namespace soap { class TRemotable; }

namespace U_IntegracaoMonitoramento {

namespace ravex = bindings::ravex::Service;

// The operation a copy belongs to; its name is the operation's.
enum class TServico { ImportarViagem, CancelarViagem };
QString NomeServico(TServico servico);

// Sends the load `sequencial_romaneio` as a trip of company `codigo_empresa`. Returns false, with
// nothing done, when the company's trip monitoring is off or its layout is not "R". Otherwise the
// outputs tell the outcome: `codigo` > 0 is the trip's id at the service (success), -1 when no
// answer was read; `mensagem` says why it failed or what the service answered. With
// `gravaStatus` the load row gets the state and both copies once the service has answered.
bool EnviaViagemMonitoramento(QString& xmlEnvio, QString& xmlRetorno, qint32& codigo, QString& mensagem,
                              bool gravaStatus, double sequencial_romaneio, double codigo_empresa);

// Cancels the trip `protocolo` (the load's PROTOCOLO_ENVIO_MONI) of the load whose key is the
// text `sequencial_romaneio`; `cnpj` goes as the service's Cnpj. A protocol that is not positive
// or a key that is not a number is refused before the call. Returns false when the company's
// trip monitoring is off or its layout is not "R".
bool CancelaViagemMonitoramento(qint32 protocolo, const QString& sequencial_romaneio, const QString& cnpj,
                                QString& mensagem, bool gravaStatus, qint32& codigo, QString& xmlRetorno,
                                double codigo_empresa);

// A line in the caller's log: bold unless black, the control focused when it can be, shown at once.
void AdicionaLinhaLogMonitoramento(ui::TRichEdit& log, const QString& texto, ui::TColor cor);

// --- the steps, for the tests and the benchmark

// The trip of the load from its invoices in situation "I" (a transshipment master's with those
// of its transshipped loads): one delivery per delivery place (or per customer, for orders
// without one), each invoice once. Raises, naming what is wrong, for a load that does not exist,
// one without such invoices or dates, and an invoice of more items than the service numbers.
void CarregaDadosViagem(ravex::Viagem& viagem, double sequencial_romaneio);

// The envelope copy of a message object: the request (`resposta` false) with the login and the
// password's mask before the object, or the answer.
QString GeraXMLMonitoramento(const soap::TRemotable& objeto, const QString& login, const QString& nameSpace,
                             bool resposta, TServico servico);
// One object as one element under the writer's current element, every member written.
void EscreveObjetoXMLMonitoramento(QXmlStreamWriter& w, const soap::TRemotable& objeto, TServico servico,
                                   bool resposta);

// What stands for the password in a request copy.
inline const QString MascaraSenha = QStringLiteral("***");

// A sum of amounts of at most four decimals, kept exact, and its text with one decimal (a tie
// away from zero): 1234.56 gives "1234.6", 0.25 gives "0.3", 0.04 gives "0.0".
class Total {
public:
    void soma(double valor);
    QString texto() const;
private:
    qint64 decimosMilesimos_ = 0;
};

} // namespace U_IntegracaoMonitoramento
