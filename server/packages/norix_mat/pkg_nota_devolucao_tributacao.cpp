// NORIX_MAT.PKG_NOTA_DEVOLUCAO.REPROCESSA_TRIBUTACAO(return, company, outgoing invoice): rebuilds
// the tax lines of a material return's invoice from its items. The lines the server generated
// (ORIGEM 'A') are replaced; lines the user typed stay. One ICMS line per nature of operation (the
// item's, else the return's), ICMS tax type and rate, summing the items' ICMS bases and values, and
// one IPI line per nature and rate for the items that carry IPI. The invoice's amounts follow the items.
#include "server/packages/norix_mat/nota_devolucao.h"

namespace server::packages {

namespace {

struct Linha {
    QVariant natureza, tipoTributacao, aliquota, base, imposto;
};

std::vector<Linha> linhas(Session& s, const QString& sql, const QVariantList& binds)
{
    auto cursor = s.prepare(sql);
    const QStringList nomes = cursor->parameterNames();
    for (int i = 0; i < nomes.size(); ++i)
        cursor->bind(nomes[i], binds.value(i));
    cursor->execute();
    std::vector<Linha> out;
    while (cursor->next())
        out.push_back({cursor->value(0), cursor->value(1), cursor->value(2), cursor->value(3), cursor->value(4)});
    return out;
}

QVariant reprocessaTributacao(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant devolucao = call.arg(0);
    const QVariant notaSaida = call.arg(2);
    if (!notaSaida.isValid() || notaSaida.isNull())
        return {};   // no invoice generated yet: nothing to carry lines

    const QString itens = QStringLiteral(
        "  FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I"
        "  JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E ON E.ID_ENTRADA_NOTA_DEVOLUCAO = I.ID_ENTRADA_NOTA_DEVOLUCAO"
        "  JOIN NORIX_MAT.NOTA_DEVOLUCAO D ON D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO"
        "  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = I.SITUACAO_TRIBUTARIA_ICMS"
        " WHERE E.ID_NOTA_DEVOLUCAO = :ID ");
    const auto icms = linhas(s, QStringLiteral(
        "SELECT NVL(I.CODIGO_NATUREZA_OPERACAO, D.CODIGO_NATUREZA_OPERACAO), NVL(ST.CODIGO_TIPO_TRIBUTACAO, 1),"
        "       NVL(I.ALIQUOTA_ICMS_NFE, 0), SUM(NVL(I.BASE_CALCULO_ICMS, 0)), SUM(NVL(I.VALOR_ICMS_NFE, 0))")
        + itens + QStringLiteral(
        " GROUP BY NVL(I.CODIGO_NATUREZA_OPERACAO, D.CODIGO_NATUREZA_OPERACAO), NVL(ST.CODIGO_TIPO_TRIBUTACAO, 1),"
        "          NVL(I.ALIQUOTA_ICMS_NFE, 0)"
        " ORDER BY 1, 2, 3"), {devolucao});
    const auto ipi = linhas(s, QStringLiteral(
        "SELECT NVL(I.CODIGO_NATUREZA_OPERACAO, D.CODIGO_NATUREZA_OPERACAO), 1, NVL(I.ALIQUOTA_IPI_NFE, 0),"
        "       SUM(NVL(I.BASE_CALCULO_IPI, 0)), SUM(NVL(I.VALOR_IPI_NFE, 0))")
        + itens + QStringLiteral(
        "   AND NVL(I.VALOR_IPI_NFE, 0) <> 0"
        " GROUP BY NVL(I.CODIGO_NATUREZA_OPERACAO, D.CODIGO_NATUREZA_OPERACAO), NVL(I.ALIQUOTA_IPI_NFE, 0)"
        " ORDER BY 1, 3"), {devolucao});

    s.execute(QStringLiteral("DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ "
                             "AND NVL(ORIGEM, 'A') = 'A'"), {notaSaida});
    const auto insere = [&](const std::vector<Linha>& ls, int imposto) {
        for (const Linha& l : ls) {
            const QVariant chave = s.selectValue(QStringLiteral("SELECT NORIX_FIS.SQ_TRIBUTACAO_SAIDA.NEXTVAL FROM DUAL"));
            s.execute(QStringLiteral(
                "INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA,"
                " CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA,"
                " IMPOSTO_DEBITADO, ORIGEM) VALUES (:1, :2, :3, :4, :5, ROUND(:6, 2), :7, ROUND(:8, 2), 'A')"),
                {chave, notaSaida, l.natureza, imposto, l.tipoTributacao, l.base, l.aliquota, l.imposto});
        }
    };
    insere(icms, 1);
    insere(ipi, 2);
    atualizaNotaDevolucao(s, devolucao, notaSaida);
    return {};
}

} // namespace

void register_norix_mat_pkg_nota_devolucao_tributacao(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_DEVOLUCAO.REPROCESSA_TRIBUTACAO"),
                  {{QStringLiteral("P_ID_NOTA_DEVOLUCAO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt, reprocessaTributacao});
}

} // namespace server::packages
