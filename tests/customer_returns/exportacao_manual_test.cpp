// Manual shipped quantities: the order of key list 0 opened on show, typed quantities and weights
// written to the order's items (the quantity to invoice follows), a pending row saved when the
// order changes or the window closes, and no row added from the grid.
#include "customer_returns/U_DevolucaoExportacaoProdutosManual.h"
#include "globals/U_NORIX.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

using M = TF_DevolucaoExportacaoProdutosManual;

class ExportacaoManual : public DevolucaoVendaTest {
protected:
    void abre(const std::function<void(M&)>& usuario)
    {
        core::Owned<M> janela(core::Create<M>(nullptr));
        user.onModal("TF_DevolucaoExportacaoProdutosManual", [&](ui::TForm& f) {
            usuario(static_cast<M&>(f));
            gui::click(*static_cast<M&>(f).B_Sair);
            return ui::mrNone;
        });
        janela->ShowModal();
    }
    static void digita(M& m, const char* campo, double valor)
    {
        db::TQuery* q = m.Q_Item_Pedido;
        if (q->State() != db::dsEdit)
            q->Edit();
        q->FieldByName(QLatin1String(campo))->SetAsFloat(valor);
    }
};

TEST_F(ExportacaoManual, WithoutAnOrderInTheKeyListTheEditShowsZeroAndTheGridIsEmpty)
{
    abre([&](M& m) {
        EXPECT_EQ(m.Caption(), "Exportação dos Produtos Expedidos - Manual");
        EXPECT_EQ(m.EditPedido->Value(), 0);
        EXPECT_EQ(m.Label4->Caption(), "-");
        EXPECT_TRUE(m.Q_Item_Pedido->Active());
        EXPECT_TRUE(m.Q_Item_Pedido->IsEmpty());
    });
}

TEST_F(ExportacaoManual, TypedQuantitiesReachTheItemsAndAPendingRowIsSavedOnSwitchAndClose)
{
    U_NORIX::InsereClausulaIn(0, 5001);
    abre([&](M& m) {
        EXPECT_EQ(m.EditPedido->Value(), 5001);
        EXPECT_EQ(m.Label4->Caption(), "Atacado Paranaense Ltda");
        ASSERT_EQ(m.Q_Item_Pedido->RecordCount(), 2);
        EXPECT_EQ(m.Q_Item_Pedido->FieldByName("CODIGO_PRODUTO")->AsString(), "1001");
        digita(m, "QUANTIDADE_EXPEDIDO", 150);
        digita(m, "QUANTIDADE_PESO", 1.8);
        m.Q_Item_Pedido->Post();
        EXPECT_EQ(rows("SELECT QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO, QUANTIDADE_FATURAR FROM NORIX_VEN.ITEM_PEDIDO "
                       "WHERE SEQUENCIAL_ITEM_PEDIDO = 50011"),
                  (Rows{{150, 1.8, 150}}));
        // Left in edit, the oil is saved when another order is typed (one not in the list loads too).
        m.Q_Item_Pedido->Next();
        digita(m, "QUANTIDADE_EXPEDIDO", 20);
        gui::typeAndLeave(*m.EditPedido, "5002");
        EXPECT_EQ(m.Q_Item_Pedido->RecordCount(), 1);
        EXPECT_EQ(m.Q_Item_Pedido->FieldByName("CODIGO_PRODUTO")->AsString(), "1002");
        // An unknown order changes nothing.
        gui::typeAndLeave(*m.EditPedido, "9999");
        EXPECT_EQ(m.Q_Item_Pedido->FieldByName("CODIGO_PRODUTO")->AsString(), "1002");
        digita(m, "QUANTIDADE_EXPEDIDO", 480);
    });
    EXPECT_EQ(rows("SELECT SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE_EXPEDIDO, QUANTIDADE_FATURAR FROM NORIX_VEN.ITEM_PEDIDO "
                   "WHERE SEQUENCIAL_ITEM_PEDIDO IN (50012, 50021) ORDER BY 1"),
              (Rows{{50012, 20, 20}, {50021, 480, 480}}));
}

TEST_F(ExportacaoManual, TheGridAddsNoRow)
{
    U_NORIX::InsereClausulaIn(0, 5002);
    abre([&](M& m) {
        m.Q_Item_Pedido->Append();
        EXPECT_EQ(m.Q_Item_Pedido->State(), db::dsBrowse);
        EXPECT_EQ(m.Q_Item_Pedido->RecordCount(), 1);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5002").toInt(), 1);
}

} // namespace
