/*
 * Turns six loosely typed settings into setter calls on the port, each judged on its own. The port
 * name is passed on as it is, while numbers must be in a list or range and words must match
 * exactly; a value that fails its test makes no call.
 */
#include "platform/serial/ParametrosLeitor.h"

#include <algorithm>
#include <initializer_list>

namespace serial {

void AplicaParametrosLeitor(TComPort& porta, const TParametrosLeitor& p)
{
    porta.SetPort(p.Porta.toString());
    static const std::initializer_list<int> velocidades{2400, 4800, 9600, 14400, 19200, 38400};
    // Text that is no number converts to 0, which is not in the list; for the data bits below, 0
    // falls short of 5.
    const int velocidade = p.Velocidade.toInt();
    if (std::find(velocidades.begin(), velocidades.end(), velocidade) != velocidades.end())
        porta.SetBaudRate(velocidade);
    const int dados = p.BitsDados.toInt();
    if (dados >= 5 && dados <= 8)
        porta.SetDataBits(dados);
    if (p.BitsParada.isValid() && !p.BitsParada.isNull()) {
        // 1, 1.5 and 2 are exact in a double, so == is reliable here.
        const double parada = p.BitsParada.toDouble();
        if (parada == 1)
            porta.SetStopBits(sbOneStopBit);
        else if (parada == 1.5)
            porta.SetStopBits(sbOne5StopBits);
        else if (parada == 2)
            porta.SetStopBits(sbTwoStopBits);
    }
    const QString paridade = p.Paridade.toString();
    if (paridade == QLatin1String("Nenhum"))
        porta.SetParity(prNone);
    else if (paridade == QLatin1String("Par"))
        porta.SetParity(prEven);
    else if (paridade == QStringLiteral("Ímpar"))
        porta.SetParity(prOdd);
    else if (paridade == QLatin1String("Marca"))
        porta.SetParity(prMark);
    const QString fluxo = p.ControleFluxo.toString();
    if (fluxo == QLatin1String("Nenhum"))
        porta.SetFlowControl(fcNone);
    else if (fluxo == QLatin1String("Hardware"))
        porta.SetFlowControl(fcHardware);
    else if (fluxo == QLatin1String("Software"))
        porta.SetFlowControl(fcSoftware);
}

} // namespace serial
