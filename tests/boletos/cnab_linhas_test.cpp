// CNAB files line by line: a return file read from disk gives the lines a list of the whole file
// gives, without ever taking in a line longer than a record, and a remittance file appears whole
// or not at all.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bench/ProcessMemory.h"
#include "boletos/gbCobranca.h"
#include "core/Exceptions.h"
#include "tests/boletos/boleto_fixture.h"

using namespace boletos;

TEST(LinhasCnab, FromTheFileAsFromTheWholeText)
{
    QTemporaryDir dir;
    const QByteArray casos[] = {
        "", "\n", "uma", "uma\n", "uma\r\ndois\r\n", "uma\ndois", "a\r\nb\nc\r\n\r\nd", "x\ry\r\n\n\nfim\r",
    };
    for (const QByteArray& texto : casos) {
        SCOPED_TRACE(texto.toStdString());
        const QString caminho = dir.filePath(QStringLiteral("linhas.ret"));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
        f.close();
        const QStringList esperadas = LinhasDoArquivo(texto);
        const LinhasCnab lidas = LinhasCnab::DoArquivo(caminho);
        ASSERT_EQ(lidas.size(), esperadas.size());
        QStringList emOrdem;
        for (const QString& l : lidas)
            emOrdem << l;
        EXPECT_EQ(emOrdem, esperadas);
        if (!esperadas.isEmpty()) {
            EXPECT_EQ(lidas.first(), esperadas.first());
            EXPECT_EQ(lidas.last(), esperadas.last());
        }
        EXPECT_EQ(lidas.value(esperadas.size()), QString());
    }
}

TEST(LinhasCnab, HoldsTheFirstLinesTheLastAndAFewBehind)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("longo.ret"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 100; ++i)
        f.write(QByteArray::number(i) + "\r\n");
    f.close();
    const LinhasCnab l = LinhasCnab::DoArquivo(caminho);
    EXPECT_EQ(l[50], QStringLiteral("50"));
    EXPECT_EQ(l[45], QStringLiteral("45"));   // a few lines back are still at hand
    EXPECT_EQ(l[0], QStringLiteral("0"));
    EXPECT_EQ(l[1], QStringLiteral("1"));
    EXPECT_EQ(l[99], QStringLiteral("99"));
    EXPECT_THROW(l[20], core::Exception);     // far back: a reader going backwards is refused
    EXPECT_THROW(LinhasCnab::DoArquivo(dir.filePath(QStringLiteral("nenhum.ret"))), core::Exception);
}

// A line of any length is refused without being taken in: the bank's sample with a detail of
// 128 MB is read in the memory of a few lines.
TEST(LinhasCnab, ALineLongerThanAnyRecordIsRefusedInBoundedMemory)
{
    QFile amostra(QDir(QStringLiteral(NORIX_TESTS_DIR)).filePath(QStringLiteral("fuzz/retorno_cnab/corpus/retorno_341_400.ret")));
    ASSERT_TRUE(amostra.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = amostra.readAll().split('\n');
    QTemporaryDir dir;
    TgbCobranca cob;
    cob.NomeArquivo = dir.filePath(QStringLiteral("longo.ret"));
    QFile f(cob.NomeArquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(linhas[0] + '\n' + linhas[1].chopped(1));
    // The rest of the detail is a hole in the file: it reads as zeros and takes no disk.
    constexpr qint64 longa = 128ll * 1024 * 1024;
    ASSERT_TRUE(f.resize(f.size() + longa));
    ASSERT_TRUE(f.seek(f.size()));
    f.write("\r\n" + linhas[2] + '\n' + linhas[3] + '\n');
    f.close();
    benchmem::startPeak();
    const double antes = benchmem::residentBytes();
    EXPECT_EQ(boletotest::mensagemDe([&] { cob.LerRetorno(); }), QStringLiteral("Linha 2: registro com mais de 400 bytes"));
    const double pico = benchmem::peakBytes();
    // Taken in whole, the line cost three times its size.
    EXPECT_LT(pico - antes, 16 * benchmem::MB) << (pico - antes) / benchmem::MB << " MB";
}

TEST(RemessaCnab, AFailedRemittanceLeavesTheEarlierFileAsItWas)
{
    QTemporaryDir dir;
    TgbCobranca cob;
    cob.NomeArquivo = dir.filePath(QStringLiteral("remessa.rem"));
    cob.DataArquivo = boletotest::dia(15, 3, 2026);
    QFile anterior(cob.NomeArquivo);
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write("remessa de ontem\r\n");
    anterior.close();
    cob.Titulos.Add(*boletotest::titulo(QStringLiteral("341")));
    cob.Titulos.Add(*boletotest::titulo(QStringLiteral("104")));
    EXPECT_THROW(cob.GerarRemessa(), core::Exception);
    ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
    EXPECT_EQ(anterior.readAll(), QByteArray("remessa de ontem\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("remessa.rem")});
}
