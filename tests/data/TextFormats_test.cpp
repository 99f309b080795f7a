// The text helpers of core/ that the data classes stand on.
#include "core/FormatFloat.h"
#include "core/TStringList.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatFloat, MasksOfTheSystem)
{
    // The double reaches FormatFloat as stored, so literals such as 1.005 carry their binary error
    // into the call.
    struct Case { const char* mask; double value; const char* text; };
    // In a mask the comma asks for grouping and the point marks the decimals, while the expected
    // text has them the other way round: 1234.5 gives 1.234,50. The double nearest 1.005 lies
    // slightly below it, so rounding the binary value would give 1,00 instead of 1,01.
    const std::vector<Case> cases = {
        {",0.00", 1234.5, "1.234,50"},
        {",0.00", -1234567.891, "-1.234.567,89"},
        {",0.00", 0, "0,00"},
        {"#,##0.00", 1.005, "1,01"},          // half away from zero on the decimal value
        {"#,##0.00", 2.675, "2,68"},
        {"0.000", 0.0005, "0,001"},
        {"###,###,##0.000", 12.3456, "12,346"},
        {"###,##0.0000000", 1.5, "1,5000000"},
        {"#0", 0.4, "0"},
        {"#0", 99.5, "100"},
        {"0", -0.4, "0"},                    // no minus sign on a value that rounds to zero
        {"#", 0, ""},
        {"0.##", 1.5, "1,5"},
        {"00000", 42, "00042"},
        {"R$ ,0.00", 10, "R$ 10,00"},
        {"0.00 'kg'", 3, "3,00 kg"},
        {",0.00;(,0.00)", -5, "(5,00)"},
        {",0.00;-,0.00;zero", 0, "zero"},
        {"", 1.25, "1,25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.text)) << c.mask << " " << c.value;
}

TEST(TStringList, LinesNamesAndValues)
{
    core::TStringList l;
    int changes = 0;
    l.OnChange = [&](core::TStringList&) { ++changes; };
    // Mixed line breaks and a last line without one still give three lines, and the whole
    // replacement notifies once.
    l.SetText(QStringLiteral("SERVER NAME=ORCL\r\nUSER NAME=norix\nLANGUAGE=2"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(l.Count(), 3);
    // Names match without regard to case, but the value keeps its own.
    EXPECT_EQ(l.Values(QStringLiteral("user name")), QStringLiteral("norix"));
    EXPECT_EQ(l.Values(QStringLiteral("PASSWORD")), QString());
    EXPECT_EQ(l.Names(2), QStringLiteral("LANGUAGE"));
    EXPECT_EQ(l.IndexOfName(QStringLiteral("language")), 2);
    EXPECT_EQ(l.IndexOf(QStringLiteral("language=2")), 2);
    l.SetValue(QStringLiteral("LANGUAGE"), QString());   // an empty value removes the line
    // Setting a name that is not in the list appends a line at the end.
    l.SetValue(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("5"));
    EXPECT_EQ(l.Text(), QStringLiteral("SERVER NAME=ORCL\nUSER NAME=norix\nDEFAULT COMPANY=5\n"));
    const QStringList copy = l;
    EXPECT_EQ(copy.size(), 3);

    l.Clear();
    EXPECT_EQ(l.Text(), QString());
    // The final break closes "b" and opens no fourth line, while the empty line in the middle is
    // kept.
    l.SetText(QStringLiteral("a\n\nb\n"));
    EXPECT_EQ(l.toQStringList(), (QStringList{"a", "", "b"}));

    // A text set whole, then changed line by line or set again inside an update.
    l.SetText(QStringLiteral("x\ny"));
    // Text is read before Add so that a text remembered from SetText would show up as stale in the
    // next check.
    EXPECT_EQ(l.Text(), QStringLiteral("x\ny\n"));
    l.Add(QStringLiteral("z"));
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Text(), QStringLiteral("x\ny\nz\n"));
    l.SetText(QStringLiteral("p\n\nq\n"));
    l.SetStrings(1, QStringLiteral("m"));
    EXPECT_EQ(l.Text(), QStringLiteral("p\nm\nq\n"));
    changes = 0;
    {
        // The count is checked after this scope closes, so it covers the notifications from the
        // update's start through its end.
        core::TStringListUpdate once(l);
        l.SetText(QStringLiteral("u\nv"));
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(l.toQStringList(), (QStringList{"u", "v"}));
    EXPECT_EQ(l.Text(), QStringLiteral("u\nv\n"));
    l.SetText(QStringLiteral("\n"));
    EXPECT_EQ(l.toQStringList(), (QStringList{""}));
}

TEST(TStringList, CommaTextQuotesWhatNeedsIt)
{
    core::TStringList l;
    l.Add(QStringLiteral("NOME"));
    l.Add(QStringLiteral("\"DATA EMISSAO\""));
    l.Add(QStringLiteral("a,b"));
    const QString text = l.CommaText();
    // Quotes inside an item are doubled and the item is then wrapped in quotes, hence three on
    // each side; NOME needs none.
    EXPECT_EQ(text, QStringLiteral("NOME,\"\"\"DATA EMISSAO\"\"\",\"a,b\""));
    core::TStringList back;
    back.SetCommaText(text);
    EXPECT_EQ(back.toQStringList(), l.toQStringList());
    // Outside quotes a space separates items just as a comma does.
    back.SetCommaText(QStringLiteral("um dois,\"tres quatro\""));
    EXPECT_EQ(back.toQStringList(), (QStringList{"um", "dois", "tres quatro"}));

    core::TStringList sorted;
    // Duplicates are judged without case here, so "a" meets "A" and the first spelling stays.
    sorted.SetSorted(true);
    sorted.Add(QStringLiteral("b"));
    sorted.Add(QStringLiteral("A"));
    sorted.Add(QStringLiteral("a"));   // ignored duplicate
    EXPECT_EQ(sorted.toQStringList(), (QStringList{"A", "b"}));
}

} // namespace
