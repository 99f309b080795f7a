// The SOAP envelope reader's fuzz corpus, replayed: every input is read or refused, never more.
#include "tests/bindings/ReadAnswer.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

TEST(SoapEnvelopeCorpus, EveryInputIsReadOrRefused)
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_TESTS_DIR "/fuzz/soap_envelope/corpus"),
                              [](const std::uint8_t* data, std::size_t size) {
                                  EXPECT_NO_THROW(freight_test::readAnyAnswer(
                                      QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
                              },
                              10);
}
