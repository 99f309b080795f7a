// NORIX_NFE.PKG_ITEM_NOTA: GERAR_ITEM_NFE(source item, origin, mode) rebuilds the NF-e item of one
// item of the note's source (the origin says which table the item is of); the session keeps the
// items rebuilt, in order, as "origin:item" lines (package state ITENS_GERADOS). An origin that no
// source table answers to is refused.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_nfe_pkg_item_nota(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE"),
                  {{QStringLiteral("P_ID_ITEM"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_ORIGEM"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_MODO"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      static const QStringList origens = {QStringLiteral("F"),   QStringLiteral("A"),
                                                          QStringLiteral("ES"),  QStringLiteral("FE"),
                                                          QStringLiteral("FEA"), QStringLiteral("FEM"),
                                                          QStringLiteral("DS"),  QStringLiteral("DE")};
                      const QString origem = call.arg(1).toString();
                      if (!origens.contains(origem))
                          raiseApplicationError(-20005, QStringLiteral("Origem de item de NF-e desconhecida: ") + origem);
                      const QString chave = QStringLiteral("NORIX_NFE.PKG_ITEM_NOTA.ITENS_GERADOS");
                      QStringList gerados = call.session.packageState(chave).toStringList();
                      gerados << origem + u':' + QString::number(qint64(call.arg(0).toDouble()));
                      call.session.setPackageState(chave, gerados);
                      return QVariant();
                  }});
}

} // namespace server::packages
