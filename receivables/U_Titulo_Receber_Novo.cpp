/*
 * Lists receivable titles from an Oracle database in a banded grid and lets the user filter, sort,
 * mark, edit and issue boletos for them. One long statement is assembled once with its optional
 * conditions commented out; on opening, Q_Titulo_ReceberBeforeOpen switches on the blocks wanted,
 * writes the operator and the ORDER BY into the text and binds the values. A search therefore
 * first restores sql_anterior, then sets the parameters, then opens. Editing is handed to a detail
 * window that works on this window's query. The boleto run visits the marked rows by bookmark,
 * stores its refusals as inconsistencies and ends by reopening the query.
 */
#include "receivables/U_Titulo_Receber_Novo.h"

#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/RxControls.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "receivables/U_Titulo_Receber_Inconsistencias.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"

#include <QGuiApplication>
#include <QRegularExpression>

TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo = nullptr;

using namespace U_NORIX;

namespace {

// The optional criteria, each on one line; blocks 00 to 20 hold "==" for the operator chosen.
QString CriteriosReceber()
{
    const auto bloco = [](const char* nome, const QString& condicao) {
        return QStringLiteral("   /*CRITERIO-") + QLatin1String(nome) + QStringLiteral("(R) ") + condicao
               + QStringLiteral(" CRITERIO-") + QLatin1String(nome) + QStringLiteral("(R)*/\n");
    };
    // Subquery from a title through its orders, containers and invoices to the sales orders; %1 is
    // the order column gathered. WM_CONCAT returns the distinct values as one comma-separated
    // text, cut here to 100 characters, so blocks 17 to 19 compare the whole list. A title with
    // the references A1 and B2 compares as "A1,B2": "=" with A1 does not match it.
    const QString referencia = QStringLiteral(
        "(SELECT SUBSTR(WM_CONCAT(DISTINCT OVR.%1), 1, 100) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RTR "
        "JOIN NORIX_VEN.CONTAINER CNR ON CNR.SEQUENCIAL_PEDIDO=RTR.SEQUENCIAL_PEDIDO "
        "JOIN NORIX_VEN.INVOICE IVR ON IVR.ID_INVOICE=CNR.ID_INVOICE "
        "JOIN NORIX_VEN.ORDEM_VENDA OVR ON OVR.ID_ORDEM_VENDA=IVR.ID_ORDEM_VENDA "
        "WHERE RTR.SEQUENCIAL_TITULO_RECEBER=T.SEQUENCIAL_TITULO_RECEBER)");
    QString s;
    // The lettered blocks carry their own fixed operators. A to D and F are combined by
    // Q_Titulo_ReceberBeforeOpen from the three status parameters; E is added when a company is
    // chosen. The aliases T, ET, C, NS, R and EP used from here on are those of the FROM clause in
    // Titulos, so the blocks are valid only inside that statement.
    s += bloco("A", QStringLiteral("AND T.DATA_BAIXA IS NULL"));
    s += bloco("B", QStringLiteral("AND T.DATA_VENCIMENTO >= ::HOJE"));
    s += bloco("C", QStringLiteral("AND T.DATA_VENCIMENTO < ::HOJE"));
    // Amounts to "has a settlement date": a null DATA_BAIXA fails the comparison, and the year
    // 1500 lies below real dates. Block F relies on the same test.
    s += bloco("D", QStringLiteral("AND T.DATA_BAIXA > TO_DATE('01/01/1500', 'DD/MM/YYYY')"));
    s += bloco("F", QStringLiteral("AND (T.DATA_VENCIMENTO >= ::HOJE OR T.DATA_BAIXA > TO_DATE('01/01/1500', 'DD/MM/YYYY'))"));
    s += bloco("E", QStringLiteral("AND T.CODIGO_EMPRESA = ::EMPRESA"));
    // The two digits are the field's position in CamposPesquisa, and the name after "::" is that
    // entry's parametro, by which AplicaPesquisa binds the value. " == ", with its spaces, is a
    // placeholder and not an Oracle operator, so a block switched on must have it replaced before
    // the statement runs.
    s += bloco("00", QStringLiteral("AND T.NUMERO_TITULO == ::NUMERO_TITULO"));
    s += bloco("01", QStringLiteral("AND T.SEQUENCIAL_TITULO_RECEBER == ::CHAVE"));
    s += bloco("02", QStringLiteral("AND ET.CODIGO_ESPECIE == ::CODIGO_ESPECIE"));
    s += bloco("03", QStringLiteral("AND T.NUMERO_TITULO_BANCO == ::NUMERO_TITULO_BANCO"));
    s += bloco("04", QStringLiteral("AND C.RAZAO_SOCIAL == ::FAVORECIDO"));
    s += bloco("05", QStringLiteral("AND C.NOME_FANTAZIA == ::NOME_FANTAZIA"));
    s += bloco("06", QStringLiteral("AND NS.NOTA_SAIDA == ::NOTA_SAIDA"));
    // TRUNC drops the time of day, so "=" with a date finds a title stamped at any hour of that
    // day. The other date blocks do the same.
    s += bloco("07", QStringLiteral("AND TRUNC(T.DATA_EMISSAO) == ::DATA_EMISSAO"));
    s += bloco("08", QStringLiteral("AND TRUNC(T.DATA_VENCIMENTO) == ::DATA_VENCIMENTO"));
    s += bloco("09", QStringLiteral("AND TRUNC(T.DATA_VENCIMENTO_ORIGINAL) == ::DATA_VENCIMENTO_ORIGINAL"));
    s += bloco("10", QStringLiteral("AND TRUNC(T.DATA_BAIXA) == ::DATA_BAIXA"));
    s += bloco("11", QStringLiteral("AND T.VALOR == ::VALOR"));
    s += bloco("12", QStringLiteral("AND R.RAZAO_SOCIAL == ::AGENTE"));
    s += bloco("13", QStringLiteral("AND EP.DESCRICAO == ::EMPENHO"));
    s += bloco("14", QStringLiteral("AND T.SEQUENCIAL_BORDERO == ::BORDERO"));
    s += bloco("15", QStringLiteral("AND T.CODIGO_CLIENTE == ::CODIGO_CLIENTE"));
    // The subquery is written out here because a WHERE clause cannot name a column computed in the
    // outer SELECT. Its inner "=" signs have no spaces around them, so " == " near the end remains
    // the one place where the operator goes.
    s += bloco("16", QStringLiteral("AND (SELECT SUBSTR(WM_CONCAT(DISTINCT IVN.NUMERO), 1, 100) FROM "
                                    "NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RTN JOIN NORIX_VEN.CONTAINER CNN ON "
                                    "CNN.SEQUENCIAL_PEDIDO=RTN.SEQUENCIAL_PEDIDO JOIN NORIX_VEN.INVOICE IVN ON "
                                    "IVN.ID_INVOICE=CNN.ID_INVOICE WHERE RTN.SEQUENCIAL_TITULO_RECEBER="
                                    "T.SEQUENCIAL_TITULO_RECEBER) == ::NUMERO_INVOICE"));
    s += bloco("17", referencia.arg(QStringLiteral("ID_ORDEM_VENDA")).prepend(QStringLiteral("AND "))
                         + QStringLiteral(" == ::NUMERO_ORDEM_VENDA"));
    s += bloco("18", referencia.arg(QStringLiteral("NUMERO_REFERENCIA_FRIGORIFICO")).prepend(QStringLiteral("AND "))
                         + QStringLiteral(" == ::NUMERO_REFERENCIA_FRIGORIFICO"));
    s += bloco("19", referencia.arg(QStringLiteral("NUMERO_REFERENCIA_CLIENTE")).prepend(QStringLiteral("AND "))
                         + QStringLiteral(" == ::NUMERO_REFERENCIA_CLIENTE"));
    // Same rule as the GERADO column in ColunasDerivadas: "Sim" needs no inconsistency and at
    // least one boleto. The two must change together, or the search would disagree with what the
    // grid shows. The result is one of two exact words, which is why Word_SearchExit brings the
    // user's text to the same spelling.
    s += bloco("20", QStringLiteral("AND DECODE((SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEB_INCONSISTENCIA IG WHERE "
                                    "IG.SEQUENCIAL_TITULO_RECEBER=T.SEQUENCIAL_TITULO_RECEBER), 0, DECODE((SELECT "
                                    "COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO BG WHERE BG.SEQUENCIAL_TITULO_RECEBER"
                                    "=T.SEQUENCIAL_TITULO_RECEBER), 0, 'Não', 'Sim'), 'Não') == ::GERADO"));
    // Has no " == ": the operator is fixed, both limits are included, and AplicaPesquisa binds the
    // two dates from the period panel.
    s += bloco("21", QStringLiteral("AND TRUNC(T.DATA_VENCIMENTO) BETWEEN ::DATA_INICIAL AND ::DATA_FINAL"));
    return s;
}

// A column name and the SQL that computes it. The name serves both as the alias in the SELECT and
// as the key by which AplicaOrdenacao finds the expression to sort by.
struct ColunaDerivada {
    QString nome;
    QString expressao;
};

// The columns the server computes for a title (its functions and the subqueries on its other
// tables), over the title's own columns only. The query computes them for the rows read, after
// the sort: a sort by one of them sorts by its expression.
const std::vector<ColunaDerivada>& ColunasDerivadas()
{
    // Built on first use and kept, since both the statement and each sort read it. The expressions
    // refer to the title as T and to its own columns only, because they are placed at two levels:
    // in the outer SELECT and in the ORDER BY of the key query, where T is a different inline view
    // with the same columns.
    static const std::vector<ColunaDerivada> colunas = [] {
        // Foreign currency: neither the national one nor the two foreign ones summarised.
        const QString nacional = QStringLiteral("(SELECT MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX)");
        // NVL to -1 keeps nulls out of the list. With a null among its values NOT IN is never
        // true, so one currency left unset in the configuration would make this test fail for
        // every title.
        const QString outra = QStringLiteral(
            "T.CODIGO_INDICE NOT IN (SELECT NVL(MOEDA_NACIONAL, -1) FROM NORIX.CONFIG_NORIX UNION ALL SELECT "
            "NVL(MOEDA_ESTRANGEIRA1, -1) FROM NORIX.CONFIG_NORIX UNION ALL SELECT NVL(MOEDA_ESTRANGEIRA2, -1) FROM "
            "NORIX.CONFIG_NORIX)");
        // The title's index at the query's day, HOJE, which Q_Titulo_ReceberBeforeOpen binds from
        // the server's date. The next expression takes the same function at the day of issue.
        const QString hoje = QStringLiteral("NORIX_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE)");
        const QString emissao = QStringLiteral("NORIX_FIN.VALOR_INDICE(T.CODIGO_INDICE, T.DATA_EMISSAO)");
        const QString liquidado = QStringLiteral(
            "ROUND(NORIX_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE, T.CODIGO_INDICE), 2)");
        // The conversion rate: for titles of origin 'F' the rate stored at invoicing, or the issue
        // day's when none is stored; for other origins the issue day's rate directly.
        const QString taxa = QStringLiteral("DECODE(T.ORIGEM, 'F', NVL(T.VALOR_CAMBIO_FATURAMENTO, %1), %1)").arg(emissao);
        const QString estrangeira = QStringLiteral("T.CODIGO_INDICE <> %1").arg(nacional);
        // True when a gain or loss is recorded in an index other than the title's own. A null
        // index on either side makes the comparison unknown, and the CASE then moves on to its
        // next branch.
        const QString lucroPerda = QStringLiteral(
            "NVL(T.VALOR_LUCRO_PERDA, 0) <> 0 AND T.CODIGO_INDICE_LUCRO_PERDA <> T.CODIGO_INDICE");
        const QString valorLucroPerda = QStringLiteral(
            "NORIX_FIN.VALOR_TITULO_LUCRO_PERDA(T.SEQUENCIAL_TITULO_RECEBER, NVL(T.DATA_BAIXA, :HOJE))");
        const QString atualizado =
            QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE)");
        const QString aberto = QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE)");
        // A divisor that is neither null nor zero. The issue day's rate comes first and today's
        // replaces it only when it is null; a result of 0 becomes 1. With an issue rate of null
        // and 5 today the divisor is 5; with an issue rate of 0 it is 1, not today's 5.
        const QString taxaDolar = QStringLiteral("NVL(NULLIF(NVL(%1, %2), 0), 1)").arg(emissao, hoje);
        const QString inconsistencias = QStringLiteral(
            "(SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEB_INCONSISTENCIA TI WHERE TI.SEQUENCIAL_TITULO_RECEBER = "
            "T.SEQUENCIAL_TITULO_RECEBER)");
        const QString boletos = QStringLiteral(
            "(SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO TB WHERE TB.SEQUENCIAL_TITULO_RECEBER = "
            "T.SEQUENCIAL_TITULO_RECEBER)");
        // Unlike the search blocks, this joins the sales order with LEFT JOIN, so an invoice
        // without an order still yields its number in NUMERO_INVOICE.
        const auto referencia = [](const char* coluna) {
            return QStringLiteral(
                       "(SELECT SUBSTR(WM_CONCAT(DISTINCT %1), 1, 100) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT "
                       "JOIN NORIX_VEN.CONTAINER CN ON CN.SEQUENCIAL_PEDIDO = RT.SEQUENCIAL_PEDIDO "
                       "JOIN NORIX_VEN.INVOICE IV ON IV.ID_INVOICE = CN.ID_INVOICE "
                       "LEFT JOIN NORIX_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IV.ID_ORDEM_VENDA "
                       "WHERE RT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)")
                .arg(QLatin1String(coluna));
        };
        // In the CASE expressions the first true branch wins, so a recorded gain or loss takes
        // precedence over currency conversion. For a currency outside the three configured ones
        // the balance is worked out here instead of by the server's package: a title of 1000 with
        // 400 settled and a rate of 2 shows 1200 as updated and open value, and 600 in the dollar
        // columns. COTACAO_HOJE falls back to the day before when today's rate is null or 0.
        return std::vector<ColunaDerivada>{
            {QStringLiteral("NUMERO_INVOICE"), referencia("IV.NUMERO")},
            {QStringLiteral("NUMERO_ORDEM_VENDA"), referencia("OV.ID_ORDEM_VENDA")},
            {QStringLiteral("NUMERO_REFERENCIA_FRIGORIFICO"), referencia("OV.NUMERO_REFERENCIA_FRIGORIFICO")},
            {QStringLiteral("NUMERO_REFERENCIA_CLIENTE"), referencia("OV.NUMERO_REFERENCIA_CLIENTE")},
            {QStringLiteral("VALOR_CANCELADO"),
             QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE)")},
            {QStringLiteral("VALOR_RECEBIDO_GRID"), liquidado},
            {QStringLiteral("VALOR_CONVERTIDO"),
             QStringLiteral("CASE WHEN %1 THEN %2 WHEN %3 THEN T.VALOR * NVL(%4, 1) ELSE T.VALOR END")
                 .arg(lucroPerda, valorLucroPerda, estrangeira, taxa)},
            {QStringLiteral("VALOR_TOTAL_CONVERTIDO"),
             QStringLiteral("CASE WHEN %1 THEN %2 ELSE T.VALOR END").arg(lucroPerda, valorLucroPerda)},
            {QStringLiteral("VALOR_ATUALIZADO"),
             QStringLiteral("CASE WHEN %1 THEN (T.VALOR - %2) * NVL(%3, 1) ELSE %4 END").arg(outra, liquidado, hoje, atualizado)},
            {QStringLiteral("VALOR_ABERTO"),
             QStringLiteral("CASE WHEN %1 THEN (T.VALOR - %2) * NVL(%3, 1) ELSE %4 END").arg(outra, liquidado, hoje, aberto)},
            {QStringLiteral("VALOR_ATUALIZADO_DOLAR"),
             QStringLiteral("CASE WHEN %1 THEN T.VALOR - %2 ELSE %3 / %4 END").arg(outra, liquidado, atualizado, taxaDolar)},
            {QStringLiteral("VALOR_ABERTO_DOLAR"),
             QStringLiteral("CASE WHEN %1 THEN T.VALOR - %2 ELSE %3 / %4 END").arg(outra, liquidado, aberto, taxaDolar)},
            {QStringLiteral("COTACAO_DIA"), QStringLiteral("TO_CHAR(:HOJE, 'DD/MM/YYYY') || ' - ' || TO_CHAR(%1, 'FM9990D00000')").arg(hoje)},
            {QStringLiteral("COTACAO_EMISSAO"),
             QStringLiteral("TO_CHAR(T.DATA_EMISSAO, 'DD/MM/YYYY') || ' - ' || TO_CHAR(%1, 'FM9990D00000')").arg(emissao)},
            {QStringLiteral("VALOR_CAMBIO"), taxa},
            {QStringLiteral("COTACAO_HOJE"),
             QStringLiteral("NVL(NULLIF(%1, 0), NORIX_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE - 1))").arg(hoje)},
            {QStringLiteral("GERADO"), QStringLiteral("CASE WHEN %1 = 0 AND %2 > 0 THEN 'Sim' ELSE 'Não' END").arg(inconsistencias, boletos)},
            {QStringLiteral("QTDE_INCONSISTENCIAS"), inconsistencias},
            {QStringLiteral("QTDE_BOLETOS"), boletos},
        };
    }();
    return colunas;
}

// The titles with their stored and joined columns; with `filtrados`, only those the user may see
// and the criterion blocks.
QString Titulos(bool filtrados)
{
    // Used twice by ConsultaTituloReceber: with the restrictions to pick the keys, and without
    // them to read the columns back for those keys. CHAVE, the alias of the title's sequence
    // number, links the two. CHECK is quoted because it is a reserved word in Oracle; as a
    // constant 0 it makes every row start unmarked.
    QString sql;
    sql += QStringLiteral("SELECT 0 \"CHECK\", T.SEQUENCIAL_TITULO_RECEBER CHAVE, T.*,\n");
    // The joins to company, EMPENHO and ESPECIE_TITULO are inner, so a title lacking one of them
    // is not listed; the others are outer and leave nulls. The entry note is picked with MIN so
    // that several returns for one exit note do not repeat the title. ABERTO, VENCIDO and
    // LIQUIDADO appear only as selected values here: no condition compares them, and they serve to
    // carry the status choice to Q_Titulo_ReceberBeforeOpen.
    sql += QStringLiteral(
        "       EM.RAZAO_SOCIAL EMITENTE, ET.CODIGO_ESPECIE,\n"
        "       SUBSTR(NVL(C.RAZAO_SOCIAL, EP.DESCRICAO), 1, 40) DESCRICAO_TITULO,\n"
        "       SUBSTR(NVL(C.RAZAO_SOCIAL, EP.DESCRICAO), 1, 40) FAVORECIDO,\n"
        "       C.NOME_FANTAZIA NOME_FANTASIA_CLIENTE, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.ID_ENTIDADE,\n"
        "       CE.NOME_FANTAZIA NOME_FANTASIA_CEDENTE, CE.RAZAO_SOCIAL RAZAO_SOCIAL_CEDENTE,\n"
        "       (SELECT CI.NOME FROM NORIX_FIN.CEP CP JOIN NORIX_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CP.CODIGO_CIDADE "
        "WHERE CP.CEP = C.CEP) CIDADE_CLIENTE,\n"
        "       R.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE, EP.DESCRICAO DESCRICAO_EMPENHO,\n"
        "       EL.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_ORIGEM, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
        "       EC.TIPO TIPO_COBRANCA, ET.DESCRICAO DESCRICAO_ESPECIE_TITULO, I.DESCRICAO DESCRICAO_INDICE,\n"
        "       I.MASCARA, I.CIFRA, EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA, OC.DESCRICAO DESCRICAO_OBJETO_CUSTO,\n"
        "       CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE, CCR.NUMERO_CONTA NUMERO_CONTA_CORRES,\n"
        "       CCR.NOME NOME_CONTA_CORRES, B.NOME NOME_BANCO, BR.NOME NOME_BANCO_CORRESPONDENTE,\n"
        "       NS.NOTA_SAIDA, NS.ESPECIE ESPECIE_NOTA, NS.SERIE SERIE_NOTA,\n"
        "       NE.NOTA_ENTRADA, NE.ESPECIE, NE.SERIE,\n"
        "       NVL(T.VALOR, 0) - NVL(T.VALOR_RECEBIDO, 0) VALOR_LIQUIDO,\n"
        "       (SELECT IN2.CIFRA FROM NORIX_FIN.INDICE IN2 WHERE IN2.CODIGO_INDICE = "
        "(SELECT MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX)) CIFRA_MOEDA_NACIONAL,\n"
        "       DECODE(T.SITUACAO_APROVACAO, 'P', 'Pendente', 'N', 'Aguardando Aprovação', 'R', 'Reprovado', "
        "'Aprovado') DESCRICAO_SITUACAO_APROVACAO,\n"
        "       NVL(T.SITUACAO_APROVACAO, 'A') SITUACAO_APROVA,\n"
        "       CASE WHEN T.SITUACAO_APROVACAO IS NULL THEN T.DATA_CRIACAO WHEN T.SITUACAO_APROVACAO = 'P' "
        "THEN NULL ELSE T.DATA_APROVACAO END DATA_APROVA,\n"
        "       CASE WHEN T.SITUACAO_APROVACAO IS NULL THEN T.USUARIO_CRIACAO WHEN T.SITUACAO_APROVACAO = 'P' "
        "THEN NULL ELSE T.USUARIO_APROVACAO END USUARIO_APROVA,\n"
        "       NVL(T.RETORNADO_CARTEIRA_COBRANCA, 0) RETORNADO_CARTEIRA_COBRANC,\n"
        "       E.CGC EMPRESA_CNPJ, E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL,\n"
        "       E.ENDERECO || ', ' || E.NUMERO EMPRESA_ENDERECO, E.CEP EMPRESA_CEP, E.UF EMPRESA_UF,\n"
        "       E.CIDADE EMPRESA_CIDADE, C.CGC CLIENTE_CNPJ,\n"
        "       :ABERTO P_ABERTO, :VENCIDO P_VENCIDO, :LIQUIDADO P_LIQUIDADO, :CHAVE P_CHAVE, :EMPRESA P_EMPRESA,\n"
        "       :USUARIO P_USUARIO\n"
        "  FROM NORIX_FIN.TITULO_RECEBER T\n"
        "  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  JOIN NORIX_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n"
        "  JOIN NORIX_GER.EMPENHO EP ON EP.CODIGO_EMPENHO = T.CODIGO_EMPENHO\n"
        "  JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  LEFT JOIN NORIX_FIN.CLIENTE EM ON EM.CODIGO_CLIENTE = T.CODIGO_CLIENTE_EMITENTE\n"
        "  LEFT JOIN NORIX_FIN.CLIENTE CE ON CE.CODIGO_CLIENTE = T.CODIGO_CEDENTE\n"
        "  LEFT JOIN NORIX_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE\n"
        "  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
        "  LEFT JOIN NORIX_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
        "  LEFT JOIN NORIX_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = T.CODIGO_OBJETO_CUSTO\n"
        "  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE\n"
        "  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CCR ON CCR.SEQUENCIAL_CONTA_CORRENTE = T.SEQ_CONTA_CORRESPONDENTE\n"
        "  LEFT JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
        "  LEFT JOIN NORIX_FIN.BANCO BR ON BR.CODIGO_BANCO = T.BANCO_CORRESPONDENTE\n"
        "  LEFT JOIN NORIX_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA\n"
        "  LEFT JOIN NORIX_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = (SELECT MIN(END1.SEQUENCIAL_NOTA_ENTRADA) "
        "FROM NORIX_MAT.NOTA_DEVOLUCAO ND1 JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO END1 ON END1.ID_NOTA_DEVOLUCAO = "
        "ND1.ID_NOTA_DEVOLUCAO WHERE ND1.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA)\n");
    // The unrestricted form ends before the WHERE. It may be joined only to keys that have already
    // passed the filters below, otherwise titles the user may not see would be listed.
    if (!filtrados)
        return sql;
    // These conditions hold whatever the search: company, visibility and the empty-list key. As
    // they stand in the WHERE clause itself, each later block can begin with AND and be switched
    // on or off independently.
    sql += QStringLiteral(
        " WHERE T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM NORIX.EMPRESAS_PERMITIDAS)\n"
        // Users who may not see others' titles see their own, whoever opens the query: the rule
        // rests on the session's user, not on a parameter.
        // The user's right first: it is one look-up for the whole query.
        "   AND (EXISTS (SELECT 1 FROM NORIX_RH.FUNCIONARIO FU WHERE FU.USERNAME = TRIM(USER) AND "
        "NVL(FU.VISUALIZAR_TITULO_RECEBER, 0) <> 0) OR T.USUARIO_CRIACAO = TRIM(USER))\n"
        // A key of -1 asks for an empty list.
        "   AND (:CHAVE <> -1)\n");
    sql += CriteriosReceber();
    return sql;
}

// The titles the user may see, filtered, are sorted by their keys alone (the marker's line, K)
// and read back by key in that order with their columns and the derived ones: only the rows read
// pay for the derived columns, and the sort moves keys, not rows.
QString ConsultaTituloReceber()
{
    // The outer T is the full title joined to K, the ordered keys, and the derived columns are
    // computed against it.
    QString sql = QStringLiteral("SELECT /*PRG #4049*/ T.*,\n");
    const auto& derivadas = ColunasDerivadas();
    // Appends each derived column as "expression NAME", with a comma after every one but the last,
    // which is followed directly by FROM.
    for (size_t i = 0; i < derivadas.size(); ++i)
        sql += QStringLiteral("       %1 %2%3\n").arg(derivadas[i].expressao, derivadas[i].nome,
                                                     i + 1 < derivadas.size() ? QStringLiteral(",") : QString());
    // The marker stands alone on its line because AplicaOrdenacao replaces everything from it to
    // the end of that line. It sits inside the key query, after the filtered titles, so the sort
    // works at that level.
    sql += QStringLiteral("  FROM (SELECT T.CHAVE FROM (\n") + Titulos(true) + QStringLiteral(") T\n/*ORDENACAO*/\n) K\n");
    sql += QStringLiteral("  JOIN (\n") + Titulos(false) + QStringLiteral(") T ON T.CHAVE = K.CHAVE");
    return sql;
}

// One entry of the search field list: the caption in UTF-8, the statement's parameter, and how the
// typed text is converted. Numero and Data reject text that does not convert, NumeroOuZero takes
// it as 0, and Texto goes through the case and operator treatment in AplicaPesquisa.
struct CampoPesquisa {
    const char* rotulo;
    const char* parametro;
    enum Tipo { Texto, Numero, NumeroOuZero, Data } tipo;
};
// The order is a contract: an entry's position is its index in ComboBox1 and also the number of
// its CRITERIO block. "Valor" is entry 11 and uses CRITERIO-11. An entry inserted in the middle
// would shift the blocks, the two constants below and the positions tested in ComboBox1Change. The
// last entry has no parameter name because the period binds two dates on its own path.
const CampoPesquisa CamposPesquisa[] = {
    {"Numero Titulo", "NUMERO_TITULO", CampoPesquisa::Texto},
    {"Chave", "CHAVE", CampoPesquisa::Numero},
    {"Codigo Especie", "CODIGO_ESPECIE", CampoPesquisa::Texto},
    {"Numero Titulo Banco", "NUMERO_TITULO_BANCO", CampoPesquisa::Texto},
    {"Favorecido", "FAVORECIDO", CampoPesquisa::Texto},
    {"Nome Fantasia Cliente", "NOME_FANTAZIA", CampoPesquisa::Texto},
    {"Nota Saida", "NOTA_SAIDA", CampoPesquisa::Numero},
    {"Data Emissao", "DATA_EMISSAO", CampoPesquisa::Data},
    {"Data Vencimento", "DATA_VENCIMENTO", CampoPesquisa::Data},
    {"Vencimento Original", "DATA_VENCIMENTO_ORIGINAL", CampoPesquisa::Data},
    {"Data Baixa", "DATA_BAIXA", CampoPesquisa::Data},
    {"Valor", "VALOR", CampoPesquisa::Numero},
    {"Agente", "AGENTE", CampoPesquisa::Texto},
    {"Conta Contabil - Empenho", "EMPENHO", CampoPesquisa::Texto},
    {"Borderô", "BORDERO", CampoPesquisa::NumeroOuZero},
    {"Código Cliente", "CODIGO_CLIENTE", CampoPesquisa::Texto},
    {"Invoice", "NUMERO_INVOICE", CampoPesquisa::Texto},
    {"No. Ordem Venda", "NUMERO_ORDEM_VENDA", CampoPesquisa::NumeroOuZero},
    {"No. Referência Frigorífico", "NUMERO_REFERENCIA_FRIGORIFICO", CampoPesquisa::Texto},
    {"No. Referência Cliente", "NUMERO_REFERENCIA_CLIENTE", CampoPesquisa::Texto},
    {"Boleto Gerado", "GERADO", CampoPesquisa::Texto},
    {"Data Vencimento (Período)", nullptr, CampoPesquisa::Data},
};
// Also the highest block number, so it ends the loop that lists the blocks to switch off. Both
// constants must follow the positions in CamposPesquisa.
constexpr int CampoPeriodo = 21;
constexpr int CampoGerado = 20;

// Offered for numbers and dates, where a LIKE comparison would make no sense.
const char* const Operadores = "=,<,<=,>,>=,<>";
// Contains every operator of the shorter list too, which is why AplicaPesquisa can check any
// choice against this one alone. The three words become LIKE.
const char* const OperadoresTexto = "Contendo,Iniciado,Finalizado,=,<,<=,>,>=,<>";

// Describes one visible grid column. The field name also decides which columns may be sorted, and
// the title is the plain caption to which OrdenaPorColuna adds its arrow.
struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura;
    int banda;   // 0 the title, 1 "Boleto", 2 the amounts, 3 "Ordem Venda"
};
const ColunaGrade ColunasGrade[] = {
    {"CODIGO_EMPRESA", "Empresa", 50, 0}, {"CHAVE", "Chave", 60, 0}, {"CODIGO_ESPECIE", "Esp.", 40, 0},
    {"NUMERO_TITULO", "Número", 90, 0}, {"CODIGO_CLIENTE", "Cliente", 60, 0},
    {"DESCRICAO_TITULO", "Favorecido", 200, 0}, {"CIDADE_CLIENTE", "Cidade", 110, 0},
    {"DATA_VENCIMENTO", "Vencimento", 80, 0}, {"CIFRA", "Moeda", 45, 0}, {"VALOR", "Valor", 90, 0},
    {"CHECK", "Gerar", 45, 1}, {"GERADO", "Gerado", 55, 1}, {"DESCRICAO_ESPECIE_COBRANCA", "Espécie Cobrança", 120, 1},
    {"VALOR_CANCELADO", "Valor Cancelado", 95, 2}, {"VALOR_RECEBIDO_GRID", "Valor Recebido", 95, 2},
    {"VALOR_ATUALIZADO", "Valor Atualizado", 100, 2}, {"DATA_EMISSAO", "Emissão", 80, 2},
    {"CODIGO_TIPO_BAIXA", "Tipo Baixa", 65, 2}, {"DESCRICAO_EMPENHO", "Empenho", 150, 2},
    {"DATA_BAIXA", "Liquidacao", 80, 2}, {"SEQUENCIAL_BORDERO", "Borderô", 60, 2},
    {"NUMERO_ORDEM_VENDA", "No. Ordem Venda", 100, 3},
    {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico", 150, 3},
    {"NUMERO_REFERENCIA_CLIENTE", "No. Referência Cliente", 140, 3}};

ui::TButton* BotaoMarca(core::TComponent* owner, ui::TWinControl* parent, const QString& name, const QString& caption,
                        int left)
{
    auto* b = CriaComponente<ui::TButton>(owner, parent, name);
    b->SetCaption(caption);
    b->SetBounds(left, 4, 120, 25);
    return b;
}

// The status parameters travel as the texts "S" and "N", which Q_Titulo_ReceberBeforeOpen compares
// literally.
QString SN(const ui::TCheckBox* c)
{
    return c->Checked() ? QStringLiteral("S") : QStringLiteral("N");
}

} // namespace

// Creates the controls, the query with its update statements, and the grid, and connects the
// events. No data is read here: the company list is opened in FormCreate and the titles by the
// first search in FormShow.
TF_Titulo_Receber_Novo::TF_Titulo_Receber_Novo(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Titulo_Receber_Novo"));
    SetCaption(QStringLiteral("Títulos a Receber"));
    SetClientWidth(1100);
    SetClientHeight(560);

    CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton7"));
    b_exportar = CriaBotao(this, ToolBar1, QStringLiteral("b_exportar"), QStringLiteral("E&xportar"),
                           QStringLiteral("Exporta os títulos listados"), 67, 26);
    b_exportar->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo::b_exportarClick);
    Exportar1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Exportar1"), QStringLiteral("Exportar"), QString(),
                             b_exportar);
    b_Boleto = CriaBotao(this, ToolBar1, QStringLiteral("b_Boleto"), QStringLiteral("&Boleto"),
                         QStringLiteral("Gera os boletos dos títulos marcados"), 67, 26);
    b_Boleto->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo::b_BoletoClick);
    N3->SetVisible(false);
    Permisses1->SetVisible(false);
    // The listing of the titles is this window's own report.
    B_Print->SetEnabled(true);
    // Assigned after the base class's constructor, so it replaces the handler the button may
    // already have.
    B_Novo->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo::B_NovoClick);
    OnKeyDown = [this](core::TObject* s, int& k, ui::TShiftState sh) { FormKeyDown(s, k, sh); };

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 96);
    CriaLabel(this, Panel1, QStringLiteral("Label1"), QStringLiteral("Em&presa"), 8, 6);
    Q_Empresa = CriaQueryEmpresas(this);
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);
    Combo_Empresa = CriaLookupCombo(this, Panel1, QStringLiteral("Combo_Empresa"), 8, 22, 300, nullptr, {}, DS_Empresa,
                                    QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    Combo_Empresa->OnCloseUp = ui::Method(this, &TF_Titulo_Receber_Novo::Combo_EmpresaCloseUp);
    // Created checked, so the rule in CheckStatusClick that one status stays on holds from the
    // start.
    CheckBox1 = CriaCheckBox(this, Panel1, QStringLiteral("CheckBox1"), QStringLiteral("Abertos"), 320, 24, 75, true);
    CheckBox2 = CriaCheckBox(this, Panel1, QStringLiteral("CheckBox2"), QStringLiteral("Liquidados"), 400, 24, 85);
    CheckBox3 = CriaCheckBox(this, Panel1, QStringLiteral("CheckBox3"), QStringLiteral("Vencidos"), 490, 24, 80);
    for (ui::TCheckBox* c : {CheckBox1, CheckBox2, CheckBox3})
        c->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo::CheckStatusClick);
    CheckFiltragem = CriaCheckBox(this, Panel1, QStringLiteral("CheckFiltragem"), QStringLiteral("Opções de filtragem"),
                                  590, 24, 140);

    CriaLabel(this, Panel1, QStringLiteral("Label2"), QStringLiteral("&Campo"), 8, 50);
    ComboBox1 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox1"));
    // A drop-down list accepts no typed text, so ItemIndex can serve directly as a position in
    // CamposPesquisa.
    ComboBox1->SetStyle(ui::csDropDownList);
    ComboBox1->SetBounds(8, 66, 200, 21);
    for (const CampoPesquisa& c : CamposPesquisa)
        ComboBox1->Items()->Add(QString::fromUtf8(c.rotulo));
    ComboBox1->OnChange = ui::Method(this, &TF_Titulo_Receber_Novo::ComboBox1Change);
    CriaLabel(this, Panel1, QStringLiteral("Label3"), QStringLiteral("&Operador"), 212, 50);
    ComboBox2 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->SetStyle(ui::csDropDownList);
    ComboBox2->SetBounds(212, 66, 95, 21);
    CriaLabel(this, Panel1, QStringLiteral("Label4"), QStringLiteral("Con&teúdo"), 312, 50);
    Word_Search = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Word_Search"));
    Word_Search->SetBounds(312, 66, 230, 21);
    Word_Search->OnExit = ui::Method(this, &TF_Titulo_Receber_Novo::Word_SearchExit);
    // Occupies the same place as Word_Search. ComboBox1Change shows one and hides the other,
    // depending on whether the period field is chosen.
    Panel_Periodo = CriaComponente<ui::TPanel>(this, Panel1, QStringLiteral("Panel_Periodo"));
    Panel_Periodo->SetBounds(312, 62, 230, 28);
    Panel_Periodo->SetBevelOuter(ui::bvNone);
    Panel_Periodo->SetVisible(false);
    DataInicial = CriaDateEdit<ui::TDateEdit>(this, Panel_Periodo, QStringLiteral("DataInicial"), 0, 4, 110);
    DataFinal = CriaDateEdit<ui::TDateEdit>(this, Panel_Periodo, QStringLiteral("DataFinal"), 118, 4, 110);
    // The three radio buttons share one parent and so exclude one another. The first two ask for
    // upper or lower case; with the third chosen both flags passed by AplicaPesquisa are false.
    const auto radio = [this](const char* nome, const char* legenda, int left) {
        auto* r = CriaComponente<ui::TRadioButton>(this, Panel1, QLatin1String(nome));
        r->SetCaption(QString::fromUtf8(legenda));
        r->SetBounds(552, 67, 95, 17);
        r->SetLeft(left);
        return r;
    };
    RadioMaiuscula = radio("RadioMaiuscula", "&Maiúsculas", 552);
    RadioMaiuscula->SetChecked(true);
    RadioMinuscula = radio("RadioMinuscula", "Minúsc&ulas", 650);
    RadioIdentico = radio("RadioIdentico", "I&dêntico", 748);
    B_Pesquisa = CriaSpeedButton(this, Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("Pesquisa"), 846, 62, 90, 26);
    B_Pesquisa->SetHint(QStringLiteral("Pesquisa (F9)"));
    B_Pesquisa->SetShowHint(true);
    B_Pesquisa->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo::B_PesquisaClick);

    Q_Titulo_Receber = CriaQuery(this, QStringLiteral("Q_Titulo_Receber"), ConsultaTituloReceber());
    // The statement as the query holds it, put back before each search.
    sql_anterior = Q_Titulo_Receber->SQL.Text();
    // A Post changes the cached rows first; the statements of Upd_Titulo_Receber run when the
    // cache is applied. None of them mentions CHECK, so a mark is not a column that gets stored.
    Q_Titulo_Receber->CachedUpdates = true;
    // Zero means "no choice" for both: no company filter and no single title.
    // Q_Titulo_ReceberBeforeOpen tests for it.
    for (const char* p : {"CHAVE", "EMPRESA"})
        Q_Titulo_Receber->ParamByName(QLatin1String(p))->SetAsFloat(0);
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        Q_Titulo_Receber->ParamByName(QLatin1String(p))->SetAsString(QStringLiteral("S"));
    // Typed here without a value; the value is set at each open from the server's date.
    Q_Titulo_Receber->ParamByName(QStringLiteral("HOJE"))->DataType = db::ftDateTime;
    Upd_Titulo_Receber = new db::TUpdateSQL(this);
    Upd_Titulo_Receber->SetName(QStringLiteral("Upd_Titulo_Receber"));
    {
        // The columns of the table the window writes; MANUAL is 1 exactly for a manual title.
        static const char* const colunas[] = {
            "CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "ID_ESPECIE_COBRANCA", "CODIGO_BANCO", "SEQUENCIAL_CONTA_CORRENTE",
            "SEQ_CONTA_CORRESPONDENTE", "BANCO_CORRESPONDENTE", "SEQUENCIAL_NOTA_SAIDA", "NUMERO_TITULO",
            "CODIGO_CLIENTE", "CODIGO_CLIENTE_EMITENTE", "CODIGO_CEDENTE", "CODIGO_REPRESENTANTE", "DATA_EMISSAO",
            "DATA_VENCIMENTO", "DATA_VENCIMENTO_ORIGINAL", "DATA_DESCONTO", "VALOR", "MULTA", "MORA_DIARIA",
            "DESCONTO", "DESPESAS", "CODIGO_INDICE", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_EMPENHO",
            "CODIGO_OBJETO_CUSTO", "NUMERO_TITULO_BANCO", "ORIGEM", "SITUACAO_APROVACAO", "VALOR_FECHAMENTO_CAMBIO",
            "DATA_FECHAMENTO_CAMBIO", "OBSERVACAO", "DATA_LUCRO_PERDA", "CODIGO_INDICE_LUCRO_PERDA", "VALOR_LUCRO_PERDA"};
        // The three lists are built side by side from the same names, so column and value
        // positions in the INSERT cannot drift apart. For VALOR they receive "VALOR", ":VALOR" and
        // "VALOR = :VALOR". A column added to the array must be a field of the query, since the
        // parameters take their values from its rows.
        QStringList nomes, valores, atribuicoes;
        for (const char* c : colunas) {
            const QString nome = QLatin1String(c);
            nomes << nome;
            valores << QLatin1Char(':') + nome;
            atribuicoes << nome + QStringLiteral(" = :") + nome;
        }
        // The key comes from the row itself, not from a sequence in the statement, so it has to be
        // filled before the insert is applied. Creator and creation date are written here and left
        // out of the UPDATE, so an edit does not change the owner on whom the visibility rule in
        // Titulos depends.
        Upd_Titulo_Receber->InsertSQL.SetText(
            QStringLiteral("INSERT /*PRG #4049*/ INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, ")
            + nomes.join(QStringLiteral(", "))
            + QStringLiteral(", MANUAL, USUARIO_CRIACAO, DATA_CRIACAO)\nVALUES (:CHAVE, ") + valores.join(QStringLiteral(", "))
            + QStringLiteral(", DECODE(:ORIGEM, 'D', 1, 0), TRIM(USER), SYSDATE)"));
        // OLD_CHAVE is the key as it was read, the usual prefix of an update object for original
        // values, so the row is found by its stored key.
        Upd_Titulo_Receber->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG #4049*/ NORIX_FIN.TITULO_RECEBER SET ")
                                              + atribuicoes.join(QStringLiteral(", "))
                                              + QStringLiteral("\n WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_CHAVE"));
        Upd_Titulo_Receber->DeleteSQL.SetText(QStringLiteral(
            "DELETE /*PRG #4049*/ FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_CHAVE"));
    }
    Q_Titulo_Receber->SetUpdateObject(Upd_Titulo_Receber);
    Q_Titulo_Receber->BeforeOpen = [this](db::TDataSet& d) { Q_Titulo_ReceberBeforeOpen(d); };
    Q_Titulo_Receber->AfterOpen = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterOpen(d); };
    Q_Titulo_Receber->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterInsert(d); };
    Q_Titulo_Receber->BeforePost = [this](db::TDataSet& d) { Q_Titulo_ReceberBeforePost(d); };
    Q_Titulo_Receber->AfterPost = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterPost(d); };
    Q_Titulo_Receber->AfterEdit = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterEdit(d); };
    // Turns a failed update into the application's own exception with the database's message,
    // which leaves the update instead of choosing an action such as skipping the row.
    Q_Titulo_Receber->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    DS_Titulo_Receber = CriaFonte(this, QStringLiteral("DS_Titulo_Receber"), Q_Titulo_Receber);

    Panel_Marcas = CriaPainel(this, this, QStringLiteral("Panel_Marcas"), ui::alBottom, 34);
    b_SelecionarTodos = BotaoMarca(this, Panel_Marcas, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), 8);
    b_SelecionarTodos->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo::b_SelecionarTodosClick);
    b_DesmarcarTodos = BotaoMarca(this, Panel_Marcas, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), 134);
    b_DesmarcarTodos->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo::b_DesmarcarTodosClick);
    b_InverterSelecao = BotaoMarca(this, Panel_Marcas, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"), 260);
    b_InverterSelecao->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo::b_InverterSelecaoClick);

    cxGrid1 = CriaComponente<ui::TcxGrid>(this, this, QStringLiteral("cxGrid1"));
    cxGrid1->SetAlign(ui::alClient);
    // Created without a parent control: the view is shown through the grid level it is assigned to
    // just below.
    cxGrid1DBBandedTableView1 = CriaComponente<ui::TcxGridDBBandedTableView>(this, nullptr,
                                                                              QStringLiteral("cxGrid1DBBandedTableView1"));
    cxGrid1->AddLevel()->SetGridView(cxGrid1DBBandedTableView1);
    ui::TcxGridDBBandedTableView* v = cxGrid1DBBandedTableView1;
    v->DataController()->SetDataSource(DS_Titulo_Receber);
    v->OptionsSelection.MultiSelect = true;
    // Bands are numbered in the order they are added, and ColunaGrade::banda refers to those
    // numbers. Reordering the names would move the columns under the wrong headings.
    for (const char* banda : {"Título", "Boleto", "Valores", "Ordem Venda"})
        v->AddBand(QString::fromUtf8(banda));
    for (const ColunaGrade& c : ColunasGrade) {
        ui::TcxGridDBBandedColumn* col = v->CreateColumn();
        col->SetName(QStringLiteral("cxGrid1Col") + QLatin1String(c.campo));
        col->DataBinding()->SetFieldName(QLatin1String(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
        col->BandIndex = c.banda;
        col->Editing = false;
        // The mark is the only column the user can edit in the grid; the others were set to
        // read-only just above.
        if (qstrcmp(c.campo, "CHECK") == 0) {
            col->SetCheckBoxProperties();
            col->Editing = true;
        }
    }
    // Invisible but needed: the button test below reads QTDE_INCONSISTENCIAS through the grid's
    // record values, which are addressed by column index, so the field must have a column of its
    // own.
    for (const char* oculta : {"TIPO_COBRANCA", "QTDE_INCONSISTENCIAS", "QTDE_BOLETOS"}) {
        ui::TcxGridDBBandedColumn* col = v->CreateColumn();
        col->SetName(QStringLiteral("cxGrid1Col") + QLatin1String(oculta));
        col->DataBinding()->SetFieldName(QLatin1String(oculta));
        col->BandIndex = 1;
        col->Editing = false;
        col->SetVisible(false);
    }
    // A title the last boleto run stopped shows a button in its boleto state: its inconsistencies.
    {
        ui::TcxGridColumn* gerado = v->GetColumnByFieldName(QStringLiteral("GERADO"));
        ui::TcxButtonEditProperties* botao = gerado->SetButtonEditProperties();
        // "Não" alone is not enough, since a title without boletos and without inconsistencies
        // reads the same. The count tells the two apart, so the button appears only where there
        // are messages to show.
        botao->ShownInRecord = [v](int registro) {
            const int estado = v->GetColumnByFieldName(QStringLiteral("GERADO"))->Index();
            const int quantas = v->GetColumnByFieldName(QStringLiteral("QTDE_INCONSISTENCIAS"))->Index();
            return v->DataController()->Values(registro, estado).toString() == QStringLiteral("Não")
                   && v->DataController()->Values(registro, quantas).toInt() > 0;
        };
        botao->OnButtonClick = [this](ui::TcxGridColumn*, int) {
            // The owner object destroys the dialog when the handler ends, including when ShowModal
            // throws.
            core::Owned<TF_Titulo_Receber_Inconsistencias> janela(core::Create<TF_Titulo_Receber_Inconsistencias>(this));
            janela->ShowModal();
        };
    }
    // Text black; an open title red once overdue, else blue; the selected row white on navy.
    v->OnCustomDrawCell = [this](ui::TcxGridTableView*, ui::TCanvas* canvas, ui::TcxGridTableDataCellViewInfo* info,
                                 bool&) {
        // The selected row returns early, so the status colours below do not replace white on
        // navy.
        if (info->Selected()) {
            canvas->Brush()->SetColor(ui::clNavy);
            canvas->Font()->SetColor(ui::clWhite);
            return;
        }
        canvas->Font()->SetColor(ui::clBlack);
        const ui::TcxGridColumn* baixa = cxGrid1DBBandedTableView1->GetColumnByFieldName(QStringLiteral("DATA_BAIXA"));
        const ui::TcxGridColumn* venc = cxGrid1DBBandedTableView1->GetColumnByFieldName(QStringLiteral("DATA_VENCIMENTO"));
        // An invalid value is a null settlement date, meaning the title is open. The comparison is
        // strict: a title due today is still blue and one due yesterday is red. A title without a
        // due date counts as not overdue.
        if (!info->Value(baixa).isValid()) {
            const QVariant vencimento = info->Value(venc);
            const bool vencido = vencimento.isValid() && core::Date().value > vencimento.value<core::TDateTime>().value;
            canvas->Font()->SetColor(vencido ? ui::clRed : ui::clBlue);
        }
    };
    v->OnCellDblClick = [this](ui::TcxGridTableView*, bool& handled) {
        // Marks the double click as dealt with by this handler. Going through the button respects
        // its enabled state, so a user who may not edit cannot do so by double click either.
        handled = true;
        if (B_Altera->Enabled())
            B_Altera->Click();
    };
    // A plain click sorts by that column alone; with Ctrl held the column joins the ones already
    // sorted.
    v->OnColumnHeaderClick = [this](ui::TcxGridTableView*, ui::TcxGridColumn* coluna) {
        OrdenaPorColuna(coluna, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    };
    cxGridBandTV = v;
}

// Prepares what must exist before the first search. The company list is opened before its combo
// gets key 0, the value that stands for no company filter. Key list 33 is emptied so that
// VinculaTitulosNota, which reads it when the window is destroyed, finds only the titles of this
// window's life.
void TF_Titulo_Receber_Novo::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    F_Titulo_Receber_Novo = this;
    MainTable = Q_Titulo_Receber;
    Detalhe = core::Create<TF_Titulo_Receber_Novo_Detalhe>(this, this);
    F_Titulo_Receber_Novo_Detalhe = Detalhe;
    Q_Empresa->Open();
    Combo_Empresa->SetKeyValue(0);
    LimpaClausulaIn(33);
}

// Resets the search state and runs the first search. The sort lists are cleared before it because
// opening the query applies them.
void TF_Titulo_Receber_Novo::FormShow(core::TObject* Sender)
{
    vSelecao = false;
    Ordenacao.clear();
    OrdenacaoCxGrid.clear();
    ComboBox1->SetItemIndex(0);
    // Called by hand because setting ItemIndex from code does not raise OnChange. It fills the
    // operator list and empties the text, so the first search has no quick filter and shows what
    // the status boxes allow.
    ComboBox1Change(ComboBox1);
    // The server's day, without its time, so that the default period matches the HOJE used by the
    // query even when the workstation's clock differs.
    const core::TDateTime hoje(DataHoraServidor().dateOnly());
    DataInicial->SetDate(hoje);
    DataFinal->SetDate(hoje);
    CheckFiltragem->SetChecked(false);
    B_Pesquisa->Click();
    TF_EntryGrid2::FormShow(Sender);
    ComboBox2->SetItemIndex(0);
    consulta = false;
    CALCULO_FATURAMENTO = LeConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString();
    if (ui::TcxGridColumn* c = cxGrid1DBBandedTableView1->GetColumnByFieldName(QStringLiteral("DESCRICAO_EMPENHO")))
        c->SetCaption(plano_contas_unificado != 0 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    SetWindowState(ui::wsMaximized);
}

// Links the titles to the invoice only if the opener supplied one. The global pointers are cleared
// only when they still refer to this window and its detail, so a second instance that has taken
// them over keeps its own.
void TF_Titulo_Receber_Novo::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    if (vSeqNotaSaida > 0)
        VinculaTitulosNota();
    if (F_Titulo_Receber_Novo_Detalhe == Detalhe)
        F_Titulo_Receber_Novo_Detalhe = nullptr;
    core::FreeAndNil(Detalhe);
    if (F_Titulo_Receber_Novo == this)
        F_Titulo_Receber_Novo = nullptr;
}

// The instalments created while the window lived (key list 33) go to the caller's invoice.
void TF_Titulo_Receber_Novo::VinculaTitulosNota()
{
    // AbreQuery is used to obtain a working query; its trivial SELECT is then replaced by the
    // block that does the work.
    auto q = AbreQuery(QStringLiteral("SELECT 1 FROM DUAL"));
    q->Close();
    // Tries the UPDATE first and inserts only when it touched no row, so a title already linked to
    // the invoice is not linked twice. With keys 10 and 11 in the list and 10 already linked to
    // invoice 500, 10 gets its order number replaced and 11 gets a new row.
    q->SQL.SetText(QStringLiteral(R"(BEGIN
  FOR R IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 33) LOOP
    UPDATE NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER SET SEQUENCIAL_PEDIDO = :PEDIDO
     WHERE SEQUENCIAL_TITULO_RECEBER = R.NUMERO AND SEQUENCIAL_NOTA_SAIDA = :NOTA;
    IF SQL%ROWCOUNT = 0 THEN
      INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER,
        SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO)
      VALUES (NORIX_FIN.SQ_RELACIONAMENTO_TITULO_RECEB.NEXTVAL, R.NUMERO, :NOTA, :PEDIDO);
    END IF;
  END LOOP;
END;)"));
    // An order of 0 is stored as null. The explicit type follows because an empty value says
    // nothing about its type. On a link that already exists, a null here also clears the order it
    // had.
    q->ParamByName(QStringLiteral("PEDIDO"))->SetValue(vSeqPedido != 0 ? QVariant(vSeqPedido) : QVariant());
    q->ParamByName(QStringLiteral("PEDIDO"))->DataType = db::ftFloat;
    q->ParamByName(QStringLiteral("NOTA"))->SetAsFloat(vSeqNotaSaida);
    q->ExecSQL();
}

void TF_Titulo_Receber_Novo::FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    if (Key == ui::VK_F9) {
        // Clearing the key consumes F9, so the control with the focus does not process it as well.
        Key = 0;
        B_Pesquisa->Click();
    }
}

// Reopens with the new company at once. The status parameters keep what the last search set, so a
// status box changed since then takes effect only with the next B_PesquisaClick.
void TF_Titulo_Receber_Novo::Combo_EmpresaCloseUp(core::TObject* Sender)
{
    Q_Titulo_Receber->Close();
    Q_Titulo_Receber->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(Combo_Empresa->KeyValue().toDouble());
    Q_Titulo_Receber->Open();
}

// Adapts operators and input to the field chosen. The old text is cleared because it may not
// convert to the new field's type.
void TF_Titulo_Receber_Novo::ComboBox1Change(core::TObject* Sender)
{
    const int campo = ComboBox1->ItemIndex();
    Word_Search->SetText(QString());
    Word_Search->SetVisible(true);
    Panel_Periodo->SetVisible(false);
    // The positions in CamposPesquisa whose type is not Texto, apart from the period: key, exit
    // note, the four dates and the value (7 to 11), BORDERO and order number. A new numeric or
    // date field must be added here, or it would be offered LIKE operators.
    const bool comparacao = campo == 1 || campo == 6 || (campo >= 7 && campo <= 11) || campo == 14 || campo == 17;
    if (campo == CampoPeriodo) {
        // "Entre" is for display; the comparison itself is the BETWEEN written in block 21.
        ComboBox2->Items()->SetCommaText(QStringLiteral("Entre"));
        const core::TDateTime hoje(DataHoraServidor().dateOnly());
        DataInicial->SetDate(hoje);
        DataFinal->SetDate(hoje);
        Word_Search->SetVisible(false);
        Panel_Periodo->SetVisible(true);
    } else {
        ComboBox2->Items()->SetCommaText(QLatin1String(comparacao ? Operadores : OperadoresTexto));
    }
    ComboBox2->SetItemIndex(0);
}

// For the field "Boleto Gerado" brings "sim", "não" or "nao", in any case, to the spelling the
// statement compares with. Other text is left as typed, and other fields are not touched.
void TF_Titulo_Receber_Novo::Word_SearchExit(core::TObject* Sender)
{
    if (ComboBox1->ItemIndex() != CampoGerado)
        return;
    const QString t = Word_Search->Text().trimmed().toLower();
    if (t == QLatin1String("sim"))
        Word_Search->SetText(QStringLiteral("Sim"));
    else if (t == QStringLiteral("não") || t == QLatin1String("nao"))
        Word_Search->SetText(QStringLiteral("Não"));
}

// When the last box is unticked another is ticked in its place: CheckBox2 if the user cleared
// CheckBox1, otherwise CheckBox1. Without this the three flags could all be "N", a combination for
// which Q_Titulo_ReceberBeforeOpen chooses no status block, which would list everything.
void TF_Titulo_Receber_Novo::CheckStatusClick(core::TObject* Sender)
{
    // One status at least stays on.
    if (CheckBox1->Checked() || CheckBox2->Checked() || CheckBox3->Checked())
        return;
    (Sender == CheckBox1 ? CheckBox2 : CheckBox1)->SetChecked(true);
}

// Starts a new search from the screen's state and leaves the filtering proper to the query's
// BeforeOpen.
void TF_Titulo_Receber_Novo::B_PesquisaClick(core::TObject* Sender)
{
    // With F9 the focus stays in the edit box, so its OnExit has not run; the text is normalised
    // here for that path.
    if (!Word_Search->Text().trimmed().isEmpty())
        Word_SearchExit(Word_Search);
    vSelecao = false;
    ui::TCursorGuard ampulheta;
    Q_Titulo_Receber->Close();
    // Brings back the text with its " == " placeholders and blocks as first built, so that another
    // operator can be written in. The parameters are set after the text because they belong to it.
    Q_Titulo_Receber->SQL.SetText(sql_anterior);
    Q_Titulo_Receber->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(Combo_Empresa->KeyValue().toDouble());
    // Zero selects the list rather than one title. It has to be set again for each search because
    // a quick search on the field "Chave" binds its number to this same parameter.
    Q_Titulo_Receber->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(0);
    Q_Titulo_Receber->ParamByName(QStringLiteral("ABERTO"))->SetAsString(SN(CheckBox1));
    Q_Titulo_Receber->ParamByName(QStringLiteral("LIQUIDADO"))->SetAsString(SN(CheckBox2));
    Q_Titulo_Receber->ParamByName(QStringLiteral("VENCIDO"))->SetAsString(SN(CheckBox3));
    cxGrid1DBBandedTableView1->SetFilterRowVisible(CheckFiltragem->Checked());
    Q_Titulo_Receber->Open();
}

// Turns parameters and screen state into the final statement, in this order: all blocks off,
// common values bound, blocks chosen, quick search, sorting. CHAVE decides the mode: 0 lists by
// status and search, -1 gives an empty list, and another value reads that title without regard to
// status or quick search.
void TF_Titulo_Receber_Novo::Q_Titulo_ReceberBeforeOpen(db::TDataSet& DataSet)
{
    db::TQuery& q = *Q_Titulo_Receber;
    static const QStringList todos = [] {
        QStringList b;
        for (const char* n : {"A", "B", "C", "D", "E", "F"})
            b << QStringLiteral("CRITERIO-") + QLatin1String(n);
        // Padded to two digits to match the block names: 7 gives "CRITERIO-07".
        for (int i = 0; i <= CampoPeriodo; ++i)
            b << QStringLiteral("CRITERIO-%1").arg(i, 2, 10, QLatin1Char('0'));
        return b;
    }();
    // Blocks switched on by an earlier open are switched off: each open chooses its own.
    AtivaBlocosSQL(q, todos, false);
    q.ParamByName(QStringLiteral("HOJE"))->SetAsDateTime(DataHoraServidor().dateOnly());
    q.ParamByName(QStringLiteral("USUARIO"))->SetAsString(UsuarioBanco().trimmed());
    const double empresa = q.ParamByName(QStringLiteral("EMPRESA"))->AsFloat();
    // Collects the names first, so that they are switched on together further down. The company
    // block applies to the single-title mode as well.
    QStringList blocos;
    if (empresa != 0)
        blocos << QStringLiteral("CRITERIO-E");
    const double chave = q.ParamByName(QStringLiteral("CHAVE"))->AsFloat();
    if (chave != 0) {
        if (chave != -1) {
            blocos << QStringLiteral("CRITERIO-01");
            AtivaBlocosSQL(q, blocos, true);
            // Block 01 is written with the placeholder; reading one title by its key needs plain
            // equality, so it is replaced here without regard to the operator on screen. The list
            // is then cleared because its blocks are already on.
            SubstituiTextoSQL(q, QStringLiteral("SEQUENCIAL_TITULO_RECEBER == "), QStringLiteral("SEQUENCIAL_TITULO_RECEBER = "));
            blocos.clear();
        }
    } else {
        const bool a = q.ParamByName(QStringLiteral("ABERTO"))->AsString() == QLatin1String("S");
        const bool l = q.ParamByName(QStringLiteral("LIQUIDADO"))->AsString() == QLatin1String("S");
        const bool v = q.ParamByName(QStringLiteral("VENCIDO"))->AsString() == QLatin1String("S");
        const auto usa = [&](std::initializer_list<const char*> nomes) {
            for (const char* n : nomes)
                blocos << QStringLiteral("CRITERIO-") + QLatin1String(n);
        };
        // "Abertos" alone means unpaid and not yet due, so unpaid overdue titles appear only with
        // "Vencidos". If today is the 10th, an unpaid title due on the 10th passes A and B, while
        // one due on the 9th needs A and C. "Abertos" with "Vencidos" leaves just A, every unpaid
        // title. With the three boxes ticked no block is added and status does not filter.
        if (a && !l && !v)
            usa({"A", "B"});
        else if (a && l && !v)
            usa({"F"});
        else if (a && !l && v)
            usa({"A"});
        else if (!a && l && !v)
            usa({"D"});
        else if (!a && l && v)
            usa({"C"});
        else if (!a && !l && v)
            usa({"A", "C"});
    }
    if (!blocos.isEmpty())
        AtivaBlocosSQL(q, blocos, true);
    // Tests the value read at the start. The quick search may itself write to CHAVE, and it must
    // not be applied when a single title or an empty list was requested.
    if (chave == 0)
        AplicaPesquisa();
    AplicaOrdenacao();
}

// The quick search: the chosen field's block with the operator, its value bound by the field's type.
void TF_Titulo_Receber_Novo::AplicaPesquisa()
{
    db::TQuery& q = *Q_Titulo_Receber;
    // The screen is read at the moment of opening, so any reopening in list mode takes the field,
    // operator and text as they stand then.
    const int campo = ComboBox1->ItemIndex();
    if (campo < 0)
        return;
    // The period does not depend on the text box, so it must be handled before the empty-text
    // test; the box is cleared and hidden in this case.
    if (campo == CampoPeriodo) {
        AtivaBlocosSQL(q, {QStringLiteral("CRITERIO-21")}, true);
        q.ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDateTime(DataInicial->Date().dateOnly());
        q.ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDateTime(DataFinal->Date().dateOnly());
        return;
    }
    QString texto = Word_Search->Text().trimmed();
    if (texto.isEmpty())
        return;
    // The field's position becomes the block name: "Valor", at position 11, switches on
    // CRITERIO-11.
    const QString bloco = QStringLiteral("CRITERIO-%1").arg(campo, 2, 10, QLatin1Char('0'));
    AtivaBlocosSQL(q, {bloco}, true);
    const QString operador = ComboBox2->Text();
    const bool semelhanca = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
                            || operador == QLatin1String("Finalizado");
    // Only the operators of the list reach the text.
    static const QStringList validos = QString::fromLatin1(OperadoresTexto).split(QLatin1Char(','));
    if (!validos.contains(operador))
        throw core::Exception(QStringLiteral("Operador inválido!"));
    // The operator goes on the lines of the block's opening mark.
    const QString marca = bloco + QStringLiteral("(I)");
    // The spaces belong to the replacement, since the placeholder is replaced together with its
    // own. For "Valor" with ">=", "T.VALOR == " becomes "T.VALOR >= "; "Contendo" on a text field
    // gives " LIKE ".
    const QString comparacao = QLatin1Char(' ') + (semelhanca ? QStringLiteral("LIKE") : operador) + QLatin1Char(' ');
    // The second argument describes the rewrite by what varies in it, the block and the operator.
    // Only lines with this block's mark are changed, so the placeholders of the blocks still
    // commented out remain as they are.
    q.SQL.SetText(reescritas.Reescreve(q.SQL.Text(), marca + comparacao, [&](QString sql) {
        return SubstituiNasLinhasCom(std::move(sql), marca, QStringLiteral(" == "), comparacao);
    }));
    const CampoPesquisa& c = CamposPesquisa[campo];
    // "Sim" and "Não" are compared as written.
    texto = TextoPesquisaRapida(texto, operador, campo != CampoGerado && RadioMaiuscula->Checked(),
                                campo != CampoGerado && RadioMinuscula->Checked());
    db::TParam* p = q.ParamByName(QLatin1String(c.parametro));
    // A number or date that does not convert throws here, inside BeforeOpen, and the query is not
    // opened. For BORDERO and the order number, text such as "abc" becomes 0 instead.
    switch (c.tipo) {
    case CampoPesquisa::Numero:
        p->SetAsFloat(core::StrToFloat(texto));
        break;
    case CampoPesquisa::NumeroOuZero: {
        double n = 0;
        if (!core::TryStrToFloat(texto, n))
            n = 0;
        p->SetAsFloat(n);
        break;
    }
    case CampoPesquisa::Data:
        p->SetAsDateTime(core::StrToDate(texto));
        break;
    case CampoPesquisa::Texto:
        p->SetAsString(texto);
        break;
    }
}

// The sorting goes to the database: the marker at the end of the text becomes its ORDER BY. Only
// the query's own column names and the two directions get there.
void TF_Titulo_Receber_Novo::AplicaOrdenacao()
{
    // Runs at every open, even with nothing to sort, since an empty list must also remove an ORDER
    // BY left by an earlier one.
    db::TQuery& q = *Q_Titulo_Receber;
    static const QRegularExpression nome(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    QStringList partes;
    // Each column contributes its name or derived expression and a direction. VALOR descending
    // followed by CHAVE ascending gives "VALOR DESC ,CHAVE ASC". GERADO has no stored column, so
    // its whole CASE expression takes the place of the name. The pattern is checked before the
    // name is used, because it is placed in the text and cannot be a bound value.
    for (const auto& [campo, desc] : Ordenacao) {
        const QString c = campo.toUpper();
        if (!nome.match(c).hasMatch())
            throw core::Exception(QStringLiteral("Ordenação inválida: %1").arg(campo));
        // The sort level has the stored columns; a derived one is sorted by its expression.
        QString chave = c;
        for (const ColunaDerivada& d : ColunasDerivadas())
            if (d.nome == c)
                chave = d.expressao;
        partes << chave + (desc ? QStringLiteral(" DESC ") : QStringLiteral(" ASC"));
    }
    const QString ordenacao = partes.join(QLatin1Char(','));
    const QString texto = reescritas.Reescreve(q.SQL.Text(), QStringLiteral("ORDER BY ") + ordenacao, [&](QString sql) {
        // The last occurrence is the marker of the key query. It is written back in front of the
        // ORDER BY, so the next open finds it again and replaces the old sorting instead of adding
        // a second one.
        const qsizetype marcador = sql.lastIndexOf(QStringLiteral("/*ORDENACAO*/"));
        if (marcador < 0)
            return QString();
        const qsizetype fim = sql.indexOf(QLatin1Char('\n'), marcador);
        sql.replace(marcador, fim < 0 ? sql.size() - marcador : fim - marcador,
                    ordenacao.isEmpty() ? QStringLiteral("/*ORDENACAO*/")
                                        : QStringLiteral("/*ORDENACAO*/ ORDER BY ") + ordenacao);
        return sql;
    });
    if (texto.isNull())
        return;   // a text without the marker is not sorted by the database
    OrdenacaoCxGrid = ordenacao;
    // The values were bound before this change of text, so the order in BeforeOpen relies on the
    // query keeping them for parameters of the same name.
    q.SQL.SetText(texto);
}

// Updates the sort list, redraws the captions with their arrows and reopens the query, whose
// BeforeOpen turns the list into SQL. Columns outside ColunasGrade and the mark are ignored, the
// latter because it is a constant 0 in the statement.
void TF_Titulo_Receber_Novo::OrdenaPorColuna(ui::TcxGridColumn* coluna, bool acrescenta)
{
    if (!coluna)
        return;
    const QString campo = coluna->DataBinding()->FieldName();
    // A column of the grid is a column of the query; the mark is not one of the table's.
    bool conhecido = false;
    for (const ColunaGrade& c : ColunasGrade)
        conhecido = conhecido || (campo == QLatin1String(c.campo) && qstrcmp(c.campo, "CHECK") != 0);
    if (!conhecido)
        return;
    auto it = std::find_if(Ordenacao.begin(), Ordenacao.end(), [&](const auto& o) { return o.first == campo; });
    // With Ctrl, a column already in the list changes direction and keeps its place; a new one
    // goes to the end, ascending. Nothing is removed this way; a click without Ctrl reduces the
    // list to one column.
    if (acrescenta) {
        if (it != Ordenacao.end())
            it->second = !it->second;
        else
            Ordenacao.emplace_back(campo, false);
    } else {
        // Reverses the direction only when the column was already the sole one sorted. Repeated
        // clicks on VALOR give ascending, descending, ascending; after a sort by VALOR descending
        // and CHAVE, a click on VALOR starts again with VALOR ascending. The direction is worked
        // out before the list is overwritten, because the iterator points into it.
        const bool desc = it != Ordenacao.end() && Ordenacao.size() == 1 ? !it->second : false;
        Ordenacao.assign(1, {campo, desc});
    }
    for (const ColunaGrade& c : ColunasGrade) {
        ui::TcxGridColumn* col = cxGrid1DBBandedTableView1->GetColumnByFieldName(QLatin1String(c.campo));
        // Starts again from the plain title, so arrows of an earlier sort disappear and do not
        // pile up.
        QString titulo = QString::fromUtf8(c.titulo);
        for (const auto& [f, desc] : Ordenacao)
            if (f == QLatin1String(c.campo))
                titulo += desc ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
        if (col)
            col->SetCaption(titulo);
    }
    Q_Titulo_Receber->Close();
    Q_Titulo_Receber->Open();
}

// Sets how amounts (two decimals) and rates (four) are shown, both with thousands separators; the
// stored values are unaffected. FindField is used so that a field absent from the result is
// skipped.
void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterOpen(db::TDataSet& DataSet)
{
    for (const char* c : {"VALOR", "VALOR_CONVERTIDO", "VALOR_CANCELADO", "VALOR_RECEBIDO", "VALOR_LUCRO_PERDA",
                          "ABATIMENTO", "DESCONTO", "MULTA", "VALOR_ATUALIZADO", "VALOR_ABERTO", "VALOR_RECEBIDO_GRID",
                          "VALOR_TOTAL_CONVERTIDO", "VALOR_ATUALIZADO_DOLAR", "VALOR_ABERTO_DOLAR"})
        if (db::TField* f = DataSet.FindField(QLatin1String(c)))
            f->DisplayFormat = QStringLiteral(",0.00");
    for (const char* c : {"MORA_DIARIA", "VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
        if (db::TField* f = DataSet.FindField(QLatin1String(c)))
            f->DisplayFormat = QStringLiteral(",0.0000");
}

// Writes the mark on every row: modo 1 sets it, 0 clears it and 2 inverts it. Walking to the end
// reads the whole result, unlike TitulosMarcados, which looks at the loaded rows only.
void TF_Titulo_Receber_Novo::MarcaTodos(int modo)
{
    db::TQuery& q = *Q_Titulo_Receber;
    if (!q.Active())
        return;
    const db::TBookmark marca = q.GetBookmark();
    q.DisableControls();
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            // Raised around the posts of the marks and lowered on both ways out, so the flag does
            // not stay on after a failure.
            vSelecao = true;
            db::TField* f = q.FieldByName(QStringLiteral("CHECK"));
            const int valor = modo == 2 ? (f->AsInteger() != 0 ? 0 : 1) : modo;
            q.Edit();
            f->SetAsInteger(valor);
            q.Post();
        }
    } catch (...) {
        vSelecao = false;
        q.EnableControls();
        throw;
    }
    vSelecao = false;
    // Returns to the user's row while the controls are still disabled, so the grid is redrawn
    // once, in its final position.
    q.GotoBookmark(marca);
    q.EnableControls();
}

void TF_Titulo_Receber_Novo::b_SelecionarTodosClick(core::TObject*) { MarcaTodos(1); }
void TF_Titulo_Receber_Novo::b_DesmarcarTodosClick(core::TObject*) { MarcaTodos(0); }
void TF_Titulo_Receber_Novo::b_InverterSelecaoClick(core::TObject*) { MarcaTodos(2); }

void TF_Titulo_Receber_Novo::B_NovoClick(core::TObject* Sender)
{
    // Enabled for a new title and disabled in B_AlteraClick. The detail window is one object
    // reused for both, so each path has to set the button.
    Detalhe->b_parcela->SetEnabled(true);
    Detalhe->NovoRegistro(Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::B_AlteraClick(core::TObject* Sender)
{
    // The base class's step runs first. The test after it keeps the detail from being opened when
    // there is no current title.
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (!Q_Titulo_Receber->Active() || Q_Titulo_Receber->IsEmpty())
        return;
    Detalhe->b_parcela->SetEnabled(false);
    Detalhe->AlteraRegistro(Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::B_ExcluiClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    if (!Q_Titulo_Receber->Active() || Q_Titulo_Receber->IsEmpty())
        return;
    Detalhe->ExcluiRegistro(Q_Titulo_Receber);
}

// Stores one message for a title; b_BoletoClick uses it for refusals and errors. The text is cut
// to 1000 characters, and a failure of the insert itself reaches the caller.
void TF_Titulo_Receber_Novo::InsereInconsistencia(double sequencial_titulo_receber, const QString& msg)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Inconsistencia"), QStringLiteral(R"(INSERT INTO NORIX_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, SEQUENCIAL_TITULO_RECEBER, MENSAGEM)
VALUES (NORIX_FIN.SQ_TITULO_RECEB_INCONSISTENCIA.NEXTVAL, :TITULO, :MENSAGEM))")));
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(sequencial_titulo_receber);
    q->ParamByName(QStringLiteral("MENSAGEM"))->SetAsString(msg.left(1000));
    // Kept at once, whatever becomes of the run.
    q->Database()->RunInTransaction([&] { q->ExecSQL(); });
}

std::vector<db::TBookmark> TF_Titulo_Receber_Novo::TitulosMarcados() const
{
    // The query reads every mark as 0, so only a row read can carry one: the rows not read yet,
    // however many, are not fetched (with their server-computed columns) to be looked at.
    std::vector<db::TBookmark> marcas;
    const db::TQuery& q = *Q_Titulo_Receber;
    if (!q.Active())
        return marcas;
    // Reads the mark by row number instead of moving the cursor, so the grid's position does not
    // change. The bookmarks returned belong to the current result and must be used before the
    // query is reopened.
    const db::TField* marca = q.FieldByName(QStringLiteral("CHECK"));
    for (int linha = 0; linha < q.LoadedRowCount(); ++linha)
        if (q.RowValue(linha, marca).toInt() == 1)
            marcas.push_back(q.RowBookmark(linha));
    return marcas;
}

// Issues boletos for the marked titles in two passes: the detail makes those for titles that have
// none, then the loop opens or shows those of the rest. With three titles marked, one of them
// without a boleto, novos is 1 and the loop handles the other two.
void TF_Titulo_Receber_Novo::b_BoletoClick(core::TObject* Sender)
{
    db::TQuery& q = *Q_Titulo_Receber;
    if (!q.Active())
        return;
    // Reads the current row, so the cursor must be placed on the title before each call.
    const auto semBoleto = [&] { return q.FieldByName(QStringLiteral("QTDE_BOLETOS"))->AsInteger() == 0; };
    const std::vector<db::TBookmark> marcas = TitulosMarcados();
    const int marcados = int(marcas.size());
    int novos = 0;
    q.DisableControls();
    for (db::TBookmark b : marcas) {
        q.GotoBookmark(b);
        novos += semBoleto() ? 1 : 0;
    }
    q.First();
    q.EnableControls();
    if (marcados == 0) {
        ui::MessageDlg(QStringLiteral("Nenhum título foi selecionado."), ui::mtWarning, {ui::mbOK});
        return;
    }
    // One "s" makes the whole question plural. One title gives "do boleto do Título selecionado",
    // two give "dos boletos dos Títulos selecionados".
    const QString s = marcados >= 2 ? QStringLiteral("s") : QString();
    if (ui::MessageDlg(QStringLiteral("Confirma a geração do%1 boleto%1 do%1 Título%1 selecionado%1?").arg(s),
                       ui::mtConfirmation, {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    BoletosNovos = novos;
    // Both flags live in the detail, which outlasts a run, so they are reset before each one. The
    // first decides further down whether the printing window still has to be shown.
    Detalhe->vMostrouTelaImpressaoBoleto = false;
    Detalhe->vErroHomologacao = false;
    q.DisableControls();
    // Called on success and on failure. Reopening brings fresh boleto and inconsistency counts and
    // sets the marks back to 0; it also invalidates the bookmarks, so it has to come after the
    // last use of them.
    const auto termina = [&] {
        Detalhe->ImpressaoBoletoPelaTelaTituloReceber = false;
        q.Close();
        q.Open();
        q.EnableControls();
    };
    try {
        if (BoletosNovos > 0) {
            // The detail makes the boletos of the marked titles that have none.
            Detalhe->ImpressaoBoletoPelaTelaTituloReceber = true;
            Detalhe->btnNovoBoletoClick(this);
            Detalhe->ImpressaoBoletoPelaTelaTituloReceber = false;
        }
        Detalhe->ImpressaoBoletoPelaTelaTituloReceber = true;
        // Titles whose row shows no boletos are skipped, since the first pass was responsible for
        // them.
        for (db::TBookmark b : marcas) {
            q.GotoBookmark(b);
            if (semBoleto())
                continue;
            const double chave = q.FieldByName(QStringLiteral("CHAVE"))->AsFloat();
            // An error in one title is stored as its inconsistency and the loop goes on with the
            // next, so one failure does not stop the rest.
            try {
                // Removes the messages of earlier attempts first, so what remains afterwards comes
                // from this run and GERADO can return to "Sim".
                Detalhe->LimpaInconsistencias(chave);
                // The checks run in order and the first that applies decides: collection type
                // other than "CO", then already settled. A title refused here opens no window, so
                // the first accepted one is the title that shows the printing window.
                if (q.FieldByName(QStringLiteral("TIPO_COBRANCA"))->AsString() != QLatin1String("CO")) {
                    InsereInconsistencia(chave, QStringLiteral("Somente é permitido gerar boletos para títulos de Espécie "
                                                               "Cobrança do Tipo Cobrança!"));
                } else if (!q.FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull()) {
                    InsereInconsistencia(chave, QStringLiteral("Não é permitido gerar boleto de títulos liquidados!"));
                } else if (!Detalhe->vMostrouTelaImpressaoBoleto) {
                    core::Owned<TF_Titulo_Receber_Novo_Detalhe_Boleto> janela(core::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(this));
                    janela->ImpressaoBoletoPelaTelaTituloReceber = true;
                    janela->setSequencialTitulo(chave);
                    janela->HabilitaDesabilitaComponentes(BoletosNovos > 0);
                    janela->ShowModal();
                    // From here on the remaining titles take the last branch, so the printing
                    // window is shown at most once in this loop.
                    Detalhe->vMostrouTelaImpressaoBoleto = true;
                } else {
                    core::Owned<TF_eDocImpressaoBoleto> emissao(core::Create<TF_eDocImpressaoBoleto>(this));
                    emissao->ImpressaoBoletoPelaTelaTituloReceber = true;
                    emissao->Empresa = q.FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
                    // Passes true when ImprimeVisualiza is "V". A false result is recorded against
                    // the title rather than raised as an error.
                    if (!emissao->ImprimeBoletoGerado(chave, ImprimeVisualiza == QLatin1String("V")))
                        InsereInconsistencia(chave, QStringLiteral("O boleto armazenado do título não pôde ser aberto."));
                }
            } catch (const std::exception& e) {
                // The application's exception carries its text as a QString; for others what() is
                // read as UTF-8. An error raised while storing this message is not caught here and
                // goes to the outer handler.
                auto* nosso = dynamic_cast<const core::Exception*>(&e);
                InsereInconsistencia(chave, nosso ? nosso->message() : QString::fromUtf8(e.what()));
            }
        }
    } catch (...) {
        // Leaves the window usable before the error goes on: the query is reopened, the controls
        // are enabled and the detail's flag is lowered.
        termina();
        throw;
    }
    termina();
}
