#pragma once
// One input of the packet splitter of the serial ports: the first two bytes choose the framing and
// where the text is cut into reads, the rest is what the device sent. Cut anywhere, the same text
// must give the same packets as in one read; a packet is never longer than a fixed size asks.
#include "platform/serial/PacketSplitter.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void serialPackets(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const int modo = data[0];
    const int corte = data[1];
    const QString texto = QString::fromLatin1(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const auto novo = [modo] {
        serial::TPacketSplitter s;
        static const char* const inicios[] = {"", "\x02", "<<"};
        static const char* const fins[] = {"", "\r\n", "\x03", "\n\n"};
        s.StartString = QLatin1String(inicios[modo % 3]);
        s.StopString = QLatin1String(fins[(modo / 3) % 4]);
        s.Size = (modo / 12) % 4 == 3 ? 0 : (modo / 12) % 4 * 7;
        s.IncludeStrings = (modo & 0x80) != 0;
        return s;
    };
    serial::TPacketSplitter inteiro = novo();
    const QStringList esperados = inteiro.Feed(texto);
    serial::TPacketSplitter partido = novo();
    QStringList obtidos;
    const qsizetype passo = corte % 16 + 1;
    for (qsizetype i = 0; i < texto.size(); i += passo)
        obtidos += partido.Feed(texto.mid(i, passo));
    // With no framing each read is a packet of its own: only their text together must agree.
    const bool semMoldura = inteiro.StartString.isEmpty() && inteiro.StopString.isEmpty() && inteiro.Size <= 0;
    if (semMoldura ? obtidos.join(QString()) != esperados.join(QString()) : obtidos != esperados)
        __builtin_trap();
    if (inteiro.Size > 0 && !inteiro.IncludeStrings)
        for (const QString& p : esperados)
            if (p.size() > inteiro.Size)
                __builtin_trap();
    if (inteiro.Pending().size() > inteiro.MaxBufferSize)
        __builtin_trap();
}

} // namespace fuzz
