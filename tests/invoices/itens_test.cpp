// The lines of a stand-alone invoice: the value routines and the totals on their tables of cases,
// and the item and tax-line editors driven as a user drives them, each save read back from the
// tables once the windows are closed.
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "globals/RotinasTexto.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item_Exportacao.h"
#include "invoices/item/ValoresItem.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Tributacao.h"
#include "tests/invoices/nota_avulsa_fixture.h"

namespace {

using namespace nota_item;

// Two rounding rules live side by side and disagree on exact halves. Truncar takes 0.125 up to
// 0.13, while RedondaValores takes the same 0.125 to the even 0.12. Swapping one for the other
// shifts a cent on tie values, so each caller's choice matters.
TEST(ValoresItem, RoundingHelpers)
{
    // In spite of its name, Truncar rounds to two places. 1.005 is held in binary slightly below
    // its decimal value, so a plain multiply by 100 and round would give 1.00; the expected 1.01
    // requires Truncar to make up for that representation error. 2.3449 shows that anything below
    // the half still goes down.
    EXPECT_DOUBLE_EQ(Truncar(1.005), 1.01);
    EXPECT_DOUBLE_EQ(Truncar(2.3449), 2.34);
    EXPECT_DOUBLE_EQ(Truncar(0.125), 0.13);
    // 0.125 is exact in binary, so it is a true tie and goes to the even digit, 0.12. The next
    // value, 0.135, has an odd second digit and goes to 0.14. The pair tells half-to-even apart
    // from both half-up and plain cutting.
    EXPECT_DOUBLE_EQ(RedondaValores(2, 0.125), 0.12);
    EXPECT_DOUBLE_EQ(RedondaValores(2, 0.135), 0.14);
    // The decimals depend on both country and currency: 5860 with the invoice currency equal to
    // the national one gives 0 places, while the same country in currency 2, or country 1058 in
    // its own currency, gives 2.
    EXPECT_EQ(CasasMoeda(5860, 1, 1), 0);
    EXPECT_EQ(CasasMoeda(5860, 2, 1), 2);
    EXPECT_EQ(CasasMoeda(1058, 1, 1), 2);
    // The unit is compared without regard to case, because the fixture's products hold "kg" while
    // the unit table holds "KG". A case-sensitive test would price the lower-case lines by
    // quantity instead of weight.
    EXPECT_TRUE(PorPeso(QStringLiteral("kg")));
    EXPECT_FALSE(PorPeso(QStringLiteral("UN")));
}

// Valor_Total on the Part's examples: weight pricing, the discount modes, the point-of-sale gross,
// the IPI kept or recomputed, the expense share.
TEST(ValoresItem, ValorTotal)
{
    // Takes the place of the server's currency rounding so that this table runs without a
    // database. std::round sends halves away from zero: 0.125 * 100 is 12.5, then 13, then 0.13.
    const auto moeda = [](double v) { return std::round(v * 100) / 100; };   // the server's ROUND, half away
    // The cases are filled by position, so the field order is part of the table. First come the
    // inputs (line, agri flag, discount mode, point-of-sale flag, header expenses and products),
    // then the seven expected results. Swapping two of the doubles would still compile and check
    // the wrong amount.
    struct Caso {
        const char* nome;
        Item item;
        bool agri;
        QString modo;
        QString pdv;
        double despesas, totalProdutos;
        double total, desconto, percentual, ipiValor, despesaItem, baseIcms, valorIcms;
    };
    // Sets just the unit, the quantity, the weight and the unit price. Discounts, IPI, ICMS and
    // expenses keep the defaults of Item, which is why most rows expect 0 for them.
    const auto item = [](QString un, double q, double p, double vu) {
        Item i;
        i.unidade = un;
        i.quantidade = q;
        i.peso = p;
        i.valorUnitario = vu;
        return i;
    };
    // 2 x 100 gives 200, and 10 % of it is 20. The same line runs through three contexts: with
    // "PERC" the total is 180; at a point of sale the total stays at the gross 200 while the ICMS
    // base is still 180; with no mode the percentage itself is cleared to 0.
    Item dezPorCento = item("UN", 2, 0, 100);
    dezPorCento.descontoPercentual = 10;
    // A value discount on a line worth nothing. The percentage would be 5 divided by 0, so it is
    // expected to be 0, while the total and the ICMS base go down to -5 instead of stopping at
    // zero.
    Item valorSobreZero = item("UN", 0, 0, 0);
    valorSobreZero.descontoValor = 5;
    // With a rate of 0 there is nothing to compute the IPI from, so the typed 7 has to survive
    // Valor_Total.
    Item ipiDigitado = item("UN", 1, 0, 100);
    ipiDigitado.ipiValor = 7;
    // Copies the line above with its typed 7 still in place and then adds a rate. Once there is a
    // rate the value is computed again: 10 % of 100 gives 10 and the 7 is lost.
    Item ipiDez = ipiDigitado;
    ipiDez.ipi = 10;
    // The reduction acts on the base and not on the rate: 100 less 10 % leaves a base of 90, and
    // 12 % of 90 is 10.8. The line total stays at 100.
    Item icms = item("UN", 1, 0, 100);
    icms.icms = 12;
    icms.reducaoBaseIcms = 10;
    // By weight, 2.5 x 3.333 is 8.3325 and the total becomes 8.33. The agri line takes its
    // quantity of 1 instead, keeps the total unrounded at 3.333 and rounds just the base, to 3.33.
    // Expenses are shared by the line's part of the header's products: 40 x 100 / 400 is 10, added
    // to the base for 110. With header products at 0 there is no share to work out and the whole
    // 30 falls on the line.
    const Caso casos[] = {
        {"kg priced by weight", item("kg", 1, 2.5, 3.333), false, {}, "0", 0, 0, 8.33, 0, 0, 0, 0, 8.33, 0},
        {"agri by quantity", item("KG", 1, 2.5, 3.333), true, {}, "0", 0, 0, 3.333, 0, 0, 0, 0, 3.33, 0},
        {"0.125 by weight", item("KG", 1, 1, 0.125), false, {}, "0", 0, 0, 0.13, 0, 0, 0, 0, 0.13, 0},
        {"10 % of 200", dezPorCento, false, "PERC", "0", 0, 0, 180, 20, 10, 0, 0, 180, 0},
        {"10 % of 200 at a point of sale", dezPorCento, false, "PERC", "1", 0, 0, 200, 20, 10, 0, 0, 180, 0},
        {"no mode, no discount", dezPorCento, false, {}, "0", 0, 0, 200, 0, 0, 0, 0, 200, 0},
        {"value discount on nothing", valorSobreZero, false, "VALOR", "0", 0, 0, -5, 5, 0, 0, 0, -5, 0},
        {"IPI typed, no rate", ipiDigitado, false, {}, "0", 0, 0, 100, 0, 0, 7, 0, 100, 0},
        {"IPI at 10 %", ipiDez, false, {}, "0", 0, 0, 100, 0, 0, 10, 0, 100, 0},
        {"whole expenses on an empty header", item("UN", 1, 0, 100), false, {}, "0", 30, 0, 100, 0, 0, 0, 30, 130, 0},
        {"a quarter of the expenses", item("UN", 1, 0, 100), false, {}, "0", 40, 400, 100, 0, 0, 0, 10, 110, 0},
        {"ICMS with a reduction", icms, false, {}, "0", 0, 0, 100, 0, 0, 0, 0, 90, 10.8},
    };
    // Each row gets its own Contexto, so no mode or header amount leaks from one case into the
    // next, and SCOPED_TRACE puts the case name into any failure.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Valor_Total writes its results into the line it receives, and the table is const, so it
        // works on a copy.
        Item i = c.item;
        Contexto ctx;
        ctx.agri = c.agri;
        ctx.campoDesconto = c.modo;
        ctx.notaPdv = c.pdv;
        ctx.despesasCabecalho = c.despesas;
        ctx.totalProdutosCabecalho = c.totalProdutos;
        // The rounding is handed in as a function, which lets the calculation stay free of the
        // database session. It has to be set before Valor_Total is called.
        ctx.arredondaMoeda = moeda;
        Valor_Total(i, ctx);
        EXPECT_NEAR(i.valorTotal, c.total, 1e-9);
        EXPECT_NEAR(i.descontoValor, c.desconto, 1e-9);
        EXPECT_NEAR(i.descontoPercentual, c.percentual, 1e-9);
        EXPECT_NEAR(i.ipiValor, c.ipiValor, 1e-9);
        EXPECT_NEAR(i.despesas, c.despesaItem, 1e-9);
        EXPECT_NEAR(i.baseIcms, c.baseIcms, 1e-9);
        EXPECT_NEAR(i.valorIcms, c.valorIcms, 1e-9);
    }
}

// Valor_Unitario is the way back from Valor_Total: the user types the total and the unit price is
// derived from it, together with the IPI value and the discount percentage. Both directions have
// to agree on whether weight or quantity is the divisor.
TEST(ValoresItem, ValorUnitarioFromTheTypedTotal)
{
    // A "KG" line divides by the weight of 3 and leaves the quantity out. The IPI is taken on the
    // typed total, 10 % of 10, and not on the rounded price times the weight, which would be 9.99.
    Item i;
    i.unidade = QStringLiteral("KG");
    i.peso = 3;
    i.valorTotal = 10;
    i.ipi = 10;
    Contexto c;
    Valor_Unitario(i, c);
    EXPECT_DOUBLE_EQ(i.valorUnitario, 3.33);   // Truncar(10 / 3)
    EXPECT_DOUBLE_EQ(i.ipiValor, 1);
    // Here the divisor is the quantity. The typed 90 is net of the discount, so the discount is
    // added back before dividing: (90 + 10) / 4 gives 25.
    Item q;
    q.unidade = QStringLiteral("UN");
    q.quantidade = 4;
    q.valorTotal = 90;
    q.descontoValor = 10;
    Contexto v;
    v.campoDesconto = QStringLiteral("VALOR");
    Valor_Unitario(q, v);
    EXPECT_DOUBLE_EQ(q.valorUnitario, 25);   // gross of the discount
    // The percentage is measured on the typed net total of 90 and not on the gross 100, so it
    // comes to about 11.11 and not to 10. It is left unrounded, hence the comparison with a
    // tolerance.
    EXPECT_NEAR(q.descontoPercentual, 100.0 * 10 / 90, 1e-9);
}

// Calcula_Valores: the line amounts, the withholdings, ISS, the kept products value and the floor.
TEST(ValoresItem, TotalsOfTheInvoice)
{
    // Builds a line as the invoice would hold it, with its own total already rounded to two
    // places. CalculaTotais receives both the price with its amounts and this total, so the cases
    // can show which of the two the products value comes from.
    const auto linha = [](QString un, double q, double p, double vu) {
        LinhaTotais l;
        l.unidade = un;
        l.quantidade = q;
        l.peso = p;
        l.valorUnitario = vu;
        l.valorTotal = Rotinas::ArredondaDecimais(2, (PorPeso(un) ? p : q) * vu);
        return l;
    };
    // The expected values are the products value, the invoice total and the discount, in that
    // order. The header in each case carries what does not come from the lines: expenses, a header
    // discount, a typed products value and the ISS setting.
    struct Caso {
        const char* nome;
        std::vector<LinhaTotais> linhas;
        CabecalhoTotais cab;
        double produtos, total, desconto;
    };
    // 1 % of 1000 is exactly 10.00, and that much is not withheld. The limit itself still belongs
    // to the side that is left alone.
    LinhaTotais irrf10 = linha("UN", 1, 0, 1000);
    irrf10.irrf = 1;
    // 1 % of 1001 is 10.01, the first cent above the limit, and it is withheld in full: the total
    // is 1001 - 10.01 and not 1001 - 0.01.
    LinhaTotais irrf1001 = linha("UN", 1, 0, 1001);
    irrf1001.irrf = 1;
    // The same line with 5 % ISS runs against two headers. The rate alone does not lower the
    // total; it takes the header's incideIss to bring 100 down to 95.
    LinhaTotais iss = linha("UN", 1, 0, 100);
    iss.iss = 5;
    CabecalhoTotais incide;
    incide.incideIss = true;
    // A unit line with weight 0: the gross has to come from 2 x 50, so the 10 % discount is 10 and
    // the total 90. Pricing it by weight would give no discount at all.
    LinhaTotais pesoZero = linha("UN", 2, 0, 50);
    pesoZero.descontoPercentual = 10;
    // The withholding is larger than the value of 100, so the subtraction would end below zero.
    // The total is held at 0, while the products value still shows 100.
    LinhaTotais retido = linha("UN", 1, 0, 100);
    retido.inss = 200;
    // A line without a price adds nothing to the products value. In that case the value typed in
    // the header, 321, is kept and carried into the total instead of being overwritten by 0.
    CabecalhoTotais digitado;
    digitado.totalProdutos = 321;
    // The header's discount reaches both results: the total falls from 100 to 85 and the discount
    // is reported as 15. The products value stays gross at 100.
    CabecalhoTotais comDescontos;
    comDescontos.descontos = 15;
    CabecalhoTotais despesas;
    despesas.despesas = 12.5;
    // The first two rows hold the same amounts and differ in the unit: 0.125 by weight ends as
    // 0.13, by quantity as 0.12. This is the difference between the two rounding rules seen in the
    // totals, and the third row shows that a lower-case "kg" takes the weight path as well.
    const Caso casos[] = {
        {"0.125 by weight", {linha("KG", 1, 1, 0.125)}, {}, 0.13, 0.13, 0},
        {"0.125 by quantity", {linha("UN", 1, 1, 0.125)}, {}, 0.12, 0.12, 0},
        {"kg as the line values it", {linha("kg", 1, 2.5, 3.333)}, {}, 8.33, 8.33, 0},
        {"IRRF of 10.00 stays", {irrf10}, {}, 1000, 1000, 0},
        {"IRRF of 10.01 is withheld", {irrf1001}, {}, 1001, 1001 - 10.01, 0},
        {"ISS not withheld", {iss}, {}, 100, 100, 0},
        {"ISS withheld", {iss}, incide, 100, 95, 0},
        {"a percentage on the line amount", {pesoZero}, {}, 100, 90, 10},
        {"withholdings above the value", {retido}, {}, 100, 0, 0},
        {"lines without price keep the typed value", {linha("UN", 1, 0, 0)}, digitado, 321, 321, 0},
        {"discount lines and expenses", {linha("UN", 1, 0, 100)}, comDescontos, 100, 85, 15},
        {"expenses", {linha("UN", 1, 0, 100)}, despesas, 100, 112.5, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // CalculaTotais returns its results as a new value and leaves writing them to the header
        // to its caller, so the const case can be passed in directly.
        const Totais t = CalculaTotais(c.linhas, c.cab);
        EXPECT_NEAR(t.totalProdutos, c.produtos, 1e-9);
        EXPECT_NEAR(t.valorTotal, c.total, 1e-9);
        EXPECT_NEAR(t.desconto, c.desconto, 1e-9);
    }
}

// The invoice's lines through the windows, on the fixture's invoice 2001 of company 1 (state PR) for
// customer 100 (PR): a product sold by unit, one by weight with IPI, a service.
class Itens : public notatest::NotaAvulsaTest {
protected:
    // Adds the tables the item editor looks things up in. Classes further down override it again
    // and call this one first, because their own rows and updates build on the ones inserted here.
    void preenche() override
    {
        NotaAvulsaTest::preenche();
        // Method A leaves the PIS and COFINS situations to be typed, which tributos() relies on.
        // Price table 9 is the one that holds 31.5 for product "10", the list price the editor
        // shows beside the typed one.
        exec("UPDATE NORIX.CONFIG_NORIX SET METODO_PIS_COFINS = 'METODO_A', TABELA_PAUTA = 9");
        // Without ISS withholding in the company, the header totals of these tests hold no ISS
        // deduction.
        exec("UPDATE NORIX_FIS.EMPRESA SET INCIDE_ISS = 0");
        // The rows hang together by their codes. State PR has region 4 and SP region 3, and the
        // group rules use these as DESTINO, so a PR customer gets CFOP 5102 at 12 % and an SP
        // customer 6102 at 7 %. Material 500 has a stock row in warehouse 1 and 501 has none,
        // which a refusal case needs. Both products share classification 1 with 10 % IPI, but just
        // the second has TRIBUTA_IPI set.
        for (const char* sql : {
                 "INSERT INTO NORIX_MAT.ESTADO (UF, NOME, CODIGO_REGIAO_UF) VALUES ('PR', 'Paraná', 4)",
                 "INSERT INTO NORIX_MAT.ESTADO (UF, NOME, CODIGO_REGIAO_UF) VALUES ('SP', 'São Paulo', 3)",
                 "INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')",
                 "INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilograma')",
                 "INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('HR', 'Hora')",
                 "INSERT INTO NORIX_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CODIGO_SITUACAO_IPI, "
                 "ALIQUOTA_IPI) VALUES (1, '84212300', '50', 10)",
                 "INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_ALMOXARIFADO) "
                 "VALUES (500, 'Filtro de óleo', 'UN', 1)",
                 "INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (501, 'Graxa', 'KG')",
                 "INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL) "
                 "VALUES (600, 'Mão de obra', 'HR', 'S')",
                 "INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)",
                 "INSERT INTO NORIX_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL) VALUES (1, 500)",
                 "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, "
                 "CODIGO_UNIDADE_MEDIDA, ID_GRUPO_ICMS, ID_CLASSIFICACAO_FISCAL) VALUES (1, '10', 'Filtro de óleo', 500, "
                 "'UN', 7, 1)",
                 "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, "
                 "CODIGO_UNIDADE_MEDIDA, ID_GRUPO_ICMS, ID_CLASSIFICACAO_FISCAL, TRIBUTA_IPI) VALUES (2, '20', 'Graxa', 501, "
                 "'kg', 7, 1, 1)",
                 "INSERT INTO NORIX_VEN.ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO) VALUES (9, 1, 31.5)",
                 "INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
                 "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) VALUES (7, 5102, 4, 10, '000', 12, 0)",
                 "INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
                 "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) VALUES (7, 6102, 3, 10, '000', 7, 0)",
                 "INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA, "
                 "OPERACAO_ST_DIEF_SEM) VALUES (5102, 'Venda de mercadoria', 'S', 'DE', '05')",
                 "INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) "
                 "VALUES (6102, 'Venda fora do estado', 'S', 'FE')",
                 "INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) "
                 "VALUES (5933, 'Prestação de serviço', 'S', 'DE')",
                 "INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "CODIGO_TIPO_REDUCAO) VALUES ('000', 'Tributada integralmente', 1, 0)",
                 "INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "CODIGO_TIPO_REDUCAO) VALUES ('020', 'Com redução de base', 1, 1)",
                 "INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "CODIGO_TIPO_REDUCAO) VALUES ('040', 'Isenta', 2, 0)",
                 "INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'Saída tributada', 'S', 1, 0)",
                 "INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('51', 'Tributada à alíquota zero', 'S', 1, 1)",
                 "INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('53', 'Não tributada', 'S', 2, 0)",
                 "INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('01', 'Tributável', 'S', 1, 0)",
                 "INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
                 "CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('07', 'Isenta', 'S', 2, 0)",
                 "INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (1, 'ICMS', 1)",
                 "INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (2, 'IPI', 1)",
                 "INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (8, 'FUNRURAL', 1)",
                 "INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (11, 'ISS', 1)",
                 "INSERT INTO NORIX_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 1)",
                 "INSERT INTO NORIX_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 2)",
                 "INSERT INTO NORIX_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 8)",
                 "INSERT INTO NORIX_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 11)",
                 // A transfer of fixed assets: its category, goods, write-off types and locations.
                 "INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, PERMITE_NOTA_AVULSA, "
                 "PERMISSAO_EMPRESA, ID_MODELO_DOCUMENTO_EFD, OPERACAO, CONTROLE_PATRIMONIAL, OPERACAO_CONTROLE_PATRIMONIAL) "
                 "VALUES (27, 'Transferência de bens', 1, 1, 0, 1, 'O', 1, 'T')",
                 "INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
                 "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) VALUES (7, 5102, 4, 27, '040', 0, 0)",
                 "INSERT INTO NORIX_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (71, 'B-71', 'Empilhadeira')",
                 "INSERT INTO NORIX_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (72, 'B-72', 'Balança')",
                 "INSERT INTO NORIX_FIS.TIPO_BAIXA_BEM (ID_TIPO_BAIXA_BEM, DESCRICAO, CLASSIFICACAO) VALUES (1, 'Venda', 'V')",
                 "INSERT INTO NORIX_FIS.TIPO_BAIXA_BEM (ID_TIPO_BAIXA_BEM, DESCRICAO, CLASSIFICACAO) "
                 "VALUES (2, 'Transferência entre filiais', 'T')",
                 "INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (5, 'Filial Sul', 1)",
                 "INSERT INTO NORIX_FIS.LOCAL (ID_LOCAL, DESCRICAO, CODIGO_OBJETO_CUSTO) VALUES (3, 'Galpão 2', 5)",
             })
            exec(QString::fromUtf8(sql));
    }
    // Runs again for each test, so each one starts with an invoice that has no lines and no tax
    // lines. Tests that need another category, customer or state update this invoice before
    // opening it.
    void SetUp() override
    {
        NotaAvulsaTest::SetUp();
        // The state PR leads to region 4 in the group rules. Both totals start at 0 so that what
        // the header shows later comes from the lines.
        nota(2001, QStringLiteral("UF = 'PR', TOTAL_PRODUTOS = 0, VALOR_TOTAL = 0"));
    }
    // Reads the stored lines by SQL instead of from the window's datasets, so it sees what reached
    // the table. The order by the line's key gives the expected rows a fixed sequence.
    QList<QVariantList> linhas()
    {
        return rows(QStringLiteral("SELECT CODIGO_PRODUTO, CODIGO_MATERIAL, TIPO, CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO, "
                                   "VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, "
                                   "BASE_CALCULO_ICMS, VALOR_ICMS_NFE, IPI, IPI_VALOR, DESCONTO_VALOR "
                                   "FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = 2001 "
                                   "ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO"));
    }
    // Opens the item editor from the "Itens" tab through `botao`; `age` acts as the user in it.
    void editaItem(TF_Nota_Avulsa_Detalhe& d, ui::TSpeedButton* botao,
                   const std::function<void(TF_Nota_Avulsa_Detalhe_Item&)>& age)
    {
        // Set inside the modal handler and checked after the click. If the button opened nothing,
        // the checks inside `age` would simply not run and the test would pass without having
        // tested anything.
        bool aberto = false;
        // The handler has to be in place before the click, because the click opens the window
        // modally and `age` must run while it is showing. `d` stays usable inside it: the editor
        // works on the detail's own line dataset.
        user.onModal("TF_Nota_Avulsa_Detalhe_Item", [&](ui::TForm& f) {
            aberto = true;
            age(static_cast<TF_Nota_Avulsa_Detalhe_Item&>(f));
            // The handler chooses no result of its own. The window is meant to end through the
            // buttons that `age` clicks, which is why the callers check ModalEnded() themselves.
            return ui::mrNone;
        });
        gui::click(*botao);
        EXPECT_TRUE(aberto);
    }
    // A product line typed as a user types it; the situations the group rule left are kept unless told.
    static void digitaProduto(TF_Nota_Avulsa_Detalhe_Item& e, const QString& produto, const QString& quantidade,
                              const QString& peso, const QString& preco)
    {
        // The product goes first, because leaving its field loads the description, the unit, the
        // CFOP and the tax situations. The price is typed last, once the amounts it is multiplied
        // by are in place.
        gui::typeAndLeave(*e.DBEdit9, produto);
        // An empty text means "do not visit this field", not "clear it". The same goes for the
        // weight below, so a caller can leave either one as the editor set it.
        if (!quantidade.isEmpty())
            gui::typeAndLeave(*e.DBEdit2, quantidade);
        if (!peso.isEmpty())
            gui::typeAndLeave(*e.DBEdit7, peso);
        gui::typeAndLeave(*e.DBEdit3, preco);
    }
    // Saves the line; the invoice's first tax lines are asked for before they are generated.
    void gravaLinha(TF_Nota_Avulsa_Detalhe_Item& e, bool primeiraDaNota)
    {
        // The question comes while the invoice has no tax lines yet. Pass true for the first saved
        // line when its question is to be answered with yes; later lines find tax lines and are
        // saved without being asked. The expectation must be queued before the click that raises
        // it.
        if (primeiraDaNota)
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
        gui::click(*e.B_Grava);
        EXPECT_TRUE(e.ModalEnded());
    }
    static void tributos(TF_Nota_Avulsa_Detalhe_Item& e, const QString& ipi, const QString& pis)
    {
        // Each page is brought to the front before its field is typed in, as a user would have to
        // do. One code is typed for PIS and none for COFINS: on these pages the save goes through
        // with that, unlike the complementary invoice's pages, where both are typed.
        e.PageControlImpostos->SetActivePage(e.TabSheet1);
        gui::typeAndLeave(*e.DBEdit18, ipi);
        e.PageControlImpostos->SetActivePage(e.TabSheet2);
        gui::typeAndLeave(*e.DBEdit43, pis);
    }
};

// Takes the three kinds of line through one open detail and then checks the result at four levels:
// the lines, the tax lines grouped from them, the header totals and the operation code taken from
// the nature. The amounts are chosen so that rounding and grouping show in the results.
TEST_F(Itens, ThreeLinesAreSavedWithTheirTaxLinesAndTheHeaderTotals)
{
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        // With no lines yet there is something to add but nothing to change.
        ASSERT_TRUE(d.b_add_item->Enabled());
        EXPECT_FALSE(d.b_modifica_item->Enabled());
        // A product by the unit: the group rule gives the CFOP, the CST and the rate.
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // 3 x 50 gives 150 before the discount. The typed 50 is kept as the price although the
            // price table has 31.5; the list price is shown beside it for information.
            digitaProduto(e, "10", "3", "", "50");
            EXPECT_EQ(e.DBMemo1->Text(), "Filtro de óleo");
            EXPECT_EQ(e.DBEdit15->Text(), "5102");
            EXPECT_EQ(e.DBEdit25->Text(), "000");
            EXPECT_EQ(e.DBText6->Caption(), "31,50");
            e.PageControlImpostos->SetActivePage(e.TabSheet2);
            gui::typeAndLeave(*e.DBEdit43, "01");
            gui::typeAndLeave(*e.DBEdit44, "1,65");
            // A value discount of 10 on 150 leaves 140. The result is read from the detail's
            // dataset, which the editor shares, so it can be checked before the line is saved.
            gui::typeAndLeave(*e.txtValorDesconto, "10");
            EXPECT_EQ(d.Q_Item_Servico->FieldByName("VALOR_TOTAL")->AsFloat(), 140);
            gui::savePicture(e, notatest::foto(QStringLiteral("item_produto.png")));
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        // A product by weight ("kg") with IPI from its classification.
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // Priced by weight although the quantity is 1: 2.5 x 3.333 is 8.3325, rounded to 8.33.
            // The unit "kg" comes from the product in lower case.
            digitaProduto(e, "20", "1", "2,5", "3,333");
            EXPECT_EQ(d.Q_Item_Servico->FieldByName("VALOR_TOTAL")->AsFloat(), 8.33);
            // The rate of 10 comes from the classification because this product has TRIBUTA_IPI
            // set. The first product has the same classification without that flag, and its stored
            // rate is 0.
            EXPECT_EQ(d.Q_Item_Servico->FieldByName("IPI")->AsFloat(), 10);
            tributos(e, "50", "01");
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        // A service, with its own CFOP and situations.
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // The type has to be switched before the code is typed, since it decides what the code
            // means: "600" is a material code here, and the saved line has no product code at all.
            e.AdrockDBRadioGroup1->SetItemIndex(1);
            EXPECT_EQ(e.Label15->Caption(), "Serviço");
            gui::typeAndLeave(*e.DBEdit9, "600");
            EXPECT_EQ(e.DBEdit11->Text(), "HR");
            gui::typeAndLeave(*e.DBEdit2, "2");
            gui::typeAndLeave(*e.DBEdit3, "75");
            e.PageControlImpostos->SetActivePage(e.Tab_ICMS);
            // A service has no product and so no group rule to bring its CFOP and its situation;
            // both are typed by hand.
            gui::typeAndLeave(*e.DBEdit15, "5933");
            gui::typeAndLeave(*e.DBEdit25, "040");
            tributos(e, "53", "07");
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        EXPECT_TRUE(d.b_modifica_item->Enabled());
        EXPECT_FALSE(d.DBEdit17->Enabled());   // the category is fixed once there are lines
        // The header's products value adds the gross amounts: the first line counts with 150 and
        // not with its discounted 140. The discount is held apart in its own header field.
        EXPECT_EQ(d.Nota()->FieldByName("TOTAL_PRODUTOS")->AsFloat(), 150 + 8.33 + 150);
        gui::savePicture(d, notatest::foto(QStringLiteral("nota_itens.png")));
        aba(d, d.TabSheet4);
        gui::savePicture(d, notatest::foto(QStringLiteral("nota_tributacao.png")));
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(linhas(), (QList<QVariantList>{
                            {"10", 500, "P", "UN", 3, 0, 50, 140, 5102, "000", 12, 140, 16.8, 0, 0, 10},
                            {"20", 501, "P", "kg", 1, 2.5, 3.333, 8.33, 5102, "000", 12, 8.33, 1.0, 10, 0.83, 0},
                            {QVariant(), 600, "S", "HR", 2, 0, 75, 150, 5933, "040", 0, 150, 0, 0, 0, 0},
                        }));
    // The generated tax lines are grouped by nature and tax type. The two product lines share
    // 5102, so their bases become 148.33 and their taxes 17.8. The service has its own ICMS row
    // without tax. IPI gives a row just for the line that has any.
    EXPECT_EQ(rows("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
                   "IMPOSTO_DEBITADO, ORIGEM FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 2001 "
                   "ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO"),
              (QList<QVariantList>{{5102, 1, 1, 148.33, 12, 17.8, "A"},
                                   {5933, 1, 3, 150, 0, 0, "A"},
                                   {5102, 2, 1, 8.33, 10, 0.83, "A"}}));
    // The total is 308.33 + 0.83 - 10 = 299.16, so the IPI is added and the discount taken once.
    // The volumes are the quantities 3 + 1 + 2, and the gross weight is the 2.5 of the one weighed
    // line.
    EXPECT_EQ(rows("SELECT TOTAL_PRODUTOS, VALOR_IPI, DESCONTO_VALOR, VALOR_TOTAL, QUANTIDADE_VOLUMES, PESO_BRUTO "
                   "FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 2001"),
              (QList<QVariantList>{{308.33, 0.83, 10, 299.16, 6, 2.5}}));
    // The insert writes the DIEF operation of the line's nature as the change does.
    EXPECT_EQ(rows("SELECT OPERACAO_ST_DIEF FROM NORIX_MAT.ITEM_NOTA_SERVICO ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{"05"}, {"05"}, {QVariant()}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Each check of a line refuses with its message and writes nothing.
TEST_F(Itens, ARefusedLineWritesNothing)
{
    // Each case brings its own typing and the message it must meet. The typing starts from a line
    // that is otherwise in order, so the named message is the one that stops the save.
    struct Caso {
        const char* nome;
        std::function<void(TF_Nota_Avulsa_Detalhe_Item&)> digita;
        QString mensagem;
    };
    // Several cases write the wrong value straight into the dataset, reached through a bound
    // control. Typing it would set off the checks on leaving the field, and the case is about the
    // check made by the save itself.
    const Caso casos[] = {
        {"nature of another state", [](auto& e) {
             // The rest of the line is valid for PR. 6102 is a nature for sales outside the state,
             // while the invoice's customer is inside it.
             digitaProduto(e, "10", "1", "", "10");
             tributos(e, "50", "01");
             e.PageControlImpostos->SetActivePage(e.Tab_ICMS);
             e.DBEdit15->DataSource()->DataSet()->FieldByName("CODIGO_NATUREZA_OPERACAO")->SetValue(6102);
         },
         "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!"},
        {"no IPI situation", [](auto& e) {
             // The classification brings a situation together with the product, so it has to be
             // cleared afterwards to reach this check.
             digitaProduto(e, "10", "1", "", "10");
             e.DBEdit18->DataSource()->DataSet()->FieldByName("SITUACAO_TRIBUTARIA_IPI")->Clear();
         },
         "Situação tributária do IPI não informada ou inválida!"},
        {"no PIS situation", [](auto& e) {
             digitaProduto(e, "10", "1", "", "10");
             tributos(e, "50", "");
         },
         "É necessário informar a situação tributária de PIS/COFINS!"},
        {"deferral above 100 %", [](auto& e) {
             // 101 is the first whole percentage above the limit in the message; 100 itself is not
             // what is refused here.
             digitaProduto(e, "10", "1", "", "10");
             tributos(e, "50", "01");
             e.DBEdit18->DataSource()->DataSet()->FieldByName("ICMS_DIFERIDO")->SetValue(101);
         },
         "Atenção! Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"},
        {"warehouse without the material", [](auto& e) {
             // Product "20" is material 501, which has no stock row. Warehouse 1 does exist, so
             // the refusal is about the pairing of warehouse and material and not about an unknown
             // warehouse.
             digitaProduto(e, "20", "1", "1", "10");
             tributos(e, "50", "01");
             e.DBEdit18->DataSource()->DataSet()->FieldByName("CODIGO_ALMOXARIFADO")->SetValue(1);
         },
         "Almoxarifado não cadastrado para este material, verifique o cadastro de Materiais na Aba Estoque."},
    };
    // All the cases run in one open detail. That also checks that a refused and abandoned line
    // leaves nothing behind that would get in the way of the next one.
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
                c.digita(e);
                user.expectMessage(c.mensagem);
                gui::click(*e.B_Grava);
                EXPECT_FALSE(e.ModalEnded());
                // Settles the refusal before the next expectation is queued, so the message has to
                // come from the save and not from the exit that follows.
                user.verify();
                // The refused line is still being edited, so leaving asks about it. Answering no
                // throws the line away, which the counts at the end depend on.
                user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
                gui::click(*e.B_Sair);
            });
        }
    });
    // Both tables are checked, since a save that failed halfway could leave generated tax lines
    // without the line they came from.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_SERVICO"), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIS.TRIBUTACAO_SAIDA"), 0);
}

// A product by code that does not exist, and a group without a rule for the customer's region.
TEST_F(Itens, TheProductExitRefusesWhatItCannotLoad)
{
    // Moves all the rules of group 7 to region 9, so the product itself is found but no rule
    // matches the customer's region 4. The message names the group, the region and the category
    // that were searched for.
    exec("UPDATE NORIX_VEN.ITEM_GRUPO_ICMS SET DESTINO = 9 WHERE SEQUENCIAL_GRUPO_ICMS = 7");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            user.expectMessage("Código de produto inexistente. Por favor informe um produto válido!");
            gui::typeAndLeave(*e.DBEdit9, "99");
            user.expectMessage("Verifique o Grupo de ICMS: 7. Não localizado Item para o Destino: 4 e Categoria: 10")
                .withType(ui::mtWarning);
            gui::typeAndLeave(*e.DBEdit9, "10");
            // Two messages were queued, one for each product code. Both must have appeared by now,
            // before the question of the exit is queued.
            user.verify();
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*e.B_Sair);
        });
    });
}

// Changing a line: a stored discount survives a quantity change; deleting a line takes its export
// references along; the header's discount follows the lines down to 0.
TEST_F(Itens, ChangeAndDeleteKeepTheTotalsInStep)
{
    // The prompt about tax lines is answered with no all the way through. The lines are saved all
    // the same, and because no tax line comes into being the question returns at the next save and
    // at the deletion.
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // 2 x 100 gives 200, and the 10 % typed next is a discount of 20. This value of 20,
            // and not the percentage, is what the next showing of the line holds on to.
            digitaProduto(e, "10", "2", "", "100");
            tributos(e, "50", "01");
            gui::typeAndLeave(*e.txtPercentualDesconto, "10");
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrNo);
            gui::click(*e.B_Grava);
        });
        // A new showing takes the discount as stored (its value first): the quantity alone keeps it.
        editaItem(d, d.b_modifica_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // 4 x 100 gives 400. The stored value of 20 is kept and the percentage is worked out
            // again from it, 20 / 400 = 5 %. Keeping the 10 % would have doubled the discount to
            // 40.
            gui::typeAndLeave(*e.DBEdit2, "4");
            EXPECT_EQ(d.Q_Item_Servico->FieldByName("DESCONTO_VALOR")->AsFloat(), 20);
            EXPECT_EQ(d.Q_Item_Servico->FieldByName("DESCONTO_PERCENTUAL")->AsFloat(), 5);
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrNo);
            gui::click(*e.B_Grava);
        });
        EXPECT_EQ(d.Nota()->FieldByName("DESCONTO_VALOR")->AsFloat(), 20);
        EXPECT_EQ(d.Nota()->FieldByName("VALOR_TOTAL")->AsFloat(), 380);
        // Adds an export reference directly by SQL, taking the line's key from the table because
        // the key was generated at the save. The deletion that follows has to remove this row
        // together with the line.
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_EXPORTACAO (ID_ITEM_NOTA_EXPORTACAO, SEQUENCIAL_ITEM_NOTA_SERVICO, QUANTIDADE_EXPORTADA) "
             "SELECT 1, SEQUENCIAL_ITEM_NOTA_SERVICO, 4 FROM NORIX_MAT.ITEM_NOTA_SERVICO");
        commit();
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrNo);
        // One click raises two questions in this order: whether to delete, and then whether to
        // generate the tax lines again. A no to the second does not take back the deletion.
        gui::click(*d.b_exclui_item);
        user.verify();
        // With the last line gone the window returns to its state before the first one: nothing to
        // change, and the category may be chosen again.
        EXPECT_FALSE(d.b_modifica_item->Enabled());
        EXPECT_TRUE(d.DBEdit17->Enabled());
        EXPECT_EQ(d.Nota()->FieldByName("DESCONTO_VALOR")->AsFloat(), 0);
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_SERVICO"), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO"), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIS.TRIBUTACAO_SAIDA"), 0);
    // Without priced lines the products value typed last stays; the discount goes.
    EXPECT_EQ(rows("SELECT DESCONTO_VALOR, TOTAL_PRODUTOS, VALOR_TOTAL FROM NORIX_MAT.NOTA_SAIDA "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = 2001"),
              (QList<QVariantList>{{0, 400, 400}}));
}

// What the situations free: a reduction only where the ICMS situation allows one, no ICMS on an
// exempt situation, no IPI at rate zero.
TEST_F(Itens, TheSituationsDecideTheTaxFields)
{
    // One line goes through three ICMS situations and two IPI situations. Each change has to do
    // two things: lock the fields that no longer apply and clear the amounts already in them, so
    // that no tax is left behind in a locked field.
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // The weight of 10 at a price of 10 makes a value of 100, so percentages and amounts
            // read alike in the checks below.
            digitaProduto(e, "20", "1", "10", "10");
            db::TDataSet* l = d.Q_Item_Servico;
            // The rule's "000" is taxed without a reduction: the rate can be typed and the
            // reduction cannot. "020" taxes too but has a reduction type, which is what opens
            // DBEdit10.
            EXPECT_TRUE(e.DBEdit6->Enabled());
            EXPECT_FALSE(e.DBEdit10->Enabled());
            gui::typeAndLeave(*e.DBEdit25, "020");
            EXPECT_TRUE(e.DBEdit10->Enabled());
            gui::typeAndLeave(*e.DBEdit10, "50");
            EXPECT_EQ(l->FieldByName("BASE_CALCULO_ICMS")->AsFloat(), 50);   // the IPI stays out of this group's base
            // "040" is exempt. The rate of 12 and the reduction of 50 typed under the earlier
            // situations must both fall to 0 along with the tax.
            gui::typeAndLeave(*e.DBEdit25, "040");
            EXPECT_FALSE(e.DBEdit6->Enabled());
            EXPECT_EQ(l->FieldByName("ICMS")->AsFloat(), 0);
            EXPECT_EQ(l->FieldByName("REDUCAO_BASE_ICMS")->AsFloat(), 0);
            EXPECT_EQ(l->FieldByName("VALOR_ICMS_NFE")->AsFloat(), 0);
            e.PageControlImpostos->SetActivePage(e.TabSheet1);
            // The IPI is untouched by the ICMS changes: 10 % of 100 is still 10 before its own
            // situation is changed.
            EXPECT_EQ(l->FieldByName("IPI_VALOR")->AsFloat(), 10);
            // "51" counts as taxed, but at rate zero. The rate is locked and emptied all the same,
            // so the flag for the zero rate decides here and not the kind of taxation alone.
            gui::typeAndLeave(*e.DBEdit18, "51");
            EXPECT_FALSE(e.DBEdit1->Enabled());
            EXPECT_EQ(l->FieldByName("IPI")->AsFloat(), 0);
            EXPECT_EQ(l->FieldByName("IPI_VALOR")->AsFloat(), 0);
            gui::savePicture(e, notatest::foto(QStringLiteral("item_ipi.png")));
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*e.B_Sair);
        });
    });
}

// Tax lines typed by hand: the kinds' fields, the tax from base and rate, the refused tax types,
// and a stored line of another kind shown as it was stored.
TEST_F(Itens, TaxLinesTypedByHand)
{
    // Goes through one tax line from its first refusal to its save, then shows that regeneration
    // spares it, and last turns it into a stored line of kind 5 to see it opened without being
    // recalculated. Each later part uses the row the first part left.
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet4);
        ASSERT_TRUE(d.B_Adiciona_Trib->Enabled());
        bool aberto = false;
        user.onModal("TF_Nota_Avulsa_Detalhe_Tributacao", [&](ui::TForm& f) {
            aberto = true;
            auto& t = static_cast<TF_Nota_Avulsa_Detalhe_Tributacao&>(f);
            // No nature typed yet: refused with its message, the line stays open.
            user.expectMessage("Natureza de Operação inexistente !").withType(ui::mtError);
            // Saving the untouched new line comes first, while the nature is still empty.
            gui::click(*t.B_Grava);
            user.verify();
            EXPECT_FALSE(t.ModalEnded());
            // The nature's name is stored as "Venda de mercadoria"; this window shows it in
            // capitals.
            gui::typeAndLeave(*t.DBEdit1, "5102");
            EXPECT_EQ(t.DBText1->Caption(), "VENDA DE MERCADORIA");
            // Type 11 exists in the table and belongs to the country, yet its name stays blank
            // here because it may not be entered by hand. The save further down refuses it with
            // its own message.
            gui::typeAndLeave(*t.DBEdit3, "11");
            EXPECT_EQ(t.DBText3->Caption(), "");
            gui::typeAndLeave(*t.DBEdit4, "100,5");
            gui::typeAndLeave(*t.DBEdit5, "12");
            EXPECT_EQ(d.Q_Tributacao->FieldByName("IMPOSTO_DEBITADO")->AsFloat(), 12.06);
            // 100 % of 0.125 is an exact tie and gives 0.12, so the tax line rounds halves to the
            // even digit. Truncar or the server's currency rounding would give 0.13.
            gui::typeAndLeave(*t.DBEdit4, "0,125");
            gui::typeAndLeave(*t.DBEdit5, "100");
            EXPECT_EQ(d.Q_Tributacao->FieldByName("IMPOSTO_DEBITADO")->AsFloat(), 0.12);
            user.expectMessage("Tipo imposto inválido, não é permitido cadastrar manualmente o imposto informado!");
            gui::click(*t.B_Grava);
            EXPECT_FALSE(t.ModalEnded());
            gui::typeAndLeave(*t.DBEdit3, "8");
            EXPECT_EQ(t.DBText3->Caption(), "FUNRURAL");
            EXPECT_FALSE(t.AdrockDBRadioGroup2->Buttons(3)->Enabled());
            // Index 1 is stored as kind 2, the exempt one. The amount field changes its meaning
            // with its caption, the rate is locked, and the tax worked out before goes to 0.
            t.AdrockDBRadioGroup2->SetItemIndex(1);
            EXPECT_EQ(t.Label4->Caption(), "Valor Isentas");
            EXPECT_FALSE(t.DBEdit5->Enabled());
            EXPECT_EQ(d.Q_Tributacao->FieldByName("IMPOSTO_DEBITADO")->AsFloat(), 0);
            gui::typeAndLeave(*t.DBEdit4, "40");
            gui::savePicture(t, notatest::foto(QStringLiteral("tributacao_manual.png")));
            gui::click(*t.B_Grava);
            EXPECT_TRUE(t.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.B_Adiciona_Trib);
        EXPECT_TRUE(aberto);
        user.verify();
    });
    // The empty ORIGEM is what marks a line as typed by hand; generated lines carry "A".
    // Regeneration goes by this mark.
    EXPECT_EQ(rows("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
                   "IMPOSTO_DEBITADO, ORIGEM FROM NORIX_FIS.TRIBUTACAO_SAIDA"),
              (QList<QVariantList>{{5102, 8, 2, 40, 0, 0, QVariant()}}));

    // The line typed by hand outlives a regeneration of the generated ones.
    exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, "
         "CODIGO_NATUREZA_OPERACAO, VALOR_TOTAL, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE) "
         "VALUES (1, 2001, 5102, 100, 100, 12, 12)");
    commit();
    // The invoice already has a tax line, so the reprocess button works without asking. It adds
    // the ICMS row for the item inserted above and leaves the FUNRURAL row with its empty ORIGEM
    // in place.
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet4);
        gui::click(*d.b_ReprocessaTributacao);
    });
    EXPECT_EQ(rows("SELECT CODIGO_TIPO_IMPOSTO, ORIGEM FROM NORIX_FIS.TRIBUTACAO_SAIDA ORDER BY CODIGO_TIPO_IMPOSTO"),
              (QList<QVariantList>{{1, "A"}, {8, QVariant()}}));
    // Takes the generated row away again, so that the update below, which has no WHERE clause,
    // changes the one typed line alone.
    exec("DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE ORIGEM = 'A'");
    commit();

    // A stored substitution line keeps its rate and tax when it is opened and saved unchanged.
    exec("UPDATE NORIX_FIS.TRIBUTACAO_SAIDA SET CODIGO_TIPO_IMPOSTO = 1, CODIGO_TIPO_TRIBUTACAO = 5, ALIQUOTA = 18, "
         "IMPOSTO_DEBITADO = 7.2");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet4);
        user.onModal("TF_Nota_Avulsa_Detalhe_Tributacao", [&](ui::TForm& f) {
            auto& t = static_cast<TF_Nota_Avulsa_Detalhe_Tributacao&>(f);
            // The rate is checked with the window just opened. Had showing the line run the same
            // reset as choosing a kind by hand, the 18 would already be gone. The stored 7.2 is 18
            // % of the base of 40.
            EXPECT_EQ(d.Q_Tributacao->FieldByName("ALIQUOTA")->AsFloat(), 18);
            EXPECT_EQ(t.Label4->Caption(), "Base Cálculo");
            gui::click(*t.B_Sair);
            return ui::mrNone;
        });
        gui::click(*d.B_Modifica_Trib);
    });
    EXPECT_EQ(rows("SELECT ALIQUOTA, IMPOSTO_DEBITADO FROM NORIX_FIS.TRIBUTACAO_SAIDA"), (QList<QVariantList>{{18, 7.2}}));
}

// Without NF-e and without tax lines, the first regeneration asks; the reprocess button makes them.
TEST_F(Itens, ReprocessAsksBeforeTheFirstTaxLines)
{
    // The item is written by SQL and not through the editor, which would have offered to generate
    // the tax lines itself. This leaves an invoice with a line and no tax lines, the state the
    // question is about.
    exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, "
         "CODIGO_NATUREZA_OPERACAO, VALOR_TOTAL, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE) "
         "VALUES (1, 2001, 5102, 100, 100, 12, 12)");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet4);
        ASSERT_TRUE(d.b_ReprocessaTributacao->Visible());
        user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrNo);
        // A no must leave the list empty, and the same button must ask again afterwards. The
        // second click with a yes then generates the one ICMS line.
        gui::click(*d.b_ReprocessaTributacao);
        EXPECT_TRUE(d.Q_Tributacao->IsEmpty());
        user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
        gui::click(*d.b_ReprocessaTributacao);
        user.verify();
        EXPECT_EQ(d.Q_Tributacao->RecordCount(), 1);
    });
    // The generated row takes the base and the tax as the line stores them, 100 and 12, and is
    // marked "A".
    EXPECT_EQ(rows("SELECT CODIGO_TIPO_IMPOSTO, BASE_CALCULO, IMPOSTO_DEBITADO, ORIGEM FROM NORIX_FIS.TRIBUTACAO_SAIDA"),
              (QList<QVariantList>{{1, 100, 12, "A"}}));
}

// The currency rounding is the server's: halves away from zero, whole units only for a company of
// country 5860 invoicing in the national currency.
TEST_F(Itens, CurrencyRoundingOnTheServer)
{
    // The number of decimals from CasasMoeda feeds the rounding: 0 places make 1234.5 into 1235, 2
    // places leave it as it is.
    EXPECT_EQ(ArredondaMoeda(1234.5, CasasMoeda(5860, 1, 1)), 1235);
    EXPECT_EQ(ArredondaMoeda(1234.5, CasasMoeda(5860, 2, 1)), 1234.5);
    EXPECT_EQ(ArredondaMoeda(1234.5, CasasMoeda(1058, 1, 1)), 1234.5);
    EXPECT_EQ(ArredondaMoeda(0.125, 2), 0.13);
    // The negative half goes to -0.13 and not to -0.12, so the rounding is symmetric around zero.
    // The pure test of Valor_Total relies on the same rule in its local rounding function.
    EXPECT_EQ(ArredondaMoeda(-0.125, 2), -0.13);
}

// A protected invoice opens nothing from its lines, not even by a double click.
TEST_F(Itens, AClosedInvoiceOpensNoLine)
{
    // The line is put in by SQL before the invoice is closed, so there is something a double click
    // could open.
    exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, VALOR_TOTAL) "
         "VALUES (1, 2001, 100)");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        // The list takes in the button for tax lines from the other tab, since the closed
        // situation has to protect both grids.
        for (ui::TSpeedButton* b : {d.b_add_item, d.b_modifica_item, d.b_exclui_item, d.B_Adiciona_Trib})
            EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
        // Calls the grid's handler directly. A disabled button does not guard this path, so the
        // handler needs its own check of the invoice's situation.
        d.DBGrid1->OnDblClick(d.DBGrid1);
    });
    // Looks through all the windows shown: a modal one of any class but the detail means that a
    // closed invoice let an editor open.
    for (const auto& s : user.history())
        EXPECT_FALSE(s.modalWindow && s.className != QLatin1String("TF_Nota_Avulsa_Detalhe")) << s.className.toStdString();
}

// A transfer of assets: the line's warehouse, its goods written at once, the write-off type a
// transfer allows and the receiving location, read back once the windows are closed.
TEST_F(Itens, TheGoodsOfAnAssetTransfer)
{
    // Category 27 is the one set up as an asset transfer. It is what brings up the asset tabs and
    // limits the write-off types to those of class "T".
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 27 WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // If this tab were missing, the steps below would have nothing to act on, so the check
            // ends the handler here instead of just being noted.
            ASSERT_TRUE(e.tsPatrimonio->TabVisible());
            EXPECT_TRUE(e.tsBaixa->TabVisible());
            EXPECT_TRUE(e.tsLocalizacao->TabVisible());
            digitaProduto(e, "10", "1", "", "5000");
            tributos(e, "53", "07");
            user.expectMessage("Almoxarifado não localizado ou inativo!\nVerifique se o código foi digitado corretamente.")
                .withCaption(" Atenção ");
            // Warehouse 2 does not exist. After the message the field is emptied, so the wrong
            // code cannot be saved by ignoring the message. Warehouse 1 is then accepted and shown
            // by name.
            gui::typeAndLeave(*e.edtAlmoxarifado, "2");
            EXPECT_TRUE(d.Q_Item_Servico->FieldByName("CODIGO_ALMOXARIFADO")->IsNull());
            gui::typeAndLeave(*e.edtAlmoxarifado, "1");
            EXPECT_EQ(e.txtAlmoxarifadoEstoque->Caption(), "Central");
            e.PageControl1->SetActivePage(e.tsPatrimonio);
            e.PageControlPatrimonio->SetActivePage(e.tsBaixa);
            // Write-off type 1 exists but is classed as a sale, so no name appears for it. Type 2
            // is classed as a transfer and is found. The lookup filters by the class as well as by
            // the code.
            gui::typeAndLeave(*e.DBEdit26, "1");
            EXPECT_EQ(e.DBText1->Caption(), "");   // not a transfer type
            gui::typeAndLeave(*e.DBEdit26, "2");
            EXPECT_EQ(e.DBText1->Caption(), "Transferência entre filiais");
            e.PageControlPatrimonio->SetActivePage(e.tsLocalizacao);
            // The cost object is typed before the location is searched. Location 3 belongs to cost
            // object 5, and both codes are stored on the line.
            gui::typeAndLeave(*e.DBEdit27, "5");
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                // The search window is a global object, so the handler reaches its query directly.
                // Locate must find the row, since the mrOk below returns whichever row is current.
                EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Código"), 3));
                return ui::mrOk;
            });
            gui::click(*e.SpeedButton3);
            EXPECT_EQ(e.DBText11->Caption(), "Galpão 2");
            // A good: the line is saved first, the good written at once; one good per unit.
            e.PageControlPatrimonio->SetActivePage(e.tbBens);
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("ID"), 71));
                return ui::mrOk;
            });
            // One click leads first to the question about tax lines, because a good needs a stored
            // line to hang on, and then to the search for the good. Both have to be queued before
            // it.
            gui::click(*e.B_AdicionaAdiantamento);
            EXPECT_EQ(e.Q_Bens->RecordCount(), 1);
            // The line's quantity is 1 and it already has one good, so a second is refused before
            // any search opens.
            user.expectMessage("A quantidade de bens não pode ser maior que a quantidade total de itens!");
            gui::click(*e.B_AdicionaAdiantamento);
            user.verify();
            gui::savePicture(e, notatest::foto(QStringLiteral("item_patrimonio.png")));
            // The line was already stored when the good was added, and the tax lines were
            // generated then. This save writes the rest of the line without another question.
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT CODIGO_ALMOXARIFADO, ID_TIPO_BAIXA_BEM, CODIGO_OBJETO_CUSTO_BEM, ID_LOCAL_BEM "
                   "FROM NORIX_MAT.ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{1, 2, 5, 3}}));
    // Joining through the line's key proves that the good hangs on the stored line, not merely
    // that a row for good 71 exists.
    EXPECT_EQ(rows("SELECT B.ID_BEM FROM NORIX_MAT.ITEM_NOTA_SERVICO_BEM B JOIN NORIX_MAT.ITEM_NOTA_SERVICO I "
                   "ON I.SEQUENCIAL_ITEM_NOTA_SERVICO = B.SEQUENCIAL_ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{71}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// An export sale's line and the documents its goods came from: an incoming invoice received for
// export and a remittance that formed the batch, each written as its window saves; the line is
// held until they add up to its quantity.
class ItensExportacao : public Itens {
protected:
    // Adds what an export line may refer to, on top of the item tables of Itens. Category 14 is
    // allowed both kinds of reference, goods received for export and goods sent to form a batch.
    void preenche() override
    {
        Itens::preenche();
        // The balances come from these rows. Invoice 300 brought in 10 and nothing has used them.
        // Invoice 301 brought in 2, and order item 81 has taken the same 2, leaving 0. On the
        // other side, nature 5501 is flagged as a batch remittance, and NF-e 3500 carries 8 units
        // under it.
        for (const char* sql : {
                 "UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET VENDA_EXPORTACAO_INDIRETA = 1, VENDA_EXPORTACAO_LOTE = 1 "
                 "WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 14",
                 "INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
                 "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) VALUES (7, 5102, 4, 14, '040', 0, 0)",
                 "INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA, "
                 "REMESSA_FORMACAO_LOTE) VALUES (5501, 'Remessa para formação de lote', 'S', 'DE', 1)",
                 "INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (40, 'Indústria Fornecedora')",
                 // Incoming invoice 300: 10 received for export. Invoice 301: its 2 went to an order.
                 "INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, ESPECIE, SERIE) VALUES (3000, 'A', 'NFE', '1')",
                 "INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, ESPECIE, SERIE) VALUES (3001, 'A', 'NFE', '1')",
                 "INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
                 "CODIGO_FORNECEDOR, DATA_ENTRADA, ID_NOTA_FISCAL) VALUES (300, 1, 7001, '1', 40, DATE '2026-11-02', 3000)",
                 "INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
                 "CODIGO_FORNECEDOR, DATA_ENTRADA, ID_NOTA_FISCAL) VALUES (301, 1, 7002, '1', 40, DATE '2026-11-03', 3001)",
                 "INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                 "QUANTIDADE, CODIGO_UNIDADE_MEDIDA, CODIGO_NATUREZA_OPERACAO) VALUES (1, 300, 500, 10, 'UN', 1501)",
                 "INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                 "QUANTIDADE, CODIGO_UNIDADE_MEDIDA, CODIGO_NATUREZA_OPERACAO) VALUES (2, 301, 500, 2, 'UN', 2501)",
                 "INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, SITUACAO) VALUES (80, 'A')",
                 "INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, QUANTIDADE) VALUES (81, 80, 2)",
                 "INSERT INTO NORIX_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, "
                 "QUANTIDADE_EXPORTADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) VALUES (1, 81, 2, 301, 500)",
                 // Remittance invoice 2500 sent 8 to form the batch, under an authorised NF-e.
                 "INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, ESPECIE, SERIE, NUMERO_DOCUMENTO, NOME_DEST, "
                 "DATA_EMISSAO) VALUES (3500, 'A', 'NFE', '1', 1500, 'Trading Exportadora', DATE '2026-11-10')",
                 "INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, SEQUENCIAL_PRODUTO, CFOP, "
                 "UNIDADE, QUANTIDADE) VALUES (1, 3500, 1, 1, '5501', 'UN', 8)",
             })
            exec(QString::fromUtf8(sql));
    }
    // Runs after the parent has made invoice 2001, because it moves that invoice to the export
    // category. The remittance 2500 has to exist as an emitted invoice with its NF-e and its line
    // before it can be referenced.
    void SetUp() override
    {
        Itens::SetUp();
        nota(2500, QStringLiteral("ID_NOTA_FISCAL = 3500, NOTA_SAIDA = 1500, DATA_EMISSAO = DATE '2026-11-10', "
                                  "SITUACAO = 'I'"));
        // The remittance line has the same product, material and quantity of 8 as the NF-e item,
        // so invoice and NF-e agree on what was sent.
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, TIPO, "
             "CODIGO_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, QUANTIDADE) VALUES (900, 2500, 'P', '10', 500, 'UN', 8)");
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 14, SEQUENCIAL_PORTO = 1 "
             "WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
        commit();
    }
    // Opens a reference window through `botao`; `age` types in it.
    void referencia(ui::TSpeedButton* botao, const QString& janela, const std::function<void(TF_DetailGrid5&)>& age)
    {
        // The same guard as in editaItem: without it, a reference window that did not open would
        // skip its checks unnoticed. The window's class name is a parameter because two different
        // windows share the base class; each caller casts to its own.
        bool aberta = false;
        user.onModal(janela, [&](ui::TForm& f) {
            aberta = true;
            age(static_cast<TF_DetailGrid5&>(f));
            return ui::mrNone;
        });
        gui::click(*botao);
        EXPECT_TRUE(aberta);
    }
};

TEST_F(ItensExportacao, TheReferencesMustAddUpToTheLine)
{
    // The quantity of the line is fixed in the text at 5, and the quantity referenced so far is
    // filled in by each use: 0 at first, then 3 after the incoming invoice.
    const QString menor = QStringLiteral("Atenção! Na aba exportação, a quantidade informada que será exportada está menor "
                                         "que a quantidade do item da Nota! Quantidade exportada:%1, Quantidade do item:5.  "
                                         "Por Favor verifique!");
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // Category 14 allows both reference kinds, so both pages must be there. The last test
            // of this class switches the two flags off and expects the opposite.
            ASSERT_TRUE(e.TabSheetExport->TabVisible());
            EXPECT_TRUE(e.pgExportacao->Visible());
            EXPECT_TRUE(e.tbNotaEntrada->TabVisible());
            EXPECT_TRUE(e.tbNotaSaidaRef->TabVisible());
            digitaProduto(e, "10", "5", "", "50");
            tributos(e, "53", "07");
            e.PageControl1->SetActivePage(e.TabSheetExport);
            gui::typeAndLeave(*e.DBEditdrAWN, "DB-2026/7");
            // Nothing referenced yet: neither saved nor left.
            user.expectMessage(menor.arg(0));
            // 0 of 5 units are referenced, so the save is refused and the editor stays open. The
            // references can then be added from inside it.
            gui::click(*e.B_Grava);
            EXPECT_FALSE(e.ModalEnded());
            user.verify();

            // An incoming invoice: the line is saved first; a fully exported one is refused.
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            referencia(e.btnincluiNEEXP, "TF_Nota_Avulsa_Detalhe_item_exportacao", [&](TF_DetailGrid5& w) {
                auto& r = static_cast<TF_Nota_Avulsa_Detalhe_item_exportacao&>(w);
                user.expectMessage("Atenção, nota não encontrada no sistema ou já foi exportado todo o saldo deste item! "
                                   "Por favor verifique!");
                // Invoice 301 does hold the right material, but its 2 units are used up by the
                // order. It is answered with the same message as an invoice that is not found.
                gui::typeAndLeave(*r.DBEditnota, "301");
                user.verify();
                user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                    EXPECT_EQ(F_PesquisaGlobal->Query->RecordCount(), 1);   // 301 has no balance left
                    EXPECT_EQ(F_PesquisaGlobal->Query->FieldByName("Saldo")->AsFloat(), 10);
                    return ui::mrOk;
                });
                // The search offers the usable balances, so just invoice 300 is listed, with its
                // 10 units. Choosing it fills in the number and the supplier from its records.
                gui::click(*r.btnNE);
                EXPECT_EQ(r.DBTextnfe->Caption(), "7001");
                EXPECT_EQ(r.DBTextForn->Caption(), "40 - Indústria Fornecedora");
                // 3 units are within the balance of 10. The save is still refused until the export
                // registration number is typed, so the quantity alone is not enough.
                gui::typeAndLeave(*r.DBEditqtd, "3");
                user.expectMessage("Atenção! É obrigatório informar o Número Registro de Exportação (R.E.)! Por favor "
                                   "verifique!");
                gui::click(*r.B_Grava);
                EXPECT_FALSE(r.ModalEnded());
                user.verify();
                gui::typeAndLeave(*r.DBEditRE, "RE-0001");
                gui::savePicture(r, notatest::foto(QStringLiteral("item_exportacao_entrada.png")));
                gui::click(*r.B_Grava);
                EXPECT_TRUE(r.ModalEnded());
            });
            EXPECT_EQ(e.Q_ItemExportacao->RecordCount(), 1);
            EXPECT_EQ(e.lblTotalExportadoEntrada->Caption(), " 3,000");
            user.expectMessage(menor.arg(3));
            // The reference is already written, yet the line is still held back: 3 of 5 units are
            // covered, and the message now states the 3.
            gui::click(*e.B_Grava);
            user.verify();

            // The batch remittance: no more than its balance.
            e.pgExportacao->ClickTab(e.tbNotaSaidaRef);
            referencia(e.btnAddNFRemessaLote, "TF_NotaAvulsaDetalheItemExportacaoRemessa", [&](TF_DetailGrid5& w) {
                auto& r = static_cast<TF_NotaAvulsaDetalheItemExportacaoRemessa&>(w);
                gui::typeAndLeave(*r.DBEditnota, "2500");
                EXPECT_EQ(r.DBTextForn->Caption(), "Trading Exportadora");
                EXPECT_EQ(r.DBTextnfe->Caption(), "1500");
                gui::typeAndLeave(*r.DBEditRE, "RE-0002");
                // The remittance sent 8 units, so 9 is one more than its balance. The window stays
                // open, and the quantity can be mended to the 2 that are missing from the line.
                gui::typeAndLeave(*r.DBEditqtd, "9");
                user.expectMessage("Atenção! A quantidade exportada não poderá ser maior que a quantidade disponível no lote! "
                                   "Por favor verifique!");
                gui::click(*r.B_Grava);
                EXPECT_FALSE(r.ModalEnded());
                user.verify();
                gui::typeAndLeave(*r.DBEditqtd, "2");
                gui::savePicture(r, notatest::foto(QStringLiteral("item_exportacao_remessa.png")));
                gui::click(*r.B_Grava);
                EXPECT_TRUE(r.ModalEnded());
            });
            ASSERT_EQ(e.Q_ItemExportacaoSaida->RecordCount(), 1);
            // Read back, the balance leaves the reference itself out.
            EXPECT_EQ(e.Q_ItemExportacaoSaida->FieldByName("QUANTIDADE_LOTE")->AsFloat(), 8);
            gui::savePicture(e, notatest::foto(QStringLiteral("item_exportacao.png")));
            // 3 from the incoming invoice and 2 from the remittance make the line's 5, so the same
            // button that refused twice now closes the editor.
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    // Each reference fills one of the two document columns and leaves the other empty. The
    // drawback number is stored on the line and so appears the same on both rows.
    EXPECT_EQ(rows("SELECT X.SEQUENCIAL_NOTA_ENTRADA, X.SEQUENCIAL_NOTA_SAIDA, X.CODIGO_MATERIAL, X.QUANTIDADE_EXPORTADA, "
                   "X.NUMERO_RE, I.NUMERO_DRAWNBACK FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO X JOIN NORIX_MAT.ITEM_NOTA_SERVICO I "
                   "ON I.SEQUENCIAL_ITEM_NOTA_SERVICO = X.SEQUENCIAL_ITEM_NOTA_SERVICO ORDER BY X.ID_ITEM_NOTA_EXPORTACAO"),
              (QList<QVariantList>{{300, QVariant(), 500, 3, "RE-0001", "DB-2026/7"},
                                   {QVariant(), 2500, 500, 2, "RE-0002", "DB-2026/7"}}));
    // The server's balance now counts the new reference: 8 sent less 2 exported leaves 6. The
    // dataset above showed 8 for the same remittance because it leaves out the reference being
    // shown.
    EXPECT_EQ(value("SELECT NORIX_MAT.PKG_NOTA_SAIDA.SALDO_PRODUTO_NS_EXP_LOTE(2500, 500, 0) FROM DUAL"), 6);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// An export category with neither kind of reference shows the drawback only and holds nothing.
TEST_F(ItensExportacao, WithoutReferenceKindsOnlyTheDrawbackShows)
{
    // Turns both flags off for all the categories, so category 14 is still an export category but
    // has no kind of reference left.
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET VENDA_EXPORTACAO_INDIRETA = 0, VENDA_EXPORTACAO_LOTE = 0");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            ASSERT_TRUE(e.TabSheetExport->TabVisible());
            EXPECT_FALSE(e.pgExportacao->Visible());
            digitaProduto(e, "10", "5", "", "50");
            tributos(e, "53", "07");
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            // The quantity of 5 has no reference at all and the save goes through. The check that
            // the references add up applies just where the category asks for references.
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = 2001"), 1);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The DIFAL on the Part's examples: the single base of a consumer who pays no ICMS, with and
// without a destination reduction and with a shared difference; the double base and the refusal of
// a taxpaying final consumer by the group's setting; the gate on the rates.
TEST(ImpostosItem, Difal)
{
    // The row order is inputs first (line rate, base, tax, total, destination rate, reduction,
    // share, poverty rate), then the destination base, both shares and the poverty value.
    // `resultado` is the form really used, and `avisa` is the return value that asks for a
    // warning.
    struct Caso {
        const char* nome;
        Entidade entidade;
        QString forma;
        double icms, baseIcms, valorIcms, total, interna, reducao, partilha, pobreza;
        double base, destino, remetente, valorPobreza;
        QString resultado;
        bool avisa;
    };
    // The three customers differ in whether they pay ICMS and whether they are the final consumer.
    // A consumer who pays no ICMS gets the single base whatever form the group sets; a taxpayer is
    // calculated just when it is also the final consumer.
    const Entidade naoContribuinte{9, true, false};
    const Entidade contribuinteFinal{1, false, true};
    const Entidade contribuinte{1, false, false};
    // Single base: 1000 x (18 - 12) % is 60, and 2 % for the poverty fund is 20. With a 10 %
    // reduction the base is 900: 162 less the 120 already charged gives 42, and the fund gets 18.
    // A share of 60 % splits the 60 into 36 and 24; a share of 0 counts as missing and gives all
    // 60 to the destination. The double base is (1000 - 120) / (1 - 0.18 - 0.02) = 1100.
    const Caso casos[] = {
        {"single base", naoContribuinte, "N", 12, 1000, 120, 1000, 18, 0, 100, 2, 1000, 60, 0, 20, "U", false},
        {"single base, 10 % reduction", naoContribuinte, "N", 12, 1000, 120, 1000, 18, 10, 100, 2, 900, 42, 0, 18, "U", false},
        {"single base shared", naoContribuinte, "N", 12, 1000, 120, 1000, 18, 0, 60, 0, 1000, 36, 24, 0, "U", false},
        {"share missing is 100 %", naoContribuinte, "N", 12, 1000, 120, 1000, 18, 0, 0, 0, 1000, 60, 0, 0, "U", false},
        {"taxpaying final consumer, double", contribuinteFinal, "D", 12, 1000, 120, 1000, 18, 0, 100, 2, 1100, 80, 0, 20, "D",
         false},
        {"taxpaying final consumer, single", contribuinteFinal, "U", 12, 1000, 120, 1000, 18, 0, 100, 2, 1000, 60, 0, 20, "U",
         false},
        {"taxpaying final consumer refused", contribuinteFinal, "N", 12, 1000, 120, 1000, 18, 0, 100, 2, 0, 0, 0, 0, "N", true},
        {"taxpayer, not final", contribuinte, "D", 12, 1000, 120, 1000, 18, 0, 100, 2, 0, 0, 0, 0, "N", false},
        {"no ICMS rate", naoContribuinte, "U", 0, 1000, 0, 1000, 18, 0, 100, 2, 0, 0, 0, 0, "N", false},
        {"no destination rate", naoContribuinte, "U", 12, 1000, 120, 1000, 0, 0, 100, 2, 0, 0, 0, 0, "N", false},
        {"nothing due", naoContribuinte, "U", 18, 1000, 180, 1000, 18, 0, 100, 0, 1000, 0, 0, 0, "N", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Difal d;
        d.icms = c.icms;
        d.baseIcms = c.baseIcms;
        d.valorIcms = c.valorIcms;
        d.valorTotal = c.total;
        d.aliquotaInterna = c.interna;
        d.reducaoDestino = c.reducao;
        d.partilha = c.partilha;
        d.percentualPobreza = c.pobreza;
        // The warning is returned in one case, a taxpaying final consumer whose group is set to
        // "N". The other empty results, such as a missing rate, come back without it.
        EXPECT_EQ(CalculaDifal(d, c.entidade, c.forma), c.avisa);
        EXPECT_NEAR(d.baseDestino, c.base, 1e-9);
        EXPECT_NEAR(d.valorDestino, c.destino, 1e-9);
        EXPECT_NEAR(d.valorRemetente, c.remetente, 1e-9);
        EXPECT_NEAR(d.valorPobreza, c.valorPobreza, 1e-9);
        // The form falls back to "N" when nothing is calculated and also when the difference is 0,
        // as with 18 % on both sides, even though the base of 1000 is filled in there.
        EXPECT_EQ(d.forma, c.resultado);
    }
    // Destination and poverty rates of 100 % or more gross up by the destination rate alone.
    Difal alto;
    // 96 % and 5 % together are above 100 %, which would make the divisor of the double base
    // negative. The poverty rate is then left out, so the divisor is 0.04 and the base is 880 /
    // 0.04.
    alto.icms = 12;
    alto.valorIcms = 120;
    alto.valorTotal = 1000;
    alto.aliquotaInterna = 96;
    alto.percentualPobreza = 5;
    CalculaDifal(alto, contribuinteFinal, QStringLiteral("D"));
    EXPECT_NEAR(alto.baseDestino, 22000, 1e-9);   // 880 / (1 - 0.96)
    // The indicator is 1 with a state registration number and 2 for "ISENTO", found in spite of
    // the blanks around it. Abroad ("EX"), a customer marked as paying no ICMS, or one without a
    // person type gives 9, even though a registration number is there.
    EXPECT_EQ(IndicadorEntidade(false, "PR", "J", "9012345678"), 1);
    EXPECT_EQ(IndicadorEntidade(false, "PR", "F", " ISENTO "), 2);
    EXPECT_EQ(IndicadorEntidade(false, "EX", "J", "9012345678"), 9);
    EXPECT_EQ(IndicadorEntidade(true, "PR", "J", "9012345678"), 9);
    EXPECT_EQ(IndicadorEntidade(false, "PR", "", "9012345678"), 9);
    // The natures outside the state and abroad may carry the DIFAL; the one inside the state may
    // not. The item editor shows its DIFAL page for 6102 and hides it for 5102 in the same way.
    EXPECT_TRUE(NaturezaComDifal("6108"));
    EXPECT_TRUE(NaturezaComDifal("7101"));
    EXPECT_FALSE(NaturezaComDifal("5102"));
}

// The monophasic fuel ICMS by CST, on the Part's examples, and the taxable quantity.
TEST(ImpostosItem, MonophasicFuel)
{
    // After the CST, the parameters and the quantity, the results come in three groups: the line's
    // own ICMS, the part to be withheld ("Reten"), the part withheld before ("Ret"), and last the
    // operation and deferred values.
    struct Caso {
        const char* nome;
        QString cst;
        ParametrosMonofasico p;
        double q;
        double icms, base, valor, qbcReten, vReten, qbcRet, vRet, op, dif;
    };
    ParametrosMonofasico adRem;
    adRem.adRem = 1.1959;
    // With a blend of 12, 12 % of the 1000 units, 120, go to the withheld quantity and 880 stay in
    // the own base. The tax is 880 x 1.2 = 1056.
    ParametrosMonofasico mistura;
    mistura.adRem = 1.2;
    mistura.indiceMistura = 12;
    ParametrosMonofasico destino = mistura;
    destino.destino = 50;
    destino.anp = QStringLiteral("420105001");
    // The same destination share written as 0.5 instead of 50. Both rows must end in the same
    // amounts, which they do because small shares are read as fractions.
    ParametrosMonofasico fracao = destino;
    fracao.destino = 0.5;
    ParametrosMonofasico diferido;
    diferido.adRem = 1;
    diferido.diferido = 40;
    ParametrosMonofasico retido;
    retido.adRem = 1;
    retido.adRemRetido = 0.9;
    // With a destination share of 50 %, the withheld rate is 1.2 x 0.5 = 0.6, so 120 units give
    // 72, and half of that is the expected 36. In the deferred case the operation is 1000 and 40 %
    // of it, 400, is put off, leaving a tax of 600. The case withheld before has no own tax: 1000
    // x 0.9 = 900 goes to the "Ret" fields alone.
    const Caso casos[] = {
        {"02", "002", adRem, 1000, 1.1959, 1000, 1195.90, 0, 0, 0, 0, 0, 0},
        {"15 with a blend", "015", mistura, 1000, 1.2, 880, 1056, 120, 0, 0, 0, 0, 0},
        // 50 % of the ad rem withheld, and of the value again for these fuels.
        {"15 to a destination", "015", destino, 1000, 1.2, 880, 1056, 120, 36, 0, 0, 0, 0},
        {"15 to a fraction", "015", fracao, 1000, 1.2, 880, 1056, 120, 36, 0, 0, 0, 0},   // a share up to 2 is a fraction
        {"53 deferred", "053", diferido, 1000, 1, 1000, 600, 0, 0, 0, 0, 1000, 400},
        {"61 withheld before", "061", retido, 1000, 0, 0, 0, 0, 0, 1000, 900, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Monofasico m;
        // Loading comes before calculating: the first call puts the rates that fit the CST into
        // the record, and the second multiplies what it finds there by the quantity.
        CarregaParametrosMonofasico(m, c.cst, true, c.p);
        CalculaICMSMonofasico(m, c.cst, c.q);
        EXPECT_NEAR(m.icms, c.icms, 1e-9);
        EXPECT_NEAR(m.baseIcms, c.base, 1e-9);
        EXPECT_NEAR(m.valorIcms, c.valor, 1e-9);
        EXPECT_NEAR(m.qbcMonoReten, c.qbcReten, 1e-9);
        EXPECT_NEAR(m.vIcmsMonoReten, c.vReten, 1e-9);
        EXPECT_NEAR(m.qbcMonoRet, c.qbcRet, 1e-9);
        EXPECT_NEAR(m.vIcmsMonoRet, c.vRet, 1e-9);
        EXPECT_NEAR(m.vIcmsMonoOp, c.op, 1e-9);
        EXPECT_NEAR(m.vIcmsMonoDif, c.dif, 1e-9);
    }
    // Another CST clears what a monophasic one left.
    Monofasico m;
    CarregaParametrosMonofasico(m, QStringLiteral("015"), true, destino);
    m.motRedAdRem = 1;
    // The same record goes from a monophasic CST to an ordinary one with the old parameters still
    // passed in. The rates must be cleared because the CST no longer uses them, and the reduction
    // reason returns to 9, the value the fuel line stores further down.
    CarregaParametrosMonofasico(m, QStringLiteral("000"), false, destino);
    EXPECT_EQ(m.adRemReten, 0);
    EXPECT_EQ(m.percentualDestino, 0);
    EXPECT_EQ(m.motRedAdRem, 9);
    // 2500 kg are 2.5 tonnes or 2,500,000 grams, with the units compared regardless of case. Units
    // with no conversion between them give 0, not the unchanged quantity, while equal units or an
    // empty taxable unit return the quantity as it is.
    EXPECT_DOUBLE_EQ(QuantidadeTributavel("kg", "TON", 2500), 2.5);
    EXPECT_DOUBLE_EQ(QuantidadeTributavel("KG", "G", 2500), 2500000);
    EXPECT_DOUBLE_EQ(QuantidadeTributavel("MC", "KG", 2500), 0);
    EXPECT_DOUBLE_EQ(QuantidadeTributavel("L", "L", 1000), 1000);
    EXPECT_DOUBLE_EQ(QuantidadeTributavel("L", "", 1000), 1000);
}

// A DIFAL line to a customer outside the state who pays no ICMS, a fuel line of monophasic ICMS and,
// on an electronic service invoice, a service line with its ISS, each saved and read back.
class ItensImpostos : public Itens {
protected:
    // Prepares the lines that need more than the ordinary tables. Customer 103 in SP pays no ICMS,
    // and the rule for region 3 gets the destination rate of 18 %, so the two together call for
    // the DIFAL.
    void preenche() override
    {
        Itens::preenche();
        // The fuel is product "30" in a group of its own, 8, whose rule gives situation "002" and
        // the rate 1.1959. That rate is an amount per litre and not a percentage. Its
        // classification has the litre as taxable unit, so no conversion is needed.
        for (const char* sql : {
                 "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE, UF, NAO_CONTRIBUINTE_ICMS) "
                 "VALUES (903, 'Consumidor Paulista', 1, 'F', 'SP', 1)",
                 "INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, ID_ENTIDADE) "
                 "VALUES (103, 'Consumidor Paulista', 'SP', 903)",
                 "UPDATE NORIX_VEN.ITEM_GRUPO_ICMS SET ALIQUOTA_INTERNA_DEST_DIFAL = 18 WHERE DESTINO = 3",
                 // A fuel sold by the litre, taxed once in the chain at an ad rem rate.
                 "INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('L', 'Litro')",
                 "INSERT INTO NORIX_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CODIGO_SITUACAO_IPI, "
                 "UNIDADE_TRIBUTAVEL) VALUES (2, '27101259', '53', 'L')",
                 "INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (502, 'Gasolina', 'L')",
                 "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, "
                 "CODIGO_UNIDADE_MEDIDA, ID_GRUPO_ICMS, ID_CLASSIFICACAO_FISCAL, CODIGO_PRODUTO_ANP) "
                 "VALUES (3, '30', 'Gasolina comum', 502, 'L', 8, 2, 320102001)",
                 "INSERT INTO NORIX_VEN.PRODUTO_ORIGEM_COMBUSTIVEL (SEQUENCIAL_PRODUTO, TIPO, TRIBUTACAO_MONOFASICA) "
                 "VALUES (3, 'P', 1)",
                 "INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "CODIGO_TIPO_REDUCAO, TRIBUTACAO_MONOFASICA) VALUES ('002', 'Monofásica própria', 1, 0, 1)",
                 "INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
                 "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) "
                 "VALUES (8, 5102, 4, 10, '002', 1.1959, 0)",
             })
            exec(QString::fromUtf8(sql));
    }
};

// Uses invoice 2001 twice: first for a customer outside the state with the DIFAL, then for the
// usual customer with the fuel. Its rows are cleared in between, so that each read-back sees one
// line.
TEST_F(ItensImpostos, DifalFuelAndServiceLines)
{
    // Customer and state are changed together. The state SP leads to region 3 and so to nature
    // 6102 at 7 %.
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET CODIGO_CLIENTE = 103, UF = 'SP' WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // 10 x 100 makes a base of 1000. The nature 6102 and the customer who pays no ICMS
            // open the DIFAL page, and the fuel panel stays hidden because the product is no fuel.
            digitaProduto(e, "10", "10", "", "100");
            EXPECT_EQ(e.DBEdit15->Text(), "6102");
            ASSERT_TRUE(e.TabDIFAL->TabVisible());
            EXPECT_FALSE(e.Pn_TributacaoMonofasica->Visible());
            tributos(e, "53", "07");
            e.PageControlImpostos->ClickTab(e.TabDIFAL);
            gui::typeAndLeave(*e.Db_PercentualCombatePobreza1, "2");
            gui::click(*e.btnCalculoDifal1);
            // The difference between 18 % and 7 % on 1000 is 110. The poverty fund's 2 % is a
            // separate amount of 20 and is not part of this field.
            EXPECT_EQ(e.Db_ValorICMSTermino1->Text(), "110,00");
            gui::savePicture(e, notatest::foto(QStringLiteral("item_difal.png")));
            // Computed values are asked before they are replaced.
            user.expectMessage("Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados.").answer(ui::mrNo);
            gui::typeAndLeave(*e.Db_PercentualPartilha1, "60");
            gui::click(*e.btnCalculoDifal1);
            // With a share of 60 % a new calculation would give 66. The question was answered with
            // no, so the 110 stays.
            EXPECT_EQ(d.Q_Item_Servico->FieldByName("VALOR_ICMS_INTER_UF_DESTINO")->AsFloat(), 110);
            // Puts the share back to 100 %, so the stored percentage fits the stored amounts again
            // before the line is saved.
            gui::typeAndLeave(*e.Db_PercentualPartilha1, "100");
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT CODIGO_NATUREZA_OPERACAO, ICMS, VALOR_ICMS_NFE, BASE_CALCULO_ICMS_UF_DESTINO, "
                   "ALIQ_ICMS_INTERNA_UF_DESTINO, ALIQUOTA_ICMS_INTER, PERCENTUAL_ICMS_INTER_PART, VALOR_ICMS_INTER_UF_DESTINO, "
                   "VALOR_ICMS_INTER_UF_REM, VALOR_COMBATE_POBREZA, FORMA_CALCULO_DIFAL FROM NORIX_MAT.ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{6102, 7, 70, 1000, 18, 7, 100, 110, 0, 20, "U"}}));

    // A fuel line within the state: the ad rem rate over the litres.
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET CODIGO_CLIENTE = 100, UF = 'PR' WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    // The old lines and tax lines go, because the next checks read the tables without a filter.
    // With the tax lines gone, the next save asks its question again.
    exec("DELETE FROM NORIX_MAT.ITEM_NOTA_SERVICO");
    exec("DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // The tax is 1000 litres x 1.1959 = 1195.90, and the price of 5.89 has no part in it.
            // The rate's caption changes to "ad rem", and the reduction is locked.
            digitaProduto(e, "30", "1000", "", "5,89");
            ASSERT_TRUE(e.Pn_TributacaoMonofasica->Visible());
            EXPECT_FALSE(e.TabDIFAL->TabVisible());
            EXPECT_EQ(e.Label11->Caption(), "Valor ad rem");
            EXPECT_EQ(e.DBEdit50->Text(), "1.195,90");
            EXPECT_FALSE(e.DBEdit10->Enabled());
            tributos(e, "53", "07");
            gui::savePicture(e, notatest::foto(QStringLiteral("item_monofasico.png")));
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    // The ICMS base holds the litres, 1000, and not the line's value of 5890. Anything that reads
    // the base as money has to look at the situation first.
    EXPECT_EQ(rows("SELECT CODIGO_SITUACAO_TRIBUTARIA, ICMS, BASE_CALCULO_ICMS, VALOR_ICMS_NFE, VALOR_TOTAL, MOTREDADREM "
                   "FROM NORIX_MAT.ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{"002", 1.1959, 1000, 1195.9, 5890, 9}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Follows a service line whose ISS is worked out from a typed rate, including the way back to
// zero. Category 21 is what brings up the page for it.
TEST_F(ItensImpostos, TheIssOfAnElectronicServiceInvoice)
{
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 21 WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            ASSERT_TRUE(e.TabSheetNFSE->TabVisible());
            gui::typeAndLeave(*e.DBEdit9, "600");
            gui::typeAndLeave(*e.DBEdit2, "2");
            gui::typeAndLeave(*e.DBEdit3, "750");
            // DBEditBaseISS takes the rate, whatever its name suggests; DBEdiBaseISS shows the
            // base. 2 x 750 gives a base of 1500, and 5 % of it is 75.
            gui::typeAndLeave(*e.DBEditBaseISS, "5");
            EXPECT_EQ(e.DBEdiBaseISS->Text(), "1.500,00");
            EXPECT_EQ(e.DBEdiVALORiss->Text(), "75,00");
            gui::savePicture(e, notatest::foto(QStringLiteral("item_iss.png")));
            // Typing a rate of 0 has to clear the tax, or the earlier 75 would remain without a
            // rate. Typing 5 again brings it back for the save.
            gui::typeAndLeave(*e.DBEditBaseISS, "0");
            EXPECT_EQ(d.Q_Item_Servico->FieldByName("VALOR_ISS")->AsFloat(), 0);
            gui::typeAndLeave(*e.DBEditBaseISS, "5");
            // The nature and the situations are written straight into the dataset, since no group
            // rule fills them for a service. COFINS gets its own value here because the page that
            // would take the typed PIS code is not used.
            d.Q_Item_Servico->FieldByName("CODIGO_NATUREZA_OPERACAO")->SetValue(5933);
            d.Q_Item_Servico->FieldByName("CODIGO_SITUACAO_TRIBUTARIA")->SetValue("040");
            d.Q_Item_Servico->FieldByName("SITUACAO_TRIBUTARIA_IPI")->SetValue("53");
            d.Q_Item_Servico->FieldByName("SITUACAO_TRIBUTARIA_PIS")->SetValue("07");
            d.Q_Item_Servico->FieldByName("SITUACAO_TRIBUTARIA_COFINS")->SetValue("07");
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT VALOR_TOTAL, ISS, BASE_CALCULO_ISS, VALOR_ISS FROM NORIX_MAT.ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{1500, 5, 1500, 75}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// PIS/COFINS of method B: the situation and rates come from the product's classification, the ICMS
// leaves the PIS base where the company says so, a freed base is kept as typed; a customer rule
// without a situation is refused with its message and clears what it filled.
TEST_F(Itens, MethodBFillsPisAndCofinsFromTheClassification)
{
    // Replaces the method A of the fixture. From here on the situation and the rates are read from
    // the product's classification, not typed.
    exec("UPDATE NORIX.CONFIG_NORIX SET METODO_PIS_COFINS = 'METODO_B'");
    exec("UPDATE NORIX_FIS.CLASSIFICACAO_FISCAL SET CODIGO_SITUACAO_PIS_COFINS = '01', ALIQUOTA_PIS = 1.65, "
         "ALIQUOTA_COFINS = 7.6, ID_NATUREZA_RECEITA_PIS_COFINS = 301 WHERE ID_CLASSIFICACAO_FISCAL = 1");
    // Just the deduction for PIS is switched on. The COFINS base therefore keeps the ICMS, and the
    // two bases of one line differ.
    exec("UPDATE NORIX_FIS.EMPRESA SET DEDUZ_ICMS_PIS = 1 WHERE CODIGO_EMPRESA = 1");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // 2 x 100 gives 200. The PIS field is filled by the product and locked, so the
            // classification is the place to correct it.
            digitaProduto(e, "10", "2", "", "100");
            EXPECT_EQ(e.DBEdit43->Text(), "01");
            EXPECT_FALSE(e.DBEdit43->Enabled());
            EXPECT_EQ(e.DBTextSituacaoPis->Caption(), "Tributável");
            e.PageControlImpostos->ClickTab(e.TabSheet2);
            // 200 less its ICMS of 24.
            EXPECT_EQ(e.DBEdt_BaseCalculoPIS->Text(), "176,00");
            EXPECT_EQ(e.DBEdt_BaseCalculoCOFINS->Text(), "200,00");
            EXPECT_FALSE(e.DBEdt_BaseCalculoCOFINS->Enabled());
            ASSERT_TRUE(e.chkLiberadaBaseCofins->Enabled());
            // The COFINS base can be typed just after its box is ticked. The tick is stored with
            // the line as BASE_COFINS_MANUAL = 1.
            gui::toggle(*e.chkLiberadaBaseCofins);
            ASSERT_TRUE(e.DBEdt_BaseCalculoCOFINS->Enabled());
            // The tax follows the typed base: 7.6 % of 180 is 13.68, where the calculated base of
            // 200 would have given 15.20.
            gui::typeAndLeave(*e.DBEdt_BaseCalculoCOFINS, "180");
            EXPECT_EQ(e.DBEdt_ValorCOFINS->Text(), "13,68");
            gui::savePicture(e, notatest::foto(QStringLiteral("item_pis_cofins.png")));
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        // Adds a rule for this customer without a situation while the detail is still open. The
        // next line must look it up afresh, prefer it to the classification's own values and
        // refuse it as incomplete.
        exec("INSERT INTO NORIX_FIS.CLASSIFICACAO_FISCAL_CLIENTE (ID_CLASSIFICACAO_FISCAL, CODIGO_CLIENTE) VALUES (1, 100)");
        commit();
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            user.expectMessage("O Código da situação tributária para PIS/COFINS deve ser preenchido no cadastro classificação "
                               "fiscal: 1na Aba \"Clientes\" para o cliente: 100");
            gui::typeAndLeave(*e.DBEdit9, "10");
            user.verify();
            // Situation and rate must both be empty after the refusal. Values from the
            // classification left standing would look like a valid setting.
            EXPECT_TRUE(d.Q_Item_Servico->FieldByName("SITUACAO_TRIBUTARIA_PIS")->IsNull());
            EXPECT_TRUE(d.Q_Item_Servico->FieldByName("ALIQUOTA_PERCENTUAL_PIS")->IsNull());
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*e.B_Sair);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    // 1.65 % of 176 is 2.904, stored as 2.9. The one row also shows that the second, refused line
    // was not written.
    EXPECT_EQ(rows("SELECT SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, ALIQUOTA_PERCENTUAL_PIS, "
                   "ALIQUOTA_PERCENTUAL_COFINS, ID_NATUREZA_RECEITA_PIS_COFINS, BASE_CALCULO_PIS, VALOR_PIS_NFE, "
                   "BASE_COFINS_MANUAL, BASE_CALCULO_COFINS, VALOR_COFINS_NFE FROM NORIX_MAT.ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{"01", "01", 1.65, 7.6, 301, 176, 2.9, 1, 180, 13.68}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The ICMS relief of the fiscal benefit on the Part's examples: the gross-up of an exempt line and
// of a reduced one, the clearing when the gate fails, the lines left alone.
TEST(ImpostosItem, ReliefOfTheFiscalBenefit)
{
    // `anterior` is the relief already on the line before the call, so the table can tell a
    // cleared value from one that was left alone. The reason and the adjustment code are expected
    // to move together with the value.
    struct Caso {
        const char* nome;
        double total, aliquota, reducao, anterior;
        Beneficio b;
        double valor;
        int motivo;
        QString ajuste;
    };
    // The three numbers are the kind of taxation, the kind of reduction and the deferral. The two
    // flags at the end are on unless a case switches them off to close one of the conditions.
    const auto beneficio = [](int tt, int tr, int dif, bool resolucao = true, bool possui = true) {
        Beneficio b;
        b.exigido = true;
        b.empresaPossui = possui;
        b.resolucao = resolucao;
        b.ajuste = QStringLiteral("PR810001");
        b.tipoTributacao = tt;
        b.tipoReducao = tr;
        b.diferimento = dif;
        return b;
    };
    // Exempt: the value is grossed up by the rate, 1000 / 0.82 x 0.18, about 219.51. With a
    // reduction of 33.33 % the relief is the difference between the grossed-up price and the 1000,
    // about 73.16. No resolution or no value leaves the old relief untouched, while a missing
    // rate, a company without the benefit or nothing relieved clears it.
    const Caso casos[] = {
        {"exempt", 1000, 18, 0, 0, beneficio(2, 0, 0), 1000 / 0.82 * 0.18, 9, "PR810001"},
        {"taxed with a reduction", 1000, 18, 33.33, 0, beneficio(1, 1, 0), 1000 * (1 - 0.18 * (1 - 0.3333)) / 0.82 - 1000, 9,
         "PR810001"},
        {"taxed and deferred", 1000, 18, 0, 0, beneficio(1, 0, 1), 1000 / 0.82 * 0.18, 9, "PR810001"},
        {"taxed, nothing relieved", 1000, 18, 0, 50, beneficio(1, 0, 0), 0, 0, ""},
        {"rate cleared", 1000, 0, 0, 50, beneficio(2, 0, 0), 0, 0, ""},
        {"company without the benefit", 1000, 18, 0, 50, beneficio(2, 0, 0, true, false), 0, 0, ""},
        {"no resolution: left alone", 1000, 18, 0, 50, beneficio(2, 0, 0, false), 50, 7, "X"},
        {"no value: left alone", 0, 18, 0, 50, beneficio(2, 0, 0), 50, 7, "X"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Desoneracao d;
        d.valorTotal = c.total;
        d.aliquota = c.aliquota;
        d.reducao = c.reducao;
        d.valor = c.anterior;
        // A line with an earlier relief starts with reason 7 and code "X", values the calculation
        // itself does not produce here. Finding them afterwards means that the line was not
        // touched.
        d.motivo = c.anterior > 0 ? 7 : 0;
        d.ajuste = c.anterior > 0 ? QStringLiteral("X") : QString();
        CalculaDesoneracaoBeneficio(d, 1000, c.b);
        EXPECT_NEAR(d.valor, c.valor, 1e-9);
        EXPECT_EQ(d.motivo, c.motivo);
        EXPECT_EQ(d.ajuste, c.ajuste);
    }
    // The plain method takes 18 % of 1000 without grossing up and gives 180, against the 219.51 of
    // the benefit's method on the same amounts.
    EXPECT_DOUBLE_EQ(DesoneracaoSimples(18, 1000), 180);
}

// A line of a company that requires the ICMS benefit: the relief the group's benefit gives an
// exempt line, then the plain method for a public body.
TEST_F(Itens, TheReliefOfAnExemptLine)
{
    // The relief needs a chain of settings: the company requires the benefit, it holds one for
    // situation "040", and the group rule has a benefit row of kind "ID" with a resolution. With a
    // link missing, the fields would not show or the amount would be another.
    exec("UPDATE NORIX_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1 WHERE CODIGO_EMPRESA = 1");
    exec("INSERT INTO NORIX_FIS.EMPRESA_BENEFICIO_ICMS (CODIGO_EMPRESA, CODIGO_SITUACAO_TRIBUTARIA) VALUES (1, '040')");
    // The rule inserted by the fixture has no key set there. It gets 71 here, so that the benefit
    // row below can refer to it.
    exec("UPDATE NORIX_VEN.ITEM_GRUPO_ICMS SET SEQUENCIAL_ITEM_GRUPO_ICMS = 71 WHERE SEQUENCIAL_GRUPO_ICMS = 7 "
         "AND DESTINO = 4 AND SEQUENCIAL_CATEGORIA_PEDIDO = 10");
    exec("INSERT INTO NORIX_VEN.GRUPO_ICMS_BENEFICIO_FISCAL (SEQUENCIAL_ITEM_GRUPO_ICMS, BENEFICIO_FISCAL, "
         "POSSUI_RESOLUCAO_SEFAZ_33, CODIGO_AJUSTE) VALUES (71, 'ID', 1, 'PR810001')");
    commit();
    // Types the same line for both customers, so that the expected relief is the one thing that
    // differs. `reprocessa` says whether the question about tax lines is due, which is so just for
    // the invoice's first line.
    const auto linha = [&](TF_Nota_Avulsa_Detalhe& d, const QString& esperado, bool reprocessa) {
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            ASSERT_TRUE(e.DBEditaliqdeson->Visible());
            digitaProduto(e, "10", "10", "", "100");
            tributos(e, "53", "07");
            e.PageControlImpostos->ClickTab(e.Tab_ICMS);
            gui::typeAndLeave(*e.DBEdit25, "040");
            // The rate is typed after the situation "040", because the relief is worked out for an
            // exempt line and appears as soon as the rate is left.
            gui::typeAndLeave(*e.DBEditaliqdeson, "18");
            EXPECT_EQ(e.DBEditvldeson->Text(), esperado);
            gui::savePicture(e, notatest::foto(QStringLiteral("item_desoneracao.png")));
            if (reprocessa)
                user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
    };
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        linha(d, "219,51", true);
        gui::click(*d.B_Grava);
    });
    // Marks the customer as a public body between two openings of the same invoice. The second
    // line then goes by the plain method, and the first keeps the amount it was stored with.
    exec("UPDATE NORIX_FIN.CLIENTE SET ORGAO_PUBLICO = 1 WHERE CODIGO_CLIENTE = 100");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        linha(d, "180,00", false);
        gui::click(*d.B_Grava);
    });
    // The plain method writes the rate and the value but neither reason nor adjustment code, so
    // both stay empty on the second row. The resolution flag is there on both.
    EXPECT_EQ(rows("SELECT CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_DESONERACAO, VALOR_DESONERACAO, MOTIVO_DESONERACAO_ICMS, "
                   "COD_AJUSTE_ICMS_DESONERADO, POSSUI_RESOLUCAO_ICMS_SEFAZ FROM NORIX_MAT.ITEM_NOTA_SERVICO "
                   "ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{"040", 18, 219.51, 9, "PR810001", 1}, {"040", 18, 180, QVariant(), QVariant(), 1}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A complementary invoice's new lines copy the taxes of the referenced NF-e's line of the same
// product, or of its first line; the copied codes are looked up as typed ones.
TEST_F(Itens, AComplementaryLineCopiesTheReferencedTaxes)
{
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, ESPECIE, SERIE, NUMERO_DOCUMENTO) "
         "VALUES (3900, 'A', 'NFE', '1', 900)");
    // The first line of the referenced NF-e belongs to product "30", which is not on this invoice.
    // It serves as the fallback for products that the NF-e does not contain.
    exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, CFOP, CST_ICMS, "
         "ALIQUOTA_ICMS, MODALIDADE_BC, CST_IPI, ALIQUOTA_IPI, CST_PIS, CST_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS) "
         "VALUES (1, 3900, 1, '30', '5102', '040', 0, 3, '53', 0, '07', '07', 0, 0)");
    // The line for product "10" has its PIS and COFINS codes as a single digit. They are stored as
    // "01" on the new line, so the copy is brought to the form of the situation table.
    exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, CFOP, CST_ICMS, "
         "ALIQUOTA_ICMS, MODALIDADE_BC, CST_IPI, ALIQUOTA_IPI, CST_PIS, CST_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS) "
         "VALUES (2, 3900, 2, '10', '5102', '000', 18, 3, '50', 5, '1', '1', 0.65, 3)");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 12, ID_NOTA_FISCAL_REFERENCIA = 3900 "
         "WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    // Gives the category a rule at 12 %. The NF-e has 18 % for the same product, which makes it
    // visible whether the copied taxes win over the rule.
    exec("INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
         "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) VALUES (7, 5102, 4, 12, '000', 12, 0)");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        bool primeira = true;
        // Product "10" is on the NF-e and takes its own line. Product "20" is not, and takes the
        // taxes of the first one.
        for (const char* produto : {"10", "20"}) {
            editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
                digitaProduto(e, produto, "1", "1", "50");
                gravaLinha(e, primeira);
                // Cleared after the first save, as the second line finds the tax lines already
                // there and is not asked about them.
                primeira = false;
            });
        }
        gui::click(*d.B_Grava);
    });
    // The rates 18 and 5 come from the NF-e and replace the rule's 12 and the missing IPI. The
    // second product shows the exempt situation of product "30", although its own rule would tax
    // it.
    EXPECT_EQ(rows("SELECT CODIGO_PRODUTO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, SITUACAO_TRIBUTARIA_IPI, "
                   "IPI, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, ALIQUOTA_PERCENTUAL_PIS, ALIQUOTA_PERCENTUAL_COFINS "
                   "FROM NORIX_MAT.ITEM_NOTA_SERVICO ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{"10", 5102, "000", 18, "50", 5, "01", "01", 0.65, 3},
                                   {"20", 5102, "040", 0, "53", 0, "07", "07", 0, 0}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A complementary invoice's line is taxed on its own pages: a complement of tax alone (no value)
// keeps what is typed there; the situation frees base, rate and value, PIS and COFINS are stated
// apart and must agree, a situation that reduces the ST base wants its reduction before the save.
TEST_F(Itens, AComplementaryLineIsTypedOnItsOwnPages)
{
    // Situation "070" has both a reduction and the substitution, so it opens the ST fields and
    // makes their reduction compulsory.
    exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
         "CODIGO_TIPO_REDUCAO, SUBSTITUICAO_TRIBUTARIA) VALUES ('070', 'Com redução e ST', 1, 1, 1)");
    // The referenced NF-e has no lines: nothing is copied.
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, ESPECIE, SERIE, NUMERO_DOCUMENTO) "
         "VALUES (3901, 'A', 'NFE', '1', 901)");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 12, ID_NOTA_FISCAL_REFERENCIA = 3901 "
         "WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    exec("INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
         "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) VALUES (7, 5102, 4, 12, '000', 12, 0)");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // In this category the complement pages take the place of the ordinary tax pages, so
            // the two sets do not show together. The fields have other names but are bound to the
            // same columns of the line.
            ASSERT_TRUE(e.TabSheetComplemento->TabVisible());
            EXPECT_FALSE(e.tsImpostos->TabVisible());
            EXPECT_FALSE(e.tsIVA->TabVisible());
            EXPECT_EQ(e.pcImpostosComplemento->ActivePage(), e.tsICMS);
            // The price of 0 makes this a complement of tax alone. Amounts worked out from the
            // line's value would all be 0, so the typed ones have to be left in peace.
            digitaProduto(e, "10", "1", "", "0");
            EXPECT_EQ(e.DBEdit46->Text(), "5102");
            EXPECT_FALSE(e.TabSheetDifal->TabVisible());
            // Refused or not, the DIFAL page follows the CFOP the row holds.
            user.expectMessage("Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!");
            gui::typeAndLeave(*e.DBEdit46, "6102");
            user.verify();
            EXPECT_TRUE(e.TabSheetDifal->TabVisible());
            // Returning to 5102 hides the DIFAL page again and leaves the row with a nature the
            // save accepts.
            gui::typeAndLeave(*e.DBEdit46, "5102");
            EXPECT_FALSE(e.TabSheetDifal->TabVisible());

            gui::typeAndLeave(*e.DBEdit47, "070");
            EXPECT_EQ(e.DBTextSituacaoComplemento->Caption(), "Com redução e ST");
            // Base, rate and tax are typed one by one, in the order base, rate, value. The value
            // goes last, so that it is the typed 120 that stands.
            gui::typeAndLeave(*e.DBEdit19, "1000");
            gui::typeAndLeave(*e.DBEdit21, "12");
            gui::typeAndLeave(*e.DBEdit20, "120");
            e.pcImpostosComplemento->ClickTab(e.tsICMS_ST);
            // The ST reduction is open because "070" reduces the base. It is left empty on purpose
            // for now, since the first refusal below is about it.
            EXPECT_TRUE(e.DBEdit42->Enabled());
            gui::typeAndLeave(*e.DBEdit22, "1500");
            gui::typeAndLeave(*e.DBEdit41, "18");
            gui::typeAndLeave(*e.DBEdit23, "150");
            e.pcImpostosComplemento->ClickTab(e.tsIPI);
            // An untaxed situation locks the IPI value, and going back to "50" opens it again. The
            // IPI figures are typed after that.
            gui::typeAndLeave(*e.DBEdit48, "53");
            EXPECT_FALSE(e.DBEdit39->Enabled());   // "53" taxes no IPI
            gui::typeAndLeave(*e.DBEdit48, "50");
            EXPECT_TRUE(e.DBEdit39->Enabled());
            gui::typeAndLeave(*e.DBEdit37, "1000");
            gui::typeAndLeave(*e.DBEdit38, "5");
            gui::typeAndLeave(*e.DBEdit39, "50");
            e.pcImpostosComplemento->ClickTab(e.tsPIS);
            gui::typeAndLeave(*e.DBEdit29, "01");
            EXPECT_EQ(e.DBTextPis->Caption(), "Tributável");
            // The base is locked until its box is ticked, even though the situation is taxed. Once
            // it is released, 1.65 % of 1000 gives the 16.50 without the value being typed.
            EXPECT_FALSE(e.DBEdit31->Enabled());
            gui::toggle(*e.chkLiberadaBasePIS2);
            gui::typeAndLeave(*e.DBEdit31, "1000");
            gui::typeAndLeave(*e.DBEdit32, "1,65");
            EXPECT_EQ(e.DBEdit33->Text(), "16,50");
            e.pcImpostosComplemento->ClickTab(e.tsCOFINS);
            // "07" differs from the PIS situation "01". The line has two things to refuse now, and
            // the missing ST reduction is reported first.
            gui::typeAndLeave(*e.DBEdit40, "07");

            user.expectMessage("Os Valores do ICMS ST Devem ser Preenchidos Para a Situação Tributária ICMS Selecionada.");
            gui::click(*e.B_Grava);
            user.verify();
            ASSERT_FALSE(e.ModalEnded());
            e.pcImpostosComplemento->ClickTab(e.tsICMS_ST);
            gui::typeAndLeave(*e.DBEdit42, "10");
            user.expectMessage("Situação Tributário da COFINS deve ser igual a Situação Tributária do PIS!");
            gui::click(*e.B_Grava);
            user.verify();
            ASSERT_FALSE(e.ModalEnded());
            // The refusal also moves to the page with the wrong field, so the user lands where the
            // correction is to be made.
            EXPECT_EQ(e.pcImpostosComplemento->ActivePage(), e.tsCOFINS);
            gui::typeAndLeave(*e.DBEdit40, "01");
            // COFINS has a release box of its own; ticking the one for PIS does not open this
            // base. 7.6 % of 1000 gives 76.
            gui::toggle(*e.chkLiberadaBaseCofins2);
            gui::typeAndLeave(*e.DBEdit34, "1000");
            gui::typeAndLeave(*e.DBEdit35, "7,6");
            EXPECT_EQ(e.DBEdit36->Text(), "76,00");
            gui::savePicture(e, notatest::foto(QStringLiteral("item_complemento_cofins.png")));
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    // The line's total is 0 while all the typed bases, rates and taxes are stored. This is the
    // proof that the save did not work them out again from the value.
    EXPECT_EQ(rows("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, VALOR_TOTAL, BASE_CALCULO_ICMS, ICMS, "
                   "VALOR_ICMS_NFE, BASE_CALCULO_ICMS_ST, REDUCAO_BASE_ICMS_ST, ALIQUOTA_ICMS_ST, VALOR_ICMS_ST, "
                   "SITUACAO_TRIBUTARIA_IPI, BASE_CALCULO_IPI, IPI, IPI_VALOR FROM NORIX_MAT.ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{5102, "070", 0, 1000, 12, 120, 1500, 10, 18, 150, "50", 1000, 5, 50}}));
    EXPECT_EQ(rows("SELECT SITUACAO_TRIBUTARIA_PIS, BASE_PIS_MANUAL, BASE_CALCULO_PIS, ALIQUOTA_PERCENTUAL_PIS, VALOR_PIS_NFE, "
                   "SITUACAO_TRIBUTARIA_COFINS, BASE_COFINS_MANUAL, BASE_CALCULO_COFINS, ALIQUOTA_PERCENTUAL_COFINS, "
                   "VALOR_COFINS_NFE FROM NORIX_MAT.ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{"01", 1, 1000, 1.65, 16.5, "01", 1, 1000, 7.6, 76}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The group rule brings the company's presumed credit, refused while its bookkeeping is incomplete,
// and the poverty-fund rate: the destination state's by classification, or the rule's own ("G").
TEST_F(Itens, ThePresumedCreditAndThePovertyFundComeWithTheRule)
{
    // Gives the PR rule of category 10 the key 71, so that the benefit rows below and the later
    // switch to "G" can refer to it.
    exec("UPDATE NORIX_VEN.ITEM_GRUPO_ICMS SET SEQUENCIAL_ITEM_GRUPO_ICMS = 71 "
         "WHERE SEQUENCIAL_GRUPO_ICMS = 7 AND DESTINO = 4 AND SEQUENCIAL_CATEGORIA_PEDIDO = 10");
    // The observation is two blanks and counts as missing. All the other fields of the row are
    // filled, so the message can only be about this one.
    exec("INSERT INTO NORIX_VEN.GRUPO_ICMS_BENEFICIO_FISCAL (SEQUENCIAL_ITEM_GRUPO_ICMS, BENEFICIO_FISCAL, CODIGO_EMPRESA, UF, "
         "ALIQUOTA_CREDITO_PRESUMIDO, ALIQUOTA_RETENCAO, GERAR_TITULO_PAGAR_RETENCAO, ALIQUOTA_CUSTO_ICMS, CODIGO_AJUSTE, "
         "CODIGO_AJUSTE_APURACAO, ID_HISTORICO_ICMS, OBSERVACAO) "
         "VALUES (71, 'CP', 1, 'PR', 3, 1.5, 1, 9, 'PR020001', 'PR020099', 44, '  ')");
    // Another company's presumed credit is not this invoice's.
    exec("INSERT INTO NORIX_VEN.GRUPO_ICMS_BENEFICIO_FISCAL (SEQUENCIAL_ITEM_GRUPO_ICMS, BENEFICIO_FISCAL, CODIGO_EMPRESA, UF, "
         "ALIQUOTA_CREDITO_PRESUMIDO, CODIGO_AJUSTE, CODIGO_AJUSTE_APURACAO, ID_HISTORICO_ICMS, OBSERVACAO) "
         "VALUES (71, 'CP', 2, 'PR', 8, 'PR020002', 'PR020098', 45, 'Filial')");
    // The state's poverty rate is 2 % for classification 1. The rule's own rate, set later, is 1.5
    // %, so the stored value tells which of the two was used.
    exec("INSERT INTO NORIX_VEN.ALIQUOTA_FUNDO_POBREZA (UF, ID_CLASSIFICACAO_FISCAL, PERCENTUAL_FUNDO_POBREZA) VALUES ('PR', 1, 2)");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            user.expectMessage("ATENÇÃO: Grupo de ICMS possui alíquota de Crédito Presumido informada para o estado de PR, "
                               "porém não foi informado a Observação da Apuração e EFDPor favor, corrija a parametrização "
                               "ou contacte o Suporte!");
            // The refusal comes when the product is left, not at the save, because that is when
            // the rule is applied.
            gui::typeAndLeave(*e.DBEdit9, "10");
            user.verify();
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*e.B_Sair);
            EXPECT_TRUE(e.ModalEnded());
        });
    });
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_SERVICO"), (QList<QVariantList>{{0}}));
    // Completes the bookkeeping for both companies' rows. They are then equally valid, and just
    // the company can decide which one the line takes.
    exec("UPDATE NORIX_VEN.GRUPO_ICMS_BENEFICIO_FISCAL SET OBSERVACAO = 'Crédito presumido do decreto' "
         "WHERE BENEFICIO_FISCAL = 'CP'");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        bool primeira = true;
        // The first pass runs with the rule as inserted, which leads to the state's rate. "T" is
        // not written anywhere; it merely stands for the pass before the switch to "G".
        for (const char* tipo : {"T", "G"}) {
            if (QLatin1String(tipo) == QLatin1String("G")) {
                // Changes the rule while the detail is open, between two lines. The second line
                // must therefore read the rule again instead of reusing what the first one loaded.
                exec("UPDATE NORIX_VEN.ITEM_GRUPO_ICMS SET TIPO_FUNDO_POBREZA_DIFAL = 'G', ALIQUOTA_FUNDO_POBREZA_DIFAL = 1.5 "
                     "WHERE SEQUENCIAL_ITEM_GRUPO_ICMS = 71");
                commit();
            }
            editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
                digitaProduto(e, "10", "1", "", "100");
                tributos(e, "50", "01");
                gravaLinha(e, primeira);
                primeira = false;
            });
        }
        gui::click(*d.B_Grava);
    });
    // Both lines carry company 1's credit of 3 and its codes, and nothing of company 2's 8. The
    // cost rate of 9 ends in ALIQUOTA_CREDITO_PRESUMIDO_MT. The last column alone differs: 2 from
    // the state, 1.5 from the rule.
    EXPECT_EQ(rows("SELECT ALIQUOTA_CREDITO_PRESUMIDO, ALIQUOTA_CREDITO_PRESUMIDO_MT, ALIQUOTA_RETENCAO, "
                   "COD_AJUSTE_CREDITO_PRESUMIDO, COD_AJUSTE_PRESUMIDO_APURACAO, ID_HISTORICO_CRED_PRESUMIDO, "
                   "PERCENTUAL_COMBATE_POBREZA FROM NORIX_MAT.ITEM_NOTA_SERVICO ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{3, 9, 1.5, "PR020001", "PR020099", 44, 2}, {3, 9, 1.5, "PR020001", "PR020099", 44, 1.5}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A situation with ST retained before: its format from the list, its values typed, the ST base's
// pauta choice following the ICMS base's; on an ICMS-transfer invoice "090" frees the ICMS fields.
TEST_F(Itens, TheStRetainedBeforeAndTheTransferSituation)
{
    // "060" is untaxed but flagged for substitution, which opens the fields for the ST retained
    // before. "090" is neither taxed nor exempt and is needed for the transfer invoice in the
    // second half.
    exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
         "CODIGO_TIPO_REDUCAO, SUBSTITUICAO_TRIBUTARIA) VALUES ('060', 'Cobrado anteriormente por ST', 2, 0, 1)");
    exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
         "CODIGO_TIPO_REDUCAO) VALUES ('090', 'Outras', 3, 0)");
    exec("INSERT INTO NORIX_FIS.FORMATO_ICMS_ST_RETIDO (CODIGO, DESCRICAO) VALUES (1, 'Retido pelo fornecedor')");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            digitaProduto(e, "10", "2", "", "100");
            e.PageControlImpostos->ClickTab(e.Tab_ICMS);
            // The situation is changed on the ICMS page first. The ST page takes its cue from it,
            // so its fields are checked afterwards.
            gui::typeAndLeave(*e.DBEdit25, "060");
            tributos(e, "53", "07");
            e.PageControlImpostos->ClickTab(e.tbICMSST);
            ASSERT_TRUE(e.edtBaseCS->Enabled());
            EXPECT_TRUE(e.cxFormato->Enabled());
            EXPECT_EQ(e.Q_ICMSST->RecordCount(), 2);   // the empty choice and the format
            // The list's choice is written to the bound field directly, in place of picking it
            // from the drop-down.
            d.Q_Item_Servico->FieldByName("FORMATO_ICMS_ST_RETIDO")->SetValue(1);
            // 18 % of 180 is 32.4. All three figures are typed, as the retained tax comes from an
            // earlier document and has nothing to do with this line's value of 200.
            gui::typeAndLeave(*e.edtBaseCS, "180");
            gui::typeAndLeave(*e.edtAliquotaS, "18");
            gui::typeAndLeave(*e.edtValorS, "32,4");
            gui::savePicture(e, notatest::foto(QStringLiteral("item_icms_st.png")));
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    // Both base modes are stored as 3 although none was chosen on the ST page: that one follows
    // the mode of the ICMS base.
    EXPECT_EQ(rows("SELECT CODIGO_SITUACAO_TRIBUTARIA, MODALIDADE_ICMS, MODALIDADE_ICMS_ST, FORMATO_ICMS_ST_RETIDO, "
                   "BASE_CALCULO_ICMS_ST_RETIDO, ALIQUOTA_ICMS_ST_RETIDO, VALOR_ICMS_ST_RETIDO FROM NORIX_MAT.ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{"060", 3, 3, 1, 180, 18, 32.4}}));

    // Switches the same invoice to the ICMS-transfer category. The earlier line is deleted, since
    // it was typed for the other category.
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 15 WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    exec("DELETE FROM NORIX_MAT.ITEM_NOTA_SERVICO");
    // Category 15 needs a rule of its own for region 4, or leaving the product field would be
    // refused for want of one.
    exec("INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
         "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) VALUES (7, 5102, 4, 15, '000', 12, 0)");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            digitaProduto(e, "10", "1", "", "100");
            e.PageControlImpostos->ClickTab(e.Tab_ICMS);
            gui::typeAndLeave(*e.DBEdit25, "090");
            // Rate and tax are open at once, but the base needs its box ticked first. The two
            // checks around the tick show that it is the box, and not the situation alone, that
            // frees DBEdit51.
            EXPECT_TRUE(e.DBEdit6->Enabled());
            EXPECT_TRUE(e.DBEdit50->Enabled());
            EXPECT_TRUE(e.chkLiberadaBaseICMS->Enabled());
            EXPECT_FALSE(e.DBEdit51->Enabled());   // until the base is released
            gui::toggle(*e.chkLiberadaBaseICMS);
            EXPECT_TRUE(e.DBEdit51->Enabled());
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*e.B_Sair);
            EXPECT_TRUE(e.ModalEnded());
        });
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A company of country 5860 works in IVA mode: only the IVA page shows, the rubro is looked up
// (an unknown one refused, an empty one cleared), and the line's tax excludes itself from the base
// in whole national currency units; neither IPI nor PIS/COFINS are asked.
TEST_F(Itens, TheIvaPageOfACompanyOfCountry5860)
{
    // The country is a setting of the whole system, not of the invoice, so it has to be stored
    // before the detail is opened.
    exec("UPDATE NORIX.CONFIG_NORIX SET CODIGO_PAIS_EMPRESA = 5860");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheet2);
        editaItem(d, d.b_add_item, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            // The IVA page sits among the complement pages, so that tab shows although this is no
            // complementary invoice, and the ordinary tax tab is hidden.
            ASSERT_TRUE(e.TabSheetComplemento->TabVisible());
            EXPECT_FALSE(e.tsImpostos->TabVisible());
            EXPECT_TRUE(e.tsIVA->TabVisible());
            digitaProduto(e, "10", "1", "", "1234,5");
            user.expectMessage("Rubro inválido ou não cadastrado!");
            // The rubro is looked up in the table of ICMS situations, which is why "000" is found
            // further down. The unknown "999" is refused, and no description may be left standing
            // for it.
            gui::typeAndLeave(*e.edtRubro, "999");
            user.verify();
            EXPECT_EQ(e.txtRubro->Caption(), "");
            // Emptying the field is allowed and raises no message, unlike an unknown code.
            gui::typeAndLeave(*e.edtRubro, "");
            gui::typeAndLeave(*e.edtRubro, "000");
            EXPECT_EQ(e.txtRubro->Caption(), "Tributada integralmente");
            // 12 % of 1234.5 is 148.14, held as 148 because this currency has no decimals.
            gui::typeAndLeave(*e.edtAliquota, "12");
            EXPECT_EQ(e.edtValorImposto->Text(), "148,00");
            gui::savePicture(e, notatest::foto(QStringLiteral("item_iva.png")));
            user.expectMessage("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?").answer(ui::mrYes);
            // The line is saved without any PIS/COFINS code having been typed, which the ordinary
            // pages refuse when it is missing.
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    // The tax is contained in the price, so the base is what remains: 1234.5 - 148 = 1086.5,
    // rounded away from zero to 1087. The line's total keeps its typed half unit; the whole-unit
    // rounding applies to the base and the tax.
    EXPECT_EQ(rows("SELECT CODIGO_SITUACAO_TRIBUTARIA, ICMS, BASE_CALCULO_ICMS, VALOR_ICMS_NFE, VALOR_TOTAL "
                   "FROM NORIX_MAT.ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{"000", 12, 1087, 148, 1234.5}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
