#pragma once
// The Pathfind trip release of a load (layout P): the loading of the route's points confirmed
// (state 1), the release requested (2) and asked after until done (3), or reverted (0).
#include <QString>

namespace freight {

class TMonitoramentoViagens;

bool ConfirmarCarregamento(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso);
bool LiberarViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso);
bool ConsultarLiberacaoViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso);
bool ReverterLiberacaoViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso);

} // namespace freight
