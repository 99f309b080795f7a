#pragma once
// The arithmetic of a stand-alone invoice's lines and totals, as plain functions over the values of
// a row: the item editor and the detail window read their rows into these structures, compute and
// write the results back. Everything is in floating point, rounded only where a step says so:
// Truncar (half up at the cent, by the third decimal), RedondaValores (half to even) and, through
// the function the caller hands in, ArredondaMoeda (the server's ROUND, halves away from zero).
#include <QString>
#include <functional>
#include <vector>

namespace db { class TDataSet; }

namespace nota_item {

// Half up at the cent, looking at the third decimal only: 1.005 -> 1.01, 2.3449 -> 2.34.
double Truncar(double valor);
// Half to even at `casas` decimals: 0.125 -> 0.12, 0.135 -> 0.14.
double RedondaValores(int casas, double valor);
// The server's ROUND of `valor` to 0 decimals for a company of country 5860 invoicing in the national
// currency, else to 2.
double ArredondaMoeda(double valor, int casas);
// Those decimals: 0 only in 5860 with the national currency.
int CasasMoeda(double codigoPaisEmpresa, double moedaNota, double moedaNacional);

// A line is priced by weight when its unit, in any case, is "KG" (and the company is not "AGRI").
bool PorPeso(const QString& unidade);

// What Valor_Total and Valor_Unitario read and write of an item row.
struct Item {
    QString unidade;
    double quantidade = 0, peso = 0, valorUnitario = 0, valorTotal = 0;
    double descontoPercentual = 0, descontoValor = 0, despesas = 0;
    double ipi = 0, ipiValor = 0, baseIpi = 0;
    double icms = 0, reducaoBaseIcms = 0, baseIcms = 0, valorIcms = 0, icmsDiferido = 0;
    double aliquotaPis = 0, basePis = 0, valorPis = 0, aliquotaCofins = 0, baseCofins = 0, valorCofins = 0;
    double baseIcmsUfDestino = 0, aliquotaInternaDestino = 0, percentualPobreza = 0, valorPobreza = 0;
    bool baseIcmsManual = false, basePisManual = false, baseCofinsManual = false;
};

// The window's state and the header values the routines read.
struct Contexto {
    bool agri = false;                 // the company's activity is "AGRI"
    QString campoDesconto;             // "VALOR", "PERC" or empty: the discount field typed last
    double totalProdutosCabecalho = 0; // the header's TOTAL_PRODUTOS
    double totalProdutosNota = 0;      // valorTotalProdutosNota: Valor_Total sets it, Valor_Unitario keeps it
    double despesasCabecalho = 0;      // the header's DESPESAS_ACESSORIAS
    QString notaPdv = QStringLiteral("0");
    bool complementar = false;
    bool somaIpiBaseIcms = false;      // V_SomaIpiBaseCalculoIcms
    bool paginaIva = false;            // the IVA page shows
    bool valorAlterado = false;        // quantity, weight or unit price changed since entered
    bool consumidorContribuinte = false;   // Q_Entidade: INDICADOR 1 and CONSUMIDOR_FINAL 1
    // PIS/COFINS deductions (group's or company's): the ICMS and the FCP off each base.
    bool deduzIcmsPis = false, deduzFcpPis = false, deduzIcmsCofins = false, deduzFcpCofins = false;
    std::function<double(double)> arredondaMoeda = [](double v) { return ArredondaMoeda(v, 2); };
    double baseCheia = 0;              // v_base_cheia, written
};

// The discount of a gross amount by the mode typed last: the value and the percentage it gives.
// A value discount on a gross of 0 has no percentage (0).
struct Desconto {
    double valor = 0, percentual = 0;
};
Desconto CalculaDesconto(const QString& campoDesconto, double bruto, double percentual, double valor);
// The discount mode of a row as it was stored: the value when there is one, else the percentage.
QString ModoDesconto(double percentual, double valor);

// Total, discount, expense share, IPI, ICMS and PIS/COFINS from quantity or weight and unit price.
void Valor_Total(Item& item, Contexto& contexto);
// The unit price from the typed total (nothing for an ICMS-transfer invoice, which the caller skips).
void Valor_Unitario(Item& item, Contexto& contexto);

// What the invoice totals read of each line.
struct LinhaTotais {
    QString unidade;
    double quantidade = 0, peso = 0, valorUnitario = 0, valorTotal = 0;
    double descontoValor = 0, descontoPercentual = 0;
    double inss = 0, irrf = 0, iss = 0, ipiValor = 0, valorIcmsSt = 0;
};
struct CabecalhoTotais {
    double totalProdutos = 0, valorIpi = 0, despesas = 0;
    double descontos = 0;              // sum of the invoice's discount lines
    bool incideIss = false;
    bool lancaTotalComplementar = false;   // the category launches totals and complements
};
struct Totais {
    double totalProdutos = 0, valorIpi = 0, valorTotal = 0, desconto = 0, peso = 0, quantidade = 0, st = 0;
    bool gravaIpi = false;
};
// Calcula_Valores: the header totals from the lines.
Totais CalculaTotais(const std::vector<LinhaTotais>& linhas, const CabecalhoTotais& cabecalho);

// The row's values in and out of an item dataset.
Item LeItem(const db::TDataSet& d);
void GravaItem(db::TDataSet& d, const Item& item);
LinhaTotais LeLinhaTotais(const db::TDataSet& d);

} // namespace nota_item
