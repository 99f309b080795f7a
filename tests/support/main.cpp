// Every test program runs with an offscreen application, so windows can be built and painted, and
// with the check that no applied record loses a column it changed.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/AppliedFields.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    support::installAppliedFieldsCheck();
    return RUN_ALL_TESTS();
}
