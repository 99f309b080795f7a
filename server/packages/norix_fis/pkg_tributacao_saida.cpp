// NORIX_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_NOTA_AVULSA(invoice): the tax lines of a stand-alone
// outgoing invoice, built again from its items: one line (ORIGEM 'A', generated) per nature of
// operation and tax type with the items' bases and amounts and the highest rate among them. ICMS
// (type 1) is always there, taxed (kind 1) when an amount or a rate is above 0, else other (kind 3);
// IPI (2), ICMS ST (3) and ISS (11) only where their items carry an amount. Lines typed by hand
// (another ORIGEM, or none: the tax-line editor writes none) stay.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

namespace {

QVariant geraTributacaoNotaAvulsa(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0);
    s.execute(QStringLiteral("DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ "
                             "AND ORIGEM = 'A'"),
              {nota});
    s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA,
       CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA,
       IMPOSTO_DEBITADO, ORIGEM)
SELECT NORIX_FIS.SQ_TRIBUTACAO_SAIDA.NEXTVAL, :SEQ, L.CODIGO_NATUREZA_OPERACAO, L.TIPO,
       CASE WHEN L.TIPO = 3 THEN 5 WHEN L.ALIQUOTA > 0 OR L.IMPOSTO > 0 THEN 1 ELSE 3 END,
       L.BASE, L.ALIQUOTA, L.IMPOSTO, 'A'
  FROM (SELECT I.CODIGO_NATUREZA_OPERACAO, 1 TIPO, MAX(NVL(I.ALIQUOTA_ICMS_NFE, NVL(I.ICMS, 0))) ALIQUOTA,
               SUM(NVL(I.BASE_CALCULO_ICMS, NVL(I.VALOR_TOTAL, 0))) BASE, SUM(NVL(I.VALOR_ICMS_NFE, 0)) IMPOSTO
          FROM NORIX_MAT.ITEM_NOTA_SERVICO I
         WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ
         GROUP BY I.CODIGO_NATUREZA_OPERACAO
        UNION ALL
        SELECT I.CODIGO_NATUREZA_OPERACAO, 2, MAX(NVL(I.IPI, 0)), SUM(NVL(I.BASE_CALCULO_IPI, 0)), SUM(I.IPI_VALOR)
          FROM NORIX_MAT.ITEM_NOTA_SERVICO I
         WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ AND NVL(I.IPI_VALOR, 0) > 0
         GROUP BY I.CODIGO_NATUREZA_OPERACAO
        UNION ALL
        SELECT I.CODIGO_NATUREZA_OPERACAO, 3, MAX(NVL(I.ALIQUOTA_ICMS_ST, 0)), SUM(NVL(I.BASE_CALCULO_ICMS_ST, 0)),
               SUM(I.VALOR_ICMS_ST)
          FROM NORIX_MAT.ITEM_NOTA_SERVICO I
         WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ AND NVL(I.VALOR_ICMS_ST, 0) > 0
         GROUP BY I.CODIGO_NATUREZA_OPERACAO
        UNION ALL
        SELECT I.CODIGO_NATUREZA_OPERACAO, 11, MAX(NVL(I.ISS, 0)), SUM(NVL(I.BASE_CALCULO_ISS, 0)), SUM(I.VALOR_ISS)
          FROM NORIX_MAT.ITEM_NOTA_SERVICO I
         WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ AND NVL(I.VALOR_ISS, 0) > 0
         GROUP BY I.CODIGO_NATUREZA_OPERACAO) L)"),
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
