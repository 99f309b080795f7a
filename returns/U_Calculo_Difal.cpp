/*
 * Finds the calculation form for the rate difference of an item and has the database work out the
 * difference, the base and the value. The functions share no state: each opens a query of its own
 * through one helper, and the numeric results are read from the first column through another. The
 * form and the difference are arguments of the base function, and the base is an argument of the
 * value function, so a caller obtains them in that order. The arithmetic itself stays in SQL and
 * in a server package.
 */
#include "returns/U_Calculo_Difal.h"

#include "framework/Componentes.h"
#include "platform/data/TQuery.h"

namespace {

// Binds each pair by name and only then opens the query. A value used several times in the SQL has
// a numbered name for each place, such as NATUREZA and NATUREZA2, and each needs its own pair. The
// caller owns the result and must hold it while reading fields.
core::Owned<db::TQuery> Abre(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Difal"), sql));
    for (const auto& [nome, valor] : parametros)
        q->ParamByName(QLatin1String(nome))->SetValue(valor);
    q->Open();
    return q;
}

// No row and a null value both count as 0.0, so callers can't tell a missing result from a real
// zero.
double Primeiro(db::TQuery& q)
{
    return q.IsEmpty() || q.Fields(0)->IsNull() ? 0.0 : q.Fields(0)->AsFloat();
}

} // namespace

// The answer comes back in forma, whose former content is overwritten. In the entry-tax rules a
// criterion that is zero or null matches whatever was passed, and an argument of zero matches
// whatever the rule says; the states and the entry category must match exactly.
void RetornaFormaCalculoDifal(const QString& situacaoTributaria, const QString& ufOrigem, const QString& ufDestino,
                              double fornecedor, double material, double categoriaEntrada, double naturezaEstabelecimento,
                              double enquadramento, double classificacaoFiscal, double naturezaOperacao,
                              const QVariant& dataEntrada, QString& forma)
{
    // "U" is the answer when none of the three sources below yields a row.
    forma = QStringLiteral("U");
    auto config = Abre(QStringLiteral("SELECT MAX(ATIVA_NOTA_ENTRADA_UNIFICADA), MAX(INICIO_IMPOSTO_ENTRADA_AUTO) "
                                      "FROM NORIX.CONFIG_NORIX"), {});
    // Both settings are needed: a start that is not blank and a flag above zero. MAX without
    // grouping returns one row even from an empty table, so field 1 can be read without a test.
    // When this is false, AUTOMATICO is "N" and the first part of the union yields nothing.
    const bool automatico = !config->Fields(1)->AsString().trimmed().isEmpty() && Primeiro(*config) > 0;
    // The most specific rule first, then the classification's exception, then the supplier.
    auto q = Abre(QStringLiteral(R"(SELECT DIFAL_FORMA_CALCULO, ORDEM FROM (
SELECT P.DIFAL_FORMA_CALCULO,
       CASE WHEN NVL(P.NATUREZA_ESTABELECIMENTO, 0) <> 0 AND NVL(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) <> 0 AND NVL(P.ID_CLASSIFICACAO_FISCAL, 0) <> 0 THEN 0
            WHEN NVL(P.NATUREZA_ESTABELECIMENTO, 0) <> 0 AND NVL(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) <> 0 THEN 1
            WHEN NVL(P.NATUREZA_ESTABELECIMENTO, 0) <> 0 AND NVL(P.ID_CLASSIFICACAO_FISCAL, 0) <> 0 THEN 2
            WHEN NVL(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) <> 0 AND NVL(P.ID_CLASSIFICACAO_FISCAL, 0) <> 0 THEN 3
            WHEN NVL(P.NATUREZA_ESTABELECIMENTO, 0) <> 0 THEN 4
            WHEN NVL(P.ID_CLASSIFICACAO_FISCAL, 0) <> 0 THEN 5
            WHEN NVL(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) <> 0 THEN 6
            ELSE 7 END ORDEM
  FROM NORIX_FIS.PARAMETRO_IMP_ENT_ICMS P
 WHERE :AUTOMATICO = 'S'
   AND (NVL(P.NATUREZA_ESTABELECIMENTO, 0) = 0 OR P.NATUREZA_ESTABELECIMENTO = :NATUREZA OR NVL(:NATUREZA2, 0) = 0)
   AND (NVL(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) = 0 OR P.ENQUADRAMENTO_ESTABELECIMENTO = :ENQUADRAMENTO OR NVL(:ENQUADRAMENTO2, 0) = 0)
   AND (NVL(P.ID_CLASSIFICACAO_FISCAL, 0) = 0 OR P.ID_CLASSIFICACAO_FISCAL = :CLASSIFICACAO OR NVL(:CLASSIFICACAO2, 0) = 0)
   AND (NVL(P.CODIGO_NATUREZA_OPERACAO, 0) = 0 OR P.CODIGO_NATUREZA_OPERACAO = :CFOP OR NVL(:CFOP2, 0) = 0)
   AND (NVL(P.CODIGO_SITUACAO_TRIBUTARIA, '0') = '0' OR P.CODIGO_SITUACAO_TRIBUTARIA = :CST OR NVL(:CST2, '0') = '0')
   AND TRUNC(:DATA_ENTRADA) BETWEEN NVL(P.DATA_INICIAL, TRUNC(:DATA_ENTRADA2)) AND NVL(P.DATA_FINAL, TRUNC(:DATA_ENTRADA3))
   AND P.UF_ORIGEM = :UF_ORIGEM AND P.UF_DESTINO = :UF_DESTINO
   AND P.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA
UNION ALL
SELECT C.FORMA_CALCULO_DIFAL, 9
  FROM NORIX_MAT.MATERIAL M, NORIX_FIS.CLASSIFICACAO_FISCAL C
 WHERE M.CODIGO_MATERIAL = :MATERIAL AND C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
   AND NVL(C.POSSUI_EXCECAO_REGRA_DIFAL, 0) = 1
UNION ALL
SELECT F.FORMA_CALCULO_DIFAL, 10 FROM NORIX_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR)
 ORDER BY ORDEM)"),
                  {{"AUTOMATICO", automatico ? QStringLiteral("S") : QStringLiteral("N")},
                   {"NATUREZA", naturezaEstabelecimento}, {"NATUREZA2", naturezaEstabelecimento},
                   {"ENQUADRAMENTO", enquadramento}, {"ENQUADRAMENTO2", enquadramento},
                   {"CLASSIFICACAO", classificacaoFiscal}, {"CLASSIFICACAO2", classificacaoFiscal},
                   {"CFOP", naturezaOperacao}, {"CFOP2", naturezaOperacao},
                   {"CST", situacaoTributaria}, {"CST2", situacaoTributaria},
                   {"DATA_ENTRADA", dataEntrada}, {"DATA_ENTRADA2", dataEntrada}, {"DATA_ENTRADA3", dataEntrada},
                   {"UF_ORIGEM", ufOrigem}, {"UF_DESTINO", ufDestino}, {"CATEGORIA", categoriaEntrada},
                   {"MATERIAL", material}, {"FORNECEDOR", fornecedor}});
    // The rows arrive sorted by ORDEM and only the first counts. A rule bound to the
    // establishment's nature (4) beats one bound only to the classification (5); a rule without
    // any of the three criteria (7) still beats the classification's exception (9), and the
    // supplier (10) comes last.
    if (!q->IsEmpty())
        forma = q->Fields(0)->AsString();
}

// The difference is absolute, so the order of the two rates doesn't matter: 18 and 12 give 6, and
// so do 12 and 18.
double CalculaDiferencialAliquota(double aliquotaIcms, double aliquotaOrigem)
{
    auto q = Abre(QStringLiteral("SELECT ABS(NVL(:ALIQUOTA_ICMS,0) - NVL(:ALIQUOTA_ICMS_ORIGEM,0)) DIFERENCIAL_ALIQUOTA "
                                 "FROM NORIX.DUAL"),
                  {{"ALIQUOTA_ICMS", aliquotaIcms}, {"ALIQUOTA_ICMS_ORIGEM", aliquotaOrigem}});
    return Primeiro(*q);
}

// Only passes its arguments on to the package function. The base the caller already has goes in as
// well, next to liberaBase, and the package's answer is what comes back, with null read as 0.
double CalculaBaseDifal(const QString& forma, double valorMercadoria, double diferencial, double aliquotaOrigem,
                        double aliquotaInterna, double liberaBase, double base)
{
    auto q = Abre(QStringLiteral("select norix_mat.pkg_item_entrada.calcula_base_dif_aliquota(:P_FORMA_CALCULO_DIFAL, :P_VALOR_MERCADORIA, :P_DIFERENCIAL_ALIQUOTA, :P_ALIQUOTA_ESTADO_ORIGEM, "
                                 ":P_ALIQUOTA_ICMS_INTERNO, :P_LIBERA_BASE_DIF_ALIQUOTA, :P_BASE_DIFERENCIAL_ALIQUOTA) "
                                 "base_diferencial_aliquota from norix.dual"),
                  {{"P_FORMA_CALCULO_DIFAL", forma}, {"P_VALOR_MERCADORIA", valorMercadoria},
                   {"P_DIFERENCIAL_ALIQUOTA", diferencial}, {"P_ALIQUOTA_ESTADO_ORIGEM", aliquotaOrigem},
                   {"P_ALIQUOTA_ICMS_INTERNO", aliquotaInterna}, {"P_LIBERA_BASE_DIF_ALIQUOTA", liberaBase},
                   {"P_BASE_DIFERENCIAL_ALIQUOTA", base}});
    return Primeiro(*q);
}

// The package takes the base before the difference, this function takes it last. The named pairs
// keep that straight; as nearly all arguments are doubles, the compiler would not notice two that
// were swapped.
double CalculaValorDifal(const QString& forma, double valorMercadoria, double diferencial, double aliquotaOrigem,
                         double aliquotaInterna, double baseDiferencial)
{
    auto q = Abre(QStringLiteral("select norix_mat.pkg_item_entrada.calcula_valor_dif_aliquota(:P_FORMA_CALCULO_DIFAL, :P_VALOR_MERCADORIA, "
                                 ":P_BASE_DIFERENCIAL_ALIQUOTA, :P_DIFERENCIAL_ALIQUOTA, :P_ALIQUOTA_ICMS_INTERNO, "
                                 ":P_ALIQUOTA_ESTADO_ORIGEM) Valor_Diferencial_Aliquota "
                                 "from norix.dual"),
                  {{"P_FORMA_CALCULO_DIFAL", forma}, {"P_VALOR_MERCADORIA", valorMercadoria},
                   {"P_BASE_DIFERENCIAL_ALIQUOTA", baseDiferencial}, {"P_DIFERENCIAL_ALIQUOTA", diferencial},
                   {"P_ALIQUOTA_ICMS_INTERNO", aliquotaInterna}, {"P_ALIQUOTA_ESTADO_ORIGEM", aliquotaOrigem}});
    return Primeiro(*q);
}
