// NORIX_MAT.PKG_ITEM_ENTRADA: the interstate rate difference (DIFAL) of an item.
// CALCULA_BASE_DIF_ALIQUOTA(form, goods, difference, origin rate, internal rate, release, base): the
// base of the difference; a released base is taken as given. Single base ('U'): the goods value.
// Dual base: the goods value without the origin's ICMS, grossed up by the internal rate.
// CALCULA_VALOR_DIF_ALIQUOTA(form, goods, base, difference, internal rate, origin rate): single base,
// the difference rate on the base; dual base, the internal ICMS of the base less the origin's ICMS.
// Both round to cents, halves away from zero.
#include "server/Routines.h"

#include <cmath>

namespace server::packages {

namespace {

double n(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

double centavos(double v)
{
    return std::round(v * 100.0 + (v >= 0 ? 1e-9 : -1e-9)) / 100.0;
}

RoutineParameter numero(const char* nome)
{
    return {QLatin1String(nome), BindDirection::In, OracleType::Number, false, {}};
}

} // namespace

void register_norix_mat_pkg_item_entrada(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA"),
                  {{QStringLiteral("P_FORMA_CALCULO_DIFAL"), BindDirection::In, OracleType::Varchar2, false, {}},
                   numero("P_VALOR_MERCADORIA"), numero("P_DIFERENCIAL_ALIQUOTA"), numero("P_ALIQUOTA_ESTADO_ORIGEM"),
                   numero("P_ALIQUOTA_ICMS_INTERNO"), numero("P_LIBERA_BASE_DIF_ALIQUOTA"),
                   numero("P_BASE_DIFERENCIAL_ALIQUOTA")},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      if (n(call.arg(5)) == 1 && n(call.arg(6)) > 0)
                          return n(call.arg(6));
                      const double mercadoria = n(call.arg(1));
                      if (call.arg(0).toString() == QLatin1String("U"))
                          return centavos(mercadoria);
                      const double interno = n(call.arg(4));
                      if (interno >= 100)
                          raiseApplicationError(-20021, QStringLiteral("Alíquota interna deve ser menor que 100%."));
                      return centavos((mercadoria - mercadoria * n(call.arg(3)) / 100) / (1 - interno / 100));
                  }});
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA"),
                  {{QStringLiteral("P_FORMA_CALCULO_DIFAL"), BindDirection::In, OracleType::Varchar2, false, {}},
                   numero("P_VALOR_MERCADORIA"), numero("P_BASE_DIFERENCIAL_ALIQUOTA"), numero("P_DIFERENCIAL_ALIQUOTA"),
                   numero("P_ALIQUOTA_ICMS_INTERNO"), numero("P_ALIQUOTA_ESTADO_ORIGEM")},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      const double base = n(call.arg(2));
                      if (call.arg(0).toString() == QLatin1String("U"))
                          return centavos(base * n(call.arg(3)) / 100);
                      return centavos(base * n(call.arg(4)) / 100 - n(call.arg(1)) * n(call.arg(5)) / 100);
                  }});
}

} // namespace server::packages
