// The return's header expenses and discount spread over its material items, their ICMS, PIS and
// COFINS recomputed, the tax lines rebuilt and the totals shown on the "Valores" tab.
#include "tests/returns/returns_fixture.h"

#include <QMap>

#include "framework/U_PesquisaGlobal.h"

#include <cmath>

using namespace returnstest;

namespace {

// Filled in the order quantity, unit value, manual flag, IPI, returned IPI, freight: {2, 50, 0, 5,
// 1, 2} is 2 pieces at 50 with IPI 5, returned IPI 1 and freight 2. Short lists such as {1, 100}
// take the defaults for the rest.
struct Item {
    double quantidade = 1;
    double valorUnitario = 100;
    int manual = 0;
    double ipi = 0, ipiDevolvido = 0, frete = 0;
};

// devolucaoComItens() stores and commits a return, altera() opens it in the editor and runs the
// test's steps, and itens() with esperaItens() compare what the item table then holds. The
// recalculation writes the items itself, so they can be checked while the header edit is still
// open, and also after altera() has cancelled it.
class Icms : public DevolucaoTest {
protected:
    static constexpr int Devolucao = 1;

    // Return 1 of company 1 (invoice not issued) with one linked incoming invoice and `itens`,
    // each of its own material, ICMS 12%, PIS 1,65% and COFINS 7,6%, taxes as if nothing had been
    // spread yet.
    void devolucaoComItens(const std::vector<Item>& itens, double despesas = 0, double descontos = 0)
    {
        devolucao(Devolucao, 1, "D");
        exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET DESPESAS_ACESSORIAS = :1, DESCONTOS = :2, CODIGO_NATUREZA_OPERACAO = 5202",
             {despesas, descontos});
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) "
             "VALUES (5202, 'Devolução de compra', 'S', 'DE')");
        exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) "
             "VALUES ('000', 'Tributada integralmente', 1)");
        exec("INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (1, 'ICMS', 1)");
        exec("INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (2, 'IPI', 1)");
        exec("INSERT INTO NORIX_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (1, 'Compras')");
        exec("INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME) VALUES (1, 'Central')");
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, "
             "SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (700, 1, 4321, 1)");
        exec("INSERT INTO NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, "
             "SEQUENCIAL_NOTA_ENTRADA) VALUES (50, :1, 700)", {Devolucao});
        // k numbers the items from 1 and the material code is 10 + k: the first material is 11,
        // which the totals test relies on for its box entry.
        int k = 0;
        for (const Item& i : itens) {
            ++k;
            // Goods value without IPI, freight or shares: 2 x 50 gives a base of 100 and an ICMS
            // of 12.
            const double mercadoria = i.quantidade * i.valorUnitario;
            exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (:1, :2, 'UN')",
                 {10 + k, QStringLiteral("Material %1").arg(k)});
            exec("INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                 "CODIGO_ALMOXARIFADO, QUANTIDADE, IPI, VALOR_IPI) VALUES (:1, 700, :2, 1, 10, 0, 0)",
                 {k, 10 + k});
            // The bind :3 fills both quantity columns. The PIS base starts at 0, which lets a test
            // see the recalculation fill it.
            exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, "
                 "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE, QUANTIDADE_DIGITADA, VALOR_UNITARIO, "
                 "CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS, ALIQUOTA_ICMS_NFE, REDUCAO_BASE_ICMS, "
                 "BASE_CALCULO_ICMS, VALOR_ICMS_NFE, VALOR_DESCONTO, DESPESAS_ACESSORIAS, BASE_CALCULO_PIS, "
                 "ALIQUOTA_PERCENTUAL_PIS, ALIQUOTA_PERCENTUAL_COFINS, VALOR_IPI, VALOR_IPI_DEVOLVIDO, VALOR_FRETE, "
                 "TRIBUTACAO_ALTERADA_MANUAL) "
                 "VALUES (:1, 50, :2, 1, :3, :3, :4, 5202, '000', 12, 0, :5, :6, 0, 0, 0, 1.65, 7.6, :7, :8, :9, :10)",
                 {k, 10 + k, i.quantidade, i.valorUnitario, mercadoria, mercadoria * 0.12, i.ipi, i.ipiDevolvido,
                  i.frete, i.manual});
        }
        // Committed, so that a rollback inside the save under test leaves these rows in place.
        session().commit();
    }

    // The SELECT in itens() and the expected rows share this field order, so {3.33, 6.67, 103.34,
    // 12.4} reads discount 3.33, expenses 6.67, base 103.34, ICMS 12.40.
    struct Linha {
        double desconto, despesas, baseIcms, icms;
    };
    // Sorted by item id, which is the order of insertion, because rows are compared by position
    // and the last item is the one that absorbs the rounding cent.
    std::vector<Linha> itens()
    {
        std::vector<Linha> out;
        for (const auto& r : support::rowsOf(session(), "SELECT VALOR_DESCONTO, DESPESAS_ACESSORIAS, BASE_CALCULO_ICMS, "
                                                        "VALOR_ICMS_NFE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO "
                                                        "ORDER BY ID_ITEM_NOTA_DEVOLUCAO"))
            out.push_back({r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble()});
        return out;
    }
    static void esperaItens(const std::vector<Linha>& obtidas, const std::vector<Linha>& esperadas)
    {
        ASSERT_EQ(obtidas.size(), esperadas.size());
        for (std::size_t i = 0; i < obtidas.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "item " << i + 1);
            // The tolerance absorbs the binary noise of decimal amounts yet is far below a cent,
            // so a cent on the wrong item still fails.
            EXPECT_NEAR(obtidas[i].desconto, esperadas[i].desconto, 1e-9);
            EXPECT_NEAR(obtidas[i].despesas, esperadas[i].despesas, 1e-9);
            EXPECT_NEAR(obtidas[i].baseIcms, esperadas[i].baseIcms, 1e-9);
            EXPECT_NEAR(obtidas[i].icms, esperadas[i].icms, 1e-9);
        }
    }

    // Opens the return in the record editor through the list's "Altera" and acts there; the edit
    // is left unsaved unless `age` saved it.
    void altera(const std::function<void(TF_Devolucao_Nota_Entrada_Detalhe&, db::TQuery&)>& age)
    {
        // An open list is reused. Tests that change settings or the header by SQL between two
        // openings call lista.reset() first, so that this opens a fresh one on the new data.
        if (!lista)
            abreLista();
        posiciona(Devolucao);
        // Without this flag an editor that did not open would skip the checks in `age` unnoticed.
        bool aberto = false;
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
            aberto = true;
            auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
            age(d, *lista->Q_Devolucao);
            // A save made by `age` has already ended the edit state; otherwise the header change
            // is dropped here, while items already rewritten stay so.
            if (lista->Q_Devolucao->State() == db::dsEdit)
                lista->Q_Devolucao->Cancel();
            return ui::mrCancel;
        });
        gui::click(*lista->B_Altera);
        EXPECT_TRUE(aberto);
    }
    static void digitaValor(TF_Devolucao_Nota_Entrada_Detalhe& d, ui::TDBEdit& edit, const QString& valor)
    {
        d.PageControl2->ClickTab(d.TabValores);
        // Reopening a return with linked invoices locks the expenses; typing them is the new-return session.
        if (edit.Field())
            edit.Field()->ReadOnly = false;
        // The tab was brought forward above so that the edit can take the focus. By the time
        // typeAndLeave() returns, the value has been spread over the items or the question about
        // it answered.
        ASSERT_TRUE(gui::focus(edit));
        gui::typeAndLeave(edit, valor);
    }
};

// 300 of goods in three equal parts cannot share 10 or 20 evenly in cents, so the leftover cent
// becomes visible: 3.33 + 3.33 + 3.34 = 10.
const std::vector<Item> TresIguais = {{1, 100}, {1, 100}, {1, 100}};

TEST(Redonda, RoundsExactHalvesToTheEvenNeighbour)
{
    // 0.125, 0.375 and 0.625 are exact in binary and thus true ties: 0.125 goes down to 0.12 and
    // 0.375 up to 0.38, since 2 and 8 are even. 1.23456 is no tie and rounds as usual to 1.235.
    const struct {
        double valor;
        unsigned char casas;
        double esperado;
    } casos[] = {{0.125, 2, 0.12}, {0.375, 2, 0.38}, {0.625, 2, 0.62}, {-0.125, 2, -0.12},
                 {2.5, 0, 2},      {3.5, 0, 4},      {1.23456, 3, 1.235}, {10.0, 2, 10.0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.valor << " with " << int(c.casas) << " decimals");
        EXPECT_DOUBLE_EQ(TF_Devolucao_Nota_Entrada_Detalhe::Redonda(c.casas, c.valor), c.esperado);
    }
}

TEST_F(Icms, ItemDiscountMustStayBelowTheItemValue)
{
    auto& l = abreLista();
    // Starts with the closing quote of the item value, which the texts in `valores` leave open.
    const QString fim = QStringLiteral("\".\rPara continuar a operação será necessário adequar o valor do desconto "
                                       "referente a esta devolução que fica na tela \"Detalhes da Devolução\", aba "
                                       "\"Nota Saída -> Valores \", campo \"Descontos\".");
    // A discount equal to the item value is already refused: 100 of 100 fails, 99.99 passes.
    const struct {
        double desconto, valorItem;
        bool aceito;
        const char* valores;   // the two amounts as the message shows them
    } casos[] = {{99.99, 100, true, nullptr},
                 {100, 100, false, "\"100,00\" é maior que o valor total do item \"100,00"},
                 {1234.5, 1000, false, "\"1.234,50\" é maior que o valor total do item \"1.000,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.desconto << " of " << c.valorItem);
        if (!c.aceito)
            user.expectMessage(QStringLiteral("O Valor do desconto que foi rateado para este item ")
                               + QString::fromUtf8(c.valores) + fim)
                .withCaption(QStringLiteral("Atenção! Devolução Parcial"))
                .withType(ui::mtWarning);
        EXPECT_EQ(l.Detalhe->validaDescontoItemSuprimentos(c.desconto, c.valorItem), c.aceito);
        EXPECT_EQ(user.pendingExpectations(), 0);
    }
}

TEST_F(Icms, IcmsOfOneItemFromTheServer)
{
    auto& l = abreLista();
    struct Caso {
        const char* nome;
        bool atualizaBase, atualizaValor;
        double tipo, reducao, diferido, transferencia;
        // What the by-reference arguments hold before the call. Where the base or the value is not
        // updated they must come back as they were, such as the 80, 1 and 2 of the last two cases.
        double baseAntes, descontoAntes, despesasAntes, icmsAntes;
        double base, desconto, despesas, icms;
    };
    // Goods 100 of a 300 invoice with discount 30 and expenses 60; freight 5, IPI 10, rate 12%.
    const Caso casos[] = {
        {"shares of the discount and expenses", true, true, 1, 0, 0, 0, 0, 0, 0, 0, 125, 10, 20, 15},
        {"reduced base", true, true, 1, 20, 0, 0, 0, 0, 0, 0, 100, 10, 20, 12},
        {"exempt item", true, true, 2, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 0},
        {"transfer note", true, true, 1, 0, 0, 1, 0, 0, 0, 0, 125, 10, 20, 0},
        {"deferred ICMS", true, true, 1, 0, 40, 0, 0, 0, 0, 0, 125, 10, 20, 9},
        {"base kept", false, true, 1, 0, 0, 0, 80, 1, 2, 0, 80, 1, 2, 9.6},
        {"nothing updated", false, false, 1, 0, 40, 0, 80, 1, 2, 7, 80, 1, 2, 7},
    };
    // First case: shares 30 x 100 / 300 = 10 and 60 x 100 / 300 = 20, base 100 - 10 + 20 + 5 + 10
    // = 125, ICMS 12% = 15. A reduction of 20% takes the base to 100 and the ICMS to 12, deferring
    // 40% leaves 9 of the 15, and the kept base of 80 gives 9.60.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The transfer flag lives in the list form and is not passed as an argument, so it is set
        // anew for each case; otherwise the transfer case would zero the ICMS of those after it.
        l.vnotaTransferenciaICMS = c.transferencia;
        double aliquota = 12, reducao = c.reducao, base = c.baseAntes, desconto = c.descontoAntes,
               despesas = c.despesasAntes, icms = c.icmsAntes;
        l.Detalhe->CalculoIcms(c.atualizaBase, c.atualizaValor, 30, 100, 300, 60, 5, 10, c.tipo, aliquota, reducao, base,
                               desconto, despesas, icms, c.diferido);
        EXPECT_DOUBLE_EQ(aliquota, 12);
        EXPECT_DOUBLE_EQ(reducao, c.reducao);
        EXPECT_DOUBLE_EQ(base, c.base);
        EXPECT_DOUBLE_EQ(desconto, c.desconto);
        EXPECT_DOUBLE_EQ(despesas, c.despesas);
        EXPECT_NEAR(icms, c.icms, 1e-9);
    }
}

// The category's flag has reached the list form as vnotaTransferenciaICMS by the time the editor
// is open. The discount still lowers the base, 100 - 3.33 = 96.67, while the ICMS, stored as 12
// before, drops to 0.
TEST_F(Icms, AnIcmsTransferCategoryDebitsNoIcms)
{
    devolucaoComItens(TresIguais, 0, 10);
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET NOTA_TRANSFERENCIA_ICMS = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 40");
    session().commit();
    altera([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery&) {
        EXPECT_EQ(lista->vnotaTransferenciaICMS, 1);
        d.RecalculaIcms(true);
    });
    esperaItens(itens(), {{3.33, 0, 96.67, 0}, {3.33, 0, 96.67, 0}, {3.34, 0, 96.66, 0}});
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(Icms, RecalculationOnlyWhenTheHeaderCarriesExpensesOrDiscount)
{
    // 96.67 x 12% = 11.6004 and 96.66 x 12% = 11.5992, both 11.60 in cents. In the first case a
    // recalculation would turn the 90 into 100, so an untouched 90 proves that none ran.
    const struct {
        const char* nome;
        double descontosCabecalho;
        std::vector<Linha> esperadas;
    } casos[] = {
        {"all four values 0: the items keep their own bases", 0,
         {{0, 0, 90, 10.8}, {0, 0, 90, 10.8}, {0, 0, 90, 10.8}}},
        {"a stored discount is spread again when asked", 10,
         {{3.33, 0, 96.67, 11.6}, {3.33, 0, 96.67, 11.6}, {3.34, 0, 96.66, 11.6}}},
    };
    devolucaoComItens(TresIguais);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET DESCONTOS = :1", {c.descontosCabecalho});
        // Bases that a recalculation would not give back.
        exec("UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET BASE_CALCULO_ICMS = 90, VALOR_ICMS_NFE = 10.8, VALOR_DESCONTO = 0");
        session().commit();
        // Drops the list opened by the previous case, which was loaded before the updates above;
        // altera() opens a new one.
        lista.reset();
        altera([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery&) { d.RecalculaIcms(true); });
        esperaItens(itens(), c.esperadas);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(Icms, WithoutManualItemsTheHeaderValuesAreSpreadWithoutAQuestion)
{
    devolucaoComItens(TresIguais);
    altera([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
        digitaValor(d, *d.DBEDescontos, "10");
        // Each item takes its share; the last one the cent the shares left over.
        esperaItens(itens(), {{3.33, 0, 96.67, 11.6}, {3.33, 0, 96.67, 11.6}, {3.34, 0, 96.66, 11.6}});
        EXPECT_DOUBLE_EQ(q.FieldByName("DESCONTOS")->AsFloat(), 10);
        EXPECT_EQ(d.lblValorTotal->Caption(), QStringLiteral("290,00"));

        digitaValor(d, *d.DBEDespesasAcessorias, "20");
        // 20 / 3 gives 6.67, 6.67 and 6.66. The bases are 100 - 3.33 + 6.67 = 103.34 twice and 100
        // - 3.34 + 6.66 = 103.32, and 12% of either is 12.40 in cents.
        esperaItens(itens(), {{3.33, 6.67, 103.34, 12.4}, {3.33, 6.67, 103.34, 12.4}, {3.34, 6.66, 103.32, 12.4}});
        EXPECT_DOUBLE_EQ(q.FieldByName("DESCONTOS")->AsFloat(), 10);
        EXPECT_EQ(d.lblValorTotal->Caption(), QStringLiteral("310,00"));

        // Saving inside the action ends the edit state, so altera() has nothing left to cancel and
        // the header values below are the stored ones.
        gui::click(*d.B_Grava);
    });
    EXPECT_TRUE(user.messages().isEmpty()) << user.messages().join("\n").toStdString();
    const auto cabecalho = support::rowsOf(session(), "SELECT DESCONTOS, DESPESAS_ACESSORIAS FROM NORIX_MAT.NOTA_DEVOLUCAO");
    ASSERT_EQ(cabecalho.size(), 1);
    EXPECT_DOUBLE_EQ(cabecalho[0][0].toDouble(), 10);
    EXPECT_DOUBLE_EQ(cabecalho[0][1].toDouble(), 20);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(VALOR_DESCONTO) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO").toDouble(), 10);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(DESPESAS_ACESSORIAS) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO").toDouble(), 20);
    // PIS and COFINS follow the new ICMS base of an item whose PIS base was empty.
    const auto pis = support::rowsOf(session(), "SELECT BASE_CALCULO_PIS, VALOR_PIS_NFE, VALOR_COFINS_NFE "
                                                "FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = 1");
    // The PIS base was filled by the first spreading, 100 - 3.33, and stays there although the
    // expenses later raise the ICMS base to 103.34.
    EXPECT_NEAR(pis[0][0].toDouble(), 96.67, 1e-9);
    // Computed unrounded (1.595055 and 7.34692); the columns keep cents, as the database stores them.
    EXPECT_NEAR(pis[0][1].toDouble(), 1.60, 1e-9);
    EXPECT_NEAR(pis[0][2].toDouble(), 7.35, 1e-9);
    // The invoice's ICMS line sums the items.
    const auto linhas = support::rowsOf(session(), "SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, "
                                                   "ALIQUOTA, IMPOSTO_DEBITADO, ORIGEM FROM NORIX_FIS.TRIBUTACAO_SAIDA");
    // The three items share nature of operation and rate, so they end in one line: 103.34 + 103.34
    // + 103.32 = 310, and 12% of it is 37.20, equal to 3 x 12.40.
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toInt(), 5202);
    EXPECT_EQ(linhas[0][1].toInt(), 1);
    EXPECT_DOUBLE_EQ(linhas[0][2].toDouble(), 310);
    EXPECT_DOUBLE_EQ(linhas[0][3].toDouble(), 12);
    EXPECT_DOUBLE_EQ(linhas[0][4].toDouble(), 37.2);
    EXPECT_EQ(linhas[0][5].toString(), "A");
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(Icms, AManualItemAsksBeforeTheExpensesAreSpread)
{
    const QString pergunta = QStringLiteral(
        "O campo Despesas Acessórias foi alterado o valor de 0,00 para 30,00 e este processo irá implicar no recalculo "
        "das bases de calculo e valor de ICMS de todos os itens. Deseja Continuar");
    // The second case can start from the same rows because the answer "No" changes nothing: the
    // question again goes from 0,00 to 30,00.
    const struct {
        const char* nome;
        ui::TModalResult resposta;
        double despesasCabecalho;
        std::vector<Linha> esperadas;
    } casos[] = {
        {"No keeps the old expenses and every item", ui::mrNo, 0,
         {{0, 0, 100, 12}, {0, 0, 100, 12}, {0, 0, 100, 12}}},
        {"Yes spreads them", ui::mrYes, 30,
         {{0, 10, 110, 13.2}, {0, 10, 110, 13.2}, {0, 10, 110, 13.2}}},
    };
    devolucaoComItens({{1, 100}, {1, 100, 1}, {1, 100}});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        user.expectMessage(pergunta).withType(ui::mtConfirmation).withButtons(ui::mbYesNo).answer(c.resposta);
        altera([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
            digitaValor(d, *d.DBEDespesasAcessorias, "30");
            // A refusal also puts the header field back to 0, or it would disagree with the items.
            // With "Yes" it keeps 30, and each item gets 10, the manual one included: base 110,
            // ICMS 13.20.
            EXPECT_DOUBLE_EQ(q.FieldByName("DESPESAS_ACESSORIAS")->AsFloat(), c.despesasCabecalho);
            esperaItens(itens(), c.esperadas);
        });
        EXPECT_EQ(user.pendingExpectations(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(Icms, AFailedSaveSpreadsTheValuesAgainAtTheNextSave)
{
    // The recalculation inside the save belongs to its transaction and rolls back with it.
    devolucaoComItens(TresIguais);
    const std::vector<Linha> antes = {{0, 0, 100, 12}, {0, 0, 100, 12}, {0, 0, 100, 12}};
    altera([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
        // Set through the field and not typed, so nothing is spread before B_Grava and the
        // recalculation runs inside the save.
        q.FieldByName("DESCONTOS")->SetAsFloat(10);
        // The hook makes the save fail after the items were rewritten, so the rollback has to
        // bring their old values back.
        d.OnCommit = [](bool) { throw core::Exception(QStringLiteral("Falha ao gravar")); };
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros, QStringList{QStringLiteral("Falha ao gravar")});
        esperaItens(itens(), antes);
        EXPECT_DOUBLE_EQ(value("SELECT NVL(DESCONTOS, 0) FROM NORIX_MAT.NOTA_DEVOLUCAO").toDouble(), 0);

        d.OnCommit = [](bool) {};
        // Second click in the same editor with the same header value: the discount must count as
        // not yet spread, although the failed attempt had already worked it out. Were it taken as
        // done, the header would hold 10 and the items 0.
        gui::click(*d.B_Grava);
    });
    esperaItens(itens(), {{3.33, 0, 96.67, 11.6}, {3.33, 0, 96.67, 11.6}, {3.34, 0, 96.66, 11.6}});
    EXPECT_DOUBLE_EQ(value("SELECT DESCONTOS FROM NORIX_MAT.NOTA_DEVOLUCAO").toDouble(), 10);
    EXPECT_EQ(erros.size(), 1);
}

TEST_F(Icms, TotalsOfTheValuesTab)
{
    // Without boxes the items total is 3 x 108 = 324 and the invoice 324 + 10 - 4 + 4 = 334;
    // METODO_B shows 15 more, the IPI of 3 x 5. With the first material in boxes two items remain,
    // 216, and the invoice is 216 + 10 - 4 + 4 + 15 = 241.
    const struct {
        const char* nome;
        const char* calculoFaturamento;
        bool materialEmCaixa;   // the first material is sold in boxes of 12
        const char* totalItens;
        const char* totalNota;
    } casos[] = {
        // 3 x (100 + IPI 5 + returned IPI 1 + freight 2); expenses 10, discount 4, ICMS ST 4.
        {"billing without IPI", "METODO_A", false, "324,00", "334,00"},
        {"billing that adds the IPI", "METODO_B", false, "324,00", "349,00"},
        {"boxed materials stay out of the items total", "METODO_D", true, "216,00", "241,00"},
    };
    devolucaoComItens({{2, 50, 0, 5, 1, 2}, {2, 50, 0, 5, 1, 2}, {2, 50, 0, 5, 1, 2}}, 10, 4);
    exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET VALOR_ICMS_ST = 4");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE NORIX.CONFIG_NORIX SET CALCULO_FATURAMENTO = :1", {QString::fromLatin1(c.calculoFaturamento)});
        exec("DELETE FROM NORIX_VEN.PRODUTO");
        if (c.materialEmCaixa)
            exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, QUANTIDADE_CAIXA, "
                 "CODIGO_UNIDADE_MEDIDA) VALUES (1, 11, 12, 'CX')");
        session().commit();
        lista.reset();
        altera([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery&) {
            EXPECT_EQ(d.lblTotalItens->Caption(), QString::fromUtf8(c.totalItens));
            EXPECT_EQ(d.lblValorTotal->Caption(), QString::fromUtf8(c.totalNota));
            EXPECT_EQ(d.lblValorIpiDevolvido->Caption(), QString::fromLatin1(c.materialEmCaixa ? "2,00" : "3,00"));
            EXPECT_EQ(gui::find<ui::TLabel>(d, "lblTituloTotalItens").Caption(), QStringLiteral("Valor Total Itens Devolvidos"));
            EXPECT_EQ(gui::find<ui::TLabel>(d, "lblTituloValorTotal").Caption(), QStringLiteral("Valor Total da Nota"));
            EXPECT_EQ(gui::find<ui::TLabel>(d, "lblTituloValorIpiDevolvido").Caption(), QStringLiteral("Valor IPI Devolvido"));
            EXPECT_EQ(gui::find<ui::TDBText>(d, "DBTextTotalDevolvido").Caption(), QString::fromUtf8(c.totalItens));
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

} // namespace

namespace {

// A livestock return of company 1 (state PR) to a supplier in SP, whose invoice has the lines
// `valores`; the company's ICMS group gives 12% with 20% of base reduction outside the state.
class IcmsGado : public Icms {
protected:
    // Sets up the lookup the rebuild depends on: a company in PR and a supplier in SP select the
    // nature for outside the state, 6101, and SP's region 3 is the destination; group 7 holds the
    // entry for that pair. The tax lines themselves carry 6202, the nature of the invoice's
    // category.
    void devolucaoGado(const std::vector<double>& valores)
    {
        devolucao(Devolucao, 1, "D");
        exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET TIPO_DEVOLUCAO = 'M'");
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET UF = 'SP', SEQUENCIAL_CATEGORIA_PEDIDO = 40");
        exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET CODIGO_NATUREZA_OPERACAO = 6202 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 40");
        exec("INSERT INTO NORIX_MAT.ESTADO (UF, CODIGO_REGIAO_UF) VALUES ('SP', 3)");
        exec("INSERT INTO NORIX_MAT.ESTADO (UF, CODIGO_REGIAO_UF) VALUES ('PR', 4)");
        for (int natureza : {6202, 6101, 5101})
            exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (:1, :2, 'S')",
                 {natureza, QStringLiteral("Natureza %1").arg(natureza)});
        exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('020', 1)");
        exec("INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (1, 'ICMS', 1)");
        exec("INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (2, 'IPI', 1)");
        exec("INSERT INTO NORIX_PEC.PARAMETROS (CODIGO_EMPRESA, SEQUENCIAL_GRUPO_ICMS, NATUREZA_DENTRO_ESTADO, "
             "NATUREZA_FORA_ESTADO) VALUES (1, 7, 5101, 6101)");
        exec("INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
             "CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) VALUES (7, 6101, 3, '020', 12, 20)");
        int k = 0;
        for (double v : valores)
            exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, VALOR_TOTAL) "
                 "VALUES (:1, 1001, :2)", {++k, v});
        // A line of an earlier generation.
        exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
             "IMPOSTO_DEBITADO) VALUES (900, 1001, 6202, 1, 1, 1, 12, 0.12)");
        session().commit();
    }
    // Tax, tax type, rate, base and tax of each line, in that order.
    QList<QVariantList> linhas()
    {
        // Rate descending puts the taxed line before the reduction line, also for a transfer note,
        // whose tax type 3 would otherwise sort after 2. NVL lets an empty tax compare as 0.
        return support::rowsOf(session(), "SELECT CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, ALIQUOTA, BASE_CALCULO, "
                                          "NVL(IMPOSTO_DEBITADO, 0), CODIGO_NATUREZA_OPERACAO "
                                          "FROM NORIX_FIS.TRIBUTACAO_SAIDA ORDER BY 1, 3 DESC, 2");
    }
    // Rebuilds the tax lines of invoice 1001 in the open editor and returns the message of the
    // exception, or an empty string when none was thrown. It is caught inside the handler, so the
    // check of the tab also runs after a failed rebuild.
    QString rebuild()
    {
        QString erro;
        altera([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery&) {
            try {
                d.AtualizaTributacao(true, Devolucao, 1001);
            } catch (const core::Exception& e) {
                erro = e.message();
            }
            EXPECT_EQ(d.Q_Tributacao->RecordCount(), int(linhas().size()));   // the tab shows what is stored
        });
        return erro;
    }
};

// Expected row in the column order of linhas(); the nature is fixed, since the lines take it from
// the category.
QVariantList linha(int imposto, int tipo, double aliquota, double base, double valor)
{
    return {imposto, tipo, aliquota, base, valor, 6202};
}

void esperaLinhas(const QList<QVariantList>& obtidas, const QList<QVariantList>& esperadas)
{
    ASSERT_EQ(obtidas.size(), esperadas.size());
    for (int i = 0; i < obtidas.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i + 1);
        for (int c = 0; c < esperadas[i].size(); ++c)
            EXPECT_DOUBLE_EQ(obtidas[i][c].toDouble(), esperadas[i][c].toDouble()) << "column " << c;
    }
}

TEST_F(IcmsGado, ReducedBaseGivesAnIcmsLineAndAReductionLine)
{
    devolucaoGado({100});
    EXPECT_EQ(rebuild(), QString());
    // Of the 100, 80 are taxed at 12% = 9.60, and the 20 reduced away form a line of tax type 2
    // with rate 0; IPI gets a line of type 2 over the full 100. Three lines also show that the
    // stored line of base 1 was replaced.
    esperaLinhas(linhas(), {linha(1, 1, 12, 80, 9.6), linha(1, 2, 0, 20, 0), linha(2, 2, 0, 100, 0)});
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(IcmsGado, ATransferNoteSumsEveryItemInOneOtherLine)
{
    devolucaoGado({100, 50});
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET NOTA_TRANSFERENCIA_ICMS = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 40");
    session().commit();
    EXPECT_EQ(rebuild(), QString());
    // Both items go into one line of tax type 3: 150 less 20% is 120, tax 14.40, and the reduction
    // line holds the other 30.
    esperaLinhas(linhas(), {linha(1, 3, 12, 120, 14.4), linha(1, 2, 0, 30, 0), linha(2, 2, 0, 150, 0)});
}

TEST_F(IcmsGado, LinesStayWhenTheyCannotBeRebuilt)
{
    const struct {
        const char* nome;
        const char* preparo;
        const char* erro;
    } casos[] = {
        {"company outside country 55", "UPDATE NORIX_FIS.PAIS SET CODIGO_PAIS = 600", ""},
        {"no ICMS group entry", "DELETE FROM NORIX_VEN.ITEM_GRUPO_ICMS",
         "Item Grupo ICMS não cadastrado para natureza de operação 6101 e destino SP!"},
    };
    devolucaoGado({100});
    const auto antes = linhas();
    // The line stored by devolucaoGado() is the only one, and it must survive both cases,
    // including the one that throws.
    ASSERT_EQ(antes.size(), 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QString::fromLatin1(c.preparo));
        session().commit();
        lista.reset();
        const QString erro = rebuild();
        if (*c.erro)
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << erro.toStdString();
        else
            EXPECT_EQ(erro, QString());
        esperaLinhas(linhas(), antes);
        // Undoes both preparations, whichever ran. After the first case this adds a second group
        // entry, which the DELETE of the next case removes along with the first.
        exec("UPDATE NORIX_FIS.PAIS SET CODIGO_PAIS = 55");
        exec("INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, "
             "CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO) VALUES (7, 6101, 3, '020', 12, 20)");
        session().commit();
    }
}

// The livestock grid of a slaughterhouse: its pick lists, its read-only and tinted columns, the
// checks before a row is stored, the rows stored with their rounded total, and F3 on the unit.
TEST_F(IcmsGado, TheLivestockGridOffersItsCodesChecksAndStoresEachRow)
{
    devolucaoGado({100});
    exec("UPDATE NORIX_FIS.EMPRESA SET RAMO_ATIVIDADE = 'FRIG' WHERE CODIGO_EMPRESA = 1");
    exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) "
         "VALUES ('50', 'Saída tributada', 1)");
    exec("INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('CB', 'Cabeça')");
    exec("INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilograma')");
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA) VALUES (700, 1, 4321)");
    exec("INSERT INTO NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, "
         "SEQUENCIAL_NOTA_ENTRADA) VALUES (50, 1, 700)");
    // The item row below is stored without a weight; the 480 checked in the editor come from this
    // row of the incoming invoice.
    exec("INSERT INTO NORIX_PEC.ITEM_DESCRICAO_NOTA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_UNIDADE_MEDIDA, PESO) "
         "VALUES (700, 'CB', 480)");
    // 2 x 1500.125 = 3000.25. The unit value has half a cent and is exact in binary, so a quantity
    // of 1 later gives a true tie.
    exec("INSERT INTO NORIX_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, DESCRICAO, "
         "CODIGO_UNIDADE_MEDIDA, NOTA_ENTRADA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO) "
         "VALUES (60, 50, 'Boi gordo', 'CB', 4321, 2, 1500.125, 3000.25, 6202)");
    session().commit();
    // F3 uses this global search form, so it must exist before the grid gets the key; the end of
    // the test frees it.
    ui::Application->CreateForm(F_PesquisaGlobal);
    altera([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery&) {
        ASSERT_TRUE(d.TabSheet4->TabVisible());
        d.PageControl1->ClickTab(d.TabSheet4);
        gui::savePicture(d, returnstest::foto(QStringLiteral("gado_itens.png")));
        ASSERT_EQ(d.Q_Item_Gado->RecordCount(), 1);
        EXPECT_EQ(d.Q_Item_Gado->FieldByName(QStringLiteral("QUANTIDADE"))->DisplayText(), QStringLiteral("2,0000"));
        // The display rounds 1500.125 up to 1.500,13, unlike the stored total at the end, which
        // goes to the even cent, 1500.12.
        EXPECT_EQ(d.Q_Item_Gado->FieldByName(QStringLiteral("VALOR_UNITARIO"))->DisplayText(), QStringLiteral("1.500,13"));
        EXPECT_DOUBLE_EQ(d.Q_Item_Gado->FieldByName(QStringLiteral("PESO"))->AsFloat(), 480);

        // Pick lists are gathered by field name and editable captions in column order, so the
        // checks below fix both the choices and the sequence of the columns.
        QMap<QString, QStringList> listas;
        QStringList editaveis;
        for (int i = 0; i < d.DBGridItemGado->Columns()->Count(); ++i) {
            ui::TColumn* c = d.DBGridItemGado->Columns()->Items(i);
            for (int k = 0; k < c->PickList()->Count(); ++k)
                listas[c->FieldName()] << c->PickList()->Strings(k);
            if (!c->ReadOnly()) {
                editaveis << c->Title()->Caption();
                EXPECT_EQ(c->Color(), ui::TColor(16705511)) << c->FieldName().toStdString();
            }
        }
        EXPECT_EQ(listas.value("CODIGO_NATUREZA_OPERACAO"), (QStringList{"5101", "6101"}));   // all but the row's
        EXPECT_EQ(listas.value("SITUACAO_TRIBUTARIA_ICMS"), QStringList{"020"});
        EXPECT_EQ(listas.value("SITUACAO_TRIBUTARIA_IPI"), QStringList{"50"});
        EXPECT_EQ(editaveis, (QStringList{"Quantidade", "Und.", "CFOP", "Sit.Trib. ICMS", "Sit.Trib. IPI", "Aliq. IPI",
                                          "Aliq. ICMS", "Redução B. Cálc."}));

        // An unknown tax situation throws the change away.
        const struct { const char* campo; const char* mensagem; } recusas[] = {
            {"SITUACAO_TRIBUTARIA_ICMS", "Código Situação Tributária ICMS inválido!"},
            {"SITUACAO_TRIBUTARIA_IPI", "Código Situação Tributária IPI inválido!"}};
        for (const auto& r : recusas) {
            d.Q_Item_Gado->Edit();
            // A valid change made beside the bad code; the 2 read back after the loop shows that
            // the refusal dropped the whole edit and not just the code.
            d.Q_Item_Gado->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(5);
            d.Q_Item_Gado->FieldByName(QLatin1String(r.campo))->SetAsString(QStringLiteral("999"));
            user.expectMessage(QString::fromUtf8(r.mensagem));
            // The user sees the message, and EAbort then stops the Post. The dataset is back in
            // browse state, so the next pass has to call Edit() again.
            EXPECT_THROW(d.Q_Item_Gado->Post(), core::EAbort);
            EXPECT_EQ(d.Q_Item_Gado->State(), db::dsBrowse);
        }
        EXPECT_DOUBLE_EQ(value("SELECT QUANTIDADE FROM NORIX_PEC.ITEM_NOTA_DEVOLUCAO").toDouble(), 2);

        // A stored row: its total rounded half to even, the rates typed beside it, the tax lines
        // rebuilt; F3 in the unit column searches the units (the grid is editable while the
        // return is new).
        d.DBGridItemGado->SetReadOnly(false);
        d.Q_Item_Gado->Edit();
        d.Q_Item_Gado->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(1);
        d.Q_Item_Gado->FieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_ICMS"))->SetAsString(QStringLiteral("020"));
        d.Q_Item_Gado->FieldByName(QStringLiteral("ALIQUOTA_ICMS"))->SetAsFloat(12);
        // Column 3 is the unit, the field that F3 fills; it must be selected before the key is
        // pressed.
        d.DBGridItemGado->SetSelectedIndex(3);
        // Registered before the key press, as the search runs modally inside it: the handler moves
        // to KG and confirms.
        user.onModal("TF_PesquisaGlobal", [](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Código"), QStringLiteral("KG")));
            return ui::mrOk;
        });
        ASSERT_TRUE(gui::focus(*d.DBGridItemGado));
        gui::pressKey(*d.DBGridItemGado, ui::VK_F3);
        EXPECT_EQ(d.Q_Item_Gado->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->AsString(), QStringLiteral("KG"));
        gui::pressKey(*d.DBGridItemGado, ui::VK_TAB);   // leaving the column stores the row
        EXPECT_EQ(d.Q_Item_Gado->State(), db::dsBrowse);
        EXPECT_EQ(erros.join("\n"), QString());
    });
    // Hides the helper linha() for the rest of the test. The row is in the table even though
    // altera() cancelled the header edit, as the grid stores its rows on their own.
    const auto linha = support::rowsOf(session(), "SELECT QUANTIDADE, VALOR_TOTAL, SITUACAO_TRIBUTARIA_ICMS, "
                                                  "ALIQUOTA_ICMS, CODIGO_UNIDADE_MEDIDA FROM NORIX_PEC.ITEM_NOTA_DEVOLUCAO");
    ASSERT_EQ(linha.size(), 1);
    EXPECT_DOUBLE_EQ(linha[0][0].toDouble(), 1);
    EXPECT_DOUBLE_EQ(linha[0][1].toDouble(), 1500.12);   // 1500.125 to the even cent
    EXPECT_EQ(linha[0][2].toString(), QStringLiteral("020"));
    EXPECT_DOUBLE_EQ(linha[0][3].toDouble(), 12);
    EXPECT_EQ(linha[0][4].toString(), QStringLiteral("KG"));
    // Also sets the global back to null, so that no dangling pointer outlives the test.
    core::FreeAndNil(F_PesquisaGlobal);
}

} // namespace
