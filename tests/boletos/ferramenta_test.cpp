// The norix-boleto command-line tool: JSON lines in, barcodes, PDF, remittance and return out.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "globals/RotinasDigitos.h"
#include "tests/report/report_fixture.h"

namespace {

struct Saida {
    int codigo;
    QList<QJsonObject> linhas;
    QString erro;
};

Saida executa(const QStringList& argumentos, const QByteArray& entrada = {})
{
    QProcess p;
    p.start(QStringLiteral(NORIX_BOLETO_PROGRAM), argumentos);
    p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    Saida s{p.exitCode(), {}, QString::fromUtf8(p.readAllStandardError())};
    for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
        if (!l.trimmed().isEmpty())
            s.linhas << QJsonDocument::fromJson(l).object();
    return s;
}

const QByteArray titulo341 =
    R"({"Cedente":{"Nome":"Comércio Ação","CodigoCedente":"12345","DigitoCodigoCedente":"6","NumeroCPFCGC":"12345678000195",)"
    R"("TipoInscricao":"tiPessoaJuridica","ContaBancaria":{"Banco":"341","CodigoAgencia":"0057","NumeroConta":"12345","DigitoConta":"7"}},)"
    R"("Carteira":"110","NossoNumero":"12345678","DataVencimento":"2026-04-10","ValorDocumento":"1520.37",)"
    R"("Sacado":{"Nome":"José","NumeroCPFCGC":"12345678909","Endereco":{"Rua":"Av Paraná","CEP":"80240000","Cidade":"Curitiba","Estado":"PR"}}})";

} // namespace

TEST(FerramentaBoleto, BarcodesAndErrorsNamingTheField)
{
    const QByteArray entrada = titulo341 + "\n" + R"({"Cedente":{"ContaBancaria":{"Banco":"341"}},"DataVencimento":"31/02/2026"})" + "\n"
                               + R"({"Cedente":{"ContaBancaria":{"Banco":"341"}},"NossoNumero":"1","ValorDocumento":12.5})" + "\n" + "{oops\n";
    const Saida s = executa({}, entrada);
    EXPECT_EQ(s.codigo, 1);
    ASSERT_EQ(s.linhas.size(), 4);
    const QJsonObject* ok = nullptr;
    QStringList erros;
    for (const QJsonObject& o : s.linhas) {
        if (o.contains(QLatin1String("Codigo")))
            ok = &o;
        else
            erros << QString::number(o.value(QLatin1String("linha")).toInt()) + QLatin1Char(' ') + o.value(QLatin1String("erro")).toString();
    }
    ASSERT_NE(ok, nullptr);
    const QString codigo = ok->value(QLatin1String("Codigo")).toString();
    EXPECT_TRUE(Rotinas::ValidaCodigoBarrasBoleto(codigo));
    EXPECT_EQ(codigo.mid(19), QStringLiteral("1101234567880057123457000"));
    EXPECT_TRUE(ok->value(QLatin1String("LinhaDigitavel")).toString().startsWith(QLatin1String("34191.10121")));
    erros.sort();
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("2 DataVencimento: data inválida \"31/02/2026\"")));
    EXPECT_TRUE(erros[1].startsWith(QStringLiteral("3 ValorDocumento: valor inválido 12.5")));
    EXPECT_TRUE(erros[2].startsWith(QStringLiteral("4 JSON inválido")));
}

TEST(FerramentaBoleto, PdfRemittanceAndReturn)
{
    QTemporaryDir dir;
    const QString entrada = dir.filePath(QStringLiteral("t.jsonl"));
    QFile f(entrada);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(titulo341 + "\n" + titulo341 + "\n");
    f.close();
    const QString pdf = dir.filePath(QStringLiteral("b.pdf"));
    EXPECT_EQ(executa({QStringLiteral("--pdf"), pdf, entrada}).codigo, 0);
    EXPECT_EQ(reporttest::pdfPages(pdf), 2);
    EXPECT_TRUE(reporttest::pdfText(pdf).contains(QStringLiteral("Recibo do Pagador")));
    // A title whose amount the barcode cannot carry gets no page, and its line is named.
    QByteArray caro = titulo341;
    caro.replace(R"("ValorDocumento":"1520.37")", R"("ValorDocumento":"123456789.00")");
    const Saida recusado = executa({QStringLiteral("--pdf"), pdf}, titulo341 + "\n" + caro + "\n");
    EXPECT_EQ(recusado.codigo, 1);
    ASSERT_EQ(recusado.linhas.size(), 1);
    EXPECT_EQ(recusado.linhas[0].value(QLatin1String("linha")).toInt(), 2);
    EXPECT_EQ(recusado.linhas[0].value(QLatin1String("erro")).toString(),
              QStringLiteral("ValorDocumento: 123.456.789,00 passa do limite do código de barras (99.999.999,99)"));
    EXPECT_EQ(reporttest::pdfPages(pdf), 1);

    const QString remessa = dir.filePath(QStringLiteral("r.rem"));
    EXPECT_EQ(executa({QStringLiteral("--remessa"), remessa, QStringLiteral("--layout"), QStringLiteral("400"), QStringLiteral("--data"),
                       QStringLiteral("15/03/2026"), entrada}).codigo, 0);
    QFile r(remessa);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = r.readAll().split('\n');
    EXPECT_EQ(linhas.size(), 5);   // header, two titles, trailer and the last line break
    EXPECT_EQ(linhas[0].mid(94, 6), QByteArray("150326"));
    EXPECT_EQ(linhas[3].left(1), QByteArray("9"));

    // The remittance written is no return file: the tool says so and fails.
    const Saida ret = executa({QStringLiteral("--retorno"), remessa});
    EXPECT_EQ(ret.codigo, 2);
    EXPECT_TRUE(ret.erro.contains(QStringLiteral("não é um arquivo de retorno de cobrança com layout CNAB400")));
    const Saida bom = executa({QStringLiteral("--retorno"), QDir(QStringLiteral(NORIX_TESTS_DIR)).filePath(QStringLiteral("fuzz/retorno_cnab/corpus/retorno_104_240.ret"))});
    EXPECT_EQ(bom.codigo, 0);
    ASSERT_EQ(bom.linhas.size(), 2);
    EXPECT_EQ(bom.linhas[0].value(QLatin1String("TipoOcorrencia")).toString(), QStringLiteral("toRetornoLiquidado"));
    EXPECT_EQ(bom.linhas[0].value(QLatin1String("ValorDocumento")).toString(), QStringLiteral("1520.37"));
    EXPECT_TRUE(bom.erro.contains(QStringLiteral("segmento \"Y\" ignorado")));
}
