// The NF-e text files of every kind of note, as kept in the golden files, read by the reader of the
// public layout: nothing a document manager would refuse or drop. The reader is tried first on
// small records that hold each fault.
#include "tests/edoc/LeitorTextoNFe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Joins the given records into one file, each ended by a lone carriage return, behind a fixed
// heading and the A record of a first note. That is why the expected messages say "nota 1"; a case
// starts a second note by passing its own A record.
QByteArray nota(std::initializer_list<const char*> linhas)
{
    QByteArray out = "NOTA FISCAL|1|\rA|2.00|NFe1|\r";
    for (const char* l : linhas)
        out += QByteArray(l) + '\r';
    return out;
}

TEST(LeitorTextoNFe, FindsEachFaultTheLayoutRefuses)
{
    struct Caso {
        const char* nome;
        QByteArray arquivo;
        const char* problema;   // nullptr: none
    };
    const Caso casos[] = {
        {"registrations of digits or ISENTO",
         nota({"C|Emitente| |9012345678| | | |", "E|Destino|ISENTO| |", "X03|Transp| |Rua|PR|Maringa|"}), nullptr},
        {"a punctuated carrier registration", nota({"X03|Transp|111.222.333.444|Rua|PR|Maringa|"}),
         "nota 1, X03: inscrição estadual \"111.222.333.444\""},
        {"two items numbered 1", nota({"H|1| |", "H|2| |", "H|1| |"}), "nota 1, H: item 1 repetido"},
        {"the same number in two notes", nota({"H|1| |", "A|2.00|NFe2|", "H|1| |"}), nullptr},
        {"a zero discount", nota({"I|77| |Arruela|73181600| | |5202|PC|10.0000|2.5000|25.00| |PC|10.0000|2.5000| | |0.00|"}),
         "nota 1, I: valor opcional zerado no campo 18"},
        {"situation 50 as not taxed", nota({"Q|", "Q04|50|"}), "nota 1, Q04: situação 50 no grupo Q04"},
        {"situation 50 as other operations", nota({"S|", "S05|50|1.90|", "S07|25.00|7.60|"}), nullptr},
        {"other operations without its base", nota({"Q|", "Q05|99|0.41|", "R|0.41|"}),
         "nota 1, Q05: grupo de outras operações sem a base"},
        {"a rate group short of fields", nota({"Q|", "Q02|01|25.00|"}), "nota 1, Q02: 2 campos no grupo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The whole list is compared, so a second, unexpected problem fails the case just as a
        // missing one does.
        EXPECT_EQ(leitor_nfe::problemas(c.arquivo), c.problema ? QStringList{QString::fromUtf8(c.problema)} : QStringList{});
    }
}

TEST(LeitorTextoNFe, EveryGoldenFileReadsWithoutAProblem)
{
    const QDir pasta(QStringLiteral(NORIX_EDOC_GOLDEN_DIR));
    const QStringList arquivos = pasta.entryList({QStringLiteral("nfe_texto_*.txt")}, QDir::Files, QDir::Name);
    // Without this count, a wrong folder or a renamed file would leave the loop with less to check
    // and the test would still pass. Adding a golden file means raising the number.
    EXPECT_EQ(arquivos.size(), 6);
    for (const QString& nome : arquivos) {
        SCOPED_TRACE(nome.toStdString());
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // A file that yields no records could also yield no problems, so the empty list below
        // proves something only once records were found.
        EXPECT_FALSE(leitor_nfe::registros(bytes).isEmpty());
        EXPECT_EQ(leitor_nfe::problemas(bytes), QStringList{});
    }
}

} // namespace
