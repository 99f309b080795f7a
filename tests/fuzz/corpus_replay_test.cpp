// Every file of the fuzz corpora through its target, in every test run: the inputs that once
// crashed or ran away stay fixed, and the system's own statements keep passing.
#include "tests/fuzz/FuzzTargets.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace {

void replay(const char* folder, void (*target)(const uint8_t*, size_t))
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS "/") + QLatin1String(folder) + QStringLiteral("/corpus"), target);
}

TEST(FuzzCorpus, SqlStatements) { replay("sql", &fuzz::sqlStatement); }
TEST(FuzzCorpus, PlsqlBlocks) { replay("plsql", &fuzz::plsqlBlock); }

} // namespace
