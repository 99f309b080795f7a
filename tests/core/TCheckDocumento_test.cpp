// The CNPJ and CPF checks against python-stdnum's on generated numbers (valid ones, one digit off,
// printed with separators, of other lengths) and on the published examples.
#include "core/TCheckDocumento.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <random>

namespace {

// stdnum's verdict on each number, one per line: "1" valid, "0" not.
QStringList VeredictoStdnum(const char* modulo, const QStringList& numeros)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\nfrom stdnum.br import %1 as m\n"
                                 "for l in sys.stdin.read().splitlines():\n    print(1 if m.is_valid(l) else 0)\n")
                      .arg(QLatin1String(modulo))});
    python.write(numeros.join(u'\n').toUtf8() + '\n');
    python.closeWriteChannel();
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Numbers of `tamanho` digits: random ones, and each made valid by trying its last two digits,
// then some printed as documents are and some of other lengths.
QStringList Gerados(int tamanho, bool (*valido)(const QString&))
{
    std::mt19937 gerador(tamanho);
    std::uniform_int_distribution<int> digito(0, 9);
    QStringList out;
    for (int i = 0; i < 300; ++i) {
        QString n;
        for (int k = 0; k < tamanho; ++k)
            n += QChar(u'0' + digito(gerador));
        out << n;
        for (int dv = 0; dv < 100; ++dv) {
            QString v = n.left(tamanho - 2) + QStringLiteral("%1").arg(dv, 2, 10, QLatin1Char('0'));
            if (valido(v)) {
                out << v;
                QString pontuado = v;
                pontuado.insert(tamanho - 2, u'-');
                pontuado.insert(3, u'.');
                if (tamanho == 14)
                    pontuado.insert(9, u'/');
                out << pontuado;
                break;
            }
        }
    }
    out << QString(tamanho, u'0') << QString(tamanho, u'1') << out.first().left(tamanho - 1) << out.first() + u'1'
        << out.first().left(5) + u'x' + out.first().mid(6);
    return out;
}

bool Cnpj(const QString& n)
{
    core::TCheckCGC c;
    c.SetCGC(n);
    return c.Valid();
}

bool Cpf(const QString& n)
{
    core::TCheckCPF c;
    c.SetCPF(n);
    return c.Valid();
}

TEST(TCheckDocumento, PublishedExamples)
{
    EXPECT_TRUE(Cnpj("11.222.333/0001-81"));
    EXPECT_FALSE(Cnpj("11.222.333/0001-82"));
    EXPECT_TRUE(Cpf("111.444.777-35"));
    EXPECT_FALSE(Cpf("111.444.777-53"));
    EXPECT_FALSE(Cpf(""));
    EXPECT_FALSE(Cnpj("11222333000181 x"));
}

TEST(TCheckDocumento, AgreesWithStdnumOnGeneratedNumbers)
{
    for (auto [modulo, tamanho, valido] : {std::tuple{"cnpj", 14, &Cnpj}, {"cpf", 11, &Cpf}}) {
        SCOPED_TRACE(modulo);
        const QStringList numeros = Gerados(tamanho, valido);
        const QStringList veredicto = VeredictoStdnum(modulo, numeros);
        ASSERT_EQ(veredicto.size(), numeros.size());
        int validos = 0;
        for (int i = 0; i < numeros.size(); ++i) {
            EXPECT_EQ(valido(numeros[i]), veredicto[i] == u'1') << numeros[i].toStdString();
            validos += veredicto[i] == u'1';
        }
        EXPECT_GT(validos, 500);   // both kinds of number were checked
    }
}

} // namespace
