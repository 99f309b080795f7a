// Replays the in-tree corpus of the trip-monitoring answers' fuzz target: each input must end cleanly.
#include "tests/fuzz/monitoramento_json/monitoramento_json.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

TEST(MonitoramentoFuzzCorpus, AnswersEndCleanly)
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_TESTS_DIR "/fuzz/monitoramento_json/corpus"),
                              [](const std::uint8_t* dados, std::size_t tamanho) {
                                  EXPECT_EQ(fuzzMonitoramentoJson(dados, tamanho), 0);
                              });
}
