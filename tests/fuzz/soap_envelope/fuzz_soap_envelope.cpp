// libFuzzer target of the SOAP envelope reader. Build with -DNORIX_FUZZ=ON and clang, then run
//   <build dir>/tests/fuzz_soap_envelope <source dir>/tests/fuzz/soap_envelope
#include "tests/bindings/ReadAnswer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    freight_test::readAnyAnswer(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
