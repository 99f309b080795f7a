// libFuzzer target of the SOAP envelope reader: an answer read as several freight operations would.
#include "tests/bindings/ReadAnswer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    freight_test::readAnyAnswer(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
