#pragma once
// The outside traceability library's answer as this program reads it: Windows-1252 text; a
// failure when it holds "FALHA" in any letter case or says nothing at all (an empty answer is no
// proof that the service took the document).
#include <QByteArray>
#include <QString>

namespace U_IntegracaoSafeTrace {

struct RespostaSafeTrace {
    QString texto;
    bool falha = false;
};
RespostaSafeTrace LeRespostaSafeTrace(const QByteArray& resposta);

} // namespace U_IntegracaoSafeTrace
