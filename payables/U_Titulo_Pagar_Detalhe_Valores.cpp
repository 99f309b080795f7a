// The amounts of the payable title detail: the net value to pay today, recomputed as the user
// leaves each charge; the conversions of percentages into values; the title's currency with its
// quotation and exchange closing; the payment history with its summary per currency; the advance
// balance, the advance titles and the conversions.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"

#include <QDate>

using namespace U_NORIX;

namespace {

// The payable's payments: direct payments (this branch carries the marker a filter replaces),
// invoice payments, those awaiting approval, reversed payments and their reversals.
const char* const SqlBaixa = R"(SELECT /*PRG #4044*/ X.*,
       SUM(CASE WHEN X.SITUACAO = 'Aprovado' THEN X.VALOR_LIQUIDO END) OVER () VALOR_LIQUIDADO,
       (SELECT CASE WHEN T.CODIGO_INDICE <> (SELECT MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX)
                    THEN (T.VALOR - ROUND(NORIX_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE,
                          T.CODIGO_INDICE), 2)) * NORIX_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE)
                    ELSE NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR) END
          FROM NORIX_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :sequencial) VALOR_ABERTO
  FROM (
SELECT PAGAMENTO_TITULO.DATA_PAGAMENTO DATA, PAGAMENTO_TITULO.DATA_CRIACAO, 'Aprovado' SITUACAO, 0 ESTORNO,
       'Pagar' ORIGEM, '(' || M.ESPECIE || ') ' || M.DOCUMENTO DOCUMENTO, DECODE(M.SITUACAO, 'C', '*') CONCILIADO,
       (SELECT I.CIFRA FROM NORIX_FIN.INDICE I
         WHERE I.CODIGO_INDICE = NVL(PAGAMENTO_TITULO.CODIGO_INDICE, T.CODIGO_INDICE)) CIFRA,
       NVL(PAGAMENTO_TITULO.ACRESCIMO1, 0) + NVL(PAGAMENTO_TITULO.ACRESCIMO2, 0) ACRESCIMOS,
       NVL(PAGAMENTO_TITULO.DESCONTO1, 0) + NVL(PAGAMENTO_TITULO.DESCONTO2, 0) DESCONTOS,
       PAGAMENTO_TITULO.VALOR_LIQUIDO, PAGAMENTO_TITULO.VALOR_BRUTO, T.DESCONTO_DIARIO, PAGAMENTO_TITULO.VALOR_COTACAO,
       PAGAMENTO_TITULO.OBSERVACAO, PAGAMENTO_TITULO.USUARIO, AG.CODIGO_BANCO, AG.CODIGO_AGENCIA, CO.NUMERO_CONTA
  FROM NORIX_FIN.PAGAMENTO_TITULO PAGAMENTO_TITULO
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PAGAMENTO_TITULO.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = PAGAMENTO_TITULO.SEQUENCIAL_MOVIMENTO_BANCARIO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CO ON CO.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN NORIX_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CO.SEQUENCIAL_AGENCIA
 WHERE PAGAMENTO_TITULO.SEQUENCIAL_TITULO_PAGAR = :sequencial /*FILTRO*/
UNION ALL
SELECT F.DATA_PAGAMENTO, F.DATA_CRIACAO, 'Aprovado', 0, DECODE(F.ORIGEM_LANCAMENTO, 'LTR', 'Receber', 'Pagar'),
       DECODE(F.NUMERO_NOTA_DEVOLUCAO, NULL, '(' || ET.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO,
              '(DEV-NF: ' || F.NUMERO_NOTA_DEVOLUCAO || ')'), NULL,
       (SELECT I.CIFRA FROM NORIX_FIN.INDICE I, NORIX.CONFIG_NORIX C
         WHERE I.CODIGO_INDICE = DECODE(T.CODIGO_INDICE, C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA1, C.MOEDA_NACIONAL)),
       NVL(F.ACRESCIMO1, 0) + NVL(F.ACRESCIMO2, 0), NVL(F.DESCONTO1, 0) + NVL(F.DESCONTO2, 0),
       F.VALOR_LIQUIDO, F.VALOR_BRUTO, T.DESCONTO_DIARIO, F.VALOR_COTACAO, F.OBSERVACAO, F.USUARIO, NULL, NULL, NULL
  FROM NORIX_FIN.PAGAMENTO_FATURA F
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR
  JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE F.SEQUENCIAL_TITULO_PAGAR = :sequencial
UNION ALL
SELECT W.DATA_PAGAMENTO, W.DATA_CRIACAO, 'Aguardando Aprovação', 0, DECODE(W.ORIGEM_LANCAMENTO, 'LTR', 'Receber', 'Pagar'),
       '(' || ET.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO, NULL,
       (SELECT I.CIFRA FROM NORIX_FIN.INDICE I WHERE I.CODIGO_INDICE = T.CODIGO_INDICE),
       NVL(W.ACRESCIMO1, 0) + NVL(W.ACRESCIMO2, 0), NVL(W.DESCONTO1, 0) + NVL(W.DESCONTO2, 0),
       W.VALOR_LIQUIDO, W.VALOR_BRUTO, T.DESCONTO_DIARIO, W.VALOR_COTACAO, W.OBSERVACAO, W.USUARIO, NULL, NULL, NULL
  FROM NORIX_GER.PAGAMENTO_FATURA_WF W
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = W.SEQUENCIAL_TITULO_PAGAR
  JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE W.SEQUENCIAL_TITULO_PAGAR = :sequencial AND W.SITUACAO = 'P'
UNION ALL
SELECT R.DATA_PAGAMENTO, E.DATA, 'Aprovado', 0, 'Pagar', '(' || M.ESPECIE || ') ' || M.DOCUMENTO,
       DECODE(M.SITUACAO, 'C', '*'),
       (SELECT I.CIFRA FROM NORIX_FIN.INDICE I WHERE I.CODIGO_INDICE = NVL(R.CODIGO_INDICE, T.CODIGO_INDICE)),
       NVL(R.ACRESCIMO1, 0) + NVL(R.ACRESCIMO2, 0), NVL(R.DESCONTO1, 0) + NVL(R.DESCONTO2, 0),
       R.VALOR_LIQUIDO, R.VALOR_BRUTO, T.DESCONTO_DIARIO, R.VALOR_COTACAO, R.OBSERVACAO, R.USUARIO,
       AG.CODIGO_BANCO, AG.CODIGO_AGENCIA, CO.NUMERO_CONTA
  FROM NORIX_FIN.ESTORNO_PAGAMENTO E
  JOIN NORIX_FIN.ESTORNO_PAGAMENTO_TITULO R ON R.ID_ESTORNO_PAGAMENTO = E.ID_ESTORNO_PAGAMENTO
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = R.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = E.SEQUENCIAL_MOVIMENTO_ESTORNADO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CO ON CO.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN NORIX_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CO.SEQUENCIAL_AGENCIA
 WHERE R.SEQUENCIAL_TITULO_PAGAR = :sequencial
UNION ALL
SELECT E.DATA, E.DATA, 'Estornado', 1, 'Pagar', '(' || M.ESPECIE || ') ' || M.DOCUMENTO, DECODE(M.SITUACAO, 'C', '*'),
       (SELECT I.CIFRA FROM NORIX_FIN.INDICE I WHERE I.CODIGO_INDICE = NVL(R.CODIGO_INDICE, T.CODIGO_INDICE)),
       NVL(R.ACRESCIMO1, 0) + NVL(R.ACRESCIMO2, 0), NVL(R.DESCONTO1, 0) + NVL(R.DESCONTO2, 0),
       R.VALOR_LIQUIDO, R.VALOR_BRUTO, T.DESCONTO_DIARIO, R.VALOR_COTACAO, R.OBSERVACAO, E.USUARIO,
       AG.CODIGO_BANCO, AG.CODIGO_AGENCIA, CO.NUMERO_CONTA
  FROM NORIX_FIN.ESTORNO_PAGAMENTO E
  JOIN NORIX_FIN.ESTORNO_PAGAMENTO_TITULO R ON R.ID_ESTORNO_PAGAMENTO = E.ID_ESTORNO_PAGAMENTO
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = R.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = E.SEQUENCIAL_MOVIMENTO_GERADO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CO ON CO.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN NORIX_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CO.SEQUENCIAL_AGENCIA
 WHERE R.SEQUENCIAL_TITULO_PAGAR = :sequencial
) X
 ORDER BY X.DATA, X.DATA_CRIACAO)";

// The title's payment currencies other than the national one, in the order of their bank
// movements: the first (n = 1) or the second (n = 2).
QString MoedaPagamento(int n)
{
    // Returns SQL text, not a currency: a scalar subquery to embed in a larger statement, which
    // must then bind :sequencial. The innermost query sorts and ROWNUM is taken one level above
    // it, because Oracle numbers rows before applying an ORDER BY at the same level. Y.R = %1 must
    // likewise sit outside, since ROWNUM = 2 tested directly matches no row. With no such payment
    // the subquery yields NULL.
    return QStringLiteral("(SELECT Y.CODIGO_INDICE FROM (SELECT ROWNUM R, X.CODIGO_INDICE FROM (SELECT P.CODIGO_INDICE "
                          "FROM NORIX_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial "
                          "AND P.CODIGO_INDICE <> (SELECT MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX) "
                          "ORDER BY P.SEQUENCIAL_MOVIMENTO_BANCARIO) X) Y WHERE Y.R = %1)")
        .arg(n);
}

// The condition of an advance title whose balance the compensations count.
const char* const Adiantamento =
    "T.ORIGEM = 'A' AND NVL(T.SITUACAO_APROVACAO, 'N') <> 'R'\n"
    "       AND EXISTS (SELECT 1 FROM NORIX_FIN.CUSTO_TITULO_PAGAR C JOIN NORIX_GER.EMPENHO EM\n"
    "                     ON EM.CODIGO_EMPENHO = C.CODIGO_EMPENHO WHERE C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
    "       AND NOT EXISTS (SELECT 1 FROM NORIX_VEN.ADIANTAMENTO_VIAGEM AV\n"
    "                        WHERE AV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)";

// Whole days from b to a, positive when a is the later one. Times are dropped first, so 23:00 on
// the 4th to 01:00 on the 5th counts as 1 day and not as a fraction.
double DiasEntre(core::TDateTime a, core::TDateTime b)
{
    return a.dateOnly().value - b.dateOnly().value;
}

} // namespace

// Creates the queries behind the amounts and attaches the handlers that format their columns on
// opening. Nothing is opened here; the other methods bind the parameters and open the queries when
// the values are needed.
void TF_Titulo_Pagar_Detalhe::CriaConsultasValores()
{
    // Balance of an advance: the amount minus what was compensated and what was refunded. With
    // 1000 advanced, 300 compensated and 200 refunded, SALDO is 500. The branches must be joined
    // by UNION ALL, as a plain UNION would merge two equal compensations into one. The occurrence
    // branch supplies what the invoice dues leave over, 700 after dues of 300, which brings the
    // balance to 0. LEAST caps a 1200 invoice at a 1000 title, and the last branch adds a zero row
    // so that an unused advance still shows its balance.
    Q_Total = CriaQuery(this, QStringLiteral("Q_Total"), QStringLiteral(R"(SELECT /*PRG #4044*/ VALOR_ADIANTAMENTO, SUM(COMPENSADO) T_COMPENSADO, SUM(RESARCIDO) T_RESARCIDO,
       VALOR_ADIANTAMENTO - (SUM(COMPENSADO) + SUM(RESARCIDO)) SALDO
  FROM (
SELECT AF.VALOR_ADIANTAMENTO, 0 COMPENSADO,
       TR.VALOR - NVL(NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER, SYSDATE), 0) RESARCIDO
  FROM NORIX_FIN.TITULO_PAGAR T
  JOIN NORIX_FIN.ADIANTAMENTO_FORNECEDOR AF ON AF.ID_ADIANTAMENTO_FORNECEDOR = T.ID_ADIANTAMENTO_FORNECEDOR
  JOIN NORIX_FIN.ADIANTAMENTO_RESARCIMENTO AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR
  JOIN NORIX_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND %1
UNION ALL
SELECT T.VALOR, VN.VALOR_PAGO, 0
  FROM NORIX_FIN.TITULO_PAGAR T
  JOIN NORIX_MAT.VENCIMENTOS_NOTA VN ON VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND %1
UNION ALL
SELECT T.VALOR, T.VALOR - NVL((SELECT SUM(VN.VALOR_PAGO) FROM NORIX_MAT.VENCIMENTOS_NOTA VN
                                WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0), 0
  FROM NORIX_FIN.TITULO_PAGAR T
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND %1
   AND EXISTS (SELECT 1 FROM NORIX_FIN.HISTORICO_OCORRENCIA H, NORIX_FIN.PARAMETROS P
                WHERE H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA
                  AND H.ID_OCORRENCIA_PAGAR = P.OCORRENCIA_ADIANTAMENTO)
UNION ALL
SELECT T.VALOR, LEAST(N.VALOR_TOTAL, T.VALOR), 0
  FROM NORIX_FIN.TITULO_PAGAR T
  JOIN NORIX_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND %1
   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
UNION ALL
SELECT T.VALOR, P.VALOR_PAGO, 0
  FROM NORIX_FIN.TITULO_PAGAR T
  JOIN NORIX_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P ON P.SEQUENCIAL_TITULO_ADIANTAMENTO = T.SEQUENCIAL_TITULO_PAGAR
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE
UNION ALL
SELECT T.VALOR, 0, 0
  FROM NORIX_FIN.TITULO_PAGAR T
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND %1 AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.ADIANTAMENTO_RESARCIMENTO AR
                    WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = T.ID_ADIANTAMENTO_FORNECEDOR))
 GROUP BY VALOR_ADIANTAMENTO)").arg(QLatin1String(Adiantamento)));
    // This handler is written to cope with missing columns, because another query shares it.
    Q_Total->AfterOpen = [this](db::TDataSet& d) { Q_TotalAfterOpen(d); };

    // Starts with the full payment history. ReabreBaixa replaces this text on each opening, so the
    // statement that runs is the one its caller passes, with or without the filter in place of the
    // marker.
    Q_Baixa = CriaQuery(this, QStringLiteral("Q_Baixa"), QLatin1String(SqlBaixa));
    Q_Baixa->ParamByName(QStringLiteral("HOJE"))->DataType = db::ftDateTime;
    Q_Baixa->AfterOpen = [this](db::TDataSet& d) { Q_BaixaAfterOpen(d); };

    // Both subqueries from MoedaPagamento carry :sequencial, so the title must be bound before
    // this opens. Its two currency columns bear the same names as the parameters of Q_Resumo.
    Q_ConfigNorix = CriaQuery(this, QStringLiteral("Q_ConfigNorix"), QStringLiteral(
        "SELECT /*PRG #4044*/ NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL,\n"
        "       %1 MOEDA_INTERNACIONAL1,\n"
        "       %2 MOEDA_INTERNACIONAL2\n"
        "  FROM NORIX.CONFIG_NORIX C").arg(MoedaPagamento(1), MoedaPagamento(2)));

    // One row of settled totals. The LEFT JOIN on 1 = 1 keeps the configuration row when the title
    // has no payment, so the totals come out as 0 instead of an empty result. Invoice payments
    // take the title's currency and count as national unless that is MOEDA_ESTRANGEIRA1. Each
    // foreign column prefers the configured foreign currency when CONTA_MOEDA_INTERNACIONAL is 0
    // and payments in it do not sum to 0; otherwise it sums the currency given by its parameter.
    Q_Resumo = CriaQuery(this, QStringLiteral("Q_Resumo"), QStringLiteral(R"(SELECT /*PRG #4044*/
       NVL(SUM(CASE WHEN (X.FATURA = 0 AND X.MOEDA = C.MOEDA_NACIONAL)
                      OR (X.FATURA = 1 AND X.MOEDA <> NVL(C.MOEDA_ESTRANGEIRA1, -1)) THEN X.VALOR_LIQUIDO END), 0)
         VALOR_LIQUIDADO_N,
       CASE WHEN NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) = 0
             AND NVL(SUM(CASE WHEN X.MOEDA = C.MOEDA_ESTRANGEIRA1 THEN X.VALOR_LIQUIDO END), 0) <> 0
            THEN SUM(CASE WHEN X.MOEDA = C.MOEDA_ESTRANGEIRA1 THEN X.VALOR_LIQUIDO END)
            ELSE NVL(SUM(CASE WHEN X.MOEDA = :moeda_internacional1 THEN X.VALOR_LIQUIDO END), 0) END VALOR_LIQUIDADO1_E,
       CASE WHEN NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) = 0
             AND NVL(SUM(CASE WHEN X.MOEDA = C.MOEDA_ESTRANGEIRA2 THEN X.VALOR_LIQUIDO END), 0) <> 0
            THEN SUM(CASE WHEN X.MOEDA = C.MOEDA_ESTRANGEIRA2 THEN X.VALOR_LIQUIDO END)
            ELSE NVL(SUM(CASE WHEN X.MOEDA = :moeda_internacional2 THEN X.VALOR_LIQUIDO END), 0) END VALOR_LIQUIDADO2_E
  FROM NORIX.CONFIG_NORIX C
  LEFT JOIN (SELECT NVL(P.CODIGO_INDICE, T.CODIGO_INDICE) MOEDA, P.VALOR_LIQUIDO, 0 FATURA
               FROM NORIX_FIN.PAGAMENTO_TITULO P
               JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR
              WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial
             UNION ALL
             SELECT T.CODIGO_INDICE, F.VALOR_LIQUIDO, 1
               FROM NORIX_FIN.PAGAMENTO_FATURA F
               JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR
              WHERE F.SEQUENCIAL_TITULO_PAGAR = :sequencial) X ON 1 = 1
 GROUP BY C.CONTA_MOEDA_INTERNACIONAL, C.MOEDA_NACIONAL, C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA2)"));
    Q_Resumo->AfterOpen = [this](db::TDataSet& d) { Q_ResumoAfterOpen(d); };

    // With ORIGEM = 'T' the exchange value is the one passed in VALOR; with another origin it is
    // the index quotation. COTACAO_HOJE is the quotation in both cases, for the date bound to
    // HOJE, which Q_CotacaoBeforeOpen takes from the issue date.
    Q_Cotacao = CriaQuery(this, QStringLiteral("Q_Cotacao"), QStringLiteral(
        "SELECT /*PRG #4044*/ DECODE(:ORIGEM, 'T', :VALOR, NORIX_FIN.VALOR_INDICE(:CODIGO_INDICE,:HOJE)) VALOR_CAMBIO,\n"
        "       NORIX_FIN.VALOR_INDICE(:CODIGO_INDICE,:HOJE) COTACAO_HOJE FROM DUAL"));
    // The types are declared here because Q_CotacaoBeforeOpen can bind nulls, such as HOJE for a
    // title without an issue date, and a null value does not tell its own type.
    Q_Cotacao->ParamByName(QStringLiteral("HOJE"))->DataType = db::ftDateTime;
    Q_Cotacao->ParamByName(QStringLiteral("VALOR"))->DataType = db::ftFloat;
    Q_Cotacao->ParamByName(QStringLiteral("CODIGO_INDICE"))->DataType = db::ftFloat;
    Q_Cotacao->BeforeOpen = [this](db::TDataSet& d) { Q_CotacaoBeforeOpen(d); };
    Q_Cotacao->AfterOpen = [this](db::TDataSet& d) { Q_CotacaoAfterOpen(d); };

    // The updated value is worked out in the database for the server's current day, so it exists
    // only for a title that is already saved. Calcula_Valor_Liquido handles a new title on its
    // own.
    Q_ValorAtualizado = CriaQuery(this, QStringLiteral("Q_ValorAtualizado"), QStringLiteral(
        "select /* PRG #4044 */ NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) "
        "valor_atualizado\n  from norix_fin.titulo_pagar T where T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));
}

// Net amount to pay today, computed from the record's current fields without writing to them.
// Charges are added to the value less its abatement, then the discounts come off, then the bank
// slip fee is added. Calcula_Valor_Liquido stores the result.
double TF_Titulo_Pagar_Detalhe::ValorLiquidoTitulo()
{
    const auto valor = [this](const char* c) { return Campo(c)->AsFloat(); };
    const auto data = [this](const char* c) { return Campo(c)->AsDateTime().dateOnly(); };
    // A settled title has nothing left to pay, so the result is 0 and not even TAXA_BOLETO is
    // added.
    if (!Campo("data_baixa")->IsNull())
        return 0;
    const core::TDateTime hoje = core::Date();
    // An abatement that is zero or negative is ignored here, and the same test decides further
    // down how the discounts combine.
    const double abatimento = valor("Abatimento");
    const double base = abatimento > 0 ? valor("valor") - abatimento : valor("valor");

    // Due on a weekend and paid on the Monday after is not late.
    core::TDateTime vencimento = Campo("Data_Vencimento_Original")->IsNull() ? core::TDateTime(0) : data("Data_Vencimento_Original");
    // The due date moves only when today is a Monday. Due on Saturday the 7th and paid on Monday
    // the 9th, it becomes the 9th and the delay is 0. Paid on Tuesday the 10th, nothing moves and
    // the delay counts from Saturday: 3 days.
    if (hoje.toQDateTime().date().dayOfWeek() == Qt::Monday) {
        const int dia = vencimento.toQDateTime().date().dayOfWeek();
        // vencimento.value counts days, so adding 2 to a Saturday or 1 to a Sunday lands on the
        // Monday.
        if (dia == Qt::Saturday)
            vencimento.value += 2;
        else if (dia == Qt::Sunday)
            vencimento.value += 1;
    }
    const double atraso = DiasEntre(hoje, vencimento);
    // The fine is charged once however long the delay, while the daily interest is multiplied by
    // the days late. A fine of 20 with 1 per day, 5 days late, adds 20 + 5 = 25.
    const double multa = atraso > 0 && valor("Multa") > 0 ? valor("Multa") : 0;
    const double moraDiaria = atraso > 0 && valor("Mora_Diaria") > 0 ? atraso * valor("Mora_Diaria") : 0;
    // Fixed interest does not depend on the delay: once filled in, it is added even before the due
    // date.
    const double juros = valor("Valor_Juros") > 0 ? valor("Valor_Juros") : 0;

    double desconto = 0;
    // The limit date itself still earns the discount, hence >= 0. A percentage is taken on the
    // full value, not on the value less the abatement: 5% on 1000 gives 50 even with an abatement
    // of 100.
    if (!Campo("Data_Desconto")->IsNull() && DiasEntre(data("Data_Desconto"), hoje) >= 0 && valor("Desconto") > 0)
        desconto = Campo("desc_tipo_desconto")->AsString() == QLatin1String("%") ? valor("Desconto") / 100 * valor("Valor")
                                                                                 : valor("Desconto");
    double descontoDiario = 0;
    if (!Campo("Data_Vencimento_Original")->IsNull()) {
        // Daily discount for paying early, measured against the original due date without the
        // Monday shift. At 2 per day and 10 days ahead it gives 20; on the due date itself it
        // gives nothing.
        const double antecipacao = DiasEntre(data("Data_Vencimento_Original"), hoje);
        if (antecipacao > 0 && valor("Desconto_Diario") > 0)
            descontoDiario = valor("Desconto_Diario") * antecipacao;
    }

    // How the discounts combine depends on the abatement. Take a value of 1000, a discount of 50
    // and a daily discount of 20. Without abatement both come off: 1000 - 50 - 20 = 930. With an
    // abatement of 100 only one does, the limit-date discount having priority: 900 - 50 = 850. The
    // daily one is used there when the other is 0.
    double total = base + multa + moraDiaria + juros;
    if (abatimento <= 0)
        total = total - desconto - descontoDiario;
    else
        total -= desconto > 0 ? desconto : descontoDiario;
    // The fee is added last, so neither abatement nor discounts reduce it.
    return valor("TAXA_BOLETO") + total;
}

// Common last step of the exit handlers: refreshes the updated value and then the net value. It
// must run after a handler has finished changing fields, because ValorLiquidoTitulo reads them as
// they stand at that moment.
void TF_Titulo_Pagar_Detalhe::Calcula_Valor_Liquido()
{
    // Reopened even when the record is only being viewed; the guard below protects just the writes
    // to the record's fields.
    Reabre(Q_ValorAtualizado, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    if (!Editando())
        return;
    // A title not saved yet is not in the database: what it costs today is its value at today's
    // index, as its value's exit puts it (the modality it gets next proposes that amount).
    if (Titulo()->State() == db::dsInsert)
        Campo("valor_atualizado")->SetAsFloat(Campo("valor")->AsFloat() * ValorIndiceHoje(Campo("CODIGO_INDICE")->Value()));
    else
        Campo("valor_atualizado")->SetAsFloat(Q_ValorAtualizado->IsEmpty() ? 0 : Q_ValorAtualizado->Fields(0)->AsFloat());
    Campo("valor_liquido")->SetAsFloat(ValorLiquidoTitulo());
}

// Looks up the symbol of a currency by its code. An unknown or null code finds no row and gives an
// empty string, which a caption can take as it is.
QString TF_Titulo_Pagar_Detalhe::BuscaCifraMoeda(const QVariant& codigoMoeda)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CifraMoeda"), QStringLiteral(
        "SELECT CIFRA FROM NORIX_FIN.INDICE WHERE CODIGO_INDICE = :CODIGO_MOEDA")));
    q->ParamByName(QStringLiteral("CODIGO_MOEDA"))->SetValue(codigoMoeda);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

// Factor that converts an amount in the given index to today's value. The day comes from the
// server and without its time, so the workstation's clock has no influence.
double TF_Titulo_Pagar_Detalhe::ValorIndiceHoje(const QVariant& indice)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_IndiceHoje"), QStringLiteral(
        "SELECT NORIX_FIN.VALOR_INDICE(:INDICE, :DATA) FROM DUAL")));
    q->ParamByName(QStringLiteral("INDICE"))->SetValue(indice);
    q->ParamByName(QStringLiteral("DATA"))->SetAsDateTime(DataHoraServidor().dateOnly());
    q->Open();
    // The fallback is 1 and not 0 because callers multiply by this result, and 1 leaves their
    // amount unchanged.
    return q->IsEmpty() ? 1 : q->Fields(0)->AsFloat();
}

// Turns the fine percentage into an amount: 2 on a value of 1000 gives 1000 * 2 / 100 = 20.
// DBEdit7Exit calls it as well, since a new title value makes the old amount stale.
void TF_Titulo_Pagar_Detalhe::dbMultaPercExit(core::TObject* Sender)
{
    // With a percentage of zero the fine is left alone, so an amount typed directly into MULTA
    // survives.
    if (Editando() && Campo("JUROS_MULTA")->AsFloat() > 0)
        Campo("MULTA")->SetAsFloat(Campo("JUROS_MULTA")->AsFloat() * Campo("VALOR")->AsFloat() / 100);
    Calcula_Valor_Liquido();
}

// Checks the discount's limit date against the due date. Equal dates pass; a limit after the due
// date is reported, cleared when the record is in edit, and the focus goes back to the date. The
// net value is recomputed afterwards, so it reflects the cleared date.
void TF_Titulo_Pagar_Detalhe::DBEdit8Exit(core::TObject* Sender)
{
    // Both dates must be filled in for the comparison to mean anything; with either one missing
    // the check is skipped.
    if (!Campo("DATA_VENCIMENTO")->IsNull() && !Campo("DATA_DESCONTO")->IsNull()
        && DiasEntre(Campo("DATA_VENCIMENTO")->AsDateTime(), Campo("DATA_DESCONTO")->AsDateTime()) < 0) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de "
                                      "Vencimento do Título!"),
                       ui::mtInformation, {ui::mbOK});
        if (Editando())
            Campo("DATA_DESCONTO")->Clear();
        // The date box may be disabled, as it is while there is no discount, so the focus is moved
        // only when the control can take it.
        if (DBDateEdit4->CanFocus())
            DBDateEdit4->SetFocus();
    }
    Calcula_Valor_Liquido();
}

// Turns the interest percentage into an amount per day: 0.1 on a value of 1000 gives 1 per day.
// ValorLiquidoTitulo later multiplies that by the days late.
void TF_Titulo_Pagar_Detalhe::dbMoraPercExit(core::TObject* Sender)
{
    if (!Editando())
        return;
    if (Campo("JUROS_MORA")->AsFloat() > 0)
        Campo("MORA_DIARIA")->SetAsFloat(Campo("JUROS_MORA")->AsFloat() * Campo("VALOR")->AsFloat() / 100);
    // Daily and fixed interest exclude each other, since ValorLiquidoTitulo would add both.
    // Leaving this field lets the daily one win; DBEdit12Exit does the opposite.
    if (Campo("Mora_Diaria")->AsFloat() != 0 && Campo("Valor_Juros")->AsFloat() != 0)
        Campo("Valor_Juros")->SetAsFloat(0);
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit9Exit(core::TObject* Sender)
{
    Calcula_Valor_Liquido();
}

// Counterpart of dbMoraPercExit: when both kinds of interest are filled in, leaving the fixed one
// drops the daily one.
void TF_Titulo_Pagar_Detalhe::DBEdit12Exit(core::TObject* Sender)
{
    if (!Editando())
        return;
    if (Campo("Valor_Juros")->AsFloat() != 0 && Campo("Mora_Diaria")->AsFloat() != 0) {
        Campo("Mora_Diaria")->SetAsFloat(0);
        // The percentage has to go along with the daily amount. If it stayed, the next
        // dbMoraPercExit, which DBEdit7Exit also triggers, would rebuild the daily interest from
        // it and erase the fixed interest just entered.
        Campo("Juros_Mora")->SetAsFloat(0);
    }
    Calcula_Valor_Liquido();
}

// Leaving the discount amount opens or closes the rest of the discount entry. A discount enables
// its type and limit date and sends the focus to the type; DBComboBox1Exit then passes it on to
// the date. Without a discount both are disabled and the focus skips to the daily discount.
void TF_Titulo_Pagar_Detalhe::AdrockDBCalcEdit4Exit(core::TObject* Sender)
{
    if (!Editando())
        return;
    if (Campo("DESCONTO")->AsFloat() != 0) {
        DBDateEdit4->SetEnabled(true);
        DBComboBox1->SetEnabled(true);
        DBComboBox1->SetColor(ui::clWhite);
        if (DBComboBox1->CanFocus())
            DBComboBox1->SetFocus();
        // A limit-date discount replaces the daily one. Without an abatement ValorLiquidoTitulo
        // subtracts both, so leaving the two filled in would discount the title twice.
        if (Campo("Desconto_Diario")->AsFloat() != 0)
            Campo("Desconto_Diario")->SetAsFloat(0);
    } else {
        // A limit date means nothing without a discount, so it is removed before its box is
        // disabled and the user can no longer reach it.
        Campo("DATA_DESCONTO")->Clear();
        DBDateEdit4->SetEnabled(false);
        DBComboBox1->SetEnabled(false);
        DBComboBox1->SetColor(ui::clMenu);
        if (DBEdit16->CanFocus())
            DBEdit16->SetFocus();
    }
    Calcula_Valor_Liquido();
}

// Second step of the discount entry, after the type is chosen. It tests the discount again and
// repeats the rules of AdrockDBCalcEdit4Exit for the date and the daily discount, so the fields
// agree whichever way the user came to this box.
void TF_Titulo_Pagar_Detalhe::DBComboBox1Exit(core::TObject* Sender)
{
    if (!Editando())
        return;
    if (Campo("DESCONTO")->AsFloat() != 0) {
        DBDateEdit4->SetEnabled(true);
        if (DBDateEdit4->CanFocus())
            DBDateEdit4->SetFocus();
        if (Campo("Desconto_Diario")->AsFloat() != 0)
            Campo("Desconto_Diario")->SetAsFloat(0);
    } else {
        Campo("DATA_DESCONTO")->Clear();
        DBDateEdit4->SetEnabled(false);
        if (DBEdit16->CanFocus())
            DBEdit16->SetFocus();
    }
    Calcula_Valor_Liquido();
}

// The reverse of the rule in AdrockDBCalcEdit4Exit: a daily discount entered over a limit-date one
// wins, and the limit-date discount goes together with its date.
void TF_Titulo_Pagar_Detalhe::DBEdit16Exit(core::TObject* Sender)
{
    if (!Editando())
        return;
    if (Campo("Desconto_Diario")->AsFloat() > 0 && Campo("Desconto")->AsFloat() > 0) {
        Campo("Desconto")->SetAsFloat(0);
        Campo("Data_Desconto")->Clear();
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbEdtTaxaBoletoExit(core::TObject* Sender)
{
    // A fee taken back to 0 changes the net value as much as any other: it is recomputed too.
    if (Editando())
        Calcula_Valor_Liquido();
}

// Leaving the title's value redoes what depends on it. The cost entries and the percentage charges
// are refreshed for a saved title too; the amounts below are filled in only while the title is
// being inserted.
void TF_Titulo_Pagar_Detalhe::DBEdit7Exit(core::TObject* Sender)
{
    GeraCustoTituloPagar();
    // Fine and interest percentages are relative to VALOR, so their handlers run again here to
    // derive the amounts from the new value. They also recompute the net value.
    dbMultaPercExit(Sender);
    dbMoraPercExit(Sender);
    if (Titulo()->State() != db::dsInsert)
        return;
    // Closing first makes the query run again, and Q_CotacaoBeforeOpen then loads the current
    // origin, issue date and currency into its parameters.
    Q_Cotacao->Close();
    Q_Cotacao->Open();
    const QVariant indice = Campo("CODIGO_INDICE")->Value();
    const double valor = Campo("valor")->AsFloat();
    // The national currency is the configured one, not a fixed code.
    if (indice.toDouble() != LeConfiguracao(QStringLiteral("MOEDA_NACIONAL")).toDouble()) {
        // For a foreign title valor_total keeps the amount in the title's own currency and
        // valor_titulo receives the converted one: 100 at an index of 5 gives 100 and 500. For a
        // national title the two fields swap roles.
        Campo("valor_total")->SetAsFloat(valor);
        Campo("valor_titulo")->SetAsFloat(valor * ValorIndiceHoje(indice));
    } else {
        Campo("valor_total")->SetAsFloat(valor * ValorIndiceHoje(indice));
        Campo("valor_titulo")->SetAsFloat(valor);
    }
    // Same formula that Calcula_Valor_Liquido uses for a title being inserted; the two must stay
    // in step, or the updated value would change depending on which field was left last.
    Campo("valor_atualizado")->SetAsFloat(valor * ValorIndiceHoje(indice));
    // A title being inserted has no payments yet, so its whole value is open, in its own currency.
    Campo("valor_aberto")->SetAsFloat(valor);
    Campo("valor_cambio")->SetValue(Q_Cotacao->FieldByName(QStringLiteral("valor_cambio"))->Value());
    Campo("cotacao_hoje")->SetValue(Q_Cotacao->FieldByName(QStringLiteral("cotacao_hoje"))->Value());
}

// Leaving the currency code updates what depends on the currency: its description, the number
// format of the charges, the day's quotation and the panels. The panels are refreshed for a viewed
// record too, while the record's fields are written only in edit.
void TF_Titulo_Pagar_Detalhe::DBEdit4Exit(core::TObject* Sender)
{
    if (Editando()) {
        if (!DBEdit4->Text().trimmed().isEmpty()) {
            Campo("DESCRICAO_INDICE")->SetAsString(BuscaValorCampo(QStringLiteral("NORIX_FIN.indice"), QStringLiteral("Descricao"),
                                                                   QStringLiteral("Codigo_indice"), QString(),
                                                                   Campo("CODIGO_INDICE")->Value())
                                                       .toString());
        } else {
            // An empty code brings the user back to the box, but the method carries on, so the
            // panels below still follow the field's current content.
            ui::MessageDlg(QStringLiteral("Moeda Inválida"), ui::mtWarning, {ui::mbOK});
            if (DBEdit4->CanFocus())
                DBEdit4->SetFocus();
        }
        // The charges are shown in the same format as the title's value, so that the amounts read
        // alike.
        const QString formato = Campo("VALOR")->DisplayFormat;
        for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
            Campo(c)->DisplayFormat = formato;
    }
    // Must come before the test below, which uses the label's visibility to decide whether the
    // quotation has to be fetched.
    MostraCotacaoDia();
    if (Editando() && DBText_CotacaoDia->Visible()) {
        // Builds the text in the database as date, dash and quotation. FM drops the padding
        // blanks, and the zeros after D force three decimals, so 5.25 shows as 5.250 with the
        // session's decimal sign.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CotacaoDia"), QStringLiteral(
            "SELECT /*PRG #4044*/ trunc(sysdate) || ' - ' || TO_CHAR(norix_fin.valor_indice(:codigo_indice,TRUNC(SYSDATE)),"
            "'FM9990D000') Cotacao_Dia From dual")));
        q->ParamByName(QStringLiteral("codigo_indice"))->SetValue(Campo("CODIGO_INDICE")->Value());
        q->Open();
        Campo("COTACAO_DIA")->SetValue(q->Fields(0)->Value());
    }
    AtualizaPainelCambio();
    ExibePaineisMoeda(Campo("CODIGO_INDICE")->AsFloat() != LeConfiguracao(QStringLiteral("MOEDA_NACIONAL")).toDouble());
}

// Shows the day's quotation only for currencies other than the national one and
// MOEDA_ESTRANGEIRA1. A title with no currency yet shows none; the null test comes first so that
// an empty code is not compared as a number.
void TF_Titulo_Pagar_Detalhe::MostraCotacaoDia()
{
    const db::TField* indice = Campo("CODIGO_INDICE");
    const bool mostra = !indice->IsNull()
                        && indice->AsFloat() != LeConfiguracao(QStringLiteral("MOEDA_NACIONAL")).toDouble()
                        && indice->AsFloat() != LeConfiguracao(QStringLiteral("MOEDA_ESTRANGEIRA1")).toDouble();
    lblCotacaoDia->SetVisible(mostra);
    DBText_CotacaoDia->SetVisible(mostra);
}

// Shows the exchange closing panel when the title's currency differs from the configured national
// one, and empties the closing data when it does not. A configuration query without rows leaves
// the panel as it was.
void TF_Titulo_Pagar_Detalhe::AtualizaPainelCambio()
{
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_MoedaNacional"), QStringLiteral(
            "SELECT /*PRG #4044*/ moeda_nacional FROM norix.config_norix")));
        q->Open();
        if (!q->IsEmpty())
            pnlFechamentoCambio->SetVisible(Campo("CODIGO_INDICE")->Value() != q->Fields(0)->Value());
    } catch (const std::exception&) {
        // The panel is for foreign currencies only: when that cannot be told, it stays away.
        pnlFechamentoCambio->SetVisible(false);
    }
    // A foreign title keeps its closing data, so the clearing below is reached only with the panel
    // hidden.
    if (pnlFechamentoCambio->Visible())
        return;
    // A national title has no exchange closing. Only a record that may change is cleared: one
    // opened for view is not put into edit for it.
    if (!Editando())
        return;
    if (!Campo("DATA_FECHAMENTO_CAMBIO")->IsNull())
        Campo("DATA_FECHAMENTO_CAMBIO")->Clear();
    // Writes 0 when the value is null or other than 0. One that is already 0 is not written again,
    // which spares the record a needless change.
    if (Campo("VALOR_FECHAMENTO_CAMBIO")->IsNull() || Campo("VALOR_FECHAMENTO_CAMBIO")->AsFloat() != 0)
        Campo("VALOR_FECHAMENTO_CAMBIO")->SetAsFloat(0);
}

// Lays out the value panels. A foreign title needs four side by side: the national one, from 185
// and 409 wide, ends at 594, just before the quotation at 602. A national title hides the last two
// and widens the national panel into their space.
void TF_Titulo_Pagar_Detalhe::ExibePaineisMoeda(bool estrangeira)
{
    pnlLegenda->SetVisible(true);
    pnlNacional->SetVisible(true);
    pnlCotacao->SetVisible(estrangeira);
    pnlEstrangeira->SetVisible(estrangeira);
    if (estrangeira) {
        pnlLegenda->SetLeft(0);
        pnlNacional->SetLeft(185);
        pnlCotacao->SetLeft(602);
        pnlEstrangeira->SetLeft(680);
        pnlNacional->SetWidth(409);
    } else {
        pnlNacional->SetWidth(608);
    }
}

// Labels the payment summary with currency symbols and decides how many foreign rows it needs,
// none, one or two. The amounts themselves come from Q_Resumo; this method handles captions,
// visibility and position.
void TF_Titulo_Pagar_Detalhe::MostraResumoPagamentos()
{
    const QVariant moedaTitulo = Campo("CODIGO_INDICE")->Value();
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CifrasResumo"), QStringLiteral(
        "SELECT /*PRG #4044*/ (SELECT CIFRA FROM NORIX_FIN.INDICE WHERE CODIGO_INDICE = C.MOEDA_NACIONAL) CIFRA_NACIONAL,\n"
        "       (SELECT CIFRA FROM NORIX_FIN.INDICE WHERE CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1) CIFRA_ESTRANGEIRA1,\n"
        "       (SELECT CIFRA FROM NORIX_FIN.INDICE WHERE CODIGO_INDICE = %1) CIFRA_INTERNACIONAL1,\n"
        "       (SELECT CIFRA FROM NORIX_FIN.INDICE WHERE CODIGO_INDICE = %2) CIFRA_INTERNACIONAL2,\n"
        "       NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL, C.MOEDA_NACIONAL\n"
        "  FROM NORIX.CONFIG_NORIX C").arg(MoedaPagamento(1), MoedaPagamento(2))));
    // A single binding covers the whole statement: both MoedaPagamento subqueries refer to the
    // same :sequencial.
    q->ParamByName(QStringLiteral("sequencial"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    q->Open();
    const int alturaLinha = 16;
    // A caption and its amount are shown or hidden together, so that neither is left on its own.
    const auto mostraLinha = [&](ui::TLabel* rotulo, ui::TDBText* valor, bool mostra) {
        rotulo->SetVisible(mostra);
        valor->SetVisible(mostra);
    };
    int linhasEstrangeiras = 0;
    if (q->IsEmpty()) {
        mostraLinha(LbEstrangeira1, DBText_LiquidadoEstrangeira1, false);
        mostraLinha(LbEstrangeira2, DBText_LiquidadoEstrangeira2, false);
    } else {
        const auto cifra = [&](const char* c) { return q->FieldByName(QLatin1String(c))->AsString(); };
        const auto entre = [](const QString& s) { return QStringLiteral(" (") + s + QStringLiteral(") "); };
        lbMoedaNacional->SetCaption(lbMoedaNacional->Caption() + entre(cifra("CIFRA_NACIONAL")));
        lbMoedaEstrangeira->SetCaption(Campo("CIFRA")->AsString());
        // A title in a foreign currency takes its symbol from a lookup on the currency code,
        // replacing the CIFRA field's text set just before.
        if (moedaTitulo != q->FieldByName(QStringLiteral("MOEDA_NACIONAL"))->Value())
            lbMoedaEstrangeira->SetCaption(BuscaCifraMoeda(moedaTitulo));
        const double conta = q->FieldByName(QStringLiteral("CONTA_MOEDA_INTERNACIONAL"))->AsFloat();
        // An empty first symbol is read as no payment in a foreign currency: MoedaPagamento then
        // yields NULL and the lookup of the symbol finds nothing.
        const bool semPagamentoEstrangeiro = cifra("CIFRA_INTERNACIONAL1").isEmpty();
        // No foreign currency configured, no international account and no foreign payment: both
        // foreign rows disappear.
        if (cifra("CIFRA_ESTRANGEIRA1").isEmpty() && conta == 0 && semPagamentoEstrangeiro) {
            mostraLinha(LbEstrangeira1, DBText_LiquidadoEstrangeira1, false);
            mostraLinha(LbEstrangeira2, DBText_LiquidadoEstrangeira2, false);
        } else if (conta != 1 && semPagamentoEstrangeiro) {
            // Without a foreign payment, a single row is kept for the configured foreign currency.
            LbEstrangeira1->SetCaption(LbEstrangeira1->Caption() + entre(cifra("CIFRA_ESTRANGEIRA1")));
            mostraLinha(LbEstrangeira1, DBText_LiquidadoEstrangeira1, true);
            mostraLinha(LbEstrangeira2, DBText_LiquidadoEstrangeira2, false);
            linhasEstrangeiras = 1;
        } else {
            // Remaining case: a foreign payment exists or the international account setting is 1.
            // The rows are then named after the currencies actually paid, and a row whose currency
            // has no symbol stays hidden and is not counted.
            lbMoedaEstrangeira->SetCaption(lbMoedaEstrangeira->Caption() + entre(cifra("CIFRA_INTERNACIONAL1")));
            const std::pair<ui::TLabel*, ui::TDBText*> linhas[] = {{LbEstrangeira1, DBText_LiquidadoEstrangeira1},
                                                                   {LbEstrangeira2, DBText_LiquidadoEstrangeira2}};
            const char* const cifras[] = {"CIFRA_INTERNACIONAL1", "CIFRA_INTERNACIONAL2"};
            for (int i = 0; i < 2; ++i) {
                const bool existe = !cifra(cifras[i]).isEmpty();
                if (existe) {
                    linhas[i].first->SetCaption(linhas[i].first->Caption() + entre(cifra(cifras[i])));
                    ++linhasEstrangeiras;
                }
                mostraLinha(linhas[i].first, linhas[i].second, existe);
            }
        }
    }
    // "Em Aberto" follows the rows shown.
    const int topo = LbNacional->Top() + alturaLinha * (1 + linhasEstrangeiras);
    // The label is found by name and used directly, so the form must contain a label called
    // exactly Lb_EmAberto.
    static_cast<ui::TLabel*>(FindComponent(QStringLiteral("Lb_EmAberto")))->SetTop(topo);
    DBText_EmAberto->SetTop(topo);
    ExibePaineisMoeda(moedaTitulo.toDouble() != LeConfiguracao(QStringLiteral("MOEDA_NACIONAL")).toDouble());
}

// Runs the payment history for the current title with the given SQL. The text is replaced while
// the query is closed and before the parameters are bound, since they belong to the new statement.
// HOJE is the server's day, used to value the open amount of a foreign title.
void TF_Titulo_Pagar_Detalhe::ReabreBaixa(const QString& sql)
{
    Q_Baixa->Close();
    Q_Baixa->SQL.SetText(sql);
    Q_Baixa->ParamByName(QStringLiteral("sequencial"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    Q_Baixa->ParamByName(QStringLiteral("HOJE"))->SetAsDateTime(DataHoraServidor().dateOnly());
    Q_Baixa->Open();
}

// Gross total of the payments with no modality attached. The filter goes into a copy of sql_baixa,
// so the original keeps its marker. Q_Baixa itself is left open on the filtered history, and
// showing the full one again takes another ReabreBaixa.
double TF_Titulo_Pagar_Detalhe::ValorBaixadoSemModalidade()
{
    QString sql = sql_baixa;
    // The marker sits only in the direct payments branch, so the other branches of the history are
    // not restricted by modality.
    ReabreBaixa(sql.replace(QStringLiteral("/*FILTRO*/"),
                            QStringLiteral("AND pagamento_titulo.id_titulo_pagar_modalidade is null")));
    if (Q_Baixa->IsEmpty())
        return 0;
    double total = 0;
    // The position is saved and the controls are detached during the loop, so the grid neither
    // scrolls nor repaints row by row. Both are restored afterwards, the position first, so the
    // grid redraws once in the right place.
    const db::TBookmark onde = Q_Baixa->GetBookmark();
    Q_Baixa->DisableControls();
    Q_Baixa->First();
    while (!Q_Baixa->Eof()) {
        const double bruto = Q_Baixa->FieldByName(QStringLiteral("VALOR_BRUTO"))->AsFloat();
        // A reversed payment appears twice in the history, as the original with ESTORNO 0 and as
        // the reversal with 1. Subtracting the second cancels the pair: 500 - 500 = 0.
        total += Q_Baixa->FieldByName(QStringLiteral("ESTORNO"))->AsFloat() != 0 ? -bruto : bruto;
        Q_Baixa->Next();
    }
    Q_Baixa->GotoBookmark(onde);
    Q_Baixa->EnableControls();
    return total;
}

// Finds the conversion the title took part in, as origin or destination, and loads both sides of
// it. If there are several, the one with the lowest number is shown.
void TF_Titulo_Pagar_Detalhe::MostraConversoes()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ConversoesTitulo"), QStringLiteral(
        "SELECT /*PRG #4044*/ SEQUENCIAL_CONVERSAO FROM NORIX_FIN.ITEM_CONVERSAO_PAGAR\n"
        " WHERE SEQUENCIAL_TITULO_ORIGEM = :CHAVE OR SEQUENCIAL_TITULO_DESTINO = :CHAVE\n"
        " ORDER BY SEQUENCIAL_CONVERSAO")));
    q->ParamByName(QStringLiteral("CHAVE"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    q->Open();
    // Without a conversion the key is 0, so both queries are still reopened and do not keep the
    // rows of a title shown earlier. The tab then follows whether the destination side has rows.
    const QVariant conversao = q->IsEmpty() ? QVariant(0) : q->Fields(0)->Value();
    Reabre(Q_ConversaoOrigem, "SEQUENCIAL_CONVERSAO", conversao);
    Reabre(Q_ConversaoDestino, "SEQUENCIAL_CONVERSAO", conversao);
    tbs_Conversao->SetTabVisible(!Q_ConversaoDestino->IsEmpty());
}

// Runs on each opening of Q_Cotacao, so callers only close and open it and need not bind anything
// themselves.
void TF_Titulo_Pagar_Detalhe::Q_CotacaoBeforeOpen(db::TDataSet& DataSet)
{
    Q_Cotacao->ParamByName(QStringLiteral("ORIGEM"))->SetAsString(RG_Origem->Value());
    Q_Cotacao->ParamByName(QStringLiteral("VALOR"))->SetValue(Campo("VALOR_CAMBIO")->Value());
    // HOJE receives the issue date without its time, so the quotation is the one of the day the
    // title was issued. Without an issue date it is bound as null.
    Q_Cotacao->ParamByName(QStringLiteral("HOJE"))->SetValue(
        Campo("DATA_EMISSAO")->IsNull() ? QVariant() : QVariant::fromValue(Campo("DATA_EMISSAO")->AsDateTime().dateOnly()));
    Q_Cotacao->ParamByName(QStringLiteral("CODIGO_INDICE"))->SetValue(Campo("CODIGO_INDICE")->Value());
}

void TF_Titulo_Pagar_Detalhe::Q_CotacaoAfterOpen(db::TDataSet& DataSet)
{
    for (const char* c : {"VALOR_CAMBIO", "COTACAO_HOJE"})
        DataSet.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
}

void TF_Titulo_Pagar_Detalhe::Q_TotalAfterOpen(db::TDataSet& DataSet)
{
    // Also the approval history's after-open: only the columns it has are formatted.
    for (const char* c : {"SALDO", "VALOR_ADIANTAMENTO", "T_RESARCIDO", "T_COMPENSADO"})
        if (db::TField* f = DataSet.FindField(QLatin1String(c)))
            f->DisplayFormat = QStringLiteral("##,###,##0.00");
    DataSet.LayoutChanged();
}

// Unlike Q_TotalAfterOpen, this one asks for its columns by FieldByName, so the query must return
// all three. The format's second section puts a minus sign before negative amounts, as in
// -1,234.50.
void TF_Titulo_Pagar_Detalhe::Q_TitulosAdiantamentoAfterOpen(db::TDataSet& DataSet)
{
    for (const char* c : {"VALOR", "VALOR_PAGO", "TOTAL_PAGO"})
        DataSet.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00;-,0.00");
    DataSet.LayoutChanged();
}

void TF_Titulo_Pagar_Detalhe::Q_ConversaoOrigemAfterOpen(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("VALOR"))->DisplayFormat = QStringLiteral(",0.00;-,0.00");
    DataSet.LayoutChanged();
}

void TF_Titulo_Pagar_Detalhe::Q_ConversaoDestinoAfterOpen(db::TDataSet& DataSet)
{
    // The header's "Valor" reads the same way as the grids'.
    for (const char* c : {"VALOR", "VALOR_CONVERSAO"})
        DataSet.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00;-,0.00");
    DataSet.LayoutChanged();
}

// Formats the history and chooses the source of the open amount. As it runs on each opening, a
// history reopened with another filter may switch that source.
void TF_Titulo_Pagar_Detalhe::Q_BaixaAfterOpen(db::TDataSet& DataSet)
{
    for (const char* c : {"ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_BRUTO", "DESCONTO_DIARIO", "VALOR_ABERTO",
                          "VALOR_COTACAO", "VALOR_LIQUIDADO"})
        DataSet.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral("##,###,##0.00");
    // "Em Aberto": the history's open amount, or the title's updated value while it has no payment.
    if (DataSet.IsEmpty()) {
        DBText_EmAberto->SetDataSource(fonte_);
        DBText_EmAberto->SetDataField(QStringLiteral("VALOR_ATUALIZADO"));
    } else {
        // VALOR_ABERTO is computed for the title and repeated on each row of the history, so the
        // amount shown does not change as the user moves through the grid.
        DBText_EmAberto->SetDataSource(DBGrid1->DataSource());
        DBText_EmAberto->SetDataField(QStringLiteral("VALOR_ABERTO"));
    }
}

void TF_Titulo_Pagar_Detalhe::Q_ResumoAfterOpen(db::TDataSet& DataSet)
{
    for (const char* c : {"VALOR_LIQUIDADO_N", "VALOR_LIQUIDADO1_E", "VALOR_LIQUIDADO2_E"})
        DataSet.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
    DataSet.LayoutChanged();
}

// Paints reversals in red and other payments in black. The colour is read from the dataset's
// current row, which the grid places on the row being painted.
void TF_Titulo_Pagar_Detalhe::DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol,
                                                   ui::TColumn* Column, ui::TGridDrawState State)
{
    ui::TCanvas* canvas = DBGrid1->Canvas();
    // White is kept for the selected row of a focused grid, where it stands against the highlight;
    // this takes precedence over the red of a reversal.
    if ((State & ui::gdSelected) && DBGrid1->Focused())
        canvas->Font()->SetColor(ui::clWhite);
    else
        canvas->Font()->SetColor(Q_Baixa->FieldByName(QStringLiteral("ESTORNO"))->AsFloat() == 1 ? ui::clRed : ui::clBlack);
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

namespace {

// The row of the title shown in the window stands out in bold navy.
void DesenhaConversao(ui::TDBGrid* grade, db::TDataSet& linhas, const QVariant& chave, const QRect& Rect, int DataCol,
                      ui::TColumn* Column, ui::TGridDrawState State)
{
    // Shared by both conversion grids, so the dataset passed in must have a
    // SEQUENCIAL_TITULO_PAGAR column to compare with the title's key.
    ui::TCanvas* canvas = grade->Canvas();
    const bool doTitulo = linhas.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value() == chave;
    // The style is set in both cases because the same canvas font serves the next cells; without
    // the 0, bold would carry over to rows of other titles.
    canvas->Font()->SetStyle(doTitulo ? ui::fsBold : 0);
    canvas->Font()->SetColor(doTitulo ? ui::clNavy : ui::clBlack);
    // Comes after the navy or black so that it overrides them: the title's own row, when selected,
    // stays bold but turns white.
    if ((State & ui::gdSelected) && grade->Focused())
        canvas->Font()->SetColor(ui::clWhite);
    // Must be last, since the default drawing uses the font prepared above.
    grade->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

} // namespace

void TF_Titulo_Pagar_Detalhe::dbg_OrigemDrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol,
                                                      ui::TColumn* Column, ui::TGridDrawState State)
{
    DesenhaConversao(dbg_Origem, *Q_ConversaoOrigem, Campo("SEQUENCIAL_TITULO_PAGAR")->Value(), Rect, DataCol, Column, State);
}

void TF_Titulo_Pagar_Detalhe::dbg_DestinoDrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol,
                                                       ui::TColumn* Column, ui::TGridDrawState State)
{
    DesenhaConversao(dbg_Destino, *Q_ConversaoDestino, Campo("SEQUENCIAL_TITULO_PAGAR")->Value(), Rect, DataCol, Column,
                     State);
}
