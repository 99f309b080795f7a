// libFuzzer target of the boleto-registration service's answers.
#include "tests/fuzz/registro_boleto/registro_boleto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzzRegistroBoleto(data, size); }
