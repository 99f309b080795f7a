// The shipped-boxes transfer between two orders of this database: the order and item lookups with
// their refusals, all boxes moved with the products the destination lacks reported, the items'
// shipped quantities, the reception-consistency rows, one label-transfer row per moved box, and
// the way back that removes those rows again.
#include <QDir>

#include "customer_returns/U_ExportacaoProdutosExpedidos.h"
#include "framework/U_PesquisaGlobal2.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

using E = TF_ExportacaoProdutosExpedidos;

const QString PerguntaTodas = QStringLiteral(
    "Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?");

class ExportacaoCaixas : public DevolucaoVendaTest {
protected:
    void SetUp() override
    {
        DevolucaoVendaTest::SetUp();
        // Order 5001 open again for a free transfer; order 5002 gets an item of the screws.
        exec("UPDATE NORIX_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 5001");
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
             "VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, EXPEDIDO) VALUES (50022, 5002, 1, 200, 0.85, 'U', 0)");
        exec("INSERT INTO NORIX_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA, "
             "SEQUENCIAL_PEDIDO, ID_ITEM_PEDIDO_LOTE) VALUES (1, '000101', 5001, 1)");
    }
    void abre(const std::function<void(E&)>& usuario)
    {
        core::Owned<E> janela(core::Create<E>(nullptr));
        user.onModal("TF_ExportacaoProdutosExpedidos", [&](ui::TForm& f) {
            usuario(static_cast<E&>(f));
            return ui::mrCancel;
        });
        janela->ShowModal();
    }
    static void pedidos(E& e, const QString& origem, const QString& itemOrigem, const QString& destino,
                        const QString& itemDestino)
    {
        gui::typeAndLeave(*e.nedtPedOrigem, origem);
        gui::typeAndLeave(*e.Edt_ItemOrigem, itemOrigem);
        gui::typeAndLeave(*e.nedtPedDestino, destino);
        gui::typeAndLeave(*e.Edt_ItemDestino, itemDestino);
    }
    // The returns demo's boxes (the reclassification demo's load has boxes of its own, from 96501).
    Rows caixas()
    {
        return rows("SELECT ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO FROM NORIX_VEN.ITEM_PEDIDO_LOTE "
                    "WHERE ID_ITEM_PEDIDO_LOTE < 96501 ORDER BY 1");
    }
};

TEST_F(ExportacaoCaixas, AllBoxesMoveWhereTheProductIsAndComeBackWithoutLabelRows)
{
    abre([&](E& e) {
        EXPECT_EQ(e.Caption(), "Exportação de Produtos Expedidos");
        pedidos(e, "5001", "0", "5002", "0");
        EXPECT_EQ(e.lblPedidoOrigem->Caption(), "Atacado Paranaense Ltda");
        EXPECT_EQ(e.lb_ItemOrigem->Caption(), "<Todos>");
        EXPECT_EQ(e.Q_Origem->RecordCount(), 4);
        EXPECT_TRUE(e.Q_Destino->IsEmpty());
        EXPECT_TRUE(e.btnOrigemDestinoTodos->Enabled());
        EXPECT_FALSE(e.btnDestinoOrigemTodos->Enabled());
        user.expectMessage(PerguntaTodas).answer(ui::mrYes);
        user.expectMessage("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser "
                           "transferidos.\r00002001 - Óleo lubrificante 1 L")
            .withType(ui::mtInformation);
        gui::click(*e.btnOrigemDestinoTodos);
        EXPECT_EQ(e.Q_Origem->RecordCount(), 2);
        EXPECT_EQ(e.Q_Destino->RecordCount(), 2);
        QDir().mkpath(QDir::temp().filePath(QStringLiteral("norix-assistente")));
        gui::savePicture(e, QDir::temp().filePath(QStringLiteral("norix-assistente/exportacao_caixas.png")));
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(caixas(), (Rows{{1, 50022}, {2, 50022}, {3, 50012}, {4, 50012}}));
    EXPECT_EQ(rows("SELECT NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO, USUARIO_TRANSFERENCIA "
                   "FROM NORIX_VEN.CONTROLE_ETIQUETA ORDER BY 1"),
              (Rows{{"000101", 5001, 5002, "NORIX_DEMO"}, {"000102", 5001, 5002, "NORIX_DEMO"}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_PEDIDO = 5001").toInt(), 0);
    EXPECT_EQ(rows("SELECT SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE_EXPEDIDO, EXPEDIDO FROM NORIX_VEN.ITEM_PEDIDO "
                   "WHERE SEQUENCIAL_ITEM_PEDIDO IN (50011, 50022) ORDER BY 1"),
              (Rows{{50011, 0, 0}, {50022, 200, 1}}));

    // Back the same way: the boxes return to the screws' item and their label rows go.
    abre([&](E& e) {
        pedidos(e, "5001", "0", "5002", "0");
        user.expectMessage(PerguntaTodas).answer(ui::mrYes);
        gui::click(*e.btnDestinoOrigemTodos);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(caixas(), (Rows{{1, 50011}, {2, 50011}, {3, 50012}, {4, 50012}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.CONTROLE_ETIQUETA").toInt(), 0);
}

TEST_F(ExportacaoCaixas, LookupsAndTransferRefuseWithTheirMessages)
{
    abre([&](E& e) {
        exec("UPDATE NORIX_VEN.PEDIDO SET SITUACAO = 'F' WHERE SEQUENCIAL_PEDIDO = 5001");
        user.expectMessage("Pedido Inexistente ou já Faturado!").withType(ui::mtError);
        gui::typeAndLeave(*e.nedtPedOrigem, "5001");
        EXPECT_EQ(e.lblPedidoOrigem->Caption(), "");
        exec("UPDATE NORIX_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 5001");
        gui::typeAndLeave(*e.nedtPedOrigem, "5002");
        user.expectMessage("Pedido de Origem e Destino iguais, verifique!");
        gui::typeAndLeave(*e.nedtPedDestino, "5002");
        user.expectMessage("Pedido Inexistente, Cancelado ou já Faturado!");
        gui::typeAndLeave(*e.nedtPedDestino, "9999");
    });
    // A product with a composition cannot go with all the others at once; one product can.
    exec("INSERT INTO NORIX_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO, QUANTIDADE) VALUES (3, 2, 1)");
    exec("UPDATE NORIX_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 1 WHERE SEQUENCIAL_PRODUTO = 3");
    abre([&](E& e) {
        gui::typeAndLeave(*e.nedtPedOrigem, "5001");
        user.expectMessage("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!");
        gui::typeAndLeave(*e.Edt_ItemOrigem, "0");
        gui::typeAndLeave(*e.Edt_ItemOrigem, "1001");
        EXPECT_EQ(e.lb_ItemOrigem->Caption(), "Parafuso sextavado 8 mm");
        EXPECT_EQ(e.Q_Origem->RecordCount(), 2);
        gui::typeAndLeave(*e.nedtPedDestino, "5002");
        gui::typeAndLeave(*e.Edt_ItemDestino, "0");
        user.expectMessage(PerguntaTodas).answer(ui::mrYes);
        user.expectMessage("Selecione o item de destino!");
        gui::click(*e.btnOrigemDestinoTodos);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(caixas(), (Rows{{1, 50011}, {2, 50011}, {3, 50012}, {4, 50012}}));
}

// An NF-e cancellation that is not confirmed takes the boxes back from the destination order
// without showing the window; the invoiced origin is accepted in that mode.
TEST_F(ExportacaoCaixas, UndoOfACancellationMovesEveryBoxBackUnseen)
{
    exec("UPDATE NORIX_VEN.PEDIDO SET SITUACAO = 'F' WHERE SEQUENCIAL_PEDIDO = 5001");
    exec("UPDATE NORIX_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_ITEM_PEDIDO = 50022 WHERE ID_ITEM_PEDIDO_LOTE IN (1, 2)");
    exec("INSERT INTO NORIX_VEN.CONTROLE_ETIQUETA (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM, "
         "SEQUENCIAL_PEDIDO_DESTINO) VALUES (90, '000101', 5001, 5002)");
    core::Owned<E> janela(core::Create<E>(nullptr));
    EXPECT_TRUE(janela->DesfazerTransferenciaPedidoOrigemDestino(0, 5002));
    EXPECT_TRUE(janela->DesfazerTransferenciaPedidoOrigemDestino(5001, 5002));
    EXPECT_FALSE(janela->Visible());
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(caixas(), (Rows{{1, 50011}, {2, 50011}, {3, 50012}, {4, 50012}}));
    // The box that came this way loses its row; the other gets one for its way back.
    EXPECT_EQ(rows("SELECT NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO FROM NORIX_VEN.CONTROLE_ETIQUETA"),
              (Rows{{"000102", 5002, 5001}}));
}

} // namespace
