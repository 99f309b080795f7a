// libFuzzer target of the trip-monitoring services' JSON answers.
#include "tests/fuzz/monitoramento_json/monitoramento_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzzMonitoramentoJson(data, size); }
