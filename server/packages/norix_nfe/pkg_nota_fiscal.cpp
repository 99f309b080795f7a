// NORIX_NFE.PKG_NOTA_FISCAL: SETARFORMAEMISSAO(id, form, justification) records the emission form
// of an NF-e and why it left the normal form (NULL back in normal mode);
// VALIDAREGRATRANSPORTADORA(id) refuses a note whose freight is the carrier's (modality 0, 1 or
// 4) but names no carrier; DENEGAR_NFE_FACADE(id) sets a note denied ('G'); CANCELAR_NFE(id,
// reprint, justification, date, motive, reception, destination order) undoes an authorised note:
// cancelled ('C') with its justification, motive (a code), date and user, and its outgoing invoice
// with it (cancelled, dated, the justification its reason, its user named, its open titles without
// collection instruction written off); a note that is neither authorised, in
// processing nor already cancelled is refused; GERAR_NFE(source note, origin, mode)
// rebuilds an NF-e from its source note, in normal emission for mode 1; LINHA_DIGITAVEL_NOTA(outgoing
// invoice) the typed line of its boleto that falls due first (NULL when none of its titles has one).
#include "server/Routines.h"
#include "server/Session.h"
#include "server/packages/norix_mat/nota_saida.h"

namespace server::packages {

// Each handler reads its arguments by position, counted from 0 in the order of the parameter list
// registered just above it. Adding or moving a parameter means renumbering the call.arg indexes of
// that handler. The handlers registered with std::nullopt have no result type and return an empty
// QVariant; they act through their updates or by raising an error.
void register_norix_nfe_pkg_nota_fiscal(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO"),
                  {{QStringLiteral("P_ID_NOTA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_FORMA_EMISSAO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_JUSTIFICATIVA"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // Form 1 is the normal one. A null form converts to 0 and so counts as not
                      // normal.
                      const bool normal = call.arg(1).toInt() == 1;
                      // Form and justification are written in one statement so that they can't
                      // disagree. For form 1 the justification passed in is dropped: (10, 1, 'x')
                      // stores 1 and NULL, while (10, 5, 'x') stores 5 and 'x'. The values follow
                      // the order of the placeholders, not of the parameters, which is why the id
                      // comes last.
                      call.session.execute(QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET FORMA_EMISSAO = :F, "
                                                          "JUSTIFICATIVA_CONTINGENCIA = :J WHERE ID_NOTA_FISCAL = :ID"),
                                           {call.arg(1), normal ? QVariant() : call.arg(2), call.arg(0)});
                      return QVariant();
                  }});

    routines.add({QStringLiteral("NORIX_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA"),
                  {{QStringLiteral("P_ID_NOTA"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // Counts the note only when it breaks the rule, so the result is 1 for an
                      // offending note and 0 otherwise. A foreign carrier flagged in
                      // TRANSPORTADORA_ESTRANGEIRA satisfies the rule without a CPF or CNPJ; a
                      // null flag counts as not foreign. An unknown id or a null freight modality
                      // also counts 0 and passes.
                      const QVariant semTransportadora = call.session.selectValue(
                          QStringLiteral("SELECT COUNT(*) FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID "
                                         "   AND MODALIDADE_FRETE IN (0, 1, 4) AND CPF_CNPJ_TRANS IS NULL "
                                         "   AND NVL(TRANSPORTADORA_ESTRANGEIRA, 0) = 0"),
                          {call.arg(0)});
                      if (semTransportadora.toInt() > 0)
                          raiseApplicationError(-20001, QStringLiteral("Modalidade de frete exige a transportadora "
                                                                       "da nota fiscal."));
                      return QVariant();
                  }});

    routines.add({QStringLiteral("NORIX_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) {
                      // A null invoice could match no title, as an SQL comparison with NULL is not
                      // true, so the query is spared.
                      if (call.arg(0).isNull())
                          return QVariant();
                      // Titles without a typed line are filtered out before sorting, so an early
                      // instalment without a boleto doesn't hide a later one that has it. Titles
                      // due on the same day are ordered by their sequence, which keeps the answer
                      // the same from call to call.
                      return call.session.selectValue(
                          QStringLiteral("SELECT T.LINHA_DIGITAVEL_BOLETO FROM NORIX_FIN.TITULO_RECEBER T "
                                         " WHERE T.SEQUENCIAL_NOTA_SAIDA = :1 AND T.LINHA_DIGITAVEL_BOLETO IS NOT NULL "
                                         " ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_RECEBER"),
                          {call.arg(0)});
                  }});

    routines.add({QStringLiteral("NORIX_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE"),
                  {{QStringLiteral("P_ID_NOTA"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // The current status is not looked at, unlike in CANCELAR_NFE: whatever the
                      // note had becomes 'G'. An unknown id updates no row, which SQL does not
                      // treat as an error.
                      call.session.execute(QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'G' "
                                                          "WHERE ID_NOTA_FISCAL = :ID"),
                                           {call.arg(0)});
                      return QVariant();
                  }});

    routines.add({QStringLiteral("NORIX_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE"),
                  {{QStringLiteral("P_ID_NOTA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_REIMPRIME"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_JUSTIFICATIVA"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, false, {}},
                   {QStringLiteral("P_MOTIVO"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_ID_RECEPCAO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_PEDIDO_DESTINO"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // The status is read before anything is written, so a refused note leaves
                      // both the NF-e and its invoice untouched.
                      const QVariant situacao = call.session.selectValue(
                          QStringLiteral("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"),
                          {call.arg(0)});
                      // 'C' is accepted so that a cancellation can be repeated: the updates below
                      // run again and the invoice's titles are gone through once more. A null
                      // status becomes an empty string, which is not in the list, and is refused.
                      if (!QStringList{QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("C")}.contains(
                              situacao.toString()))
                          raiseApplicationError(-20002, QStringLiteral("Nota fiscal não autorizada não pode ser "
                                                                       "cancelada."));
                      // The values are not in parameter order: justification (2), motive (4), date
                      // (3), then the id (0). The date is stored as given, so a null one stays
                      // null here, and repeating the call replaces the earlier justification,
                      // motive, date and user.
                      call.session.execute(
                          QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'C', JUSTIFICATIVA_CANCELAMENTO = :1, "
                                         "MOTIVO_CANCELAMENTO = :2, DATA_CANCELAMENTO = :3, USUARIO_CANCELAMENTO = USER "
                                         "WHERE ID_NOTA_FISCAL = :4"),
                          {call.arg(2), call.arg(4), call.arg(3), call.arg(0)});
                      // The invoice is found through ID_NOTA_FISCAL, so each invoice tied to this
                      // NF-e is cancelled. Its rules differ from the NF-e's: a null date becomes
                      // the current one, a user already recorded is kept, and MOTIVO_CANCELAMENTO
                      // receives the justification, not the motive code, trimmed and cut to its
                      // first 40 characters.
                      call.session.execute(
                          QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'C', DATA_CANCELAMENTO = NVL(:1, SYSDATE), "
                                         "MOTIVO_CANCELAMENTO = SUBSTR(TRIM(:2), 1, 40), "
                                         "USUARIO_CANCELAMENTO = NVL(USUARIO_CANCELAMENTO, USER) WHERE ID_NOTA_FISCAL = :3"),
                          {call.arg(3), call.arg(2), call.arg(0)});
                      auto notas = call.session.prepare(
                          QStringLiteral("SELECT SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :ID"));
                      notas->bind(QStringLiteral("ID"), call.arg(0));
                      notas->execute();
                      // The invoice numbers are gathered first and their titles handled
                      // afterwards, so the cursor has been read to its end before
                      // cancelaTitulosAbertosDaNota works on the same session. With no invoice
                      // tied to the note the list stays empty and no title is touched.
                      QVariantList canceladas;
                      while (notas->next())
                          canceladas << notas->value(0);
                      for (const QVariant& nota : canceladas)
                          cancelaTitulosAbertosDaNota(call.session, nota);
                      return QVariant();
                  }});

    routines.add({QStringLiteral("NORIX_NFE.PKG_NOTA_FISCAL.GERAR_NFE"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_ORIGEM"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_MODO"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // The NF-e of the source note: its sequence and origin together.
                      const QVariant id = call.session.selectValue(
                          QStringLiteral("SELECT MIN(ID_NOTA_FISCAL) FROM NORIX_NFE.NOTA_FISCAL WHERE SEQUENCIAL_NOTA = :1 "
                                         "AND ORIGEM = :2"),
                          {call.arg(0), call.arg(1).toString()});
                      // MIN without GROUP BY returns one row even when nothing matches, so a
                      // missing note shows up as a null id and not as an empty result. When
                      // several NF-e share the sequence and origin, the lowest id is the one used.
                      if (id.isNull())
                          raiseApplicationError(-20003, QStringLiteral("Nota de origem não encontrada para gerar a NF-e."));
                      // Mode 1 writes the same pair that SETARFORMAEMISSAO stores for form 1: the
                      // normal form and no contingency justification.
                      if (call.arg(2).toInt() == 1)
                          call.session.execute(QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 1, "
                                                              "JUSTIFICATIVA_CONTINGENCIA = NULL WHERE ID_NOTA_FISCAL = :1"),
                                               {id});
                      return QVariant();
                  }});
}

} // namespace server::packages
