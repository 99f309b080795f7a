/*
 * Computes the amounts of invoice lines and the invoice's totals. A row is read into a plain
 * structure, one of the calculation routines changes that structure, and the results go back to
 * the dataset. Valor_Total works forward from quantity or weight and price, while Valor_Unitario
 * works back from a typed total. They share a Contexto: the forward run leaves in it the product
 * total and full ICMS base that the backward run reads, so the same one should be passed to both.
 * CalculaTotais needs no context and sums lines already valued.
 */
#include "invoices/item/ValoresItem.h"

#include <cmath>

#include "globals/RotinasTexto.h"
#include "core/TComponent.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TQuery.h"
#include "framework/Componentes.h"

namespace nota_item {

double Truncar(double valor)
{
    const double inteiro = std::trunc(valor);
    // The 0.0001 offsets binary error. 1.005 is stored slightly below its decimal value, so its
    // fraction times 100 falls just under 0.5; with the nudge a is about 0.5001, c is 0, the next
    // digit reads 5 and the result is 1.01. Without it that digit would read 4 and the cent would
    // be lost.
    const double a = (valor - inteiro) * 100 + 0.0001;
    const double c = std::trunc(a);
    double resultado = inteiro + c / 100;
    if (std::trunc((a - c) * 10) >= 5)
        resultado += 0.01;
    return resultado;
}

double RedondaValores(int casas, double valor)
{
    // The cast to an unsigned byte means casas must lie between 0 and 255.
    return Rotinas::ArredondaDecimais(static_cast<quint8>(casas), valor);
}

double ArredondaMoeda(double valor, int casas)
{
    // Each call runs a query on the server, so rounding several amounts costs several round trips.
    // Both parameters must be set before Open.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ArredondaMoeda"),
                                        QStringLiteral("SELECT ROUND(:VALOR, :CASAS) VALOR FROM DUAL")));
    q->ParamByName(QStringLiteral("VALOR"))->SetValue(valor);
    q->ParamByName(QStringLiteral("CASAS"))->SetValue(casas);
    q->Open();
    return q->Fields(0)->AsFloat();
}

int CasasMoeda(double codigoPaisEmpresa, double moedaNota, double moedaNacional)
{
    // The && binds before the ?:, so both conditions must hold to get 0 decimals.
    return codigoPaisEmpresa == 5860 && moedaNota == moedaNacional ? 0 : 2;
}

bool PorPeso(const QString& unidade)
{
    // Only case is normalised: "kg" matches, but a unit with surrounding spaces does not.
    return unidade.toUpper() == QLatin1String("KG");
}

// The field typed last is the source and the other is derived from it: on a gross of 200, a value
// of 30 gives 15 percent, and 15 percent gives 30. With any other mode both come back as 0, and
// since the callers store both results, the row's discount is then cleared.
Desconto CalculaDesconto(const QString& campoDesconto, double bruto, double percentual, double valor)
{
    Desconto d;
    if (campoDesconto == QLatin1String("VALOR")) {
        d.valor = valor;
        d.percentual = valor > 0 && bruto != 0 ? valor * 100 / bruto : 0;
    } else if (campoDesconto == QLatin1String("PERC")) {
        d.percentual = percentual;
        d.valor = percentual > 0 ? percentual * bruto / 100 : 0;
    }
    return d;
}

QString ModoDesconto(double percentual, double valor)
{
    // The value is tested first because a calculated row normally holds both figures, and the
    // percentage is the derived one in value mode.
    if (valor > 0)
        return QStringLiteral("VALOR");
    if (percentual > 0)
        return QStringLiteral("PERC");
    return {};
}

void Valor_Total(Item& item, Contexto& c)
{
    // Restarted from the header on every run, so that the discount subtracted below does not
    // accumulate from one recalculation to the next.
    c.totalProdutosNota = c.totalProdutosCabecalho;
    // 2. Gross.
    if (c.agri || !PorPeso(item.unidade))
        item.valorTotal = item.quantidade * item.valorUnitario;
    else
        item.valorTotal = Truncar(item.peso * item.valorUnitario);
    const double g = item.valorTotal;
    // 3. Discount.
    const Desconto desconto = CalculaDesconto(c.campoDesconto, g, item.descontoPercentual, item.descontoValor);
    item.descontoPercentual = desconto.percentual;
    item.descontoValor = desconto.valor;
    const double d = desconto.valor;
    // 1, 4, 5. The line's share of the header's accessory expenses.
    c.totalProdutosNota -= d;
    // With nothing in the header yet and no discount, the line's own gross becomes the total, so
    // it carries the whole of the expenses.
    if (c.totalProdutosNota == 0)
        c.totalProdutosNota = g;
    // Example: header total 1000, gross 200, discount 20 and expenses 98. The total becomes 980,
    // the share is 180 * 100 / 980, about 18.37 percent, and the line receives 18.00.
    const double s = g - d > 0 && c.totalProdutosNota != 0 ? (g - d) * 100 / c.totalProdutosNota : 0;
    const double e = c.despesasCabecalho * s / 100;
    // 6. IPI.
    const double i = item.ipi != 0 ? item.ipi / 100 * (g + e - d) : item.ipiValor;
    // 7. A point-of-sale invoice keeps the gross.
    item.valorTotal = c.notaPdv == QLatin1String("0") ? g - d : g;
    const double j = c.somaIpiBaseIcms ? i : 0;
    const double cheia = g - d + e + j;
    // A complementary invoice skips this block and so keeps the IPI, PIS and COFINS bases stored
    // in the row.
    if (!c.complementar) {
        item.baseIpi = g + e - d;
        item.ipiValor = i;
        c.baseCheia = cheia;
        // A manual base is kept, but the tax value is still worked out from it. This base and
        // value are provisional: the currency-rounded step below replaces them, yet the
        // destination-state base needs the ICMS before that, and before any deferral.
        if (!item.baseIcmsManual)
            item.baseIcms = cheia - RedondaValores(2, item.reducaoBaseIcms * cheia / 100);
        item.valorIcms = item.baseIcms * item.icms / 100;
        if (!item.basePisManual)
            item.basePis = g - d;
        item.valorPis = item.basePis * item.aliquotaPis / 100;
        if (!item.baseCofinsManual)
            item.baseCofins = g - d;
        item.valorCofins = item.baseCofins * item.aliquotaCofins / 100;
        // Without a change of quantity, weight or price the stored destination base stays as it
        // is.
        if ((item.baseIcmsUfDestino > 0 || item.aliquotaInternaDestino > 0) && c.valorAlterado) {
            item.baseIcmsUfDestino = c.baseCheia;
            if (c.consumidorContribuinte) {
                const double aliquotas = (item.aliquotaInternaDestino + item.percentualPobreza) / 100;
                // Takes the ICMS out and puts the destination rates inside the base: 1000 with
                // ICMS of 120 and rates of 18 + 2 percent gives 880 / 0.8 = 1100. Rates adding up
                // to 100 percent would divide by zero, hence the test.
                if (aliquotas != 1)
                    item.baseIcmsUfDestino = (item.baseIcmsUfDestino - item.valorIcms) / (1 - aliquotas);
            }
        }
        if (item.icmsDiferido > 0)
            item.valorIcms *= 1 - item.icmsDiferido / 100;
    }
    // 9, 10. ICMS rounded as the currency.
    const double r = RedondaValores(2, item.reducaoBaseIcms * cheia / 100);
    // A complementary invoice with a rate but no positive gross enters neither branch and keeps
    // its stored ICMS.
    if (item.icms != 0 && (!c.complementar || g > 0)) {
        double t = 0;
        if (c.paginaIva) {
            // Here the IPI is always included, whatever somaIpiBaseIcms says, unlike in cheia.
            const double base = g - d + e + i;
            t = c.arredondaMoeda(item.icms * (base - RedondaValores(2, item.reducaoBaseIcms * base / 100)) / 100);
        }
        if (item.baseIcmsManual) {
            item.valorIcms = c.arredondaMoeda(item.baseIcms * item.icms) / 100;
        } else {
            // The IVA-page tax t comes off the base only; the value on the next line is calculated
            // without subtracting it.
            item.baseIcms = c.arredondaMoeda(cheia - r - t);
            item.valorIcms = c.arredondaMoeda(item.icms * (cheia - r) / 100);
        }
        // Both branches above have just recomputed the value, so the deferral applies once: 40
        // percent deferred turns 18.00 into 10.80.
        if (item.icmsDiferido > 0)
            item.valorIcms *= 1 - item.icmsDiferido / 100;
        c.baseCheia = cheia;
    } else if (item.icms == 0) {
        item.valorIcms = 0;
        if (!item.baseIcmsManual)
            item.baseIcms = c.arredondaMoeda(cheia - r);
        c.baseCheia = cheia;
    }
    // 11. PIS/COFINS bases without the ICMS and the poverty fund, where the flags say so.
    const double x = (c.deduzIcmsPis ? item.valorIcms : 0) + (c.deduzFcpPis ? item.valorPobreza : 0);
    const double y = (c.deduzIcmsCofins ? item.valorIcms : 0) + (c.deduzFcpCofins ? item.valorPobreza : 0);
    // Must follow the ICMS step, as x holds the final ICMS after deferral. A base of 1000 with
    // ICMS of 180 becomes 820, and at 1.65 percent gives 13.53. A manual base is not reduced.
    if (x > 0) {
        if (!item.basePisManual)
            item.basePis -= x;
        item.valorPis = item.basePis * item.aliquotaPis / 100;
    }
    if (y > 0) {
        if (!item.baseCofinsManual)
            item.baseCofins -= y;
        item.valorCofins = item.baseCofins * item.aliquotaCofins / 100;
    }
    // 12.
    item.despesas = e;
}

void Valor_Unitario(Item& item, Contexto& c)
{
    const double t = item.valorTotal;
    const Desconto desconto = CalculaDesconto(c.campoDesconto, t, item.descontoPercentual, item.descontoValor);
    const double d = desconto.valor;
    item.descontoPercentual = desconto.percentual;
    item.descontoValor = desconto.valor;
    // The total is not reloaded from the header here. If it is still 0, the typed total stands in,
    // which avoids a division by zero and gives the line a 100 percent share.
    if (c.totalProdutosNota == 0)
        c.totalProdutosNota = t;
    const double s = t > 0 && c.totalProdutosNota != 0 ? t * 100 / c.totalProdutosNota : 0;
    const double e = c.despesasCabecalho * s / 100;
    const double liquido = d + t - e;
    if (c.agri) {
        // The forward rule is quantity x price: the typed total goes back over the quantity.
        if (item.quantidade != 0)
            item.valorUnitario = liquido / item.quantidade;
    } else if (!PorPeso(item.unidade)) {
        if (item.quantidade != 0)
            item.valorUnitario = liquido / item.quantidade;
    } else if (item.peso != 0) {
        // The price per kilo is rounded to the cent, so the typed total may not be reproduced
        // exactly: 100 over 3 kg gives 33.33, which multiplies back to 99.99. With a weight of 0
        // the old price stays.
        item.valorUnitario = Truncar(liquido / item.peso);
    }
    if (item.ipi != 0)
        item.ipiValor = liquido * item.ipi / 100;
    item.despesas = e;
    // baseCheia is not calculated here; it is whatever the last Valor_Total left in the context.
    if (item.baseIcmsUfDestino > 0 && c.valorAlterado)
        item.baseIcmsUfDestino = c.baseCheia;
}

Totais CalculaTotais(const std::vector<LinhaTotais>& linhas, const CabecalhoTotais& cab)
{
    double p = 0, d = cab.descontos, w = 0, q = 0, inss = 0, irrf = 0, iss = 0, ipi = 0, st = 0;
    for (const LinhaTotais& l : linhas) {
        // 1. The line amount, by weight where the line itself is valued by weight.
        double montante;
        if (cab.lancaTotalComplementar)
            montante = l.valorTotal;
        else if (!PorPeso(l.unidade))
            montante = Rotinas::ArredondaDecimais(2, l.quantidade * l.valorUnitario);
        else
            montante = Truncar(l.peso * l.valorUnitario);
        p += montante;
        // 2. The percentage discount is taken on that same amount.
        if (l.descontoValor > 0)
            d += l.descontoValor;
        else if (l.descontoPercentual > 0)
            d += l.descontoPercentual * montante / 100;
        w += l.peso;
        q += l.quantidade;
        // The withheld taxes are taken on the stored line total, not on the amount recalculated
        // above.
        if (l.inss > 0)
            inss += l.valorTotal * l.inss / 100;
        if (l.irrf > 0)
            irrf += l.valorTotal * l.irrf / 100;
        if (l.iss > 0)
            iss += l.valorTotal * l.iss / 100;
        // The lines' own IPI, taken on their net value: a total IPI other than the sum of the
        // lines' is refused by the tax authority.
        ipi += l.ipiValor;
        st += l.valorIcmsSt;
    }
    Totais t;
    // When the lines add up to nothing, the header's product total is kept and also feeds the
    // final sum.
    t.totalProdutos = p > 0 ? p : cab.totalProdutos;
    p = t.totalProdutos;
    t.gravaIpi = ipi >= 0;
    t.valorIpi = t.gravaIpi ? ipi : cab.valorIpi;
    const double s = cab.incideIss ? iss : 0;
    // IRRF is withheld only when its sum exceeds 10.00: exactly 10.00 is not deducted, 10.01 is
    // deducted in full.
    double total = irrf > 10.00 ? p + ipi - irrf - inss - d - s : t.valorIpi + p - inss - d - s;
    if (st > 0)
        total += st;
    if (cab.despesas > 0)
        total += cab.despesas;
    t.valorTotal = total < 0 ? 0 : total;
    t.desconto = d;
    t.peso = w;
    t.quantidade = q;
    t.st = st;
    return t;
}

namespace {

double numero(const db::TDataSet& d, const char* campo)
{
    // A column absent from the dataset reads as 0, so datasets with fewer fields can use the same
    // readers.
    const db::TField* f = d.FindField(QLatin1String(campo));
    return f ? f->AsFloat() : 0;
}

void grava(db::TDataSet& d, const char* campo, double valor)
{
    // Writes only on a real difference, leaving unchanged fields untouched; a null field is filled
    // even when the value is 0.
    if (db::TField* f = d.FindField(QLatin1String(campo)))
        if (f->IsNull() || f->AsFloat() != valor)
            f->SetValue(valor);
}

} // namespace

Item LeItem(const db::TDataSet& d)
{
    Item i;
    // The unit column must exist, unlike the numeric ones, which may be missing.
    i.unidade = d.FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->AsString();
    i.quantidade = numero(d, "QUANTIDADE");
    i.peso = numero(d, "PESO");
    i.valorUnitario = numero(d, "VALOR_UNITARIO");
    i.valorTotal = numero(d, "VALOR_TOTAL");
    i.descontoPercentual = numero(d, "DESCONTO_PERCENTUAL");
    i.descontoValor = numero(d, "DESCONTO_VALOR");
    i.despesas = numero(d, "DESPESAS_ACESSORIAS");
    i.ipi = numero(d, "IPI");
    i.ipiValor = numero(d, "IPI_VALOR");
    i.baseIpi = numero(d, "BASE_CALCULO_IPI");
    i.icms = numero(d, "ICMS");
    i.reducaoBaseIcms = numero(d, "REDUCAO_BASE_ICMS");
    i.baseIcms = numero(d, "BASE_CALCULO_ICMS");
    i.valorIcms = numero(d, "VALOR_ICMS_NFE");
    i.icmsDiferido = numero(d, "ICMS_DIFERIDO");
    i.aliquotaPis = numero(d, "ALIQUOTA_PERCENTUAL_PIS");
    i.basePis = numero(d, "BASE_CALCULO_PIS");
    i.valorPis = numero(d, "VALOR_PIS_NFE");
    i.aliquotaCofins = numero(d, "ALIQUOTA_PERCENTUAL_COFINS");
    i.baseCofins = numero(d, "BASE_CALCULO_COFINS");
    i.valorCofins = numero(d, "VALOR_COFINS_NFE");
    i.baseIcmsUfDestino = numero(d, "BASE_CALCULO_ICMS_UF_DESTINO");
    i.aliquotaInternaDestino = numero(d, "ALIQ_ICMS_INTERNA_UF_DESTINO");
    i.percentualPobreza = numero(d, "PERCENTUAL_COMBATE_POBREZA");
    i.valorPobreza = numero(d, "VALOR_COMBATE_POBREZA");
    i.baseIcmsManual = numero(d, "BASE_ICMS_MANUAL") != 0;
    i.basePisManual = numero(d, "BASE_PIS_MANUAL") != 0;
    i.baseCofinsManual = numero(d, "BASE_COFINS_MANUAL") != 0;
    return i;
}

void GravaItem(db::TDataSet& d, const Item& i)
{
    // Only calculated fields go back; quantity, weight, rates and manual flags are inputs and are
    // not written.
    grava(d, "VALOR_UNITARIO", i.valorUnitario);
    grava(d, "VALOR_TOTAL", i.valorTotal);
    grava(d, "DESCONTO_PERCENTUAL", i.descontoPercentual);
    grava(d, "DESCONTO_VALOR", i.descontoValor);
    grava(d, "DESPESAS_ACESSORIAS", i.despesas);
    grava(d, "IPI_VALOR", i.ipiValor);
    grava(d, "BASE_CALCULO_IPI", i.baseIpi);
    grava(d, "BASE_CALCULO_ICMS", i.baseIcms);
    grava(d, "VALOR_ICMS_NFE", i.valorIcms);
    grava(d, "BASE_CALCULO_PIS", i.basePis);
    grava(d, "VALOR_PIS_NFE", i.valorPis);
    grava(d, "BASE_CALCULO_COFINS", i.baseCofins);
    grava(d, "VALOR_COFINS_NFE", i.valorCofins);
    grava(d, "BASE_CALCULO_ICMS_UF_DESTINO", i.baseIcmsUfDestino);
}

LinhaTotais LeLinhaTotais(const db::TDataSet& d)
{
    LinhaTotais l;
    l.unidade = d.FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->AsString();
    l.quantidade = numero(d, "QUANTIDADE");
    l.peso = numero(d, "PESO");
    l.valorUnitario = numero(d, "VALOR_UNITARIO");
    l.valorTotal = numero(d, "VALOR_TOTAL");
    l.descontoValor = numero(d, "DESCONTO_VALOR");
    l.descontoPercentual = numero(d, "DESCONTO_PERCENTUAL");
    l.inss = numero(d, "INSS");
    l.irrf = numero(d, "IRRF");
    l.iss = numero(d, "ISS");
    l.ipiValor = numero(d, "IPI_VALOR");
    l.valorIcmsSt = numero(d, "VALOR_ICMS_ST");
    return l;
}

} // namespace nota_item
