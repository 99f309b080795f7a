// NORIX_VEN.PKG_DEVOLUCAO_PEDIDO: the registration of a customer return.
// INCLUI_DEVOLUCAO writes the return's header and gives back its key; ATUALIZA_PEDIDO records one
// returned product and carries its quantity, discount, kind and reason onto the returned order's
// item; RELACIONA_INSTRUCAO links a collection instruction to the return (a registered one only).
#include "server/Routines.h"

namespace server::packages {

namespace {

// Records a customer return in steps that the caller strings together: INCLUI_DEVOLUCAO creates
// the header and hands back its key, which ATUALIZA_PEDIDO then takes once for each returned
// product and RELACIONA_INSTRUCAO for each collection instruction. The header must therefore come
// first. The return's own rows keep what each return brought, while the order item accumulates the
// totals over its returns. The parameter lists are built with this helper, numeric unless another
// type is named, and the handlers read them by position.
RoutineParameter in(const char* name, OracleType type = OracleType::Number)
{
    return {QString::fromLatin1(name), BindDirection::In, type, false, {}};
}

// Zero is not null here; a caller for whom zero also means "not given" has to test it as well, as
// the reason check does.
bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

} // namespace

void register_norix_ven_pkg_devolucao_pedido(Routines& routines)
{
    // Both checks run before the sequence is read, so a refused call writes nothing and uses up no
    // key.
    routines.add({QStringLiteral("NORIX_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO"),
                  {in("P_SEQUENCIAL_PEDIDO"), in("P_SEQUENCIAL_NOTA_SAIDA"), in("P_CODIGO_MOTIVO_DEVOLUCAO"),
                   in("P_TIPO_DEVOLUCAO", OracleType::Varchar2), in("P_SEQUENCIAL_PEDIDO_ABATIMENTO"),
                   {QStringLiteral("P_ID_DEVOLUCAO_PEDIDO"), BindDirection::Out, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      Session& s = call.session;
                      // The query selects a constant, so a null result can only mean that no such
                      // order exists.
                      if (isNull(s.selectValue(QStringLiteral("SELECT 1 FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P"),
                                               {call.arg(0)})))
                          raiseApplicationError(-20101, QStringLiteral("Pedido devolvido inexistente."));
                      if (isNull(call.arg(2)) || call.arg(2).toDouble() == 0)
                          raiseApplicationError(-20102, QStringLiteral("Motivo da devolução não informado."));
                      // The key is drawn ahead of the insert because it is needed twice: in the
                      // header row and as the value given back.
                      const QVariant id = s.selectValue(QStringLiteral("SELECT NORIX_VEN.SQ_DEVOLUCAO_PEDIDO.NEXTVAL FROM DUAL"));
                      s.execute(QStringLiteral(
                                    "INSERT INTO NORIX_VEN.DEVOLUCAO_PEDIDO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO, "
                                    "SEQUENCIAL_NOTA_SAIDA, CODIGO_MOTIVO_DEVOLUCAO, TIPO_DEVOLUCAO, "
                                    "SEQUENCIAL_PEDIDO_ABATIMENTO, DATA_DEVOLUCAO, USUARIO) "
                                    "VALUES (:ID, :PEDIDO, :NOTA, :MOTIVO, :TIPO, :ABATIMENTO, SYSDATE, USER)"),
                                {id, call.arg(0), call.arg(1), call.arg(2), call.arg(3), call.arg(4)});
                      // P_ID_DEVOLUCAO_PEDIDO is the sixth parameter and the only output; writing
                      // to its position is how the caller gets the key.
                      call.arg(5) = id;
                      return QVariant();
                  }});
    // Finds the order item for the product, stores the returned product under the return, then
    // adds it to the item. The amounts are added, not set, so each call counts.
    routines.add({QStringLiteral("NORIX_VEN.PKG_DEVOLUCAO_PEDIDO.ATUALIZA_PEDIDO"),
                  {in("P_ID_DEVOLUCAO_PEDIDO"), in("P_SEQUENCIAL_PEDIDO"), in("P_CODIGO_MOTIVO_DEVOLUCAO"),
                   in("P_SEQUENCIAL_PRODUTO"), in("P_TIPO_DEVOLUCAO", OracleType::Varchar2), in("P_DESCONTO"),
                   in("P_QUANTIDADE_DEVOLVIDA"), in("P_SEQUENCIAL_PEDIDO_ABATIMENTO")},
                  std::nullopt,
                  [](RoutineCall& call) {
                      Session& s = call.session;
                      // When the product stands on several items of the order, the one with the
                      // lowest key takes the whole return: of items 71 and 74, only 71 changes.
                      // MIN over no rows gives null, which is how a product foreign to the order
                      // is noticed.
                      const QVariant item = s.selectValue(
                          QStringLiteral("SELECT MIN(SEQUENCIAL_ITEM_PEDIDO) FROM NORIX_VEN.ITEM_PEDIDO "
                                         " WHERE SEQUENCIAL_PEDIDO = :PEDIDO AND SEQUENCIAL_PRODUTO = :PRODUTO"),
                          {call.arg(1), call.arg(3)});
                      if (isNull(item))
                          raiseApplicationError(-20103, QStringLiteral("Produto %1 não pertence ao pedido %2.")
                                                            .arg(call.arg(3).toString(), call.arg(1).toString()));
                      // The key (return, product) refuses a product recorded twice in one return.
                      s.execute(QStringLiteral(
                                    "INSERT INTO NORIX_VEN.ITEM_DEVOLUCAO_PEDIDO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PRODUTO, "
                                    "SEQUENCIAL_ITEM_PEDIDO, CODIGO_MOTIVO_DEVOLUCAO, TIPO_DEVOLUCAO, DESCONTO, "
                                    "QUANTIDADE_DEVOLVIDA, SEQUENCIAL_PEDIDO_ABATIMENTO) "
                                    "VALUES (:ID, :PRODUTO, :ITEM, :MOTIVO, :TIPO, :DESCONTO, :QUANTIDADE, :ABATIMENTO)"),
                                {call.arg(0), call.arg(3), item, call.arg(2), call.arg(4), call.arg(5), call.arg(6),
                                 call.arg(7)});
                      // Quantity and discount grow with each return, nulls counting as zero: an
                      // item with 5 returned that gets 3 more shows 8. Kind and reason are
                      // overwritten, so the item shows those of the latest return while the
                      // earlier ones remain in ITEM_DEVOLUCAO_PEDIDO.
                      s.execute(QStringLiteral(
                                    "UPDATE NORIX_VEN.ITEM_PEDIDO SET QUANTIDADE_DEVOLVIDA = NVL(QUANTIDADE_DEVOLVIDA, 0) + NVL(:QUANTIDADE, 0), "
                                    "       DESCONTO = NVL(DESCONTO, 0) + NVL(:DESCONTO, 0), TIPO_DEVOLUCAO = :TIPO, "
                                    "       CODIGO_MOTIVO_DEVOLUCAO = :MOTIVO "
                                    " WHERE SEQUENCIAL_ITEM_PEDIDO = :ITEM"),
                                {call.arg(6), call.arg(5), call.arg(4), call.arg(2), item});
                      return QVariant();
                  }});
    // The values are bound in the order the statement names them, the instruction first, which is
    // the reverse of the parameter order. An unknown return selects no row, so the call ends
    // without an error and without a link.
    routines.add({QStringLiteral("NORIX_VEN.PKG_DEVOLUCAO_PEDIDO.RELACIONA_INSTRUCAO"),
                  {in("P_ID_DEVOLUCAO_PEDIDO"), in("P_SEQUENCIAL_INSTRUCAO_RECEBER")},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // Only a registered return takes the link: an instruction given without one
                      // (the instructions-only kind) links to nothing.
                      call.session.execute(QStringLiteral(
                                               "INSERT INTO NORIX_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO (ID_DEVOLUCAO_PEDIDO, "
                                               "SEQUENCIAL_INSTRUCAO_RECEBER) SELECT D.ID_DEVOLUCAO_PEDIDO, :INSTRUCAO "
                                               "FROM NORIX_VEN.DEVOLUCAO_PEDIDO D WHERE D.ID_DEVOLUCAO_PEDIDO = :ID"),
                                           {call.arg(1), call.arg(0)});
                      return QVariant();
                  }});
}

} // namespace server::packages
