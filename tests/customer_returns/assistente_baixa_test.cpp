// The assistant's settlement step, in return mode.
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

class AssistenteBaixa : public AssistenteTest {
protected:
    void SetUp() override
    {
        AssistenteTest::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal2);
        ui::Application->CreateForm(F_PesquisaGlobal);
        item(1, 200, 0);
    }
    void TearDown() override
    {
        core::FreeAndNil(F_PesquisaGlobal2);
        core::FreeAndNil(F_PesquisaGlobal);
        AssistenteTest::TearDown();
    }
};

// The assistant's settlement step on a full return: the settlement window locked on the returned
// order's client, a title settled by the return's cancellation type without value or account,
// inside the goods return's transaction.
TEST_F(AssistenteBaixa, AFullReturnSettlesTheClientsTitleWithoutValue)
{
    ctx.Tipo = tdDevolucao;
    ctx.Abrangencia = adIntegral;
    executa([&](A& a) {
        registra(a);
        // The page table leads to the settlement page only through page 2, which no kind reaches
        // from the registration; the page is opened directly.
        a.Notebook1->SetActivePage(a.Paginas[3]);
        ASSERT_EQ(a.PaginaAtual(), 3);
        user.onModal("TF_Recebimento_Titulo", [&](ui::TForm& f) {
            auto& b = static_cast<TF_Recebimento_Titulo&>(f);
            EXPECT_EQ(b.Caption(), "Liquidação de Títulos");
            EXPECT_TRUE(b.devolucao);
            EXPECT_TRUE(b.devolucao_integral);
            EXPECT_EQ(b.ComboBox1->ItemIndex(), 2);
            EXPECT_EQ(b.Edit2->Text(), "100");
            EXPECT_EQ(b.Label2->Caption(), "Atacado Paranaense Ltda");
            for (ui::TControl* c : std::initializer_list<ui::TControl*>{b.DBLookupComboBox1, b.DBLookupComboBox3,
                                                                        b.DataBase, b.ComboBox1, b.Edit2, b.Edit_Mes,
                                                                        b.b_cliente})
                EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
            // Showing ran the search on the client.
            EXPECT_EQ(b.Q_Titulo_Aberto->RecordCount(), 2);   // the client's two open titles
            EXPECT_TRUE(b.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", 9101));
            gui::typeAndLeave(*b.Edit3, QStringLiteral("1"));
            user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [&](ui::TForm& d) {
                gui::click(gui::find<ui::TSpeedButton>(d, "B_Grava"));
                return ui::mrNone;
            });
            gui::click(*b.b_baixar);
            EXPECT_EQ(b.Q_Titulo_Aberto->RecordCount(), 1);
            return ui::mrCancel;
        });
        gui::click(*a.B_BaixaTitulo);
        EXPECT_FALSE(a.SpeedButton12->Enabled());
        EXPECT_TRUE(a.SpeedButton10->Enabled());
        // Nothing of it is committed: the goods return keeps it or undoes it.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_FATURA"), (Rows{{0}}));
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, CONTA_ACRESCIMO1, "
                   "CONTA_DESCONTO1, USUARIO FROM NORIX_FIN.RECEBIMENTO_FATURA"),
              (Rows{{9101, 1, 0, 0, QVariant(), QVariant(), "NORIX_DEMO"}}));
    EXPECT_FALSE(value("SELECT DATA_BAIXA FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9101").isNull());
    EXPECT_TRUE(value("SELECT DATA_BAIXA FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9102").isNull());
}

} // namespace
