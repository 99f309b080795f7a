// NORIX_FIN.PKG_TITULO_RECEBER, the boletos that replace a title.
// GERA_TITULO_COMPLEMENTAR makes a new title in place of one that has a boleto: a copy of it with
// the number, accounting account, collection species, bank, account and due date given, worth
// its updated value today ("VT") or its open value ("VA"); a conversion ties the two (the origin
// and the destination items of origin 'B') and the replaced title is settled today by a settlement
// of what it still owed, marked with the new title. It refuses a settled title, a title already
// replaced and a value that is not above 0.
// EXCLUI_TITULO_COMPLEMENTAR undoes it: the new title, its settlement of the replaced title, the
// items and the conversion go and the replaced title owes again what it owed; it refuses when
// there is nothing to undo or the new title has a stored boleto.
// POSSUI_RETIRADA_BANCO(title) is 1 when the title carries the instruction that withdraws it
// from the bank (the sales parameters' CODIGO_INSTRUCAO_CANCELAMENTO of its company), else 0.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void atualizaLiquidacaoTituloReceber(Session& s, const QVariant& titulo);

namespace {

// The complementary or substitute title that replaced `titulo`; null when none did.
QVariant Destino(Session& s, const QVariant& titulo)
{
    return s.selectValue(QStringLiteral(R"(SELECT MAX(D.SEQUENCIAL_TITULO_DESTINO)
  FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER O
  JOIN NORIX_FIN.ITEM_CONVERSAO_RECEBER D ON D.SEQUENCIAL_CONVERSAO = O.SEQUENCIAL_CONVERSAO
 WHERE O.SEQUENCIAL_TITULO_ORIGEM = :TITULO AND O.ORIGEM = 'B' AND D.SEQUENCIAL_TITULO_DESTINO IS NOT NULL)"),
                         {titulo});
}

} // namespace

void register_norix_fin_pkg_titulo_receber_boleto(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.GERA_TITULO_COMPLEMENTAR"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_NUMERO_TITULO"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_CONTA_CONTABIL"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_ESPECIE_COBRANCA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_BANCO"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_CONTA_CORRENTE"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA_VENCIMENTO"), BindDirection::In, OracleType::Date},
                   {QStringLiteral("P_ORIGEM_PROCESSO"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_TIPO_VALOR"), BindDirection::In, OracleType::Varchar2}},
                  std::nullopt,
                  [](RoutineCall& call) -> QVariant {
                      Session& s = call.session;
                      const QVariant titulo = call.arg(0);
                      const QVariant baixa = s.selectValue(
                          QStringLiteral("SELECT NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), '-') FROM NORIX_FIN.TITULO_RECEBER "
                                         "WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                          {titulo});
                      if (baixa.isNull())
                          raiseApplicationError(-20001, QStringLiteral("Título a receber não encontrado."));
                      if (baixa.toString() != QLatin1String("-"))
                          raiseApplicationError(-20002, QStringLiteral("O título já está baixado."));
                      if (!Destino(s, titulo).isNull())
                          raiseApplicationError(-20003, QStringLiteral("O título já foi substituído ou complementado."));
                      const QString funcao = call.arg(8).toString() == QLatin1String("VA")
                                                 ? QStringLiteral("VALOR_ABERTO")
                                                 : QStringLiteral("VALOR_ATUALIZADO");
                      const double valor =
                          s.selectValue(QStringLiteral("SELECT NORIX_FIN.PKG_TITULO_RECEBER.%1(:T, TRUNC(SYSDATE)) FROM DUAL")
                                            .arg(funcao),
                                        {titulo})
                              .toDouble();
                      if (!(valor > 0))
                          raiseApplicationError(-20004, QStringLiteral("O título não possui valor a substituir."));
                      const QVariant novo = s.selectValue(QStringLiteral("SELECT NORIX_FIN.SQ_TITULO_RECEBER.NEXTVAL FROM DUAL"));
                      s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA,
  CODIGO_EMPRESA_LOCAL, NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_CEDENTE, CODIGO_CLIENTE_EMITENTE, CODIGO_REPRESENTANTE,
  SEQUENCIAL_ESPECIE_TITULO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, ID_ESPECIE_COBRANCA, CODIGO_BANCO,
  SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MULTA,
  MORA_DIARIA, ORIGEM, MANUAL, SITUACAO_APROVACAO, SEQUENCIAL_TITULO_ANTERIOR, USUARIO_CRIACAO, DATA_CRIACAO, OBSERVACAO)
SELECT :NOVO, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, :NUMERO, T.CODIGO_CLIENTE, T.CODIGO_CEDENTE,
       T.CODIGO_CLIENTE_EMITENTE, T.CODIGO_REPRESENTANTE, T.SEQUENCIAL_ESPECIE_TITULO, :EMPENHO, T.CODIGO_OBJETO_CUSTO,
       :ESPECIE, :BANCO, :CONTA, T.CODIGO_INDICE, TRUNC(SYSDATE), :VENCIMENTO, :VENCIMENTO, :VALOR, T.MULTA,
       T.MORA_DIARIA, 'O', 0, 'A', T.SEQUENCIAL_TITULO_RECEBER, USER, SYSDATE, T.OBSERVACAO
  FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO)"),
                                {novo, call.arg(1), call.arg(2), call.arg(3), call.arg(4), call.arg(5), call.arg(6), valor,
                                 titulo});
                      const QVariant conversao =
                          s.selectValue(QStringLiteral("SELECT NORIX_FIN.SQ_CONVERSAO_TITULO_RECEBER.NEXTVAL FROM DUAL"));
                      s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, CODIGO_CLIENTE)
SELECT :CONVERSAO, TRUNC(SYSDATE), CODIGO_CLIENTE FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO)"),
                                {conversao, titulo});
                      s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO,
  SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO, ORIGEM)
VALUES (NORIX_FIN.SQ_ITEM_CONVERSAO_RECEBER.NEXTVAL, :CONVERSAO, :ORIGEM, :DESTINO, 'B'))"),
                                {conversao, titulo, QVariant()});
                      s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO,
  SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO, ORIGEM)
VALUES (NORIX_FIN.SQ_ITEM_CONVERSAO_RECEBER.NEXTVAL, :CONVERSAO, :ORIGEM, :DESTINO, 'B'))"),
                                {conversao, QVariant(), novo});
                      // The new title takes over what the replaced one still owed: a settlement of
                      // that amount, so that the replaced title's other receipts keep counting and
                      // cancelling one of them makes it owe that receipt again, not its whole value.
                      s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.RECEBIMENTO_FATURA (ID_RECEBIMENTO_FATURA,
  SEQUENCIAL_TITULO_RECEBER, DATA, VALOR, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, OBSERVACAO,
  USUARIO, SEQUENCIAL_TITULO_COMPLEMENTAR)
SELECT NORIX_FIN.SQ_RECEBIMENTO_FATURA.NEXTVAL, T.SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE), A.VALOR, A.VALOR, A.VALOR, 0, 0,
       0, 0, 'Complementado pelo título ' || :NUMERO, USER, :NOVO
  FROM NORIX_FIN.TITULO_RECEBER T,
       (SELECT GREATEST(NVL(R.VALOR, 0) - NORIX_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(R.SEQUENCIAL_TITULO_RECEBER), 0) VALOR
          FROM NORIX_FIN.TITULO_RECEBER R WHERE R.SEQUENCIAL_TITULO_RECEBER = :TITULO) A
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO)"),
                                {call.arg(1), novo, titulo});
                      atualizaLiquidacaoTituloReceber(s, titulo);
                      return {};
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.EXCLUI_TITULO_COMPLEMENTAR"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  std::nullopt,
                  [](RoutineCall& call) -> QVariant {
                      Session& s = call.session;
                      const QVariant titulo = call.arg(0);
                      const QVariant destino = Destino(s, titulo);
                      if (destino.isNull())
                          raiseApplicationError(-20005, QStringLiteral("O título não foi substituído nem complementado."));
                      if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO "
                                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :D"),
                                        {destino})
                              .toInt()
                          > 0)
                          raiseApplicationError(-20006, QStringLiteral("O boleto do título gerado já foi impresso."));
                      const QVariant conversao = s.selectValue(
                          QStringLiteral("SELECT MAX(SEQUENCIAL_CONVERSAO) FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER "
                                         "WHERE SEQUENCIAL_TITULO_DESTINO = :D AND ORIGEM = 'B'"),
                          {destino});
                      s.execute(QStringLiteral("DELETE FROM NORIX_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = :T "
                                               "AND SEQUENCIAL_TITULO_COMPLEMENTAR = :D"),
                                {titulo, destino});
                      s.execute(QStringLiteral("DELETE FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :C"),
                                {conversao});
                      s.execute(QStringLiteral("DELETE FROM NORIX_FIN.CONVERSAO_TITULO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :C"),
                                {conversao});
                      s.execute(QStringLiteral("DELETE FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :D"),
                                {destino});
                      atualizaLiquidacaoTituloReceber(s, titulo);
                      return {};
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.POSSUI_RETIRADA_BANCO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(R"(SELECT CASE WHEN EXISTS (
         SELECT 1 FROM NORIX_FIN.INSTRUCAO_TITULO I
           JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER
           JOIN NORIX_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA
          WHERE I.SEQUENCIAL_TITULO_RECEBER = :TITULO
            AND I.CODIGO_INSTRUCAO_COBRANCA = P.CODIGO_INSTRUCAO_CANCELAMENTO) THEN 1 ELSE 0 END FROM DUAL)"),
                                                      {call.arg(0)});
                  }});
}

} // namespace server::packages
