/*
 * Each answer about the load is a fresh lookup of the row keyed by romaneio_, with nothing cached
 * between calls. MarchantOuDistribuido therefore costs one query when the count is positive and a
 * second one, for DISTRIBUIR, only when it is not.
 */
#include "invoices/load/ContextoRomaneio.h"

#include "globals/U_NORIX.h"

using namespace U_NORIX;

QVariant TContextoRomaneioBanco::CodigoEmpresa() const
{
    return BuscaValorCampo(QStringLiteral("NORIX_VEN.ROMANEIO"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("SEQUENCIAL_ROMANEIO"), QString(), romaneio_);
}

// The extra condition joins the three tables while the key column picks the load. COUNT(1) gives 0
// when no order matches, so a load without such orders reads as 0.
double TContextoRomaneioBanco::Marchant() const
{
    // Orders of the load whose representative's commission is composed by the dealer ('R').
    return BuscaValorCampo(QStringLiteral("NORIX_VEN.PEDIDO P, NORIX_FIN.REPRESENTANTE R, NORIX_FIN.TIPO_COMISSAO T"),
                           QStringLiteral("COUNT(1)"), QStringLiteral("P.SEQUENCIAL_ROMANEIO"),
                           QStringLiteral("R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE "
                                          "AND T.CODIGO_TIPO_COMISSAO = R.CODIGO_TIPO_COMISSAO AND T.COMPOSICAO = 'R'"),
                           romaneio_)
        .toDouble();
}

QString TContextoRomaneioBanco::Distribuir() const
{
    return BuscaValorCampo(QStringLiteral("NORIX_VEN.ROMANEIO"), QStringLiteral("DISTRIBUIR"),
                           QStringLiteral("SEQUENCIAL_ROMANEIO"), QString(), romaneio_)
        .toString();
}

QString TContextoRomaneioBanco::Frete() const
{
    return BuscaValorCampo(QStringLiteral("NORIX_VEN.ROMANEIO"), QStringLiteral("FRETE"),
                           QStringLiteral("SEQUENCIAL_ROMANEIO"), QString(), romaneio_)
        .toString();
}
