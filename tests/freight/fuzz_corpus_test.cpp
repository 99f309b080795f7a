// Replays the in-tree corpus of the trip-monitoring answers' fuzz target: each input must end cleanly.
#include "tests/fuzz/monitoramento_json/monitoramento_json.h"
#include "tests/fuzz/safetrace_answer/safetrace_answer.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

// Both tests run a fuzz entry point as an ordinary gtest case, handing it each replayed input's
// bytes and length.
TEST(MonitoramentoFuzzCorpus, AnswersEndCleanly)
{
    // NORIX_TESTS_DIR must be defined by the build as a string literal, since it is joined to the
    // path at compile time.
    support::replayFuzzCorpus(QStringLiteral(NORIX_TESTS_DIR "/fuzz/monitoramento_json/corpus"),
                              [](const std::uint8_t* dados, std::size_t tamanho) {
                                  EXPECT_EQ(fuzzMonitoramentoJson(dados, tamanho), 0);
                              });
}

TEST(SafeTraceFuzzCorpus, AnswersEndCleanly)
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_TESTS_DIR "/fuzz/safetrace_answer/corpus"),
                              [](const std::uint8_t* dados, std::size_t tamanho) {
                                  // EXPECT rather than ASSERT: a nonzero result fails the test but
                                  // lets the callback return normally.
                                  EXPECT_EQ(fuzzSafeTraceAnswer(dados, tamanho), 0);
                              });
}
