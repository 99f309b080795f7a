// The binary .xls workbook read back by an independent reader: cell types, values, number formats
// and bold as an office suite shows them, strings long enough to continue over several records, and
// files large enough to need the allocation table's overflow sectors.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/Exceptions.h"
#include "platform/ui/db/XlsWriter.h"
#include "tests/support/Spreadsheet.h"

using ui::XlsWorkbook;

namespace {

QString written(const XlsWorkbook& book, const QTemporaryDir& pasta, const QString& nome)
{
    const QString arquivo = pasta.filePath(nome);
    book.Save(arquivo);
    return arquivo;
}

} // namespace

TEST(XlsWriter, CellsReadBackWithTheirTypesFormatsAndFonts)
{
    QTemporaryDir pasta;
    XlsWorkbook book(QStringLiteral("Relatório"));
    // Written out of row order and one cell twice: the file holds rows in order, the last value kept.
    book.Number(2, 1, 45301.5, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    book.Text(0, 0, QStringLiteral("Descrição"), true);
    book.Text(0, 1, QStringLiteral("Emissão"), true);
    book.Text(0, 2, QStringLiteral("Valor"), true);
    book.Text(1, 0, QStringLiteral("Ação nº 1 – Ω"));
    book.Number(1, 1, 45301, QStringLiteral("dd/mm/yyyy"));
    book.Number(1, 2, 1234.5, QStringLiteral("#,##0.00"));
    book.Number(2, 2, -7);
    book.Text(2, 0, QStringLiteral("provisório"));
    book.Text(2, 0, QStringLiteral("Descrição"));     // the same text as a header: one shared string, plain font
    book.Number(3, 2, 0.1 + 0.2, QStringLiteral("#,##0.00"));
    book.Width(0, 30);
    QString folha;
    const auto cells = support::readXls(written(book, pasta, "itens.xls"), &folha);
    ASSERT_FALSE(cells.isEmpty()) << "the reader refused the file";
    EXPECT_EQ(folha, "Relatório");
    struct Case { const char* cell; const char* value; const char* type; const char* format; bool bold; };
    const std::vector<Case> cases = {
        {"A1", "Descrição", "text", "General", true},
        {"B1", "Emissão", "text", "General", true},
        {"C1", "Valor", "text", "General", true},
        {"A2", "Ação nº 1 – Ω", "text", "General", false},
        {"B2", "45301", "date", "dd/mm/yyyy", false},
        {"C2", "1234.5", "number", "#,##0.00", false},
        {"A3", "Descrição", "text", "General", false},
        {"B3", "45301.5", "date", "dd/mm/yyyy hh:mm:ss", false},
        {"C3", "-7", "number", "General", false},
        {"C4", "0.30000000000000004", "number", "#,##0.00", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cells.contains(c.cell)) << c.cell;
        const support::XlsCell& cell = cells[c.cell];
        EXPECT_EQ(cell.value, QString::fromUtf8(c.value)) << c.cell;
        EXPECT_EQ(cell.type, QString::fromUtf8(c.type)) << c.cell;
        EXPECT_EQ(cell.numberFormat, QString::fromUtf8(c.format)) << c.cell;
        EXPECT_EQ(cell.bold, c.bold) << c.cell;
    }
    EXPECT_EQ(cells.size(), int(cases.size()));

    // An empty workbook is still a file the reader opens.
    EXPECT_TRUE(support::readXls(written(XlsWorkbook(), pasta, "vazio.xls"), &folha).isEmpty());
    EXPECT_EQ(folha, "Sheet1");
    EXPECT_TRUE(QFile(pasta.filePath("vazio.xls")).size() > 0);
}

TEST(XlsWriter, LongAndManyStringsContinueOverRecords)
{
    QTemporaryDir pasta;
    XlsWorkbook book;
    // Texts longer than one record, one byte and two bytes a character, and then enough distinct
    // strings that the index of the shared strings holds several buckets.
    const QString longo = QString(10000, QLatin1Char('a')) + QStringLiteral("ção") + QString(9000, QLatin1Char('z'));
    const QString largo = QString(6000, QChar(0x03A9)) + QStringLiteral("fim");
    book.Text(0, 0, longo);
    book.Text(0, 1, largo);
    for (int i = 0; i < 3000; ++i)
        book.Text(1 + i, 0, QStringLiteral("item %1 – descrição").arg(i));
    book.Text(3001, 1, longo);   // the same long text again: one shared string
    const auto cells = support::readXls(written(book, pasta, "textos.xls"));
    ASSERT_FALSE(cells.isEmpty()) << "the reader refused the file";
    EXPECT_EQ(cells["A1"].value, longo);
    EXPECT_EQ(cells["B1"].value, largo);
    EXPECT_EQ(cells["B3002"].value, longo);
    for (int i : {0, 1, 1234, 2999})
        EXPECT_EQ(cells[QStringLiteral("A%1").arg(i + 2)].value, QStringLiteral("item %1 – descrição").arg(i)) << i;
}

TEST(XlsWriter, FullHeightSheetAndItsLimits)
{
    QTemporaryDir pasta;
    XlsWorkbook book;
    // Four hundred distinct texts of 20000 characters: a stream of about eight megabytes, past what
    // the header's own list of allocation sectors covers; and cells in the last row and column.
    const auto texto = [](int i) { return QStringLiteral("%1:").arg(i) + QString(20000, QLatin1Char('a' + i % 26)); };
    for (int r = 0; r < 400; ++r)
        book.Text(r, 0, texto(r));
    book.Number(XlsWorkbook::MaxRows - 1, 7, 655357);
    book.Text(0, XlsWorkbook::MaxColumns - 1, QStringLiteral("última coluna"));
    const QString arquivo = written(book, pasta, "grande.xls");
    EXPECT_GT(QFile(arquivo).size(), 109 * 128 * 512);
    const auto cells = support::readXls(arquivo);
    ASSERT_FALSE(cells.isEmpty()) << "the reader refused the file";
    for (int r : {0, 1, 234, 399})
        EXPECT_EQ(cells[QStringLiteral("A%1").arg(r + 1)].value, texto(r)) << r;
    EXPECT_EQ(cells["H65536"].value, "655357");
    EXPECT_EQ(cells["IV1"].value, "última coluna");

    // A row or column the format cannot hold is an error, not a file that silently drops it.
    for (auto [row, col] : std::vector<std::pair<int, int>>{{XlsWorkbook::MaxRows, 0}, {0, XlsWorkbook::MaxColumns}, {-1, 0}})
        EXPECT_THROW(book.Number(row, col, 1), core::Exception) << row << "," << col;
    EXPECT_THROW(book.Text(XlsWorkbook::MaxRows, 0, QStringLiteral("x")), core::Exception);
}

TEST(XlsWriter, UnwritableFileRaisesAndKeepsNothingHalfWritten)
{
    QTemporaryDir pasta;
    XlsWorkbook book;
    book.Text(0, 0, QStringLiteral("x"));
    EXPECT_THROW(book.Save(pasta.filePath("não/existe/itens.xls")), core::Exception);
    EXPECT_FALSE(QFile::exists(pasta.filePath("não/existe/itens.xls")));
}
