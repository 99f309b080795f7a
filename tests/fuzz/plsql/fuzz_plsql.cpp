// libFuzzer entry point: PL/SQL block text through the compiler.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::plsqlBlock(data, size);
    return 0;
}
