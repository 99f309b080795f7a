// NORIX_FIS.PKG_CTE's texts of a CT-e's situation and emission form, as the manager lists them;
// CANCELAR_CTE(id, date, situation) undoes a CT-e in the database: the given situation ('C'), the
// cancellation date and user; a CT-e that is neither authorised, in processing nor cancelled is
// refused (a denied one, 'G', is undone as denied). DESFATURAR_CTE(trip, id) undoes the billing of
// a CT-e in typing: the CT-e and its child rows go; DESFATURAR_CTE_ROMANEIO(0, id) does the same
// for a load's CT-e and also frees its trip order when no other CT-e holds it.
// GERAR_NOTA_ENTRADA_CARTA_FRETE(id) books each freight letter of the CT-e that has no entry note
// yet (own fleet's aside) in one (species 'CF', the letter's number, the subcontracted carrier, the agreed total).
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

// The routines share no state: each one reads what it needs from the CT-e's rows through the
// calling session. The two undo routines run one common lambda, told apart by a flag.
void register_norix_fis_pkg_cte(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIS.PKG_CTE.DESCRICAO_SITUACAO"),
                  {{QStringLiteral("P_SITUACAO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      static const QHash<QString, QString> situacoes = {
                          {QStringLiteral("D"), QStringLiteral("Digitação")},
                          {QStringLiteral("P"), QStringLiteral("Processamento")},
                          {QStringLiteral("A"), QStringLiteral("Autorizado")},
                          {QStringLiteral("C"), QStringLiteral("Cancelado")},
                          {QStringLiteral("G"), QStringLiteral("Denegado")}};
                      if (!call.arg(0).isValid())
                          return {};
                      // The lookup ignores case, so 'a' gives Autorizado. A code outside the table
                      // comes back exactly as it was passed, 'x' as 'x', so a new situation still
                      // shows something.
                      return situacoes.value(call.arg(0).toString().toUpper(), call.arg(0).toString());
                  }});
    routines.add({QStringLiteral("NORIX_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO"),
                  {{QStringLiteral("P_FORMA_EMISSAO"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      static const QHash<int, QString> formas = {{1, QStringLiteral("Normal")},
                                                                 {5, QStringLiteral("Contingência FS-DA")},
                                                                 {7, QStringLiteral("Contingência SVC-RS")},
                                                                 {8, QStringLiteral("Contingência SVC-SP")}};
                      if (!call.arg(0).isValid())
                          return {};
                      // Unlike the situation text, a form outside the table gives a null text and
                      // not the number: 5 gives the FS-DA text, 2 gives nothing.
                      return formas.value(call.arg(0).toInt(), QString());
                  }});
    routines.add({QStringLiteral("NORIX_FIS.PKG_CTE.CANCELAR_CTE"),
                  {{QStringLiteral("P_ID_CTE"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_DATA_CANCELAMENTO"), BindDirection::In, OracleType::Date, false, {}},
                   {QStringLiteral("P_SITUACAO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // An unknown id leaves this text empty, which is not in the list below, so
                      // it is refused with the same -20004 as a CT-e in typing.
                      const QString situacao =
                          call.session
                              .selectValue(QStringLiteral("SELECT SITUACAO FROM NORIX_FIS.CTE WHERE ID_CTE = :ID"),
                                           {call.arg(0)})
                              .toString();
                      // C is accepted too, so cancelling twice passes and the second call
                      // overwrites the date and user of the first.
                      if (!QStringList{QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("G")}.contains(situacao))
                          raiseApplicationError(-20004, QStringLiteral("CTe não autorizado não pode ser cancelado."));
                      // The values follow the placeholders, not the parameters: situation, date,
                      // then id. The situation is written as the caller gave it, with no check
                      // against the known codes.
                      call.session.execute(QStringLiteral("UPDATE NORIX_FIS.CTE SET SITUACAO = :1, DATA_CANCELAMENTO = "
                                                          ":2, USUARIO_CANCELAMENTO = USER WHERE ID_CTE = :3"),
                                           {call.arg(2), call.arg(1), call.arg(0)});
                      return QVariant();
                  }});

    routines.add({QStringLiteral("NORIX_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE"),
                  {{QStringLiteral("P_ID_CTE"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // One letter per turn, because the insert numbers its row MAX + 1 and a
                      // single insert for all letters would give them the same number. With a MAX
                      // of 50 and three letters, the turns write 51, 52 and 53.
                      for (;;) {
                          // MIN takes the lowest pending letter and, being an aggregate, gives
                          // null once none is left, which ends the loop. A null own-fleet flag
                          // counts as 0, so that letter is booked. NOT EXISTS also makes a second
                          // call for the same CT-e add nothing.
                          const QVariant carta = call.session.selectValue(QStringLiteral(R"(SELECT MIN(F.SEQUENCIAL_CARTA_FRETE)
  FROM NORIX_FIS.CTE_CARTA_FRETE F
 WHERE F.ID_CTE = :1
   AND NVL(F.SUBCONTRATADO_FROTA_PROPRIA, 0) = 0
   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_CARTA_FRETE = F.SEQUENCIAL_CARTA_FRETE))"),
                                                                          {call.arg(0)});
                          if (!carta.isValid() || carta.isNull())
                              return QVariant();
                          // SEQUENCIAL_CARTA_FRETE must stay in this insert: it is what hides the
                          // letter from the next search, and without it the loop would pick the
                          // same letter forever. Number, issue date and total come from the
                          // letter; company, series and carrier come from the CT-e. A missing
                          // issue date becomes today and a missing total 0.
                          call.session.execute(QStringLiteral(R"(INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA,
  NOTA_ENTRADA, ESPECIE, SERIE, ORIGEM, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, SITUACAO, VALOR_TOTAL,
  SEQUENCIAL_CARTA_FRETE)
SELECT (SELECT NVL(MAX(SEQUENCIAL_NOTA_ENTRADA), 0) + 1 FROM NORIX_MAT.NOTA_ENTRADA), C.CODIGO_EMPRESA,
       F.NUMERO_CARTA_FRETE, 'CF', C.SERIE, 'C', C.SUBCONTRATADO_ID_ENTIDADE, NVL(F.DATA_EMISSAO, TRUNC(SYSDATE)),
       TRUNC(SYSDATE), 'D', NVL(F.VALOR_TOTAL_SUBCONTRATACAO, 0), F.SEQUENCIAL_CARTA_FRETE
  FROM NORIX_FIS.CTE_CARTA_FRETE F, NORIX_FIS.CTE C
 WHERE F.SEQUENCIAL_CARTA_FRETE = :1
   AND C.ID_CTE = F.ID_CTE)"),
                                               {carta});
                      }
                  }});

    // The undo of a CT-e's billing: only one in typing may go.
    const auto desfatura = [](RoutineCall& call, bool romaneio) {
        // The first argument, trip or load, is never read; the CT-e id alone decides what goes.
        const QVariant id = call.arg(1);
        const QVariant situacao =
            call.session.selectValue(QStringLiteral("SELECT SITUACAO FROM NORIX_FIS.CTE WHERE ID_CTE = :1"), {id});
        // Tested apart from the situation check so that a missing CT-e gets its own error; a row
        // with a null SITUACAO ends here as well.
        if (!situacao.isValid() || situacao.isNull())
            raiseApplicationError(-20005, QStringLiteral("CTe não encontrado."));
        if (situacao.toString() != u"D")
            raiseApplicationError(-20006, QStringLiteral("Somente CTe em digitação pode ter o faturamento desfeito."));
        // Read before the deletes, since the link to the trip order is in the CTE row they remove.
        const QVariant pedido =
            call.session.selectValue(QStringLiteral("SELECT ID_CTE_VIAGEM_PEDIDO FROM NORIX_FIS.CTE WHERE ID_CTE = :1"), {id});
        // CTE comes last, so the child rows go before the row they refer to. The table name can't
        // be a bind variable and is put into the text from this fixed list; the id is bound.
        for (const char* tabela : {"CTE_VEICULO", "CTE_MOTORISTA", "CTE_DOCUMENTO", "CTE_SERVICO_COMPONENTE", "CTE_CARGA",
                                   "CTE_SEGURO", "CTE_VALE_PEDAGIO", "CTE_DOCANTERIOR", "CTE"})
            call.session.execute(QStringLiteral("DELETE FROM NORIX_FIS.%1 WHERE ID_CTE = :1").arg(QLatin1String(tabela)), {id});
        // Counted after the deletes, so the CT-e just removed no longer counts. With two CT-es on
        // one order, undoing the first leaves a count of 1 and the order stays; undoing the second
        // gives 0 and the order goes.
        if (romaneio && pedido.isValid() && !pedido.isNull()
            && call.session.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.CTE WHERE ID_CTE_VIAGEM_PEDIDO = :1"),
                                        {pedido})
                       .toInt()
                   == 0)
            call.session.execute(QStringLiteral("DELETE FROM NORIX_FIS.CTE_VIAGEM_PEDIDO WHERE ID_CTE_VIAGEM_PEDIDO = :1"),
                                 {pedido});
    };
    // Both captures are by value because the registered handler outlives this function and its
    // locals.
    for (const bool romaneio : {false, true})
        routines.add({romaneio ? QStringLiteral("NORIX_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO") : QStringLiteral("NORIX_FIS.PKG_CTE.DESFATURAR_CTE"),
                      {{romaneio ? QStringLiteral("P_ID_ROMANEIO") : QStringLiteral("P_ID_VIAGEM"), BindDirection::In,
                        OracleType::Number, false, {}},
                       {QStringLiteral("P_ID_CTE"), BindDirection::In, OracleType::Number, false, {}}},
                      std::nullopt,
                      [desfatura, romaneio](RoutineCall& call) {
                          desfatura(call, romaneio);
                          return QVariant();
                      }});
}

} // namespace server::packages
