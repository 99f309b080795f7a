// libFuzzer target of the outside traceability library's answers.
#include "tests/fuzz/safetrace_answer/safetrace_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzzSafeTraceAnswer(data, size); }
