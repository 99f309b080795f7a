// NORIX_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(company, date): the due date moved to the next
// business day: past Saturdays, Sundays and the holidays of NORIX_FIN.FERIADO (those of the company
// and those of every company, CODIGO_EMPRESA null). A business day comes back unchanged; null
// stays null.
#include "server/Routines.h"
#include "server/Session.h"

#include <QDate>

namespace server::packages {

void register_norix_fin_pkg_financeiro(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO"),
                  {{QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA_VENCIMENTO"), BindDirection::In, OracleType::Date}},
                  OracleType::Date,
                  [](RoutineCall& call) -> QVariant {
                      if (call.arg(1).isNull())
                          return {};
                      Session& s = call.session;
                      QDate dia = QDate::fromString(
                          s.selectValue(QStringLiteral("SELECT TO_CHAR(:D, 'YYYY-MM-DD') FROM DUAL"), {call.arg(1)}).toString(),
                          Qt::ISODate);
                      // A year of holidays in a row cannot happen; the bound keeps a bad table finite.
                      int movidos = 0;
                      for (; movidos < 366; ++movidos, dia = dia.addDays(1)) {
                          if (dia.dayOfWeek() >= Qt::Saturday)
                              continue;
                          const QVariant feriado = s.selectValue(
                              QStringLiteral("SELECT 1 FROM NORIX_FIN.FERIADO WHERE TRUNC(DATA) = TO_DATE(:DIA, 'YYYY-MM-DD') "
                                             "AND (CODIGO_EMPRESA IS NULL OR CODIGO_EMPRESA = :EMPRESA)"),
                              {dia.toString(Qt::ISODate), call.arg(0)});
                          if (!feriado.isValid())
                              break;
                      }
                      // Unchanged, time of day included: a due date written through it keeps its time.
                      if (movidos == 0)
                          return call.arg(1);
                      return s.selectValue(QStringLiteral("SELECT TO_DATE(:DIA, 'YYYY-MM-DD') FROM DUAL"),
                                           {dia.toString(Qt::ISODate)});
                  }});
}

} // namespace server::packages
