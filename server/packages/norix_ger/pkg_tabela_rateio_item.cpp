// NORIX_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(table, title): adds to the title's
// cost apportionment one row per item of the apportionment table (NORIX_GER.TABELA_RATEIO_ITEM),
// its percentage of the title's value, the cents left by rounding on the last item. An unknown
// table or one without items adds nothing. The caller commits.
#include "server/Routines.h"

#include <cmath>
#include <vector>

namespace server::packages {

namespace {

QVariant inclui(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant tabela = call.arg(0), titulo = call.arg(1);
    struct Item {
        QVariant empenho, objeto;
        double percentual;
    };
    std::vector<Item> itens;
    double percentuais = 0;
    auto c = s.prepare(QStringLiteral(
        "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, NVL(PERCENTUAL, 0) FROM NORIX_GER.TABELA_RATEIO_ITEM "
        " WHERE ID_TABELA_RATEIO = :TABELA ORDER BY ID_TABELA_RATEIO_ITEM"));
    c->bind(QStringLiteral("TABELA"), tabela);
    c->execute();
    while (c->next()) {
        itens.push_back({c->value(0), c->value(1), c->value(2).toDouble()});
        percentuais += itens.back().percentual;
    }
    if (itens.empty())
        return {};
    const double valor = s.selectValue(QStringLiteral(
        "SELECT NVL(VALOR, 0) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO"), {titulo}).toDouble();
    const double base = std::round(valor * percentuais) / 100;   // what the whole table gives out
    auto insere = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (NORIX_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :TITULO, :EMPENHO, :OBJETO, :VALOR)"));
    double distribuido = 0;
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const double parte = i + 1 == itens.size() ? std::round((base - distribuido) * 100) / 100
                                                   : std::round(valor * itens[i].percentual) / 100;
        distribuido += parte;
        insere->bind(QStringLiteral("TITULO"), titulo);
        insere->bind(QStringLiteral("EMPENHO"), itens[i].empenho);
        insere->bind(QStringLiteral("OBJETO"), itens[i].objeto);
        insere->bind(QStringLiteral("VALOR"), parte);
        insere->execute();
    }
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
