#pragma once
// The Ravex trip of a load (layout X): the trip, then each delivery, each authorised NF-e and its
// items, each sent once and its Ravex id stored on its own row; and the trip's cancellation, which
// clears every id of the load in one transaction so that a later send starts afresh.
namespace freight {

class TMonitoramentoViagens;

// After validation and authentication. False when a step failed (its red line, failure record
// and log row written).
bool EnviaViagemRavex(TMonitoramentoViagens& m);
bool CancelaViagemRavex(TMonitoramentoViagens& m);

} // namespace freight
