// NORIX_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(invoice, title, due date): the title's
// cost apportionment taken from the incoming invoice's (NORIX_MAT.NOTA_ENTRADA_CUSTO): the title's
// rows are replaced by one row per row of the invoice, each the same share of the title's value as
// it is of the invoice's apportioned total, the cents left by rounding on the last row; ORIGEM 'A'
// (a row that keeps its commitment and object). An invoice without apportionment leaves the
// title's rows alone. The caller commits.
#include "server/Routines.h"

#include <cmath>
#include <vector>

namespace server::packages {

namespace {

QVariant gera(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0), titulo = call.arg(1);
    struct Linha {
        QVariant empenho, objeto;
        double valor;
    };
    std::vector<Linha> linhas;
    double total = 0;
    auto c = s.prepare(QStringLiteral(
        "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, NVL(VALOR, 0) FROM NORIX_MAT.NOTA_ENTRADA_CUSTO "
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY ID_NOTA_ENTRADA_CUSTO"));
    c->bind(QStringLiteral("NOTA"), nota);
    c->execute();
    while (c->next()) {
        linhas.push_back({c->value(0), c->value(1), c->value(2).toDouble()});
        total += linhas.back().valor;
    }
    if (linhas.empty() || total == 0)
        return {};
    const double valor = s.selectValue(QStringLiteral(
        "SELECT NVL(VALOR, 0) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO"), {titulo}).toDouble();
    s.execute(QStringLiteral("DELETE FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO"), {titulo});
    auto insere = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
        "CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (NORIX_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :TITULO, :EMPENHO, "
        ":OBJETO, :VALOR, 'A')"));
    double distribuido = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const double parte = i + 1 == linhas.size() ? std::round((valor - distribuido) * 100) / 100
                                                    : std::round(valor * linhas[i].valor / total * 100) / 100;
        distribuido += parte;
        insere->bind(QStringLiteral("TITULO"), titulo);
        insere->bind(QStringLiteral("EMPENHO"), linhas[i].empenho);
        insere->bind(QStringLiteral("OBJETO"), linhas[i].objeto);
        insere->bind(QStringLiteral("VALOR"), parte);
        insere->execute();
    }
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
