// libFuzzer target of the packet splitter of the serial ports.
#include "tests/fuzz/serial_packets/serial_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::serialPackets(data, size);
    return 0;
}
