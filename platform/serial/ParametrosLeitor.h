#pragma once
// A station's reader settings applied to its port, as the system keeps them per company and
// workstation (port name, speed, data bits, stop bits, parity "Nenhum"/"Par"/"Ímpar"/"Marca", flow
// control "Nenhum"/"Hardware"/"Software"). A value the port does not know leaves that setting as
// it was: taking it for another would open a port that reads only garbage.
#include <QVariant>

#include "platform/serial/ComPort.h"

namespace serial {

struct TParametrosLeitor {
    QVariant Porta, Velocidade, BitsDados, BitsParada, Paridade, ControleFluxo;
};

void AplicaParametrosLeitor(TComPort& porta, const TParametrosLeitor& p);

} // namespace serial
