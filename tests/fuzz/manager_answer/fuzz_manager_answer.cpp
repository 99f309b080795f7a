// libFuzzer target: clang++ -fsanitize=fuzzer,address (see tests/fuzz/CMakeLists.txt, NORIX_FUZZ=ON).
#include "tests/fuzz/manager_answer/ManagerAnswerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::managerAnswer(data, size);
    return 0;
}
