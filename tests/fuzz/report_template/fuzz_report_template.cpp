// libFuzzer target of the stored report template reader (a Clang build with -DNORIX_FUZZ=ON).
#include "tests/fuzz/report_template/ReportTemplateFuzz.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char nome[] = "fuzz_report_template";
    static char* argv[] = {nome, nullptr};
    // Fonts for the printables, with no display needed.
    static const bool semTela = qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    (void)semTela;
    fuzz::reportTemplate(data, size);
    return 0;
}
