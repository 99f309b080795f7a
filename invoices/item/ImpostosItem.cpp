/*
 * Computes the interstate rate difference, the monophasic fuel ICMS and the ICMS relief of an
 * invoice line as free functions that keep no state between calls. The caller fills a structure,
 * passes it by reference and finds the results in the same structure. The monophasic tax needs two
 * calls in order: CarregaParametrosMonofasico sets the rates for the CST, then
 * CalculaICMSMonofasico multiplies them by the taxable quantity. A case that does not apply either
 * zeroes its results or leaves them as they came, so each early return matters.
 */
#include "invoices/item/ImpostosItem.h"

#include "globals/RotinasTexto.h"
#include "invoices/item/ValoresItem.h"

namespace nota_item {

namespace {
double Centavos(double v)
{
    return RedondaValores(2, v);
}
} // namespace

int IndicadorEntidade(bool naoContribuinte, const QString& uf, const QString& tipoEntidade, const QString& inscricao)
{
    // Tested first, so a foreign recipient gives 9 even when a registration is filled in.
    if (naoContribuinte || uf == QLatin1String("EX"))
        return 9;
    const bool pessoa = tipoEntidade == QLatin1String("J") || tipoEntidade == QLatin1String("F");
    const QString ie = inscricao.trimmed();
    if (pessoa && (ie.isEmpty() || ie == QLatin1String("ISENTO")))
        return 2;
    if (pessoa)
        return 1;
    return 9;
}

bool NaturezaComDifal(const QString& cfop)
{
    const QString t = cfop.trimmed();
    return !t.isEmpty() && QStringLiteral("6,7").contains(t.at(0));
}

bool CalculaDifal(Difal& d, const Entidade& e, const QString& formaGrupo)
{
    QString forma = formaGrupo;
    bool avisa = false;
    // A share of zero or less means the whole difference goes to the destination. It is written
    // back even when the next test ends the calculation.
    if (d.partilha <= 0)
        d.partilha = 100;
    if (!(d.aliquotaInterna > 0 && d.icms > 0 && d.partilha > 0)) {
        d.valorRemetente = d.valorDestino = d.valorPobreza = 0;
        d.forma = QStringLiteral("N");
        return false;
    }
    if (d.percentualPobreza <= 0)
        d.percentualPobreza = 0;
    d.aliquotaInter = d.icms;
    const bool contribuinteFinal = e.indicador == 1 && e.consumidorFinal;
    // A non-taxpayer takes the single base whatever the group's setting says. With base 1000, ICMS
    // 120 and internal rate 18, the difference is 180 - 120 = 60; a share of 100 puts all 60 at
    // the destination.
    if (e.naoContribuinte || (forma == QLatin1String("U") && contribuinteFinal)) {
        forma = QStringLiteral("U");
        d.baseDestino = d.baseIcms;
        double b = d.baseDestino;
        if (d.reducaoDestino > 0) {
            b = Rotinas::ArredondaDecimais(2, b - b * d.reducaoDestino / 100);
            d.baseDestino = b;
        }
        const double diferenca = Centavos(d.aliquotaInterna / 100 * b) - d.valorIcms;
        d.valorDestino = Centavos(d.partilha / 100 * diferenca);
        d.valorRemetente = Centavos((100 - d.partilha) / 100 * diferenca);
        d.valorPobreza = d.percentualPobreza > 0 ? Centavos(d.baseDestino * d.percentualPobreza / 100) : 0;
    } else if (forma == QLatin1String("D") && contribuinteFinal) {
        // Double base: total 1000 less ICMS 120 leaves 880. With internal rate 18 and fund 2, t is
        // 0.2 and the base 880 / 0.8 = 1100. The difference is 220 - 120 = 100, of which 20 is the
        // fund and 80 the destination's.
        double b = Centavos(d.valorTotal - d.valorIcms);
        if (d.reducaoDestino > 0) {
            b = Centavos(b - d.reducaoDestino * b / 100);
            d.baseDestino = b;
        }
        double t = (d.aliquotaInterna + d.percentualPobreza) / 100;
        // When both rates together reach 100%, the fund leaves the divisor so that 1 - t stays
        // above zero: 98 + 2 gives t = 0.98.
        if (t >= 1 && d.aliquotaInterna < 100)
            t = d.aliquotaInterna / 100;
        const double base = Centavos(b / (1 - t));
        d.baseDestino = base;
        const double diferenca = Centavos(base * t) - Centavos(d.valorTotal * d.aliquotaInter / 100);
        d.valorPobreza = d.percentualPobreza > 0 ? Centavos(d.valorTotal * d.percentualPobreza / 100) : 0;
        d.valorDestino = Centavos(d.partilha * (diferenca - d.valorPobreza) / 100);
        // Taken as the remainder, so the two shares add up to the difference without losing a cent
        // to rounding.
        d.valorRemetente = Centavos((diferenca - d.valorPobreza) - d.valorDestino);
    } else {
        d.baseDestino = d.valorDestino = d.valorRemetente = d.valorPobreza = 0;
        // Looks at the setting as received, so it must precede the overwrite below. A "U" or "D"
        // that finds no method here raises no warning.
        avisa = forma.isEmpty() || forma == QLatin1String("N");
        forma = QStringLiteral("N");
    }
    if (d.valorDestino == 0)
        forma = QStringLiteral("N");
    d.forma = forma;
    return avisa;
}

void CarregaParametrosMonofasico(Monofasico& m, const QString& cst, bool monofasica, const ParametrosMonofasico& p)
{
    const QString sufixo = cst.right(2);
    // Every monophasic column not named by the CST's row is cleared.
    const auto zera = [&m] {
        m.qbcMonoReten = m.adRemReten = m.vIcmsMonoReten = 0;
        m.qbcMonoRet = m.adRemRet = m.vIcmsMonoRet = 0;
        m.vIcmsMonoOp = m.vIcmsMonoDif = 0;
        m.indiceMistura = m.percentualDestino = 0;
        m.motRedAdRem = 9;
    };
    if (!monofasica) {
        zera();
        return;
    }
    if (sufixo == QLatin1String("02")) {
        m.icms = p.adRem;
        zera();
    } else if (sufixo == QLatin1String("15")) {
        // A destination share up to 2 is a fraction, above it a percentage.
        const double k = p.destino > 2 ? 100 : 1;
        // Must come before the assignments, because it clears several of the fields they fill.
        zera();
        // With adRem 1.50 and a reduction of 10, the rate is 1.35. A destination of 40 or of 0.4
        // gives the same retained rate, 0.60.
        m.icms = p.adRem * (1 - p.reducao / 100);
        m.adRemReten = p.destino / k * p.adRem;
        m.reducaoBaseIcms = p.reducao;
        m.motRedAdRem = p.motivo;
        m.indiceMistura = p.indiceMistura;
        m.percentualDestino = p.destino;
        m.anp = p.anp;
    } else if (sufixo == QLatin1String("53")) {
        m.icms = p.adRem;
        m.reducaoBaseIcms = p.reducao;
        m.icmsDiferido = p.diferido;
        zera();
    } else if (sufixo == QLatin1String("61")) {
        // The retained quantity and value already in the row are carried across the clearing.
        const double qbcRet = m.qbcMonoRet, vRet = m.vIcmsMonoRet;
        zera();
        m.icms = 0;
        m.adRemRet = p.adRemRetido;
        m.qbcMonoRet = qbcRet;
        m.vIcmsMonoRet = vRet;
    }
}

double QuantidadeTributavel(const QString& unidade, const QString& tributavel, double quantidade)
{
    // Only the line's unit is upper-cased; the taxable unit is compared as it comes.
    const QString u = unidade.toUpper();
    if (u == tributavel)
        return quantidade;
    if (tributavel == QLatin1String("TON") && u == QLatin1String("KG"))
        return quantidade > 0 ? quantidade / 1000 : 0;
    if (tributavel == QLatin1String("G") && u == QLatin1String("KG"))
        return quantidade > 0 ? quantidade * 1000 : 0;
    if (tributavel == QLatin1String("KG") && u == QLatin1String("MC"))
        return 0;
    // Pairs without a rule pass through unconverted.
    return quantidade;
}

void CalculaICMSMonofasico(Monofasico& m, const QString& cst, double q)
{
    const QString sufixo = cst.right(2);
    if (sufixo == QLatin1String("02")) {
        m.baseIcms = q;
        m.valorIcms = Centavos(m.icms * m.baseIcms);
    } else if (sufixo == QLatin1String("15")) {
        // A mixture index of 20 over 1000 units leaves a base of 800 and a retained quantity of
        // 800 / 0.8 * 0.2 = 200. At 100% the guard avoids dividing by zero.
        const double mistura = m.indiceMistura / 100;
        m.baseIcms = Centavos(q - q * mistura);
        m.valorIcms = Centavos(m.icms * m.baseIcms);
        m.qbcMonoReten = mistura < 1 ? Centavos(m.baseIcms / (1 - mistura) * mistura) : 0;
        m.vIcmsMonoReten = Centavos(m.adRemReten * m.qbcMonoReten);
        // Blends of these fuels send only the destination's share of the retention.
        if (m.anp == QLatin1String("420102004") || m.anp == QLatin1String("420102005")
            || m.anp == QLatin1String("420105001"))
            m.vIcmsMonoReten = m.vIcmsMonoReten * m.percentualDestino / (m.percentualDestino > 2 ? 100 : 1);
    } else if (sufixo == QLatin1String("53")) {
        // 1000 units at 1.50 make 1500; a deferral of 40% takes off 600 and leaves 900 due.
        m.baseIcms = q;
        m.vIcmsMonoOp = Centavos(m.icms * m.baseIcms);
        m.vIcmsMonoDif = m.icmsDiferido > 0 ? Centavos(m.icmsDiferido / 100 * m.vIcmsMonoOp) : 0;
        m.valorIcms = Centavos(m.vIcmsMonoOp - m.vIcmsMonoDif);
    } else if (sufixo == QLatin1String("61")) {
        m.baseIcms = 0;
        m.valorIcms = 0;
        m.qbcMonoRet = q;
        m.vIcmsMonoRet = Centavos(m.adRemRet * m.qbcMonoRet);
    }
}

double DesoneracaoSimples(double aliquota, double valor)
{
    return Centavos(aliquota * valor / 100);
}

void CalculaDesoneracaoBeneficio(Desoneracao& d, double b, const Beneficio& beneficio)
{
    // Acts only on a positive value, so a reason standing beside a zero value survives.
    const auto limpa = [&d] {
        if (d.valor > 0) {
            d.valor = 0;
            d.motivo = 0;
            d.ajuste.clear();
        }
    };
    const auto registra = [&](double valor) {
        d.valor = valor;
        if (valor > 0) {
            d.motivo = 9;
            d.ajuste = beneficio.ajuste;
        }
    };
    if (d.valorTotal <= 0)
        return;
    if (!(beneficio.exigido && d.aliquota > 0 && beneficio.empresaPossui)) {
        limpa();
        return;
    }
    // Without the resolution flag the relief stays as it is, whereas the test above clears it.
    if (!beneficio.resolucao)
        return;
    const double a = d.aliquota / 100, r = d.reducao / 100;
    // The tax is part of its own base: the relieved amount is grossed up by (1 - a).
    const double integral = b / (1 - a) * a;
    if (beneficio.tipoTributacao == 1) {
        if (beneficio.diferimento == 0 && beneficio.tipoReducao > 0) {
            // With b = 820, a = 0.18 and r = 0.5, this gives 820 * 0.91 / 0.82 - 820 = 90, half
            // the full relief of 180.
            if (d.aliquota > 0 && d.reducao > 0)
                registra(b * (1 - a * (1 - r)) / (1 - a) - b);
            else
                limpa();
        } else if (d.aliquota > 0 && beneficio.diferimento == 1) {
            registra(integral);
        } else {
            limpa();
        }
    } else {
        registra(integral);
    }
}

QString CreditoPresumidoIncompleto(const QString& codigoAjuste, const QString& codigoAjusteApuracao, const QString& historico,
                                   const QString& observacao)
{
    // The order of the tests decides which single gap is reported. The texts open with a comma
    // because CarregaProduto appends them to a sentence.
    if (codigoAjuste.trimmed().isEmpty())
        return QStringLiteral(", porém não foi informado o Código Ajuste Doc. Fiscal da Apuração e EFD");
    if (codigoAjusteApuracao.trimmed().isEmpty())
        return QStringLiteral(", porém não foi informado o Código Ajuste Apuração ICMS da Apuração e EFD ");
    if (historico.trimmed().isEmpty())
        return QStringLiteral(", porém não foi informado o Histórico da Apuração e EFD");
    if (observacao.trimmed().isEmpty())
        return QStringLiteral(", porém não foi informado a Observação da Apuração e EFD");
    return {};
}

} // namespace nota_item
