#pragma once
// NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL: what a failed online accounting found wrong. The accounting
// stand-ins note each inconsistency in the session; GRAVA_INCONSISTENCIA writes the noted ones into
// NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO and ZERA_INCONSISTENCIA forgets them.
#include "server/Session.h"

namespace server::packages {

struct InconsistenciaContabil {
    QVariant codigoEmpresa;
    QVariant data;          // day number
    QVariant chave;
    QString especie;
    QString documento;
    QString descricaoErro;
};

void anotarInconsistenciaContabil(Session& session, const InconsistenciaContabil& inconsistencia);

} // namespace server::packages
