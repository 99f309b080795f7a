// The re-invoicing order of a goods return, reached through the assistant's "&Gerar Pedido":
// the header typed by entity codes, the order checks with their messages, the returned products
// copied into the order, the price checks of the items, the loading list after "&Grava", and the
// clean-up on closing (only of the order created in this run).
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>

#include "customer_returns/U_AprovacaoTituloPagarDetalhe.h"
#include "customer_returns/U_DevolucaoDigitacaoPedido.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

using D = TF_DevolucaoDigitacaoPedido;

// The helpers stack: geraPedido opens the entry window through the assistant, comItens adds a
// typed header and the copied products, and unitario prices one row. Most tests script the window
// inside such a callback and check the tables afterwards. Dialogs are queued on `user` before the
// click that raises them, because that click runs the dialog to its end.
class DigitacaoPedido : public AssistenteTest {
protected:
    // Tests with several cases also call this again in mid-test. It opens a new database and sets
    // the ctx fields named here and in the base class, but it rebuilds neither ctx nor `erros`:
    // any other ctx field and any collected error carry over to the next case.
    void SetUp() override
    {
        // The base goes first: it opens the session that the inserts below use and attaches the
        // shared connection.
        AssistenteTest::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal2);
        ctx.Tipo = tdRefaturamento;
        ctx.PlacaVeiculo = QStringLiteral("ABC1D23");
        ctx.NumeroLacre = QStringLiteral("L-77");
        // 100 screws in 2 boxes, billed by the unit at 0.85 (table 0.85), and 1 bottle of oil.
        session().execute(QStringLiteral(
            "INSERT INTO NORIX_VEN.TEMP_ITEM_PEDIDO (SEQUENCIAL_PRODUTO, QUANTIDADE, DESCONTO, TIPO_UNIDADE_MEDIDA, "
            "QUANTIDADE_CAIXAS, VALOR_UNITARIO, VALOR_UNITARIO_TABELA, UNIDADE_MEDIDA_FATURAMENTO, QUANTIDADE_FATURAMENTO, "
            "VALOR_UNITARIO_FATURAMENTO) VALUES (1, 100, 0, 'U', 2, 0.85, 0.85, 'UN', 100, 0.85)"));
        // The oil gets no unit value and no billing columns, so it reaches the order priced at 0.
        // The clean-up tests rely on that zero, and tests that want to keep the order must price
        // product 3 first. With unit type 'P' its quantity is 1 by weight, while the screws end up
        // on the order as 2 boxes.
        session().execute(QStringLiteral(
            "INSERT INTO NORIX_VEN.TEMP_ITEM_PEDIDO (SEQUENCIAL_PRODUTO, QUANTIDADE, DESCONTO, TIPO_UNIDADE_MEDIDA, "
            "QUANTIDADE_CAIXAS) VALUES (3, 1, 0, 'P', 1)"));
    }
    // Runs in the reverse order of SetUp: the search form is freed while the connection still
    // exists, and only then does the base drop it.
    void TearDown() override
    {
        // Clearing the global as well as freeing the form lets a later SetUp in the same test
        // create it anew.
        core::FreeAndNil(F_PesquisaGlobal2);
        AssistenteTest::TearDown();
    }
    // The assistant registered and on page 4; `digita` acts in the order entry window.
    void geraPedido(const std::function<void(D&)>& digita, const std::function<void(A&)>& depois = {})
    {
        // The return must be registered before the order page can be used. The assertion inside
        // the callback leaves only the callback: executa then cancels the assistant and the test
        // body goes on, so the checks after geraPedido still run and may fail as well.
        executa([&](A& a) {
            registra(a);
            gui::click(*a.SpeedButton2);
            ASSERT_EQ(a.PaginaAtual(), 4);
            // Registered before b_Pedido is clicked, since the click returns only after the entry
            // window has closed.
            user.onModal(QStringLiteral("TF_DevolucaoDigitacaoPedido"), [&](ui::TForm& f) {
                digita(static_cast<D&>(f));
                // A window that `digita` left open is closed here, and closing may ask questions.
                // Their answers have to be queued inside `digita`, as this happens right after it
                // returns.
                if (f.Visible())
                    f.Close();
                return ui::mrNone;
            });
            gui::click(*a.b_Pedido);
            // Checked after each visit to the entry window, including those where the order was
            // refused or deleted, so both button states must hold whether or not an order was
            // kept.
            EXPECT_FALSE(a.SpeedButton16->Enabled());
            EXPECT_TRUE(a.SpeedButton15->Enabled());
            if (depois)
                depois(a);
        });
    }
    // Client 100 and agent 30 by their entity codes, category 50, table 100, species 1.
    void cabecalho(D& d)
    {
        // Leaving each box runs its exit check. The agent comes before category, table and species
        // because those are checked against the agent's own lists. The table is typed by its
        // number: 100 here is stored on the order as table id 1.
        gui::typeAndLeave(*d.DBEdit1, "30");
        gui::typeAndLeave(*d.DBEdit4, "100");
        gui::typeAndLeave(*d.DBEdit3, "50");
        gui::typeAndLeave(*d.DBEdit5, "100");
        gui::typeAndLeave(*d.DBEdit11, "1");
    }
    // Agent 30 and client 100 typed; category 50, table 100 and species 1 set without their exit
    // checks, so that the checks of the first post of the order decide.
    static void cabecalhoSemChecagens(D& d)
    {
        gui::typeAndLeave(*d.DBEdit1, "30");
        gui::typeAndLeave(*d.DBEdit4, "100");
        // Writing to the field behind the box skips the leave event, so a bad category, table or
        // species goes unnoticed until the order is posted.
        d.DBEdit3->Field()->SetValue(50);
        d.DBEdit5->Field()->SetValue(100);
        d.DBEdit11->Field()->SetValue(1);
    }
    // A fresh demo database for every case of a table but the first.
    void recomeca(bool& primeiro)
    {
        // The test framework has already run SetUp for the first case and will run TearDown after
        // the last, so only the cases in between need the pair called by hand. The caller keeps
        // `primeiro` outside its loop, otherwise each case would count as the first.
        if (!primeiro) {
            TearDown();
            SetUp();
        }
        primeiro = false;
    }
    // The header typed and the returned products added; `digita` goes on from there.
    void comItens(const std::function<void(D&)>& digita)
    {
        // Adding the items first writes the header, so a failing header check would leave no rows.
        // In that case the assertion returns before `digita` runs, and the tests need not check
        // for the two items themselves.
        geraPedido([&](D& d) {
            cabecalho(d);
            gui::click(*d.b_adiciona);
            ASSERT_EQ(d.Q_Item_Pedido->RecordCount(), 2);
            digita(d);
        });
    }
    // Sets the unit value of the item of `produto` and posts it as the grid does.
    static void unitario(D& d, int produto, double valor)
    {
        // The window goes back into edit mode after a post, so an edit may still be open here. It
        // is dropped before moving, so that Locate does not start from a half-edited row. A
        // refused price makes Post throw EAbort, which passes through to the caller.
        db::TQuery* itens = d.Q_Item_Pedido;
        if (itens->State() == db::dsEdit)
            itens->Cancel();
        ASSERT_TRUE(itens->Locate("SEQUENCIAL_PRODUTO", produto));
        itens->Edit();
        itens->FieldByName("VALOR_UNITARIO")->SetValue(valor);
        itens->Post();
    }
    // Takes the highest order id, which is the new order only if one was written. Otherwise it is
    // an order of the demo, whose ids the tests treat as ending at 5002.
    double pedidoGerado() { return value("SELECT MAX(SEQUENCIAL_PEDIDO) FROM NORIX_VEN.PEDIDO").toDouble(); }
};

// Follows one order from the empty header to the stored rows: names and credit figures in the
// window, the copy of the products, one refused and two accepted prices, then the order, its
// items, its link to the return and its loading list.
TEST_F(DigitacaoPedido, TheOrderIsTypedByEntityCodesItsItemsCopiedAndSavedWithALoadingList)
{
    // 40 of title 9102 paid yesterday; a post-dated cheque still open and one already cleared.
    exec("INSERT INTO NORIX_FIN.LIQUIDACAO_TITULO_RECEBER (ID_LIQUIDACAO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
         "DATA_LIQUIDACAO, VALOR_BRUTO) VALUES (1, 9102, TRUNC(SYSDATE) - 1, 40)");
    exec("INSERT INTO NORIX_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_CLIENTE, VALOR, VENCIMENTO, DATA_COMPENSACAO) "
         "VALUES (1, 100, 89, TRUNC(SYSDATE) + 10, NULL)");
    // The clearing date is filled in, so these 500 must stay out of the debt. Counted, the label
    // below would read 1.599,00 instead of 1.099,00.
    exec("INSERT INTO NORIX_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_CLIENTE, VALOR, VENCIMENTO, DATA_COMPENSACAO) "
         "VALUES (2, 100, 500, TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) - 1)");
    geraPedido([&](D& d) {
        EXPECT_EQ(d.Caption(), "Digitação Pedido");
        // The demo is set up for entry by region; the team test switches FILTRO_DIGITACAO_PEDIDO
        // to 'E' to get the other panel.
        EXPECT_TRUE(d.Panel_RegiaoVenda->Visible());     // order entry by sales region
        EXPECT_FALSE(d.Panel_EquipeVenda->Visible());
        cabecalho(d);
        EXPECT_EQ(d.DS_Item_Pedido->DataSet(), d.Q_Item_Pedido);
        // The names beside the codes, the client's only payment term, and its credit situation.
        EXPECT_EQ(gui::find<ui::TDBText>(d, "DBText_NOME_FANTASIA_CLIENTE").Caption(), "Atacado Paranaense");
        EXPECT_EQ(gui::find<ui::TDBText>(d, "DBText_NOME_FANTASIA_REPRESENTANTE").Caption(), "Carlos Repr.");
        EXPECT_EQ(gui::find<ui::TDBText>(d, "DBText_DESCRICAO_CONDICAO_PAGAMENTO").Caption(), "28 dias");
        EXPECT_EQ(d.LbLimiteCredito->Caption(), "5.000,00");
        // 5000 less what the titles still owe (950 and 100 - 40), the open cheque (89) and the other
        // open order (500 x 0.01 x 0.20).
        EXPECT_EQ(d.LbDebito->Caption(), "1.099,00");
        // The debt label holds titles and cheque only: 950 + 60 + 89 = 1099. The other open order,
        // 500 x 0.01 x 0.20 = 1, shows up just in the balance: 5000 - 1099 - 1 = 3900.
        EXPECT_EQ(d.LbSaldo->Caption(), "3.900,00");

        // This click posts the order header with its checks and then copies the returned products.
        // The button goes off afterwards, so the products cannot be copied twice; it comes back
        // once the items are deleted.
        gui::click(*d.b_adiciona);
        EXPECT_FALSE(d.b_adiciona->Enabled());
        EXPECT_TRUE(d.b_Composicao->Enabled());
        ASSERT_EQ(d.Q_Item_Pedido->RecordCount(), 2);
        // Below the table's least price the row is refused; at it, it is written.
        db::TQuery* itens = d.Q_Item_Pedido;
        // The first row is the screws, whose least price in table 100 is 0.80.
        itens->First();
        itens->Edit();   // entering a grid column does so
        user.expectMessage("Valor unitário não pode ser menor que 0,80 !").withType(ui::mtWarning);
        itens->FieldByName("VALOR_UNITARIO")->SetValue(0.5);
        // The window shows its warning and then aborts the post. EAbort is caught here, so it does
        // not reach the application handler and `erros` stays empty.
        EXPECT_THROW(itens->Post(), core::EAbort);
        // The row must remain in edit, which is why the next value can be set without calling Edit
        // again.
        EXPECT_EQ(itens->State(), db::dsEdit);
        // The row shows "UN" while the table stores "U", as the item query below expects. A
        // refused post must leave the shown form in place.
        EXPECT_EQ(itens->FieldByName("TIPO_UNIDADE_MEDIDA")->AsString(), "UN");
        itens->FieldByName("VALOR_UNITARIO")->SetValue(0.85);
        itens->Post();
        itens->Locate("SEQUENCIAL_PRODUTO", 3);
        itens->Edit();
        // The oil came with a unit value of 0; it needs a price, or leaving the window would offer
        // to delete the order.
        itens->FieldByName("VALOR_UNITARIO")->SetValue(31);
        itens->Post();
        // This text ends up in OBSERVACOES of the loading list, checked at the end.
        gui::find<ui::TMemo>(d, "Memo1").Lines()->SetText("Retorno ao cliente");
        // The picture is for looking at only; no check reads it. The folder is created first so
        // that there is somewhere to save it.
        QDir().mkpath(QDir::temp().filePath(QStringLiteral("norix-assistente")));
        gui::savePicture(d, QDir::temp().filePath(QStringLiteral("norix-assistente/digitacao_pedido.png")));
        gui::click(*d.B_Grava);
    });
    // Exceptions that reach the application handler do not stop the test, they are gathered in
    // this list. It has to be compared explicitly, or such an error would pass unnoticed.
    EXPECT_EQ(erros, QStringList());
    const double pedido = pedidoGerado();
    // Guards the queries below: without a new order, pedidoGerado would return one of the demo's
    // own.
    EXPECT_GT(pedido, 5002);
    // Much of this row was not typed: the payment term and region come with the client, and the
    // order number is the order's own id as text. The cast to qint64 matters for that text, since
    // QString::number on a double turns to exponent form beyond six digits (1234567 gives
    // 1.23457e+06).
    EXPECT_EQ(rows("SELECT CODIGO_CLIENTE, CODIGO_REPRESENTANTE, SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_TABELA_PRECO, "
                   "SEQUENCIAL_CONDICAO_PAGAMENTO, ID_ESPECIE_COBRANCA, SEQUENCIAL_REGIAO_VENDA, SITUACAO, MERCADO, "
                   "NUMERO_PEDIDO, FORMA_PEDIDO, PEDIDO_CLIENTE, ORDEM_CARREGAMENTO FROM NORIX_VEN.PEDIDO "
                   "WHERE SEQUENCIAL_PEDIDO = :1", {pedido}),
              (Rows{{100, 30, 50, 1, 1, 1, 1, "A", "I", QString::number(qint64(pedido)), "N", "S/N", 0}}));
    // Boxes for the unit product, the weight for the other; refaturamento keeps the table value.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO, VALOR_UNITARIO_TABELA, TIPO_UNIDADE_MEDIDA, "
                   "MODO_EMBARQUE, EXPEDIDO FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :1 "
                   "ORDER BY SEQUENCIAL_PRODUTO", {pedido}),
              (Rows{{1, 2, 0.85, 0.85, "U", "B", 1}, {3, 1, 31, QVariant(), "P", "B", 1}}));
    // Exactly one link between order and return. The return's id is not set by the test; the
    // assistant's run leaves it in ctx.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :1 "
                    "AND ID_DEVOLUCAO_PEDIDO = :2", {pedido, ctx.IdDevolucaoPedido}).toInt(), 1);
    // Plate and seal come from ctx as SetUp filled it, the remark from the memo in the window. The
    // join through the order also proves that the order was put on this list.
    EXPECT_EQ(rows("SELECT R.PLACA_VEICULO, R.NUMERO_LACRE, R.OBSERVACOES, R.LIBERADO, P.ORDEM_CARREGAMENTO "
                   "FROM NORIX_VEN.ROMANEIO R, NORIX_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO "
                   "AND P.SEQUENCIAL_PEDIDO = :1", {pedido}),
              (Rows{{"ABC1D23", "L-77", "Retorno ao cliente", 1, 0}}));
}

// A full re-invoicing: after the order, every shipped box of the returned order moves to it.
TEST_F(DigitacaoPedido, AFullReinvoicingMovesEveryBoxToTheGeneratedOrder)
{
    // Set before geraPedido, because the assistant is started with ctx.
    ctx.Abrangencia = adIntegral;
    double gerado = 0;
    geraPedido(
        [&](D& d) {
            // Both items are priced so that the order survives the closing of the window; the
            // transfer afterwards needs it as its destination.
            cabecalho(d);
            gui::click(*d.b_adiciona);
            unitario(d, 1, 0.85);
            unitario(d, 3, 31);
            gui::click(*d.B_Grava);
        },
        [&](A& a) {
            gui::click(*a.SpeedButton15);
            ASSERT_EQ(a.PaginaAtual(), 8);
            // Read while the assistant is still open and kept in a local, as the queries below run
            // after it has gone.
            gerado = a.pedido;
            // The two questions come one after the other from the single click on SpeedButton22,
            // so both answers are queued beforehand. The first names the source and destination
            // orders.
            user.expectMessage(QStringLiteral("Deseja exportar todas as caixas do pedido origem (5001) para o pedido destino (%1) gerado?")
                                   .arg(qint64(gerado)))
                .answer(ui::mrYes);
            user.expectMessage("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido "
                               "origem/destino ?")
                .answer(ui::mrYes);
            gui::click(*a.SpeedButton22);
        });
    EXPECT_EQ(erros, QStringList());
    // What moves are the boxes shipped on order 5001, not the amounts entered for the return: the
    // oil was entered with 1 box, yet both of its boxes, 000201 and 000202, change to the new
    // order.
    EXPECT_EQ(rows("SELECT L.NUMERO_CAIXA, P.SEQUENCIAL_PRODUTO, I.EXPEDIDO FROM NORIX_VEN.ITEM_PEDIDO_LOTE L, "
                   "NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.PRODUTO P WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO "
                   "AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = :1 ORDER BY 1", {gerado}),
              (Rows{{"000101", 1, 1}, {"000102", 1, 1}, {"000201", 3, 1}, {"000202", 3, 1}}));
    // One control record for each moved box: two of screws and two of oil.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.CONTROLE_ETIQUETA WHERE SEQUENCIAL_PEDIDO_ORIGEM = 5001 "
                    "AND SEQUENCIAL_PEDIDO_DESTINO = :1", {gerado}).toInt(), 4);
    // A goods return leaves the returned (invoiced) order's quantities as they were.
    EXPECT_EQ(value("SELECT QUANTIDADE_EXPEDIDO FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011").toDouble(), 200);
}

// Each failing order check keeps the order unsaved and says why.
TEST_F(DigitacaoPedido, OrderChecksRefuseWithTheirMessages)
{
    // `preparo` is one SQL statement that breaks a single rule; `mensagem` is the text expected
    // for it, including its leading or trailing blanks and carriage returns.
    struct Caso {
        const char* nome;
        QString preparo;
        QString mensagem;
    };
    // The deletes empty whole tables rather than agent 30's rows. That is harmless to the other
    // cases because each gets a fresh database.
    const Caso casos[] = {
        {"blocked client",
         "INSERT INTO NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO_CLIENTE, CODIGO_CLIENTE, DATA, TIPO) "
         "VALUES (1, 100, SYSDATE - 1, 'B')",
         "Não é possível realizar esta operação com um Cliente Bloqueado!"},
        {"client without region",
         "UPDATE NORIX_FIN.CLIENTE SET SEQUENCIAL_REGIAO_VENDA = NULL WHERE CODIGO_CLIENTE = 100",
         " Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o cliente ou informe uma "
         "região \r na tela de seleção de pedidos."},
        {"agent outside the region", "DELETE FROM NORIX_FIN.REGIAO_REPRESENTANTE", "Este não é um agente válido! "},
        {"category not the agent's", "DELETE FROM NORIX_VEN.CATEGORIA_PEDIDO_REPRESENTANTE",
         "Esta não é uma Categoria válida para o Agente, ou não permitida para a Empresa do Pedido!"},
        {"table not the agent's", "DELETE FROM NORIX_VEN.TABELA_PRECO_REPRESENTANTE",
         "Essa Tabela de Preço não pertence a este Representante!"},
        {"species not the agent's", "DELETE FROM NORIX_FIN.ESPECIE_COBRANCA_REPRES",
         "Essa Espécie de Pagamento não é desse Representante!"},
        {"payment terms not allowed", "DELETE FROM NORIX_FIN.CONDICAO_SITUACAO",
         "Esta Condição de Pagamento não é autorizada para este Cliente!"},
    };
    bool primeiro = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca(primeiro);
        geraPedido([&](D& d) {
            cabecalhoSemChecagens(d);
            // Run after the header is filled: agent and client are typed while the data is still
            // valid, so their exit checks pass and the broken rule is met at the first post of the
            // order.
            exec(c.preparo);
            user.expectMessage(c.mensagem);
            gui::click(*d.b_adiciona);
            // The button stays on so that the user can mend the header and try again.
            EXPECT_TRUE(d.b_adiciona->Enabled());
            EXPECT_EQ(d.Q_Item_Pedido->RecordCount(), 0);
            // The refused header is still an unsaved edit, so closing the window asks about it.
            // geraPedido does the closing after this callback, hence the answer is queued now.
            // "No" discards the order.
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        });
        // None of the three tables may keep a trace: neither the order, nor its items, nor the
        // link to the return.
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO > 5002").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO > 5002").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_REFATURADO").toInt(), 0);
        EXPECT_EQ(erros, QStringList());
    }
}

// Order entry by sales team: leaving the agent box accepts only an agent of the user's teams, and
// the saved order carries the user's one team.
TEST_F(DigitacaoPedido, ByTeamTheAgentMustBelongToTheUsersTeams)
{
    // Changed and committed before the window opens, since the choice between team and region
    // panel is already visible when the callback starts.
    exec("UPDATE NORIX_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'E' WHERE CODIGO_EMPRESA = 1");
    exec("INSERT INTO NORIX_VEN.EQUIPE_VENDA (ID_EQUIPE_VENDA, CODIGO_EQUIPE_VENDA, DESCRICAO) VALUES (7, 'E1', 'Equipe Norte')");
    // USER is the database login of the session, so the team belongs to whoever runs the test.
    exec("INSERT INTO NORIX_VEN.EQUIPE_VENDA_USUARIO (ID_EQUIPE_VENDA, USERNAME) VALUES (7, USER)");
    exec("INSERT INTO NORIX_VEN.EQUIPE_VENDA_REPRESENTANTE (ID_EQUIPE_VENDA, CODIGO_REPRESENTANTE) VALUES (7, 30)");
    // Agent 31 exists but belongs to no team of the user.
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, FANTASIA, ATIVA) "
         "VALUES (952, 31, 'Sul Representações Ltda', 'Sul Repr.', 1)");
    exec("INSERT INTO NORIX_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, ID_ENTIDADE, VENDA_PADRAO, TIPO_AGENTE) "
         "VALUES (31, 'Sul Representações Ltda', 952, 'N', 'R')");
    geraPedido([&](D& d) {
        EXPECT_TRUE(d.Panel_EquipeVenda->Visible());
        EXPECT_FALSE(d.Panel_RegiaoVenda->Visible());
        user.expectMessage("Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !")
            .withType(ui::mtWarning);
        gui::typeAndLeave(*d.DBEdit1, "31");
        // Makes sure the warning came from leaving the box with 31, before the valid header is
        // typed.
        user.verify();
        // The refused agent is taken out again: focus returns to the box and the field is null, so
        // 31 cannot slip into the order.
        EXPECT_EQ(d.ActiveControl(), d.DBEdit1);
        EXPECT_TRUE(d.DBEdit1->Field()->DataSet()->FieldByName("CODIGO_REPRESENTANTE")->IsNull());
        cabecalho(d);
        gui::click(*d.b_adiciona);
        ASSERT_EQ(d.Q_Item_Pedido->RecordCount(), 2);
        unitario(d, 1, 0.85);
        unitario(d, 3, 31);
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(rows("SELECT CODIGO_REPRESENTANTE, ID_EQUIPE_VENDA FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :1",
                   {pedidoGerado()}),
              (Rows{{30, 7}}));
}

// The order category by FILTRO_CATEGORIA_PEDIDO 1 to 3 (the client's list, or either list), and
// the commercial section, checked when the order is first written (adding the items).
TEST_F(DigitacaoPedido, CategoryModesAndTheSectionAreCheckedWhenTheOrderIsWritten)
{
    // `preparo` may hold several statements separated by semicolons.
    struct Caso {
        const char* nome;
        QString preparo;
        int secao;           // 0: none on the order
        const char* mensagem;   // nullptr: the order is written
    };
    const QString modo = QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET FILTRO_CATEGORIA_PEDIDO = %1 WHERE CODIGO_EMPRESA = 1");
    const QString doCliente = QStringLiteral(
        "INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO_CLIENTE (SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE) VALUES (50, 100)");
    const QString semAgente = QStringLiteral("DELETE FROM NORIX_VEN.CATEGORIA_PEDIDO_REPRESENTANTE");
    // Only section 1 is linked to client 100. Section 2 exists without that link, so an order
    // carrying it must be refused.
    const QString secoes = QStringLiteral(
        "INSERT INTO NORIX_VEN.SECAO_COMERCIAL (ID_SECAO_COMERCIAL, DESCRICAO) VALUES (1, 'Varejo');"
        "INSERT INTO NORIX_VEN.SECAO_COMERCIAL (ID_SECAO_COMERCIAL, DESCRICAO) VALUES (2, 'Atacado');"
        "INSERT INTO NORIX_VEN.SECAO_COMERCIAL_CLIENTE (ID_SECAO_COMERCIAL, CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO) "
        "VALUES (1, 100, 1)");
    // Category 50 is on the agent's list in the demo, so the refusal in mode 1 shows that this
    // list is not consulted there. Modes 2 and 3 accept either list: mode 2 is tried with the
    // agent's entry alone and with neither, mode 3 with the client's entry alone. The section
    // cases leave the category mode as the demo has it.
    const Caso casos[] = {
        {"client's list without it", modo.arg(1), 0,
         "Esta não é uma Categoria válida para o Cliente, ou não permitida para a Empresa do Pedido!!"},
        {"client's list with it", modo.arg(1) + u';' + doCliente, 0, nullptr},
        {"either list, the agent's", modo.arg(2), 0, nullptr},
        {"either list, the client's", modo.arg(3) + u';' + semAgente + u';' + doCliente, 0, nullptr},
        {"neither list", modo.arg(2) + u';' + semAgente, 0,
         "Esta não é uma Categoria válida para o Agente/Cliente, ou não permitida para a Empresa do Pedido!!"},
        {"a section of another client", secoes, 2, "Seção inválida para o cliente informado !"},
        {"the client's section", secoes, 1, nullptr},
    };
    bool primeiro = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca(primeiro);
        // Empty parts are not skipped here, so these scripts must not end in a semicolon, or exec
        // would get an empty statement.
        for (const QString& sql : c.preparo.split(u';'))
            exec(sql);
        geraPedido([&](D& d) {
            cabecalhoSemChecagens(d);
            // With 0 the field stays null, and the saved order is expected to have a null section
            // too.
            if (c.secao)
                d.DBEdit9->Field()->SetValue(c.secao);
            if (c.mensagem)
                user.expectMessage(QString::fromUtf8(c.mensagem));
            gui::click(*d.b_adiciona);
            // The message has to appear on this click; without the check at this point it could
            // also be satisfied later, while the window closes.
            user.verify();
            EXPECT_EQ(d.Q_Item_Pedido->RecordCount(), c.mensagem ? 0 : 2);
            if (c.mensagem) {
                user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            } else {
                // An accepted order must outlive the window to be checked below, so the oil's zero
                // price has to go.
                unitario(d, 1, 0.85);
                unitario(d, 3, 31);
                gui::click(*d.B_Grava);
            }
        });
        const Rows pedidos = rows("SELECT SEQUENCIAL_CATEGORIA_PEDIDO, ID_SECAO_COMERCIAL FROM NORIX_VEN.PEDIDO "
                                  "WHERE SEQUENCIAL_PEDIDO > 5002");
        if (c.mensagem)
            EXPECT_EQ(pedidos, Rows{});
        else
            EXPECT_EQ(pedidos, (Rows{{50, c.secao ? QVariant(c.secao) : QVariant()}}));
        EXPECT_EQ(erros, QStringList());
    }
}

// Each case prices one copied item and expects either the value stored or a message, an aborted
// post and the old value still in the table.
TEST_F(DigitacaoPedido, PriceChecksOfTheItemsAgainstTheTableAndItsBaseTable)
{
    struct Caso {
        const char* nome;
        QString preparo;
        int produto;
        double valor;
        QString mensagem;   // empty: accepted
    };
    // Table 1 gets table 2 as its base, with higher least prices: 1.00 against 0.80 for the
    // screws, and 30 for the oil. The text ends in a semicolon so that a case can append another
    // statement.
    const QString base = QStringLiteral(
        "INSERT INTO NORIX_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO, CANCELADO) "
        "VALUES (2, 200, 'Tabela base', 0);"
        "UPDATE NORIX_VEN.TABELA_PRECO SET TABELA_PRECO_BASE = 2 WHERE SEQUENCIAL_TABELA_PRECO = 1;"
        "INSERT INTO NORIX_VEN.ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO_MINIMO) VALUES (2, 1, 1);"
        "INSERT INTO NORIX_VEN.ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO_MINIMO) VALUES (2, 3, 30);");
    // How the floor for the screws moves: 0.80 from the table alone; 1.00 once a base table
    // exists, so 0.95 fails; 0.90 with a promotion, so 0.85 fails; and with a released price of
    // 0.84, 0.85 passes despite that promotion. The item limit of 2 already refuses an order
    // holding 2 items, although 0.90 is a good price. Messages name products and tables by their
    // codes, such as 2001 for product 3 and 200 for table 2.
    const Caso casos[] = {
        {"least price", "", 1, 0.79, "Valor unitário não pode ser menor que 0,80 !"},
        {"least price met", "", 1, 0.8, ""},
        {"no price check configured", "UPDATE NORIX.CONFIG_NORIX SET UTILIZA_TABELA_PRECO = 0", 1, 0.01, ""},
        {"product not in the table", "DELETE FROM NORIX_VEN.ITEM_PRECO WHERE SEQUENCIAL_PRODUTO = 3", 3, 40,
         "Este produto não pertence à esta tabela! "},
        {"base price without promotion", base, 1, 0.95, "Valor unitário não pode ser menor que 1,00 !"},
        {"promotion price as the floor", base + "UPDATE NORIX_VEN.ITEM_PRECO SET PRECO_PROMOCAO = 0.9 "
                                                "WHERE SEQUENCIAL_TABELA_PRECO = 1 AND SEQUENCIAL_PRODUTO = 1",
         1, 0.85, "Valor unitário não pode ser menor que 0,90 !"},
        {"released price replaces the promotion", base + "UPDATE NORIX_VEN.ITEM_PRECO SET PRECO_PROMOCAO = 0.9, "
                                                         "PRECO_LIBERADO = 0.84 WHERE SEQUENCIAL_TABELA_PRECO = 1 "
                                                         "AND SEQUENCIAL_PRODUTO = 1",
         1, 0.85, ""},
        {"product missing in the base table", base + "DELETE FROM NORIX_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = 2 "
                                                    "AND SEQUENCIAL_PRODUTO = 3", 3, 40,
         "O Produto 2001 não está informado na Tabela Base 200 .Verifique!"},
        {"order at its item limit", "UPDATE NORIX.CONFIG_NORIX SET LIMITE_ITENS_PEDIDO = 2", 1, 0.9,
         "Quantidade de itens maior que a quantidade permitida."},
    };
    bool primeiro = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!primeiro) {
            TearDown();
            SetUp();
        }
        primeiro = false;
        // Empty parts are skipped because `base` ends in a semicolon and some cases have no
        // preparation at all.
        for (const QString& sql : c.preparo.split(';', Qt::SkipEmptyParts))
            exec(sql);
        comItens([&](D& d) {
            d.Q_Item_Pedido->Locate("SEQUENCIAL_PRODUTO", c.produto);
            // The value copied from the return, 0.85 for the screws and 0 for the oil, to compare
            // with the table after a refusal.
            const double antes = d.Q_Item_Pedido->FieldByName("VALOR_UNITARIO")->AsFloat();
            if (!c.mensagem.isEmpty()) {
                user.expectMessage(c.mensagem);
                EXPECT_THROW(unitario(d, c.produto, c.valor), core::EAbort);
                EXPECT_EQ(d.Q_Item_Pedido->State(), db::dsEdit);   // the user's value stays to be mended
                EXPECT_EQ(d.Q_Item_Pedido->FieldByName("VALOR_UNITARIO")->AsFloat(), c.valor);
                // Drops the refused value, so that leaving the window does not try to post it
                // again.
                d.Q_Item_Pedido->Cancel();
            } else {
                unitario(d, c.produto, c.valor);
            }
            // Has to be read before the window is left, since leaving deletes this order. The
            // query runs on the session the window's connection was attached to, so it sees the
            // window's writes even before a commit.
            EXPECT_EQ(value("SELECT VALOR_UNITARIO FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :1 "
                            "AND SEQUENCIAL_PRODUTO = :2", {pedidoGerado(), c.produto}).toDouble(),
                      c.mensagem.isEmpty() ? c.valor : antes);
            // The oil is still at 0: leaving deletes the order.
            user.expectMessageContaining("valor unitário zerado").answer(ui::mrYes);
            gui::click(*d.B_Sair);
        });
        EXPECT_EQ(erros, QStringList());
    }
}

// The order total adds each item by its own unit: units by count and net weight, kilos by weight.
TEST_F(DigitacaoPedido, TheOrderTotalTakesEachItemsOwnUnit)
{
    comItens([&](D& d) {
        unitario(d, 1, 0.85);   // 2 boxes x 0.01 kg x 0.85
        unitario(d, 3, 31);     // 1 kg x 31
        // 2 x 0.01 x 0.85 = 0.017, plus 31 gives 31.017, shown rounded to two places. Taking the
        // screws by count alone would give 32,70.
        EXPECT_EQ(d.DBTextValorTotal->Caption(), "31,02");
        gui::click(*d.B_Grava);
    });
}

// Two runs on the same database: first an order emptied by hand, which goes without a question,
// then one with a zero price, which goes only after a "yes".
TEST_F(DigitacaoPedido, ClosingRemovesAnOrderLeftWithoutItemsOrWithZeroPricedItems)
{
    const int cargas = value("SELECT COUNT(*) FROM NORIX_VEN.ROMANEIO").toInt();   // the demo's own
    comItens([&](D& d) {
        // Each click deletes the current item, so two clicks empty the order.
        gui::click(*d.SpeedButton4);
        gui::click(*d.SpeedButton4);
        EXPECT_EQ(d.Q_Item_Pedido->RecordCount(), 0);
        EXPECT_TRUE(d.b_adiciona->Enabled());
        // No dialog is queued: an order without items is removed silently.
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO > 5002").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_REFATURADO").toInt(), 0);
    // Compared with the count taken at the start, because the demo brings loading lists of its own
    // and only a new one would be left over.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ROMANEIO").toInt(), cargas);

    // The oil has no billing unit: its unit value is 0, and leaving asks before deleting.
    exec("DELETE FROM NORIX_VEN.ITEM_DEVOLUCAO_PEDIDO");
    // Items first, then the return itself: the second run registers the same return of order 5001
    // again. The rows SetUp entered for it are still there, as comItens again expects two items.
    exec("DELETE FROM NORIX_VEN.DEVOLUCAO_PEDIDO");
    const QString pergunta = QStringLiteral(
        "Há produto(s) com valor unitário zerado! Se abandonar a tela seu pedido será excluído. Deseja continuar?");
    comItens([&](D& d) {
        // Answering "no" must stop the closing: the window stays visible and both items remain
        // stored. The same question then has to come again on the next attempt.
        user.expectMessage(pergunta).withButtons(ui::mbYesNo).answer(ui::mrNo);
        gui::click(*d.B_Sair);
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO > 5002").toInt(), 2);
        user.expectMessage(pergunta).answer(ui::mrYes);
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO > 5002").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO > 5002").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_REFATURADO").toInt(), 0);
    EXPECT_EQ(erros, QStringList());
}

// Shown from the return details, an existing order is only looked at: closing deletes nothing.
TEST_F(DigitacaoPedido, AnOrderShownReadOnlyFromTheReturnDetailsIsLeftAsItWas)
{
    // Zero prices are what makes the window delete an order created in the run. Set on an existing
    // order, they show that the read-only view neither asks nor deletes.
    exec("UPDATE NORIX_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 0 WHERE SEQUENCIAL_PEDIDO = 5001");
    // Created without an owner, so the Owned wrapper is what frees the form at the end of the
    // test.
    core::Owned<TF_AprovacaoTituloPagarDetalhe> detalhes(core::Create<TF_AprovacaoTituloPagarDetalhe>(nullptr));
    detalhes->sequencial_titulo_receber = 9101;
    detalhes->sequencial_pedido = 5001;
    user.onModal("TF_AprovacaoTituloPagarDetalhe", [&](ui::TForm& f) -> ui::TModalResult {
        auto& t = static_cast<TF_AprovacaoTituloPagarDetalhe&>(f);
        EXPECT_TRUE(t.b_imprime->Enabled());
        // Nested because the order window opens on top of the details window: its handler must be
        // in place before b_imprime is clicked.
        user.onModal("TF_DevolucaoDigitacaoPedido", [&](ui::TForm& janela) -> ui::TModalResult {
            auto& d = static_cast<D&>(janela);
            EXPECT_EQ(gui::find<ui::TDBText>(d, "DBText_Pedido").Caption(), "5001");
            EXPECT_EQ(d.DBEdit4->Text(), "100");
            EXPECT_TRUE(d.DBEdit4->ReadOnly());
            EXPECT_FALSE(d.b_adiciona->Enabled());
            EXPECT_FALSE(d.B_Grava->Enabled());
            EXPECT_EQ(d.Q_Item_Pedido->RecordCount(), 2);
            // Leaves with no dialog queued, although both items are priced at 0.
            gui::click(*d.B_Sair);
            return ui::mrNone;
        });
        gui::click(*t.b_imprime);
        // Ends the details window, which is still open after the order window has closed.
        return ui::mrCancel;
    });
    detalhes->ShowModal();
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001").toInt(), 1);
}

} // namespace

// Quantities and prices typed row by row in the items grid, moving by keyboard and by mouse: the
// edit the window takes up again after each post stays on its row, every row shows its own values
// when the grid reaches it, and each is stored with what was typed in it.
TEST_F(DigitacaoPedido, EachRowTypedInTheGridIsStoredWithWhatWasTypedInIt)
{
    // Both ways of moving must store the same rows. The mouse pass starts from a fresh database,
    // so nothing typed in the keyboard pass can help it.
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "by mouse" : "by keyboard");
        if (mouse) {
            TearDown();
            SetUp();
        }
        comItens([&](D& d) {
            db::TQuery* itens = d.Q_Item_Pedido;
            ui::TDBGrid* grade = d.DBGrid1;
            auto* v = static_cast<QAbstractItemView*>(grade->Widget());
            const auto produto = [&] { return itens->FieldByName("SEQUENCIAL_PRODUTO")->AsInteger(); };
            // Clicks the middle of a cell. The position is relative to the viewport, so the events
            // go there and not to the view itself. sendEvent delivers at once: when this returns,
            // the grid has moved and any post caused by leaving the row has been done.
            const auto celula = [&](int linha, int coluna) {
                const QRect r = v->visualRect(v->model()->index(linha, coluna));
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.center()), QPointF(v->viewport()->mapToGlobal(r.center())),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(v->viewport(), &press);
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(r.center()),
                                    QPointF(v->viewport()->mapToGlobal(r.center())), Qt::LeftButton, Qt::NoButton,
                                    Qt::NoModifier);
                QCoreApplication::sendEvent(v->viewport(), &release);
            };
            ASSERT_TRUE(gui::focus(*grade));
            ASSERT_EQ(produto(), 1);
            // What each row holds before the user types (read from the table).
            const auto guardado = [&](const char* coluna, int p) {
                // The column name is put into the text because a bind can stand only for a value.
                // NVL makes an empty column read as 0, comparable with what the field returns.
                return value(QStringLiteral("SELECT NVL(%1, 0) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :1 "
                                            "AND SEQUENCIAL_PRODUTO = :2").arg(QLatin1String(coluna)),
                             {pedidoGerado(), p}).toDouble();
            };
            // Both are taken before typing, so that a value carried over from the other row can be
            // told apart from the row's own.
            const double precoOleo = guardado("VALOR_UNITARIO", 3);
            const double quantidadeParafuso = guardado("QUANTIDADE", 1);
            // Quantity is column 3 and unit price column 5, hence the two Enters.
            if (!mouse) {
                // Quantity (the column the window starts on), Enter twice to the unit price.
                gui::typeInGrid(*grade, "10");
                gui::pressKeyInGrid(*grade, ui::VK_RETURN);
                gui::pressKeyInGrid(*grade, ui::VK_RETURN);
                gui::typeInGrid(*grade, "0,85");
                // Moving down leaves the row and so posts the screws with 10 and 0,85.
                gui::pressKeyInGrid(*grade, ui::VK_DOWN);
            } else {
                // The oil first, then the screws.
                celula(1, 3);
                gui::typeInGrid(*grade, "3");
                // Same row, other column: the quantity just typed stays in the open edit until the
                // row is left.
                celula(1, 5);
                gui::typeInGrid(*grade, "31");
                // Going to the other row posts the oil. The screws must then show their stored
                // quantity and 0.85, not the 3 and 31 just typed.
                celula(0, 3);
                EXPECT_EQ(produto(), 1);
                EXPECT_EQ(itens->FieldByName("QUANTIDADE")->AsFloat(), quantidadeParafuso);   // its own values
                EXPECT_EQ(itens->FieldByName("VALOR_UNITARIO")->AsFloat(), 0.85);
                gui::typeInGrid(*grade, "10");
                celula(0, 5);
                gui::typeInGrid(*grade, "0,85");
                // Back to the oil, which posts the screws and brings both branches to the same row
                // for the checks below.
                celula(1, 5);
            }
            EXPECT_EQ(produto(), 3);
            // By mouse the oil has already been priced; by keyboard it is reached for the first
            // time and must show its stored value, not the 0,85 typed one row above.
            EXPECT_EQ(itens->FieldByName("VALOR_UNITARIO")->AsFloat(), mouse ? 31 : precoOleo);
            // The grid's own cell must agree with the dataset, so that display and current record
            // are on the same row.
            EXPECT_EQ(v->model()->data(v->model()->index(1, 1)).toString(), itens->FieldByName("NOME")->AsString());
            if (!mouse) {
                // Back on the quantity, where the window puts the user after each row.
                EXPECT_EQ(grade->SelectedIndex(), 3);
                gui::typeInGrid(*grade, "3");
                gui::pressKeyInGrid(*grade, ui::VK_RETURN);
                gui::pressKeyInGrid(*grade, ui::VK_RETURN);
                gui::typeInGrid(*grade, "31");
                // Moving up posts the oil with 3 and 31; the screws must come back with the 10
                // typed earlier.
                gui::pressKeyInGrid(*grade, ui::VK_UP);
                EXPECT_EQ(produto(), 1);
                EXPECT_EQ(itens->FieldByName("QUANTIDADE")->AsFloat(), 10);
            }
            gui::click(*d.B_Grava);
        });
        // The same result is expected from both passes, although the rows were typed in opposite
        // order.
        EXPECT_EQ(rows("SELECT SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO FROM NORIX_VEN.ITEM_PEDIDO "
                       "WHERE SEQUENCIAL_PEDIDO = :1 ORDER BY SEQUENCIAL_PRODUTO", {pedidoGerado()}),
                  (Rows{{1, 10, 0.85}, {3, 3, 31}}));
        EXPECT_EQ(erros, QStringList());
    }
}
