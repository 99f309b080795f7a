// NORIX_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_NOTA_AVULSA(invoice): the ICMS lines of a
// stand-alone outgoing invoice, built again from its items: one line (ORIGEM 'A', generated) per
// nature of operation and ICMS rate with the items' bases and amounts, taxed (kind 1) when the rate
// is above 0, else other (kind 3). Lines typed by hand (another ORIGEM) stay.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

namespace {

QVariant geraTributacaoNotaAvulsa(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0);
    s.execute(QStringLiteral("DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ "
                             "AND NVL(ORIGEM, 'A') = 'A'"),
              {nota});
    s.execute(QStringLiteral(
        "INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
        " CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
        " IMPOSTO_DEBITADO, ORIGEM) "
        "SELECT NORIX_FIS.SQ_TRIBUTACAO_SAIDA.NEXTVAL, :SEQ, L.CODIGO_NATUREZA_OPERACAO, 1, "
        "       CASE WHEN L.ALIQUOTA > 0 THEN 1 ELSE 3 END, L.BASE, L.ALIQUOTA, L.IMPOSTO, 'A' "
        "  FROM (SELECT I.CODIGO_NATUREZA_OPERACAO, NVL(I.ALIQUOTA_ICMS, 0) ALIQUOTA, "
        "               SUM(NVL(I.BASE_ICMS, NVL(I.VALOR_TOTAL, 0))) BASE, SUM(NVL(I.VALOR_ICMS, 0)) IMPOSTO "
        "          FROM NORIX_MAT.ITEM_NOTA_SERVICO I "
        "         WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ "
        "         GROUP BY I.CODIGO_NATUREZA_OPERACAO, NVL(I.ALIQUOTA_ICMS, 0)) L"),
              {nota});
    return {};
}

} // namespace

void register_norix_fis_pkg_tributacao_saida(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_NOTA_AVULSA"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt, geraTributacaoNotaAvulsa});
}

} // namespace server::packages
