// NORIX.COMPLETAR_IE(registration, state, person type): a state registration as the NF-e takes
// it. "ISENTO" stays; otherwise only the digits are kept, and a legal person's ("J") are padded
// with leading zeros to the length its state uses. Null when nothing is left.
#include "server/Routines.h"

namespace server::packages {

namespace {

QVariant completarIe(const QVariant& ie, const QVariant& uf, const QVariant& tipoPessoa)
{
    // Total digits by state; these are minimum lengths for the padding below, not a check on the
    // input.
    static const QHash<QString, int> tamanhos{
        {QStringLiteral("AC"), 13}, {QStringLiteral("AL"), 9},  {QStringLiteral("AM"), 9},
        {QStringLiteral("AP"), 9},  {QStringLiteral("BA"), 9},  {QStringLiteral("CE"), 9},
        {QStringLiteral("DF"), 13}, {QStringLiteral("ES"), 9},  {QStringLiteral("GO"), 9},
        {QStringLiteral("MA"), 9},  {QStringLiteral("MG"), 13}, {QStringLiteral("MS"), 9},
        {QStringLiteral("MT"), 11}, {QStringLiteral("PA"), 9},  {QStringLiteral("PB"), 9},
        {QStringLiteral("PE"), 9},  {QStringLiteral("PI"), 9},  {QStringLiteral("PR"), 10},
        {QStringLiteral("RJ"), 8},  {QStringLiteral("RN"), 9},  {QStringLiteral("RO"), 14},
        {QStringLiteral("RR"), 9},  {QStringLiteral("RS"), 10}, {QStringLiteral("SC"), 9},
        {QStringLiteral("SE"), 9},  {QStringLiteral("SP"), 12}, {QStringLiteral("TO"), 11},
    };
    if (ie.isNull())
        return {};
    const QString texto = ie.toString().trimmed().toUpper();
    // This has to come before the digit filter: the word holds no digits and would otherwise end
    // up as null.
    if (texto == QLatin1String("ISENTO"))
        return texto;
    QString digitos;
    for (QChar c : texto) {
        // Dots, dashes, blanks and letters are dropped, so "12.345-6" becomes "123456".
        if (c.isDigit())
            digitos += c;
    }
    if (digitos.isEmpty())
        return {};
    // A null person type turns into empty text here, so its digits are returned without padding.
    if (tipoPessoa.toString().trimmed().toUpper() == QLatin1String("J")) {
        // A null or unknown state gives length 0, which no digit string is shorter than, so
        // nothing is padded.
        const int tamanho = tamanhos.value(uf.toString().trimmed().toUpper(), 0);
        // "123456" for PR gains four zeros and becomes "0000123456". Digits beyond the state's
        // length are kept, never cut.
        if (digitos.size() < tamanho)
            digitos = digitos.rightJustified(tamanho, QLatin1Char('0'));
    }
    return digitos;
}

} // namespace

void register_norix_completar_ie(Routines& routines)
{
    // The order of the three parameters is the order in which the lambda passes them on; changing
    // one means changing the other.
    routines.add({QStringLiteral("NORIX.COMPLETAR_IE"),
                  {{QStringLiteral("P_IE"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_UF"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_TIPO_PESSOA"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) { return completarIe(call.arg(0), call.arg(1), call.arg(2)); }});
}

} // namespace server::packages
