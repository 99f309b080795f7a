#include "platform/serial/PacketSplitter.h"

namespace serial {

QStringList TPacketSplitter::Feed(const QString& chunk)
{
    QStringList packets;
    buffer_ += chunk;
    for (;;) {
        qsizetype begin = 0;
        if (!StartString.isEmpty()) {
            const qsizetype at = buffer_.indexOf(StartString);
            if (at < 0) {
                // Keep only what could still be the beginning of a start string.
                buffer_ = buffer_.right(StartString.size() - 1);
                break;
            }
            buffer_.remove(0, at);
            begin = StartString.size();
        }
        qsizetype end = -1;         // where the packet's text ends
        qsizetype next = -1;        // where the following one may begin
        qsizetype stop = -1;
        if (!StopString.isEmpty())
            stop = buffer_.indexOf(StopString, begin);
        else if (!StartString.isEmpty() && Size <= 0)
            stop = buffer_.indexOf(StartString, begin);   // the next start ends this packet
        // A fixed size cuts only once a stop string can no longer begin within it.
        const qsizetype visto = Size + (StopString.isEmpty() ? 0 : StopString.size());
        if (Size > 0 && (stop >= 0 ? stop - begin > Size : buffer_.size() - begin >= visto)) {
            end = begin + Size;
            next = end;
        } else if (stop >= 0) {
            end = stop;
            next = StopString.isEmpty() ? stop : stop + StopString.size();
        } else if (StartString.isEmpty() && StopString.isEmpty() && Size <= 0) {
            end = next = buffer_.size();   // no framing: whatever arrived is a packet
            if (end == 0)
                break;
        } else {
            break;
        }
        const qsizetype from = IncludeStrings ? 0 : begin;
        const qsizetype to = IncludeStrings && !StopString.isEmpty() && end == stop ? next : end;
        packets << buffer_.mid(from, to - from);
        buffer_.remove(0, next);
        if (next == 0)
            break;
    }
    if (MaxBufferSize > 0 && buffer_.size() > MaxBufferSize)
        buffer_.remove(0, buffer_.size() - MaxBufferSize);
    return packets;
}

} // namespace serial
