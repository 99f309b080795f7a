// The returned item window: what it shows and lets the user type when an item is opened, the checks
// of its fields, and how a change of quantity, unit, price or tax situation recalculates the item.
#include "tests/returns/returns_fixture.h"

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Item.h"

using namespace returnstest;

namespace {

// Fixture for the item window tests. SetUp creates the two search forms, devolucaoComItem seeds
// one return with one item, and abreItem drives the windows: list, return editor, item window. A
// test passes abreItem a lambda that acts as the user and checks the item's dataset. Edits still
// pending when the lambda ends are cancelled, so the cases of a loop can share one seed as long as
// they do not save.
class Item : public DevolucaoTest {
protected:
    static constexpr int Devolucao = 1;

    // The base is set up first and torn down last, so both search forms live entirely inside the
    // base fixture's lifetime.
    void SetUp() override
    {
        DevolucaoTest::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal2);
    }
    void TearDown() override
    {
        // Frees the form and clears its global pointer, so that nothing is left pointing at a
        // destroyed form when the next test starts.
        core::FreeAndNil(F_PesquisaGlobal);
        core::FreeAndNil(F_PesquisaGlobal2);
        DevolucaoTest::TearDown();
    }

    // Return 1 (invoice not issued) with one item: material 11, 10 "UN" at 100, CFOP 5202, CST "000"
    // taxed at 12 %, ICMS ST base 100 and value 18; the incoming invoice had 10 units.
    void devolucaoComItem(double desconto = 0, double despesas = 0)
    {
        // The rows form a chain that has to stay consistent: return 1 is linked by
        // ENTRADA_NOTA_DEVOLUCAO 50 to incoming invoice 700, and the returned item hangs from link
        // 50, not from the return itself. Changing one of these ids means changing it in each
        // insert that refers to it.
        devolucao(Devolucao, 1, "D");
        // There is no WHERE, so every return in the table gets the CFOP. That is enough while a
        // test has a single return; a second one would need its own filter.
        exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET CODIGO_NATUREZA_OPERACAO = 5202");
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) "
             "VALUES (5202, 'Devolução de compra', 'S', 'DE')");
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) "
             "VALUES (6202, 'Devolução de compra fora do estado', 'S', 'FE')");
        exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
             "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('000', 'Tributada integralmente', 1, 0, 0)");
        // The untaxed counterpart of "000": tax type 2 instead of 1. The tests switch to it to see
        // rates cleared and the highlighted ICMS opened for typing.
        exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
             "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('040', 'Isenta', 2, 0, 0)");
        exec("INSERT INTO NORIX_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (1, 'Compras')");
        exec("INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME) VALUES (1, 'Central')");
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, "
             "SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (700, 1, 4321, 1)");
        exec("INSERT INTO NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, "
             "SEQUENCIAL_NOTA_ENTRADA) VALUES (50, :1, 700)", {Devolucao});
        exec("INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')");
        exec("INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('CX', 'Caixa')");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (11, 'Parafuso', 'UN')");
        // The 10 units received here are what a returned quantity is measured against: returning 4
        // of them gives 40 %.
        exec("INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
             "CODIGO_ALMOXARIFADO, QUANTIDADE, IPI, VALOR_IPI) VALUES (1, 700, 11, 1, 10, 0, 0)");
        // The amounts agree with each other: 10 x 100 gives the ICMS base 1000, and 12 % of it the
        // 120. Expected values in the tests are derived from these, so a changed seed changes them
        // too. The two bound values are the discount and the accessory expenses.
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, "
             "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, "
             "VALOR_UNITARIO, CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS, ALIQUOTA_ICMS_NFE, REDUCAO_BASE_ICMS, "
             "BASE_CALCULO_ICMS, VALOR_ICMS_NFE, VALOR_DESCONTO, DESPESAS_ACESSORIAS, BASE_CALCULO_ICMS_ST, "
             "VALOR_ICMS_ST, VALOR_IPI, VALOR_FRETE, TRIBUTACAO_ALTERADA_MANUAL) "
             "VALUES (1, 50, 11, 1, 10, 10, 'UN', 100, 5202, '000', 12, 0, 1000, 120, :1, :2, 100, 18, 0, 0, 0)",
             {desconto, despesas});
        // Committed, so a rollback in the windows cannot take the seed away between two openings.
        session().commit();
    }

    // Opens the return in its editor and the item in the item window, where `age` acts as the user;
    // the item's changes are left unsaved.
    void abreItem(const std::function<void(TF_Devolucao_Nota_Entrada_Detalhe_Item&, db::TQuery&)>& age,
                  double geraEstorno = 0)
    {
        // The list is opened once and reused by later calls in the same test. A test that changes
        // header data between cases has to call abreLista itself first, as the CFOP test does.
        if (!lista)
            abreLista();
        posiciona(Devolucao);
        bool aberto = false;
        // Handlers are registered before the click at the end, because the click opens the modal
        // windows and returns only after they have closed. The item window's handler is registered
        // inside the editor's, since it needs the editor's own item query.
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
            // The handler owns the item window, which is destroyed when the handler returns. The
            // global points at it only in between and is set back to null before that happens.
            core::Owned<TF_Devolucao_Nota_Entrada_Detalhe_Item> janela(
                core::Create<TF_Devolucao_Nota_Entrada_Detalhe_Item>(&d, &d));
            F_Devolucao_Nota_Entrada_Detalhe_Item = janela.get();
            janela->Gera_Estorno_Debito_Indevido_Devolucao = geraEstorno;
            // Starts the marker at 0 for each opening, so a test that reads it sees only what its
            // own action did.
            d.QuantidadeValorUnitarioAlterado = 0;
            user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Item", [&](ui::TForm& item) {
                aberto = true;
                // The lambda gets the editor's item query as well as the window, so it can check
                // field values directly instead of reading formatted text from the edits. An
                // ASSERT that fails in the lambda leaves only the lambda; the clean-up below still
                // runs.
                age(static_cast<TF_Devolucao_Nota_Entrada_Detalhe_Item&>(item), *d.Q_Item);
                // Drops whatever the lambda left unsaved. After a successful save the query is
                // back in browse state and there is nothing to cancel.
                if (d.Q_Item->State() == db::dsEdit)
                    d.Q_Item->Cancel();
                return ui::mrCancel;
            });
            janela->AlteraRegistro(d.Q_Item);
            F_Devolucao_Nota_Entrada_Detalhe_Item = nullptr;
            // Recalculating an item also changes totals in the list's header query, such as
            // TOTAL_PRODUTOS. Cancelling them here lets the next case start from the stored 1000
            // again.
            if (lista->Q_Devolucao->State() == db::dsEdit)
                lista->Q_Devolucao->Cancel();
            return ui::mrCancel;
        });
        gui::click(*lista->B_Altera);
        // Without this check, a click that never reached the item window would skip every
        // expectation in the lambda and the test would still pass.
        EXPECT_TRUE(aberto);
    }

    static double num(db::TQuery& q, const char* campo) { return q.FieldByName(QLatin1String(campo))->AsFloat(); }
    // Both quantities are passed as the window formats them, with a decimal comma and two places:
    // a typed "4" appears in the question as "4,00".
    static QString perguntaQuantidade(const char* de, const char* para)
    {
        return QStringLiteral("O campo Quantidade foi alterado de %1 para %2 e este processo irá implicar no recalculo "
                              "das Bases de Cálculo e Valor dos Impostos do item! Deseja continuar?")
            .arg(QLatin1String(de), QLatin1String(para));
    }
};

// Opens the same item under four combinations of return reason, lot control and undue-debit
// reversal. Price editing depends on the reason, unit editing on the lot control, and the reversal
// check box on the value abreItem puts into the window before showing it.
TEST_F(Item, OpeningShowsWhatTheItemAndTheReturnReasonAllow)
{
    struct Caso {
        const char* nome;
        int permitePreco;
        const char* lote;
        double geraEstornoCabecalho;
        bool precoHabilitado, unidadeHabilitada, estornoVisivel;
    };
    const Caso casos[] = {
        {"reason forbids price changes", 0, "N", 0, false, true, false},
        {"reason allows price changes", 1, "N", 0, true, true, false},
        {"lot-controlled material", 1, "S", 0, true, false, false},
        {"category reverses undue debits", 0, "N", 1, false, true, true},
    };
    devolucaoComItem();
    exec("INSERT INTO NORIX_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, NUMERO_LOTE_FABRICA) VALUES (1, 'L1')");
    for (const Caso& c : casos) {
        // Clears the lot row of an earlier case, so only the lot-controlled case has one and the
        // fixed id 1 can be inserted without a clash.
        SCOPED_TRACE(c.nome);
        // A lot-controlled item leaves from a lot, or the return cannot be closed.
        exec("DELETE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE");
        if (QLatin1String(c.lote) == QLatin1String("S"))
            exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE (ID_ITEM_NOTA_DEVOLUCAO_LOTE, ID_LOTE_VALIDADE, "
                 "ID_ITEM_NOTA_DEVOLUCAO, QUANTIDADE) VALUES (1, 1, 1, 10)");
        exec("UPDATE NORIX_MAT.MOTIVO_DEVOLUCAO_COMPRA SET PERMITIR_ALTERAR_PRECO = :1", {c.permitePreco});
        exec("UPDATE NORIX_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = :1", {QString::fromLatin1(c.lote)});
        session().commit();
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
            EXPECT_EQ(w.Caption(), QStringLiteral("Detalhes Item Devolução"));
            EXPECT_FALSE(w.B_Novo->Visible());
            EXPECT_EQ(w.DBEdtValorUnMaterial->Enabled(), c.precoHabilitado);
            EXPECT_EQ(w.DBEdtUnMaterial->Enabled(), c.unidadeHabilitada);
            EXPECT_EQ(w.CkB_GeraEstornoDebito->Visible(), c.estornoVisivel);
            EXPECT_FALSE(w.DBEdit1->Enabled());
            EXPECT_FALSE(w.tbDifal->TabVisible());       // CFOP 5202
            EXPECT_FALSE(w.TabPatrimonio->TabVisible()); // no written-off assets
            EXPECT_EQ(w.PageControl1->ActivePage(), w.TabTributacao);
            EXPECT_EQ(w.PageControl4->ActivePage(), w.TabIcms);
            // Taxed CST: the highlighted ICMS follows the ICMS value and cannot be typed.
            EXPECT_FALSE(w.Edt_ValorIcmsDestacadoNfe->Enabled());
            // The seed does not fill the PIS base, so this 1000 (10 x 100) has been calculated by
            // the time the window is shown.
            EXPECT_DOUBLE_EQ(num(item, "BASE_CALCULO_PIS"), 1000);
        }, c.geraEstornoCabecalho);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// Types a CFOP and leaves the field, with the supplier's state and rural property varied. A
// refused code brings an error and keeps the focus in the edit. The DIFAL tab does not wait for
// acceptance: it shows for each of the 6xxx codes here, even the refused and the unregistered one.
TEST_F(Item, TheCfopMustBeOfTheSupplierState)
{
    struct Caso {
        const char* nome;
        const char* ufFornecedor;
        int propriedade;   // rural property of the return, 0 for none
        const char* cfop;
        bool recusado, abaDifal;
    };
    // In the last case the supplier is in SP, but the return names property 30, which lies in PR.
    // The property's state decides, so 6202 is refused as it is for a PR supplier.
    const Caso casos[] = {
        {"inside the state", "PR", 0, "5202", false, false},
        {"out-of-state CFOP, same state", "PR", 0, "6202", true, true},
        {"out-of-state CFOP, other state", "SP", 0, "6202", false, true},
        {"unknown CFOP is left to the item check", "PR", 0, "6999", false, true},
        {"supplier elsewhere, its rural property in the state", "SP", 30, "6202", true, true},
    };
    devolucaoComItem();
    // Gives the supplier the same entity id, 9, as the rural property inserted below, so that the
    // property belongs to it.
    exec("UPDATE NORIX_MAT.FORNECEDOR SET ID_ENTIDADE = 9");
    exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (1, 'Castro', 'PR')");
    // The property row has no state of its own; it is reached through its CEP, which leads to the
    // city Castro and from there to PR.
    exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('84165-000', 1)");
    exec("INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CEP, ID_ENTIDADE) "
         "VALUES (30, 'Sítio Alegre', '84165-000', 9)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE NORIX_MAT.FORNECEDOR SET UF = :1", {QString::fromLatin1(c.ufFornecedor)});
        // An empty QVariant binds NULL, so a case with 0 has no property at all rather than a
        // reference to a property numbered 0.
        exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET ID_PROPRIEDADE_RURAL = :1",
             {c.propriedade ? QVariant(c.propriedade) : QVariant()});
        session().commit();
        abreLista();   // the header is read when the list opens
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery&) {
            if (c.recusado)
                user.expectMessage(QStringLiteral("Não pode utilizar este CFOP, pois não é de Dentro do Estado!"))
                    .withType(ui::mtError);
            ASSERT_TRUE(gui::focus(*w.DBEdtCfop));
            gui::typeAndLeave(*w.DBEdtCfop, QString::fromLatin1(c.cfop));
            // Shows that the error came up while leaving the edit; a message that is still
            // expected here never appeared.
            EXPECT_EQ(user.pendingExpectations(), 0);
            EXPECT_EQ(w.DBEdtCfop->Focused(), c.recusado);
            EXPECT_EQ(w.tbDifal->TabVisible(), c.abaDifal);
        });
    }
    // One message for each of the two refused cases, so the three accepted ones were silent.
    EXPECT_EQ(user.messages().size(), 2);
}

// Changes the quantity from 10 to 4 and answers the question both ways. Yes rescales the bases and
// taxes of the item and the header total; No puts the old quantity back and leaves the amounts as
// they were.
TEST_F(Item, AQuantityChangeRecalculatesTheItemOnlyWhenConfirmed)
{
    devolucaoComItem();
    struct Caso {
        const char* nome;
        ui::TModalResult resposta;
        double quantidade, base, icms, baseSt, valorSt, totalProdutos;
        int alterado;
    };
    // Confirmed, everything shrinks to 4/10: base 1000 to 400, ICMS 120 to 48, ST base 100 to 40
    // and ST value 18 to 7.2. Refused, the seeded figures must come back exactly.
    const Caso casos[] = {
        {"confirmed", ui::mrYes, 4, 400, 48, 40, 7.2, 400, 1},
        {"refused", ui::mrNo, 10, 1000, 120, 100, 18, 1000, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
            user.expectMessage(perguntaQuantidade("10,00", "4,00")).withType(ui::mtConfirmation).answer(c.resposta);
            ASSERT_TRUE(gui::focus(*w.DBEdtQtdMaterial));
            gui::typeAndLeave(*w.DBEdtQtdMaterial, QStringLiteral("4"));
            EXPECT_EQ(user.pendingExpectations(), 0);
            EXPECT_DOUBLE_EQ(num(item, "QUANTIDADE_DIGITADA"), c.quantidade);
            EXPECT_DOUBLE_EQ(num(item, "BASE_CALCULO_ICMS"), c.base);
            EXPECT_DOUBLE_EQ(num(item, "VALOR_ICMS_NFE"), c.icms);
            EXPECT_DOUBLE_EQ(num(item, "BASE_CALCULO_ICMS_ST"), c.baseSt);
            EXPECT_DOUBLE_EQ(num(item, "VALOR_ICMS_ST"), c.valorSt);
            EXPECT_DOUBLE_EQ(num(item, "BASE_CALCULO_PIS"), c.base);
            // Seeded as 0 and expected as 1 after either answer, so it cannot be used to tell
            // whether the user confirmed.
            EXPECT_EQ(item.FieldByName(QStringLiteral("TRIBUTACAO_ALTERADA_MANUAL"))->AsInteger(), 1);
            // The header total lives in the list's query, not in the item's, and must already
            // follow the item before anything is saved.
            EXPECT_DOUBLE_EQ(num(*lista->Q_Devolucao, "TOTAL_PRODUTOS"), c.totalProdutos);
            EXPECT_EQ(lista->Detalhe->QuantidadeValorUnitarioAlterado, c.alterado);
        });
    }
}

// With a discount of 300, reducing the quantity to 2 leaves an item worth 200, less than its
// discount. The user has already agreed to the recalculation when the second message comes, so the
// quantity and both totals have to be taken back to 10 and 1000.
TEST_F(Item, AQuantityLeavingTheDiscountAboveTheItemValueIsUndone)
{
    devolucaoComItem(300);
    abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
        user.expectMessage(perguntaQuantidade("10,00", "2,00")).answer(ui::mrYes);
        user.expectMessageContaining(QStringLiteral("\"300,00\" é maior que o valor total do item \"200,00\""))
            .withCaption(QStringLiteral("Atenção! Devolução Parcial"));
        ASSERT_TRUE(gui::focus(*w.DBEdtQtdMaterial));
        gui::typeAndLeave(*w.DBEdtQtdMaterial, QStringLiteral("2"));
        EXPECT_EQ(user.pendingExpectations(), 0);
        EXPECT_DOUBLE_EQ(num(item, "QUANTIDADE_DIGITADA"), 10);
        // The item total is the gross 10 x 100; the discount of 300 is not taken off it.
        EXPECT_DOUBLE_EQ(num(item, "VALOR_TOTAL"), 1000);
        EXPECT_DOUBLE_EQ(num(*lista->Q_Devolucao, "TOTAL_PRODUTOS"), 1000);
    });
}

TEST_F(Item, UnitPriceChangeAsksOnlyWhenTheItemCarriesExpenses)
{
    devolucaoComItem(0, 50);
    // The price edit is enabled only when the return reason permits price changes; otherwise it
    // could not take the focus below.
    exec("UPDATE NORIX_MAT.MOTIVO_DEVOLUCAO_COMPRA SET PERMITIR_ALTERAR_PRECO = 1");
    session().commit();
    const QString pergunta = QStringLiteral(
        "O campo Valor Unitário foi alterado de 100,00 para 80,00 e este processo irá implicar no recalculo das bases "
        "de calculo e valor de ICMS de todos os itens. Deseja Continuar?");
    struct Caso {
        const char* nome;
        ui::TModalResult resposta;
        double preco, base;
    };
    // With header expenses 0 the item's expense share is recalculated to 0.
    const Caso casos[] = {{"confirmed", ui::mrYes, 80, 800}, {"refused", ui::mrNo, 100, 1000}};
    // Confirmed, the base is 10 x 80 = 800 and the ICMS 96. Refused, the price returns to 100,
    // with base 1000 and ICMS 120.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
            user.expectMessage(pergunta).answer(c.resposta);
            ASSERT_TRUE(gui::focus(*w.DBEdtValorUnMaterial));
            gui::typeAndLeave(*w.DBEdtValorUnMaterial, QStringLiteral("80"));
            EXPECT_EQ(user.pendingExpectations(), 0);
            EXPECT_DOUBLE_EQ(num(item, "VALOR_UNITARIO"), c.preco);
            EXPECT_DOUBLE_EQ(num(item, "BASE_CALCULO_ICMS"), c.base);
            EXPECT_DOUBLE_EQ(num(item, "VALOR_ICMS_NFE"), c.base * 0.12);
        });
    }
}

// Leaving the unit edit converts the typed quantity of 10 into the material's own unit and stores
// it in QUANTIDADE. A unit with no conversion for the material is refused, which keeps the focus
// in the edit and the old quantity in the item.
TEST_F(Item, TheTypedUnitIsConvertedOrRefused)
{
    devolucaoComItem();
    exec("INSERT INTO NORIX_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) "
         "VALUES (11, 'CX', 12)");
    exec("INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('FD', 'Fardo')");
    // FD has no row in CONVERSAO_UNIDADE, so its conversion can only come from this product: 3 per
    // box with method 'E', which divides.
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_CAIXA, "
         "METODO_CONVERSAO_UNIDADE) VALUES (1, 11, 'FD', 3, 'E')");
    session().commit();
    struct Caso {
        const char* unidade;
        bool aceita;
        double principal;
    };
    // UN is the material's own unit and stays 10. CX multiplies, 10 x 12 = 120, while FD divides,
    // 10 / 3 = 3.33333. KG has no conversion here and is refused.
    const Caso casos[] = {{"UN", true, 10}, {"CX", true, 120}, {"FD", true, 3.33333}, {"KG", false, 10}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.unidade);
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
            if (!c.aceita)
                user.expectMessage(QStringLiteral("Unidade medida inválida para o material informado !"))
                    .withType(ui::mtError);
            ASSERT_TRUE(gui::focus(*w.DBEdtUnMaterial));
            gui::typeAndLeave(*w.DBEdtUnMaterial, QString::fromLatin1(c.unidade));
            EXPECT_EQ(user.pendingExpectations(), 0);
            EXPECT_EQ(w.DBEdtUnMaterial->Focused(), !c.aceita);
            // EXPECT_DOUBLE_EQ tolerates only a few units in the last binary place, so 3.33333
            // passes only if the result was rounded to five decimals; a plain 10 / 3 would fail.
            EXPECT_DOUBLE_EQ(num(item, "QUANTIDADE"), c.principal);
        });
    }
}

// Leaving the CST edit sets the rate, the ICMS value and which edits are open. Under a taxed CST
// the rate can be typed and the highlighted ICMS mirrors the ICMS value; under an untaxed one the
// amounts go to 0 and the two edits swap their enabled state.
TEST_F(Item, AnUntaxedIcmsSituationClearsRatesAndFreesTheHighlightedIcms)
{
    devolucaoComItem();
    struct Caso {
        const char* cst;
        bool mensagem;
        double aliquota, icms, destacado;
        bool aliquotaHabilitada, destacadoHabilitado;
    };
    // "999" is not registered: it brings an error, yet the item ends up as with the untaxed "040".
    // For "000" the amounts are 12 % of 1000, which is 120, and the highlighted ICMS is the same
    // 120.
    const Caso casos[] = {
        {"040", false, 0, 0, 0, false, true},
        {"000", false, 12, 120, 120, true, false},
        {"999", true, 0, 0, 0, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cst);
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
            if (c.mensagem)
                user.expectMessage(QStringLiteral("Informe uma situação tributária válida")).withType(ui::mtError);
            // Every case changes the CST: "000" is reached from "040".
            if (QLatin1String(c.cst) == QLatin1String("000"))
                item.FieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_ICMS"))->SetValue(QStringLiteral("040"));
            ASSERT_TRUE(gui::focus(*w.DBEdit20));
            gui::typeAndLeave(*w.DBEdit20, QString::fromLatin1(c.cst));
            EXPECT_EQ(user.pendingExpectations(), 0);
            EXPECT_DOUBLE_EQ(num(item, "ALIQUOTA_ICMS_NFE"), c.aliquota);
            EXPECT_DOUBLE_EQ(num(item, "VALOR_ICMS_NFE"), c.icms);
            EXPECT_DOUBLE_EQ(num(item, "VALOR_ICMS_DESTACADO_NFE"), c.destacado);
            EXPECT_EQ(w.DBEdit4->Enabled(), c.aliquotaHabilitada);
            EXPECT_EQ(w.Edt_ValorIcmsDestacadoNfe->Enabled(), c.destacadoHabilitado);
        });
    }
}

// The supplier has the court order and the company deducts ICMS from PIS but not from COFINS, so
// the same item must end with two different bases. The deduction uses the highlighted ICMS typed
// by the user.
TEST_F(Item, ACourtOrderTakesTheHighlightedIcmsOutOfThePisBase)
{
    devolucaoComItem(0, 0);
    exec("UPDATE NORIX_MAT.FORNECEDOR SET LIMINAR_EXCLUIR_ICMS_BASE_PIS = 1");
    exec("UPDATE NORIX_FIS.EMPRESA SET DEDUZ_ICMS_PIS = 1, DEDUZ_ICMS_COFINS = 0");
    session().commit();
    struct Caso {
        const char* nome;
        const char* frete;
        const char* destacado;   // typed on the "040" (untaxed) CST, where it can be typed
        double basePis, baseCofins;
    };
    // First case: 1000 of goods plus 50 of freight is 1050, less 100 leaves 950 for PIS, with
    // COFINS at 1050. Second case: 1000 less 5000 would be negative, so the PIS base stops at 0,
    // while COFINS keeps the full 1000.
    const Caso casos[] = {
        {"ICMS deducted from PIS only", "50", "100", 1050 - 100, 1050},
        {"a highlighted ICMS above the gross leaves no PIS base", "0", "5000", 0, 1000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
            // The CST goes first, because the highlighted ICMS can be typed only under an untaxed
            // one; under the seeded "000" its edit is disabled.
            ASSERT_TRUE(gui::focus(*w.DBEdit20));
            gui::typeAndLeave(*w.DBEdit20, QStringLiteral("040"));
            ASSERT_TRUE(gui::focus(*w.DBEdtFrete));
            gui::typeAndLeave(*w.DBEdtFrete, QString::fromLatin1(c.frete));
            ASSERT_TRUE(w.Edt_ValorIcmsDestacadoNfe->Enabled());
            ASSERT_TRUE(gui::focus(*w.Edt_ValorIcmsDestacadoNfe));
            gui::typeAndLeave(*w.Edt_ValorIcmsDestacadoNfe, QString::fromLatin1(c.destacado));
            EXPECT_DOUBLE_EQ(num(item, "BASE_CALCULO_PIS"), c.basePis);
            EXPECT_DOUBLE_EQ(num(item, "BASE_CALCULO_COFINS"), c.baseCofins);
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// Redonda is a method of the item window, so the window has to be open even though no field of the
// item is touched.
TEST_F(Item, RedondaRoundsHalvesAwayFromZeroOnTheServer)
{
    devolucaoComItem();
    abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery&) {
        // 0.125, 0.375 and 2.5 are exact in binary, so they are true halves and not values
        // slightly off. Rounding halves to even would give 0.12 and 2 for the first and last of
        // them, and rounding halves upward would give -0.12 for -0.125.
        const struct {
            double valor;
            int casas;
            double esperado;
        } casos[] = {{0.125, 2, 0.13}, {0.375, 2, 0.38}, {-0.125, 2, -0.13}, {2.5, 0, 3}, {33.333333, 2, 33.33}};
        for (const auto& c : casos) {
            SCOPED_TRACE(testing::Message() << c.valor);
            EXPECT_DOUBLE_EQ(w.Redonda(c.valor, c.casas), c.esperado);
        }
    });
}

// For the CFOP, unit and CST buttons, checks which rows the search offers and that the chosen one
// lands in the item's field. A second opening then checks what follows from a choice, and that a
// cancelled search changes nothing.
TEST_F(Item, SearchesFillTheItemAndCheckItAsLeavingTheEditWould)
{
    devolucaoComItem();
    // An entry operation ('E'), which the CFOP search must leave out: only 5202 and 6202 are
    // expected in its list.
    exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) "
         "VALUES (1202, 'Devolução de venda', 'E', 'DE')");
    exec("INSERT INTO NORIX_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) "
         "VALUES (11, 'CX', 12)");
    // KG is a registered unit without a conversion for material 11, so the unit search must not
    // offer it.
    exec("INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilo')");
    // With the supplier in another state 6202 is acceptable. With one in PR the check on the CFOP
    // would refuse it.
    exec("UPDATE NORIX_MAT.FORNECEDOR SET UF = 'SP'");
    session().commit();
    struct Caso {
        const char* nome;
        const char* dialogo;
        const char* coluna;
        QVariant escolha;
        // A pointer to member, so the table can name the button before any window exists; each
        // case applies it to the window it has opened.
        ui::TSpeedButton* TF_Devolucao_Nota_Entrada_Detalhe_Item::*botao;
        const char* campo;
        QStringList esperados;   // what the search lists, in its column
    };
    const Caso casos[] = {
        {"CFOP", "TF_PesquisaGlobal2", "CFOP", 6202, &TF_Devolucao_Nota_Entrada_Detalhe_Item::b_cfop,
         "CODIGO_NATUREZA_OPERACAO", {"5202", "6202"}},
        {"unit", "TF_PesquisaGlobal", "Código", "CX", &TF_Devolucao_Nota_Entrada_Detalhe_Item::b_Unidade,
         "CODIGO_UNIDADE_DIGITADA", {"CX", "UN"}},
        {"ICMS CST", "TF_PesquisaGlobal2", "Código", "040", &TF_Devolucao_Nota_Entrada_Detalhe_Item::b_STributaria,
         "SITUACAO_TRIBUTARIA_ICMS", {"040", "000"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
            QStringList listados;
            // Plays the user in the search dialog: reads all the listed rows, then moves the query
            // to the wanted row and answers OK. The row the query stands on is the one that is
            // taken, so Locate must come after the loop, which ends past the last row.
            user.onModal(c.dialogo, [&](ui::TForm&) {
                db::TQuery* lista = QString::fromUtf8(c.dialogo) == "TF_PesquisaGlobal2" ? F_PesquisaGlobal2->Query
                                                                                        : F_PesquisaGlobal->Query;
                for (lista->First(); !lista->Eof(); lista->Next())
                    listados << lista->FieldByName(QString::fromUtf8(c.coluna))->AsString();
                EXPECT_TRUE(lista->Locate(QString::fromUtf8(c.coluna), c.escolha));
                return ui::mrOk;
            });
            gui::click(*(w.*c.botao));
            // Both lists are sorted before the comparison, so the test fixes which rows are
            // offered but not their order.
            listados.sort();
            QStringList esperados = c.esperados;
            esperados.sort();
            EXPECT_EQ(listados, esperados);
            EXPECT_EQ(item.FieldByName(QLatin1String(c.campo))->AsString(), c.escolha.toString());
        });
    }
    // What each leave handler did after its search: the DIFAL tab, the converted quantity, the cleared rate.
    abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            F_PesquisaGlobal2->Query->Locate(QStringLiteral("CFOP"), 6202);
            return ui::mrOk;
        });
        gui::click(*w.b_cfop);
        EXPECT_TRUE(w.tbDifal->TabVisible());
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            F_PesquisaGlobal->Query->Locate(QStringLiteral("Código"), QStringLiteral("CX"));
            return ui::mrOk;
        });
        gui::click(*w.b_Unidade);
        // Choosing CX by search converts just as typing it does: 10 x 12 = 120.
        EXPECT_DOUBLE_EQ(num(item, "QUANTIDADE"), 120);
        bool buscou = false;
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            buscou = true;
            return ui::mrCancel;
        });
        ASSERT_TRUE(gui::focus(*w.DBEdit20));
        gui::pressKey(*w.DBEdit20, ui::VK_F3);   // F3 in the CST edit searches too; cancelling changes nothing
        EXPECT_TRUE(buscou);
        EXPECT_EQ(item.FieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_ICMS"))->AsString(), QStringLiteral("000"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// When the incoming item puts IPI in the ICMS base, typing an IPI value also changes the ICMS, so
// the window asks first. No takes the typed value back to 0 as well, not just the recalculation.
TEST_F(Item, AnIpiInTheIcmsBaseAsksBeforeRecalculating)
{
    devolucaoComItem();
    // Set on the incoming invoice's item, from which the window takes the setting in this test,
    // although the question refers to the material's registration.
    exec("UPDATE NORIX_MAT.ITEM_ENTRADA SET DESTACA_IPI_BC_ICMS_ENTRADA = 1");
    session().commit();
    const QString pergunta = QStringLiteral(
        "O campo Valor IPI foi alterado de 0,00 para 50,00, este material esta parametrizado como \"Destaca IPI Base de "
        "Cálculo Imposto\" (no Cadastro de Materiais na aba Geral), portanto este processo irá implicar no recalculo das "
        "bases de calculo e valor de ICMS de todos os itens. Deseja Continuar?");
    struct Caso {
        const char* nome;
        ui::TModalResult resposta;
        double ipi, base, icms;
        int alterado;
    };
    // Confirmed, the IPI of 50 joins the base: 1000 + 50 = 1050, and 12 % of that is 126. Refused,
    // the item keeps 1000 and 120.
    const Caso casos[] = {{"confirmed", ui::mrYes, 50, 1050, 126, 1}, {"refused", ui::mrNo, 0, 1000, 120, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
            user.expectMessage(pergunta).withType(ui::mtConfirmation).answer(c.resposta);
            ASSERT_TRUE(gui::focus(*w.DBEDTVALOR_IPI));
            gui::typeAndLeave(*w.DBEDTVALOR_IPI, QStringLiteral("50"));
            EXPECT_EQ(user.pendingExpectations(), 0);
            EXPECT_DOUBLE_EQ(num(item, "VALOR_IPI"), c.ipi);
            EXPECT_DOUBLE_EQ(num(item, "BASE_CALCULO_ICMS"), c.base);
            EXPECT_DOUBLE_EQ(num(item, "VALOR_ICMS_NFE"), c.icms);
            EXPECT_EQ(lista->Detalhe->QuantidadeValorUnitarioAlterado, c.alterado);
        });
    }
}

// Typing one of the two values clears the other. The percentage returned belongs to the returned
// IPI: it is filled along with it and goes back to 0 when ordinary IPI is typed.
TEST_F(Item, AnItemCarriesIpiOrReturnedIpiNeverBoth)
{
    devolucaoComItem();
    // Starts with an ordinary IPI of 30, so the 0 expected after typing the returned IPI is a real
    // change and not the seeded value.
    exec("UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET QUANTIDADE_DIGITADA = 4, VALOR_IPI = 30");
    session().commit();
    abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
        ASSERT_TRUE(gui::focus(*w.Edt_ValorIPIDevolvido));
        gui::typeAndLeave(*w.Edt_ValorIPIDevolvido, QStringLiteral("12"));
        EXPECT_DOUBLE_EQ(num(item, "VALOR_IPI"), 0);
        EXPECT_DOUBLE_EQ(num(item, "PERC_MERCADORIA_DEVOLVIDA"), 40);   // 4 of the 10 received
        ASSERT_TRUE(gui::focus(*w.DBEDTVALOR_IPI));
        gui::typeAndLeave(*w.DBEDTVALOR_IPI, QStringLiteral("5"));
        EXPECT_DOUBLE_EQ(num(item, "VALOR_IPI"), 5);
        EXPECT_DOUBLE_EQ(num(item, "VALOR_IPI_DEVOLVIDO"), 0);
        EXPECT_DOUBLE_EQ(num(item, "PERC_MERCADORIA_DEVOLVIDA"), 0);
    });
}

// Three assets come from the same incoming item, two of them written off. The tab needs a category
// with asset control and operation 'A' or 'T'; the delete button in it undoes the write-off of the
// selected asset.
TEST_F(Item, WrittenOffAssetsShowOnlyUnderAFixedAssetCategoryAndTheirWriteOffCanBeUndone)
{
    devolucaoComItem();
    exec("INSERT INTO NORIX_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, SEQUENCIAL_ITEM_ENTRADA, DATA_BAIXA) "
         "VALUES (1, 'B-1', 'Furadeira', 1, SYSDATE)");
    exec("INSERT INTO NORIX_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, SEQUENCIAL_ITEM_ENTRADA, DATA_BAIXA) "
         "VALUES (2, 'B-2', 'Furadeira', 1, SYSDATE)");
    // Without a write-off date this asset must not be counted, which is why 2 is expected below
    // and not 3.
    exec("INSERT INTO NORIX_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, SEQUENCIAL_ITEM_ENTRADA) "
         "VALUES (3, 'B-3', 'Furadeira em uso', 1)");
    session().commit();
    struct Caso {
        int controle;
        const char* operacao;
        bool visivel;
    };
    const Caso casos[] = {{1, "A", true}, {1, "T", true}, {1, "B", false}, {0, "A", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.controle << c.operacao);
        exec("UPDATE NORIX_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = :1, OPERACAO_CONTROLE_PATRIMONIAL = :2",
             {c.controle, QString::fromLatin1(c.operacao)});
        session().commit();
        abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery&) {
            EXPECT_EQ(w.TabPatrimonio->TabVisible(), c.visivel);
            // The assets are counted even when the tab is hidden, so a count above zero alone does
            // not make it visible.
            EXPECT_EQ(w.Q_Bem->FieldByName(QStringLiteral("QUANTIDADE_BENS"))->AsInteger(), 2);
        });
    }
    // The last case of the loop turned asset control off, so it has to be turned on again for the
    // tab to show.
    exec("UPDATE NORIX_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'");
    session().commit();
    abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery&) {
        w.PageControl1->SetActivePage(w.TabPatrimonio);
        w.Q_Bem->Locate(QStringLiteral("ID_BEM"), 2);
        user.expectMessage(QStringLiteral("Deseja excluir registro?")).answer(ui::mrNo);
        gui::click(*w.b_exclui_item);
        EXPECT_EQ(w.Q_Bem->RecordCount(), 2);
        // Selects asset 2 again, so the second click acts on it wherever the query stood after the
        // refusal.
        w.Q_Bem->Locate(QStringLiteral("ID_BEM"), 2);
        user.expectMessage(QStringLiteral("Deseja excluir registro?")).answer(ui::mrYes);
        gui::click(*w.b_exclui_item);
        // The asset leaves the query once its write-off is undone, because only written-off assets
        // are listed there.
        EXPECT_EQ(w.Q_Bem->RecordCount(), 1);
    });
    // The block commits on its own: the window was cancelled, the write-off stays undone.
    EXPECT_TRUE(value("SELECT DATA_BAIXA FROM NORIX_FIS.BEM WHERE ID_BEM = 2").isNull());
    // Asset 1 came from the same item and must stay written off: the action applies to the
    // selected asset, not to all of the item's.
    EXPECT_FALSE(value("SELECT DATA_BAIXA FROM NORIX_FIS.BEM WHERE ID_BEM = 1").isNull());
}

} // namespace

namespace {

// Saves straight from the quantity edit and then reads the table, not the dataset, to see what was
// really stored.
TEST_F(Item, SaveWritesTheTypedQuantityToTheTableAsTheWorkstationReadsIt)
{
    devolucaoComItem();
    abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
        user.expectMessageContaining(QStringLiteral("O campo Quantidade foi alterado de 10,00 para 7,5"))
            .answer(ui::mrYes);
        ASSERT_TRUE(gui::focus(*w.DBEdtQtdMaterial));
        // Types without leaving the edit, so the question about the new quantity has to come up on
        // the way to saving, when the button is clicked.
        gui::type(*w.DBEdtQtdMaterial, QStringLiteral("7,5"));
        gui::click(*w.B_Grava);
        EXPECT_EQ(user.pendingExpectations(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        // Back in browse state, the item has been posted, and abreItem has no pending edit of it
        // to cancel.
        EXPECT_EQ(item.State(), db::dsBrowse);
    });
    // A decimal comma is the decimal separator: 7.5, never 75.
    EXPECT_DOUBLE_EQ(value("SELECT QUANTIDADE_DIGITADA FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = 1")
                         .toDouble(), 7.5);
}

// A price text that cannot be converted must stop the save with the conversion error. The item
// stays in edit state, so the user could still correct it; here abreItem then cancels it.
TEST_F(Item, SaveStopsOnAPriceThatIsNoNumber)
{
    devolucaoComItem();
    exec("UPDATE NORIX_MAT.MOTIVO_DEVOLUCAO_COMPRA SET PERMITIR_ALTERAR_PRECO = 1");
    session().commit();
    abreItem([&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, db::TQuery& item) {
        // Sets the text directly instead of typing and leaving, so the save is the first to deal
        // with it.
        w.DBEdtValorUnMaterial->SetText(QString());
        gui::click(*w.B_Grava);
        // An ASSERT, because first() on the next line may not be called on an empty list.
        ASSERT_EQ(erros.size(), 1);
        EXPECT_EQ(erros.first(), QStringLiteral("'' is not a valid floating point value"));
        EXPECT_EQ(item.State(), db::dsEdit);
    });
}

} // namespace
