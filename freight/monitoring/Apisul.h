#pragma once
// The SMP of a load at the risk-management service (layout A), over its SOAP port: the send puts
// the load's vehicle, driver and points as an SMP and keeps its number/year on the load; the search
// shows the SMP's status; the cancel empties it again. Every call writes one integration-log row.
//
// The port's address is the SMP resource's address (the API's URL and the resource's path), only
// over https: the token travels in the message. The token never reaches the request copy.
#include <QString>

#include <functional>

namespace freight {

class TMonitoramentoViagens;

// What the window lends the operations: the copy of the last request (`mmRequest`) and the text of
// its log (`memoRetorno`), both logged with the calls.
struct JanelaSMP {
    std::function<void(const QString&)> copiaRequest;
    std::function<QString()> textoRequest;
    std::function<QString()> textoLog;
};

// The two halves of a stored SMP value, split at its first "/" ("1234/2024": 1234 and 2024); a
// value without "/" is all year.
struct NumeroAnoSMP {
    QString numero, ano;
};
NumeroAnoSMP DivideSMP(const QString& valor);

// After the SMP resource's authentication. A failed call is shown and logged once, where it fails,
// and ends the operation; a token that is not a whole number ends the send the same way and
// raises to the caller of the search and the cancel.
void EnviaSMP(TMonitoramentoViagens& m, const JanelaSMP& janela);
void BuscaSMP(TMonitoramentoViagens& m, const JanelaSMP& janela);
void CancelaSMP(TMonitoramentoViagens& m, const JanelaSMP& janela);

} // namespace freight
