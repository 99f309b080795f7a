// The point of sale's formatting functions for its fiscal texts:
// NORIX_PDV.FORMAT_VALOR_NFCE(value, decimals): the value rounded to `decimals` places and
// written with a point and every place ("1234.50"); NULL stays NULL.
// NORIX_PDV.FORMAT_DATE_NFCE(date): the date as the layout's date-time with the Brasília
// offset ("2026-12-15T14:30:00-03:00").
// NORIX_PDV.RETORNA_FORMA_PGTO_NFCE(coupon): the old layout's payment indicator, 0 (paid at
// once) for a coupon.
#include "server/Routines.h"
#include "server/functions/Decimal.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace server::packages {

namespace {

bool decimalOf(const QVariant& v, functions::Decimal& out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        out = functions::Decimal::fromInteger(v.toLongLong());
        return true;
    case QMetaType::Double:
        out = functions::Decimal::fromDouble(v.toDouble());
        return true;
    default:
        return functions::Decimal::parse(v.toString().trimmed().replace(u',', u'.'), out);
    }
}

QString formatValorNFCe(functions::Decimal d, int casas)
{
    d.roundTo(casas);
    QString inteiro;
    for (int p = std::max(d.integerDigitCount(), 1) - 1; p >= 0; --p)
        inteiro += QLatin1Char(d.digitAt(p));
    QString fracao;
    for (int p = -1; p >= -casas; --p)
        fracao += QLatin1Char(d.digitAt(p));
    QString texto = inteiro + (casas > 0 ? QStringLiteral(".") + fracao : QString());
    return d.negative && !d.isZero() ? QStringLiteral("-") + texto : texto;
}

} // namespace

void register_norix_pdv_format_nfce(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_PDV.FORMAT_VALOR_NFCE"),
                  {{QStringLiteral("P_VALOR"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_CASAS"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      functions::Decimal d;
                      if (call.arg(0).isNull() || !decimalOf(call.arg(0), d))
                          return {};
                      const int casas = std::clamp(call.arg(1).isNull() ? 2 : call.arg(1).toInt(), 0, 10);
                      return formatValorNFCe(d, casas);
                  }});
    routines.add({QStringLiteral("NORIX_PDV.FORMAT_DATE_NFCE"),
                  {{QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      if (call.arg(0).isNull())
                          return {};
                      // Dates are day numbers from 30/12/1899; seconds rounded as Oracle keeps them.
                      const double dias = call.arg(0).toDouble();
                      const qint64 segundos = qint64(std::llround(dias * 86400.0));
                      const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
                      return base.addSecs(segundos).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
                             QStringLiteral("-03:00");
                  }});
    routines.add({QStringLiteral("NORIX_PDV.RETORNA_FORMA_PGTO_NFCE"),
                  {{QStringLiteral("P_ID_CUPOM"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall&) -> QVariant { return QStringLiteral("0"); }});
}

} // namespace server::packages
