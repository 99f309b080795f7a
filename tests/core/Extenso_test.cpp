// Amounts in words as invoices print them, and the database's NORIX.EXTENSO over the same rule.
#include "core/extenso/Extenso.h"
#include "tests/support/Database.h"

#include <gtest/gtest.h>

namespace {

TEST(Extenso, AmountsInWords)
{
    // The integer overload counts centavos, so 21015 is 210 reais and 15 centavos. After the
    // thousands, a remainder below one hundred or a round hundred is joined by "e" ("dois mil e
    // vinte", "mil e quinhentos"), others by a comma. "de" appears when a million or billion
    // stands alone, and the sign of -150 is dropped.
    const std::pair<qint64, const char*> casos[] = {
        {0, "zero reais"},
        {1, "um centavo"},
        {50, "cinquenta centavos"},
        {100, "um real"},
        {101, "um real e um centavo"},
        {1500, "quinze reais"},
        {10000, "cem reais"},
        {10100, "cento e um reais"},
        {21015, "duzentos e dez reais e quinze centavos"},
        {100000, "mil reais"},
        {150000, "mil e quinhentos reais"},
        {160025, "mil e seiscentos reais e vinte e cinco centavos"},
        {123456, "mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {202000, "dois mil e vinte reais"},
        {1999999, "dezenove mil, novecentos e noventa e nove reais e noventa e nove centavos"},
        {100000000, "um milhão de reais"},
        {250000000, "dois milhões e quinhentos mil reais"},
        {100000100, "um milhão e um reais"},
        {300000000000, "três bilhões de reais"},
        {-150, "um real e cinquenta centavos"},
    };
    for (const auto& [centavos, texto] : casos)
        EXPECT_EQ(Extenso::valor(centavos), QString::fromUtf8(texto)) << centavos;
    // A double is taken in reais, not centavos: 1600.25 must give the words of the 160025 row
    // above.
    EXPECT_EQ(Extenso::valor(1600.25), QStringLiteral("mil e seiscentos reais e vinte e cinco centavos"));
    // The sum is 0.30000000000000004 in binary, so it has to be rounded to whole centavos before
    // it is spelled.
    EXPECT_EQ(Extenso::valor(0.1 + 0.2), QStringLiteral("trinta centavos"));
}

// A date in words counts its day and year with blank unit names: the number and one blank.
TEST(Extenso, BlankUnitNamesLeaveTheNumberFollowedByABlank)
{
    const Extenso::TUnidades nada{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};
    // With blank names the "de" after a round million goes too: "um milhão ", against "um milhão
    // de reais" above.
    const std::pair<double, const char*> casos[] = {
        {1, "um "}, {21, "vinte e um "}, {31, "trinta e um "}, {2000, "dois mil "}, {2026, "dois mil e vinte e seis "},
        {1000000, "um milhão "},
    };
    for (const auto& [numero, texto] : casos)
        EXPECT_EQ(Extenso::valor(numero, nada), QString::fromUtf8(texto)) << numero;
}

TEST(Extenso, TheDatabaseWritesTheSameWords)
{
    auto session = support::freshDatabase();
    // The function takes reais, as the double overload does, and NULL comes back as NULL, not as
    // "zero reais".
    EXPECT_EQ(support::rowsOf(*session, "SELECT NORIX.EXTENSO(3200.5), NORIX.EXTENSO(NULL) FROM DUAL"),
              (QList<QVariantList>{{QStringLiteral("três mil e duzentos reais e cinquenta centavos"), QVariant()}}));
}

} // namespace
