// The assistant's settlement step on a full return: the settlement window locked on the returned
// order's client, a title settled without value or account at the title's company, and the page's
// buttons afterwards.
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
        item(1, 200, 0);
    }
    void TearDown() override
    {
        core::FreeAndNil(F_PesquisaGlobal2);
        AssistenteTest::TearDown();
    }
};

TEST_F(AssistenteBaixa, AFullReturnSettlesTheClientsTitleWithoutValue)
{
    ctx.Tipo = tdDevolucao;
    ctx.Abrangencia = adIntegral;
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET CODIGO_EMPRESA_LOCAL = 2 WHERE SEQUENCIAL_TITULO_RECEBER = 9101");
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
            gui::click(*b.B_Pesquisa);
            EXPECT_EQ(b.Q_Titulo->RecordCount(), 2);   // the client's two open titles
            EXPECT_TRUE(b.Q_Titulo->Locate("SEQUENCIAL_TITULO_RECEBER", 9101));
            gui::click(*b.B_Liquida);
            EXPECT_EQ(b.Q_Titulo->RecordCount(), 1);
            return ui::mrCancel;
        });
        gui::click(*a.B_BaixaTitulo);
        EXPECT_FALSE(a.SpeedButton12->Enabled());
        EXPECT_TRUE(a.SpeedButton10->Enabled());
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_CONTA_CONTABIL, "
                   "USUARIO FROM NORIX_FIN.LIQUIDACAO_TITULO_RECEBER"),
              (Rows{{9101, 2, 0, 0, QVariant(), "NORIX_DEMO"}}));
    EXPECT_FALSE(value("SELECT DATA_BAIXA FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9101").isNull());
    EXPECT_TRUE(value("SELECT DATA_BAIXA FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9102").isNull());
}

} // namespace
