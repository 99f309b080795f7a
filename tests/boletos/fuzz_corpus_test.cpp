// Replays the in-tree corpora of the boleto parsers' fuzz targets (CNAB return files, the JSON
// lines of the tool, the registration service's answers), seeds and crashers alike: each input
// must end cleanly.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "tests/fuzz/retorno_cnab/retorno_cnab.h"
#include "tests/fuzz/registro_boleto/registro_boleto.h"
#include "tests/fuzz/titulo_json/titulo_json.h"
#include "tests/support/FuzzCorpus.h"

namespace {

QStringList corpus(const QString& alvo)
{
    QDir dir(QDir(QStringLiteral(NORIX_TESTS_DIR)).filePath(QStringLiteral("fuzz/") + alvo + QStringLiteral("/corpus")));
    QStringList arquivos;
    for (const QString& nome : dir.entryList(QDir::Files, QDir::Name))
        arquivos << dir.filePath(nome);
    return arquivos;
}

template <class Alvo> void replay(const QString& alvo, Alvo executa)
{
    support::replayFuzzCorpus(QDir(QStringLiteral(NORIX_TESTS_DIR)).filePath(QStringLiteral("fuzz/") + alvo + QStringLiteral("/corpus")),
                              [&](const std::uint8_t* dados, std::size_t tamanho) { EXPECT_EQ(executa(dados, tamanho), 0); });
}

} // namespace

TEST(BoletoFuzzCorpus, CnabReturnFilesEndCleanly) { replay(QStringLiteral("retorno_cnab"), fuzzRetornoCnab); }

TEST(BoletoFuzzCorpus, ToolJsonLinesEndCleanly) { replay(QStringLiteral("titulo_json"), fuzzTituloJson); }

TEST(BoletoFuzzCorpus, RegistrationAnswersEndCleanly) { replay(QStringLiteral("registro_boleto"), fuzzRegistroBoleto); }

// The seeds are real inputs: they are read, not refused.
TEST(BoletoFuzzCorpus, SeedReturnFilesAreRead)
{
    for (const QString& arquivo : corpus(QStringLiteral("retorno_cnab"))) {
        if (!arquivo.endsWith(QLatin1String(".ret")))
            continue;
        boletos::TgbCobranca cob;
        cob.NomeArquivo = arquivo;
        EXPECT_TRUE(cob.LerRetorno()) << arquivo.toStdString();
        EXPECT_GT(cob.Titulos.Count(), 0) << arquivo.toStdString();
    }
}
