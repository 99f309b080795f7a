// The receivable title detail on the demo's titles: which fields each origin and user may change,
// and the approval of a manual title sent and taken back, with its rows read back.
#include "tests/receivables/receivables_fixture.h"

using namespace receber;

namespace {

class Detalhe : public TituloReceberTest {};

TEST_F(Detalhe, TheEditingModeFollowsTheOriginAndTheEmployee)
{
    struct Caso {
        int chave;
        int alterar;   // the employee's flag
        bool numero, cliente, valor, empresa;
    };
    const Caso casos[] = {
        {8305, 1, false, false, false, true},   // billed: locked
        {8304, 1, true, false, true, true},     // forecast: all but the customer
        {8307, 1, true, true, true, true},      // contract, the user may change titles
        {8307, 0, false, false, false, true},   // ... and may not
        {8303, 1, false, false, false, true},   // manual and approved: locked
        {8301, 1, true, true, true, true},      // manual and pending
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.chave).arg(c.alterar).toStdString());
        exec("UPDATE NORIX_RH.FUNCIONARIO SET ALTERAR_TITULO = :A WHERE USERNAME = 'NORIX_DEMO'", {c.alterar});
        altera(c.chave, [&](D& d) {
            EXPECT_EQ(!d.DBEdit_Numero->ReadOnly(), c.numero);
            EXPECT_EQ(!d.DBEdit_Cliente->ReadOnly(), c.cliente);
            EXPECT_EQ(d.b_cliente->Enabled(), c.cliente);
            EXPECT_EQ(!d.DBEdit_Valor->ReadOnly(), c.valor);
            EXPECT_EQ(!d.DBEdit_Empresa->ReadOnly(), c.empresa);
            // An existing title keeps its origin.
            for (int i = 0; i < d.AdrockDBRadioGroup1->Items()->Count(); ++i)
                EXPECT_FALSE(d.AdrockDBRadioGroup1->Buttons(i)->Enabled());
            saiSemGravar(d);
        });
    }
    // A title of a load keeps its customer and companies whatever its origin.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SEQUENCIAL_ROMANEIO = 3 WHERE SEQUENCIAL_TITULO_RECEBER = 8301");
    altera(8301, [&](D& d) {
        EXPECT_TRUE(d.DBEdit_Cliente->ReadOnly());
        EXPECT_TRUE(d.DBEdit_Empresa->ReadOnly());
        EXPECT_FALSE(d.b_EmpresaLocal->Enabled());
        EXPECT_TRUE(d.DBEdit_Numero->Focused() || !d.DBEdit_Numero->ReadOnly());
        saiSemGravar(d);
    });
}

TEST_F(Detalhe, AManualTitleIsSentForApprovalAndBroughtBack)
{
    const auto situacao = [this] {
        return committed("SELECT SITUACAO_APROVACAO, USUARIO_APROVACAO, DATA_APROVACAO FROM NORIX_FIN.TITULO_RECEBER "
                         "WHERE SEQUENCIAL_TITULO_RECEBER = 8301");
    };
    altera(8301, [&](D& d) {
        ASSERT_TRUE(d.B_EnviarAprovacao->Visible());
        EXPECT_TRUE(d.Panel_Situacao->Visible());
        EXPECT_EQ(d.B_EnviarAprovacao->Caption(), "Enviar Aprovação");
        // The value typed is saved before the title goes.
        gui::typeAndLeave(*d.DBEdit_Valor, "1250");
        user.expectMessage("Deseja Enviar para Aprovação o Título à Receber?").answer(ui::mrYes);
        gui::click(*d.B_EnviarAprovacao);
        EXPECT_EQ(d.B_EnviarAprovacao->Caption(), "Retornar Edição");
        EXPECT_EQ(d.DBText_Situacao->Caption(), "Aguardando Aprovação");
        EXPECT_EQ(d.Panel_Situacao->Color(), ui::clYellow);
        EXPECT_TRUE(d.DBEdit_Numero->ReadOnly());
        // While it waits, it cannot come back.
        user.expectMessage("Existem Solicitações Pendentes de Aprovação para este Título! Aguarde passar pelo processo de "
                           "Aprovação para Reabrir e realizar novas alterações!.");
        gui::click(*d.B_EnviarAprovacao);
        user.verify();
        saiSemGravar(d);
    });
    EXPECT_EQ(situacao(), (Rows{{"N", QVariant(), QVariant()}}));
    EXPECT_EQ(committed("SELECT VALOR FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301"), (Rows{{1250}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_ANEXO WHERE SEQUENCIAL_TITULO_RECEBER = 8301"),
              (Rows{{1}}));

    // Approved elsewhere: taking the approval back asks, and needs an approver.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'A', USUARIO_APROVACAO = 'GERENTE', "
         "DATA_APROVACAO = SYSDATE WHERE SEQUENCIAL_TITULO_RECEBER = 8301");
    exec("UPDATE NORIX_RH.FUNCIONARIO SET APROVAR_TITULO_RECEBER = 0 WHERE USERNAME = 'NORIX_DEMO'");
    const QString pergunta = "Título a Receber já Aprovado! Deseja Deseja remover a aprovação?";
    altera(8301, [&](D& d) {
        EXPECT_EQ(d.B_EnviarAprovacao->Caption(), "Retornar Edição");
        EXPECT_EQ(d.DBEdit_UsuarioAprova->Text(), "GERENTE");
        EXPECT_TRUE(d.DBEdit_Numero->ReadOnly());
        user.expectMessage(pergunta).answer(ui::mrYes);
        user.expectMessage("Somente um aprovador pode remover a aprovação do Título à Receber.");
        gui::click(*d.B_EnviarAprovacao);
        user.verify();
        saiSemGravar(d);
    });
    EXPECT_EQ(situacao().at(0).at(0), "A");
    exec("UPDATE NORIX_RH.FUNCIONARIO SET APROVAR_TITULO_RECEBER = 1 WHERE USERNAME = 'NORIX_DEMO'");
    altera(8301, [&](D& d) {
        user.expectMessage(pergunta).answer(ui::mrNo);
        gui::click(*d.B_EnviarAprovacao);
        user.expectMessage(pergunta).answer(ui::mrYes);
        gui::click(*d.B_EnviarAprovacao);
        EXPECT_EQ(d.B_EnviarAprovacao->Caption(), "Enviar Aprovação");
        EXPECT_EQ(d.DBText_Situacao->Caption(), "Pendente");
        EXPECT_FALSE(d.DBEdit_Numero->ReadOnly());
        saiSemGravar(d);
    });
    EXPECT_EQ(situacao(), (Rows{{"P", QVariant(), QVariant()}}));
    // A settled title goes nowhere.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE) WHERE SEQUENCIAL_TITULO_RECEBER = 8301");
    lista().CheckBox2->SetChecked(true);
    altera(8301, [&](D& d) {
        user.expectMessage("Operação não permitida! O Título já foi baixado.");
        gui::click(*d.B_EnviarAprovacao);
        user.verify();
        saiSemGravar(d);
    });
    EXPECT_EQ(situacao().at(0).at(0), "P");
}

TEST_F(Detalhe, TheApprovalButtonShowsOnlyForManualTitlesWhereTheCompanyAsks)
{
    altera(8304, [&](D& d) {
        EXPECT_FALSE(d.B_EnviarAprovacao->Visible());
        saiSemGravar(d);
    });
    exec("UPDATE NORIX_FIN.PARAMETROS SET OBRIG_APROV_RECEBER_MANUAIS = 0 WHERE CODIGO_EMPRESA = 1");
    altera(8301, [&](D& d) {
        EXPECT_FALSE(d.B_EnviarAprovacao->Visible());
        EXPECT_FALSE(d.Panel_Situacao->Visible());
        saiSemGravar(d);
    });
}

} // namespace
