// NORIX_MAT.PKG_ITEM_NOTA_SERVICO: SOMA_IPI_BASE_CALCULO_ICMS answers 1 when the IPI amount joins the
// ICMS base for the order category, customer and product (a matching row of NORIX_MAT.IPI_BASE_ICMS
// with SOMA_IPI 1), else 0. RATEIO_VALOR_FRETE(invoice) spreads the invoice's freight over its items
// in proportion to their totals, and RATEIO_VALOR_DESCONTO(invoice) the sum of its discount lines
// (NORIX_MAT.NOTA_SAIDA_DESCONTO.VALOR) likewise into VALOR_DESCONTO_RATEADO: the cents left by the
// rounding go to the last item (nothing to spread, or items that add up to nothing, leave every
// share at 0). RATEIO_DESPESAS_ACESSORIAS(invoice) spreads the header's accessory expenses into the
// items' DESPESAS_ACESSORIAS the same way and carries each item's change of share into the amounts
// the expenses enter: the IPI base and, at the item's rate, its IPI; the ICMS base less the item's
// reduction (a base typed by hand stays) and, at the item's rate and deferral, its ICMS.
#include "server/Routines.h"
#include "server/Session.h"

#include <vector>

namespace server::packages {

namespace {

double valorOuZero(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

struct Cota {
    QVariant item;
    double valor;
};

// `valor` spread over the invoice's items in proportion to their totals, in cents.
std::vector<Cota> cotas(Session& s, const QVariant& nota, double valor)
{
    std::vector<std::pair<QVariant, double>> itens;
    auto cursor = s.prepare(QStringLiteral("SELECT SEQUENCIAL_ITEM_NOTA_SERVICO, NVL(VALOR_TOTAL, 0) "
                                           "FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ "
                                           "ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO"));
    cursor->bind(QStringLiteral("SEQ"), nota);
    cursor->execute();
    double total = 0;
    while (cursor->next()) {
        itens.emplace_back(cursor->value(0), valorOuZero(cursor->value(1)));
        total += itens.back().second;
    }
    qint64 restante = total > 0 ? qRound64(valor * 100) : 0;   // in cents
    std::vector<Cota> resultado;
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const qint64 parte = i + 1 == itens.size() ? restante : qRound64(valor * 100 * itens[i].second / total);
        const qint64 cota = total > 0 ? parte : 0;
        restante -= cota;
        resultado.push_back({itens[i].first, double(cota) / 100});
    }
    return resultado;
}

// Writes `valor` spread over the invoice's items into `coluna` (a name of this file, never input).
void rateia(Session& s, const QVariant& nota, double valor, const QString& coluna)
{
    const QString atualiza = QStringLiteral("UPDATE NORIX_MAT.ITEM_NOTA_SERVICO SET %1 = :VALOR "
                                            "WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM").arg(coluna);
    for (const Cota& c : cotas(s, nota, valor))
        s.execute(atualiza, {c.valor, c.item});
}

QVariant rateioValorFrete(RoutineCall& call)
{
    const QVariant nota = call.arg(0);
    rateia(call.session, nota,
           valorOuZero(call.session.selectValue(QStringLiteral(
               "SELECT NVL(FRETE, 0) FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota})),
           QStringLiteral("VALOR_FRETE"));
    return {};
}

QVariant rateioValorDesconto(RoutineCall& call)
{
    const QVariant nota = call.arg(0);
    rateia(call.session, nota,
           valorOuZero(call.session.selectValue(QStringLiteral(
               "SELECT NVL(SUM(VALOR), 0) FROM NORIX_MAT.NOTA_SAIDA_DESCONTO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota})),
           QStringLiteral("VALOR_DESCONTO_RATEADO"));
    return {};
}

QVariant rateioDespesasAcessorias(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0);
    const double despesas = valorOuZero(s.selectValue(QStringLiteral(
        "SELECT NVL(DESPESAS_ACESSORIAS, 0) FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota}));
    for (const Cota& c : cotas(s, nota, despesas)) {
        const double antes = valorOuZero(s.selectValue(QStringLiteral(
            "SELECT DESPESAS_ACESSORIAS FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM"),
                                                       {c.item}));
        const double diferenca = c.valor - antes;
        if (qRound64(diferenca * 100) == 0)
            continue;
        s.execute(QStringLiteral(R"(UPDATE NORIX_MAT.ITEM_NOTA_SERVICO SET
       DESPESAS_ACESSORIAS = :COTA,
       BASE_CALCULO_IPI = NVL(BASE_CALCULO_IPI, 0) + :DIFERENCA,
       IPI_VALOR = CASE WHEN NVL(IPI, 0) > 0 THEN ROUND((NVL(BASE_CALCULO_IPI, 0) + :DIFERENCA) * IPI / 100, 2)
                        ELSE IPI_VALOR END,
       BASE_CALCULO_ICMS = CASE WHEN NVL(BASE_ICMS_MANUAL, 0) = 1 THEN BASE_CALCULO_ICMS
                                ELSE ROUND(NVL(BASE_CALCULO_ICMS, 0) + :DIFERENCA * (1 - NVL(REDUCAO_BASE_ICMS, 0) / 100), 2)
                           END
 WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM)"),
                  {c.valor, diferenca, c.item});
        // The ICMS follows its new base as the line's own valuation takes it.
        s.execute(QStringLiteral(R"(UPDATE NORIX_MAT.ITEM_NOTA_SERVICO
   SET VALOR_ICMS_NFE = ROUND(BASE_CALCULO_ICMS * ICMS / 100, 2) * (1 - NVL(ICMS_DIFERIDO, 0) / 100)
 WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM AND NVL(ICMS, 0) > 0)"),
                  {c.item});
    }
    return {};
}

} // namespace

void register_norix_mat_pkg_item_nota_servico(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_NOTA_SERVICO.RATEIO_VALOR_FRETE"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number}},
                  std::nullopt, rateioValorFrete});
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_NOTA_SERVICO.RATEIO_VALOR_DESCONTO"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number}},
                  std::nullopt, rateioValorDesconto});
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_NOTA_SERVICO.RATEIO_DESPESAS_ACESSORIAS"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number}},
                  std::nullopt, rateioDespesasAcessorias});
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_NOTA_SERVICO.SOMA_IPI_BASE_CALCULO_ICMS"),
                  {{QStringLiteral("P_SEQUENCIAL_CATEGORIA_PEDIDO"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_CODIGO_CLIENTE"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_SEQUENCIAL_PRODUTO"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(
                          QStringLiteral("SELECT NVL(MAX(SOMA_IPI), 0) FROM NORIX_MAT.IPI_BASE_ICMS "
                                         " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA "
                                         "   AND (CODIGO_CLIENTE IS NULL OR CODIGO_CLIENTE = :CLIENTE) "
                                         "   AND (SEQUENCIAL_PRODUTO IS NULL OR SEQUENCIAL_PRODUTO = :PRODUTO)"),
                          {call.arg(0), call.arg(1), call.arg(2)});
                  }});
}

} // namespace server::packages
