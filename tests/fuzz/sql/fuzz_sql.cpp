// libFuzzer entry point: SQL text through tokenizer, parser, translator and (queries) the engine.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::sqlStatement(data, size);
    return 0;
}
