// NORIX_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(table, title): adds to the title's
// cost apportionment one row per item of the apportionment table (NORIX_GER.TABELA_RATEIO_ITEM),
// its percentage of the title's value, the cents left by rounding on the last item. An unknown
// table or one without items adds nothing. The caller commits.
#include "server/Routines.h"
#include "server/packages/norix_fin/custo_titulo_pagar.h"

#include <cmath>

namespace server::packages {

namespace {

QVariant inclui(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant tabela = call.arg(0), titulo = call.arg(1);
    std::vector<CustoProporcional> itens;
    auto c = s.prepare(QStringLiteral(R"(SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, NVL(PERCENTUAL, 0) FROM NORIX_GER.TABELA_RATEIO_ITEM
 WHERE ID_TABELA_RATEIO = :TABELA ORDER BY ID_TABELA_RATEIO_ITEM)"));
    c->bind(QStringLiteral("TABELA"), tabela);
    c->execute();
    double percentuais = 0;
    while (c->next()) {
        itens.push_back({c->value(0), c->value(1), c->value(2).toDouble()});
        percentuais += itens.back().peso;
    }
    const double valor = s.selectValue(QStringLiteral(R"(SELECT NVL(VALOR, 0) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO)"), {titulo}).toDouble();
    // What the whole table gives out of the title's value.
    insereCustosProporcionais(s, titulo, itens, std::round(valor * percentuais) / 100, QVariant());
    return {};
}

} // namespace

void register_norix_ger_pkg_tabela_rateio_item(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR"),
                  {{QStringLiteral("P_ID_TABELA_RATEIO"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR"), BindDirection::In, OracleType::Number}},
                  std::nullopt, inclui});
}

} // namespace server::packages
