// NORIX.FORMATA_RG_INSCRICAO(number, person kind, state): a legal person's state registration as its
// state writes it (Paraná 99999999-99, São Paulo 999.999.999.999, Santa Catarina 999.999.999), a
// natural person's identity card of 9 digits as 99.999.999-9; anything else ("ISENTO", other
// lengths) comes back as it was.
#include "server/Routines.h"

namespace server::packages {

namespace {

// Picks a mask by person kind, length and state, and fills it with the digits of the number. The
// registered function trims the number and gives it back at once if it holds a non-digit;
// otherwise its inner lambda chooses the mask, and an empty mask means no formatting. mascara then
// walks the mask, taking the next digit for each 9 and copying other characters, so a mask must
// not have more 9s than there are digits.
QString mascara(const QString& digitos, const QString& forma)
{
    QString out;
    int i = 0;
    for (QChar c : forma)
        out += c == QLatin1Char('9') ? digitos.at(i++) : c;
    return out;
}

} // namespace

void register_norix_formata_rg_inscricao(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.FORMATA_RG_INSCRICAO"),
                  {{QStringLiteral("P_NUMERO"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_TIPO_PESSOA"), BindDirection::In, OracleType::Varchar2, true, {}},
                   {QStringLiteral("P_UF"), BindDirection::In, OracleType::Varchar2, true, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      if (call.arg(0).isNull())
                          return {};
                      const QString n = call.arg(0).toString().trimmed();
                      for (QChar c : n)
                          if (!c.isDigit())
                              return n;
                      const QString pessoa = call.arg(1).toString().trimmed().toUpper();
                      const QString uf = call.arg(2).toString().trimmed().toUpper();
                      const auto forma = [&]() -> QString {
                          // A natural person never reaches the state rules: 123456789 gives
                          // 12.345.678-9 whatever the state, and 10 digits get no mask. A null or
                          // other kind goes on to the states.
                          if (pessoa == QLatin1String("F"))
                              return n.size() == 9 ? QStringLiteral("99.999.999-9") : QString();
                          if (uf == QLatin1String("PR") && n.size() == 10)
                              return QStringLiteral("99999999-99");
                          if (uf == QLatin1String("SP") && n.size() == 12)
                              return QStringLiteral("999.999.999.999");
                          if (uf == QLatin1String("SC") && n.size() == 9)
                              return QStringLiteral("999.999.999");
                          return {};
                      }();
                      // An empty number passes the digit loop but fits no length, so it leaves
                      // here unchanged.
                      return forma.isEmpty() ? n : mascara(n, forma);
                  }});
}

} // namespace server::packages
