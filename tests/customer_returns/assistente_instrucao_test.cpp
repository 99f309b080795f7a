// The assistant's collection instruction: the instruction window in return mode on the returned
// order's open titles, the instruction preset by kind of return from the finance parameters, and
// the instruction recorded, linked to the return and its title put into key list 5.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"
#include "receivables/U_Instrucao_Titulo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

using I = TF_Instrucao_Titulo;

// The demo's own instructions (of title 8302) are left out of what is read back.
class AssistenteInstrucao : public AssistenteTest {
protected:
    void SetUp() override
    {
        AssistenteTest::SetUp();
        item(1, 50, 4.25);
    }
    // Alt+C as the keyboard sends it: to the widget that has the focus in the window.
    static void altC(A& a)
    {
        QWidget* alvo = a.Widget()->focusWidget() ? a.Widget()->focusWidget() : a.Widget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::AltModifier);
        QCoreApplication::sendEvent(alvo, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::AltModifier);
        QCoreApplication::sendEvent(alvo, &release);
    }
    // The registration, then forward from page 0.
    void registraEAvanca(A& a)
    {
        registra(a);
        gui::click(*a.SpeedButton2);
    }
};

TEST_F(AssistenteInstrucao, EndToEndAPartialReturnWithItsAbatementInstruction)
{
    const bool finalizado = executa([&](A& a) {
        registraEAvanca(a);
        ASSERT_EQ(a.PaginaAtual(), 1);
        user.onModal("TF_Instrucao_Titulo", [this](ui::TForm& f) {
            auto& i = static_cast<I&>(f);
            EXPECT_TRUE(i.devolucao);
            EXPECT_EQ(i.Q_Titulo->RecordCount(), 1);
            EXPECT_EQ(i.Q_Titulo->FieldByName("Numero")->AsString(), "7101/1");
            EXPECT_EQ(i.Edit_Instrucao->Text(), "11");
            EXPECT_EQ(i.Lb_Instrucao->Caption(), "Concessão de abatimento");
            for (ui::TControl* c : std::initializer_list<ui::TControl*>{i.ComboBox1, i.ComboBox2, i.CheckBox1,
                                                                        i.DBLookupComboBox1, i.B_Pesquisa, i.b_seleciona,
                                                                        i.B_PesquisaIncluir})
                EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
            instrui(i, "4,25");
            EXPECT_TRUE(i.Q_Titulo->IsEmpty());   // the instructed title left the list
            return ui::mrNone;
        });
        gui::click(*a.B_Instrucao);
        EXPECT_FALSE(a.SpeedButton5->Enabled());
        ASSERT_TRUE(a.SpeedButton3->Enabled());
        gui::click(*a.SpeedButton3);
    });
    EXPECT_TRUE(finalizado);
    const Rows instrucao = rows("SELECT SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
                                "COMPLEMENTO, OBSERVACAO, USUARIO - UID FROM NORIX_FIN.INSTRUCAO_TITULO "
                                "WHERE SEQUENCIAL_TITULO_RECEBER <> 8302");
    ASSERT_EQ(instrucao.size(), 1);
    EXPECT_EQ(instrucao.at(0).mid(1), (QVariantList{9101, 11, "4,25", QVariant(), 0}));
    EXPECT_EQ(rows("SELECT ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_INSTRUCAO_RECEBER FROM NORIX_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO"),
              (Rows{{ctx.IdDevolucaoPedido, instrucao.at(0).at(0)}}));
    EXPECT_EQ(rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 5"), (Rows{{9101}}));
}

TEST_F(AssistenteInstrucao, TheInstructionIsPresetByKindOfReturn)
{
    struct Caso { int tipo; int abrangencia; bool quebra; QString codigo; };
    const Caso casos[] = {{tdDevolucao, adParcial, false, "11"}, {tdDevolucao, adIntegral, false, "12"},
                          {tdDevolucao, adParcial, true, "14"}, {tdBonificacao, adParcial, false, "13"},
                          {tdClassificacao, adParcial, false, "14"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        ctx.Tipo = c.tipo;
        ctx.Abrangencia = c.abrangencia;
        ctx.QuebraPeso = c.quebra;
        executa([&](A& a) {
            registraEAvanca(a);
            QString preset;
            user.onModal("TF_Instrucao_Titulo", [&](ui::TForm& f) {
                preset = static_cast<I&>(f).Edit_Instrucao->Text();
                return ui::mrCancel;
            });
            gui::click(c.tipo == tdClassificacao ? *a.SpeedButton33 : *a.B_Instrucao);
            EXPECT_EQ(preset, c.codigo);
            if (c.tipo == tdClassificacao) {
                EXPECT_FALSE(a.SpeedButton37->Enabled());   // instruction and payable title exclude each other
            }
        });
        exec("DELETE FROM NORIX_VEN.ITEM_DEVOLUCAO_PEDIDO");
    }
    // Closing the window without recording leaves no instruction.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER <> 8302").toInt(), 0);
}

} // namespace

namespace {

using R = TF_Titulo_Receber_Novo_Detalhe;

TEST_F(AssistenteInstrucao, EndToEndABonusReturnWithItsInstructionAndANewReceivableTitle)
{
    ctx.Tipo = tdRetornoBonificacao;
    ctx.ValorDevolucao = 35.5;
    const bool finalizado = executa([&](A& a) {
        registraEAvanca(a);
        ASSERT_EQ(a.PaginaAtual(), 1);
        EXPECT_EQ(a.SpeedButton3->Caption(), "&Avançar >");
        user.onModal("TF_Instrucao_Titulo", [this](ui::TForm& f) {
            auto& i = static_cast<I&>(f);
            EXPECT_EQ(i.Edit_Instrucao->Text(), "13");
            instrui(i);
            return ui::mrNone;
        });
        gui::click(*a.B_Instrucao);
        gui::click(*a.SpeedButton3);
        ASSERT_EQ(a.PaginaAtual(), 7);
        EXPECT_FALSE(a.SpeedButton18->Enabled());
        // A title left unsaved does not let the return finish.
        user.onModal("TF_Titulo_Receber_Novo_Detalhe", [this](ui::TForm& f) {
            auto& r = static_cast<R&>(f);
            user.expectMessage("Numero do Titulo Precisa Ser Preenchido !").withType(ui::mtError);
            gui::click(*r.B_Grava);
            gui::click(*r.B_Sair);
            return ui::mrNone;
        });
        gui::click(*a.SpeedButton20);
        EXPECT_FALSE(a.SpeedButton18->Enabled());
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER >= 9200").toInt(), 0);
        user.onModal("TF_Titulo_Receber_Novo_Detalhe", [this](ui::TForm& f) {
            auto& r = static_cast<R&>(f);
            // The assistant hands over the company, the returned order's client and the value.
            EXPECT_EQ(r.DBEdit_Empresa->Text(), "1");
            EXPECT_EQ(r.DBEdit_Cliente->Text(), "100");
            EXPECT_TRUE(r.DBEdit_Cliente->ReadOnly());
            EXPECT_EQ(r.DBEdit_RazaoSocial->Text(), "Atacado Paranaense Ltda");
            EXPECT_EQ(r.DBEdit_Valor->Text(), "35,50");
            EXPECT_FALSE(r.b_parcela->Enabled());
            gui::typeAndLeave(*r.DBEdit_Numero, "BON-5001");
            user.expectMessage("Atenção! Informe a data de vencimento! ").withType(ui::mtInformation);
            gui::click(*r.B_Grava);
            gui::typeAndLeave(*r.DBDate_Vencimento, "15/01/2027");
            gui::click(*r.B_Grava);
            return ui::mrNone;
        });
        gui::click(*a.SpeedButton20);
        EXPECT_TRUE(a.titulo_devolucao);
        ASSERT_TRUE(a.SpeedButton18->Enabled());
        gui::click(*a.SpeedButton18);
    });
    EXPECT_TRUE(finalizado);
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, CODIGO_CLIENTE, VALOR, "
                   "TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') FROM NORIX_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = 'BON-5001'"),
              (Rows{{9201, 1, "BON-5001", 100, 35.5, "15/01/2027"}}));   // 9200 went to the title left unsaved
    EXPECT_EQ(rows("SELECT CODIGO_INSTRUCAO_COBRANCA FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER <> 8302"), (Rows{{13}}));
    EXPECT_EQ(rows("SELECT TIPO_DEVOLUCAO FROM NORIX_VEN.DEVOLUCAO_PEDIDO"), (Rows{{"B"}}));
}

// A classification finishes only after its instruction (or its payable title): page 9's
// "&Concluir" opens then, not before. Alt+C takes the first open button that marks C: the cancel
// while "&Concluir" is closed, "&Concluir" once it opens.
TEST_F(AssistenteInstrucao, AClassificationFinishesOnlyAfterItsInstruction)
{
    ctx.Tipo = tdClassificacao;
    const bool finalizado = executa([&](A& a) {
        registraEAvanca(a);
        ASSERT_EQ(a.PaginaAtual(), 9);
        EXPECT_FALSE(a.SpeedButton34->Enabled());
        user.expectMessageContaining("Todo processo já realizado será desfeito!").answer(ui::mrNo);
        altC(a);
        EXPECT_EQ(a.PaginaAtual(), 9);
        user.onModal("TF_Instrucao_Titulo", [this](ui::TForm& f) {
            instrui(static_cast<I&>(f));
            return ui::mrNone;
        });
        gui::click(*a.SpeedButton33);
        EXPECT_FALSE(a.SpeedButton37->Enabled());
        ASSERT_TRUE(a.SpeedButton34->Enabled());
        altC(a);
    });
    EXPECT_TRUE(finalizado);
    EXPECT_EQ(rows("SELECT D.ID_DEVOLUCAO_PEDIDO, T.CODIGO_INSTRUCAO_COBRANCA FROM NORIX_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO D, "
                   "NORIX_FIN.INSTRUCAO_TITULO T WHERE T.SEQUENCIAL_INSTRUCAO_RECEBER = D.SEQUENCIAL_INSTRUCAO_RECEBER"),
              (Rows{{ctx.IdDevolucaoPedido, 14}}));
}

// Instructions only: no return is registered, so the instruction is recorded with no link to one.
TEST_F(AssistenteInstrucao, AnInstructionWithoutARegisteredReturnLinksToNothing)
{
    ctx.Tipo = tdInstrucoes;
    const bool finalizado = executa([&](A& a) {
        ASSERT_EQ(a.PaginaAtual(), 5);
        user.onModal("TF_Instrucao_Titulo", [this](ui::TForm& f) {
            auto& i = static_cast<I&>(f);
            EXPECT_EQ(i.Edit_Instrucao->Text(), "");   // nothing preset for this kind
            gui::typeAndLeave(*i.Edit_Instrucao, "11");
            instrui(i, "1,5");
            return ui::mrNone;
        });
        gui::click(*a.SpeedButton4);
        ASSERT_TRUE(a.SpeedButton8->Enabled());
        gui::click(*a.SpeedButton8);
    });
    EXPECT_TRUE(finalizado);
    EXPECT_EQ(rows("SELECT CODIGO_INSTRUCAO_COBRANCA FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER <> 8302"), (Rows{{11}}));
    EXPECT_EQ(rows("SELECT ID_DEVOLUCAO_PEDIDO FROM NORIX_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO"), Rows());
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO").toInt(), 0);
}

} // namespace
