#pragma once
// The Trafegus trip of a load (layout T): the vehicle, driver, delivery assistant and carrier
// looked up by plate, CPF and CNPJ and inserted where the service does not know them, their codes
// stored; then the trip inserted with its origin, delivery places, CT-es and NF-e (state 1) and
// put into effect (state 2); the cancel moves it to state 3.
#include <QString>

namespace freight {

class TMonitoramentoViagens;

// After validation and authentication. The send stops at the first step that fails; a look-up
// refused with a 4xx or a failed trip insertion raises for the button to show and log.
bool EnviaViagemTrafegus(TMonitoramentoViagens& m);
bool AtualizarViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso);
bool CancelarViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso);
// The load's vehicle (by plate), driver (by its Trafegus code) and first delivery assistant (by
// CPF) changed at Trafegus, their codes stored again; no sequence calls them. A refusal ends the
// run silently after its red line.
bool AtualizarVeiculo(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso);
bool AtualizarMotorista(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso);
bool AtualizarAjudante(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso);

} // namespace freight

namespace core { struct TDateTime; }

namespace freight {

// The body of the trip insertion at `agora` (its start 10 minutes on, its end a day on).
QByteArray CorpoViagemTrafegus(TMonitoramentoViagens& m, const core::TDateTime& agora);
// A stop's address and number within the 50 characters the service keeps (the number whole).
QString EnderecoTrafegus(const QString& endereco, const QString& numero);

} // namespace freight
