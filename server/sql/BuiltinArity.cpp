/*
 * Keeps a table from function name to a least and a most argument count, and turns a count outside
 * that range into one of three Oracle errors. The check looks the name up, returns quietly for a
 * name it does not find or a count within range, and otherwise picks the error from the shape of
 * the range. The table does not change once it is built, so calls share no changing state.
 */
#include "server/sql/BuiltinArity.h"

#include "server/sql/Parser.h"

#include <QHash>
#include <climits>

namespace server::sql {

namespace {

// Both ends are inclusive: {2, 3} accepts two or three arguments.
struct Arity {
    int least;
    int most;
};

// No int is larger, so an open-ended function goes through the same range test as the others.
constexpr int kAny = INT_MAX;
// Oracle takes at most 255 arguments in a call; DECODE and the list functions reach it.
constexpr int kCallLimit = 255;

const QHash<QString, Arity>& arities()
{
    static const QHash<QString, Arity> table = {
        {QStringLiteral("NVL"), {2, 2}},          {QStringLiteral("NVL2"), {3, 3}},
        {QStringLiteral("COALESCE"), {2, kAny}},  {QStringLiteral("DECODE"), {3, kCallLimit}},
        {QStringLiteral("GREATEST"), {1, kAny}},  {QStringLiteral("LEAST"), {1, kAny}},
        {QStringLiteral("CONCAT"), {2, 2}},       {QStringLiteral("SUBSTR"), {2, 3}},
        {QStringLiteral("INSTR"), {2, 4}},        {QStringLiteral("LENGTH"), {1, 1}},
        {QStringLiteral("LPAD"), {2, 3}},         {QStringLiteral("RPAD"), {2, 3}},
        {QStringLiteral("TRIM"), {1, 1}},         {QStringLiteral("LTRIM"), {1, 2}},
        {QStringLiteral("RTRIM"), {1, 2}},        {QStringLiteral("UPPER"), {1, 1}},
        {QStringLiteral("LOWER"), {1, 1}},        {QStringLiteral("INITCAP"), {1, 1}},
        {QStringLiteral("REPLACE"), {2, 3}},      {QStringLiteral("TRANSLATE"), {3, 3}},
        {QStringLiteral("CHR"), {1, 1}},          {QStringLiteral("ASCII"), {1, 1}},
        {QStringLiteral("TO_CHAR"), {1, 2}},      {QStringLiteral("TO_NUMBER"), {1, 2}},
        {QStringLiteral("TO_DATE"), {1, 2}},      {QStringLiteral("ADD_MONTHS"), {2, 2}},
        {QStringLiteral("LAST_DAY"), {1, 1}},     {QStringLiteral("MONTHS_BETWEEN"), {2, 2}},
        {QStringLiteral("ROUND"), {1, 2}},        {QStringLiteral("TRUNC"), {1, 2}},
        {QStringLiteral("MOD"), {2, 2}},          {QStringLiteral("ABS"), {1, 1}},
        {QStringLiteral("SIGN"), {1, 1}},         {QStringLiteral("CEIL"), {1, 1}},
        {QStringLiteral("FLOOR"), {1, 1}},        {QStringLiteral("POWER"), {2, 2}},
        {QStringLiteral("SQRT"), {1, 1}},         {QStringLiteral("LISTAGG"), {1, 2}},
        {QStringLiteral("WM_CONCAT"), {1, 1}},    {QStringLiteral("SUM"), {1, 1}},
        {QStringLiteral("AVG"), {1, 1}},          {QStringLiteral("MIN"), {1, 1}},
        {QStringLiteral("MAX"), {1, 1}},          {QStringLiteral("COUNT"), {1, 1}},
    };
    return table;
}

} // namespace

void checkBuiltinArguments(const QString& name, int count)
{
    // The match is exact in case and the keys are capitals, so a name has to arrive in upper case
    // to be found.
    const auto it = arities().constFind(name);
    if (it == arities().constEnd())
        return;
    const Arity a = it.value();
    if (count >= a.least && count <= a.most)
        return;
    // This test comes first, or a function of one fixed count would be reported as 938 or 939. NVL
    // {2, 2} with three arguments gives 909; SUBSTR {2, 3} gives 938 with one and 939 with four.
    if (a.least == a.most)
        raiseOracle(909, QStringLiteral("invalid number of arguments"));
    if (count < a.least)
        raiseOracle(938, QStringLiteral("not enough arguments for function"));
    raiseOracle(939, QStringLiteral("too many arguments for function"));
}

} // namespace server::sql
