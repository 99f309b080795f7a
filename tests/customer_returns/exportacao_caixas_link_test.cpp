// The shipped-boxes transfer with orders of the master database reached through the link MASTER:
// boxes move there and back with each side's own ids, the items of the side they reach are
// updated, the replication mode is switched off again on both sides, and a failure on either side
// undoes the whole transfer in both databases.
#include "customer_returns/U_ExportacaoProdutosExpedidos.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

using E = TF_ExportacaoProdutosExpedidos;

const QString PerguntaTodas = QStringLiteral(
    "Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?");
const QString Replicacao = QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE");

class ExportacaoCaixasLink : public DevolucaoVendaTest {
protected:
    void SetUp() override
    {
        DevolucaoVendaTest::SetUp();
        exec("UPDATE NORIX_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 5001");
        master = std::make_unique<support::LinkedDatabase>(session());
        // The host's demo master database: open orders 6001 (screws and oil, two boxes of screws)
        // and 6002 (screws) of the same client.
        host::loadDemoMasterRows(master->session());
    }
    void abre(const QString& origem, const QString& destino, bool todosDaOrigem)
    {
        core::Owned<E> janela(core::Create<E>(nullptr));
        user.onModal("TF_ExportacaoProdutosExpedidos", [&](ui::TForm& f) {
            auto& e = static_cast<E&>(f);
            gui::typeAndLeave(*e.nedtPedOrigem, origem);
            gui::typeAndLeave(*e.Edt_ItemOrigem, "0");
            gui::typeAndLeave(*e.nedtPedDestino, destino);
            gui::typeAndLeave(*e.Edt_ItemDestino, "0");
            EXPECT_EQ(e.lblPedidoOrigem->Caption(), "Atacado Paranaense Ltda");
            EXPECT_EQ(e.lblPedidoDestino->Caption(), "Atacado Paranaense Ltda");
            user.expectMessage(PerguntaTodas).answer(ui::mrYes);
            gui::click(todosDaOrigem ? *e.btnOrigemDestinoTodos : *e.btnDestinoOrigemTodos);
            return ui::mrCancel;
        });
        janela->ShowModal();
    }
    // The returns demo's boxes (the reclassification demo's load has boxes of its own, from 96501).
    Rows local()
    {
        return rows("SELECT ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO FROM NORIX_VEN.ITEM_PEDIDO_LOTE "
                    "WHERE ID_ITEM_PEDIDO_LOTE < 96501 ORDER BY 1");
    }
    Rows remoto()
    {
        return support::rowsOf(master->session(), "SELECT ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, "
                                                  "LIBERADO, USUARIO_CRIACAO FROM NORIX_VEN.ITEM_PEDIDO_LOTE ORDER BY 1");
    }
    // Switched off again on both sides (a package never called has no state at all).
    void replicacaoDesligada()
    {
        EXPECT_EQ(session().packageState(Replicacao), QVariant(false));
        EXPECT_EQ(session().packageState(Replicacao + QStringLiteral("@MASTER")), QVariant(false));
    }

    std::unique_ptr<support::LinkedDatabase> master;
};

TEST_F(ExportacaoCaixasLink, BoxesGoToTheMasterOrderAndComeBack)
{
    master->exec("DELETE NORIX_VEN.ITEM_PEDIDO_LOTE");
    // Local order 5001 to the master's 6001: every box, each with an id of the master's sequence.
    abre("5001", "6001", true);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(local(), Rows());
    EXPECT_EQ(remoto(), (Rows{{103, 60011, "000101", 1, "NORIX_DEMO"}, {104, 60011, "000102", 1, "NORIX_DEMO"},
                              {105, 60012, "000201", 1, "NORIX_DEMO"}, {106, 60012, "000202", 1, "NORIX_DEMO"}}));
    EXPECT_EQ(support::rowsOf(master->session(), "SELECT SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE_EXPEDIDO, EXPEDIDO "
                                                 "FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 6001 ORDER BY 1"),
              (Rows{{60011, 200, 1}, {60012, 24, 1}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.CONTROLE_ETIQUETA WHERE SEQUENCIAL_PEDIDO_DESTINO = 6001").toInt(), 4);
    replicacaoDesligada();

    // And back from the master: the boxes take ids of this side's sequence, and their label rows go.
    abre("5001", "6001", false);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(remoto(), Rows());
    EXPECT_EQ(local(), (Rows{{5, 50011}, {6, 50011}, {7, 50012}, {8, 50012}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.CONTROLE_ETIQUETA").toInt(), 0);
    replicacaoDesligada();
}

TEST_F(ExportacaoCaixasLink, BetweenMasterOrdersAndUndoneOnBothSidesOnFailure)
{
    // Both orders in the master: the boxes change item there.
    abre("6001", "6002", true);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(remoto(), (Rows{{101, 60021, "600101", 1, QVariant()}, {102, 60021, "600102", 1, QVariant()}}));
    EXPECT_EQ(session().packageState(Replicacao + QStringLiteral("@MASTER")), QVariant(false));

    // The master refuses the second box (its number is taken there): nothing of the run stays
    // on either side, and the replication mode is off again.
    master->session().execute("CREATE UNIQUE INDEX NORIX_VEN.UK_CAIXA_MASTER ON NORIX_VEN.ITEM_PEDIDO_LOTE (NUMERO_CAIXA)");
    master->exec("UPDATE NORIX_VEN.ITEM_PEDIDO_LOTE SET NUMERO_CAIXA = '000102' WHERE ID_ITEM_PEDIDO_LOTE = 102");
    abre("5001", "6001", true);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().startsWith("ORA-00001")) << erros.first().toStdString();
    EXPECT_EQ(local(), (Rows{{1, 50011}, {2, 50011}, {3, 50012}, {4, 50012}}));
    EXPECT_EQ(remoto(), (Rows{{101, 60021, "600101", 1, QVariant()}, {102, 60021, "000102", 1, QVariant()}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.CONTROLE_ETIQUETA WHERE SEQUENCIAL_PEDIDO_ORIGEM = 5001").toInt(), 0);
    replicacaoDesligada();
}

} // namespace
