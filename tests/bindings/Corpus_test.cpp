// The SOAP envelope reader's fuzz corpus, replayed: every input is read or refused, never more.
#include "tests/bindings/ReadAnswer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(SoapEnvelopeCorpus, EveryInputIsReadOrRefused)
{
    const QDir dir(QStringLiteral(NORIX_TESTS_DIR "/fuzz/soap_envelope/corpus"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_GE(files.size(), 10);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_NO_THROW(freight_test::readAnyAnswer(f.readAll()));
    }
}
