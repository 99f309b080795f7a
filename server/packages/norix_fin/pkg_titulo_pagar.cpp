// NORIX_FIN.PKG_TITULO_PAGAR: payable titles.
//
// LIBERACAOVENCIMENTOPAGAR answers 1 when a user released the title's due date (a row of
// NORIX_FIN.LIBERACAO_VENCIMENTO_PAGAR), else 0.
//
// The amounts of a title at a date (today when none is given), 0 for an unknown title:
// - VALOR_LIQUIDADO(title, date, currency): what the title's payments made by then settled, in that
//   currency: the direct payments made in it (a payment without a currency is in the title's) and,
//   for the title's own currency, the payments of invoice settlements. Reversed payments no longer
//   count (the reversal moves them out of the payments).
// - VALOR_ABERTO(title[, date]): the value less the abatement and what was settled in the title's
//   currency; never below 0, and 0 once the title was settled by then.
// - VALOR_ATUALIZADO(title, date): what paying the title at that date costs, in the national
//   currency (NORIX.CONFIG_NORIX.MOEDA_NACIONAL): the open amount plus expenses and the interest
//   value, plus the fine and the daily interest for each day after the original due date; a
//   foreign-currency title at the index value of that date (NORIX_FIN.VALOR_INDICE, 1 without one).
// - VALOR_PAGO(title): every amount paid to the title, gross.
//
// What a payment receipt lists of a payee's titles selected in the key list (key 0 of
// NORIX.CLAUSULA_IN; the payee is the title's customer when set, else its supplier), in the order
// of their numbers; where the receipt layout is dated by a payment ('LAYOUT_C', 'LAYOUT_D'), only
// the titles paid on that date: CONCATENA_NUMERO_TITULO (numbers, ", "), CONCATENA_DATA_EMISSAO and
// CONCATENA_DATA_VENCIMENTO (dd/mm/yyyy, ", "), CONCATENA_OBS_TITULO_RECIBO (the notes, " ").
#include "server/Routines.h"

#include <algorithm>

namespace server::packages {

namespace {

// What the title's payments settled by :DATA in the currency :INDICE.
const char* const LiquidadoSql = R"(
SELECT NVL((SELECT SUM(P.VALOR_BRUTO) FROM NORIX_FIN.PAGAMENTO_TITULO P
             WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
               AND NVL(P.CODIGO_INDICE, T.CODIGO_INDICE) = :INDICE
               AND TRUNC(P.DATA_PAGAMENTO) <= TRUNC(:DATA)), 0)
     + CASE WHEN T.CODIGO_INDICE = :INDICE THEN
         NVL((SELECT SUM(F.VALOR_BRUTO) FROM NORIX_FIN.PAGAMENTO_FATURA F
               WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
                 AND TRUNC(F.DATA_PAGAMENTO) <= TRUNC(:DATA)), 0)
       ELSE 0 END
  FROM NORIX_FIN.TITULO_PAGAR T
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :TITULO)";

double liquidado(Session& session, const QVariant& titulo, const QVariant& data, const QVariant& indice)
{
    return session.selectValue(QString::fromLatin1(LiquidadoSql),
                               {indice, data.isNull() ? session.selectValue(QStringLiteral("SELECT SYSDATE FROM DUAL"))
                                                      : data,
                                titulo})
        .toDouble();
}

struct Titulo {
    bool existe = false;
    bool baixado = false;   // settled by the date asked
    QVariant indice;
    double valor = 0, abatimento = 0, despesas = 0, juros = 0, multa = 0, moraDiaria = 0;
    double diasAtraso = 0;
};

Titulo leTitulo(Session& session, const QVariant& titulo, const QVariant& data)
{
    auto cursor = session.prepare(QStringLiteral(
        "SELECT CASE WHEN T.DATA_BAIXA IS NOT NULL AND TRUNC(T.DATA_BAIXA) <= TRUNC(NVL(:DATA, SYSDATE)) "
        "            THEN 1 ELSE 0 END, T.CODIGO_INDICE, NVL(T.VALOR, 0), NVL(T.ABATIMENTO, 0), "
        "       NVL(T.DESPESAS, 0), NVL(T.VALOR_JUROS, 0), NVL(T.MULTA, 0), NVL(T.MORA_DIARIA, 0), "
        "       TRUNC(NVL(:DATA, SYSDATE)) - TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)) "
        "  FROM NORIX_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :TITULO"));
    cursor->bind(QStringLiteral("DATA"), data);
    cursor->bind(QStringLiteral("TITULO"), titulo);
    cursor->execute();
    Titulo t;
    if (!cursor->next())
        return t;
    t.existe = true;
    t.baixado = cursor->value(0).toInt() == 1;
    t.indice = cursor->value(1);
    t.valor = cursor->value(2).toDouble();
    t.abatimento = cursor->value(3).toDouble();
    t.despesas = cursor->value(4).toDouble();
    t.juros = cursor->value(5).toDouble();
    t.multa = cursor->value(6).toDouble();
    t.moraDiaria = cursor->value(7).toDouble();
    t.diasAtraso = cursor->value(8).toDouble();
    return t;
}

double aberto(Session& session, const QVariant& titulo, const QVariant& data, const Titulo& t)
{
    if (!t.existe || t.baixado)
        return 0;
    return std::max(0.0, t.valor - t.abatimento - liquidado(session, titulo, data, t.indice));
}

QVariant concatena(RoutineCall& call, const char* coluna, const char* separador)
{
    auto cursor = call.session.prepare(QStringLiteral(R"(
SELECT %1 FROM NORIX_FIN.TITULO_PAGAR T
 WHERE T.SEQUENCIAL_TITULO_PAGAR IN (
         SELECT X.SEQUENCIAL_TITULO_PAGAR FROM NORIX_FIN.TITULO_PAGAR X
          WHERE X.CODIGO_FORNECEDOR = :FAVORECIDO AND X.CODIGO_CLIENTE IS NULL
         UNION ALL
         SELECT X.SEQUENCIAL_TITULO_PAGAR FROM NORIX_FIN.TITULO_PAGAR X WHERE X.CODIGO_CLIENTE = :FAVORECIDO)
   AND T.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 0)
   AND (:DATA IS NULL
        OR NVL((SELECT IMPRIME_RECIBO_PAGAR FROM NORIX.CONFIG_NORIX), ' ') NOT IN ('LAYOUT_C', 'LAYOUT_D')
        OR EXISTS (SELECT 1 FROM NORIX_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
                      AND TRUNC(P.DATA_PAGAMENTO) = TRUNC(:DATA))
        OR EXISTS (SELECT 1 FROM NORIX_FIN.PAGAMENTO_FATURA P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
                      AND TRUNC(P.DATA_PAGAMENTO) = TRUNC(:DATA)))
 ORDER BY T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_PAGAR)").arg(QLatin1String(coluna)));
    cursor->bind(QStringLiteral("FAVORECIDO"), call.arg(0));
    cursor->bind(QStringLiteral("DATA"), call.arg(1));
    cursor->execute();
    QStringList partes;
    while (cursor->next())
        if (const QString v = cursor->value(0).toString(); !v.trimmed().isEmpty())
            partes << v;
    if (partes.isEmpty())
        return {};
    return partes.join(QLatin1String(separador));
}

} // namespace

void register_norix_fin_pkg_titulo_pagar(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR"),
                  {{QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_CODIGO_FORNECEDOR"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_NUMERO_TITULO"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_USUARIO_LIBERADO"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_DATA_VENCIMENTO"), BindDirection::In, OracleType::Date}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      const QVariant liberado = call.session.selectValue(
                          QStringLiteral("SELECT 1 FROM NORIX_FIN.LIBERACAO_VENCIMENTO_PAGAR "
                                         " WHERE CODIGO_EMPRESA = :EMPRESA AND CODIGO_FORNECEDOR = :FORNECEDOR "
                                         "   AND NUMERO_TITULO = :NUMERO AND USUARIO_LIBERADO = :USUARIO "
                                         "   AND TRUNC(DATA_VENCIMENTO) = TRUNC(:VENCIMENTO)"),
                          {call.arg(0), call.arg(1), call.arg(2), call.arg(3), call.arg(4)});
                      return QVariant(liberado.isValid() ? 1 : 0);
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}},
                   {QStringLiteral("P_CODIGO_INDICE"), BindDirection::In, OracleType::Number, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      QVariant indice = call.arg(2);
                      if (indice.isNull())
                          indice = call.session.selectValue(
                              QStringLiteral("SELECT CODIGO_INDICE FROM NORIX_FIN.TITULO_PAGAR "
                                             "WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO"),
                              {call.arg(0)});
                      return liquidado(call.session, call.arg(0), call.arg(1), indice);
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      const Titulo t = leTitulo(call.session, call.arg(0), call.arg(1));
                      return aberto(call.session, call.arg(0), call.arg(1), t);
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      const Titulo t = leTitulo(call.session, call.arg(0), call.arg(1));
                      if (!t.existe || t.baixado)
                          return 0.0;
                      double valor = aberto(call.session, call.arg(0), call.arg(1), t) + t.despesas + t.juros;
                      if (t.diasAtraso > 0)
                          valor += t.multa + t.moraDiaria * t.diasAtraso;
                      const QVariant cotacao = call.session.selectValue(QStringLiteral(
                          "SELECT CASE WHEN :INDICE = NVL((SELECT MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX), :INDICE) "
                          "            THEN 1 ELSE NVL(NORIX_FIN.VALOR_INDICE(:INDICE, TRUNC(NVL(:DATA, SYSDATE))), 1) "
                          "       END FROM DUAL"),
                          {t.indice, call.arg(1)});
                      return valor * cotacao.toDouble();
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_PAGO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT NVL((SELECT SUM(VALOR_BRUTO) FROM NORIX_FIN.PAGAMENTO_TITULO "
                          "             WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO), 0) "
                          "     + NVL((SELECT SUM(VALOR_BRUTO) FROM NORIX_FIN.PAGAMENTO_FATURA "
                          "             WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO), 0) FROM DUAL"),
                          {call.arg(0)});
                  }});
    const std::pair<const char*, std::pair<const char*, const char*>> concatenacoes[] = {
        {"CONCATENA_NUMERO_TITULO", {"T.NUMERO_TITULO", ", "}},
        {"CONCATENA_DATA_EMISSAO", {"TO_CHAR(T.DATA_EMISSAO, 'DD/MM/YYYY')", ", "}},
        {"CONCATENA_DATA_VENCIMENTO", {"TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY')", ", "}},
        {"CONCATENA_OBS_TITULO_RECIBO", {"T.OBSERVACAO", " "}}};
    for (const auto& [nome, forma] : concatenacoes) {
        const char* coluna = forma.first;
        const char* separador = forma.second;
        routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_PAGAR.") + QLatin1String(nome),
                      {{QStringLiteral("P_CODIGO_FORNECEDOR"), BindDirection::In, OracleType::Number, false, {}},
                       {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                      OracleType::Varchar2,
                      [coluna, separador](RoutineCall& call) { return concatena(call, coluna, separador); }});
    }
}

} // namespace server::packages
