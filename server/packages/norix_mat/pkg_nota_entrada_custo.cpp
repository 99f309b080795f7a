// NORIX_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(invoice, title, due date): the title's
// cost apportionment taken from the incoming invoice's (NORIX_MAT.NOTA_ENTRADA_CUSTO): the title's
// rows are replaced by one row per row of the invoice, each the same share of the title's value as
// it is of the invoice's apportioned total, the cents left by rounding on the last row; ORIGEM 'A'
// (a row that keeps its commitment and object). An invoice without apportionment leaves the
// title's rows alone. The caller commits.
#include "server/Routines.h"
#include "server/packages/norix_fin/custo_titulo_pagar.h"

namespace server::packages {

namespace {

QVariant gera(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0), titulo = call.arg(1);
    std::vector<CustoProporcional> linhas;
    auto c = s.prepare(QStringLiteral(R"(SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, NVL(VALOR, 0) FROM NORIX_MAT.NOTA_ENTRADA_CUSTO
 WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY ID_NOTA_ENTRADA_CUSTO)"));
    c->bind(QStringLiteral("NOTA"), nota);
    c->execute();
    double total = 0;
    while (c->next()) {
        linhas.push_back({c->value(0), c->value(1), c->value(2).toDouble()});
        total += linhas.back().peso;
    }
    if (linhas.empty() || total == 0)
        return {};
    const double valor = s.selectValue(QStringLiteral(R"(SELECT NVL(VALOR, 0) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO)"), {titulo}).toDouble();
    s.execute(QStringLiteral(R"(DELETE FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO)"), {titulo});
    insereCustosProporcionais(s, titulo, linhas, valor, QStringLiteral("A"));
    return {};
}

} // namespace

void register_norix_mat_pkg_nota_entrada_custo(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA_VENCIMENTO"), BindDirection::In, OracleType::Date}},
                  std::nullopt, gera});
}

} // namespace server::packages
