/*
 * Runs tests on the demo rows with the returns window already showing, and lets them act in the
 * detail window of invoice 7003, reached from return 3. The global F_Devolucao_Nota_Entrada points
 * at the window that devolucoes owns, so the two are set and cleared together. The modal handler
 * is registered before the menu click, and the test's own steps run inside that click.
 */
#pragma once
// The return's invoice on the host's demo database, opened from the returns list as a user does.
#include "host/DemoDatabase.h"
#include "returns/U_Devolucao_Nota_Entrada.h"
#include "tests/invoices/nota_avulsa_fixture.h"

namespace notatest {

class DevolucaoDemoTest : public JanelasTest {
protected:
    void SetUp() override
    {
        JanelasTest::SetUp();
        devolucoes.reset(core::Create<TF_Devolucao_Nota_Entrada>(nullptr));
        F_Devolucao_Nota_Entrada = devolucoes.get();
        devolucoes->Show();
    }
    // Undoes SetUp in reverse: the window goes before the base fixture is torn down.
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
        // Gives an empty list, not a failure, when the invoice has no row.
        return linhas.value(0);
    }
    // The return's invoice, opened from the returns list's pop-up menu; `age` acts as the user.
    void abreNotaDaDevolucao(const std::function<void(TF_Nota_Avulsa_Detalhe&)>& age)
    {
        ASSERT_TRUE(devolucoes->Q_Devolucao->Locate(QStringLiteral("ID_NOTA_DEVOLUCAO"), 3));
        // Without this flag a menu click that opened nothing would skip every check in `age`
        // unnoticed.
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
        // The detail window must have opened without the invoice list's global window existing.
        EXPECT_EQ(F_Nota_Avulsa, nullptr);
    }

    core::Owned<TF_Devolucao_Nota_Entrada> devolucoes;
};

} // namespace notatest
