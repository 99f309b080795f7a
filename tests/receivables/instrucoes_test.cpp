// The "Instruções" tab of the receivable title detail: instructions added through the instruction
// window with the complement their type asks for, the refusals of the save and of the deletion,
// and the title read back after each, with the rows read back from the database.
#include "tests/receivables/receivables_fixture.h"

#include "receivables/U_Titulo_Receber_Novo_Detalhe_Instrucao.h"

using namespace receber;

namespace {

using Instrucao = TF_Titulo_Receber_Novo_Detalhe_Instrucao;

class Instrucoes : public TituloReceberTest {
protected:
    void SetUp() override
    {
        TituloReceberTest::SetUp();
        exec(R"(INSERT INTO NORIX_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO,
  CAMPO_MODIFICACAO, ATUALIZA_TITULO, VISIVEL_TITULO_RECEBER, NECESSITA_APROVACAO)
SELECT 31, 'Prorrogar vencimento', 1, 'D', 'D', 1, 1, 0 FROM DUAL
UNION ALL SELECT 32, 'Conceder abatimento', 1, 'N', 'V', 1, 1, 1 FROM DUAL
UNION ALL SELECT 33, 'Protestar', 1, 'V', NULL, 0, 1, 0 FROM DUAL
UNION ALL SELECT 34, 'Alterar espécie de cobrança', 0, NULL, 'I', 0, 1, 0 FROM DUAL
UNION ALL SELECT 35, 'Baixa por acordo', 0, NULL, NULL, 0, 1, 0 FROM DUAL
UNION ALL SELECT 36, 'Somente no cadastro', 0, NULL, NULL, 0, 0, 0 FROM DUAL)");
        exec("INSERT INTO NORIX_FIN.INSTRUCAO_COBRANCA_USUARIO (CODIGO_INSTRUCAO_COBRANCA, USUARIO) VALUES (35, 'OUTRO_USUARIO')");
        exec("UPDATE NORIX_RH.FUNCIONARIO SET PERMITE_EXCLUIR_INSTRUCOES = 1 WHERE USERNAME = 'NORIX_DEMO'");
    }
    // The instructions tab of title 8301; `usuario` acts in it.
    void naAba(const std::function<void(D&)>& usuario)
    {
        altera(8301, [&](D& d) {
            ASSERT_TRUE(d.TabSheet5->TabVisible());
            d.PageControl1->SetActivePage(d.TabSheet5);
            d.PageControl1Change(d.PageControl1);
            usuario(d);
            saiSemGravar(d);
        });
    }
    // "Adiciona": `usuario` fills the instruction window, which is then saved and left.
    void adiciona(D& d, const std::function<void(Instrucao&)>& usuario)
    {
        user.onModal("TF_Titulo_Receber_Novo_Detalhe_Instrucao", [&](ui::TForm& f) {
            usuario(static_cast<Instrucao&>(f));
            return ui::mrNone;
        });
        gui::click(*d.b_add_instrucao);
        user.verify();
    }
    Rows instrucoes()
    {
        return committed("SELECT CODIGO_INSTRUCAO_COBRANCA, COMPLEMENTO, OBSERVACAO, USUARIO_CRIACAO, "
                         "CASE WHEN DATA_CRIACAO IS NULL THEN 0 ELSE 1 END, USUARIO FROM NORIX_FIN.INSTRUCAO_TITULO "
                         "WHERE SEQUENCIAL_TITULO_RECEBER = 8301 ORDER BY SEQUENCIAL_INSTRUCAO_RECEBER");
    }
    void instrucaoGravada(int chave, int codigo, const char* criacao, const char* extra = "")
    {
        exec(QStringLiteral("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                            "CODIGO_INSTRUCAO_COBRANCA, DATA, DATA_CRIACAO, USUARIO_CRIACAO, COMPLEMENTO, SEQUENCIAL_REMESSA) "
                            "VALUES (:1, 8301, :2, SYSDATE, %1, 'NORIX_DEMO', '.', %2)")
                 .arg(QLatin1String(criacao), QLatin1String(*extra ? extra : "NULL")),
             {chave, codigo});
    }
};

// A user adds instructions: the complement follows the type (a fixed "." for "V", typed for a
// number), the row keeps the user's number and the creation stamp, and the title is read back
// (key list 43 holds the one placeholder row); an instruction the user may not give, or one not
// offered on titles, brings nothing of its own into the row.
TEST_F(Instrucoes, AnInstructionIsAddedWithTheComplementItsTypeAsksFor)
{
    const QVariant uid = value("SELECT UID FROM DUAL");
    naAba([&](D& d) {
        EXPECT_FALSE(d.b_del_instrucao->Enabled());
        EXPECT_FALSE(d.b_mod_Instrucao->Enabled());
        adiciona(d, [&](Instrucao& j) {
            EXPECT_FALSE(j.DBDate_Data->Enabled());   // the title is being edited
            gui::typeAndLeave(*j.DBEdit_Instrucao, "33");
            EXPECT_EQ(j.DBEdit_Complemento->Text(), ".");
            EXPECT_TRUE(j.DBEdit_Complemento->ReadOnly());
            EXPECT_EQ(j.DBText_Descricao->Caption(), "Protestar");
            gui::click(*j.B_Grava);
        });
        adiciona(d, [&](Instrucao& j) {
            user.expectMessage("Operação não permitida! Usuário: \"NORIX_DEMO\", não tem permissão na instrução de cobrança: "
                               "\"Baixa por acordo\".  Por favor, verifique");
            gui::typeAndLeave(*j.DBEdit_Instrucao, "35");
            user.verify();
            EXPECT_TRUE(j.DBText_Descricao->Caption().isEmpty());
            user.expectMessage("A instrução de cobrança informada não é válida.");
            gui::typeAndLeave(*j.DBEdit_Instrucao, "36");
            user.verify();
            gui::typeAndLeave(*j.DBEdit_Instrucao, "32");
            EXPECT_FALSE(j.DBEdit_Complemento->ReadOnly());
            gui::typeAndLeave(*j.DBEdit_Complemento, "150");
            j.DBMemo_Observacao->Lines()->SetText("Abatimento combinado com o cliente");
            gui::click(*j.B_Grava);
        });
        EXPECT_EQ(d.Q_Instrucao->RecordCount(), 2);
        EXPECT_TRUE(d.b_del_instrucao->Enabled());
        // The server applied the value instruction to the title, and the detail shows it.
        EXPECT_EQ(d.DBEdit_Valor->Text(), "150,00");
        adiciona(d, [&](Instrucao& j) {
            gui::typeAndLeave(*j.DBEdit_Instrucao, "31");
            gui::typeAndLeave(*j.DBEdit_Complemento, "20/03/2027");
            gui::click(*j.B_Grava);
        });
        EXPECT_EQ(d.DBDate_Vencimento->Text(), "20/03/2027");
    });
    EXPECT_EQ(committed("SELECT VALOR, TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') FROM NORIX_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 8301"),
              (Rows{{150, "20/03/2027"}}));
    EXPECT_EQ(instrucoes(), (Rows{{33, ".", QVariant(), "NORIX_DEMO", 1, uid},
                                 {32, "150", "Abatimento combinado com o cliente", "NORIX_DEMO", 1, uid},
                                 {31, "20/03/2027", QVariant(), "NORIX_DEMO", 1, uid}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 43").toInt(), 1);
}

// What the save refuses: no instruction, a species change ("I") that belongs to the instruction
// window, and a complement left empty; nothing is written.
TEST_F(Instrucoes, TheSaveRefusesWhatThisTabCannotKeep)
{
    naAba([&](D& d) {
        adiciona(d, [&](Instrucao& j) {
            user.expectMessage("É necessário informar uma instrução de cobrança! Por Favor verifique! .");
            gui::click(*j.B_Grava);
            user.verify();
            gui::typeAndLeave(*j.DBEdit_Instrucao, "34");
            user.expectMessage("ATENÇÃO: Instrução que altera a espécie de cobrança do titulo deverá ser cadastrada a partir do "
                               "programa específico para inclusão de instruções -> \"Cadastro de Instruções\"")
                .withCaption(".:: Atenção ::.");
            gui::click(*j.B_Grava);
            user.verify();
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*j.B_Sair);
        });
        adiciona(d, [&](Instrucao& j) {
            gui::typeAndLeave(*j.DBEdit_Instrucao, "31");
            user.expectMessage("É necessário preencher o complemento para esta instrução! Por Favor verifique! .");
            gui::click(*j.B_Grava);
            user.verify();
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*j.B_Sair);
        });
    });
    EXPECT_TRUE(instrucoes().isEmpty());
}

// Deleting: an instruction sent in a remittance cannot be; a user without the right is told; of two
// instructions that update the title the older one waits for the newer, which goes.
TEST_F(Instrucoes, DeletionFollowsTheRemittanceTheRightAndTheOrderOfCreation)
{
    exec("INSERT INTO NORIX_FIN.REMESSA (SEQUENCIAL_REMESSA, NUMERO_REMESSA, DATA_REMESSA) VALUES (1, 77, SYSDATE)");
    instrucaoGravada(9001, 33, "SYSDATE - 3", "1");
    instrucaoGravada(9002, 31, "SYSDATE - 2");
    instrucaoGravada(9003, 32, "SYSDATE - 1");
    naAba([&](D& d) {
        ASSERT_TRUE(d.Q_Instrucao->Locate("SEQUENCIAL_INSTRUCAO_RECEBER", 9001));
        EXPECT_FALSE(d.b_del_instrucao->Enabled());
        ASSERT_TRUE(d.Q_Instrucao->Locate("SEQUENCIAL_INSTRUCAO_RECEBER", 9002));
        ASSERT_TRUE(d.b_del_instrucao->Enabled());
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        user.expectMessage("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem "
                           "ser excluídas de acordo com a ordem de criação das mesmas, a última criada deverá ser a primeira a "
                           "ser excluída.");
        gui::click(*d.b_del_instrucao);
        user.verify();
        ASSERT_TRUE(d.Q_Instrucao->Locate("SEQUENCIAL_INSTRUCAO_RECEBER", 9003));
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        gui::click(*d.b_del_instrucao);
        user.verify();
    });
    EXPECT_EQ(committed("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 8301 ORDER BY 1"), (Rows{{9001}, {9002}}));
    exec("UPDATE NORIX_RH.FUNCIONARIO SET PERMITE_EXCLUIR_INSTRUCOES = 0 WHERE USERNAME = 'NORIX_DEMO'");
    naAba([&](D& d) {
        ASSERT_TRUE(d.Q_Instrucao->Locate("SEQUENCIAL_INSTRUCAO_RECEBER", 9002));
        user.expectMessage("Usuário não possui permissão para excluir a Instrução !");
        gui::click(*d.b_del_instrucao);
        user.verify();
    });
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 8301"), (Rows{{2}}));
}

// "Modifica" under payment approval: an approved instruction of a type that needs approval stays as
// it is; the long observation opens with a scroll bar past 500 characters.
// Instructions given while the title is open close the discount ("T") and the local company ("L")
// at the next tab change, and open them again once they are gone.
TEST_F(Instrucoes, ATabChangeFollowsTheInstructionsThatLockFields)
{
    exec(R"(INSERT INTO NORIX_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, CAMPO_MODIFICACAO,
  ATUALIZA_TITULO, VISIVEL_TITULO_RECEBER, NECESSITA_APROVACAO)
SELECT 37, 'Conceder desconto', 0, 'T', 0, 1, 0 FROM DUAL
UNION ALL SELECT 38, 'Alterar empresa local', 0, 'L', 0, 1, 0 FROM DUAL)");
    naAba([&](D& d) {
        EXPECT_TRUE(d.DBEdit_Desconto->Enabled());
        EXPECT_TRUE(d.DBEdit_EmpresaLocal->Enabled());
        instrucaoGravada(9401, 37, "SYSDATE");
        instrucaoGravada(9402, 38, "SYSDATE");
        d.PageControl1->SetActivePage(d.TabSheet1);
        d.PageControl1Change(d.PageControl1);
        EXPECT_FALSE(d.DBEdit_Desconto->Enabled());
        EXPECT_FALSE(d.DBDate_Desconto->Enabled());
        EXPECT_FALSE(d.DBEdit_EmpresaLocal->Enabled());
        EXPECT_FALSE(d.b_EmpresaLocal->Enabled());
        exec("DELETE FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER IN (9401, 9402)");
        d.PageControl1->SetActivePage(d.TabSheet5);
        d.PageControl1Change(d.PageControl1);
        EXPECT_TRUE(d.DBEdit_Desconto->Enabled());
        EXPECT_TRUE(d.DBEdit_EmpresaLocal->Enabled());
    });
}

TEST_F(Instrucoes, ApprovalLocksModifyAndTheObservationOpensWhole)
{
    instrucaoGravada(9001, 32, "SYSDATE - 1");
    instrucaoGravada(9002, 31, "SYSDATE");
    exec("UPDATE NORIX_FIN.INSTRUCAO_TITULO SET SITUACAO_APROVACAO = 'A', OBSERVACAO = RPAD('x', 501, 'x') "
         "WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 9001");
    exec("UPDATE NORIX_FIN.INSTRUCAO_TITULO SET OBSERVACAO = RPAD('y', 500, 'y') WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 9002");
    exec("UPDATE NORIX.CONFIG_NORIX SET APROVACAO_PAGAMENTO = 1");
    naAba([&](D& d) {
        const auto barras = [&](int chave) {
            EXPECT_TRUE(d.Q_Instrucao->Locate("SEQUENCIAL_INSTRUCAO_RECEBER", chave));
            ui::TScrollStyle estilo = ui::ssBoth;
            user.onModal("TF_Titulo_Receber_Novo_Observacao_Instrucao", [&](ui::TForm& f) {
                auto& o = static_cast<TF_Titulo_Receber_Novo_Observacao_Instrucao&>(f);
                EXPECT_TRUE(o.DBMemo_Observacao->ReadOnly());
                estilo = o.DBMemo_Observacao->ScrollBars();
                return ui::mrOk;
            });
            d.grdInstrucao->OnDblClick(d.grdInstrucao);
            user.verify();
            return estilo;
        };
        EXPECT_EQ(barras(9001), ui::ssVertical);
        EXPECT_FALSE(d.b_mod_Instrucao->Enabled());
        EXPECT_EQ(barras(9002), ui::ssNone);
        EXPECT_TRUE(d.b_mod_Instrucao->Enabled());
    });
}

} // namespace
