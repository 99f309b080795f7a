// Undoing the billing of CT-e from the trip tab ("Desfazer Manifestação"): the user's right, the
// selection's check, the confirmation, and what the server's undo leaves of the CT-e; on a load,
// the load's undo (cte_host_test.cpp).
#include "tests/edoc/cte_fixture.h"

namespace {

class CTeFaturamento : public ctetest::CTeWindow {
protected:
    void SetUp() override
    {
        CTeWindow::SetUp();
        exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, CTE_PERMITIR_FATURAR) VALUES (1, 'NORIX_DEMO', 1)");
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (31, 96)");
        cte(831, 31, "3.00");
        cte(832, 32, "3.00");
        veiculo(1, 831, "ABC1D23", "03");
        exec("UPDATE NORIX_FIS.CTE SET ID_CTE_VIAGEM = 96, ID_CTE_VIAGEM_PEDIDO = 31");
        exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 832");
        session_->commit();
    }

    void abreViagem(const std::function<void(TF_eDoc&)>& acao)
    {
        abreCom([](TF_eDoc& e) { e.gerenciarViagem(); }, acao);
    }

    static void marca(TF_eDoc& e, int id)
    {
        ASSERT_TRUE(e.Q_Viagem->Locate("ID_CTE", id));
        e.Q_Viagem->Edit();
        e.Q_Viagem->FieldByName("SEL")->SetValue(1);
        e.Q_Viagem->Post();
    }

    QList<QVariantList> ctes() { return rows("SELECT ID_CTE, SITUACAO FROM NORIX_FIS.CTE ORDER BY ID_CTE"); }
};

// The CT-e in typing (ticked as the list opens) goes with its child rows; the trip order stays.
TEST_F(CTeFaturamento, UndoOfTheTypedCTeOfATrip)
{
    abreViagem([&](TF_eDoc& e) {
        ASSERT_TRUE(e.btnDesfazerFaturamentoCTe->Visible());
        user.expectMessage("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?").answer(ui::mrYes);
        user.expectMessage("Processamento Concluído!").withType(ui::mtInformation);
        gui::click(*e.btnDesfazerFaturamentoCTe);
        user.verify();
        EXPECT_EQ(e.Q_Viagem->RecordCount(), 1);
        EXPECT_TRUE(e.btnEnvia->Enabled());
    });
    EXPECT_EQ(ctes(), (QList<QVariantList>{{832, "A"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIS.CTE_VEICULO WHERE ID_CTE = 831"), (QList<QVariantList>{{0}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIS.CTE_VIAGEM_PEDIDO"), (QList<QVariantList>{{1}}));
}

TEST_F(CTeFaturamento, RefusalsLeaveEveryCTe)
{
    struct Caso {
        const char* nome;
        std::function<void(TF_eDoc&)> prepara;
        QString aviso;
        ui::TModalResult resposta = ui::mrOk;
    };
    const std::vector<Caso> casos{
        {"sem permissão",
         [&](TF_eDoc&) { exec("UPDATE NORIX_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 0"); },
         "O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" sub-aba \"CTe\". "
         "Por Favor Verifique!"},
        {"autorizado marcado", [](TF_eDoc& e) { marca(e, 832); },
         "Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!"},
        {"nada marcado", [](TF_eDoc& e) { gui::click(*e.b_DesmarcarTodos); }, "Selecione um CTe para prosseguir!"},
        {"não confirmado", [](TF_eDoc&) {}, "Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?", ui::mrNo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE NORIX_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 1");
        abreViagem([&](TF_eDoc& e) {
            c.prepara(e);
            user.expectMessage(c.aviso).answer(c.resposta);
            gui::click(*e.btnDesfazerFaturamentoCTe);
            user.verify();
        });
        EXPECT_EQ(ctes(), (QList<QVariantList>{{831, "D"}, {832, "A"}}));
    }
}

} // namespace

namespace {

// Ticking CT-e in the trip grid: the last ticked one's species says what may be done with them.
TEST_F(CTeFaturamento, TickedSpeciesEnablesTheOperations)
{
    exec("UPDATE NORIX_FIS.CTE SET ESPECIE = 'CT' WHERE ID_CTE = 832");
    exec("INSERT INTO NORIX_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA) "
         "VALUES (2, 'Terceiros', 1)");
    session_->commit();
    abreViagem([&](TF_eDoc& e) {
        const int sel = e.cxGridDBTViagem->GetColumnByFieldName("SEL")->Index();
        const auto espaco = [&](int id) {
            ASSERT_TRUE(e.Q_Viagem->Locate("ID_CTE", id));
            e.cxGridDBTViagem->View()->SetCurrentColumn(sel);
            gui::pressKey(*e.cxGridViagem, ui::VK_SPACE);
        };
        const auto habilitados = [&] {
            QStringList nomes;
            for (ui::TButton* b : {e.btnEnvia, e.btnResolve, e.btnCancela, e.btnReenvia, e.btnExporta, e.btnInutiliza,
                                   e.btnImprime, e.btnPreview})
                if (b->Enabled())
                    nomes << b->Name();
            return nomes;
        };
        espaco(832);   // a paper CT-e ticked after the electronic one: printing only
        EXPECT_EQ(habilitados(), (QStringList{"btnImprime", "btnPreview"}));
        EXPECT_FALSE(e.btnTermoCompromisso->Visible());
        espaco(832);   // cleared again: the electronic one is the last
        EXPECT_EQ(habilitados(), (QStringList{"btnEnvia", "btnResolve", "btnCancela", "btnReenvia", "btnExporta",
                                              "btnInutiliza", "btnImprime", "btnPreview"}));
        espaco(831);   // nothing ticked
        EXPECT_EQ(habilitados(), QStringList{});
        // Issued outside the system: it may be cancelled whatever its species.
        exec("UPDATE NORIX_FIS.CTE SET CATEGORIA = 2 WHERE ID_CTE = 832");
        espaco(832);
        EXPECT_EQ(habilitados(), (QStringList{"btnCancela", "btnImprime", "btnPreview"}));
        EXPECT_EQ(rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1"), (QList<QVariantList>{{832}}));
    });
}

} // namespace
