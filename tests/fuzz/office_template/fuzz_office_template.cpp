// libFuzzer target of the document-template filler (a Clang build with -DNORIX_FUZZ=ON).
#include "tests/fuzz/office_template/OfficeTemplateFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::officeTemplate(data, size);
    return 0;
}
