// The settlement of receivable titles on the demo database, through the window as a user settles:
// titles found, a type validated, settled directly through the settlement detail or into one bank
// movement through the bank window; the rows read back through another session.
#include "framework/U_PesquisaGlobal.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"
#include "tests/receivables/receivables_fixture.h"

namespace receber {
namespace {

using R = TF_Recebimento_Titulo;
using Banco = TF_Recebimento_Titulo_Banco;
using Detalhe = TF_Recebimento_Titulo_Banco_Detalhe;

class RecebimentoTest : public TituloReceberTest {
protected:
    void SetUp() override
    {
        TituloReceberTest::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal);
    }
    void TearDown() override
    {
        janela_.reset();
        core::FreeAndNil(F_PesquisaGlobal);
        TituloReceberTest::TearDown();
    }
    R& janela()
    {
        if (!janela_) {
            janela_.reset(core::Create<R>(nullptr));
            janela_->Show();
            QCoreApplication::processEvents();
        }
        return *janela_;
    }
    // Titles added by key, as the user types them.
    void adiciona(std::initializer_list<int> chaves)
    {
        for (int c : chaves)
            gui::typeAndLeave(*janela().Edit1, QString::number(c));
    }
    void tipo(int codigo) { gui::typeAndLeave(*janela().Edit3, QString::number(codigo)); }
    // Marks the listed titles in the pending grid.
    void marca(std::initializer_list<int> chaves)
    {
        db::TQuery* q = janela().Q_Titulo_Aberto;
        for (int c : chaves) {
            ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), c)) << c;
            janela().DBGrid3->SelectedRows().Toggle(q->GetBookmark(), true);
        }
    }
    QList<int> pendentes()
    {
        QList<int> out;
        db::TQuery* q = janela().Q_Titulo_Aberto;
        if (!q->Active())
            return out;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsInteger();
        std::sort(out.begin(), out.end());
        return out;
    }

    core::Owned<R> janela_;
};

// Titles due in a few days, of these values, without fine, interest or discount.
void valores(RecebimentoTest& t, std::initializer_list<std::pair<int, const char*>> titulos)
{
    for (const auto& [chave, valor] : titulos)
        t.exec(QStringLiteral("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = %1, MULTA = 0, MORA_DIARIA = 0, DESCONTO = 0, "
                              "DATA_DESCONTO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = %2")
                   .arg(QLatin1String(valor))
                   .arg(chave));
}

TEST_F(RecebimentoTest, TheSettlementTypeIsValidatedBeforeBaixarIsOffered)
{
    exec("INSERT INTO NORIX_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, RECEBER) VALUES (35, 'Outro', 'X', 1)");
    exec("INSERT INTO NORIX_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, RECEBER) VALUES (36, 'Reservada', 'D', 1)");
    exec("INSERT INTO NORIX_FIN.TIPO_BAIXA_USUARIO (CODIGO_TIPO_BAIXA, USUARIO) VALUES (36, 'OUTRO_USUARIO')");
    auto& j = janela();
    const struct {
        int codigo;
        bool baixar;
        QString mensagem;
        QString descricao;
    } casos[] = {
        {32, true, {}, QStringLiteral("Recebimento à vista")},
        {0, false, {}, {}},
        {99, false, {}, {}},                  // no such type
        {20, false, {}, {}},                  // a payables type
        {36, false, {}, {}},                  // another user's
        {31, true, {}, QStringLiteral("Recebimento bancário")},
        {35, false, QStringLiteral("Tipo de baixa inválida !\rSó serão permitidas os tipos de baixa 'Banco', "
                                   "'Cancelamento', 'Desconto Folha' e 'A Vista'."), QStringLiteral("Outro")},
    };
    for (const auto& c : casos) {
        if (!c.mensagem.isEmpty())
            user.expectMessage(c.mensagem).answer(ui::mrOk);
        tipo(c.codigo);
        EXPECT_EQ(j.b_baixar->Enabled(), c.baixar) << c.codigo;
        if (!c.descricao.isEmpty())
            EXPECT_EQ(j.Label_TipoBaixa->Caption(), c.descricao) << c.codigo;
    }
    EXPECT_EQ(user.pendingExpectations(), 0);
}

TEST_F(RecebimentoTest, KeysAndNumbersAddTitlesOnceAndRefuseSettledOnes)
{
    auto& j = janela();
    adiciona({8305, 8305, 8301});
    EXPECT_EQ(pendentes(), (QList<int>{8301, 8305}));
    user.expectMessage(QStringLiteral("Título receber inexistente nesta empresa ou já liquidado !")).answer(ui::mrOk);
    adiciona({8308});   // settled by the integration
    j.Edit1->SetText(QString());
    escolhe(*j.ComboBox1, QStringLiteral("Número Título"));
    EXPECT_FALSE(j.Q_Titulo_Aberto->Active());
    gui::typeAndLeave(*j.Edit4, QStringLiteral("MAN-8303"));
    EXPECT_EQ(pendentes(), (QList<int>{8303}));
    escolhe(*j.ComboBox1, QStringLiteral("Período"));
    j.DateEdit1->SetDate(core::TDateTime(core::Date().value + 10));
    j.DateEdit2->SetDate(core::TDateTime(core::Date().value));
    user.expectMessage(QStringLiteral("Data Inicial não pode ser maior que Data Final !")).answer(ui::mrOk);
    gui::click(*j.b_executa);
    EXPECT_FALSE(j.Q_Titulo_Aberto->Active());
    EXPECT_EQ(j.DateEdit1->Date().value, 0);
    escolhe(*j.ComboBox1, QStringLiteral("Cliente"));
    gui::typeAndLeave(*j.Edit2, QStringLiteral("110"));
    EXPECT_EQ(j.Label2->Caption(), "Mercado Central de Londrina Ltda");
    gui::click(*j.b_executa);
    EXPECT_EQ(pendentes(), (QList<int>{8301, 8303, 8305, 8307, 8310}));
    EXPECT_EQ(erros, QStringList());
}

// Overdue 8305 (475.25, fine 9.5 %, 0.48 a day, 4 days late) paid in cash: the fine goes to the
// first increase and the interest to the second, each with its account; the net is the updated
// value. The title leaves the pending list and is settled.
TEST_F(RecebimentoTest, ADirectSettlementWritesOneRowAndSettlesTheTitle)
{
    auto& j = janela();
    adiciona({8305});
    tipo(32);
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        EXPECT_TRUE(d.DBDateEdit1->Enabled());
        EXPECT_EQ(d.Lb_ValorAberto->Caption(), "475,25");
        EXPECT_EQ(d.Lb_ContaA1->Caption(), "Multas recebidas");
        EXPECT_EQ(d.DBEdit_Liquido->Text(), "522,32");
        // Without its account an increase is refused, however small.
        d.MainTable->FieldByName("CONTA_CA2")->Clear();
        user.expectMessage(QStringLiteral("Falta Conta Acréscimo 2 !")).answer(ui::mrOk);
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.Showing());
        d.MainTable->FieldByName("CONTA_CA2")->SetAsString("3.3.02");
        gui::typeAndLeave(*d.DBMemo1, QStringLiteral("Pago no caixa"));
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(pendentes(), QList<int>());
    EXPECT_EQ(committed("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, "
                        "DESCONTO1, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, OBSERVACAO, "
                        "TRUNC(DATA) - TRUNC(SYSDATE) FROM NORIX_FIN.RECEBIMENTO_FATURA"),
              (Rows{{8305, 32, 475.25, 522.32, 45.15, 1.92, 0, 8501, 8502, QVariant(), "Pago no caixa", 0}}));
    EXPECT_EQ(committed("SELECT VALOR_RECEBIDO, CODIGO_TIPO_BAIXA, USUARIO_BAIXA, TRUNC(DATA_BAIXA) - TRUNC(SYSDATE) "
                        "FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8305"),
              (Rows{{475.25, 32, "NORIX_DEMO", 0}}));
}

// With "Líquido" the gross follows the net: 95.00 with 2.00 of increase and 7.00 of discount is
// 100.00. Leaving the detail settles nothing.
TEST_F(RecebimentoTest, TheNetChosenGivesTheGrossAndLeavingSettlesNothing)
{
    valores(*this, {{8303, "300"}});
    auto& j = janela();
    adiciona({8303});
    tipo(32);
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        gui::click(*d.RadioButton2);
        EXPECT_FALSE(d.DBEdit_Bruto->Enabled());
        gui::typeAndLeave(*d.DBEdit_Liquido, QStringLiteral("95,00"));
        gui::typeAndLeave(*d.DBEdit_Acrescimo1, QStringLiteral("2,00"));
        gui::typeAndLeave(*d.DBEdit_Desconto1, QStringLiteral("7,00"));
        EXPECT_EQ(d.MainTable->FieldByName("VALOR_BRUTO")->AsFloat(), 100.0);
        user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
        gui::click(*d.B_Sair);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_FATURA"), (Rows{{0}}));
    EXPECT_EQ(pendentes(), (QList<int>{8303}));

    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        gui::click(*d.RadioButton2);
        gui::typeAndLeave(*d.DBEdit_Liquido, QStringLiteral("95,00"));
        gui::typeAndLeave(*d.DBEdit_Acrescimo1, QStringLiteral("2,00"));
        gui::typeAndLeave(*d.DBEdit_Desconto1, QStringLiteral("7,00"));
        // Nothing was due to increase or discount, so no account was proposed.
        gui::typeAndLeave(*d.DBEdit_ContaA1, QStringLiteral("3.3.01"));
        EXPECT_EQ(d.Lb_ContaA1->Caption(), "Multas recebidas");
        gui::typeAndLeave(*d.DBEdit_ContaD1, QStringLiteral("4.3.01"));
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(committed("SELECT VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, DESCONTO1 FROM NORIX_FIN.RECEBIMENTO_FATURA"),
              (Rows{{100, 95, 2, 7}}));
    // 100.00 of 300.00 received: the title stays open with 200.00.
    EXPECT_EQ(pendentes(), (QList<int>{8303}));
    EXPECT_EQ(committed("SELECT VALOR_RECEBIDO, DATA_BAIXA, NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(8303) FROM "
                        "NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8303"),
              (Rows{{100, QVariant(), 200}}));
    EXPECT_EQ(erros, QStringList());
}

TEST_F(RecebimentoTest, ForbiddenSpeciesAndMissingParametersStopTheSettlement)
{
    exec("INSERT INTO NORIX_FIN.TIPO_BAIXA_ESPECIE_COBRANCA (CODIGO_TIPO_BAIXA, ID_ESPECIE_COBRANCA) VALUES (31, 1)");
    auto& j = janela();
    adiciona({8301, 8302, 8305});
    tipo(31);
    marca({8301, 8302, 8305});   // 8302 and 8305 are boletos
    user.expectMessage(QStringLiteral("O tipo de baixa selecionado não é permitido para a espécie de cobrança do(s) título(s): "
                                      "7101/2, MAN-8302!")).answer(ui::mrOk);
    gui::click(*j.b_baixar);
    exec("DELETE FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    j.DBGrid3->SelectedRows().Clear();
    user.expectMessage(QStringLiteral("Atenção! É preciso configurar a tabela de parâmetros financeiros!")).answer(ui::mrOk);
    gui::click(*j.b_baixar);
    EXPECT_EQ(user.pendingExpectations(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"), (Rows{{0}}));
}

// Three titles of 100.00, 50.50 and 0.25 into one bank movement of 150.75 with three settlements;
// the work rows are the session's own while the window is open.
TEST_F(RecebimentoTest, SeveralTitlesIntoOneBankMovement)
{
    valores(*this, {{8301, "100"}, {8302, "50.5"}, {8303, "0.25"}});
    auto& j = janela();
    adiciona({8301, 8302, 8303});
    tipo(31);
    marca({8301, 8302});
    // The current row joins them under the key criterion.
    ASSERT_TRUE(j.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", 8303));
    user.onModal("TF_Recebimento_Titulo_Banco", [&](ui::TForm& f) {
        auto& b = static_cast<Banco&>(f);
        EXPECT_EQ(b.Label9->Caption(), "150,75");
        EXPECT_EQ(b.Edit7->Text(), "DIVERSOS");
        EXPECT_EQ(b.Edit3->Text(), "55001");
        EXPECT_EQ(b.Edit6->Text(), "1");
        EXPECT_EQ(b.Lb_NomeConta->Caption(), "BB Cobrança Londrina");
        EXPECT_EQ(j.Q_Recebimento_Titulo->RecordCount(), 3);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM WORK_RECEBIMENTO"), (Rows{{0}}));
        gui::typeAndLeave(*b.Edit7, QStringLiteral("DEP-77"));
        gui::click(*b.B_OK);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(erros, QStringList());
    const QVariant movimento = committed("SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'")
                                   .value(0)
                                   .value(0);
    ASSERT_TRUE(movimento.isValid());
    EXPECT_EQ(committed("SELECT SEQUENCIAL_CONTA_CORRENTE, VALOR, DOCUMENTO, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, "
                        "CODIGO_EMPRESA FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"),
              (Rows{{8101, 150.75, "DEP-77", 11, 1, 1}}));
    EXPECT_EQ(committed("SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, CODIGO_TIPO_BAIXA FROM NORIX_FIN.RECEBIMENTO_TITULO "
                        "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :M ORDER BY 1", {movimento}),
              (Rows{{8301, 100, 31}, {8302, 50.5, 31}, {8303, 0.25, 31}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (8301, 8302, 8303) "
                        "AND DATA_BAIXA IS NOT NULL"),
              (Rows{{3}}));
    EXPECT_EQ(pendentes(), QList<int>());
}

TEST_F(RecebimentoTest, TheBankWindowChecksItsDataAndCancellingLeavesNothing)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET GERA_DOC_SEQUENCIAL_BANCARIO = 1");
    auto& j = janela();
    adiciona({8301});
    tipo(31);
    user.onModal("TF_Recebimento_Titulo_Banco", [&](ui::TForm& f) {
        auto& b = static_cast<Banco&>(f);
        // The document is the movement number reserved when the window opened.
        EXPECT_EQ(b.Edit7->Text(), QString::number(b.seq_movimento_bancario, 'f', 0));
        user.expectMessage(QStringLiteral("Número de Conta Corrente Inválido !")).answer(ui::mrOk);
        gui::typeAndLeave(*b.Edit3, QStringLiteral("99999"));
        gui::typeAndLeave(*b.Edit3, QStringLiteral("55001"));
        b.Edit5->SetText(QString());
        user.expectMessage(QStringLiteral("Histórico Inexistente !")).answer(ui::mrOk);
        gui::leave(*b.Edit5);
        b.Edit6->SetText(QString());
        user.expectMessage(QStringLiteral("Falta Dados !")).answer(ui::mrOk);
        gui::click(*b.B_OK);
        EXPECT_TRUE(b.Showing());
        gui::click(*b.B_Cancela);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(user.pendingExpectations(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"), (Rows{{0}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_TITULO"), (Rows{{0}}));
    EXPECT_EQ(pendentes(), (QList<int>{8301}));
}

} // namespace
} // namespace receber
