/*
 * Asks for a payment date and builds the printed receipts of the payable titles picked in the
 * list, which reach every query here through the rows of NORIX.CLAUSULA_IN with key 0. The SQL is
 * put together from shared fragments: one query gives the receipt rows by payee, another gives a
 * row per title for layout A, and smaller ones give the payments behind them. Layout turns a
 * layout name into a report whose fixed texts are placed at once, while amounts and wording are
 * filled in by BeforePrint callbacks as each row prints. Those callbacks read the dialog's queries
 * and v_valor_titulo, so the dialog must outlive the report. The selection rows must be in place
 * before any query opens, and Q_Recibo must be open on a row before the payment queries are asked
 * about its payee.
 */
#include "payables/U_Titulo_Pagar_DataPagamento.h"

#include "framework/Componentes.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "core/extenso/Extenso.h"
#include "core/FormatFloat.h"
#include "platform/data/TField.h"

using namespace U_NORIX;

namespace {

// A date written as the receipts write it: "5 de Março de 2026".
QString DataPorExtenso(const QString& coluna)
{
    // The pairs become the tail of a DECODE, so March adds ", '03', 'Março'". The month is padded
    // to two digits because it is compared with TO_CHAR(..., 'MM'); with a plain '3' no pair would
    // match. Naming the months here keeps the text independent of the language of the database
    // session.
    QString meses;
    for (int m = 1; m <= 12; ++m)
        meses += QStringLiteral(", '%1', '%2'").arg(m, 2, 10, QLatin1Char('0')).arg(Rotinas::MesExtenso(m));
    // FMDD drops the leading zero, so day 05 reads "5". `coluna` may be any SQL expression and is
    // repeated three times. A null date leaves only the two " de " pieces.
    return QStringLiteral("TO_CHAR(%1, 'FMDD') || ' de ' || DECODE(TO_CHAR(%1, 'MM')%2) || ' de ' || TO_CHAR(%1, 'YYYY')")
        .arg(coluna, meses);
}

// A column of the title's payee: its customer when the title has one, else its supplier.
QString Favorecido(const QString& coluna)
{
    // The column must exist under the same name in both CLIENTE and FORNECEDOR, since one
    // placeholder fills both branches.
    return QStringLiteral("CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN C.%1 ELSE F.%1 END").arg(coluna);
}

// The payee's columns, its tax id formatted by its kind of person, and the company paying.
QString ColunasFavorecido()
{
    // CODIGO_FORNECEDOR carries the customer's code when the title has a customer, and the other
    // queries take it back as the payee's key. The bank columns come from the supplier alone, so
    // for a customer's title CODIGO_BANCO is null and AGENCIA and CONTA are just "-". The
    // placeholders follow the order of the arguments below.
    return QStringLiteral(
               "NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR) CODIGO_FORNECEDOR, %1 TIPO_PESSOA, %2 RAZAO_SOCIAL_FORNECEDOR,\n"
               "       %3 || ' ' || %4 ENDERECO_FORNECEDOR, %5 UF_FORNECEDOR, %6 TELEFONE_FORNECEDOR, %7 CGC_FORNECEDOR,\n"
               "       (SELECT CI.NOME FROM NORIX_FIN.CEP CE JOIN NORIX_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CE.CODIGO_CIDADE\n"
               "         WHERE CE.CEP = %8) CIDADE_FORNECEDOR,\n"
               "       F.CODIGO_BANCO, F.CODIGO_AGENCIA || '-' || F.DIGITO_AGENCIA AGENCIA,\n"
               "       F.CONTA_CORRENTE_FORNECEDOR || '-' || F.DIGITO_CONTA_CORRENTE CONTA,\n"
               "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CIDADE CIDADE_EMPRESA")
        .arg(Favorecido(QStringLiteral("TIPO_PESSOA")), Favorecido(QStringLiteral("RAZAO_SOCIAL")),
             Favorecido(QStringLiteral("ENDERECO")), Favorecido(QStringLiteral("NUMERO")), Favorecido(QStringLiteral("UF")),
             Favorecido(QStringLiteral("TELEFONE")), Favorecido(QStringLiteral("CGC")), Favorecido(QStringLiteral("CEP")));
}

// Goes straight after the alias T of the title table and ends inside the WHERE, so a query can add
// its own AND. The inner join on EMPRESAS_PERMITIDAS drops titles of companies that are not listed
// there. The test on CODIGO_CLIENTE belongs in the supplier's ON clause: moved to the WHERE it
// would remove every title that has a customer.
const char* const JuncaoFavorecido = R"(
  JOIN NORIX.EMPRESAS_PERMITIDAS EP ON EP.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON T.CODIGO_CLIENTE IS NULL AND F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
 WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT CL.NUMERO FROM NORIX.CLAUSULA_IN CL WHERE CL.CHAVE = 0))";

// %1 is the kind of person and %2 the number. Whatever is not 'J', null included, is formatted as
// a CPF.
const char* const CgcFormatado = "DECODE(%1, 'J', NORIX.FORMATA_CNPJ(%2), NORIX.FORMATA_CPF(%2))";

// Charges and discounts of a title row as the receipts count them.
const char* const Encargos = R"(
       CASE WHEN TRUNC(SYSDATE) > TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)) THEN NVL(T.MULTA, 0) ELSE 0 END MULTA_TITULO,
       CASE WHEN TRUNC(SYSDATE) > TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO))
            THEN (TRUNC(SYSDATE) - TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO))) * NVL(T.MORA_DIARIA, 0)
            ELSE 0 END MORA_DIARIA,
       CASE WHEN TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)) > TRUNC(SYSDATE)
            THEN NVL(T.DESCONTO_DIARIO, 0) * (TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)) - TRUNC(SYSDATE))
            ELSE 0 END DESCONTO_DIARIO)";

// The payee's selected titles, found through the payee's own titles.
const char* const TitulosDoFavorecido = R"(SELECT T.SEQUENCIAL_TITULO_PAGAR FROM NORIX_FIN.TITULO_PAGAR T
                WHERE T.CODIGO_FORNECEDOR = :codigo_fornecedor AND T.CODIGO_CLIENTE IS NULL
                  AND T.SEQUENCIAL_TITULO_PAGAR IN (SELECT CL.NUMERO FROM NORIX.CLAUSULA_IN CL WHERE CL.CHAVE = 0)
               UNION ALL
               SELECT T.SEQUENCIAL_TITULO_PAGAR FROM NORIX_FIN.TITULO_PAGAR T
                WHERE T.CODIGO_CLIENTE = :codigo_fornecedor
                  AND T.SEQUENCIAL_TITULO_PAGAR IN (SELECT CL.NUMERO FROM NORIX.CLAUSULA_IN CL WHERE CL.CHAVE = 0))";

// Every payment line of the payee's selected titles: direct payments, invoice payments, both sides
// of a reversal (the reversed movement counts, the movement that undid it takes it back) and the
// abatement occurrences.
QString LinhasPagamento()
{
    // One argument fills the five title filters, and the two halves of that filter exclude each
    // other through CODIGO_CLIENTE, so a title is not listed twice. A reversal of 100.00 gives a
    // line of +100.00 for the reversed movement and one of -100.00 for the movement that undid it,
    // which cancel in a sum. An occurrence keeps its amount as text: "12,50" is turned into
    // "12.50" before TO_NUMBER, so the text must hold no thousands separator. The left joins keep
    // payments that have no bank movement, with a null date.
    return QStringLiteral(R"(
SELECT M.DATA DATA, P.VALOR_LIQUIDO VALOR, TB.DESCRICAO TIPO, '(' || M.ESPECIE || ') ' || M.DOCUMENTO DOCUMENTO
  FROM NORIX_FIN.PAGAMENTO_TITULO P
  LEFT JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = P.SEQUENCIAL_MOVIMENTO_BANCARIO
  LEFT JOIN NORIX_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA
 WHERE P.SEQUENCIAL_TITULO_PAGAR IN (%1)
UNION ALL
SELECT F.DATA_PAGAMENTO, F.VALOR_LIQUIDO, TB.DESCRICAO, '(' || ET.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO
  FROM NORIX_FIN.PAGAMENTO_FATURA F
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN NORIX_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA
 WHERE F.SEQUENCIAL_TITULO_PAGAR IN (%1)
UNION ALL
SELECT ES.DATA, R.VALOR_LIQUIDO, 'Estorno de pagamento', '(' || M.ESPECIE || ') ' || M.DOCUMENTO
  FROM NORIX_FIN.ESTORNO_PAGAMENTO_TITULO R
  JOIN NORIX_FIN.ESTORNO_PAGAMENTO ES ON ES.ID_ESTORNO_PAGAMENTO = R.ID_ESTORNO_PAGAMENTO
  LEFT JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = ES.SEQUENCIAL_MOVIMENTO_ESTORNADO
 WHERE R.SEQUENCIAL_TITULO_PAGAR IN (%1)
UNION ALL
SELECT M.DATA, -R.VALOR_LIQUIDO, 'Estorno de pagamento', '(' || M.ESPECIE || ') ' || M.DOCUMENTO
  FROM NORIX_FIN.ESTORNO_PAGAMENTO_TITULO R
  JOIN NORIX_FIN.ESTORNO_PAGAMENTO ES ON ES.ID_ESTORNO_PAGAMENTO = R.ID_ESTORNO_PAGAMENTO
  LEFT JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = ES.SEQUENCIAL_MOVIMENTO_GERADO
 WHERE R.SEQUENCIAL_TITULO_PAGAR IN (%1)
UNION ALL
SELECT H.DATA, TO_NUMBER(REPLACE(H.COMPLEMENTO, ',', '.')), O.DESCRICAO, '(OCOR.)'
  FROM NORIX_FIN.HISTORICO_OCORRENCIA H
  JOIN NORIX_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR
 WHERE H.SEQUENCIAL_TITULO_PAGAR IN (%1)
   AND O.COMPLEMENTO = 1 AND O.TIPO_COMPLEMENTO = 'N' AND O.ATUALIZA_TITULO = 1 AND O.CAMPO_MODIFICACAO = 'A')")
        .arg(QLatin1String(TitulosDoFavorecido));
}

// Settlement types whose payments a receipt counts.
const char* const TipoContado = "TB.PAGAR = 1 AND TB.TIPO IN ('B', 'C', 'D')";

// Lists the payments made to one payee on one day, direct ones (FATURA 0) and invoice ones (FATURA
// 1), with the columns LeHistorico needs to word the receipt.
QString SqlHistorico()
{
    // TOTAL_VALOR_LIQUIDO runs over the whole result, so each row holds the day's total.
    // QTD_BAIXAS has no date filter and counts the title's counted payments of all days, which
    // tells a single payment from the last of several. DESCRICAO names the amount for an invoice
    // payment, or when the title had more than one direct payment that day: one direct payment of
    // 80.00 prints without it, two of 40.00 print with it. The final order keeps the rows of a
    // title together, as LeHistorico expects.
    return QStringLiteral(R"(SELECT /*PRG #4044*/ X.DATA_PAGAMENTO, X.DATA_BAIXA,
       SUM(X.VALOR_LIQUIDO) OVER () TOTAL_VALOR_LIQUIDO,
       (SELECT COUNT(*) FROM (SELECT P.SEQUENCIAL_TITULO_PAGAR FROM NORIX_FIN.PAGAMENTO_TITULO P
                                JOIN NORIX_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA WHERE %1
                              UNION ALL
                              SELECT P.SEQUENCIAL_TITULO_PAGAR FROM NORIX_FIN.PAGAMENTO_FATURA P
                                JOIN NORIX_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA WHERE %1) Q
         WHERE Q.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR) QTD_BAIXAS,
       X.TIPO_DESCRICAO || CASE WHEN X.CODIGO_TIPO_BAIXA = 29 THEN '' ELSE ' Nº ' || X.DOCUMENTO END
         || ' do Banco ' || X.CODIGO_BANCO || ' - ' || X.NOME_BANCO
         || CASE WHEN X.FATURA = 1 OR SUM(1 - X.FATURA) OVER (PARTITION BY X.SEQUENCIAL_TITULO_PAGAR) > 1
                 THEN ' no valor de ' || X.CIFRA || TO_CHAR(X.VALOR_LIQUIDO, 'FM99G999G990D00') END DESCRICAO,
       X.SEQUENCIAL_TITULO_PAGAR, 'Título No. ' || X.NUMERO_TITULO || ': ' NUMERO_TITULO, X.OBSERVACAO
  FROM (
SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_BAIXA, P.DATA_PAGAMENTO, P.VALOR_LIQUIDO, P.CODIGO_TIPO_BAIXA,
       TB.DESCRICAO TIPO_DESCRICAO, M.DOCUMENTO, AG.CODIGO_BANCO, B.NOME NOME_BANCO, AG.CODIGO_AGENCIA, CO.NUMERO_CONTA,
       I.CIFRA, P.OBSERVACAO, 0 FATURA
  FROM NORIX_FIN.PAGAMENTO_TITULO P
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR
  JOIN NORIX_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA
  LEFT JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = P.SEQUENCIAL_MOVIMENTO_BANCARIO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CO ON CO.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN NORIX_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CO.SEQUENCIAL_AGENCIA
  LEFT JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = AG.CODIGO_BANCO
  LEFT JOIN NORIX_FIN.INDICE I ON I.CODIGO_INDICE = NVL(P.CODIGO_INDICE, T.CODIGO_INDICE)
 WHERE %1 AND TRUNC(P.DATA_PAGAMENTO) = TRUNC(:Data)
   AND T.SEQUENCIAL_TITULO_PAGAR IN (%2)
UNION ALL
SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_BAIXA, P.DATA_PAGAMENTO, P.VALOR_LIQUIDO, P.CODIGO_TIPO_BAIXA,
       TB.DESCRICAO, T.NUMERO_TITULO, 0, (SELECT B.NOME FROM NORIX_FIN.BANCO B WHERE B.CODIGO_BANCO = 0), NULL, '0',
       (SELECT I.CIFRA FROM NORIX_FIN.INDICE I, NORIX.CONFIG_NORIX CN
         WHERE I.CODIGO_INDICE = DECODE(T.CODIGO_INDICE, CN.MOEDA_ESTRANGEIRA1, CN.MOEDA_ESTRANGEIRA1, CN.MOEDA_NACIONAL)),
       P.OBSERVACAO, 1
  FROM NORIX_FIN.PAGAMENTO_FATURA P
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR
  JOIN NORIX_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA
 WHERE %1 AND TRUNC(P.DATA_PAGAMENTO) = TRUNC(:Data)
   AND T.SEQUENCIAL_TITULO_PAGAR IN (%2)) X
 ORDER BY X.SEQUENCIAL_TITULO_PAGAR, X.DATA_PAGAMENTO, X.FATURA)")
        .arg(QLatin1String(TipoContado), QString::fromLatin1(TitulosDoFavorecido).replace(
                                             QLatin1String(":codigo_fornecedor"), QLatin1String(":CODIGO_FORNECEDOR")));
}

// Gives the receipt rows of layouts B to F: one per payee and company, split again into settled
// and open titles.
QString SqlRecibo()
{
    // The inner levels read the titles, then work out charges, then add them up. A payee with
    // 100.00 in settled titles and 50.00 in open ones gets two rows, settled first, with
    // VALOR_TOTAL 100.00 and 50.00 and VALOR_TITULO 150.00 on both. For a title due 10 days ago
    // with a daily charge of 2.00, MORA_DIARIA is 20.00. When IMPRIME_RECIBO_PAGAR names layout C
    // or D, a title needs a payment on :data to be included, so a null date yields no rows there;
    // elsewhere a null date just makes ATUAL_EMISSAO today.
    return QStringLiteral(R"(SELECT /*PRG #4043*/ G.*, SUM(G.VALOR_TOTAL) OVER (PARTITION BY G.CODIGO_FORNECEDOR) VALOR_TITULO,
       NORIX_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(G.CODIGO_FORNECEDOR, :data) NUMERO_TITULO,
       TRIM(NORIX_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO(G.CODIGO_FORNECEDOR, :data)) EMISSAO,
       NORIX_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_VENCIMENTO(G.CODIGO_FORNECEDOR, :data) VENCIMENTO,
       TRIM(NORIX_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO(G.CODIGO_FORNECEDOR, :data)) OBSERVACAO
  FROM (
SELECT R.CODIGO_FORNECEDOR, R.TIPO_PESSOA, R.RAZAO_SOCIAL_FORNECEDOR, R.ENDERECO_FORNECEDOR, R.UF_FORNECEDOR,
       R.CIDADE_FORNECEDOR, R.TELEFONE_FORNECEDOR, R.CODIGO_EMPRESA, R.RAZAO_SOCIAL_EMPRESA, R.CIDADE_EMPRESA,
       R.BAIXA_LIQUIDADA, R.ATUAL_EMISSAO,
       SUM(R.VALOR_LIQUIDO) VALOR_LIQUIDO, %3 CGC,
       SUM(R.MULTA + R.MORA_DIARIA + NVL(R.VALOR_JUROS, 0)) ACRESCIMOS,
       SUM(R.DESCONTO + NVL(R.ABATIMENTO, 0) + R.DESCONTO_DIARIO) DESCONTOS,
       SUM(R.VALOR) VALOR_TOTAL
  FROM (
SELECT L.*, %1 ATUAL_EMISSAO, L.MULTA_TITULO MULTA,
       CASE WHEN L.VALOR = L.VALOR_LIQUIDO THEN 0 ELSE NVL(L.DESCONTO_TITULO, 0) END DESCONTO,
       CASE WHEN L.DATA_BAIXA IS NOT NULL THEN 1 ELSE 0 END BAIXA_LIQUIDADA
  FROM (
SELECT T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_EMPRESA, T.VALOR, T.VALOR_JUROS, T.ABATIMENTO, T.DESCONTO DESCONTO_TITULO,
       T.DATA_BAIXA, T.DATA_EMISSAO, NORIX_FIN.VALOR_LIQUIDO_PAGAR(T.SEQUENCIAL_TITULO_PAGAR) VALOR_LIQUIDO,
       %2,%4
  FROM NORIX_FIN.TITULO_PAGAR T%5
   AND (NVL((SELECT IMPRIME_RECIBO_PAGAR FROM NORIX.CONFIG_NORIX), ' ') NOT IN ('LAYOUT_C', 'LAYOUT_D')
        OR EXISTS (SELECT 1 FROM NORIX_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
                      AND TRUNC(P.DATA_PAGAMENTO) = TRUNC(:data)))) L) R
 GROUP BY R.CODIGO_FORNECEDOR, R.TIPO_PESSOA, R.RAZAO_SOCIAL_FORNECEDOR, R.ENDERECO_FORNECEDOR, R.UF_FORNECEDOR,
          R.CIDADE_FORNECEDOR, R.TELEFONE_FORNECEDOR, R.CGC_FORNECEDOR, R.CODIGO_EMPRESA, R.RAZAO_SOCIAL_EMPRESA,
          R.CIDADE_EMPRESA, R.BAIXA_LIQUIDADA, R.ATUAL_EMISSAO) G
 ORDER BY G.RAZAO_SOCIAL_FORNECEDOR, G.CODIGO_FORNECEDOR, G.BAIXA_LIQUIDADA DESC)")
        .arg(DataPorExtenso(QStringLiteral("NVL(:data, SYSDATE)")), ColunasFavorecido(),
             QString::fromLatin1(CgcFormatado).arg(QStringLiteral("R.TIPO_PESSOA"), QStringLiteral("R.CGC_FORNECEDOR")),
             QLatin1String(Encargos), QLatin1String(JuncaoFavorecido));
}

// Gives layout A one row per selected title, without asking for a payment date: the date it prints
// is the title's due date.
QString SqlReciboLayoutA()
{
    // Fine and discount count as zero when the title's value equals its net value, while the daily
    // charge and VALOR_JUROS still count. With a fine of 5.00, a daily charge of 2.00 and 10 days
    // overdue, ACRESCIMOS is 25.00, or 20.00 when value and net value are equal. The order by
    // NUMERO_TITULO is needed because the report breaks its group on that column.
    return QStringLiteral(R"(SELECT /*PRG #4043*/ L.*,
       CASE WHEN L.VALOR = L.VALOR_LIQUIDO THEN 0 ELSE L.MULTA_TITULO END MULTA,
       CASE WHEN L.VALOR = L.VALOR_LIQUIDO THEN 0 ELSE NVL(L.DESCONTO_TITULO, 0) END DESCONTO,
       CASE WHEN L.VALOR = L.VALOR_LIQUIDO THEN 0 ELSE L.MULTA_TITULO END + L.MORA_DIARIA + NVL(L.VALOR_JUROS, 0) ACRESCIMOS,
       CASE WHEN L.VALOR = L.VALOR_LIQUIDO THEN 0 ELSE NVL(L.DESCONTO_TITULO, 0) END + NVL(L.ABATIMENTO, 0)
         + L.DESCONTO_DIARIO DESCONTOS,
       UPPER(L.CIDADE_EMPRESA) || ', ' || %1 DATA_VENCIMENTO_DESC,
       'Recebemos de ' || UPPER(L.RAZAO_SOCIAL_EMPRESA) RECEBEMOS_DE,
       %2 CGC
  FROM (
SELECT T.SEQUENCIAL_TITULO_PAGAR, T.VALOR, T.NUMERO_TITULO, T.VALOR_JUROS, T.ABATIMENTO, T.DESCONTO DESCONTO_TITULO,
       T.DATA_VENCIMENTO, NORIX_FIN.VALOR_LIQUIDO_PAGAR(T.SEQUENCIAL_TITULO_PAGAR) VALOR_LIQUIDO,
       %3,%4
  FROM NORIX_FIN.V_TITULO_PAGAR T%5) L
 ORDER BY L.NUMERO_TITULO, L.SEQUENCIAL_TITULO_PAGAR)")
        .arg(DataPorExtenso(QStringLiteral("L.DATA_VENCIMENTO")),
             QString::fromLatin1(CgcFormatado).arg(QStringLiteral("L.TIPO_PESSOA"), QStringLiteral("L.CGC_FORNECEDOR")),
             ColunasFavorecido(), QLatin1String(Encargos), QLatin1String(JuncaoFavorecido));
}

// %1 takes further columns and must begin with a comma. The aliases do not mean what they say:
// FILIAL is the street and number, ENDERECO the city and CEP, and FAX the telephone.
const char* const SqlEmpresa = R"(SELECT /*PRG #4043*/ E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.UF,
       E.ENDERECO || ' ' || E.NUMERO FILIAL, E.CIDADE || '-' || E.CEP ENDERECO, E.CIDADE,
       E.CIDADE || ' - ' || E.UF CIDADE_UF, E.TELEFONE FAX, E.CGC%1
  FROM NORIX_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA)";

// The second section serves negative amounts, which can occur because reversals are subtracted.
const char* const Dinheiro = "#,0.00;-#,0.00";

} // namespace

// Creates the date field and all the queries but opens none of them. The parameters of the company
// queries are left for the caller to set.
TF_Titulo_Pagar_DataPagamento::TF_Titulo_Pagar_DataPagamento(core::TComponent* owner) : TFilter(owner)
{
    SetName(QStringLiteral("F_Titulo_Pagar_DataPagamento"));
    SetCaption(QStringLiteral("Informe a data"));
    SetClientWidth(240);
    SetClientHeight(96);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Data Pagamento"), 16, 44);
    data_pagamento = CriaComponente<ui::TDateEdit>(this, this, QStringLiteral("data_pagamento"));
    data_pagamento->SetBounds(16, 60, 110, 21);

    // These extra columns serve layout F, which prints the formatted registrations. A company
    // without a kind of person is treated as 'J'.
    Q_Empresa_Report = CriaQuery(this, QStringLiteral("Q_Empresa_Report"), QString::fromLatin1(SqlEmpresa).arg(QStringLiteral(R"(,
       DECODE(NVL(E.TIPO_PESSOA, 'J'), 'J', NORIX.FORMATA_CNPJ(E.CGC), NORIX.FORMATA_CPF(E.CGC)) CGC_FORMATADO,
       E.INSCRICAO_ESTADUAL,
       NORIX.FORMATA_RG_INSCRICAO(E.INSCRICAO_ESTADUAL, NVL(E.TIPO_PESSOA, 'J'), E.UF) INSCRICAO_ESTADUAL_FORMATADO)")));
    // A second reading of the company with a parameter of its own: it feeds the firm's name in the
    // declaration and the city beside the signature.
    Q_Firma = CriaQuery(this, QStringLiteral("Q_Firma"), QString::fromLatin1(SqlEmpresa).arg(QStringLiteral(", E.INSCRICAO_ESTADUAL")));
    Q_Recibo = CriaQuery(this, QStringLiteral("Q_Recibo"), SqlRecibo());
    // The date may be sent as null, and a null carries no type of its own, so the type is fixed
    // here.
    Q_Recibo->ParamByName(QStringLiteral("data"))->DataType = db::ftDateTime;
    Q_Recibo->BeforeOpen = [this](db::TDataSet& d) { Q_ReciboBeforeOpen(d); };
    // NVL turns the empty sum into 0, so a payee without payments reads as zero and not as null.
    Q_Pagamento = CriaQuery(this, QStringLiteral("Q_Pagamento"),
                            QStringLiteral("SELECT /*PRG #4043*/ NVL(SUM(X.VALOR), 0) VALOR_PAGO FROM (%1) X").arg(LinhasPagamento()));
    Q_HistoricoPagamento = CriaQuery(this, QStringLiteral("Q_HistoricoPagamento"), SqlHistorico());
    Q_HistoricoPagamento->ParamByName(QStringLiteral("Data"))->DataType = db::ftDateTime;
    // RPAD both fills and cuts, giving the type 30 characters and the document 35, so the pieces
    // have a fixed length when joined into one line. The order must name X.DATA: plain DATA would
    // mean the text built above, and "01/12" would then come before "02/01".
    Q_FormaPagamento = CriaQuery(this, QStringLiteral("Q_FormaPagamento"), QStringLiteral(R"(SELECT /*PRG #4043*/
       'Tipo: ' || RPAD(NVL(X.TIPO, ' '), 30) TIPO, 'Documento: ' || RPAD(NVL(X.DOCUMENTO, ' '), 35) DOCUMENTO,
       'Data: ' || TO_CHAR(X.DATA, 'dd/mm/rrrr') DATA, 'Valor : ' || TO_CHAR(X.VALOR, 'FM99G999G990D00') VALOR
  FROM (%1) X
 ORDER BY X.DATA)").arg(LinhasPagamento()));
    // Binding at open time means that a Close and Open is enough to move this query to the payee
    // of the current receipt row.
    Q_FormaPagamento->BeforeOpen = [this](db::TDataSet& d) { Q_FormaPagamentoBeforeOpen(d); };
    Q_Recibo_layoutA = CriaQuery(this, QStringLiteral("Q_Recibo_layoutA"), SqlReciboLayoutA());
    for (db::TQuery* q : {Q_Recibo, Q_Recibo_layoutA})
        q->AfterOpen = [](db::TDataSet& d) {
            // The list covers the columns of both queries, so FindField is used and missing ones
            // are passed over: VALOR exists only in the layout A query, VALOR_TOTAL and
            // VALOR_TITULO only in Q_Recibo. It has to run after the open, when the fields can be
            // found.
            for (const char* c : {"VALOR", "VALOR_LIQUIDO", "ACRESCIMOS", "DESCONTOS", "VALOR_TOTAL", "VALOR_TITULO"})
                if (db::TField* f = d.FindField(QLatin1String(c)))
                    f->DisplayFormat = QLatin1String(Dinheiro);
        };
}

// Gives the amount in words between parentheses, for use right after the figures.
QString TF_Titulo_Pagar_DataPagamento::Extenso1(double valor)
{
    return QLatin1Char('(') + Extenso::valor(valor) + QLatin1Char(')');
}

// Accepts the dialog only with a date filled in.
void TF_Titulo_Pagar_DataPagamento::B_OKClick(core::TObject* Sender)
{
    // A date value of 0 stands for an empty field.
    if (data_pagamento->Date().value == 0) {
        ui::MessageDlg(QStringLiteral("Informe uma data válida !"), ui::mtError, {ui::mbOK});
        if (data_pagamento->CanFocus())
            data_pagamento->SetFocus();
        // Returning before the modal result is set keeps the dialog open for another try.
        return;
    }
    SetModalResult(ui::mrOk);
}

// Hands the typed day to Q_Recibo, or null when it is out of range. LeHistorico later copies the
// same parameter, so both queries work on one day.
void TF_Titulo_Pagar_DataPagamento::Q_ReciboBeforeOpen(db::TDataSet&)
{
    const double dia = data_pagamento->Date().dateOnly().value;
    const double primeiro = core::TDateTime::fromDate(1970, 1, 1).value;
    db::TParam* data = Q_Recibo->ParamByName(QStringLiteral("data"));
    // Accepts 1 January 1970 up to 3650 days from today, both ends included: on 5 March 2026 the
    // last accepted day is 2 March 2036. Any other day is sent as null, and the SQL then falls
    // back to SYSDATE for the printed date.
    if (dia >= primeiro && dia <= core::Now().dateOnly().value + 3650)
        data->SetAsDateTime(core::TDateTime{dia});
    else
        data->Clear();
}

void TF_Titulo_Pagar_DataPagamento::Q_FormaPagamentoBeforeOpen(db::TDataSet&)
{
    // Reads the current row, so Q_Recibo must be open and positioned on the payee before this
    // query opens.
    Q_FormaPagamento->ParamByName(QStringLiteral("codigo_fornecedor"))
        ->SetValue(Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
}

// Sums all payment lines of the payee's selected titles, whatever their day. The typed date plays
// no part here, unlike in LeHistorico.
double TF_Titulo_Pagar_DataPagamento::ValorPago(const QVariant& codigoFornecedor)
{
    // The query may still be open for the previous payee, and the new code takes effect only with
    // a fresh open.
    Q_Pagamento->Close();
    Q_Pagamento->ParamByName(QStringLiteral("codigo_fornecedor"))->SetValue(codigoFornecedor);
    Q_Pagamento->Open();
    return Q_Pagamento->FieldByName(QStringLiteral("VALOR_PAGO"))->AsFloat();
}

// Reads the day's payments of one payee and splits them into the wording, the forms of payment and
// the notes with their titles. It also leaves the day's total in v_valor_titulo, which the
// callbacks read right after the call.
TF_Titulo_Pagar_DataPagamento::THistorico TF_Titulo_Pagar_DataPagamento::LeHistorico(const QVariant& codigoFornecedor)
{
    THistorico h;
    // Cleared before anything else, so a payee without payments on that day does not inherit the
    // previous payee's total.
    v_valor_titulo = 0;
    Q_HistoricoPagamento->Close();
    Q_HistoricoPagamento->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(codigoFornecedor);
    // Taken from Q_Recibo and not from the date field, because Q_ReciboBeforeOpen has already
    // checked the range there.
    Q_HistoricoPagamento->ParamByName(QStringLiteral("Data"))->SetValue(Q_Recibo->ParamByName(QStringLiteral("data"))->Value());
    Q_HistoricoPagamento->Open();
    if (Q_HistoricoPagamento->IsEmpty())
        return h;
    const auto campo = [this](const char* nome) { return Q_HistoricoPagamento->FieldByName(QLatin1String(nome)); };
    // The first row decides the wording for the whole receipt. Dates are compared without their
    // time, and a title not yet settled counts as partly paid.
    const bool naBaixa = !campo("DATA_BAIXA")->IsNull()
                         && campo("DATA_BAIXA")->AsDateTime().dateOnly().value == campo("DATA_PAGAMENTO")->AsDateTime().dateOnly().value;
    const bool varias = campo("QTD_BAIXAS")->AsInteger() > 1;
    // For a title paid on 3 and 10 March and settled on the 10th, the receipt of the 3rd says
    // "parcial" and that of the 10th says "final". Had it been paid once, on the 10th, it would
    // say "total".
    h.referente = !naBaixa ? QStringLiteral("referente ao pagamento parcial do(s):")
                  : varias ? QStringLiteral("referente ao pagamento final do(s):")
                           : QStringLiteral("referente ao pagamento total do(s):");
    // Each row repeats the total, so the first one is enough and nothing is added up in the loop.
    h.valor = campo("TOTAL_VALOR_LIQUIDO")->AsFloat();
    v_valor_titulo = h.valor;
    QVariant anterior;
    for (Q_HistoricoPagamento->First(); !Q_HistoricoPagamento->Eof(); Q_HistoricoPagamento->Next()) {
        // Added before the test on the note, so a payment without a note still appears among the
        // forms.
        h.formas << campo("DESCRICAO")->AsString();
        if (campo("OBSERVACAO")->AsString().trimmed().isEmpty())
            continue;
        const QVariant titulo = campo("SEQUENCIAL_TITULO_PAGAR")->Value();
        // Both lists grow together, one entry per note, so line n of the titles belongs to line n
        // of the notes. Two notes of one title give its number and then a blank, which holds the
        // line.
        h.titulos << (titulo != anterior ? campo("NUMERO_TITULO")->AsString() : QStringLiteral(" "));
        h.notas << campo("OBSERVACAO")->AsString();
        // Updated only on rows with a note, so a title whose first payment has none still shows
        // its number beside its first note.
        anterior = titulo;
    }
    return h;
}

// Reads the logo at the first call and keeps it. The separate flag also remembers that there is no
// logo, which the empty optional alone could not tell from "not read yet".
const std::optional<QImage>& TF_Titulo_Pagar_DataPagamento::Logo()
{
    if (!logoLido_) {
        logo_ = LogotipoEmpresa();
        logoLido_ = true;
    }
    return logo_;
}

namespace {

// The printables of one copy of a receipt that change with its row.
struct TVia {
    // Members that a layout does not have stay null, so code that fills them must test for the
    // same layout letter as Via does.
    rpt::TLabel* valor = nullptr;       // "R$ 1.234,56" beside "Valor Recebido"
    rpt::TMemo* texto = nullptr;        // the declaration, the amount in figures and words, the wording
    rpt::TMemo* formas = nullptr;       // the forms of payment (layouts C, D, F)
    rpt::TMemo* titulos = nullptr;      // layout C: the title beside each note
    rpt::TMemo* notas = nullptr;        // layout C: the notes
    rpt::TLabel* fechamento = nullptr;  // the closing text
};

// Holds accented letters in a plain string, so it must be read with fromUtf8. It grants full
// quittance, which is why layout F swaps it for a shorter sentence while titles are open.
const char* const TextoQuitacao =
    "Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável quitação, nada mais tendo a receber. ";

// Places the parts that the layouts share. It is copied into the callbacks, and each copy still
// refers to the dialog, the report and the dialog's logo, so these must live as long as the
// callbacks can run.
class TMontaRecibo {
public:
    TMontaRecibo(TF_Titulo_Pagar_DataPagamento& d, rpt::TReport& r, const std::optional<QImage>& logo)
        : d_(d), r_(r), logo_(logo) {}

    // The company block of Q_Empresa_Report at `top`; layout F shows the formatted registrations.
    void Empresa(rpt::TBandBuilder& b, const QString& via, double top, bool formatado)
    {
        if (logo_)
            b.Add<rpt::TImage>(QStringLiteral("ppImageLogo") + via, 0, top, 100, 44)->Picture = *logo_;
        struct Linha {
            const char* rotulo;
            const char* campo;
        };
        const Linha linhas[] = {{"Empresa", "RAZAO_SOCIAL"},
                                {"Filial", "FILIAL"},
                                {"Endereço", "ENDERECO"},
                                {formatado ? "Inscrição Estadual" : "Inscr. Est.",
                                 formatado ? "INSCRICAO_ESTADUAL_FORMATADO" : "INSCRICAO_ESTADUAL"},
                                {"CNPJ", formatado ? "CGC_FORMATADO" : "CGC"},
                                {"Fone/Fax", "FAX"}};
        // Six lines of 13 end at top + 78, just above the "Recibo" heading at top + 84. Another
        // line would run into it.
        double y = top;
        for (const Linha& l : linhas) {
            // The suffix `via` keeps the names of the two copies apart, such as ppLabelEmpFAX1 and
            // ppLabelEmpFAX2.
            b.Label(QStringLiteral("ppLabelEmp") + QLatin1String(l.campo) + via, QString::fromUtf8(l.rotulo), 112, y, 7, true);
            rpt::TDBText* t = b.DBText(QStringLiteral("ppDBEmp") + QLatin1String(l.campo) + via, QLatin1String(l.campo),
                                       200, y, 480, 13, 7);
            // These fields need their own data set, since the report itself runs on Q_Recibo,
            // which has no such columns. The company query must be open when the report prints.
            t->DataSet = d_.Q_Empresa_Report;
            y += 13;
        }
    }

    // One copy of the receipt of layouts B, C, E and F at `top` of the detail band.
    TVia Via(rpt::TBandBuilder& b, char layout, const QString& via, double top)
    {
        // Each block moves `y` down by its own height. Layout C is the tallest: from top 0 it ends
        // at 506, against a cutting line at 516 and a second copy that starts at 530. Adding a
        // block or a taller field to it means moving those as well.
        TVia v;
        Empresa(b, via, top, layout == 'F');
        double y = top + 84;
        b.Label(QStringLiteral("ppLabelRecibo") + via, QStringLiteral("  Recibo"), 0, y, 14, true);
        b.Label(QStringLiteral("ppLabelVia") + via, via == QLatin1String("1") ? QStringLiteral("1ª Via") : QStringLiteral("2ª Via"),
                260, y + 4, 8, true);
        b.Label(QStringLiteral("ppLabelValorRecebido") + via, QStringLiteral("Valor Recebido"), 480, y + 4, 8, true);
        // Created empty, because the amount is known only when the row prints.
        v.valor = b.Label(QStringLiteral("ppLabelValor") + via, QString(), 580, y + 4, 9, true);
        y += 30;
        v.texto = b.Add<rpt::TMemo>(QStringLiteral("ppMemoTexto") + via, 0, y, 700, 60);
        v.texto->Font.setPointSize(9);
        y = Campos(b, via, layout, y + 62);
        if (layout == 'C' || layout == 'F') {
            b.Label(QStringLiteral("ppLabelFormas") + via,
                    layout == 'F' ? QStringLiteral("Através das formas de Pagamento:")
                                  : QStringLiteral("Através das formas de pagamento:"),
                    0, y, 8, true);
            v.formas = b.Add<rpt::TMemo>(QStringLiteral("ppMemoFormas") + via, 0, y + 14, 700, 56);
            v.formas->Font.setPointSize(7);
            y += 72;
        }
        if (layout == 'C') {
            b.Label(QStringLiteral("ppLabelObservacoes") + via, QStringLiteral("Observações:"), 0, y, 8, true);
            v.titulos = b.Add<rpt::TMemo>(QStringLiteral("ppMemoTitulos") + via, 0, y + 14, 160, 56);
            v.notas = b.Add<rpt::TMemo>(QStringLiteral("ppMemoNotas") + via, 162, y + 14, 538, 56);
            v.titulos->Font.setPointSize(7);
            v.notas->Font.setPointSize(7);
            y += 72;
        }
        v.fechamento = b.Label(QStringLiteral("ppLabelFechamento") + via, QString::fromUtf8(TextoQuitacao), 0, y, 8);
        y += 22;
        Assinatura(b, via, y, layout == 'F');
        return v;
    }

    // The titles the receipt is for, from `y`; returns where they end.
    double Campos(rpt::TBandBuilder& b, const QString& via, char layout, double y)
    {
        // Captures `y` by reference, so each call places one field and moves the position down by
        // its height plus 2. The order of the calls is the order on paper.
        const auto campo = [&](const char* rotulo, const char* nome, double altura) {
            b.Label(QStringLiteral("ppLabel") + QLatin1String(nome) + via, QString::fromUtf8(rotulo), 0, y, 8, true);
            auto* m = b.Add<rpt::TDBMemo>(QStringLiteral("ppDB") + QLatin1String(nome) + via, 110, y, 590, altura);
            m->DataField = QLatin1String(nome);
            // Long lists of titles are cut at the fixed height. Stretching would push a field over
            // the parts below it, whose positions are already set.
            m->Stretch = false;
            m->Font.setPointSize(8);
            y += altura + 2;
        };
        campo("Título(s):", "NUMERO_TITULO", 26);
        campo(layout == 'F' ? "Data de Emissão:" : "Emissão(ões):", "EMISSAO", 26);
        // Layout E adds the due dates and F the notes; the others, D included, have two fields and
        // end 56 below their start.
        if (layout == 'E')
            campo("Vencimento(s):", "VENCIMENTO", 26);
        if (layout == 'F')
            campo("Observação:", "OBSERVACAO", 26);
        return y;
    }

    // The place and date, the signature line and the payee.
    void Assinatura(rpt::TBandBuilder& b, const QString& via, double y, bool cidadeUf)
    {
        // Right-justified up to 160, so the city ends next to the comma at 162 and the date
        // follows at 170, reading as one phrase.
        rpt::TDBText* cidade = b.DBText(QStringLiteral("ppDBCidadeFirma") + via, cidadeUf ? QStringLiteral("CIDADE_UF")
                                                                                          : QStringLiteral("CIDADE"),
                                        0, y, 160, 14, 8, false, rpt::taRightJustify);
        cidade->DataSet = d_.Q_Firma;
        b.Label(QStringLiteral("ppLabelVirgula") + via, QStringLiteral(","), 162, y, 8);
        // No data set is set here, so the date comes from the report's own rows: the typed day
        // written out, or today when the parameter is null.
        b.DBText(QStringLiteral("ppDBAtual_Emissao") + via, QStringLiteral("ATUAL_EMISSAO"), 170, y, 300, 14, 8);
        b.Add<rpt::TShape>(QStringLiteral("ppLineAssinatura") + via, 400, y + 30, 300, 4);
        b.Label(QStringLiteral("ppLabelAssinatura") + via, QStringLiteral("Assinatura"), 520, y + 36, 8);
        y += 52;
        // Four lines of 14 taken from the receipt row. CGC is already formatted by the query.
        const std::pair<const char*, const char*> favorecido[] = {{"Nome", "RAZAO_SOCIAL_FORNECEDOR"},
                                                                  {"Endereço", "ENDERECO_FORNECEDOR"},
                                                                  {"Cidade", "CIDADE_FORNECEDOR"},
                                                                  {"CPF/CNPJ:", "CGC"}};
        for (const auto& [rotulo, nome] : favorecido) {
            b.Label(QStringLiteral("ppLabelFav") + QLatin1String(nome) + via, QString::fromUtf8(rotulo), 0, y, 8, true);
            b.DBText(QStringLiteral("ppDBFav") + QLatin1String(nome) + via, QLatin1String(nome), 80, y, 500, 14, 8);
            y += 14;
        }
    }

    // The declaration of the copy: the firm, the amount in figures and words, the wording.
    QStringList Declaracao(const QString& firma, double valor, const QString& referente, bool empresa)
    {
        // Figures and words are made from the same value, so they cannot disagree. `empresa`
        // changes one noun in the first line, and layout F is the one that asks for it.
        const QString reais = core::FormatFloat(QLatin1String(Dinheiro), valor);
        return {(empresa ? QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da empresa ")
                         : QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da firma "))
                    + firma,
                QStringLiteral("a importância líquida de R$ ") + reais + QLatin1Char(' ')
                    + TF_Titulo_Pagar_DataPagamento::Extenso1(valor),
                referente};
    }

private:
    TF_Titulo_Pagar_DataPagamento& d_;
    rpt::TReport& r_;
    const std::optional<QImage>& logo_;
};

// Needs Q_Firma open on the paying company when the report prints.
QString Firma(TF_Titulo_Pagar_DataPagamento& d)
{
    return d.Q_Firma->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString();
}

} // namespace

// Builds the report for a layout name and gives its ownership to the caller. B, C, E and F share
// one page design, D has its own, and any other name gets layout A.
std::unique_ptr<rpt::TReport> TF_Titulo_Pagar_DataPagamento::Layout(const QString& layout)
{
    auto r = std::make_unique<rpt::TReport>(nullptr);
    r->Title = QStringLiteral("Recibo");
    // With no receipt rows nothing prints, for instance in layout C when no selected title was
    // paid on the day.
    r->PrintIfEmpty = false;
    TMontaRecibo m(*this, *r, Logo());
    const QString reais = QStringLiteral("R$ ");

    if (layout == QLatin1String("LAYOUT_B") || layout == QLatin1String("LAYOUT_C") || layout == QLatin1String("LAYOUT_E")
        || layout == QLatin1String("LAYOUT_F")) {
        // The eighth character is the layout letter, 'B' in "LAYOUT_B". The comparison above
        // ensures that it exists.
        const char tipo = layout.at(7).toLatin1();
        static const QHash<char, QString> nomes{{'B', QStringLiteral("ppReport1")}, {'C', QStringLiteral("ppReport2")},
                                                {'E', QStringLiteral("ppReport5")}, {'F', QStringLiteral("ppRLayout_F")}};
        r->SetName(nomes.value(tipo));
        r->SetDataSet(Q_Recibo);
        if (tipo == 'F') {
            // The payee's receipts together; the group prints nothing of its own.
            auto* g = new rpt::TGroup(r.get());
            // Works because Q_Recibo is sorted by payee name and code, which puts a payee's rows
            // next to each other.
            g->BreakField = QStringLiteral("CODIGO_FORNECEDOR");
            g->Header()->Height = 0;
            g->Footer()->Height = 0;
        }
        auto* detalhe = new rpt::TBand(r.get(), rpt::rbDetail);
        detalhe->SetName(tipo == 'F' ? QStringLiteral("ppDetailBand6") : QStringLiteral("ppDetailBand3"));
        // Two copies, the second from 530 down, fill one page, so each receipt row starts a new
        // one.
        detalhe->Height = 1040;
        detalhe->NewPageEachRecord = true;
        rpt::TBandBuilder b(r.get(), detalhe);
        const TVia vias[2] = {m.Via(b, tipo, QStringLiteral("1"), 0), m.Via(b, tipo, QStringLiteral("2"), 530)};
        b.Add<rpt::TShape>(QStringLiteral("ppLineCorte"), 0, 516, 700, 4);
        // Runs before each row prints. The pointers, the letter and the builder are captured by
        // value because the local variables are gone by the time the report runs.
        detalhe->BeforePrint = [this, vias, tipo, m, reais](rpt::TBand&, bool&) mutable {
            const QVariant favorecido = Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
            double valor = 0;
            QString referente = QStringLiteral("referente ao pagamento do(s):");
            THistorico h;
            if (tipo == 'C') {
                h = LeHistorico(favorecido);
                // Has to follow LeHistorico, which sets it. Layout C certifies the payments of the
                // typed day, whereas the other layouts here certify all that was paid.
                valor = v_valor_titulo;
                referente = h.referente;
            } else {
                // Each payee's own paid total, in figures and in words alike.
                valor = ValorPago(favorecido);
            }
            QStringList formas;
            if (tipo == 'F') {
                // Closing first makes the open run again and pick up the payee of this row.
                Q_FormaPagamento->Close();
                Q_FormaPagamento->Open();
                for (Q_FormaPagamento->First(); !Q_FormaPagamento->Eof(); Q_FormaPagamento->Next())
                    formas << Q_FormaPagamento->FieldByName(QStringLiteral("TIPO"))->AsString() + QLatin1Char(' ')
                                  + Q_FormaPagamento->FieldByName(QStringLiteral("DOCUMENTO"))->AsString() + QLatin1Char(' ')
                                  + Q_FormaPagamento->FieldByName(QStringLiteral("DATA"))->AsString() + QLatin1Char(' ')
                                  + Q_FormaPagamento->FieldByName(QStringLiteral("VALOR"))->AsString();
            }
            // The query gives 1 when the row's titles have a settlement date and 0 when they do
            // not, and it never mixes both kinds in one row.
            const bool quitado = Q_Recibo->FieldByName(QStringLiteral("BAIXA_LIQUIDADA"))->AsString() != QLatin1String("0");
            for (const TVia& v : vias) {
                v.valor->SetCaption(reais + core::FormatFloat(QLatin1String(Dinheiro), valor));
                v.texto->Lines = m.Declaracao(Firma(*this), valor, referente, tipo == 'F');
                if (tipo == 'C') {
                    // The memos are 56 high, four lines of 14, so further lines are left out.
                    // Titles and notes are cut at the same count, which keeps them paired.
                    v.formas->Lines = h.formas.mid(0, 4);
                    v.titulos->Lines = h.titulos.mid(0, 4);
                    v.notas->Lines = h.notas.mid(0, 4);
                }
                if (tipo == 'F') {
                    v.formas->Lines = formas;
                    v.fechamento->SetCaption(quitado ? QString::fromUtf8(TextoQuitacao)
                                                     : QStringLiteral("Por ser verdade, firmo o presente recibo. "));
                }
            }
        };
        return r;
    }

    if (layout == QLatin1String("LAYOUT_D")) {
        r->SetName(QStringLiteral("ppReport3"));
        r->SetDataSet(Q_Recibo);
        auto* g = new rpt::TGroup(r.get());
        // One receipt per payee: the header holds the text and the amount, the detail the forms of
        // payment, and the footer the closing text and the signature.
        g->BreakField = QStringLiteral("CODIGO_FORNECEDOR");
        rpt::TBand* cabecalho = g->Header();
        cabecalho->SetName(QStringLiteral("ppGroupHeaderBand2"));
        cabecalho->Height = 262;
        rpt::TBandBuilder h(r.get(), cabecalho);
        m.Empresa(h, QStringLiteral("1"), 0, false);
        h.Label(QStringLiteral("ppLabelRecibo1"), QStringLiteral("  Recibo"), 0, 84, 14, true);
        h.Label(QStringLiteral("ppLabelValorRecebido1"), QStringLiteral("Valor Recebido"), 480, 88, 8, true);
        rpt::TLabel* valor = h.Label(QStringLiteral("ppLabelValor1"), QString(), 580, 88, 9, true);
        auto* texto = h.Add<rpt::TMemo>(QStringLiteral("ppMemoTexto1"), 0, 114, 700, 60);
        texto->Font.setPointSize(9);
        m.Campos(h, QStringLiteral("1"), 'D', 176);
        h.Label(QStringLiteral("ppLabelFormas1"), QStringLiteral("Através das formas de pagamento:"), 0, 242, 8, true);
        auto* detalhe = new rpt::TBand(r.get(), rpt::rbDetail);
        detalhe->SetName(QStringLiteral("ppDetailBand4"));
        detalhe->Height = 14;
        rpt::TBandBuilder d(r.get(), detalhe);
        auto* formas = d.Add<rpt::TMemo>(QStringLiteral("ppMemoFormas1"), 0, 0, 700, 14);
        formas->Font.setPointSize(7);
        rpt::TBand* rodape = g->Footer();
        rodape->SetName(QStringLiteral("ppGroupFooterBand2"));
        rodape->Height = 180;
        rpt::TBandBuilder f(r.get(), rodape);
        f.Label(QStringLiteral("ppLabelFechamento1"), QString::fromUtf8(TextoQuitacao), 0, 10, 8);
        m.Assinatura(f, QStringLiteral("1"), 34, false);
        // Header and detail callbacks share this list and flag after this method has returned,
        // hence the shared pointers.
        auto lista = std::make_shared<QStringList>();
        auto listou = std::make_shared<bool>(false);
        // The header prints before its detail rows, so it reads the history, loads the list for
        // them and clears the flag for the new payee.
        cabecalho->BeforePrint = [this, valor, texto, formas, detalhe, lista, listou, m, reais](rpt::TBand&, bool&) mutable {
            const THistorico hist = LeHistorico(Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
            valor->SetCaption(reais + core::FormatFloat(QLatin1String(Dinheiro), v_valor_titulo));
            texto->Lines = m.Declaracao(Firma(*this), v_valor_titulo, hist.referente, false);
            *lista = hist.formas;
            *listou = false;
            formas->Lines = hist.formas;
            // One line of 14 per form of payment, with at least one line: three forms make 42. The
            // band gets the same height, so the footer follows directly below.
            formas->Height = 14.0 * double(std::max<qsizetype>(1, hist.formas.size()));
            detalhe->Height = formas->Height;
        };
        // Every form of payment of the payee once, under the header.
        detalhe->BeforePrint = [lista, listou](rpt::TBand&, bool& imprime) {
            // A payee can have more than one row in Q_Recibo, such as settled and open titles, and
            // each would repeat the whole list. Just the first prints, and none does when the list
            // is empty.
            imprime = !*listou && !lista->isEmpty();
            *listou = true;
        };
        return r;
    }

    // Layout A: one receipt per title number.
    r->SetName(QStringLiteral("ppReport4"));
    r->SetDataSet(Q_Recibo_layoutA);
    auto* g = new rpt::TGroup(r.get());
    g->BreakField = QStringLiteral("NUMERO_TITULO");
    rpt::TBand* cabecalho = g->Header();
    cabecalho->SetName(QStringLiteral("ppGroupHeaderBand4"));
    cabecalho->Height = 420;
    g->Footer()->Height = 0;
    auto* detalhe = new rpt::TBand(r.get(), rpt::rbDetail);
    // The whole receipt sits in the group header, so the rows themselves take no space on paper.
    detalhe->Height = 0;
    rpt::TBandBuilder b(r.get(), cabecalho);
    if (Logo())
        b.Add<rpt::TImage>(QStringLiteral("ppImageLogo1"), 0, 0, 100, 44)->Picture = *Logo();
    b.Label(QStringLiteral("ppLabelRecibo"), QStringLiteral("R E C I B O"), 280, 10, 16, true);
    struct Valor {
        const char* rotulo;
        const char* campo;
    };
    // Four amounts, 16 apart, from 60 to 108, each right-justified so that the decimals line up.
    double y = 60;
    for (const Valor& v : {Valor{"VALOR.....................", "VALOR"}, Valor{"ACRÉSCIMOS..........", "ACRESCIMOS"},
                           Valor{"DESCONTOS...........", "DESCONTOS"}, Valor{"LÍQUIDO...................", "VALOR_LIQUIDO"}}) {
        b.Label(QStringLiteral("ppLabel") + QLatin1String(v.campo), QString::fromUtf8(v.rotulo), 430, y, 8, true);
        b.Label(QStringLiteral("ppLabelRS") + QLatin1String(v.campo), QStringLiteral("R$"), 560, y, 8);
        b.DBText(QStringLiteral("ppDB") + QLatin1String(v.campo), QLatin1String(v.campo), 580, y, 110, 14, 8, false,
                 rpt::taRightJustify);
        y += 16;
    }
    b.DBText(QStringLiteral("ppDBRECEBEMOS_DE"), QStringLiteral("RECEBEMOS_DE"), 0, 140, 700, 14, 9, true);
    b.Label(QStringLiteral("ppLabelImportancia"), QStringLiteral("A Importância de :"), 0, 160, 8, true);
    rpt::TLabel* extenso = b.Label(QStringLiteral("ppLabelExtenso"), QString(), 100, 160, 8);
    b.Label(QStringLiteral("ppLabelReferente"), QStringLiteral("Referente a:"), 0, 180, 8, true);
    b.DBText(QStringLiteral("ppDBNUMERO_TITULO"), QStringLiteral("NUMERO_TITULO"), 100, 180, 300, 14, 8);
    y = 210;
    for (const auto& [rotulo, campo] : {std::pair{"BANCO", "CODIGO_BANCO"}, {"AGENCIA", "AGENCIA"}, {"C/ CORRENTE", "CONTA"}}) {
        b.Label(QStringLiteral("ppLabel") + QLatin1String(campo), QLatin1String(rotulo), 0, y, 8, true);
        b.DBText(QStringLiteral("ppDB") + QLatin1String(campo), QLatin1String(campo), 100, y, 200, 14, 8);
        y += 14;
    }
    y += 10;
    for (const auto& [rotulo, campo] : {std::pair{"", "RAZAO_SOCIAL_FORNECEDOR"}, {"", "ENDERECO_FORNECEDOR"},
                                        {"", "CIDADE_FORNECEDOR"}, {"", "UF_FORNECEDOR"}, {"CNPJ/CPF:", "CGC"},
                                        {"FONE:", "TELEFONE_FORNECEDOR"}}) {
        // The payee's name and address lines have an empty caption, so they get no label but keep
        // the same left edge as the labelled values.
        if (*rotulo)
            b.Label(QStringLiteral("ppLabel") + QLatin1String(campo), QLatin1String(rotulo), 0, y, 8, true);
        b.DBText(QStringLiteral("ppDB") + QLatin1String(campo), QLatin1String(campo), 100, y, 500, 14, 8);
        y += 14;
    }
    // `y` is 346 here, which puts the date at 356 and the signature line at 396, inside the
    // header's height of 420. More lines above need a taller header.
    b.DBText(QStringLiteral("ppDBDATA_VENCIMENTO_DESC"), QStringLiteral("DATA_VENCIMENTO_DESC"), 300, y + 10, 400, 14, 8);
    b.Add<rpt::TShape>(QStringLiteral("ppLineAssinatura"), 400, y + 50, 300, 4);
    cabecalho->BeforePrint = [this, extenso](rpt::TBand&, bool&) {
        // Spells out VALOR, the title's value before charges and discounts, and not the net value
        // printed in the last line of figures.
        extenso->SetCaption(Extenso1(Q_Recibo_layoutA->FieldByName(QStringLiteral("VALOR"))->AsFloat()));
    };
    return r;
}
