/*
 * Decodes the answer's raw bytes to text, then marks a failure when that text is blank or holds
 * the failure word.
 */
#include "freight/monitoring/RespostaSafeTrace.h"

#include <QStringDecoder>

namespace U_IntegracaoSafeTrace {

RespostaSafeTrace LeRespostaSafeTrace(const QByteArray& resposta)
{
    QStringDecoder decodificador("windows-1252");
    RespostaSafeTrace r;
    r.texto = decodificador.decode(resposta);
    r.falha = r.texto.trimmed().isEmpty() || r.texto.contains(QLatin1String("FALHA"), Qt::CaseInsensitive);
    return r;
}

} // namespace U_IntegracaoSafeTrace
