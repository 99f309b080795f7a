// NORIX_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(invoice): the numbers of the purchase
// orders the incoming invoice delivered (NORIX_MAT.ORDEM_COMPRA_ENTREGUE), in ascending order,
// joined by ", "; null when it delivered none.
#include "server/Routines.h"

namespace server::packages {

void register_norix_mat_pkg_ordem_compra_entregue(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"), BindDirection::In, OracleType::Number}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) {
                      QStringList ordens;
                      auto c = call.session.prepare(QStringLiteral(R"(SELECT NUMERO_ORDEM_COMPRA FROM NORIX_MAT.ORDEM_COMPRA_ENTREGUE  WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY NUMERO_ORDEM_COMPRA)"));
                      c->bind(QStringLiteral("NOTA"), call.arg(0));
                      c->execute();
                      while (c->next())
                          ordens << QString::number(c->value(0).toLongLong());
                      return ordens.isEmpty() ? QVariant() : QVariant(ordens.join(QStringLiteral(", ")));
                  }});
}

} // namespace server::packages
