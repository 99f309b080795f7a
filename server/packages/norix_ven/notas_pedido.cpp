// NORIX_VEN.NOTAS_PEDIDO(order): the numbers of the order's outgoing invoices, separated by ", ".
#include "server/Routines.h"

namespace server::packages {

// Gives the order's invoice numbers as one text, in ascending order, reading them row by row and
// joining them at the end.
void register_norix_ven_notas_pedido(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_VEN.NOTAS_PEDIDO"),
                  {{QStringLiteral("P_SEQUENCIAL_PEDIDO"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      // The status is not tested, so cancelled invoices are listed too.
                      auto c = call.session.prepare(QStringLiteral(
                          "SELECT NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_PEDIDO = :P ORDER BY NOTA_SAIDA"));
                      c->bind(QStringLiteral("P"), call.arg(0));
                      c->execute();
                      QStringList notas;
                      while (c->next())
                          notas << c->value(0).toString();
                      // An order without invoices gives null rather than an empty text, so
                      // SQL-style null tests work on the result.
                      return notas.isEmpty() ? QVariant() : QVariant(notas.join(QStringLiteral(", ")));
                  }});
}

} // namespace server::packages
