// "Complementar" and "Substituir" of the Boleto tab: the refusals, the complementary boleto window's
// proposal, lookups and generation, its undo, and the new title's boleto, read back from the
// database after the windows closed.
#include "tests/receivables/receivables_fixture.h"

#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.h"

using namespace receber;

namespace {

using Complementar = TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar;

class BoletoComplementar : public TituloReceberTest {
protected:
    // Title 8601 with a stored boleto and the instruction that withdraws it from the bank (20).
    void substituivel(bool instrucao = true)
    {
        boletoEInstrucao(instrucao);
    }
    void boletoEInstrucao(bool instrucao)
    {
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
             "BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO) VALUES (7001, 8601, 'b.pdf', :1, "
             "'NORIX_DEMO', SYSDATE - 1, 'M', 1250.4)",
             {QByteArray("%PDF-1.4 boleto")});
        exec("INSERT INTO NORIX_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO) VALUES (20, 'Pedido de baixa')");
        exec("UPDATE NORIX_VEN.PARAMETROS SET CODIGO_INSTRUCAO_CANCELAMENTO = 20 WHERE CODIGO_EMPRESA = 1");
        if (instrucao)
            exec("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                 "CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO_CRIACAO, ORIGEM) VALUES (9001, 8601, 20, SYSDATE, 'NORIX_DEMO', 'M')");
    }
    void historico()
    {
        exec("INSERT INTO NORIX_FIN.LIQUIDACAO_TITULO_RECEBER (ID_LIQUIDACAO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
             "CODIGO_EMPRESA, DATA_LIQUIDACAO, VALOR_BRUTO, VALOR_LIQUIDO, USUARIO) VALUES (9001, 8601, 1, TRUNC(SYSDATE) - 1, "
             "250.4, 250.4, 'NORIX_DEMO')");
    }
    // The Boleto tab of 8601 open; `usuario` acts in it.
    void naAbaBoleto(const std::function<void(D&)>& usuario)
    {
        altera(8601, [&](D& d) {
            d.PageControl1->SetActivePage(d.TabBoleto);
            d.PageControl1Change(d.PageControl1);
            usuario(d);
            saiSemGravar(d);
        });
    }
    // What the complementary window of `botao` does: `usuario` acts in it, then it is closed.
    void naJanela(ui::TSpeedButton* D::*botao, const std::function<void(Complementar&)>& usuario)
    {
        naAbaBoleto([&](D& d) {
            user.onModal("TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar", [&](ui::TForm& f) {
                usuario(static_cast<Complementar&>(f));
                return ui::mrCancel;
            });
            gui::click(*(d.*botao));
            user.verify();
        });
    }
    Rows gerados()
    {
        return committed("SELECT T.NUMERO_TITULO, T.VALOR, T.SEQUENCIAL_CONTA_CORRENTE, T.ID_ESPECIE_COBRANCA, T.ORIGEM, "
                         "T.SEQUENCIAL_TITULO_ANTERIOR FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER IN "
                         "(SELECT D.SEQUENCIAL_TITULO_DESTINO FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER O JOIN "
                         "NORIX_FIN.ITEM_CONVERSAO_RECEBER D ON D.SEQUENCIAL_CONVERSAO = O.SEQUENCIAL_CONVERSAO "
                         "WHERE O.SEQUENCIAL_TITULO_ORIGEM = 8601 AND O.ORIGEM = 'B' AND D.ORIGEM = 'B')");
    }
    QVariant baixaDe8601() { return committed("SELECT DATA_BAIXA FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8601")[0][0]; }
};

// The refusals of both buttons, each through the button a user presses; nothing is generated.
TEST_F(BoletoComplementar, TheButtonsRefuseTitlesThatCannotBeReplaced)
{
    const QString semBoleto = "Não é permitido gerar um complemento se não foi gerado boleto! Por favor, verifique!";
    for (auto botao : {&D::btnComplementar, &D::btnSubstituirBoleto})
        naAbaBoleto([&](D& d) {
            user.expectMessage(semBoleto);
            gui::click(*(d.*botao));
            user.verify();
        });

    struct Caso {
        const char* nome;
        bool instrucao, historico;
        ui::TSpeedButton* D::*botao;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"complement without history", true, false, &D::btnComplementar,
         "Operação não permitida porque o título não possui histórico de recebimento! Por favor utilize a opção Substituir!"},
        {"substitute with history", true, true, &D::btnSubstituirBoleto,
         "Operação não permitida porque o título já possui histórico de recebimento. Por favor utilize a opção Complementar!"},
        {"substitute without the withdrawal", false, false, &D::btnSubstituirBoleto,
         "Operação não permitida! O título não possui a instrução (20) de retirada do banco. Por favor verifique!"},
        {"complement without the withdrawal", false, true, &D::btnComplementar,
         "Operação não permitida! O título não possui a instrução (20) de retirada do banco, ou já está baixado. Por favor "
         "verifique!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM NORIX_FIN.TITULO_RECEBER_BOLETO");
        exec("DELETE FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 8601");
        exec("DELETE FROM NORIX_FIN.INSTRUCAO_COBRANCA WHERE CODIGO_INSTRUCAO_COBRANCA = 20");
        exec("DELETE FROM NORIX_FIN.LIQUIDACAO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8601");
        boletoEInstrucao(c.instrucao);
        if (c.historico)
            historico();
        naAbaBoleto([&](D& d) {
            user.expectMessage(QString::fromUtf8(c.mensagem));
            gui::click(*(d.*c.botao));
            user.verify();
        });
    }
    EXPECT_TRUE(gerados().isEmpty());

    // A title that a substitute boleto made cannot be replaced again.
    exec("INSERT INTO NORIX_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, CODIGO_CLIENTE) VALUES (1, SYSDATE, 130)");
    exec("INSERT INTO NORIX_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, "
         "SEQUENCIAL_TITULO_DESTINO, ORIGEM) VALUES (1, 1, 8601, 'B')");
    naAbaBoleto([&](D& d) {
        user.expectMessage("Não é permitido gerar um Boleto Substituto de um Título que foi originado de um Boleto Substituto ou "
                           "Complementar! ");
        gui::click(*d.btnSubstituirBoleto);
        user.verify();
    });
}

// "Substituir": the window proposes the next number not in use (instalment 2 with 3 taken gives 4),
// generates the new title tied by a conversion and settles the old one; the new title's boleto is
// printed through the print window, after which the undo is refused and the title stays.
TEST_F(BoletoComplementar, ASubstituteTitleIsGeneratedPrintedAndThenKept)
{
    substituivel();
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET NUMERO_TITULO = '8801/2' WHERE SEQUENCIAL_TITULO_RECEBER = 8601");
    exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, CODIGO_CLIENTE, "
         "SEQUENCIAL_ESPECIE_TITULO, VALOR) VALUES (8699, 1, '8801-03', 130, 1, 10)");
    QString chave;
    naJanela(&D::btnSubstituirBoleto, [&](Complementar& c) {
        EXPECT_EQ(c.Caption(), "Título a Receber Detalhe - Boleto Substituto");
        EXPECT_EQ(c.edtTitulo->Text(), "8801-04");
        EXPECT_TRUE(c.B_Gravar->Enabled());
        EXPECT_NE(c.Font()->Color(), ui::clWhite);   // the fields are not written white on grey
        EXPECT_EQ(c.edtBanco->Text(), "237");
        EXPECT_EQ(c.edtContaCorrente->Text(), "0087213");
        EXPECT_EQ(c.txtValor->Caption(), "1.250,40");
        EXPECT_FALSE(c.b_imprime->Enabled());
        user.expectMessageContaining("Conversão realizada com sucesso! Gerado a Chave ");
        gui::click(*c.B_Gravar);
        user.verify();
        EXPECT_EQ(c.B_Gravar->Caption(), "&Desfazer");
        chave = c.Q_TituloReceberGerado->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsString();
        ASSERT_TRUE(c.b_imprime->Enabled());
        user.onModal("TF_Titulo_Receber_Novo_Detalhe_Boleto", [&](ui::TForm& f) {
            auto& b = static_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(f);
            b.mmJustificativa->Lines()->SetText("Substituição pedida pelo cliente");
            user.expectOpenDocumentContaining(".pdf");
            gui::click(*b.B_Visualiza);
            gui::click(*b.B_Sair);
            return ui::mrNone;
        });
        gui::click(*c.b_imprime);
        user.verify();
        user.expectMessage("Deseja realmente desfazer a Conversão do Título?").answer(ui::mrYes);
        user.expectMessage("Operação não permitida o boleto já foi impresso!");
        gui::click(*c.B_Gravar);
        user.verify();
    });
    EXPECT_EQ(gerados(), (Rows{{"8801-04", 1250.4, 2370, 1, "O", 8601}}));
    EXPECT_FALSE(baixaDe8601().isNull());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                        {chave.toInt()}),
              (Rows{{1}}));
}

// "Complementar" of a partly received title, on its open value; the undo then removes the new
// title and its conversion and opens the title again.
TEST_F(BoletoComplementar, AComplementaryTitleOnTheOpenValueIsUndone)
{
    substituivel();
    historico();
    naJanela(&D::btnComplementar, [&](Complementar& c) {
        EXPECT_EQ(c.Caption(), "Título a Receber Detalhe - Boleto Complementar");
        EXPECT_EQ(c.edtTitulo->Text(), "8801-02");
        c.cxRadioGroupValor->SetItemIndex(0);
        EXPECT_EQ(c.txtValor->Caption(), "1.000,00");
        user.expectMessageContaining("Conversão realizada com sucesso!");
        gui::click(*c.B_Gravar);
        user.verify();
        EXPECT_EQ(gerados(), (Rows{{"8801-02", 1000.0, 2370, 1, "O", 8601}}));
        user.expectMessage("Deseja realmente desfazer a Conversão do Título?").answer(ui::mrYes);
        user.expectMessage("Conversão desfeita com sucesso!");
        gui::click(*c.B_Gravar);
        user.verify();
        EXPECT_EQ(c.B_Gravar->Caption(), "&Gravar");
        EXPECT_FALSE(c.b_detalhe->Enabled());
    });
    EXPECT_TRUE(gerados().isEmpty());
    EXPECT_TRUE(baixaDe8601().isNull());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER"), (Rows{{0}}));
}

// 250.40 of 8601's 1,250.40 received in cash, then "Complementar" makes a title of the 1,000.00
// left, which settles the rest of 8601. Cancelling that cash receipt then makes 8601 owe those
// 250.40 again beside the complement's 1,000.00, never its whole value twice.
TEST_F(BoletoComplementar, CancellingAReceiptOfAComplementedTitleOwesOnlyThatReceipt)
{
    substituivel();
    core::Owned<TF_Recebimento_Titulo> recebimento(core::Create<TF_Recebimento_Titulo>(nullptr));
    recebimento->Show();
    gui::typeAndLeave(*recebimento->Edit1, QStringLiteral("8601"));
    gui::typeAndLeave(*recebimento->Edit3, QStringLiteral("32"));
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [](ui::TForm& f) {
        auto& d = static_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f);
        gui::typeAndLeave(*d.DBEdit_Bruto, QStringLiteral("250,40"));
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*recebimento->b_baixar);
    naJanela(&D::btnComplementar, [&](Complementar& c) {
        c.cxRadioGroupValor->SetItemIndex(0);
        user.expectMessageContaining("Conversão realizada com sucesso!");
        gui::click(*c.B_Gravar);
        user.verify();
    });
    ASSERT_EQ(gerados().size(), 1);
    // What 8601 and its complement still owe, each.
    const QString devido = QStringLiteral(
        "SELECT NUMERO_TITULO, NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(SEQUENCIAL_TITULO_RECEBER), NVL2(DATA_BAIXA, 1, 0) "
        "FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8601 OR SEQUENCIAL_TITULO_ANTERIOR = 8601 ORDER BY 1");
    ASSERT_EQ(committed(devido), (Rows{{"8801-02", 1000, 0}, {"8801/1", 0, 1}}));
    // The cash receipt, cancelled from the settled tab.
    recebimento->AdrockDateTimeEdit1->SetDate(core::Date());
    recebimento->AdrockDateTimeEdit2->SetDate(core::Date());
    recebimento->PageControl1->SetActivePage(recebimento->TabSheet2);
    recebimento->PageControl1Change();
    ASSERT_TRUE(recebimento->Q_Baixa->Locate("ESPECIE", QStringLiteral("T I T")));
    EXPECT_EQ(recebimento->Q_Baixa->RecordCount(), 1);   // the complement's settlement is undone with the complement only
    user.expectMessage(QStringLiteral("Deseja Realmente Cancelar a Baixa ?")).answer(ui::mrYes);
    gui::click(*recebimento->b_cancelar);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed(devido), (Rows{{"8801-02", 1000, 0}, {"8801/1", 250.4, 0}}));
}

// The window's lookups: a bank-collection species locks the bank to its own; an account number is
// looked up at the chosen bank only, so another bank's account is refused at generation.
TEST_F(BoletoComplementar, TheAccountIsLookedUpAtTheChosenBankOnly)
{
    substituivel();
    naJanela(&D::btnSubstituirBoleto, [&](Complementar& c) {
        gui::typeAndLeave(*c.edtContaCorrente, "55001");   // Banco do Brasil's account, not Bradesco's
        EXPECT_EQ(c.v_sequencial_conta_corrente, 0);
        EXPECT_TRUE(c.lbContaCorrente->Caption().isEmpty());
        user.expectMessage("Número da conta inválido ou não pertence ao Banco! Verifique!");
        gui::click(*c.B_Gravar);
        user.verify();
        gui::typeAndLeave(*c.edtEspecieCobranca, "1");   // "Boleto bancário" of bank 1
        EXPECT_EQ(c.edtBanco->Text(), "1");
        EXPECT_FALSE(c.edtBanco->Enabled());
        EXPECT_FALSE(c.btnBanco->Enabled());
        gui::typeAndLeave(*c.edtContaCorrente, "55001");
        EXPECT_EQ(c.v_sequencial_conta_corrente, 8101);
        EXPECT_EQ(c.lbContaCorrente->Caption(), "BB Cobrança Londrina");
    });
    EXPECT_TRUE(gerados().isEmpty());
}

} // namespace
