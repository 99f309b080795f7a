/*
 * Builds the form that lists payable titles from one large Oracle query and lets the user search,
 * add, change and delete them. ConsultaTituloPagar writes the query with its optional criteria
 * held in comment blocks. A search puts that text back, binds the company and status boxes and
 * reopens the query, while AplicaPesquisaRapida switches on the block of the chosen field. The
 * detail window, created with the form, works on the same query, whose cached changes are written
 * through UpdateSQL1. Changes and deletions take their audit text before the detail window runs
 * and hand it to the log once the change has taken effect.
 */
#include "payables/U_Titulo_Pagar.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/TituloPagarColunas.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "core/FormatFloat.h"
#include "platform/data/DisabledControls.h"

#include <QPainter>

// Null until FormCreate sets it to the form being created, so with several instances it names the
// one created last. FormDestroy resets it when it still points to the form that is going away.
TF_Titulo_Pagar* F_Titulo_Pagar = nullptr;

using namespace U_NORIX;

namespace {

// The sales orders behind the export invoices of the title's incoming invoices (through its
// invoices' due dates, or its own invoice when that has none), `coluna` of each joined and cut to
// 100 characters. Computed for the rows read only, and on one line: a quick-search block holds it,
// and its joins are written without the spaced " = " that the block's operator replaces.
QString ReferenciasOrdemVenda(const char* coluna)
{
    // The alias T is written into the text, so this subquery fits a statement where the title is
    // called T, whatever alias Criterios receives. DISTINCT keeps an order reached through several
    // invoices from being repeated: a title with orders 12, 12 and 15 gives "12,15". A title that
    // reaches no order gives NULL. The incoming invoices come through the due date rows that name
    // the title, and the title's own invoice counts when that invoice has no due date rows at all.
    return QStringLiteral(
               "(SELECT SUBSTR(WM_CONCAT(DISTINCT OVR.%1), 1, 100) FROM NORIX_MAT.NOTA_ENTRADA_INVOICE NIR "
               "JOIN NORIX_VEN.INVOICE IVR ON IVR.ID_INVOICE=NIR.ID_INVOICE "
               "JOIN NORIX_VEN.ORDEM_VENDA OVR ON OVR.ID_ORDEM_VENDA=IVR.ID_ORDEM_VENDA "
               "WHERE NIR.SEQUENCIAL_NOTA_ENTRADA IN (SELECT VNR.SEQUENCIAL_NOTA_ENTRADA FROM NORIX_MAT.VENCIMENTOS_NOTA VNR "
               "WHERE VNR.SEQUENCIAL_TITULO_PAGAR=T.SEQUENCIAL_TITULO_PAGAR) "
               "OR (NIR.SEQUENCIAL_NOTA_ENTRADA=T.SEQUENCIAL_NOTA_ENTRADA AND NOT EXISTS (SELECT 1 FROM "
               "NORIX_MAT.VENCIMENTOS_NOTA V1R WHERE V1R.SEQUENCIAL_NOTA_ENTRADA=T.SEQUENCIAL_NOTA_ENTRADA)))")
        .arg(QLatin1String(coluna));
}

// The optional criteria of the list, each on one line. The blocks 00 to 13 hold a single " = " that
// the quick search turns into its operator. `t`, `f` and `e` are the aliases of the title, its
// supplier and its species in the part of the statement the blocks stand in.
QString Criterios(const QString& t, const QString& f, const QString& e)
{
    const auto bloco = [](const char* nome, const QString& condicao) {
        return QStringLiteral("   /*CRITERIO-") + QLatin1String(nome) + QStringLiteral("(R) ") + condicao
               + QStringLiteral(" CRITERIO-") + QLatin1String(nome) + QStringLiteral("(R)*/\n");
    };
    QString s;
    s += bloco("A", QStringLiteral("AND %1.DATA_BAIXA IS NULL").arg(t));
    // B and C split the titles at today: one due exactly at HOJE meets B, and C takes the earlier
    // ones. The grid draws the same border, since a title due today is not red.
    s += bloco("B", QStringLiteral("AND %1.DATA_VENCIMENTO >= ::HOJE").arg(t));
    s += bloco("C", QStringLiteral("AND %1.DATA_VENCIMENTO < ::HOJE").arg(t));
    // Any real settlement date lies after the year 1500, so this selects the settled titles. A
    // null DATA_BAIXA makes the comparison unknown and the row drops out, which makes D the
    // opposite of A.
    s += bloco("D", QStringLiteral("AND %1.DATA_BAIXA > TO_DATE('01/01/1500', 'DD/MM/YYYY')").arg(t));
    s += bloco("E", QStringLiteral("AND %1.CODIGO_EMPRESA = ::EMPRESA").arg(t));
    // Titles not yet overdue together with the settled ones. The parentheses keep the OR inside
    // this criterion; without them it would undo the other conditions of the WHERE clause, the
    // permitted companies among them.
    s += bloco("F", QStringLiteral("AND (%1.DATA_VENCIMENTO >= ::HOJE OR %1.DATA_BAIXA > TO_DATE('01/01/1500', "
                                   "'DD/MM/YYYY'))").arg(t));
    s += bloco("U", QStringLiteral("AND %1.USUARIO_CRIACAO = ::USUARIO").arg(t));
    // Keeps the titles whose species is linked to the user in ESPECIE_TITULO_USUARIO. The inner
    // alias is the title's alias with a letter added, TU for T, so it cannot clash with the outer
    // one.
    s += bloco("U2", QStringLiteral("AND EXISTS (SELECT 1 FROM NORIX_FIN.ESPECIE_TITULO_USUARIO %1U "
                                    "WHERE %1U.ID_ESPECIE_TITULO = %1.SEQUENCIAL_ESPECIE_TITULO "
                                    "AND %1U.USUARIO = ::USUARIO)").arg(t));
    // The same test that gives the RETORNO column its 1: an unsettled title with an electronic
    // payment item whose return is still null. If one of the two changes, the filter and the
    // picture in the grid stop agreeing.
    s += bloco("R", QStringLiteral("AND %1.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM "
                                   "NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO %1R WHERE %1R.SEQUENCIAL_TITULO_PAGAR = "
                                   "%1.SEQUENCIAL_TITULO_PAGAR AND %1R.RETORNO IS NULL)").arg(t));
    // From here the block number is the index of the field in CamposPesquisa, written with two
    // digits. A block moved or inserted here must move in that list and in the parameter list of
    // AplicaPesquisaRapida as well.
    s += bloco("00", QStringLiteral("AND %1.NUMERO_TITULO = ::NUMERO_TITULO").arg(t));
    s += bloco("01", QStringLiteral("AND %1.SEQUENCIAL_TITULO_PAGAR = ::CHAVE").arg(t));
    s += bloco("02", QStringLiteral("AND %1.CODIGO_ESPECIE = ::CODIGO_ESPECIE").arg(e));
    s += bloco("03", QStringLiteral("AND %1.NUMERO_TITULO_BANCO = ::NUMERO_TITULO_BANCO").arg(t));
    s += bloco("04", QStringLiteral("AND %1.RAZAO_SOCIAL = ::FAVORECIDO").arg(f));
    s += bloco("05", QStringLiteral("AND %1.NOME_FANTASIA = ::NOME_FANTASIA").arg(f));
    // TRUNC drops the time of the stored date, so a title issued on the 10th at 14:30 is found
    // with "=" and the 10th. The two dates below follow the same rule.
    s += bloco("06", QStringLiteral("AND TRUNC(%1.DATA_EMISSAO) = ::DATA_EMISSAO").arg(t));
    s += bloco("07", QStringLiteral("AND TRUNC(%1.DATA_VENCIMENTO) = ::DATA_VENCIMENTO").arg(t));
    s += bloco("08", QStringLiteral("AND TRUNC(%1.DATA_BAIXA) = ::DATA_BAIXA").arg(t));
    s += bloco("09", QStringLiteral("AND %1.VALOR = ::VALOR").arg(t));
    s += bloco("10", QStringLiteral("AND %1.CODIGO_FORNECEDOR = ::CODIGO_FORNECEDOR").arg(t));
    // The comparison is with the joined text, not with each order. A title with orders 12 and 15
    // holds "12,15", so "=" with 12 does not find it, while a LIKE pattern that looks for 12
    // inside the text does. What lies beyond the first 100 characters cannot be found. Blocks 12
    // and 13 behave the same way.
    s += bloco("11", QStringLiteral("AND %1 = ::NUMERO_ORDEM_VENDA").arg(ReferenciasOrdemVenda("ID_ORDEM_VENDA")));
    s += bloco("12", QStringLiteral("AND %1 = ::NUMERO_REFERENCIA_FRIGORIFICO")
                         .arg(ReferenciasOrdemVenda("NUMERO_REFERENCIA_FRIGORIFICO")));
    s += bloco("13", QStringLiteral("AND %1 = ::NUMERO_REFERENCIA_CLIENTE")
                         .arg(ReferenciasOrdemVenda("NUMERO_REFERENCIA_CLIENTE")));
    return s;
}

QString ConsultaTituloPagar()
{
    // The title's own columns come from the same table that gives the constructor its INSERT and
    // UPDATE, so a column added there is read here without further change. The computed columns
    // below are not in that table's loop and stay out of both statements.
    QStringList colunas;
    for (const payables::ColunaTituloPagar& c : payables::ColunasTituloPagar)
        colunas << QStringLiteral("T.") + QLatin1String(c.nome);
    // The rate of a title: its exchange contract's for a contract title that has one, else the
    // index value of the day.
    const QString indiceHoje = QStringLiteral("NORIX_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE)");
    // MAX turns several exchange contracts into one rate and gives NULL when there is none, and
    // NVL then falls back to the index value of the day. Both places of the marker receive that
    // same fallback expression.
    const QString taxa = QStringLiteral("DECODE(T.ORIGEM, 'T', NVL((SELECT MAX(CC.VALOR_CAMBIO) FROM NORIX_FIN.CONTRATO_CAMBIO CC "
                                        "WHERE CC.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), %1), %1)")
                             .arg(indiceHoje);
    // If the configured national currency is missing or null, this comparison is unknown and the
    // CASE expressions below take their ELSE branch, treating the title as one in national
    // currency.
    const QString estrangeira =
        QStringLiteral("T.CODIGO_INDICE <> (SELECT MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX)");
    // The settled amount is asked for in the title's own index, so that it can be subtracted from
    // T.VALOR before any conversion.
    const QString liquidado = QStringLiteral(
        "ROUND(NORIX_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE, T.CODIGO_INDICE), 2)");
    const QString atualizado = QStringLiteral("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE)");
    // The latest visa ('V') or approval ('A') of the title.
    const auto ultima = [](const char* tipo, const QString& coluna) {
        // The inner MAX finds the latest date for this title and type. Two records with that same
        // date would make the scalar subquery fail with more than one row, and ROWNUM = 1 prevents
        // it. Without a record of the type the result is NULL.
        return QStringLiteral("(SELECT %2 FROM NORIX_FIN.TITULO_PAGAR_APROVACAO A WHERE A.SEQUENCIAL_TITULO_PAGAR = "
                              "T.SEQUENCIAL_TITULO_PAGAR AND A.TIPO = '%1' AND A.DATA = (SELECT MAX(A2.DATA) FROM "
                              "NORIX_FIN.TITULO_PAGAR_APROVACAO A2 WHERE A2.SEQUENCIAL_TITULO_PAGAR = "
                              "T.SEQUENCIAL_TITULO_PAGAR AND A2.TIPO = '%1') AND ROWNUM = 1)")
            .arg(QLatin1String(tipo), coluna);
    };
    // One value over the title's payments, or `diversos` when they differ.
    const auto pagamentos = [](const QString& valor, const char* diversos) {
        // Counts the different values over the payments. Banks 10, 10 and 20 are two values and
        // give `diversos`; 10 and 10 give "10"; a title without payments gives NULL. The joins are
        // outer joins and the callers replace null by 0, so a payment without a bank movement
        // counts as the value "0" and, next to one at bank 10, also gives `diversos`.
        return QStringLiteral("(SELECT DECODE(COUNT(DISTINCT %1), 0, NULL, 1, MAX(%1), '%2') "
                              "FROM NORIX_FIN.PAGAMENTO_TITULO P "
                              "LEFT JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = "
                              "P.SEQUENCIAL_MOVIMENTO_BANCARIO "
                              "LEFT JOIN NORIX_FIN.CONTA_CORRENTE CO ON CO.SEQUENCIAL_CONTA_CORRENTE = "
                              "M.SEQUENCIAL_CONTA_CORRENTE "
                              "LEFT JOIN NORIX_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CO.SEQUENCIAL_AGENCIA "
                              "WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)")
            .arg(valor, QLatin1String(diversos));
    };
    // Each piece appended to the column list ends with a comma, and the list is closed by the
    // echoed parameters just before FROM. A new column therefore belongs before that last piece
    // and needs its own comma.
    QString sql = QStringLiteral("SELECT /*PRG #4043*/ ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(",\n");
    // For a foreign title of 100 with 40 settled, a title rate of 5 and a rate today of 6,
    // VALOR_TITULO is 500, VALOR_ATUALIZADO is (100 - 40) * 6 = 360 and VALOR_ATUALIZADO_DOLAR is
    // 60. A national title takes the package's updated value and divides it by today's index for
    // the last of these; NULLIF makes that NULL instead of a division error when the index is 0.
    // The five arguments are put in together, so their order must follow the marker numbers.
    sql += QStringLiteral(
               "       CASE WHEN %1 THEN T.VALOR * %2 ELSE T.VALOR END VALOR_TITULO,\n"
               "       %2 VALOR_CAMBIO,\n"
               "       %3 COTACAO_HOJE,\n"
               "       TO_CHAR(:HOJE, 'DD/MM/YYYY') || ' - ' || TO_CHAR(%3, 'FM9990D000') COTACAO_DIA,\n"
               "       %5 VALOR_LIQUIDO,\n"
               "       CASE WHEN %1 THEN (T.VALOR - %4) * %3 ELSE %5 END VALOR_ATUALIZADO,\n"
               "       CASE WHEN %1 THEN T.VALOR - %4 ELSE %5 / NULLIF(%3, 0) END VALOR_ATUALIZADO_DOLAR,\n"
               "       %4 VALOR_LIQUIDO_DOLAR,\n"
               "       NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE) VALOR_ABERTO,\n"
               "       T.VALOR VALOR_TOTAL,\n")
               .arg(estrangeira, taxa, indiceHoje, liquidado, atualizado);
    // DECODE treats two nulls as equal, unlike "=", so the NULL test works here: a title without a
    // client shows the supplier's data and one with a client shows the client's. FAVORECIDO is
    // taken from the supplier in both cases.
    sql += QStringLiteral(
        "       ET.CODIGO_ESPECIE, ET.DESCRICAO DESCRICAO_ESPECIE_TITULO,\n"
        "       I.MASCARA, I.CIFRA, I.DESCRICAO DESCRICAO_INDICE,\n"
        "       F.RAZAO_SOCIAL FAVORECIDO,\n"
        "       DECODE(T.CODIGO_CLIENTE, NULL, F.CGC, C.CGC) CGC_FORNECEDOR,\n"
        "       DECODE(T.CODIGO_CLIENTE, NULL, F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) RAZAO_SOCIAL_FORNECEDOR,\n"
        "       DECODE(T.CODIGO_CLIENTE, NULL, F.TIPO_PESSOA, C.TIPO_PESSOA) TIPO_PESSOA_FORNECEDOR,\n"
        "       DECODE(T.CODIGO_CLIENTE, NULL, T.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE) CODIGO_CLIENTE_FORNECEDOR,\n"
        "       F.CODIGO_BANCO CODIGO_BANCO_F, F.CODIGO_AGENCIA CODIGO_AGENCIA_F, F.DIGITO_AGENCIA DIGITO_AGENCIA_F,\n"
        "       F.CONTA_CORRENTE_FORNECEDOR CONTA_CORRENTE_F, F.DIGITO_CONTA_CORRENTE DIGITO_CONTA_CORRENTE_F,\n"
        "       F.NOME_FANTASIA NOME_FANTASIA_FORNECEDOR,\n"
        "       FV.RAZAO_SOCIAL RAZAO_FAVORECIDO,\n"
        "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EL.RAZAO_SOCIAL RAZAO_SOCIAL_LOCAL, B.NOME NOME_BANCO,\n"
        "       DECODE(T.SITUACAO_APROVACAO, 'N', 'Pendente', 'V', 'Vistado', 'A', 'Aprovado', 'R', 'Não Aprovado') SITUACAO,\n");
    sql += QStringLiteral("       ") + ultima("V", QStringLiteral("A.USUARIO")) + QStringLiteral(" USUARIO_VISTO,\n");
    sql += QStringLiteral("       ") + ultima("V", QStringLiteral("TO_CHAR(A.DATA, 'DD/MM/YYYY HH24:MI:SS')"))
           + QStringLiteral(" DATA_VISTO,\n");
    sql += QStringLiteral("       ") + ultima("A", QStringLiteral("A.USUARIO")) + QStringLiteral(" USUARIO_APROVACAO,\n");
    sql += QStringLiteral("       ") + ultima("A", QStringLiteral("TO_CHAR(A.DATA, 'DD/MM/YYYY HH24:MI:SS')"))
           + QStringLiteral(" DATA_APROVACAO,\n");
    // EXISTE_APROVACAO and EXISTE_VISTO are counts, not flags, and can exceed 1. RETORNO is 1 or 0
    // and decides the picture in the PagFor column. This literal holds a bare percent sign as data
    // and goes in without arg().
    sql += QStringLiteral(
        "       (SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR_APROVACAO A WHERE A.SEQUENCIAL_TITULO_PAGAR = "
        "T.SEQUENCIAL_TITULO_PAGAR AND A.TIPO = 'A') EXISTE_APROVACAO,\n"
        "       (SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR_APROVACAO A WHERE A.SEQUENCIAL_TITULO_PAGAR = "
        "T.SEQUENCIAL_TITULO_PAGAR AND A.TIPO = 'V') EXISTE_VISTO,\n"
        "       CASE WHEN T.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO IP "
        "WHERE IP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND IP.RETORNO IS NULL) THEN 1 ELSE 0 END RETORNO,\n"
        "       TO_CHAR(T.DATA_REDIRECIONAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_HORA_REDIRECIONAMENTO,\n"
        "       DECODE(T.TIPO_DESCONTO, 'P', '%', 'V', '$') DESC_TIPO_DESCONTO,\n"
        "       (SELECT DECODE(COUNT(DISTINCT M.DESCRICAO_MODALIDADE), 0, NULL, 1, MAX(M.DESCRICAO_MODALIDADE), "
        "'DIVERSAS') FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.SEQUENCIAL_TITULO_PAGAR = "
        "T.SEQUENCIAL_TITULO_PAGAR) DESCRICAO_MODALIDADE_PAGAMENTO,\n");
    sql += QStringLiteral("       ") + pagamentos(QStringLiteral("TO_CHAR(NVL(AG.CODIGO_BANCO, 0))"), "DIVERSOS")
           + QStringLiteral(" CODIGO_BANCO_PAGAMENTO,\n");
    sql += QStringLiteral("       ") + pagamentos(QStringLiteral("NVL(AG.CODIGO_AGENCIA, '0')"), "DIVERSAS")
           + QStringLiteral(" CODIGO_AGENCIA_PAGAMENTO,\n");
    sql += QStringLiteral("       ") + pagamentos(QStringLiteral("NVL(CO.NUMERO_CONTA, '0')"), "DIVERSAS")
           + QStringLiteral(" NUMERO_CONTA_PAGAMENTO,\n");
    // Joins species and document into one text such as "(X) 123" before comparing, so payments
    // with the same document number but another species count as different.
    sql += QStringLiteral("       ")
           + pagamentos(QStringLiteral("'(' || NVL(M.ESPECIE, '0') || ') ' || NVL(M.DOCUMENTO, '0')"), "DIVERSOS")
           + QStringLiteral(" DOCUMENTO_PAGAMENTO,\n");
    sql += QStringLiteral(
        "       (SELECT COUNT(*) FROM NORIX_FIN.CONTRATO_CAMBIO CC WHERE CC.SEQUENCIAL_TITULO_PAGAR = "
        "T.SEQUENCIAL_TITULO_PAGAR) CONTRATO_CAMBIO,\n");
    // The order's identifier is renamed to NUMERO_ORDEM_VENDA, the name the grid column binds to;
    // the other two keep their column names. The aliases must match the grid's field names.
    for (const char* coluna : {"ID_ORDEM_VENDA", "NUMERO_REFERENCIA_FRIGORIFICO", "NUMERO_REFERENCIA_CLIENTE"})
        sql += QStringLiteral("       ") + ReferenciasOrdemVenda(coluna) + QLatin1Char(' ')
               + (qstrcmp(coluna, "ID_ORDEM_VENDA") == 0 ? QStringLiteral("NUMERO_ORDEM_VENDA") : QLatin1String(coluna))
               + QStringLiteral(",\n");
    // The parameters are selected back as P_ columns, which places them outside the commented
    // blocks. The statement thus holds them whichever blocks are active, and the constructor can
    // set their types and first values. CODIGO_FORNECEDOR is not among them and stands in block 10
    // alone. In the joins, a title without a matching index, species, company or local company is
    // left out, while supplier, client, bank and account may be missing.
    sql += QStringLiteral(
        "       NVL(CCE.CNPJ_CPF_FAVORECIDO, FE.CGC) CGC_FAVORECIDO,\n"
        "       NVL(CCE.CODIGO_BANCO, FE.CODIGO_BANCO) || '-' || NVL(BC.NOME, BF.NOME) BANCO_FAV,\n"
        "       NVL(CCE.AGENCIA, FE.CODIGO_AGENCIA) || '-' || NVL(CCE.DIGITO_AGENCIA, FE.DIGITO_AGENCIA) CODIGO_AGENCIA_FAV,\n"
        "       NVL(CCE.CONTA, FE.CONTA_CORRENTE_FORNECEDOR) || '-' || NVL(CCE.DIGITO_CONTA, FE.DIGITO_CONTA_CORRENTE) "
        "CONTA_CORRENTE_FAV,\n"
        "       NVL(CCE.TIPO_PESSOA_FAVORECIDO, FE.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO_CCE,\n"
        "       NVL(CCE.CODIGO_BANCO, FE.CODIGO_BANCO) CODIGO_BANCO_FAVORECIDO_CCE,\n"
        "       NVL(CCE.CONTA, FE.CONTA_CORRENTE_FORNECEDOR) CONTA_FAVORECIDO_CCE,\n"
        "       NVL(CCE.DIGITO_CONTA, FE.DIGITO_CONTA_CORRENTE) DIGITO_CONTA_FAVORECIDO_CCE,\n"
        "       NVL(CCE.AGENCIA, FE.CODIGO_AGENCIA) AGENCIA_FAVORECIDO_CCE,\n"
        "       NVL(CCE.DIGITO_AGENCIA, FE.DIGITO_AGENCIA) DIGITO_AGENCIA_CCE,\n"
        "       :ABERTO P_ABERTO, :VENCIDO P_VENCIDO, :LIQUIDADO P_LIQUIDADO, :CHAVE P_CHAVE, :HOJE P_HOJE,\n"
        "       :USUARIO USUARIO, :EMPRESA P_EMPRESA, :NUMERO_TITULO P_NUMERO_TITULO,\n"
        "       :CODIGO_ESPECIE P_CODIGO_ESPECIE, :NUMERO_TITULO_BANCO P_NUMERO_TITULO_BANCO,\n"
        "       :FAVORECIDO P_FAVORECIDO, :NOME_FANTASIA P_NOME_FANTASIA, :DATA_EMISSAO P_DATA_EMISSAO,\n"
        "       :DATA_VENCIMENTO P_DATA_VENCIMENTO, :DATA_BAIXA P_DATA_BAIXA, :VALOR P_VALOR,\n"
        "       :RETORNO_PAGFOR P_RETORNO_PAGFOR, :NUMERO_ORDEM_VENDA P_NUMERO_ORDEM_VENDA,\n"
        "       :NUMERO_REFERENCIA_FRIGORIFICO P_NUMERO_REF_FRIGORIFICO,\n"
        "       :NUMERO_REFERENCIA_CLIENTE P_NUMERO_REFERENCIA_CLIENTE\n"
        "  FROM NORIX_FIN.TITULO_PAGAR T\n"
        "  JOIN NORIX_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
        "  JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  JOIN NORIX_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n"
        "  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN NORIX_MAT.FORNECEDOR FV ON FV.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO\n"
        "  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  LEFT JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
        "  LEFT JOIN NORIX_FIN.BANCO BF ON BF.CODIGO_BANCO = FV.CODIGO_BANCO\n"
        "  LEFT JOIN NORIX_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE = T.ID_CONTA_CORRENTE_ENTIDADE\n"
        "  LEFT JOIN NORIX_FIN.BANCO BC ON BC.CODIGO_BANCO = CCE.CODIGO_BANCO\n"
        // One supplier stands for the account's favoured entity, however many share it.
        "  LEFT JOIN NORIX_MAT.FORNECEDOR FE ON FE.CODIGO_FORNECEDOR = (SELECT MIN(F9.CODIGO_FORNECEDOR) FROM "
        "NORIX_MAT.FORNECEDOR F9 WHERE F9.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO)\n"
        " WHERE T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM NORIX.EMPRESAS_PERMITIDAS)\n"
        "   AND T.CODIGO_EMPRESA_LOCAL IN (SELECT CODIGO_EMPRESA FROM NORIX.EMPRESAS_PERMITIDAS)\n");
    // The blocks come last because each one begins with AND and extends the WHERE clause above,
    // which must already hold a condition.
    sql += Criterios(QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("ET"));
    return sql;
}

// The position in this list is the number of the search field everywhere: 4 is "Favorecido", block
// 04 and the fifth parameter name in AplicaPesquisaRapida. ComboBox1Change and the switch in
// AplicaPesquisaRapida also test these positions, so a new field is best added at the end, with
// its block and its parameter.
const char* const CamposPesquisa[] = {
    "Numero_Titulo", "Sequencial_Titulo_Pagar", "Codigo_Especie", "Numero_Titulo_Banco", "Favorecido",
    "Nome_Fantasia_Fornecedor", "Data_Emissao", "Data_Vencimento", "Data_Baixa", "Valor", "Código Fornecedor",
    "No. Ordem Venda", "No. Referência Frigorifico", "No. Referência Cliente"};

// The little pictures of the "PagFor" column: a paid-out electronic payment, and one that waits for
// the bank's return.
QPixmap IconePagFor(bool aguardando)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 60, 60), 1));
    // An amber disc with two clock hands means waiting, a green one with a tick means not waiting.
    g.setBrush(aguardando ? QColor(230, 160, 20) : QColor(70, 150, 70));
    g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    g.setPen(QPen(Qt::white, 2));
    if (aguardando) {
        g.drawLine(QPointF(8, 4), QPointF(8, 8.5));
        g.drawLine(QPointF(8, 8.5), QPointF(11, 10.5));
    } else {
        g.drawLine(QPointF(4.5, 8), QPointF(7, 10.5));
        g.drawLine(QPointF(7, 10.5), QPointF(11.5, 5.5));
    }
    return p;
}

// Zero-based position of RETORNO in the grid's column table in the constructor. A column inserted
// before it there must raise this number, or the pictures replace the contents of a neighbouring
// column.
constexpr int ColunaPagFor = 10;

} // namespace

TF_Titulo_Pagar::TF_Titulo_Pagar(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Titulo_Pagar"));
    SetCaption(QStringLiteral("Título a Pagar"));
    SetClientWidth(1000);
    SetClientHeight(520);

    ToolButton1 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    B_Recibo = CriaBotao(this, ToolBar1, QStringLiteral("B_Recibo"), QStringLiteral("&Recibo"),
                         QStringLiteral("Imprime o recibo de pagamento"), 67, 26);
    B_Recibo->OnClick = ui::Method(this, &TF_Titulo_Pagar::B_ReciboClick);
    b_solicitacao = CriaBotao(this, ToolBar1, QStringLiteral("b_solicitacao"), QStringLiteral("Solicitação de C&heque"),
                              QString(), 130, 26);
    b_solicitacao->OnClick = ui::Method(this, &TF_Titulo_Pagar::b_solicitacaoClick);
    b_solicitacao->SetVisible(false);
    N3->SetVisible(false);
    N3->SetEnabled(false);
    Permisses1->SetVisible(false);
    Permisses1->SetEnabled(false);
    B_Novo->OnClick = ui::Method(this, &TF_Titulo_Pagar::B_NovoClick);
    OnKeyDown = [this](core::TObject* s, int& k, ui::TShiftState sh) { FormKeyDown(s, k, sh); };

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 92);
    Label1 = CriaLabel(this, Panel1, QStringLiteral("Label1"), QStringLiteral("Empresa"), 8, 6);
    Q_Empresa = CriaQueryEmpresas(this);
    DSEmpresa = CriaFonte(this, QStringLiteral("DSEmpresa"), Q_Empresa);
    Combo_Empresa = CriaLookupCombo(this, Panel1, QStringLiteral("Combo_Empresa"), 8, 22, 330, nullptr, {}, DSEmpresa,
                                    QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    Combo_Empresa->OnCloseUp = ui::Method(this, &TF_Titulo_Pagar::Combo_EmpresaCloseUp);

    // Starts ticked, in step with the ABERTO parameter, which gets 'S' further down.
    CheckBox1 = CriaCheckBox(this, Panel1, QStringLiteral("CheckBox1"), QStringLiteral("Abertos"), 356, 24, 80, true);
    CheckBox2 = CriaCheckBox(this, Panel1, QStringLiteral("CheckBox2"), QStringLiteral("Liquidados"), 440, 24, 90);
    CheckBox2->OnClick = ui::Method(this, &TF_Titulo_Pagar::CheckBox2Click);
    CheckBox3 = CriaCheckBox(this, Panel1, QStringLiteral("CheckBox3"), QStringLiteral("Vencidos"), 534, 24, 85);
    CheckBox4 = CriaCheckBox(this, Panel1, QStringLiteral("CheckBox4"), QStringLiteral("PagFor"), 623, 24, 80);
    CheckBox4->OnClick = ui::Method(this, &TF_Titulo_Pagar::CheckBox4Click);

    Label2 = CriaLabel(this, Panel1, QStringLiteral("Label2"), QStringLiteral("Pesquisa"), 8, 50);
    ComboBox1 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->SetStyle(ui::csDropDownList);
    ComboBox1->SetBounds(8, 66, 190, 21);
    for (const char* campo : CamposPesquisa)
        ComboBox1->Items()->Add(QString::fromUtf8(campo));
    ComboBox1->OnChange = ui::Method(this, &TF_Titulo_Pagar::ComboBox1Change);
    // The list stays empty here. ComboBox1Change fills it with the operators that suit the chosen
    // field, and FormShow calls that before the first search.
    ComboBox2 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->SetStyle(ui::csDropDownList);
    ComboBox2->SetBounds(202, 66, 95, 21);
    Word_Search = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Word_Search"));
    Word_Search->SetBounds(301, 66, 230, 21);
    RadioMaiuscula = CriaComponente<ui::TRadioButton>(this, Panel1, QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->SetCaption(QStringLiteral("&Maiúsculas"));
    RadioMaiuscula->SetBounds(540, 67, 90, 17);
    RadioMaiuscula->SetChecked(true);
    RadioMinuscula = CriaComponente<ui::TRadioButton>(this, Panel1, QStringLiteral("RadioMinuscula"));
    RadioMinuscula->SetCaption(QStringLiteral("Mi&núsculas"));
    RadioMinuscula->SetBounds(632, 67, 90, 17);
    RadioIdentico = CriaComponente<ui::TRadioButton>(this, Panel1, QStringLiteral("RadioIdentico"));
    RadioIdentico->SetCaption(QStringLiteral("&Idêntico"));
    RadioIdentico->SetBounds(724, 67, 75, 17);
    B_Pesquisa = CriaSpeedButton(this, Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("Pesquisa"), 806, 62, 90, 26);
    B_Pesquisa->SetHint(QStringLiteral("Pesquisa (F9)"));
    B_Pesquisa->SetShowHint(true);
    B_Pesquisa->OnClick = ui::Method(this, &TF_Titulo_Pagar::B_PesquisaClick);

    // Image1 and Image2 are not shown on the panel. They hold the two pictures that
    // DBGrid1DrawColumnCell paints into the cells.
    Image1 = CriaComponente<ui::TImage>(this, Panel1, QStringLiteral("Image1"));
    Image1->SetBounds(904, 8, 16, 16);
    Image1->Picture()->SetPixmap(IconePagFor(false));
    Image1->SetVisible(false);
    Image2 = CriaComponente<ui::TImage>(this, Panel1, QStringLiteral("Image2"));
    Image2->SetBounds(924, 8, 16, 16);
    Image2->Picture()->SetPixmap(IconePagFor(true));
    Image2->SetVisible(false);

    // This copy keeps its blocks inactive and its " = " signs in place. B_PesquisaClick starts
    // each search from it, since the activated blocks and replaced operators remain in the query's
    // own text.
    sql_titulo_pagar = ConsultaTituloPagar();
    Q_TituloPagar = CriaQuery(this, QStringLiteral("Q_TituloPagar"), sql_titulo_pagar);
    // Posted rows wait in memory and reach the table when the updates are applied, through the
    // statements of UpdateSQL1 below.
    Q_TituloPagar->CachedUpdates = true;
    for (const char* data : {"HOJE", "DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_BAIXA"})
        Q_TituloPagar->ParamByName(QLatin1String(data))->DataType = db::ftDateTime;
    for (const char* numero : {"CHAVE", "EMPRESA", "VALOR", "RETORNO_PAGFOR"})
        Q_TituloPagar->ParamByName(QLatin1String(numero))->DataType = db::ftFloat;
    // Every criterion starts empty; the search sets the one it uses.
    for (int i = 0; i < Q_TituloPagar->ParamCount(); ++i)
        Q_TituloPagar->Params().Items(i)->Clear();
    // Must come after the loop that clears the parameters, or these starting values would be lost.
    // The key, the company and the PagFor flag start at 0 instead of null, and the status letters
    // match the boxes as they are first shown.
    Q_TituloPagar->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(0);
    Q_TituloPagar->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(0);
    Q_TituloPagar->ParamByName(QStringLiteral("RETORNO_PAGFOR"))->SetAsFloat(0);
    for (const char* status : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        Q_TituloPagar->ParamByName(QLatin1String(status))->SetAsString(QStringLiteral("N"));
    Q_TituloPagar->ParamByName(QStringLiteral("ABERTO"))->SetAsString(QStringLiteral("S"));
    UpdateSQL1 = new db::TUpdateSQL(this);
    UpdateSQL1->SetName(QStringLiteral("UpdateSQL1"));
    {
        // Dates are kept without their time; charges and amounts left empty are stored as 0.
        const auto valor = [](const QString& c, bool insere) {
            static const QStringList zeroSeVazio = {
                QStringLiteral("MULTA"), QStringLiteral("MORA_DIARIA"), QStringLiteral("ABATIMENTO"),
                QStringLiteral("DESPESAS"), QStringLiteral("DESCONTO_DIARIO"), QStringLiteral("JUROS_MULTA"),
                QStringLiteral("JUROS_MORA"), QStringLiteral("VALOR_JUROS")};
            static const QStringList semHora = {
                QStringLiteral("DATA_EMISSAO"), QStringLiteral("DATA_VENCIMENTO_ORIGINAL"),
                QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("DATA_DESCONTO")};
            const QString p = QLatin1Char(':') + c;
            // Two columns depend on the statement: an empty VALOR_DOCUMENTO becomes 0 on insert
            // and stays null on update, and VALOR_FECHAMENTO_CAMBIO does the reverse.
            if (zeroSeVazio.contains(c) || (insere && c == QLatin1String("VALOR_DOCUMENTO"))
                || (!insere && c == QLatin1String("VALOR_FECHAMENTO_CAMBIO")))
                return QStringLiteral("NVL(%1, 0)").arg(p);
            if (semHora.contains(c))
                return QStringLiteral("TRUNC(%1)").arg(p);
            // Oracle stores an empty string as null, so both an empty and a missing bank number
            // are saved as a single dot.
            if (c == QLatin1String("NUMERO_TITULO_BANCO"))
                return QStringLiteral("NVL(%1, '.')").arg(p);
            return p;
        };
        // Names and values are filled in the same pass and must keep the same order, because the
        // INSERT pairs them by position. The flags `insere` and `altera` are independent, so a
        // column can be set at creation and left out of later updates, or be read without being
        // written at all.
        QStringList colunas, valores, atribuicoes;
        for (const payables::ColunaTituloPagar& c : payables::ColunasTituloPagar) {
            const QString nome = QLatin1String(c.nome);
            if (c.insere) {
                colunas << nome;
                valores << valor(nome, true);
            }
            if (c.altera)
                atribuicoes << nome + QStringLiteral(" = ") + valor(nome, false);
        }
        UpdateSQL1->InsertSQL.SetText(QStringLiteral("INSERT /*PRG #4043*/ INTO NORIX_FIN.TITULO_PAGAR (")
                                      + colunas.join(QStringLiteral(", ")) + QStringLiteral(")\nVALUES (")
                                      + valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
        // OLD_ asks for the key as it was when the row was read, so the update finds the stored
        // row even if the field was edited since. The deletion below uses the same key.
        UpdateSQL1->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG #4043*/ NORIX_FIN.TITULO_PAGAR SET ")
                                      + atribuicoes.join(QStringLiteral(", "))
                                      + QStringLiteral("\n WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"));
        UpdateSQL1->DeleteSQL.SetText(QStringLiteral("DELETE /*PRG #4043*/ FROM NORIX_FIN.TITULO_PAGAR "
                                                     "WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"));
    }
    Q_TituloPagar->SetUpdateObject(UpdateSQL1);
    Q_TituloPagar->BeforeOpen = [this](db::TDataSet& d) { Q_TituloPagarBeforeOpen(d); };
    Q_TituloPagar->AfterOpen = [this](db::TDataSet& d) { Q_TituloPagarAfterOpen(d); };
    Q_TituloPagar->AfterInsert = [this](db::TDataSet& d) { Q_TituloPagarAfterInsert(d); };
    Q_TituloPagar->BeforePost = [this](db::TDataSet& d) { Q_TituloPagarBeforePost(d); };
    Q_TituloPagar->AfterPost = [this](db::TDataSet& d) { Q_TituloPagarAfterPost(d); };
    Q_TituloPagar->AfterEdit = [this](db::TDataSet& d) { Q_TituloPagarAfterEdit(d); };
    Q_TituloPagar->AfterScroll = [this](db::TDataSet& d) { Q_TituloPagarAfterScroll(d); };
    Q_TituloPagar->BeforeDelete = [this](db::TDataSet& d) { Q_TituloPagarBeforeDelete(d); };
    // The database's own message ends the apply and reaches the error window.
    Q_TituloPagar->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    DS_TituloPagar = CriaFonte(this, QStringLiteral("DS_TituloPagar"), Q_TituloPagar);

    // NVL turns an unset parameter into 0, but a company without a row in PARAMETROS still gives
    // an empty result. FormCreate opens this query once, for the company current at that moment.
    Q_BloqueiaAlteracaoTitulo = CriaQuery(this, QStringLiteral("Q_BloqueiaAlteracaoTitulo"), QStringLiteral(
        "SELECT /*PRG #4043*/ NVL(ALTERA_TITULO_PAGAR, 0) ALTERA_TITULO_PAGAR FROM NORIX_FIN.PARAMETROS "
        "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_VisualizaTitulos = CriaQuery(this, QStringLiteral("Q_VisualizaTitulos"), QStringLiteral(
        "SELECT /*PRG #4043*/ NVL(VISUALIZAR_TITULO_PAGAR, 0) FROM NORIX_RH.FUNCIONARIO WHERE USERNAME = :USERNAME"));
    // Sums the numeric complements of the title's occurrences that pass the filters. COMPLEMENTO
    // is text, hence TO_NUMBER. A sum over no rows is null, so NVL gives 0 for a title without
    // such occurrences.
    Q_Ocorrencias = CriaQuery(this, QStringLiteral("Q_Ocorrencias"), QStringLiteral(R"(SELECT /*PRG #4043*/ NVL(SUM(TO_NUMBER(H.COMPLEMENTO)), 0) ABATIMENTO
  FROM NORIX_FIN.HISTORICO_OCORRENCIA H, NORIX_FIN.OCORRENCIA_PAGAR O
 WHERE O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR
   AND O.TIPO_COMPLEMENTO = 'N'
   AND O.CAMPO_MODIFICACAO = 'A'
   AND O.TIPO_MODIFICACAO = 'A'
   AND O.ATUALIZA_TITULO = 1
   AND H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR)"));
    Q_ValidaEmpresa = CriaQuery(this, QStringLiteral("Q_ValidaEmpresa"), QStringLiteral(
        "SELECT /*PRG #4043*/ CODIGO_EMPRESA FROM NORIX.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    // Cells are not edited in place; several rows can be selected. Changes go through the detail
    // window instead.
    DBGrid1->SetOptions((DBGrid1->Options() & ~ui::dgEditing) | ui::dgMultiSelect);
    DBGrid1->SetDataSource(DS_TituloPagar);
    struct Coluna { const char* campo; const char* titulo; int largura; };
    // Order and width of the columns on screen. Each field name must be a column or alias of
    // ConsultaTituloPagar, and RETORNO must stay at the position held by ColunaPagFor.
    const Coluna colunas[] = {
        {"CODIGO_EMPRESA", "Empresa", 50}, {"SEQUENCIAL_TITULO_PAGAR", "Chave", 60}, {"CODIGO_ESPECIE", "Espécie", 50},
        {"NUMERO_TITULO", "Número", 90}, {"CODIGO_FORNECEDOR", "Fornecedor", 70},
        {"RAZAO_SOCIAL_FORNECEDOR", "Favorecido", 220}, {"DATA_VENCIMENTO", "Vencimento", 80},
        {"CIFRA", "Moeda", 45}, {"VALOR", "Valor", 90}, {"SITUACAO", "Situação", 85}, {"RETORNO", "PagFor", 40},
        {"VALOR_ATUALIZADO", "Valor Atualizado", 100}, {"VALOR_PAGO", "Valor Pago", 90},
        {"NUMERO_TITULO_BANCO", "Nº Título Banco", 100}, {"DATA_VENCIMENTO_ORIGINAL", "Vencto Original", 90},
        {"DATA_BAIXA", "Liquidação", 80}, {"CODIGO_TIPO_BAIXA", "Tipo Baixa", 65},
        {"DESCRICAO_MODALIDADE_PAGAMENTO", "Modalidade Pagamento", 140}, {"CODIGO_BANCO_PAGAMENTO", "Banco Pagamento", 95},
        {"CODIGO_AGENCIA_PAGAMENTO", "Agência Pagamento", 105}, {"NUMERO_CONTA_PAGAMENTO", "Conta Corrente Pagamento", 150},
        {"DOCUMENTO_PAGAMENTO", "Documento Pagamento", 130}, {"NUMERO_ORDEM_VENDA", "No. Ordem Venda", 110},
        {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico", 150},
        {"NUMERO_REFERENCIA_CLIENTE", "No. Frigorífico Cliente", 140}};
    for (const Coluna& c : colunas)
        CriaColuna(DBGrid1, QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.largura);
    DBGrid1->Columns()->Items(ColunaPagFor)->SetAlignment(ui::taCenter);
    DBGrid1->OnDrawColumnCell = [this](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        DBGrid1DrawColumnCell(s, r, dc, c, st);
    };
    DBGrid1->OnDblClick = ui::Method(this, &TF_Titulo_Pagar::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { DBGrid1TitleClick(c); };
    Grid = DBGrid1;
}

void TF_Titulo_Pagar::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    F_Titulo_Pagar = this;
    MainTable = Q_TituloPagar;
    // The detail window gets this form's own query as its main table, not a copy. What it inserts,
    // edits or deletes happens on the list's current record, which is why the methods below can
    // read the title from Q_TituloPagar after the window has closed.
    Detalhe = core::Create<TF_Titulo_Pagar_Detalhe>(this, this);
    F_Titulo_Pagar_Detalhe = Detalhe;
    Detalhe->MainTable = Q_TituloPagar;
    // The value "O" holds from creation until FormShow changes it to "T", so a form that is
    // created and used without being shown keeps "O".
    v_origem = QStringLiteral("O");
    Q_BloqueiaAlteracaoTitulo->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EmpresaAtual());
    Q_BloqueiaAlteracaoTitulo->Open();
}

void TF_Titulo_Pagar::FormShow(core::TObject* Sender)
{
    // Shown, the list lists by its boxes (and its deletion rules know it).
    utiliza_devolucao = 0;
    v_origem = QStringLiteral("T");
    Q_Empresa->Close();
    Q_Empresa->Open();
    // The company, the search field and its operators are set before the click below, because the
    // search reads them. ComboBox1Change is called by hand to fill the operator list for the first
    // field.
    Combo_Empresa->SetKeyValue(0);
    ComboBox1->SetItemIndex(0);
    ComboBox1Change(ComboBox1);
    B_Pesquisa->Click();
    // A missing or non-numeric setting converts to 0, so the receipt button stays hidden unless
    // the value is exactly 1.
    B_Recibo->SetVisible(LeConfiguracao(QStringLiteral("Recibo_Titulo_Pagar")).toDouble() == 1);
    TF_EntryGrid2::FormShow(Sender);
}

void TF_Titulo_Pagar::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    // The globals are cleared when they still point to this form's objects. If a second instance
    // has replaced them in FormCreate, destroying the first leaves them alone. The detail's
    // pointer is compared before FreeAndNil, while Detalhe still has its value.
    if (F_Titulo_Pagar_Detalhe == Detalhe)
        F_Titulo_Pagar_Detalhe = nullptr;
    core::FreeAndNil(Detalhe);
    if (F_Titulo_Pagar == this)
        F_Titulo_Pagar = nullptr;
}

void TF_Titulo_Pagar::FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    if (Key == ui::VK_F9) {
        // Clearing the key marks it as handled, so F9 is not processed a second time further on.
        Key = 0;
        B_Pesquisa->Click();
    }
}

void TF_Titulo_Pagar::Combo_EmpresaCloseUp(core::TObject* Sender)
{
    const auto sn = [](ui::TCheckBox* c) { return c->Checked() ? QStringLiteral("S") : QStringLiteral("N"); };
    // Last step of each search, and the whole reaction to a newly chosen company. On its own it
    // keeps the query text and the PagFor flag of the last search and renews the company and the
    // status letters.
    Q_TituloPagar->Close();
    // The user's bind is the query's BeforeOpen's, as it opens.
    Q_TituloPagar->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(Combo_Empresa->KeyValue().toDouble());
    // A search by key leaves its number in CHAVE, so it is set back to 0 before the query reopens.
    Q_TituloPagar->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(0);
    Q_TituloPagar->ParamByName(QStringLiteral("ABERTO"))->SetAsString(sn(CheckBox1));
    Q_TituloPagar->ParamByName(QStringLiteral("LIQUIDADO"))->SetAsString(sn(CheckBox2));
    Q_TituloPagar->ParamByName(QStringLiteral("VENCIDO"))->SetAsString(sn(CheckBox3));
    Q_TituloPagar->Open();
}

void TF_Titulo_Pagar::B_PesquisaClick(core::TObject* Sender)
{
    ui::TCursorGuard ampulheta;
    // The list and its detail's controls show the new result once, not the closed list first.
    db::DisabledControls quietos(Q_TituloPagar, db::DisabledControls::LeavePosition);
    // The order counts: the query is closed before its text is replaced, the original text removes
    // the blocks and operators of the previous search, and Combo_EmpresaCloseUp binds the
    // remaining values and opens it. The two local objects above end with the method, also when
    // opening the query throws, so the cursor and the controls come back.
    Q_TituloPagar->Close();
    Q_TituloPagar->SQL.SetText(sql_titulo_pagar);
    Q_TituloPagar->ParamByName(QStringLiteral("RETORNO_PAGFOR"))->SetAsFloat(CheckBox4->Checked() ? 1 : 0);
    Combo_EmpresaCloseUp(Sender);
}

void TF_Titulo_Pagar::ComboBox1Change(core::TObject* Sender)
{
    const int campo = ComboBox1->ItemIndex();
    // Key, the three dates and the value are compared as numbers or dates, so the text operators
    // are not offered for them. The other fields get these first. In both cases the first entry is
    // selected again, which means that changing the field discards the operator chosen before.
    const bool comparacao = campo == 1 || campo == 6 || campo == 7 || campo == 8 || campo == 9;
    ComboBox2->Items()->SetCommaText(comparacao ? QStringLiteral("=,<,<=,>,>=,<>")
                                                : QStringLiteral("Contendo,Iniciado,Finalizado,=,<,<=,>,>=,<>"));
    ComboBox2->SetItemIndex(0);
}

void TF_Titulo_Pagar::AplicaPesquisaRapida()
{
    const int campo = ComboBox1->ItemIndex();
    if (campo < 0)
        return;
    // Pads the index to two digits: field 4 gives "CRITERIO-04" and field 12 gives "CRITERIO-12",
    // the names written by Criterios.
    const QString bloco = QStringLiteral("CRITERIO-%1").arg(campo, 2, 10, QLatin1Char('0'));
    AtivaBlocosSQL(*Q_TituloPagar, {bloco}, true);
    const QString operador = ComboBox2->Text();
    const bool semelhanca = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
                            || operador == QLatin1String("Finalizado");
    // The block's single " = " takes the operator; a block that already carries one (the list
    // reopened with the same search) keeps it.
    const QString comOperador = QLatin1Char(' ') + (semelhanca ? QStringLiteral("LIKE") : operador) + QLatin1Char(' ');
    // The replacement finds nothing once the block holds LIKE or another operator. A new operator
    // gets in because B_PesquisaClick first puts back the text with " = ".
    Q_TituloPagar->SQL.SetText(reescritas_.Reescreve(Q_TituloPagar->SQL.Text(), bloco + comOperador, [&](QString sql) {
        return SubstituiNasLinhasCom(std::move(sql), bloco, QStringLiteral(" = "), comOperador);
    }));

    // There is no argument for "Idêntico": it is the case where both flags are false.
    const QString texto =
        TextoPesquisaRapida(Word_Search->Text(), operador, RadioMaiuscula->Checked(), RadioMinuscula->Checked());

    // Indexed by the field number, in the order of CamposPesquisa. Position 1 searches the title's
    // key but its parameter is called CHAVE.
    static const char* const Parametros[] = {
        "NUMERO_TITULO", "CHAVE", "CODIGO_ESPECIE", "NUMERO_TITULO_BANCO", "FAVORECIDO", "NOME_FANTASIA",
        "DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_BAIXA", "VALOR", "CODIGO_FORNECEDOR", "NUMERO_ORDEM_VENDA",
        "NUMERO_REFERENCIA_FRIGORIFICO", "NUMERO_REFERENCIA_CLIENTE"};
    db::TParam* parametro = Q_TituloPagar->ParamByName(QLatin1String(Parametros[campo]));
    // The cases are the fields that ComboBox1Change treats as comparisons: 1 and 9 are bound as
    // numbers, 6 to 8 as dates. The rest are bound as text, as the LIKE patterns and the joined
    // order numbers require.
    switch (campo) {
    case 1:
    case 9:
        parametro->SetAsFloat(core::StrToFloat(texto));
        break;
    case 6:
    case 7:
    case 8:
        parametro->SetAsDateTime(core::StrToDate(texto));
        break;
    default:
        parametro->SetAsString(texto);
        break;
    }
}

void TF_Titulo_Pagar::CheckBox4Click(core::TObject* Sender)
{
    if (!CheckBox4->Checked())
        return;
    // Clearing "Liquidados" can run CheckBox2Click, which would untick the PagFor box the user has
    // just ticked. The flag holds that handler back while the boxes are being set.
    ajustandoStatus_ = true;
    CheckBox1->SetChecked(true);
    CheckBox3->SetChecked(true);
    CheckBox2->SetChecked(false);
    ajustandoStatus_ = false;
}

void TF_Titulo_Pagar::CheckBox2Click(core::TObject* Sender)
{
    // A click by the user on "Liquidados", whether it ticks or unticks, ends the PagFor filter.
    // Unticking CheckBox4 makes CheckBox4Click return at once, so the two handlers do not chase
    // each other.
    if (!ajustandoStatus_)
        CheckBox4->SetChecked(false);
}

void TF_Titulo_Pagar::DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                                           ui::TGridDrawState State)
{
    ui::TCanvas* canvas = DBGrid1->Canvas();
    // The selected row is written in white while the grid has the focus. Otherwise an unsettled
    // title is red when overdue and blue when not: on the 10th, one due on the 9th is red and one
    // due on the 10th is blue. Settled titles keep the grid's colour. The values come from the
    // query's current record, so this relies on the grid standing on the row it draws.
    if ((State & ui::gdSelected) && DBGrid1->Focused()) {
        canvas->Font()->SetColor(ui::clWhite);
    } else if (Q_TituloPagar->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull()) {
        const double hoje = core::Date().value;
        const double vencimento = Q_TituloPagar->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsFloat();
        canvas->Font()->SetColor(hoje > vencimento ? ui::clRed : ui::clBlue);
    }
    if (DataCol == ColunaPagFor) {
        // The picture replaces the number in the cell, so the background is painted here and the
        // default drawing is skipped; it would write the 0 or 1 over the picture.
        canvas->FillRect(Rect);
        const bool aguardando = Q_TituloPagar->FieldByName(QStringLiteral("RETORNO"))->AsFloat() != 0;
        ui::TImage* imagem = aguardando ? Image2 : Image1;
        if (QPainter* p = canvas->Painter())
            p->drawPixmap(Rect.left() + 14, Rect.top() + 2, imagem->Picture()->Pixmap());
        return;
    }
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TF_Titulo_Pagar::DBGrid1DblClick(core::TObject* Sender)
{
    // A double click follows the state of the change button, so it cannot open a title while that
    // button is disabled.
    if (B_Altera->Enabled())
        B_Altera->Click();
}

void TF_Titulo_Pagar::DBGrid1TitleClick(ui::TColumn* Column)
{
    OnCliqueTitulo(Column);
}

void TF_Titulo_Pagar::B_NovoClick(core::TObject* Sender)
{
    // The flags must be set before NovoRegistro, which runs the window. The instalment button is
    // enabled for a new title and B_AlteraClick disables it for an existing one. `gravou` starts
    // as false so that a true value afterwards means that this run saved something.
    Detalhe->AtivaOuDesativa = true;
    Detalhe->b_parcela->SetEnabled(true);
    Detalhe->gravou = false;
    Detalhe->NovoRegistro(MainTable);
    RelePosicionandoNoGravado();
}

void TF_Titulo_Pagar::RelePosicionandoNoGravado()
{
    if (!Detalhe->gravou || !Q_TituloPagar->Active() || Q_TituloPagar->IsEmpty())
        return;
    // The key is read before the search, because the click closes and reopens the query and the
    // position is lost. If the saved title does not meet the current criteria, Locate does not
    // find it and the list stays where the reopened query put it.
    const QVariant chave = Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    B_Pesquisa->Click();
    if (!chave.isNull())
        Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave);
}

QString TF_Titulo_Pagar::TextoLog(const QString& prefixo)
{
    // Reads the query's current record, so the text shows the values at the moment of the call.
    // Both callers use it before the detail window runs and thus log the title as it was.
    const auto texto = [this](const char* campo) { return Q_TituloPagar->FieldByName(QLatin1String(campo))->AsString(); };
    const auto valor = [this](const char* campo) {
        return core::FormatFloat(QStringLiteral("###,###,##0.00"), Q_TituloPagar->FieldByName(QLatin1String(campo))->AsFloat());
    };
    return prefixo + QStringLiteral("; Emissao: ") + texto("DATA_EMISSAO") + QStringLiteral("; Vencimento: ")
           + texto("DATA_VENCIMENTO") + QStringLiteral("; Valor: ") + valor("VALOR") + QStringLiteral("; Baixa: ")
           + texto("DATA_BAIXA") + QStringLiteral("; Valor Pago: ") + valor("VALOR_PAGO");
}

void TF_Titulo_Pagar::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (!Q_TituloPagar->Active() || Q_TituloPagar->IsEmpty())
        return;
    // Kept apart because the totals below are reopened with it after the window has closed,
    // whatever record the query stands on by then.
    const QVariant chave = Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    if (PodeAlterarTitulo()) {
        Detalhe->AtivaOuDesativa = true;
        Log_Norix = TextoLog(QStringLiteral("Chave: ")
                             + Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->AsString())
                    + QStringLiteral("; Local de cobrança: ")
                    + Q_TituloPagar->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->AsString();
        Detalhe->b_parcela->SetEnabled(false);
        Detalhe->gravou = false;
        Detalhe->AlteraRegistro(Q_TituloPagar);
        // What was saved is audited once it is stored; a window left without saving writes nothing.
        if (Detalhe->gravou)
            Registra_Log_Norix(Log_Norix, QStringLiteral("Alteração"), Name());
    } else {
        // A title that may not be changed is still shown, through ShowModal and without
        // AlteraRegistro, so the record is not put into edit by this path and no audit text is
        // prepared.
        Detalhe->AtivaOuDesativa = false;
        Detalhe->ShowModal();
    }
    // The totals query is closed first so that the new key takes effect when it opens. This runs
    // for both branches, before the list may be searched again.
    Detalhe->Q_Total->Close();
    Detalhe->Q_Total->ParamByName(QStringLiteral("Chave"))->SetValue(chave);
    Detalhe->Q_Total->Open();
    RelePosicionandoNoGravado();
}

void TF_Titulo_Pagar::B_ExcluiClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    if (!Q_TituloPagar->Active() || Q_TituloPagar->IsEmpty())
        return;
    Detalhe->AtivaOuDesativa = true;
    // The text and the key are taken before ExcluiRegistro, since the record can no longer be read
    // once it has been deleted.
    Log_Norix = TextoLog(QStringLiteral("Número: ") + Q_TituloPagar->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString());
    const QVariant chave = Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    Detalhe->ExcluiRegistro(Q_TituloPagar);
    // Audited once the title is gone from the table (the user may have answered No).
    if (!BuscaValorCampo(QStringLiteral("NORIX_FIN.TITULO_PAGAR"), QStringLiteral("SEQUENCIAL_TITULO_PAGAR"),
                         QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QString(), chave)
             .isValid())
        Registra_Log_Norix(Log_Norix, QStringLiteral("Exclusão"), Name());
}

void TF_Titulo_Pagar::Registra_Log_Norix(QString& log, const QString& action, const QString& form)
{
    const QVariant ativa = LeConfiguracao(QStringLiteral("ativa_log_auditoria"));
    if (!ativa.isValid() || ativa.toDouble() != 0)
        return;
    // `log` is a reference to the caller's text and is emptied after it has been written, so the
    // same entry cannot be recorded twice. When the method returns early, the text stays until the
    // next change or deletion overwrites it.
    GravaLogAuditoria(log, action, form);
    log.clear();
}
