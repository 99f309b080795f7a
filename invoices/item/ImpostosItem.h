#pragma once
// The tax sections of a stand-alone invoice's line that go beyond its values (ValoresItem.h), as
// plain functions over the values of the row: the interstate rate difference (DIFAL) and the
// monophasic fuel ICMS. The item editor reads the row into these structures, computes and writes
// the results back; rounding "to cents" is RedondaValores (half to even) unless a step says so.
#include <QString>

namespace nota_item {

// --- DIFAL

// The invoice's recipient as the DIFAL sees it (Q_Entidade). No row: no indicator, which chooses
// no method.
struct Entidade {
    int indicador = 0;          // 1 state-registered taxpayer, 2 exempt or none, 9 not a taxpayer
    bool naoContribuinte = false;
    bool consumidorFinal = false;
};
// Its indicator: 9 when flagged not a taxpayer or abroad ("EX"); 2 for a legal or natural person
// whose registration is empty or "ISENTO"; 1 for one with a registration; else 9.
int IndicadorEntidade(bool naoContribuinte, const QString& uf, const QString& tipoEntidade, const QString& inscricao);

struct Difal {
    double icms = 0, baseIcms = 0, valorIcms = 0, valorTotal = 0;   // read
    double baseDestino = 0, aliquotaInterna = 0, reducaoDestino = 0, aliquotaInter = 0, partilha = 0;
    double percentualPobreza = 0, valorDestino = 0, valorRemetente = 0, valorPobreza = 0;
    QString forma;              // "U" single base, "D" double base, "N" none
};
// CalculaDifal: the destination's and the origin's shares and the poverty fund, by the method the
// recipient and the ICMS group's setting for a taxpaying final consumer (`formaGrupo`) choose.
// True when the group's setting refuses the taxpaying final consumer (the user is told).
bool CalculaDifal(Difal& d, const Entidade& e, const QString& formaGrupo);
// The DIFAL page shows for interstate and foreign natures (CFOP starting with 6 or 7).
bool NaturezaComDifal(const QString& cfop);

// --- monophasic fuel ICMS

// The ICMS group's ad rem parameters for the product, the recipient's region and the CST.
struct ParametrosMonofasico {
    double adRem = 0, reducao = 0, diferido = 0, destino = 0, adRemRetido = 0, indiceMistura = 0;
    int motivo = 9;
    QString anp;
};
struct Monofasico {
    double icms = 0, reducaoBaseIcms = 0, icmsDiferido = 0, baseIcms = 0, valorIcms = 0;
    double qbcMonoReten = 0, adRemReten = 0, vIcmsMonoReten = 0;
    double qbcMonoRet = 0, adRemRet = 0, vIcmsMonoRet = 0;
    double vIcmsMonoOp = 0, vIcmsMonoDif = 0;
    int motRedAdRem = 9;
    double indiceMistura = 0, percentualDestino = 0;
    QString anp;
};
// CarregaParametrosMonofasico: the row's monophasic columns by the CST's last two digits (02, 15,
// 53, 61); a CST that is not monophasic (`monofasica`, the situation's own flag) clears them.
void CarregaParametrosMonofasico(Monofasico& m, const QString& cst, bool monofasica, const ParametrosMonofasico& p);
// The line's quantity in the classification's taxable unit (KG to TON or G, MC to KG gives 0).
double QuantidadeTributavel(const QString& unidade, const QString& tributavel, double quantidade);
// CalculaICMSMonofasico: bases and values of a monophasic CST from the taxable quantity `q`.
void CalculaICMSMonofasico(Monofasico& m, const QString& cst, double q);

// --- ICMS relief (desoneração)

// The plain method: the relief rate over the value, to cents.
double DesoneracaoSimples(double aliquota, double valor);

// The first of the presumed credit's bookkeeping codes left blank, as its warning names it; empty
// when all four are filled.
QString CreditoPresumidoIncompleto(const QString& codigoAjuste, const QString& codigoAjusteApuracao, const QString& historico,
                                   const QString& observacao);

// The fiscal-benefit method over the base `b` (BaseDesoneracao), by the ICMS situation's kinds.
struct Desoneracao {
    double valorTotal = 0, aliquota = 0, reducao = 0;   // read: the line's total, relief rate, base reduction
    double valor = 0;                                    // VALOR_DESONERACAO
    int motivo = 0;                                      // MOTIVO_DESONERACAO_ICMS, 0 = none
    QString ajuste;                                      // COD_AJUSTE_ICMS_DESONERADO
};
struct Beneficio {
    bool exigido = false;            // the company requires an ICMS benefit
    bool empresaPossui = false;      // the company holds one for the line's situation
    bool resolucao = false;          // the group's benefit "ID" with the resolution flag
    QString ajuste;                  // its adjustment code
    int tipoTributacao = 0, tipoReducao = 0, diferimento = 0;
};
void CalculaDesoneracaoBeneficio(Desoneracao& d, double b, const Beneficio& beneficio);

} // namespace nota_item
