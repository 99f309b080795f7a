// A return's invoice on the host's demo database, the whole way through the buttons a user presses:
// from the returns list the invoice opens, its category and customer are chosen in their searches,
// it is saved, closed for emission and reopened; every step is read back from the database.
#include "host/DemoDatabase.h"
#include "returns/U_Devolucao_Nota_Entrada.h"
#include "tests/invoices/nota_avulsa_fixture.h"

namespace {

class Caminho : public notatest::JanelasTest {
protected:
    void SetUp() override
    {
        JanelasTest::SetUp();
        devolucoes.reset(core::Create<TF_Devolucao_Nota_Entrada>(nullptr));
        F_Devolucao_Nota_Entrada = devolucoes.get();
        devolucoes->Show();
    }
    void TearDown() override
    {
        devolucoes.reset();
        F_Devolucao_Nota_Entrada = nullptr;
        JanelasTest::TearDown();
    }
    void preenche() override { host::loadDemoRows(session()); }
    QVariantList nota()
    {
        const auto linhas = rows(QStringLiteral(
            "SELECT SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE, NOTA_SAIDA, ESPECIE, SERIE, SITUACAO, FINALIDADE_EMISSAO "
            "FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7003"));
        return linhas.value(0);
    }
    // The return's invoice, opened from the returns list's pop-up menu; `age` acts as the user.
    void abreNotaDaDevolucao(const std::function<void(TF_Nota_Avulsa_Detalhe&)>& age)
    {
        ASSERT_TRUE(devolucoes->Q_Devolucao->Locate(QStringLiteral("ID_NOTA_DEVOLUCAO"), 3));
        bool aberta = false;
        user.onModal("TF_Nota_Avulsa_Detalhe", [&](ui::TForm& f) {
            aberta = true;
            auto& d = static_cast<TF_Nota_Avulsa_Detalhe&>(f);
            EXPECT_FALSE(d.B_Novo->Visible());
            EXPECT_EQ(d.MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsInteger(), 7003);
            age(d);
            return ui::mrNone;
        });
        devolucoes->AbreNota1->Click();
        EXPECT_TRUE(aberta);
        EXPECT_EQ(F_Nota_Avulsa, nullptr);
    }

    core::Owned<TF_Devolucao_Nota_Entrada> devolucoes;
};

TEST_F(Caminho, TheReturnsInvoiceIsCategorisedSavedClosedAndReopened)
{
    const QVariantList antes = nota();
    ASSERT_FALSE(antes.isEmpty());
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Número"), 60));
            return ui::mrOk;
        });
        gui::click(*d.b_categoria);
        EXPECT_EQ(d.DBText1->Caption(), "Remessa para conserto");
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), 800));
            return ui::mrOk;
        });
        gui::click(*d.b_cliente);
        EXPECT_EQ(d.DBText6->Caption(), "Metalúrgica Santa Rita Ltda");
        gui::savePicture(d, notatest::foto(QStringLiteral("nota_avulsa_devolucao.png")));
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    // The number the return's invoice was given stays; the rest is what the user chose.
    EXPECT_EQ(nota(), (QVariantList{60, 800, antes[2], "NFE", "1", "D", "1"}));

    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_EQ(d.b_conferir_nota->Caption(), "Fec&har");
        gui::click(*d.b_conferir_nota);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(nota().value(5).toString(), "G");

    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_TRUE(d.DBEdit1->ReadOnly());
        ASSERT_EQ(d.b_conferir_nota->Caption(), "&Reabrir");
        gui::click(*d.b_conferir_nota);
        EXPECT_FALSE(d.DBEdit1->ReadOnly());
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(nota().value(5).isNull());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
