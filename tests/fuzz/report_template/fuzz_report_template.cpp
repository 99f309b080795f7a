// libFuzzer target of the stored report template reader (a Clang build with -DNORIX_FUZZ=ON).
#include "tests/fuzz/report_template/ReportTemplateFuzz.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char nome[] = "fuzz_report_template";
    static char* argv[] = {nome, nullptr};
    static QGuiApplication app(argc, argv);   // fonts for the printables
    fuzz::reportTemplate(data, size);
    return 0;
}
