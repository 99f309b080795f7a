// libFuzzer target of the HTTP client's answer reading, against a local peer.
#include "tests/fuzz/http_answer/http_answer.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::httpAnswer(data, size);
    return 0;
}
