// NORIX_MAT.PKG_NOTA_ENTRADA.CALCULOICMS: the ICMS of one invoice item.
// The item takes its share of the invoice's discount and accessory expenses in proportion to its
// goods value over the invoice's products total (each share rounded to cents, so the caller can
// give the rounding remainder to its last item). With P_ATUALIZA_BASE set, the shares are written
// back and the base is goods + freight + IPI (the caller passes 0 when the IPI stays out of the
// base) + expenses share - discount share, less the reduction percentage. With
// P_ATUALIZA_VALOR_IMPOSTO set, the ICMS is base x rate / 100. An item whose ICMS tax type is
// exempt (2) or other (3) has no base and no ICMS; a transfer between the company's own
// establishments keeps its base and debits no ICMS.
#include "server/Routines.h"

#include <cmath>

namespace server::packages {

namespace {

double numero(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

double centavos(double v)
{
    return std::round(v * 100.0) / 100.0;
}

enum Arg {
    Descontos, ValorMercadoria, TotalProdutos, DespesasNota, ValorFrete, ValorIpi, TipoTributacao,
    Aliquota, Reducao, BaseCalculo, ValorDesconto, DespesasItem, ValorIcms,
    AtualizaBase, AtualizaValor, Transferencia
};

QVariant calculoIcms(RoutineCall& call)
{
    const auto in = [&](Arg a) { return numero(call.arg(a)); };
    const double aliquota = in(Aliquota);
    const double reducao = in(Reducao);
    double base = in(BaseCalculo);
    double desconto = in(ValorDesconto);
    double despesas = in(DespesasItem);
    double icms = in(ValorIcms);
    const int tipo = int(in(TipoTributacao));
    const bool semIcms = tipo == 2 || tipo == 3;

    if (in(AtualizaBase) == 1) {
        const double total = in(TotalProdutos);
        const double fracao = total != 0 ? in(ValorMercadoria) / total : 0.0;
        desconto = centavos(in(Descontos) * fracao);
        despesas = centavos(in(DespesasNota) * fracao);
        base = in(ValorMercadoria) + in(ValorFrete) + in(ValorIpi) + despesas - desconto;
        base = semIcms ? 0.0 : centavos(base - base * reducao / 100.0);
    }
    if (in(AtualizaValor) == 1)
        icms = semIcms || in(Transferencia) != 0 ? 0.0 : centavos(base * aliquota / 100.0);

    call.arg(Aliquota) = aliquota;
    call.arg(Reducao) = reducao;
    call.arg(BaseCalculo) = base;
    call.arg(ValorDesconto) = desconto;
    call.arg(DespesasItem) = despesas;
    call.arg(ValorIcms) = icms;
    return {};
}

} // namespace

void register_norix_mat_pkg_nota_entrada(Routines& routines)
{
    const auto p = [](const char* name, BindDirection d) {
        return RoutineParameter{QLatin1String(name), d, OracleType::Number, false, {}};
    };
    const auto in = BindDirection::In;
    const auto inOut = BindDirection::InOut;
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_ENTRADA.CALCULOICMS"),
                  {p("P_DESCONTOS", in), p("P_VALOR_MERCADORIA", in), p("P_TOTAL_PRODUTOS", in),
                   p("P_DESPESAS_ACESSORIAS_NOTA", in), p("P_VALOR_FRETE", in), p("P_VALOR_IPI", in),
                   p("P_TIPO_TRIBUTACAO_ICMS", in), p("P_ALIQUOTA_ICMS", inOut), p("P_REDUCAO_ICMS", inOut),
                   p("P_BASE_CALCULO_ICMS", inOut), p("P_VALOR_DESCONTO", inOut),
                   p("P_DESPESAS_ACESSORIAS_ITEM", inOut), p("P_VALOR_ICMS_NFE", inOut),
                   p("P_ATUALIZA_BASE", in), p("P_ATUALIZA_VALOR_IMPOSTO", in), p("P_TRANSFERENCIA_ICMS", in)},
                  std::nullopt, calculoIcms});
}

} // namespace server::packages
