// The re-invoicing order of a goods return, reached through the assistant's "&Gerar Pedido":
// the header typed by entity codes, the order checks with their messages, the returned products
// copied into the order, the price checks of the items, the loading list after "&Grava", and the
// clean-up on closing (only of the order created in this run).
#include "customer_returns/U_DevolucaoDigitacaoPedido.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

using D = TF_DevolucaoDigitacaoPedido;

class DigitacaoPedido : public AssistenteTest {
protected:
    void SetUp() override
    {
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
        session().execute(QStringLiteral(
            "INSERT INTO NORIX_VEN.TEMP_ITEM_PEDIDO (SEQUENCIAL_PRODUTO, QUANTIDADE, DESCONTO, TIPO_UNIDADE_MEDIDA, "
            "QUANTIDADE_CAIXAS) VALUES (3, 1, 0, 'P', 1)"));
    }
    void TearDown() override
    {
        core::FreeAndNil(F_PesquisaGlobal2);
        AssistenteTest::TearDown();
    }
    // The assistant registered and on page 4; `digita` acts in the order entry window.
    void geraPedido(const std::function<void(D&)>& digita)
    {
        executa([&](A& a) {
            registra(a);
            gui::click(*a.SpeedButton2);
            ASSERT_EQ(a.PaginaAtual(), 4);
            user.onModal(QStringLiteral("TF_DevolucaoDigitacaoPedido"), [&](ui::TForm& f) {
                digita(static_cast<D&>(f));
                if (f.Visible())
                    f.Close();
                return ui::mrNone;
            });
            gui::click(*a.b_Pedido);
            EXPECT_FALSE(a.SpeedButton16->Enabled());
            EXPECT_TRUE(a.SpeedButton15->Enabled());
        });
    }
    // Client 100 and agent 30 by their entity codes, category 50, table 100, species 1.
    void cabecalho(D& d)
    {
        gui::typeAndLeave(*d.DBEdit1, "30");
        gui::typeAndLeave(*d.DBEdit4, "100");
        gui::typeAndLeave(*d.DBEdit3, "50");
        gui::typeAndLeave(*d.DBEdit5, "100");
        gui::typeAndLeave(*d.DBEdit11, "1");
    }
    double pedidoGerado() { return value("SELECT MAX(SEQUENCIAL_PEDIDO) FROM NORIX_VEN.PEDIDO").toDouble(); }
};

TEST_F(DigitacaoPedido, TheOrderIsTypedByEntityCodesItsItemsCopiedAndSavedWithALoadingList)
{
    geraPedido([&](D& d) {
        EXPECT_EQ(d.Caption(), "Digitação Pedido");
        EXPECT_TRUE(d.Panel_RegiaoVenda->Visible());     // order entry by sales region
        EXPECT_FALSE(d.Panel_EquipeVenda->Visible());
        cabecalho(d);
        EXPECT_EQ(d.DS_Item_Pedido->DataSet(), d.Q_Item_Pedido);
        // The names beside the codes, the client's only payment term, and its credit situation.
        EXPECT_EQ(gui::find<ui::TDBText>(d, "DBText_NOME_FANTASIA_CLIENTE").Caption(), "Atacado Paranaense");
        EXPECT_EQ(gui::find<ui::TDBText>(d, "DBText_NOME_FANTASIA_REPRESENTANTE").Caption(), "Carlos Repr.");
        EXPECT_EQ(gui::find<ui::TDBText>(d, "DBText_DESCRICAO_CONDICAO_PAGAMENTO").Caption(), "28 dias");
        EXPECT_EQ(d.LbLimiteCredito->Caption(), "5.000,00");
        // 5000 less the open titles (950 and 100) and the other open order (500 x 0.01 x 0.20).
        EXPECT_EQ(d.LbSaldo->Caption(), "3.949,00");

        gui::click(*d.b_adiciona);
        EXPECT_FALSE(d.b_adiciona->Enabled());
        EXPECT_TRUE(d.b_Composicao->Enabled());
        ASSERT_EQ(d.Q_Item_Pedido->RecordCount(), 2);
        // Below the table's least price the row is refused; at it, it is written.
        db::TQuery* itens = d.Q_Item_Pedido;
        itens->First();
        itens->Edit();   // entering a grid column does so
        user.expectMessage("Valor unitário não pode ser menor que 0,80 !").withType(ui::mtWarning);
        itens->FieldByName("VALOR_UNITARIO")->SetValue(0.5);
        EXPECT_THROW(itens->Post(), core::EAbort);
        EXPECT_EQ(itens->State(), db::dsEdit);
        EXPECT_EQ(itens->FieldByName("TIPO_UNIDADE_MEDIDA")->AsString(), "UN");
        itens->FieldByName("VALOR_UNITARIO")->SetValue(0.85);
        itens->Post();
        itens->Locate("SEQUENCIAL_PRODUTO", 3);
        itens->Edit();
        itens->FieldByName("VALOR_UNITARIO")->SetValue(31);
        itens->Post();
        gui::find<ui::TMemo>(d, "Memo1").Lines()->SetText("Retorno ao cliente");
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(erros, QStringList());
    const double pedido = pedidoGerado();
    EXPECT_GT(pedido, 5002);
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
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :1 "
                    "AND ID_DEVOLUCAO_PEDIDO = :2", {pedido, ctx.IdDevolucaoPedido}).toInt(), 1);
    EXPECT_EQ(rows("SELECT R.PLACA_VEICULO, R.NUMERO_LACRE, R.OBSERVACOES, R.LIBERADO, P.ORDEM_CARREGAMENTO "
                   "FROM NORIX_VEN.ROMANEIO R, NORIX_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO "
                   "AND P.SEQUENCIAL_PEDIDO = :1", {pedido}),
              (Rows{{"ABC1D23", "L-77", "Retorno ao cliente", 1, 0}}));
}

// Each failing order check keeps the order unsaved and says why.
TEST_F(DigitacaoPedido, OrderChecksRefuseWithTheirMessages)
{
    struct Caso {
        const char* nome;
        QString preparo;
        QString mensagem;
    };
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
        if (!primeiro) {
            TearDown();
            SetUp();
        }
        primeiro = false;
        geraPedido([&](D& d) {
            gui::typeAndLeave(*d.DBEdit1, "30");
            gui::typeAndLeave(*d.DBEdit4, "100");
            d.DBEdit3->Field()->SetValue(50);
            d.DBEdit5->Field()->SetValue(100);
            d.DBEdit11->Field()->SetValue(1);
            exec(c.preparo);
            user.expectMessage(c.mensagem);
            gui::click(*d.b_adiciona);
            EXPECT_TRUE(d.b_adiciona->Enabled());
            EXPECT_EQ(d.Q_Item_Pedido->RecordCount(), 0);
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        });
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO > 5002").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO > 5002").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO_REFATURADO").toInt(), 0);
        EXPECT_EQ(erros, QStringList());
    }
}

} // namespace
