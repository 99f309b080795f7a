// NORIX_MAT.PKG_NOTA_DEVOLUCAO: undoing a purchase return. CANCELAR_DEVOLUCAO (materials) and
// CANCELAR_DEVOLUCAO_GADO (livestock) remove the return, its linked invoices and items, the return
// order made for it and its outgoing invoice while that invoice is still unissued; an issued,
// cancelled or denied invoice is a fiscal document and is refused here, whatever the client did.
// CANCELAR_NOTA cancels the outgoing invoice of a return, and its electronic document, with its date
// and reason; a missing or already cancelled invoice is refused.
#include "server/Routines.h"

namespace server::packages {

namespace {

QVariant cancelaDevolucao(RoutineCall& call, bool gado)
{
    Session& s = call.session;
    const QVariant notaSaida = call.arg(0);
    const QVariant devolucao = call.arg(1);
    const QVariant tipo = s.selectValue(
        QStringLiteral("SELECT TIPO_DEVOLUCAO FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :ID"),
        {devolucao});
    if (!tipo.isValid() && !s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO "
                                                         "WHERE ID_NOTA_DEVOLUCAO = :ID"), {devolucao}).toInt())
        raiseApplicationError(-20001, QStringLiteral("Devolução não encontrada."));
    if ((tipo.toString() == QLatin1String("S")) == gado)
        raiseApplicationError(-20002, QStringLiteral("Tipo de devolução incompatível com o cancelamento."));
    const QString situacao = s.selectValue(
        QStringLiteral("SELECT SITUACAO FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
        {notaSaida}).toString();
    if (situacao == QLatin1String("I") || situacao == QLatin1String("C") || situacao == QLatin1String("R"))
        raiseApplicationError(-20003, QStringLiteral("Nota fiscal emitida, cancelada ou denegada não pode ser excluída."));

    s.execute(QStringLiteral("DELETE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ENTRADA_NOTA_DEVOLUCAO IN "
                             "(SELECT ID_ENTRADA_NOTA_DEVOLUCAO FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO "
                             "WHERE ID_NOTA_DEVOLUCAO = :ID)"), {devolucao});
    s.execute(QStringLiteral("DELETE FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :ID"), {devolucao});
    s.execute(QStringLiteral("DELETE FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN "
                             "(SELECT SEQUENCIAL_PEDIDO FROM NORIX_VEN.PEDIDO WHERE ID_NOTA_DEVOLUCAO = :ID)"), {devolucao});
    s.execute(QStringLiteral("DELETE FROM NORIX_VEN.PEDIDO WHERE ID_NOTA_DEVOLUCAO = :ID"), {devolucao});
    s.execute(QStringLiteral("DELETE FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :ID"), {devolucao});
    s.execute(QStringLiteral("DELETE FROM NORIX_MAT.ITEM_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {notaSaida});
    s.execute(QStringLiteral("DELETE FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {notaSaida});
    return {};
}

QVariant cancelaNota(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant notaSaida = call.arg(0);
    const QVariant situacao = s.selectValue(
        QStringLiteral("SELECT NVL(SITUACAO, ' ') FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
        {notaSaida});
    if (!situacao.isValid())
        raiseApplicationError(-20004, QStringLiteral("Nota fiscal de saída não encontrada."));
    if (situacao.toString() == QLatin1String("C"))
        raiseApplicationError(-20005, QStringLiteral("Nota fiscal de saída já está cancelada."));
    s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'C', DATA_CANCELAMENTO = :DATA, "
                             "MOTIVO_CANCELAMENTO = :MOTIVO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
              {call.arg(1), call.arg(2), notaSaida});
    // The electronic document follows its invoice, so the list's situation text reads the cancel too.
    s.execute(QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'C' WHERE ID_NOTA_FISCAL = "
                             "(SELECT ID_NOTA_FISCAL FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ)"),
              {notaSaida});
    return {};
}

std::vector<RoutineParameter> parametros()
{
    return {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}},
            {QStringLiteral("P_ID_NOTA_DEVOLUCAO"), BindDirection::In, OracleType::Number, false, {}}};
}

} // namespace

void register_norix_mat_pkg_nota_devolucao(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_DEVOLUCAO.CANCELAR_DEVOLUCAO"), parametros(), std::nullopt,
                  [](RoutineCall& call) { return cancelaDevolucao(call, false); }});
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_DEVOLUCAO.CANCELAR_DEVOLUCAO_GADO"), parametros(), std::nullopt,
                  [](RoutineCall& call) { return cancelaDevolucao(call, true); }});
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_DEVOLUCAO.CANCELAR_NOTA"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, false, {}},
                   {QStringLiteral("P_MOTIVO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  std::nullopt, cancelaNota});
}

} // namespace server::packages
