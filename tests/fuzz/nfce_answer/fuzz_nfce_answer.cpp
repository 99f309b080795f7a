// libFuzzer target of the coupon answer readers (a Clang build with -DNORIX_FUZZ=ON).
#include "tests/fuzz/nfce_answer/NFCeAnswerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::nfceAnswer(data, size);
    return 0;
}
