// libFuzzer target of the checks of a typed or scanned boleto barcode and typed line.
#include "tests/fuzz/linha_digitavel/linha_digitavel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::linhaDigitavel(data, size);
    return 0;
}
