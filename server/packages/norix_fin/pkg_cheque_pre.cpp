// NORIX_FIN.PKG_CHEQUE_PRE: a customer's post-dated cheques. VALOR_ABERTO is what a cheque still
// owes at a date (today when none is given): its value until it clears, nothing after.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

// Answers what a cheque owes at a date and deletes a cheque together with the settlements it paid.
// The deletion depends on its order: check that the cheque exists, note the titles, delete
// settlements, links and cheque, then refresh the titles. The links are the only path from a
// cheque to its settlements and titles, so whatever is found through them must be read before they
// go.
void atualizaLiquidacaoTituloReceber(Session& s, const QVariant& titulo);

void register_norix_fin_pkg_cheque_pre(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO"),
                  {{QStringLiteral("P_SEQUENCIAL_CHEQUE_PRE"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      // A cheque with no clearing date fails the comparison and falls to ELSE, so
                      // it owes its full value. One cleared exactly at the given date already owes
                      // 0. The values follow the order of the names in the SQL, hence the date
                      // before the cheque.
                      return call.session.selectValue(QStringLiteral(
                          "SELECT CASE WHEN DATA_COMPENSACAO <= NVL(:DATA, SYSDATE) THEN 0 ELSE NVL(VALOR, 0) END "
                          "  FROM NORIX_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :CHEQUE"),
                          {call.arg(1), call.arg(0)});
                  }});
    // EXCLUIR(cheque) takes a cheque settlement back: the settlements the cheque paid, their links
    // and the cheque go, and their titles are open again as far as nothing else settles them.
    routines.add({QStringLiteral("NORIX_FIN.PKG_CHEQUE_PRE.EXCLUIR"),
                  {{QStringLiteral("P_SEQUENCIAL_CHEQUE_PRE"), BindDirection::In, OracleType::Number}},
                  std::nullopt,
                  [](RoutineCall& call) -> QVariant {
                      Session& s = call.session;
                      const QVariant cheque = call.arg(0);
                      // Stops before anything is deleted; a null number counts no rows and is
                      // refused as well.
                      if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :C"),
                                        {cheque}).toInt() == 0)
                          raiseApplicationError(-20001, QStringLiteral("Cheque pré-datado inexistente."));
                      // Collected now because the deletes below remove the rows this query joins.
                      // DISTINCT has a title with two settlements by this cheque refreshed once.
                      QVariantList titulos;
                      {
                          auto c = s.prepare(QStringLiteral(R"(SELECT DISTINCT R.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE R
  JOIN NORIX_FIN.LINK_RECEBIMENTO_CHEQUE L ON L.ID_RECEBIMENTO_TITULO_CHEQUE = R.ID_RECEBIMENTO_TITULO_CHEQUE
 WHERE L.SEQUENCIAL_CHEQUE_PRE = :C)"));
                          c->bind(QStringLiteral("C"), cheque);
                          c->execute();
                          while (c->next())
                              titulos << c->value(0);
                      }
                      const QString pagas = QStringLiteral("(SELECT L.ID_RECEBIMENTO_TITULO_CHEQUE FROM NORIX_FIN.LINK_RECEBIMENTO_CHEQUE L "
                                                           "WHERE L.SEQUENCIAL_CHEQUE_PRE = :C)");
                      // Must run while the links still stand, since the subquery finds the
                      // settlements through them.
                      s.execute(QStringLiteral("DELETE FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE ID_RECEBIMENTO_TITULO_CHEQUE IN ")
                                    + pagas, {cheque});
                      // A settlement paid by cheques A and B goes when A is deleted, which leaves
                      // B's link pointing at nothing; the NOT IN removes that link, while cheque B
                      // itself stays. The other condition takes this cheque's own links.
                      s.execute(QStringLiteral("DELETE FROM NORIX_FIN.LINK_RECEBIMENTO_CHEQUE WHERE ID_RECEBIMENTO_TITULO_CHEQUE NOT IN "
                                               "(SELECT ID_RECEBIMENTO_TITULO_CHEQUE FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE) "
                                               "OR SEQUENCIAL_CHEQUE_PRE = :C"),
                                {cheque});
                      s.execute(QStringLiteral("DELETE FROM NORIX_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :C"), {cheque});
                      // Comes last so that the refresh finds the deleted settlements gone. A
                      // cheque that settled nothing leaves the list empty and is simply deleted.
                      for (const QVariant& t : titulos)
                          atualizaLiquidacaoTituloReceber(s, t);
                      return {};
                  }});
}

} // namespace server::packages
