// libFuzzer target of the card operator's answers.
#include "tests/fuzz/cartao_answer/cartao_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzzCartaoAnswer(data, size); }
