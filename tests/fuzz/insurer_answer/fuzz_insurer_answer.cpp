// libFuzzer target of the insurer's endorsement answer reader (a Clang build with -DNORIX_FUZZ=ON).
#include "tests/fuzz/insurer_answer/InsurerAnswerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::insurerAnswer(data, size);
    return 0;
}
