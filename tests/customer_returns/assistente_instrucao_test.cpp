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

namespace {

// The instruction window in return mode as the assistant opens it, on the titles of order 5001
// (title 9101 of 950.00); `usuario` acts in it and leaves it.
class InstrucaoDevolucao : public AssistenteTest {
protected:
    void SetUp() override
    {
        AssistenteTest::SetUp();
        exec(R"(INSERT INTO NORIX_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, CAMPO_MODIFICACAO)
SELECT 16, 'Alterar espécie de cobrança', 'I' FROM DUAL
UNION ALL SELECT 17, 'Classificação com envio', NULL FROM DUAL
UNION ALL SELECT 18, 'Abatimento em outra venda com envio', NULL FROM DUAL
UNION ALL SELECT 19, 'Abatimento parcial em depósito', NULL FROM DUAL)");
        exec("UPDATE NORIX_FIN.PARAMETROS SET CLASSIFICACAO_COM_ENVIO = 17, DEVOLUCAO_OUTRA_VENDA_C_ENVIO = 18, "
             "INSTRUCAO_PARCIAL_DEPOSITO = 19, INSTRUCAO_INTEGRAL_DEPOSITO = 20 WHERE CODIGO_EMPRESA = 1");
        exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, COBRANCA_ELETRONICA) "
             "VALUES (7, 'Boleto com remessa', 'CA', 1)");
    }
    void exec(const QString& sql) { session().execute(sql); session().commit(); }
    void abre(const TDevolucaoInstrucao& dados, const QString& instrucao, const std::function<void(I&)>& usuario)
    {
        user.onModal("TF_Instrucao_Titulo", [&](ui::TForm& f) {
            usuario(static_cast<I&>(f));
            return ui::mrNone;
        });
        core::Owned<I> janela(core::Create<I>(nullptr));
        janela->devolucao = true;
        janela->dadosDevolucao = dados;
        janela->Q_Titulo->SQL.SetText(I::SqlTitulosPedido());
        janela->Q_Titulo->ParamByName("SEQUENCIAL_PEDIDO")->SetAsFloat(dados.pedido);
        janela->Q_Titulo->Open();
        janela->Edit_Instrucao->SetText(instrucao);
        janela->ShowModal();
        user.verify();
    }
    Rows instrucoes()
    {
        return rows("SELECT SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, COMPLEMENTO FROM NORIX_FIN.INSTRUCAO_TITULO "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = 9101 ORDER BY 1");
    }
};

// A species change typed in return mode sets the return's instruction for that species' way of
// collection (with or without a remittance to the bank); kinds without one keep what was typed.
TEST_F(InstrucaoDevolucao, TheSpeciesWayOfCollectionChoosesTheReturnsInstruction)
{
    struct Caso { int tipo; int abrangencia; bool quebra; int especie; QString codigo; };
    const Caso casos[] = {{tdDevolucao, adParcial, true, 7, "17"},  {tdDevolucao, adParcial, true, 1, "14"},
                          {tdDevolucao, adParcial, false, 1, "19"}, {tdDevolucao, adIntegral, false, 7, "12"},
                          {tdDevolucaoAbatimentoOutraVenda, adParcial, false, 7, "18"},
                          {tdDevolucaoAbatimentoOutraVenda, adParcial, false, 1, "15"}, {tdBonificacao, adParcial, false, 7, "16"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        TDevolucaoInstrucao d;
        d.tipo = c.tipo;
        d.abrangencia = c.abrangencia;
        d.quebraPeso = c.quebra;
        d.pedido = 5001;
        abre(d, QString(), [&](I& i) {
            gui::typeAndLeave(*i.Edit_Instrucao, "16");
            gui::typeAndLeave(*i.Edit_Especie, QString::number(c.especie));
            EXPECT_EQ(i.Edit_Instrucao->Text(), c.codigo);
            gui::click(*i.B_Sair);
        });
    }
}

// A full return: the complement is the return's value in two decimals without grouping (the open
// value when smaller); closing checks the full-return instructions against the return's discount,
// and "No" takes back only what this opening wrote, keeping the window open.
TEST_F(InstrucaoDevolucao, AFullReturnsComplementAndItsClosingCheck)
{
    TDevolucaoInstrucao d;
    d.tipo = tdDevolucao;
    d.abrangencia = adIntegral;
    d.pedido = 5001;
    d.totalDesconto2 = 1234.5;
    d.totalDesconto = 2000;
    const auto complementoProposto = [&](I& i) {
        QString proposto;
        user.onModal("TF_Instrucao_Titulo_Detalhe", [&](ui::TForm& f) {
            proposto = static_cast<TF_Instrucao_Titulo_Detalhe&>(f).DBEdit_Complemento->Text();
            return ui::mrCancel;
        });
        gui::click(*i.b_adiciona);
        EXPECT_TRUE(i.Q_Instrucao->IsEmpty());
        return proposto;
    };
    abre(d, "12", [&](I& i) {
        EXPECT_EQ(complementoProposto(i), "950");
        user.expectMessage("Valor da Instrução (R$ 0,00) não confere com o Valor Total da Devolução (R$ 2.000,00). "
                           "Deseja Continuar!")
            .answer(ui::mrYes);
        gui::click(*i.B_Sair);
    });

    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = 5000 WHERE SEQUENCIAL_TITULO_RECEBER = 9101");
    exec("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
         "COMPLEMENTO) VALUES (9000, 9101, 12, '100')");
    abre(d, "12", [&](I& i) {
        EXPECT_EQ(complementoProposto(i), "1234,50");
        user.onModal("TF_Instrucao_Titulo_Detalhe", [](ui::TForm& f) {
            gui::click(*static_cast<TF_Instrucao_Titulo_Detalhe&>(f).B_OK);
            return ui::mrNone;
        });
        gui::click(*i.b_adiciona);
        user.expectMessage("Operação confirmada !");
        gui::click(*i.b_confirmar);
        EXPECT_TRUE(i.Q_Titulo->IsEmpty());
        // The sum holds this opening's 1234,50, read by the server as a number.
        user.expectMessage("Valor da Instrução (R$ 1.334,50) não confere com o Valor Total da Devolução (R$ 2.000,00). "
                           "Deseja Continuar!")
            .withType(ui::mtInformation)
            .answer(ui::mrNo);
        gui::click(*i.B_Sair);
        user.verify();
        EXPECT_EQ(instrucoes(), (Rows{{9000, 12, "100"}}));
        EXPECT_EQ(i.Q_Titulo->RecordCount(), 1);   // the title takes an instruction again
        user.expectMessage("Valor da Instrução (R$ 100,00) não confere com o Valor Total da Devolução (R$ 2.000,00). "
                           "Deseja Continuar!")
            .answer(ui::mrYes);
        gui::click(*i.B_Sair);
    });
    EXPECT_EQ(instrucoes(), (Rows{{9000, 12, "100"}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 5").toInt(), 0);
}

} // namespace
