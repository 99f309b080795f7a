#pragma once
// Cuts the characters a serial device sends into packets: after an optional start string, up to a
// stop string or a fixed size. Pure, so that the port's packet component and the fuzzer share it.
#include <QString>
#include <QStringList>

namespace serial {

class TPacketSplitter {
public:
    QString StartString;        // empty: a packet starts with the first character kept
    QString StopString;         // empty: the packet ends by Size (or at the next start string)
    int Size = 0;               // > 0: a packet is at most this long
    bool IncludeStrings = false;   // the start and stop strings stay in the packet
    // A device that never sends its stop string must not fill the memory: beyond this the oldest
    // characters are dropped.
    int MaxBufferSize = 65536;

    // Adds what arrived and returns the packets it completed, in order.
    QStringList Feed(const QString& chunk);
    void Reset() { buffer_.clear(); }
    const QString& Pending() const { return buffer_; }

private:
    QString buffer_;
};

} // namespace serial
