// libFuzzer target of the CNAB return reader (banks 341, 653 and 104, CNAB 240 and 400).
#include "tests/fuzz/retorno_cnab/retorno_cnab.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzzRetornoCnab(data, size); }
