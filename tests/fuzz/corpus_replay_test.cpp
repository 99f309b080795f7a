// Every file of the fuzz corpora through its target, in every test run: the inputs that once
// crashed or ran away stay fixed, and the system's own statements keep passing.
#include "tests/fuzz/FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void replay(const char* folder, void (*target)(const uint8_t*, size_t))
{
    const QDir corpus(QStringLiteral(NORIX_FUZZ_CORPUS "/") + QLatin1String(folder) + QStringLiteral("/corpus"));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no corpus in " << corpus.path().toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        target(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    }
}

TEST(FuzzCorpus, SqlStatements) { replay("sql", &fuzz::sqlStatement); }
TEST(FuzzCorpus, PlsqlBlocks) { replay("plsql", &fuzz::plsqlBlock); }

} // namespace
