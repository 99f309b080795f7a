// libFuzzer target of the JSON lines the boleto tool reads.
#include "tests/fuzz/titulo_json/titulo_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzzTituloJson(data, size); }
