// NORIX_FIS.BASE_ICMS, VALOR_ICMS, BASE_ICMS_SUBSTITUICAO and VALOR_ICMS_SUBSTITUICAO(note): the
// ICMS totals of an outgoing invoice, summed from its tax lines (NORIX_FIS.TRIBUTACAO_SAIDA, tax
// type 1 ICMS): the taxed lines (taxation 1) give base and value, the tax-substitution lines
// (taxation 5) the ST base and value. 0 when the note has no such line.
#include "server/Routines.h"

namespace server::packages {

namespace {

void adiciona(Routines& routines, const QString& nome, const QString& coluna, int tributacao)
{
    const QString sql = QStringLiteral("SELECT NVL(SUM(%1), 0) FROM NORIX_FIS.TRIBUTACAO_SAIDA "
                                       "WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA AND CODIGO_TIPO_IMPOSTO = 1 "
                                       "AND CODIGO_TIPO_TRIBUTACAO = %2")
                            .arg(coluna)
                            .arg(tributacao);
    routines.add({nome,
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number,
                  [sql](RoutineCall& call) { return call.session.selectValue(sql, {call.arg(0)}); }});
}

} // namespace

void register_norix_fis_icms_nota_saida(Routines& routines)
{
    adiciona(routines, QStringLiteral("NORIX_FIS.BASE_ICMS"), QStringLiteral("BASE_CALCULO"), 1);
    adiciona(routines, QStringLiteral("NORIX_FIS.VALOR_ICMS"), QStringLiteral("IMPOSTO_DEBITADO"), 1);
    adiciona(routines, QStringLiteral("NORIX_FIS.BASE_ICMS_SUBSTITUICAO"), QStringLiteral("BASE_CALCULO"), 5);
    adiciona(routines, QStringLiteral("NORIX_FIS.VALOR_ICMS_SUBSTITUICAO"), QStringLiteral("IMPOSTO_DEBITADO"), 5);
}

} // namespace server::packages
