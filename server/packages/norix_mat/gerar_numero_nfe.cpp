// NORIX_MAT.GERAR_NUMERO_NFE(company, kind[, series, species]): the next NF-e number of the company.
// NF-e numbers run in one sequence per company whatever the kind of note ("DE" a return of an
// incoming invoice, "NS" an outgoing invoice), so the next one follows the highest outgoing invoice
// or return already numbered. Three kinds are numbered apart, in their own series: a series and
// species given by the caller (an order category's specific series), "NFS" (service invoices, the
// company's SERIE_NFSE) and "NSP" (a rural producer's NF-e, its SERIE_NFE_SAI_PRODUTOR_RURAL).
#include "server/Routines.h"

namespace server::packages {

namespace {

bool vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

QVariant proximoDaSerie(Session& s, const QVariant& empresa, const QVariant& serie, const QVariant& especie)
{
    return s.selectValue(QStringLiteral("SELECT NVL(MAX(NOTA_SAIDA), 0) + 1 FROM NORIX_MAT.NOTA_SAIDA "
                                        "WHERE CODIGO_EMPRESA = :EMPRESA AND SERIE = :SERIE "
                                        "AND (:ESPECIE IS NULL OR UPPER(ESPECIE) = UPPER(:ESPECIE))"),
                         {empresa, serie, especie});
}

QVariant gerarNumeroNfe(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant empresa = call.arg(0);
    const QString tipo = call.arg(1).toString().toUpper();
    if (!vazio(call.arg(2)))
        return proximoDaSerie(s, empresa, call.arg(2), vazio(call.arg(3)) ? QVariant() : call.arg(3));
    if (tipo == QLatin1String("NFS") || tipo == QLatin1String("NSP")) {
        const QVariant serie = s.selectValue(
            tipo == QLatin1String("NFS")
                ? QStringLiteral("SELECT SERIE_NFSE FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA")
                : QStringLiteral("SELECT SERIE_NFE_SAI_PRODUTOR_RURAL FROM NORIX_VEN.PARAMETROS "
                                 "WHERE CODIGO_EMPRESA = :EMPRESA"),
            {empresa});
        if (!vazio(serie))
            return proximoDaSerie(s, empresa, serie, QVariant());
    }
    return s.selectValue(QStringLiteral(
                             "SELECT NVL(MAX(NUMERO), 0) + 1 FROM ("
                             " SELECT MAX(NOTA_SAIDA) NUMERO FROM NORIX_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = :EMPRESA"
                             " UNION ALL"
                             " SELECT MAX(D.NUMERO_NOTA_SAIDA) FROM NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.NOTA_SAIDA N"
                             " WHERE N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA AND N.CODIGO_EMPRESA = :EMPRESA)"),
                         {empresa});
}

} // namespace

void register_norix_mat_gerar_numero_nfe(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.GERAR_NUMERO_NFE"),
                  {{QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_TIPO"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_SERIE"), BindDirection::In, OracleType::Varchar2, true, {}},
                   {QStringLiteral("P_ESPECIE"), BindDirection::In, OracleType::Varchar2, true, {}}},
                  OracleType::Number, gerarNumeroNfe});
}

} // namespace server::packages
