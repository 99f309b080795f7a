// NORIX_FIN.PKG_TITULO_RECEBER: receivable titles. FORMATANUMEROTITULORECEBER writes an instalment's
// title number: the number, the separator (the company's SEPARADOR_SUFIXO_PARCELA of
// NORIX_FIN.PARAMETROS when none is given, "-" when the company has none) and the instalment with at
// least as many digits as the format has zeros ("00" when none is given). VALOR_ABERTO is what is
// still owed on a title at a date (today when none is given): nothing once it was settled in full by
// then, else its value less what its settlements paid by then. VALOR_RECEBIDO_TODOS(title) is what
// the title's settlements of every kind received (0 when none). The title is always bound into the
// settlements' union, never correlated: the engine cannot push a correlated key into a union and
// would read every settlement of every title for each one. VALOR_ATUALIZADO(title, date) is what paying it
// at that date costs: the open value, and past the due date its fine and its daily interest, each
// read by the configuration's method as the title window stores it. GERANOSSONUMERO(title) gives the
// title the next nosso número of its account in use (its correspondent account, its own, or its
// bank's default): of the bank's series when the bank numbers its boletos (TIPO_NUMERACAO_BOLETO
// 'B' or none), else of the account's, with the account's prefix, into NUMERO_TITULO_BANCO.
// VALOR_LIQUIDADO(title[, date[, index]]) is what its settlements paid by then;
// VALOR_CANCELADO(title[, date]) that amount when the title was settled by a cancellation (its
// settlement type's TIPO 'N'), else 0.
#include "server/Routines.h"
#include "server/Session.h"

#include <algorithm>
#include <utility>

namespace server::packages {

namespace {

QString valorTexto(double valor)
{
    return QString::number(valor, 'f', 2).replace(u'.', u',');
}

QString numeroTitulo(Session& s, const QVariant& titulo)
{
    return s.selectValue(QStringLiteral("SELECT NUMERO_TITULO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                         {titulo})
        .toString();
}

// A conversion is undone only while its new titles are as it made them: nothing received, no
// boleto issued, no collection instruction given. Refuses naming each title and what it has.
void recusaDesfazerConversao(Session& s, const QVariant& conversao)
{
    auto c = s.prepare(QStringLiteral(R"(SELECT T.NUMERO_TITULO,
       CASE WHEN T.DATA_BAIXA IS NOT NULL OR EXISTS (SELECT 1 FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER L
                                                     WHERE L.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)
            THEN 1 ELSE 0 END RECEBIDO,
       CASE WHEN EXISTS (SELECT 1 FROM NORIX_FIN.TITULO_RECEBER_BOLETO B
                          WHERE B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) THEN 1 ELSE 0 END BOLETO,
       CASE WHEN EXISTS (SELECT 1 FROM NORIX_FIN.INSTRUCAO_TITULO I
                          WHERE I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) THEN 1 ELSE 0 END INSTRUCAO
  FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER D
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_DESTINO
 WHERE D.SEQUENCIAL_CONVERSAO = :C
 ORDER BY T.NUMERO_TITULO)"));
    c->bind(QStringLiteral("C"), conversao);
    c->execute();
    QStringList titulos;
    while (c->next()) {
        QStringList tem;
        if (c->value(1).toInt() == 1)
            tem << QStringLiteral("recebimento");
        if (c->value(2).toInt() == 1)
            tem << QStringLiteral("boleto");
        if (c->value(3).toInt() == 1)
            tem << QStringLiteral("instrução de cobrança");
        if (!tem.isEmpty())
            titulos << QStringLiteral("%1 (%2)").arg(c->value(0).toString(), tem.join(QStringLiteral(", ")));
    }
    if (!titulos.isEmpty())
        raiseApplicationError(-20012, QStringLiteral("A conversão %1 não pode ser cancelada: o(s) título(s) gerado(s) %2 já "
                                                     "tem(têm) movimento. Cancele-o(s) antes.")
                                          .arg(conversao.toString(), titulos.join(QStringLiteral(", "))));
}

} // namespace

// What the database keeps of a title's settlements in the title itself, after a settlement row
// was written or removed: what it received, and once it is settled in full (or written off by
// a cancellation, or by a full goods return that settles without value) the day, the type and
// the user of its last settlement; without settlement rows the title is open again. Refused
// when the title's settlements received more than it is worth (two stations settled it).
void atualizaLiquidacaoTituloReceber(Session& s, const QVariant& titulo)
{
    const QVariant recebido = s.selectValue(QStringLiteral(
        "SELECT SUM(VALOR_BRUTO) FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER "
        " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO"), {titulo});
    const double valor =
        s.selectValue(QStringLiteral("SELECT NVL(VALOR, 0) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                      {titulo})
            .toDouble();
    if (recebido.toDouble() > valor + 0.005)
        raiseApplicationError(-20010, QStringLiteral("Título %1 já foi liquidado por outro usuário: os seus recebimentos (%2) "
                                                     "passariam do seu valor (%3).")
                                          .arg(numeroTitulo(s, titulo), valorTexto(recebido.toDouble()), valorTexto(valor)));
    const bool liquidado = s.selectValue(QStringLiteral(R"(SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO
   AND (NVL(:RECEBIDO, -1) >= NVL(T.VALOR, 0)
        OR EXISTS (SELECT 1 FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER S
                     LEFT JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = S.CODIGO_TIPO_BAIXA
                    WHERE S.SEQUENCIAL_TITULO_RECEBER = :TITULO
                      AND (B.TIPO = 'N' OR (S.VALOR_BRUTO = 0 AND S.VALOR_LIQUIDO = 0)))))"),
                                          {titulo, recebido})
                                .toInt() > 0;
    if (!liquidado) {
        s.execute(QStringLiteral("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = :RECEBIDO, DATA_BAIXA = NULL, "
                                 "CODIGO_TIPO_BAIXA = NULL, USUARIO_BAIXA = NULL WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO"),
                  {recebido, titulo});
        return;
    }
    s.execute(QStringLiteral(R"(UPDATE NORIX_FIN.TITULO_RECEBER T
   SET VALOR_RECEBIDO = :RECEBIDO,
       DATA_BAIXA = (SELECT MAX(L.DATA) FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER L
                      WHERE L.SEQUENCIAL_TITULO_RECEBER = :TITULO),
       CODIGO_TIPO_BAIXA = (SELECT MAX(L.CODIGO_TIPO_BAIXA) FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER L
                             WHERE L.SEQUENCIAL_TITULO_RECEBER = :TITULO
                               AND L.DATA = (SELECT MAX(U.DATA) FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER U
                                              WHERE U.SEQUENCIAL_TITULO_RECEBER = :TITULO)),
       USUARIO_BAIXA = USER
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO)"),
              {recebido, titulo});
}

void registraValoresTituloReceber(Routines& routines);

void register_norix_fin_pkg_titulo_receber(Routines& routines)
{
    registraValoresTituloReceber(routines);
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.FORMATANUMEROTITULORECEBER"),
                  {{QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_NUMERO_TITULO"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_PARCELA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_SEPARADOR"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_FORMATO"), BindDirection::In, OracleType::Varchar2}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) {
                      QString separador = call.arg(3).toString();
                      if (separador.isEmpty())
                          separador = call.session
                                          .selectValue(QStringLiteral("SELECT SEPARADOR_SUFIXO_PARCELA "
                                                                      "FROM NORIX_FIN.PARAMETROS "
                                                                      "WHERE CODIGO_EMPRESA = :EMPRESA"),
                                                       {call.arg(0)})
                                          .toString();
                      if (separador.isEmpty())
                          separador = QStringLiteral("-");
                      QString formato = call.arg(4).toString();
                      if (formato.isEmpty())
                          formato = QStringLiteral("00");
                      const QString parcela =
                          QString::number(qlonglong(call.arg(2).toDouble())).rightJustified(formato.count(u'0'), u'0');
                      return QVariant(call.arg(1).toString().trimmed() + separador + parcela);
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT CASE WHEN T.DATA_BAIXA <= NVL(:DATA, SYSDATE) THEN 0 "
                          "            ELSE GREATEST(NVL(T.VALOR, 0) - NVL((SELECT SUM(L.VALOR_BRUTO) "
                          "                 FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER L "
                          "                WHERE L.SEQUENCIAL_TITULO_RECEBER = :TITULO "
                          "                  AND L.DATA <= NVL(:DATA, SYSDATE)), 0), 0) END "
                          "  FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO"),
                          {call.arg(1), call.arg(0)});
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral("SELECT NVL(SUM(VALOR_BRUTO), 0) FROM "
                                                                     "NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER WHERE "
                                                                     "SEQUENCIAL_TITULO_RECEBER = :T"),
                                                      {call.arg(0)});
                  }});
    // Past the due date an open title owes its fine and its interest; nothing once nothing is open.
    // The title window stores both by the configuration's methods: under CALCULO_MULTA "METODO_C"
    // MULTA is an amount, else a percentage of the value; under CALCULO_MORA "METODO_C"
    // MORA_DIARIA is a percentage of the value per day late, else an amount per day.
    const auto acrescimo = [](const char* parcela) {
        return QStringLiteral(
                   "SELECT CASE WHEN TRUNC(NVL(:DATA, SYSDATE)) > T.DATA_VENCIMENTO "
                   "             AND NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :DATA) > 0 "
                   "            THEN ROUND(%1, 2) ELSE 0 END "
                   "  FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO")
            .arg(QLatin1String(parcela));
    };
    for (const auto& [nome, parcela] :
         {std::pair{"VALOR_MULTA", "CASE WHEN (SELECT MAX(UPPER(TRIM(C.CALCULO_MULTA))) FROM NORIX.CONFIG_NORIX C) = 'METODO_C' "
                                   "THEN NVL(T.MULTA, 0) ELSE NVL(T.VALOR, 0) * NVL(T.MULTA, 0) / 100 END"},
          std::pair{"VALOR_MORA", "CASE WHEN (SELECT MAX(UPPER(TRIM(C.CALCULO_MORA))) FROM NORIX.CONFIG_NORIX C) = 'METODO_C' "
                                  "THEN NVL(T.VALOR, 0) * NVL(T.MORA_DIARIA, 0) / 100 ELSE NVL(T.MORA_DIARIA, 0) END "
                                  "* (TRUNC(NVL(:DATA, SYSDATE)) - T.DATA_VENCIMENTO)"}}) {
        const QString sql = acrescimo(parcela);
        routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.") + QLatin1String(nome),
                      {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                       {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                      OracleType::Number,
                      [sql](RoutineCall& call) { return call.session.selectValue(sql, {call.arg(1), call.arg(0)}); }});
    }
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:TITULO, :DATA) "
                          "     + NORIX_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(:TITULO, :DATA) "
                          "     + NORIX_FIN.PKG_TITULO_RECEBER.VALOR_MORA(:TITULO, :DATA) FROM DUAL"),
                          {call.arg(0), call.arg(1)});
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.ATUALIZA_LIQUIDACAO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  std::nullopt,
                  [](RoutineCall& call) -> QVariant {
                      atualizaLiquidacaoTituloReceber(call.session, call.arg(0));
                      return {};
                  }});
    // A conversion settles each origin title by a direct settlement of its open value, of the
    // conversion's type and date (refused for a title settled meanwhile); undoing the conversion
    // takes those settlements back, opens the origin titles again and removes the destination
    // titles it made, refused while any of them was received, has a boleto or an instruction.
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.LIQUIDA_CONVERSAO"),
                  {{QStringLiteral("P_SEQUENCIAL_CONVERSAO"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_CODIGO_TIPO_BAIXA"), BindDirection::In, OracleType::Number}},
                  std::nullopt,
                  [](RoutineCall& call) -> QVariant {
                      Session& s = call.session;
                      if (s.selectValue(QStringLiteral("SELECT NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:T) FROM DUAL"), {call.arg(1)})
                              .toDouble()
                          <= 0)
                          raiseApplicationError(-20013, QStringLiteral("Título %1 já foi liquidado por outro usuário.")
                                                            .arg(numeroTitulo(s, call.arg(1))));
                      s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.RECEBIMENTO_FATURA (ID_RECEBIMENTO_FATURA,
  SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, VALOR, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1,
  DESCONTO2, USUARIO)
SELECT NORIX_FIN.SQ_RECEBIMENTO_FATURA.NEXTVAL, :TITULO, :TIPO, C.DATA, A.VALOR, A.VALOR, A.VALOR, 0, 0, 0, 0, USER
  FROM NORIX_FIN.CONVERSAO_TITULO_RECEBER C,
       (SELECT NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:TITULO) VALOR FROM DUAL) A
 WHERE C.SEQUENCIAL_CONVERSAO = :CONVERSAO)"),
                                {call.arg(1), call.arg(2), call.arg(0)});
                      atualizaLiquidacaoTituloReceber(s, call.arg(1));
                      return {};
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.DESFAZ_CONVERSAO"),
                  {{QStringLiteral("P_SEQUENCIAL_CONVERSAO"), BindDirection::In, OracleType::Number}},
                  std::nullopt,
                  [](RoutineCall& call) -> QVariant {
                      Session& s = call.session;
                      const QVariant conversao = call.arg(0);
                      recusaDesfazerConversao(s, conversao);
                      QVariantList origens;
                      {
                          auto c = s.prepare(QStringLiteral("SELECT SEQUENCIAL_TITULO_ORIGEM FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER "
                                                            "WHERE SEQUENCIAL_CONVERSAO = :C AND SEQUENCIAL_TITULO_ORIGEM IS NOT NULL"));
                          c->bind(QStringLiteral("C"), conversao);
                          c->execute();
                          while (c->next())
                              origens << c->value(0);
                      }
                      s.execute(QStringLiteral(R"(DELETE FROM NORIX_FIN.RECEBIMENTO_FATURA
 WHERE SEQUENCIAL_TITULO_RECEBER IN (SELECT I.SEQUENCIAL_TITULO_ORIGEM FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER I
                                      WHERE I.SEQUENCIAL_CONVERSAO = :C)
   AND CODIGO_TIPO_BAIXA IN (SELECT B.CODIGO_TIPO_BAIXA FROM NORIX_FIN.TIPO_BAIXA B WHERE B.TIPO = 'V'))"),
                                {conversao});
                      for (const QVariant& titulo : origens)
                          atualizaLiquidacaoTituloReceber(s, titulo);
                      s.execute(QStringLiteral(R"(DELETE FROM NORIX_FIN.TITULO_RECEBER
 WHERE SEQUENCIAL_TITULO_RECEBER IN (SELECT I.SEQUENCIAL_TITULO_DESTINO FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER I
                                      WHERE I.SEQUENCIAL_CONVERSAO = :C))"),
                                {conversao});
                      return {};
                  }});
    // CODIGO_TRANSACAO(title, kind): the settlement transaction through which the title's invoice
    // settlements of that kind (TIPO_BAIXA.TIPO) were made; null when there is none.
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_TIPO"), BindDirection::In, OracleType::Varchar2}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(R"(SELECT MAX(RP.ID_TRANSACAO_LIQUIDACAO)
  FROM NORIX_FIN.TRANSACAO_RECEBER_PAGAR RP
  JOIN NORIX_FIN.RECEBIMENTO_FATURA F ON F.ID_RECEBIMENTO_FATURA = RP.ID_RECEBIMENTO_FATURA
  JOIN NORIX_FIN.TRANSACAO_TIPO_BAIXA TB ON TB.ID_TRANSACAO_LIQUIDACAO = RP.ID_TRANSACAO_LIQUIDACAO
  JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = TB.CODIGO_TIPO_BAIXA
 WHERE F.SEQUENCIAL_TITULO_RECEBER = :T AND B.TIPO = :TIPO)"),
                                                      {call.arg(0), call.arg(1)});
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  std::nullopt,
                  [](RoutineCall& call) -> QVariant {
                      Session& s = call.session;
                      const QVariant titulo = call.arg(0);
                      const QVariant banco = s.selectValue(
                          QStringLiteral("SELECT CODIGO_BANCO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                          {titulo});
                      if (banco.isNull())
                          raiseApplicationError(-20001, QStringLiteral("Título sem banco: não há nosso número a gerar."));
                      const QVariant conta = s.selectValue(
                          QStringLiteral("SELECT NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, "
                                         "B.SEQUENCIAL_CONTA_CORRENTE)) FROM NORIX_FIN.TITULO_RECEBER T, NORIX_FIN.BANCO B "
                                         "WHERE B.CODIGO_BANCO = T.CODIGO_BANCO AND T.SEQUENCIAL_TITULO_RECEBER = :T"),
                          {titulo});
                      const bool doBanco = s.selectValue(QStringLiteral("SELECT NVL(TIPO_NUMERACAO_BOLETO, 'B') FROM "
                                                                        "NORIX_FIN.BANCO WHERE CODIGO_BANCO = :B"),
                                                         {banco})
                                               .toString()
                                           != QLatin1String("C");
                      if (doBanco)
                          s.execute(QStringLiteral("UPDATE NORIX_FIN.BANCO SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1 "
                                                   "WHERE CODIGO_BANCO = :B"),
                                    {banco});
                      else
                          s.execute(QStringLiteral("UPDATE NORIX_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1 "
                                                   "WHERE SEQUENCIAL_CONTA_CORRENTE = :C"),
                                    {conta});
                      const QVariant numero =
                          doBanco ? s.selectValue(QStringLiteral("SELECT NUMERO_BOLETO FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = :B"),
                                                  {banco})
                                  : s.selectValue(QStringLiteral("SELECT NUMERO_BOLETO FROM NORIX_FIN.CONTA_CORRENTE "
                                                                 "WHERE SEQUENCIAL_CONTA_CORRENTE = :C"),
                                                  {conta});
                      const QString prefixo = s.selectValue(QStringLiteral("SELECT PREFIXO_BOLETO FROM NORIX_FIN.CONTA_CORRENTE "
                                                                           "WHERE SEQUENCIAL_CONTA_CORRENTE = :C"),
                                                            {conta})
                                                  .toString()
                                                  .trimmed();
                      s.execute(QStringLiteral("UPDATE NORIX_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :N "
                                               "WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                                {prefixo + QString::number(qlonglong(numero.toDouble())), titulo});
                      return {};
                  }});
}

namespace {

QVariant dataOuHoje(Session& session, const QVariant& data)
{
    return data.isNull() ? session.selectValue(QStringLiteral("SELECT SYSDATE FROM DUAL")) : data;
}

// A title settled without settlement rows (one the integration brought settled) counts its own
// VALOR_RECEBIDO from its settlement day on.
double liquidadoReceber(Session& session, const QVariant& titulo, const QVariant& data)
{
    return session
        .selectValue(QStringLiteral(
                         "SELECT NVL((SELECT SUM(L.VALOR_BRUTO) FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER L "
                         "WHERE L.SEQUENCIAL_TITULO_RECEBER = :T "
                         "AND TRUNC(L.DATA) <= TRUNC(:D)), CASE WHEN T.DATA_BAIXA IS NOT NULL "
                         "AND TRUNC(T.DATA_BAIXA) <= TRUNC(:D) THEN NVL(T.VALOR_RECEBIDO, 0) ELSE 0 END) "
                         "FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :T"),
                     {titulo, dataOuHoje(session, data)})
        .toDouble();
}

} // namespace

void registraValoresTituloReceber(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}},
                   {QStringLiteral("P_CODIGO_INDICE"), BindDirection::In, OracleType::Number, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant { return liquidadoReceber(call.session, call.arg(0), call.arg(1)); }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      const QVariant cancelado = call.session.selectValue(QStringLiteral(
                          "SELECT 1 FROM NORIX_FIN.TITULO_RECEBER T JOIN NORIX_FIN.TIPO_BAIXA B "
                          "ON B.CODIGO_TIPO_BAIXA = T.CODIGO_TIPO_BAIXA WHERE T.SEQUENCIAL_TITULO_RECEBER = :T "
                          "AND B.TIPO = 'N'"), {call.arg(0)});
                      return cancelado.isValid() ? liquidadoReceber(call.session, call.arg(0), call.arg(1)) : 0.0;
                  }});
}

} // namespace server::packages
