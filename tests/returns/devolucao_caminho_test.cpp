// The return's own work through its buttons: linking incoming invoices with their checks, the
// returned items and their window, lots, DIFAL, manual tax lines, generation and save. Every
// outcome is read back from the database.
#include "tests/returns/returns_fixture.h"

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Item.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Lote.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Tributacao.h"

using namespace returnstest;

namespace {

// Runs the return editor the way a user would, against a real database, and judges it by the rows
// it leaves. A test commits its extra rows, opens return 1 from the list with abre, and does its
// work inside the callback that plays the user while the window is up; links, items, lots and tax
// lines are reached by further callbacks nested in that one. Replies to messages and handlers for
// windows have to be queued before the click that raises them, because the click runs the whole
// dialogue. The tests share the list, the scripted user, the collected error texts and the session
// of the base fixture. Most checks inside the callback show what was stored at once, and those
// after abre show what outlives a window left by cancel.
class Caminho : public DevolucaoTest {
protected:
    // The SQL texts repeat these two ids as plain 1 and 700, and the outgoing invoice of return 1
    // is read as 1001. A change here has to be carried into those strings as well.
    static constexpr int Devolucao = 1;
    static constexpr int NotaEntrada = 700;

    void SetUp() override
    {
        DevolucaoTest::SetUp();
        // Both search windows are globals that the callbacks read directly: vincula picks an
        // invoice through the second, and the lot test reads its offered lots through the first.
        // They must exist before an editor opens.
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal2);
        // The supplier is also a customer (same entity); one received invoice of 10 screws at 100,
        // ICMS 12 %, and return 1 (invoice not issued) with no link yet.
        exec("UPDATE NORIX_MAT.FORNECEDOR SET ID_ENTIDADE = 900");
        // Entity 900 is the tie between supplier and customer. The first link check depends on it:
        // without the customer row below, linking is refused before the search opens.
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (900, 'Metalúrgica Rita')");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, ID_ENTIDADE) "
             "VALUES (800, 'Metalúrgica Rita', 'PR', 900)");
        // 5202 is the in-state operation and 6202 the out-of-state one. The manual tax line test
        // types both and expects 6202 to be refused while company and supplier share a state.
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) "
             "VALUES (5202, 'Devolução de compra', 'S', 'DE')");
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) "
             "VALUES (6202, 'Devolução de compra fora do estado', 'S', 'FE')");
        exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
             "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('000', 'Tributada integralmente', 1, 0, 0)");
        exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
             "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('040', 'Isenta', 2, 0, 0)");
        exec("INSERT INTO NORIX_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, POSSUI_RECEPCAO_FISICA) "
             "VALUES (1, 'Compras', 0)");
        exec("INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME) VALUES (1, 'Central')");
        exec("INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO, PESO_BRUTO) "
             "VALUES (11, 'Parafuso', 'UN', 2, 2.5)");
        // Number 4321 is the one the refusal messages quote; 700 is the internal key. The total of
        // 1000 is the single line's 10 units at 100.
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, ESPECIE, SERIE, "
             "CODIGO_FORNECEDOR, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, DATA_ENTRADA, DATA_EMISSAO, VALOR_TOTAL) "
             "VALUES (700, 1, 4321, 'NF', '1', 500, 'F', 1, TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) - 12, 1000)");
        // The one line behind most expected figures: 10 x 100 = 1000 of goods, and 12 % of that is
        // 120 of ICMS. IPI is zero, so it adds nothing to the totals.
        exec("INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
             "CODIGO_ALMOXARIFADO, QUANTIDADE, VALOR_UNITARIO_ITEM, VALOR_TOTAL, VALOR_MERCADORIA, ICMS, IPI, VALOR_IPI, "
             "CODIGO_SITUACAO_TRIBUTARIA) VALUES (1, 700, 11, 1, 10, 100, 1000, 1000, 12, 0, 0, '000')");
        devolucao(Devolucao, 1, "D");
        // 'SD' is the starting value that the payables case needs: with it, an invoice that has a
        // payable is refused. Cases that want 'AB' set it themselves and the loop puts 'SD' back.
        exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET CODIGO_NATUREZA_OPERACAO = 5202, DEVOLUCAO_FINANCEIRA_DEFAULT = 'SD'");
        // Committed before a window opens, so the rows are there whichever session reads them and
        // a later rollback cannot take them away.
        session().commit();
    }
    void TearDown() override
    {
        // The search windows go before the base fixture is torn down, the reverse of the order in
        // which SetUp made them.
        core::FreeAndNil(F_PesquisaGlobal);
        core::FreeAndNil(F_PesquisaGlobal2);
        DevolucaoTest::TearDown();
    }

    // Opens return 1 in its editor, where `age` acts as the user; the editor is left without
    // saving unless `age` closed it.
    void abre(const std::function<void(TF_Devolucao_Nota_Entrada_Detalhe&)>& age)
    {
        // The list is made on first use and kept, so a second abre in the same test works on the
        // same list. A test that changed the return behind its back resets lista first.
        if (!lista)
            abreLista();
        posiciona(Devolucao);
        // Without this flag a window that failed to open would let the test pass, since the checks
        // inside the callback would simply not run.
        bool aberto = false;
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
            aberto = true;
            age(static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f));
            // A callback that did not save leaves the list's dataset in edit. Cancelling here
            // drops those changes, so that nothing typed in the editor is posted by accident after
            // it closes.
            if (lista->Q_Devolucao->State() == db::dsEdit)
                lista->Q_Devolucao->Cancel();
            return ui::mrCancel;
        });
        gui::click(*lista->B_Altera);
        EXPECT_TRUE(aberto);
    }
    // "Adiciona" on the invoices tab, choosing `nota` in the search.
    void vincula(TF_Devolucao_Nota_Entrada_Detalhe& d, int nota)
    {
        // The tab comes first, because the button that opens the search sits on the invoices page.
        mostraAba(d, d.TabSheet2);
        user.onModal("TF_PesquisaGlobal2", [nota](ui::TForm&) {
            // A failed Locate is reported but the search is still confirmed, so the link would
            // then be tried with whatever row is current.
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Sequencial Nota"), nota));
            return ui::mrOk;
        });
        gui::click(*d.b_add_nota);
    }
    // Sets the page and then calls the page's change handler by hand, so the handler's work is
    // done before the caller touches controls on the new tab.
    static void mostraAba(TF_Devolucao_Nota_Entrada_Detalhe& d, ui::TTabSheet* aba)
    {
        d.PageControl1->SetActivePage(aba);
        d.PageControl1Change(d.PageControl1);
    }
    int conta(const char* sql) { return value(QString::fromUtf8(sql)).toInt(); }
    // Reads one column with no WHERE, so the answer means something only while the table holds a
    // single item. Linking invoice 700 with its one line gives that; a test with more items needs
    // its own query.
    QVariant item(const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO").arg(QLatin1String(coluna)));
    }
    // Opens the current item through "Modifica", where `age` acts in the item window.
    void modificaItem(TF_Devolucao_Nota_Entrada_Detalhe& d,
                      const std::function<void(TF_Devolucao_Nota_Entrada_Detalhe_Item&)>& age)
    {
        mostraAba(d, d.TabSheet3);
        bool aberto = false;
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Item", [&](ui::TForm& f) {
            aberto = true;
            age(static_cast<TF_Devolucao_Nota_Entrada_Detalhe_Item&>(f));
            // Cancel is returned even when the callback pressed the save button, so a stored value
            // proves that the button did the saving and not the result of the window.
            return ui::mrCancel;
        });
        // A failed ASSERT leaves this helper alone: the caller's callback goes on with its next
        // step, although the item window was not opened.
        ASSERT_TRUE(d.B_ModificaItem->Enabled());
        gui::click(*d.B_ModificaItem);
        EXPECT_TRUE(aberto);
    }
    // An empty list joins to an empty string, so comparing with QString() checks for no errors and
    // prints their texts when there are some. The list keeps growing during a test unless it is
    // cleared.
    QString todosErros() const { return erros.join(QLatin1Char('\n')); }
    void interestadual(const char* forma);
    static void calculaDifal(TF_Devolucao_Nota_Entrada_Detalhe_Item& w, const QString& destino, const QString& pobreza);
    // Takes away the links, items and lots a case made, for the next case of a table.
    void desfazVinculos()
    {
        // Children go before parents: lots name their item and items name their link, so no row is
        // left pointing at a deleted one.
        exec("DELETE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE");
        exec("DELETE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO");
        exec("DELETE FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO");
        session().commit();
    }
};

// Runs a table of refusals over the same return. A case prepares its rows, expects its exact
// message, and then shows that neither the editor nor the table holds a link; the tail of the loop
// restores the starting rows.
TEST_F(Caminho, EachLinkCheckRefusesWithItsMessageAndLinksNothing)
{
    // Return 2 took the whole invoice already, with an invoice that stands.
    const auto outraDevolucaoLevouTudo = [this] {
        // Return 2 links the same invoice and takes 10 of its 10 units, which leaves 10 - 10 = 0
        // for return 1.
        devolucao(2, 1, "D");
        exec("INSERT INTO NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, "
             "SEQUENCIAL_NOTA_ENTRADA) VALUES (90, 2, 700)");
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, CODIGO_MATERIAL, "
             "QUANTIDADE, QUANTIDADE_DIGITADA) VALUES (90, 90, 11, 10, 10)");
    };
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        bool pesquisa;   // the search opens before the refusal
        // The full text, compared as UTF-8. Spacing counts, such as the leading blank in the first
        // message.
        const char* mensagem;
    };
    const Caso casos[] = {
        {"supplier is no customer", [this] { exec("DELETE FROM NORIX_FIN.CLIENTE"); }, false,
         " O Fornecedor não é um Cliente! Favor verificar !!"},
        {"nothing left to return", outraDevolucaoLevouTudo, true,
         "Não há itens a serem devolvidos para a Nota de Entrada selecionada!"},
        {"payables without a financial return",
         [this] { exec("INSERT INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, VALOR_CARTEIRA) "
                       "VALUES (1, 700, 500)"); }, true,
         "Atenção! A Nota Devolvida \"4321\" possui Título a Pagar e a Devolução Financeira não foi informada. Verifique!"},
        {"abatement without payables",
         [this] { exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET DEVOLUCAO_FINANCEIRA_DEFAULT = 'AB'"); }, true,
         "Atenção! A Nota Devolvida \"4321\" não possui Título a Pagar! Não é permitido Abatimento de Título dessa "
         "Devolução. Verifique!"},
        {"abatement of a payable sent to electronic payment",
         [this] {
             exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET DEVOLUCAO_FINANCEIRA_DEFAULT = 'AB'");
             // The payable has to exist here, or this case would meet the refusal of the one
             // before it, abatement without payables. The row below then marks that payable,
             // number 1, as sent.
             exec("INSERT INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, VALOR_CARTEIRA) "
                  "VALUES (1, 700, 0)");
             exec("INSERT INTO NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO (ID_ITEM_PAGAMENTO_ELETRONICO, SEQUENCIAL_TITULO_PAGAR) "
                  "VALUES (1, 1)");
         }, true,
         "Atenção! A Nota Devolvida \"4321\" possui Título a Pagar já enviado para o Pagfor! Por essa razão não é possível "
         "fazer a Devolução Financeira por Abatimento. Verifique!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        lista.reset();   // the list reads the case's return afresh
        c.prepara();
        session().commit();
        // Queued before the window opens, because the message appears while the button click
        // inside the callback is still running.
        user.expectMessage(QString::fromUtf8(c.mensagem));
        bool pesquisou = false;
        abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
            // Written out instead of calling vincula because the case must know whether the search
            // opened at all. In the supplier case it must not.
            user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
                pesquisou = true;
                F_PesquisaGlobal2->Query->Locate(QStringLiteral("Sequencial Nota"), NotaEntrada);
                return ui::mrOk;
            });
            mostraAba(d, d.TabSheet2);
            gui::click(*d.b_add_nota);
            EXPECT_TRUE(d.Q_Entrada->IsEmpty());
        });
        EXPECT_EQ(pesquisou, c.pesquisa);
        // Nothing pending means the expected message did appear. Without this check a link that
        // failed silently would also satisfy the empty tables.
        EXPECT_EQ(user.pendingExpectations(), 0);
        // Filtered by return 1 because in the second case return 2 rightly holds a link of its
        // own.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = 1"), 0);
        // These refusals are plain messages; an error text here would mean that the link failed
        // for another cause than the rule under test.
        EXPECT_EQ(todosErros(), QString());
        // Back to the fixture's rows for the next case.
        exec("DELETE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO");
        exec("DELETE FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO");
        exec("DELETE FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = 2");
        // 1002 is the outgoing invoice of return 2. It goes after the return, which refers to it
        // by this number.
        exec("DELETE FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1002");
        // The electronic payment line goes before the payable it names.
        exec("DELETE FROM NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO");
        exec("DELETE FROM NORIX_FIN.TITULO_PAGAR");
        // Deleted and then inserted again, so the same two statements restore the customer whether
        // or not the case removed it, and do not add a second one.
        exec("DELETE FROM NORIX_FIN.CLIENTE");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, ID_ENTIDADE) "
             "VALUES (800, 'Metalúrgica Rita', 'PR', 900)");
        exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET DEVOLUCAO_FINANCEIRA_DEFAULT = 'SD'");
        session().commit();
    }
}

// Linking does its work at once: link, item, outgoing invoice, tax line and order are read while
// the editor is still open and before any save. Unlinking must then undo them in the same session
// of the window.
TEST_F(Caminho, LinkingGeneratesItemsInvoiceAndTaxesAndUnlinkingTakesThemBack)
{
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        EXPECT_EQ(todosErros(), QString());
        EXPECT_EQ(d.Q_Entrada->RecordCount(), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = 1 "
                        "AND SEQUENCIAL_NOTA_ENTRADA = 700"), 1);
        EXPECT_DOUBLE_EQ(item("QUANTIDADE_DIGITADA").toDouble(), 10);
        EXPECT_DOUBLE_EQ(item("VALOR_UNITARIO").toDouble(), 100);
        // 10 units at 100 give 1000, and 12 % of 1000 is 120. The tax line of type 1 below must
        // show the same 120, so item and tax line agree.
        EXPECT_DOUBLE_EQ(item("VALOR_ICMS_NFE").toDouble(), 120);
        EXPECT_DOUBLE_EQ(value("SELECT TOTAL_PRODUTOS FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1001").toDouble(),
                         1000);
        EXPECT_DOUBLE_EQ(value("SELECT IMPOSTO_DEBITADO FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1001 "
                               "AND CODIGO_TIPO_IMPOSTO = 1").toDouble(), 120);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE ID_NOTA_DEVOLUCAO = 1"), 1);
        // The label uses the Brazilian form, a point for thousands and a comma for decimals, so
        // 1000 shows as 1.000,00.
        EXPECT_EQ(d.lblTotalItens->Caption(), QStringLiteral("1.000,00"));

        mostraAba(d, d.TabSheet2);
        user.expectMessage(QStringLiteral("Deseja excluir registro?")).answer(ui::mrYes);
        gui::click(*d.b_exclui_nota);
        EXPECT_EQ(todosErros(), QString());
        EXPECT_TRUE(d.Q_Entrada->IsEmpty());
    });
    // Counted without a filter, after the window has closed: not a single link, item, tax line or
    // order may remain from the undone link.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIS.TRIBUTACAO_SAIDA"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO"), 0);
}

// Tries the quantity on both sides of the limit. The item window stores by its own save button, so
// the results hold even though the editor itself is later left by cancel.
TEST_F(Caminho, TheItemWindowWritesQuantityAndTaxSituationToTheTable)
{
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        // One unit above what the invoice holds is refused, and nothing reaches the table.
        modificaItem(d, [&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w) {
            // Two messages in the order they are raised: changing the quantity asks first, and
            // only after the yes is 11 compared with the maximum of 10.
            user.expectMessageContaining(QStringLiteral("O campo Quantidade foi alterado")).answer(ui::mrYes);
            user.expectMessage(QStringLiteral("Quantidade máxima para devolução é de :10 - UN!"));
            ASSERT_TRUE(gui::focus(*w.DBEdtQtdMaterial));
            gui::type(*w.DBEdtQtdMaterial, QStringLiteral("11"));
            gui::click(*w.B_Grava);
        });
        // The refused 11 must not have reached the table, which still holds the 10 of the link.
        EXPECT_DOUBLE_EQ(item("QUANTIDADE_DIGITADA").toDouble(), 10);
        modificaItem(d, [&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w) {
            user.expectMessageContaining(QStringLiteral("O campo Quantidade foi alterado")).answer(ui::mrYes);
            ASSERT_TRUE(gui::focus(*w.DBEdtQtdMaterial));
            gui::type(*w.DBEdtQtdMaterial, QStringLiteral("4"));
            // Moving to the next field makes the cursor leave the quantity, so its change question
            // is answered before the tax situation is typed.
            ASSERT_TRUE(gui::focus(*w.DBEdit20));
            gui::type(*w.DBEdit20, QStringLiteral("040"));
            gui::click(*w.B_Grava);
        });
        EXPECT_EQ(todosErros(), QString());
    });
    // Read after the editor was cancelled, so the 4 was stored by the item window. With 4 units at
    // 100 the outgoing invoice must come to 400.
    EXPECT_DOUBLE_EQ(item("QUANTIDADE_DIGITADA").toDouble(), 4);
    EXPECT_EQ(item("SITUACAO_TRIBUTARIA_ICMS").toString(), QStringLiteral("040"));
    // The invoice the server keeps follows the item.
    EXPECT_DOUBLE_EQ(value("SELECT TOTAL_PRODUTOS FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1001").toDouble(),
                     400);
}

// Deletion acts on the rows marked in the grid, not on the current row. The test first deletes
// with nothing marked and then with the row marked, with a lot hanging on the item.
TEST_F(Caminho, DeletingItemsNeedsASelectionAndTakesTheirLots)
{
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        exec("INSERT INTO NORIX_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, NUMERO_LOTE_FABRICA) VALUES (1, 'L1')");
        // The item's id is generated by the link, so it is taken from the table itself. That
        // yields one lot row because there is one item.
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE (ID_ITEM_NOTA_DEVOLUCAO_LOTE, ID_LOTE_VALIDADE, "
             "ID_ITEM_NOTA_DEVOLUCAO, QUANTIDADE) SELECT 1, 1, ID_ITEM_NOTA_DEVOLUCAO, 10 FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO");
        session().commit();
        mostraAba(d, d.TabSheet3);
        // The confirmation comes before the check for a selection, so both messages are expected
        // in this order, and the item must survive.
        user.expectMessage(QStringLiteral("Deseja excluir registro?")).answer(ui::mrYes);
        user.expectMessage(QStringLiteral("É necessário selecionar os registros que serão excluídos !"));
        gui::click(*d.b_exclui_item);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO"), 1);

        d.DBGridItem->SelectedRows().SetCurrentRowSelected(true);
        user.expectMessage(QStringLiteral("Deseja excluir registro?")).answer(ui::mrYes);
        gui::click(*d.b_exclui_item);
        EXPECT_EQ(todosErros(), QString());
        EXPECT_TRUE(d.Q_Item->IsEmpty());
        // With no item left there is nothing to open, so the modify button must be off.
        // modificaItem relies on that same state.
        EXPECT_FALSE(d.B_ModificaItem->Enabled());
        // An invoice left without items cannot stay linked when the window closes.
        mostraAba(d, d.TabSheet2);
        user.expectMessage(QStringLiteral("Deseja excluir registro?")).answer(ui::mrYes);
        gui::click(*d.b_exclui_nota);
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE"), 0);
}

// An invoice whose second line the server cannot return (its unit price is beyond what the item
// keeps): the link is undone with every item generated for it, and the server's text reaches the
// user.
TEST_F(Caminho, ALinkWhoseItemsFailToGenerateLeavesNothing)
{
    exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (12, 'Turbina', 'UN')");
    exec("INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
         "CODIGO_ALMOXARIFADO, QUANTIDADE, VALOR_UNITARIO_ITEM, VALOR_TOTAL, VALOR_MERCADORIA, ICMS, IPI, VALOR_IPI, "
         "CODIGO_SITUACAO_TRIBUTARIA) VALUES (2, 700, 12, 1, 1, 0, 1234567890123, 1234567890123, 0, 0, 0, '040')");
    session().commit();
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        // The error is matched by its Oracle code, for a number larger than the column's
        // precision, so the test does not depend on the language of the server's text.
        EXPECT_TRUE(todosErros().contains(QStringLiteral("ORA-01438"))) << todosErros().toStdString();
        EXPECT_TRUE(d.Q_Entrada->IsEmpty());
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO"), 0);
}

// A save refused by its checks (a boleto species without a bank account) writes nothing of what
// was typed: the stored return stays as it was.
TEST_F(Caminho, ARefusedSaveWritesNothing)
{
    exec("UPDATE NORIX_MAT.PARAMETRO_MATERIAIS SET DEVOLUCAO_ENTRADA_BOLETO = 1 WHERE CODIGO_EMPRESA = 1");
    session().commit();
    // A snapshot of the stored return: note, financial return, invoice total and number of items.
    // It is taken twice by the same query so that the two results can be compared whole.
    const auto guardado = [&] {
        return support::rowsOf(session(), "SELECT D.OBSERVACAO, D.DEVOLUCAO_FINANCEIRA_DEFAULT, N.VALOR_TOTAL, "
                                          "(SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO) FROM NORIX_MAT.NOTA_DEVOLUCAO D, "
                                          "NORIX_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA");
    };
    QList<QVariantList> antes;
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        // Taken after linking, since the link stores its item and totals at once. A snapshot from
        // before it would differ for a reason that has nothing to do with the save.
        antes = guardado();
        d.MainTable->FieldByName(QStringLiteral("OBSERVACAO"))->SetAsString(QStringLiteral("Devolver com urgência"));
        d.MainTable->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->SetAsString(QStringLiteral("TR"));
        d.MainTable->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->SetAsInteger(5);
        user.expectMessage(QStringLiteral("Atenção! Esta Espécie de Cobrança é do Tipo Cobrança (Boleto) e não possui "
                                          "Conta Corrente Bancária configurada, verifique nos parâmetros de cobrança"));
        gui::click(*d.B_Grava);
        user.verify();
        // mrNone means the window stays open, so the user can correct the entry after the refusal.
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        EXPECT_EQ(todosErros(), QString());
    });
    // An ASSERT because the next line reads the first row. The item count of 1 there shows that
    // the snapshot holds the linked item and that two empty results are not being compared.
    ASSERT_EQ(antes.size(), 1);
    EXPECT_EQ(antes[0][3].toInt(), 1);
    EXPECT_EQ(guardado(), antes);
}

// Saves twice in the same window, first with a total of zero and then with the right price, to
// show that a refused save leaves the editor usable.
TEST_F(Caminho, SaveValidatesOnTheServerAndTheListFindsTheReturnWithTheServerTotals)
{
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        // Items worth nothing: the server refuses the invoice, its text reaches the user, the
        // window stays open and the return keeps what it had.
        exec("UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET VALOR_UNITARIO = 0");
        session().commit();
        gui::click(*d.B_Grava);
        EXPECT_TRUE(todosErros().contains(QStringLiteral("Valor total da nota de devolução deve ser maior que zero.")))
            << todosErros().toStdString();
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        // The refusal's text has been checked; it must go, or the empty check after the second
        // save would find it again.
        erros.clear();
        exec("UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET VALOR_UNITARIO = 100");
        session().commit();
        gui::click(*d.B_Grava);
        EXPECT_EQ(todosErros(), QString());
        // Any result other than mrNone closes the window, which is what a successful save must
        // bring about.
        EXPECT_NE(d.ModalResult(), ui::mrNone);
    });
    EXPECT_EQ(lista->Q_Devolucao->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->AsInteger(), Devolucao);
    // Agreement alone could hold with both values wrong, so the next check pins the server's total
    // to 10 x 100 = 1000.
    EXPECT_DOUBLE_EQ(lista->Q_Devolucao->FieldByName(QStringLiteral("VALOR_TOTAL_NOTA_SAIDA"))->AsFloat(),
                     value("SELECT VALOR_TOTAL FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1001").toDouble());
    EXPECT_DOUBLE_EQ(value("SELECT VALOR_TOTAL FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1001").toDouble(), 1000);
}

// A supplier in another state, whose DIFAL is calculated by the form `forma`, and the return's
// interstate CFOP.
void Caminho::interestadual(const char* forma)
{
    // There is no WHERE, so the state and the calculation form apply to every supplier row. Both
    // callers run this before abre, so the invoice is linked with the new state and CFOP in place.
    exec("UPDATE NORIX_MAT.FORNECEDOR SET UF = 'SP', FORMA_CALCULO_DIFAL = :1", {QString::fromLatin1(forma)});
    exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET CODIGO_NATUREZA_OPERACAO = 6202");
    session().commit();
}

// The item's DIFAL tab: the destination rate, an interstate rate of 12 % and the poverty fund
// typed, then "Calcular".
void Caminho::calculaDifal(TF_Devolucao_Nota_Entrada_Detalhe_Item& w, const QString& destino, const QString& pobreza)
{
    w.PageControl1->SetActivePage(w.TabTributacao);
    w.PageControl4->SetActivePage(w.tbDifal);
    // The tab shows only when DIFAL applies to the item. If it is hidden this helper stops here,
    // and the caller continues with nothing calculated.
    ASSERT_TRUE(w.tbDifal->TabVisible());
    // Leaving a field, and not just typing in it, lets its exit handling run before the next one
    // is filled.
    gui::typeAndLeave(*w.edtDifaAliquotaUFDestino, destino);
    gui::typeAndLeave(*w.edtDifaAliquotaInterEstadual, QStringLiteral("12"));
    gui::typeAndLeave(*w.edtDifaPercentualPobreza, pobreza);
    gui::click(*w.btnCalculoDifal);
}

TEST_F(Caminho, DifalOfAnInterstateItemIsCalculatedAndStored)
{
    // Supplier in another state, dual base: base 1000, interstate 12 %, destination 18 %, fund 2 %.
    interestadual("D");
    // Fixes the fund at 2 %, so that the two visits to the item window differ only in the
    // destination rate.
    const auto difal = [&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w, const QString& destino) {
        calculaDifal(w, destino, QStringLiteral("2"));
    };
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        // A destination rate of 100 % leaves nothing to divide by: refused, nothing calculated.
        modificaItem(d, [&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w) {
            user.expectMessage(QStringLiteral("A Alíquota UF Término deve ser menor que 100%.\nPor Favor Verifique!"));
            difal(w, QStringLiteral("100"));
            EXPECT_EQ(user.pendingExpectations(), 0);
            // The destination base is still blank, so the refusal came before anything was
            // calculated.
            EXPECT_EQ(w.edtDifaBaseCalcUFTermino->Text(), QString());
            // Queued last on purpose: the question comes when the window closes after this
            // callback. Answering no throws away the typed rates, so the next visit starts from
            // the stored item.
            user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
        });
        modificaItem(d, [&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w) {
            difal(w, QStringLiteral("18"));
            gui::savePicture(w, returnstest::foto(QStringLiteral("item_difal.png")));
            gui::click(*w.B_Grava);
        });
        EXPECT_EQ(todosErros(), QString());
    });
    // One way the expected figures add up: 1000 less 12 % is 880, and 880 / (1 - 0.18 - 0.02) =
    // 1100. 20 % of 1100 is 220, less the origin's 120 leaves 100; the fund takes 2 % of 1000 = 20
    // and the destination the other 80.
    EXPECT_DOUBLE_EQ(item("DIFAL_BASE_ICMS_DESTINO").toDouble(), 1100);
    EXPECT_DOUBLE_EQ(item("DIFAL_VALOR_COMBATE_POBREZA").toDouble(), 20);
    EXPECT_DOUBLE_EQ(item("DIFAL_VALOR_ICMS_DESTINO").toDouble(), 80);
    EXPECT_DOUBLE_EQ(item("DIFAL_VALOR_ICMS_INICIO").toDouble(), 0);
    // The whole share goes to the destination, which is why the origin's value above is 0.
    EXPECT_DOUBLE_EQ(item("DIFAL_PERCENTUAL_PARTILHA").toDouble(), 100);
    // The form the value was calculated with is kept with it.
    EXPECT_EQ(item("FORMA_CALCULO_DIFAL").toString(), QStringLiteral("D"));
}

// The single base never divides by what is left of the destination rate: 100 % is calculated.
TEST_F(Caminho, TheSingleBaseTakesADestinationRateOfOneHundred)
{
    interestadual("U");
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        modificaItem(d, [&](TF_Devolucao_Nota_Entrada_Detalhe_Item& w) {
            // The same 100 that the dual base refuses, with no message expected here. A fund of 0
            // keeps the result to the plain difference between the two rates.
            calculaDifal(w, QStringLiteral("100"), QStringLiteral("0"));
            gui::click(*w.B_Grava);
        });
        EXPECT_EQ(todosErros(), QString());
    });
    // Base 1000 at 100 % less the origin's 12 %: 880 to the destination.
    EXPECT_DOUBLE_EQ(item("DIFAL_BASE_ICMS_DESTINO").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(item("DIFAL_VALOR_ICMS_DESTINO").toDouble(), 880);
    EXPECT_EQ(item("FORMA_CALCULO_DIFAL").toString(), QStringLiteral("U"));
}

// Under NF-e a line the generation wrote ("A") is the generation's: the line window opens on it
// with its data locked and no line can be added or deleted beside it; a manual line stays open.
TEST_F(Caminho, UnderNFeAnAutomaticTaxLineLocksTheLineWindowsData)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 1 WHERE CODIGO_EMPRESA = 1");
    exec("INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (1, 'ICMS', 1)");
    exec("INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (3, 'ICMS Substituição', 1)");
    for (const char* linha : {"1, 1, 'A'", "2, 3, 'M'"})
        exec(QStringLiteral("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, CODIGO_TIPO_IMPOSTO, ORIGEM, "
                            "SEQUENCIAL_NOTA_SAIDA, CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
                            "IMPOSTO_DEBITADO) VALUES (%1, 1001, 5202, 1, 100, 1, 1)").arg(QLatin1String(linha)));
    session().commit();
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        mostraAba(d, d.TabSheet5);
        for (const auto& [linha, manual] : {std::pair{1, false}, std::pair{2, true}}) {
            SCOPED_TRACE(linha);
            ASSERT_TRUE(d.Q_Tributacao->Locate(QStringLiteral("SEQUENCIAL_TRIBUTACAO_SAIDA"), linha));
            // Read from the global line window without opening it: showing the tab and moving the
            // row are enough to set its panel.
            EXPECT_EQ(F_Devolucao_Nota_Entrada_Detalhe_Tributacao->PnlDados->Enabled(), manual);
            EXPECT_EQ(d.B_Adiciona_Trib->Enabled(), manual);
            EXPECT_EQ(d.B_Exclui_Trib->Enabled(), manual);
        }
    });
    EXPECT_EQ(todosErros(), QString());
}

TEST_F(Caminho, AManualTaxLineFollowsTheStateRulesAndRoundsItsValue)
{
    exec("INSERT INTO NORIX_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (3, 'ICMS Substituição', 1)");
    // Ties tax type 3 to country 1, as a row of its own beside the tax type, before the line
    // window is asked to accept it.
    exec("INSERT INTO NORIX_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 3)");
    session().commit();
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        mostraAba(d, d.TabSheet5);
        // Company and supplier in one state: an out-of-state CFOP is refused in the edit.
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Tributacao", [&](ui::TForm& f) {
            auto& w = static_cast<TF_Devolucao_Nota_Entrada_Detalhe_Tributacao&>(f);
            user.expectMessage(QStringLiteral("Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!"));
            gui::typeAndLeave(*w.DBEdit1, QStringLiteral("6202"));
            // Checked right after leaving the field, so the refusal is known to come in the edit
            // and not later at the save.
            EXPECT_EQ(user.pendingExpectations(), 0);
            gui::typeAndLeave(*w.DBEdit1, QStringLiteral("5202"));
            gui::typeAndLeave(*w.DBEdit3, QStringLiteral("3"));
            gui::typeAndLeave(*w.DBEdit4, QStringLiteral("10,55"));
            gui::typeAndLeave(*w.DBEdit5, QStringLiteral("7"));
            // 10.55 x 7 / 100 = 0.7385, shown as 0,74. The value appears as soon as the rate is
            // left, without being typed.
            EXPECT_EQ(w.DBEdit2->Text(), QStringLiteral("0,74"));
            gui::savePicture(w, returnstest::foto(QStringLiteral("tributacao_manual.png")));
            gui::click(*w.B_Grava);
            return ui::mrOk;
        });
        gui::click(*d.B_Adiciona_Trib);
        EXPECT_EQ(todosErros(), QString());
    });
    // Filtered by type 3 because the link also wrote an ICMS line of type 1, whose value is 120.
    EXPECT_DOUBLE_EQ(value("SELECT IMPOSTO_DEBITADO FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE CODIGO_TIPO_IMPOSTO = 3").toDouble(),
                     0.74);
    EXPECT_DOUBLE_EQ(value("SELECT BASE_CALCULO FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE CODIGO_TIPO_IMPOSTO = 3").toDouble(),
                     10.55);
    // The server rounds the same product half away from zero.
    EXPECT_DOUBLE_EQ(value("SELECT ROUND(10.55 * 7 / 100, 2) FROM DUAL").toDouble(), 0.74);
}

// Two quantities just beside 10 test how closely lots must match the item. The lot window keeps
// what is posted at once, and its exit either accepts the total or warns and stays open.
TEST_F(Caminho, LotsAreStoredAtOnceAndTheirTotalBecomesTheItemStock)
{
    // Lot control on the material is what makes the lots button appear on the items tab, as
    // asserted below.
    exec("UPDATE NORIX_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S'");
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_MATERIAL, QUANTIDADE_CAIXA, "
         "CODIGO_UNIDADE_MEDIDA) VALUES (11, 'Parafuso', 11, 1, 'UN')");
    exec("INSERT INTO NORIX_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, NUMERO_LOTE_FABRICA, "
         "DATA_VALIDADE) VALUES (1, 11, 1, 'L-01', TRUNC(SYSDATE) + 90)");
    exec("INSERT INTO NORIX_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, NUMERO_LOTE_FABRICA, "
         "DATA_VALIDADE) VALUES (2, 11, 1, 'L-02', TRUNC(SYSDATE) + 120)");
    // Only L-01 has a balance, 50 against 0, so the search must offer that lot alone.
    exec("INSERT INTO NORIX_MAT.SALDO_LOTE_VALIDADE (ID_LOTE_VALIDADE, CODIGO_EMPRESA, SALDO) VALUES (1, 1, 50)");
    exec("INSERT INTO NORIX_MAT.SALDO_LOTE_VALIDADE (ID_LOTE_VALIDADE, CODIGO_EMPRESA, SALDO) VALUES (2, 1, 0)");
    session().commit();
    struct Caso {
        const char* nome;
        const char* quantidade;
        const char* aviso;   // the close warning, if any
        // Whether the first press of the exit button closes the window.
        bool fecha;
    };
    // The comparison is to four decimals: 10,00004 rounds to 10.0000 and equals the item's 10,
    // while 10,0001 stays one ten-thousandth off and is refused.
    const Caso casos[] = {
        {"within the fourth decimal", "10,00004", nullptr, true},
        {"a ten-thousandth off", "10,0001", "Quantidade do Lote divergente da Quantidade da Nota !", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
            vincula(d, NotaEntrada);
            mostraAba(d, d.TabSheet3);
            ASSERT_TRUE(d.B_Lotes->Visible());
            user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Lote", [&](ui::TForm& f) {
                auto& w = static_cast<TF_Devolucao_Nota_Entrada_Detalhe_Lote&>(f);
                QStringList oferecidos;
                user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                    db::TQuery* q = F_PesquisaGlobal->Query;
                    for (q->First(); !q->Eof(); q->Next())
                        oferecidos << q->FieldByName(QStringLiteral("Lote Fábrica"))->AsString();
                    // The loop has run past the last row, so the cursor goes back to the first.
                    // Confirming must choose L-01 and not an end position.
                    q->First();
                    return ui::mrOk;
                });
                gui::click(*w.b_Adiciona);
                EXPECT_EQ(oferecidos, QStringList{QStringLiteral("L-01")});   // a lot without balance is not offered
                // Stored before the user types its quantity.
                EXPECT_DOUBLE_EQ(value("SELECT QUANTIDADE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE").toDouble(), 0);
                w.Q_Lote->Edit();
                w.Q_Lote->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsString(QString::fromUtf8(c.quantidade));
                w.Q_Lote->Post();
                if (c.aviso)
                    user.expectMessage(QString::fromUtf8(c.aviso));
                // Three decimals hide the difference: 10.0001 also reads 10,000, so the label
                // looks alike in both cases and cannot explain the warning to the user.
                EXPECT_EQ(w.DBTextTotal->Caption(), QStringLiteral("10,000"));   // ",0.000"
                gui::savePicture(w, returnstest::foto(QStringLiteral("lotes.png")));
                gui::click(*w.B_Sair);
                EXPECT_EQ(w.ModalResult() != ui::mrNone, c.fecha);
                EXPECT_EQ(user.pendingExpectations(), 0);
                // The refused exit does not undo the lot: 10.0001 is still stored. The tolerance
                // of 0.00005 is half of the last decimal kept, enough to tell it from 10.0000.
                if (!c.fecha) {
                    // The user corrects the lot; now the window closes.
                    EXPECT_NEAR(value("SELECT QUANTIDADE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE").toDouble(), 10.0001,
                                0.00005);
                    w.Q_Lote->Edit();
                    w.Q_Lote->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(10);
                    w.Q_Lote->Post();
                }
                return ui::mrCancel;
            });
            gui::click(*d.B_Lotes);
            EXPECT_EQ(todosErros(), QString());
        });
        // The lot total became the item's stock quantity.
        EXPECT_NEAR(item("QUANTIDADE").toDouble(),
                    value("SELECT QUANTIDADE FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE").toDouble(), 0.00005);
        // The next case links the same invoice again and reads item and lot without a filter, so
        // both tables must be empty by then.
        desfazVinculos();
    }
}

// Closing compares the whole return's lots, in the stock unit, with its returned quantity: a lot
// counted in boxes of five matches ten units returned.
TEST_F(Caminho, ClosingWarnsWhenTheReturnsConvertedLotsDifferFromItsQuantity)
{
    exec("UPDATE NORIX_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S'");
    // Five units to a box: lots are counted in boxes and the item in units, so 2 boxes are 10 and
    // 3 boxes are 15.
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_MATERIAL, QUANTIDADE_CAIXA, "
         "CODIGO_UNIDADE_MEDIDA) VALUES (11, 'Parafuso caixa 5', 11, 5, 'CX')");
    exec("INSERT INTO NORIX_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, NUMERO_LOTE_FABRICA, "
         "DATA_VALIDADE) VALUES (1, 11, 1, 'L-01', TRUNC(SYSDATE) + 90)");
    session().commit();
    struct Caso {
        const char* nome;
        int caixas;
        bool aviso;
    };
    for (const Caso& c : {Caso{"two boxes are the ten units", 2, false}, Caso{"three boxes are fifteen", 3, true}}) {
        SCOPED_TRACE(c.nome);
        abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
            vincula(d, NotaEntrada);
            // The lot is inserted directly, so the lot window's own check at exit does not step in
            // and the one made on closing the editor is what gets tested. The bound value is a
            // number of boxes.
            exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE (ID_ITEM_NOTA_DEVOLUCAO_LOTE, ID_LOTE_VALIDADE, "
                 "ID_ITEM_NOTA_DEVOLUCAO, QUANTIDADE) SELECT 1, 1, ID_ITEM_NOTA_DEVOLUCAO, :1 FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO",
                 {c.caixas});
            session().commit();
            mostraAba(d, d.TabSheet3);
            // Pins the side of the comparison that does not vary. The warning then depends on the
            // boxes alone: 10 against 10, or 15 against 10.
            ASSERT_DOUBLE_EQ(item("QUANTIDADE_DIGITADA").toDouble(), 10);
            if (c.aviso)
                user.expectMessage(QStringLiteral("Quantidade(s) da(s) Nota(s) Divergente(s) com a(s) Quantidade(s) do(s) Lote(s) !"));
            gui::click(*d.B_Sair);
            EXPECT_EQ(user.pendingExpectations(), 0);
            EXPECT_NE(d.ModalResult(), ui::mrNone);   // only a warning: the window closes
            EXPECT_EQ(todosErros(), QString());
        });
        // Both cases link invoice 700 to return 1, so the first link must be gone before the
        // second is made.
        desfazVinculos();
    }
}

// Compares the grid's titles in order, its one editable column and its hidden one, then edits
// through the dataset as the grid would. Values are read again after the editor is cancelled.
TEST_F(Caminho, TheItemGridShowsEveryColumnFormattedAndStoresATypedDiscount)
{
    abre([&](TF_Devolucao_Nota_Entrada_Detalhe& d) {
        vincula(d, NotaEntrada);
        mostraAba(d, d.TabSheet3);
        // Columns are compared by title and position. The title Und. stands twice in the list, so
        // a title alone does not identify a column.
        QStringList titulos, editaveis, ocultas;
        for (int i = 0; i < d.DBGridItem->Columns()->Count(); ++i) {
            ui::TColumn* c = d.DBGridItem->Columns()->Items(i);
            titulos << c->Title()->Caption();
            if (!c->ReadOnly())
                editaveis << c->Title()->Caption();
            if (!c->Visible())
                ocultas << c->Title()->Caption();
        }
        EXPECT_EQ(titulos, (QStringList{"Nota Entrada", "Material", "Nome", "Almox.", "Qtde Caixa", "Quantidade", "Und.",
                                        "Qtde Cx Principal", "Qtd. Principal", "Und.", "Valor Unitário",
                                        "Valor Total Produtos", "Frete", "Desconto", "Desp. Acess.", "Valor Total Item",
                                        "CFOP", "Sit.Trib. ICMS", "Aliq. ICMS", "Redução B. Cálc.", "Base Calculo Icms",
                                        "Valor Icms", "Sit.Trib. IPI", "Aliq. IPI", "Base Calculo IPII", "Valor IPI",
                                        "Sit. Trib. PIS/Cofins", "Base Calculo PIS/Cofins", "Aliq. PIS", "Valor PIS",
                                        "Aliq. Cofins", "Valor Cofins"}));
        EXPECT_EQ(editaveis, QStringList{"Desconto"});
        EXPECT_EQ(ocultas, QStringList{"Qtde Cx Principal"});
        EXPECT_TRUE(d.DBGridItem->Options() & ui::dgMultiSelect);

        // 10 screws at 100: what each format makes of the item.
        const struct { const char* campo; const char* texto; } formatos[] = {
            {"QUANTIDADE_DIGITADA", "10,0000"}, {"QUANTIDADE", "10,0000"}, {"VALOR_UNITARIO", "100,0000000"},
            {"VALOR_TOTAL", "1.000,00"}, {"VALOR_TOTAL_ITEM", "1.000,00"}, {"ALIQUOTA_ICMS_NFE", "12,00"},
            {"BASE_CALCULO_ICMS", "1.000,00"}, {"VALOR_ICMS_NFE", "120,00"}, {"REDUCAO_BASE_ICMS", "0,0000"},
            {"DESPESAS_ACESSORIAS", "0,00"}, {"DESCRICAO_NATUREZA_OPERACAO", "Devolução de compra"},
            {"VALOR_UNITARIO_ENTRADA", "100"}};
        // The field name is printed on failure, as the loop would otherwise not tell which format
        // broke.
        for (const auto& f : formatos)
            EXPECT_EQ(d.Q_Item->FieldByName(QLatin1String(f.campo))->DisplayText(), QString::fromUtf8(f.texto)) << f.campo;

        // A discount typed in the grid is stored; one as large as the item is refused.
        d.Q_Item->Edit();
        // 1000 is exactly the item's total, 10 x 100. Equality is refused too, although the
        // message speaks of a larger discount.
        d.Q_Item->FieldByName(QStringLiteral("VALOR_DESCONTO"))->SetAsFloat(1000);
        user.expectMessageContaining(QStringLiteral("é maior que o valor total do item"));
        // The aborted post leaves the dataset in edit, which is why the next discount can be set
        // without another Edit. The abort itself must not show up among the errors, as checked
        // after the second post.
        EXPECT_THROW(d.Q_Item->Post(), core::EAbort);
        d.Q_Item->FieldByName(QStringLiteral("VALOR_DESCONTO"))->SetAsFloat(25.5);
        d.Q_Item->Post();
        EXPECT_EQ(todosErros(), QString());

        // Another CFOP brings its tax-office operation (the one without ST: the item has none).
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA, "
             "OPERACAO_ST_DIEF, OPERACAO_ST_DIEF_SEM) VALUES (5411, 'Devolução com ST', 'S', 'DE', 'ST', 'SEM')");
        session().commit();
        d.Q_Item->Edit();
        d.Q_Item->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->SetAsFloat(5411);
        // Checked before the post, so the operation is brought in by the change of the field
        // itself. The two columns hold different texts, ST and SEM, to show which of them was
        // taken.
        EXPECT_EQ(d.Q_Item->FieldByName(QStringLiteral("OPERACAO_ST_DIEF"))->AsString(), QStringLiteral("SEM"));
        d.Q_Item->Post();
        EXPECT_EQ(todosErros(), QString());
    });
    // The editor was left by cancel, so these values were stored by the item's own posts and do
    // not depend on saving the return.
    EXPECT_DOUBLE_EQ(item("VALOR_DESCONTO").toDouble(), 25.5);
    EXPECT_EQ(item("OPERACAO_ST_DIEF").toString(), QStringLiteral("SEM"));
    EXPECT_EQ(item("CODIGO_NATUREZA_OPERACAO").toInt(), 5411);
}

} // namespace
