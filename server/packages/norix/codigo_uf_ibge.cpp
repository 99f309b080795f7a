// NORIX.CODIGO_UF_IBGE(state): the IBGE code of a Brazilian state ("PR" gives 41); null for
// anything else, abroad ("EX") included.
#include "server/Routines.h"

namespace server::packages {

namespace {

QVariant codigoUf(const QVariant& uf)
{
    // Built on the first call and only read afterwards, so later calls share one table.
    static const QHash<QString, int> codigos{
        {QStringLiteral("RO"), 11}, {QStringLiteral("AC"), 12}, {QStringLiteral("AM"), 13},
        {QStringLiteral("RR"), 14}, {QStringLiteral("PA"), 15}, {QStringLiteral("AP"), 16},
        {QStringLiteral("TO"), 17}, {QStringLiteral("MA"), 21}, {QStringLiteral("PI"), 22},
        {QStringLiteral("CE"), 23}, {QStringLiteral("RN"), 24}, {QStringLiteral("PB"), 25},
        {QStringLiteral("PE"), 26}, {QStringLiteral("AL"), 27}, {QStringLiteral("SE"), 28},
        {QStringLiteral("BA"), 29}, {QStringLiteral("MG"), 31}, {QStringLiteral("ES"), 32},
        {QStringLiteral("RJ"), 33}, {QStringLiteral("SP"), 35}, {QStringLiteral("PR"), 41},
        {QStringLiteral("SC"), 42}, {QStringLiteral("RS"), 43}, {QStringLiteral("MS"), 50},
        {QStringLiteral("MT"), 51}, {QStringLiteral("GO"), 52}, {QStringLiteral("DF"), 53},
    };
    // A null state gives an invalid QVariant, the same answer as a state missing from the table.
    if (uf.isNull())
        return {};
    // Blanks and case are evened out before the lookup, so " pr " also finds 41. The iterator
    // tells a missing key from a stored code, with no need for a reserved number.
    const auto it = codigos.constFind(uf.toString().trimmed().toUpper());
    return it == codigos.constEnd() ? QVariant() : QVariant(*it);
}

} // namespace

void register_norix_codigo_uf_ibge(Routines& routines)
{
    // The lambda reads its argument by position, so arg(0) has to match P_UF's place in the
    // parameter list.
    routines.add({QStringLiteral("NORIX.CODIGO_UF_IBGE"),
                  {{QStringLiteral("P_UF"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) { return codigoUf(call.arg(0)); }});
}

} // namespace server::packages
