// Every test program runs with an offscreen application, so windows can be built and painted, and
// with the check that no applied record loses a column it changed. Each has a temporary folder of
// its own: the programs run side by side, and the system names the files it writes there by the
// document and the second (two tests opening the same note's PDF would read each other's).
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/AppliedFields.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir temporaria;
    if (temporaria.isValid()) {
        qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
        // Files the desktop could not open are kept here, not in the user's documents.
        qputenv("NORIX_PASTA_ARQUIVOS", QFile::encodeName(temporaria.filePath(QStringLiteral("guardados"))));
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    support::installAppliedFieldsCheck();
    return RUN_ALL_TESTS();
}
