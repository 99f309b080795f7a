// libFuzzer target of the manager answer readers (a Clang build with -DNORIX_FUZZ=ON).
#include "tests/fuzz/manager_answer/ManagerAnswerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::managerAnswer(data, size);
    return 0;
}
