// The receivable title detail on the demo's titles: which fields each origin and user may change,
// and the approval of a manual title sent and taken back, with its rows read back.
#include "tests/receivables/receivables_fixture.h"

#include "framework/U_Notify.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"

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

namespace {

// Under the invoicing method C a billed title brought by the integration opens with its number
// editable; without the method it stays locked like every billed title.
TEST_F(Detalhe, AnIntegratedBilledTitleGetsItsNumberEditableUnderMethodC)
{
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_INTEGRACAO = TRUNC(SYSDATE) - 3 WHERE SEQUENCIAL_TITULO_RECEBER = 8305");
    ASSERT_EQ(value("SELECT ORIGEM FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8305").toString(), "F");
    for (const char* metodo : {"METODO_A", "METODO_C"}) {
        SCOPED_TRACE(metodo);
        exec("UPDATE NORIX.CONFIG_NORIX SET CALCULO_FATURAMENTO = :1", {metodo});
        lista().CALCULO_FATURAMENTO = QString::fromLatin1(metodo);
        altera(8305, [&](D& d) {
            EXPECT_EQ(d.DBEdit_Numero->ReadOnly(), qstrcmp(metodo, "METODO_C") != 0);
            EXPECT_TRUE(d.DBEdit_Valor->ReadOnly());
            saiSemGravar(d);
        });
    }
}

// The title row is read again after the server changed it: the window shows the new values with
// nothing left to save, and key list 43 holds the one placeholder row.
TEST_F(Detalhe, TheTitleIsReloadedFromTheDatabaseWithoutPendingChanges)
{
    altera(8303, [&](D& d) {
        exec("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = 777.5, CODIGO_BANCO = 756 WHERE SEQUENCIAL_TITULO_RECEBER = 8303");
        d.AtualizaTituloReceber();
        EXPECT_EQ(d.MainTable->FieldByName("VALOR")->AsFloat(), 777.5);
        EXPECT_EQ(d.DBEdit_NomeBanco->Text(), "Sicoob");
        EXPECT_FALSE(d.MainTable->UpdatesPending());
        EXPECT_EQ(d.MainTable->State(), db::dsEdit);
        EXPECT_EQ(rows("SELECT CHAVE, NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 43"), (Rows{{43, 1}}));
        saiSemGravar(d);
    });
    EXPECT_EQ(rows("SELECT VALOR, CODIGO_BANCO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8303"),
              (Rows{{777.5, 756}}));
}

// Boletos of a title whose invoice's fiscal document is not authorised are refused: with a message
// from the window, with an exception during a boleto run.
TEST_F(Detalhe, ABoletoNeedsTheInvoiceAuthorised)
{
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, NUMERO_DOCUMENTO) VALUES (9901, 'P', 4711)");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = 9901 WHERE SEQUENCIAL_NOTA_SAIDA = 7101");
    ASSERT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = 9901").toInt(), 1);
    altera(8305, [&](D& d) {
        user.expectMessage("Só é possível visualizar o boleto se a Nota Fiscal 4711 estiver Autorizada! Por favor, verifique!");
        EXPECT_THROW(d.VerificaSituacaoNota(8305), core::EAbort);
        user.verify();
        d.ImpressaoBoletoPelaTelaTituloReceber = true;
        try {
            d.VerificaSituacaoNota(8305);
            ADD_FAILURE() << "no exception during the run";
        } catch (const core::EAbort&) {
            ADD_FAILURE() << "aborted instead of raising";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.message(), "Só é possível visualizar o boleto se a Nota Fiscal 4711 estiver Autorizada!");
        }
        d.ImpressaoBoletoPelaTelaTituloReceber = false;
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9901");
        EXPECT_NO_THROW(d.VerificaSituacaoNota(8305));
        EXPECT_NO_THROW(d.VerificaSituacaoNota(8301));   // no invoice
        saiSemGravar(d);
    });
}

} // namespace

namespace {

// The boleto tab of a bank-collection title: no boleto yet, "Visualiza" offers to make one; the
// print window refuses a short justification, then the boleto is made, stored with the user's
// justification and opened; the next "Visualiza" opens the stored one without making another.
TEST_F(Detalhe, TheBoletoTabMakesStoresAndShowsTheTitlesBoleto)
{
    const auto boletos = [this] {
        return committed("SELECT ORIGEM, JUSTIFICATIVA, VALOR_BOLETO FROM NORIX_FIN.TITULO_RECEBER_BOLETO "
                         "WHERE SEQUENCIAL_TITULO_RECEBER = 8601");
    };
    altera(8601, [&](D& d) {
        ASSERT_TRUE(d.TabBoleto->TabVisible());
        d.PageControl1->SetActivePage(d.TabBoleto);
        d.PageControl1Change(d.PageControl1);
        ASSERT_TRUE(d.btnVisualizaBoleto->Enabled());
        EXPECT_TRUE(d.qryTituloReceberBoleto->IsEmpty());
        user.onModal("TF_Titulo_Receber_Novo_Detalhe_Boleto", [&](ui::TForm& f) {
            auto& b = static_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(f);
            EXPECT_EQ(b.rdgValorDocumento->ItemIndex(), 0);
            EXPECT_FALSE(b.B_Envia->Visible());   // the company does not e-mail boletos
            b.mmJustificativa->Lines()->SetText("123456789");
            user.expectMessage("ATENÇÃO: A justificativa deverá conter ao menos dez (10) caracteres. Por favor verifique.");
            gui::click(*b.B_Visualiza);
            user.verify();
            EXPECT_TRUE(boletos().isEmpty());
            b.mmJustificativa->Lines()->SetText("Segunda via pedida pelo cliente");
            user.expectOpenDocumentContaining(".pdf");
            gui::click(*b.B_Visualiza);
            user.verify();
            EXPECT_TRUE(b.getNovoBoletoGerado());
            gui::click(*b.B_Sair);
            return ui::mrNone;
        });
        user.expectMessage("ATENÇÃO: Não existe Boleto Gerado. Deseja gerar?").answer(ui::mrYes);
        gui::click(*d.btnVisualizaBoleto);
        user.verify();
        EXPECT_EQ(d.qryTituloReceberBoleto->RecordCount(), 1);
        EXPECT_EQ(d.qryTituloReceberBoleto->FieldByName("DESCRICAO_ORIGEM")->AsString(), "Manual");
        // The stored boleto is what "Visualiza" opens now.
        user.expectOpenDocumentContaining(".pdf");
        gui::click(*d.btnVisualizaBoleto);
        user.verify();
        saiSemGravar(d);
    });
    EXPECT_EQ(boletos(), (Rows{{"M", "Segunda via pedida pelo cliente", 1250.4}}));
}

// The print window's value choices: "Valor Atualizado" of an overdue title proposes today and
// refuses an earlier base date; with rebates on the boleto the choice is closed, no justification
// is asked and the boleto carries the original value.
TEST_F(Detalhe, TheBoletoPrintWindowChecksTheBaseDateAndClosesTheChoiceForRebates)
{
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_VENCIMENTO_ORIGINAL = TRUNC(SYSDATE) - 10, "
         "DATA_VENCIMENTO = TRUNC(SYSDATE) - 10 WHERE SEQUENCIAL_TITULO_RECEBER = 8601");
    const auto imprime = [&](bool abatimento, const std::function<void(TF_Titulo_Receber_Novo_Detalhe_Boleto&)>& usuario) {
        exec("UPDATE NORIX_VEN.PARAMETROS SET DESCONTO_ABATIMENTO_BOLETO = :1 WHERE CODIGO_EMPRESA = 1", {abatimento ? 1 : 0});
        altera(8601, [&](D& d) {
            d.PageControl1->SetActivePage(d.TabBoleto);
            d.PageControl1Change(d.PageControl1);
            user.onModal("TF_Titulo_Receber_Novo_Detalhe_Boleto", [&](ui::TForm& f) {
                usuario(static_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(f));
                gui::click(*static_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(f).B_Sair);
                return ui::mrNone;
            });
            gui::click(*d.btnNovoBoleto);
            saiSemGravar(d);
        });
    };
    imprime(false, [&](TF_Titulo_Receber_Novo_Detalhe_Boleto& b) {
        b.rdgValorDocumento->SetItemIndex(2);
        EXPECT_EQ(b.edtDataBase->Text(), Dia(0));
        b.edtDataBase->SetText(Dia(-1));
        b.mmJustificativa->Lines()->SetText("Atualizado para o cliente");
        user.expectMessage("A Data Base não pode ser menor que a data corrente!");
        gui::click(*b.B_Visualiza);
        user.verify();
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 8601").toInt(), 0);
    imprime(true, [&](TF_Titulo_Receber_Novo_Detalhe_Boleto& b) {
        EXPECT_TRUE(b.edtDataBase->ReadOnly());
        EXPECT_FALSE(b.rdgValorDocumento->Enabled());
        user.expectOpenDocumentContaining(".pdf");
        gui::click(*b.B_Visualiza);
        user.verify();
    });
    EXPECT_EQ(committed("SELECT VALOR_BOLETO FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 8601"),
              (Rows{{1250.4}}));
}

// The boleto buttons follow the collection species; a title its supplier's portal authorised keeps
// only "Visualiza".
TEST_F(Detalhe, TheBoletoButtonsFollowTheSpeciesAndThePortalAuthorisation)
{
    const auto botoes = [&](int chave) {
        std::pair<bool, bool> estado;
        altera(chave, [&](D& d) {
            d.PageControl1->SetActivePage(d.TabBoleto);
            d.PageControl1Change(d.PageControl1);
            estado = {d.btnVisualizaBoleto->Enabled(), d.btnNovoBoleto->Enabled()};
            saiSemGravar(d);
        });
        return estado;
    };
    EXPECT_EQ(botoes(8302), std::make_pair(true, true));     // "Boleto bancário", type CO
    EXPECT_EQ(botoes(8303), std::make_pair(false, false));   // "Carteira", a manual title
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = 'AUT-77' WHERE SEQUENCIAL_TITULO_RECEBER = 8302");
    EXPECT_EQ(botoes(8302), std::make_pair(true, false));
}

} // namespace

namespace {

// "Envia" of the boleto tab: with no boleto it offers to make one; with one it asks, then opens the
// notification window for the title's customer with the newest boleto attached under a safe name,
// the subject and message empty when the company does not e-mail boletos.
TEST_F(Detalhe, EnviaAttachesTheNewestBoletoToTheCustomersNotification)
{
    exec("INSERT INTO NORIX_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
         "BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO) VALUES (7001, 8601, '../../fora.pdf', "
         ":1, 'NORIX_DEMO', SYSDATE, 'M', 1250.4)", {QByteArray("%PDF-1.4 boleto")});
    altera(8601, [&](D& d) {
        d.PageControl1->SetActivePage(d.TabBoleto);
        d.PageControl1Change(d.PageControl1);
        ASSERT_TRUE(d.btnEnvia->Enabled());
        user.expectMessage("Deseja Gerar Notificação para o Título Selecionado?").answer(ui::mrNo);
        gui::click(*d.btnEnvia);
        user.verify();
        QStringList anexos;
        QString assunto = "?";
        user.expectMessage("Deseja Gerar Notificação para o Título Selecionado?").answer(ui::mrYes);
        user.onModal("TF_Notify", [&](ui::TForm& f) {
            auto& n = static_cast<TF_Notify&>(f);
            for (int i = 0; i < n.lvAnexos->Items()->Count(); ++i)
                anexos << n.lvAnexos->Items()->Strings(i);
            assunto = n.edtAssunto->Text();
            return ui::mrCancel;
        });
        gui::click(*d.btnEnvia);
        user.verify();
        ASSERT_EQ(anexos.size(), 1);
        EXPECT_FALSE(anexos[0].contains("/")) << anexos[0].toStdString();
        EXPECT_TRUE(anexos[0].contains("fora.pdf")) << anexos[0].toStdString();
        EXPECT_TRUE(assunto.isEmpty());
        saiSemGravar(d);
    });
}

} // namespace
