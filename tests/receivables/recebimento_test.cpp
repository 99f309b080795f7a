// The settlement of receivable titles on the demo database, through the window as a user settles:
// titles found, a type validated, settled directly through the settlement detail or into one bank
// movement through the bank window; the rows read back through another session.
#include "framework/U_PesquisaGlobal.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"
#include "receivables/U_Recebimento_Titulo_Cheque.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"
#include "receivables/U_Recebimento_Titulo_Conversao.h"
#include "receivables/U_RRelatorioNotaPromissoria.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "tests/support/SerialPair.h"
#include "tests/receivables/receivables_fixture.h"

namespace receber {
namespace {

using R = TF_Recebimento_Titulo;
using Banco = TF_Recebimento_Titulo_Banco;
using Detalhe = TF_Recebimento_Titulo_Banco_Detalhe;
using Cheque = TF_Recebimento_Titulo_Cheque;
using ChequeDetalhe = TF_Recebimento_Titulo_Cheque_Detalhe;

// Holds one settlement window for a test and the gestures a user makes on it. Edit1 takes a title
// key and Edit3 the settlement type, and b_baixar then opens the window of that type. That window
// is modal, so its handler must be registered with user.onModal before the click, and what it
// wrote is checked after the click returns. The fixtures further down add the cheque, conversion,
// settled-tab and two-station gestures on top of these.
class RecebimentoTest : public TituloReceberTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the search form is created on an environment that is
        // already set up.
        TituloReceberTest::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal);
    }
    void TearDown() override
    {
        // Undone in the reverse order of creation: the window goes while the search form and the
        // base fixture still stand. Resetting an owner that is already empty does nothing, so a
        // test that never called janela() ends the same way. FreeAndNil also clears the global,
        // which leaves no dangling form for the next test.
        janela_.reset();
        core::FreeAndNil(F_PesquisaGlobal);
        TituloReceberTest::TearDown();
    }
    R& janela()
    {
        // Created on first use, so a test can change rows or settings beforehand and have the
        // window open on them. After janela_.reset() the next call builds a new window with an
        // empty list; a reference taken from an earlier call is dangling by then and has to be
        // fetched again.
        if (!janela_) {
            janela_.reset(core::Create<R>(nullptr));
            janela_->Show();
            // Lets the events queued by Show() run before the caller starts typing.
            QCoreApplication::processEvents();
        }
        return *janela_;
    }
    // Titles added by key, as the user types them.
    void adiciona(std::initializer_list<int> chaves)
    {
        // Leaving the field is what adds the title, so typing one key after another builds up the
        // list instead of replacing it.
        for (int c : chaves)
            gui::typeAndLeave(*janela().Edit1, QString::number(c));
    }
    // The type is looked up when Edit3 is left, which is also when b_baixar is switched on or off
    // and when a refusal message appears.
    void tipo(int codigo) { gui::typeAndLeave(*janela().Edit3, QString::number(codigo)); }
    // Marks the listed titles in the pending grid.
    void marca(std::initializer_list<int> chaves)
    {
        // Works through the query behind the grid: Locate moves the current row and the bookmark
        // of that row is then selected. The current row therefore ends on the last key given,
        // which matters because under the key criterion the current row is settled together with
        // the marked ones.
        db::TQuery* q = janela().Q_Titulo_Aberto;
        for (int c : chaves) {
            // A failed ASSERT leaves only this helper and not the test that called it, so the key
            // is printed to tell which title was not in the list.
            ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), c)) << c;
            janela().DBGrid3->SelectedRows().Toggle(q->GetBookmark(), true);
        }
    }
    QList<int> pendentes()
    {
        // Gives the listed keys sorted by number, so a comparison does not depend on the order of
        // the list. A closed query and an open one without rows both give an empty list; a test
        // that must tell them apart asks Q_Titulo_Aberto->Active(). The walk leaves the query past
        // its last row, so a title that is to be current has to be located afterwards.
        QList<int> out;
        db::TQuery* q = janela().Q_Titulo_Aberto;
        if (!q->Active())
            return out;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsInteger();
        std::sort(out.begin(), out.end());
        return out;
    }

    // Empty until janela() is first called. The return-mode test fills it itself with a window
    // that it prepares before showing.
    core::Owned<R> janela_;
};

// Titles due in a few days, of these values, without fine, interest or discount.
void valores(RecebimentoTest& t, std::initializer_list<std::pair<int, const char*>> titulos)
{
    // Has to run before the titles are added to the list, since the list keeps the values it read.
    // With fine, interest and discount at zero the updated value equals VALOR however late the
    // title is. The value is put into the SQL as text with a decimal point, so "50.5" arrives
    // exactly as written, whereas the fields of the windows take a comma.
    for (const auto& [chave, valor] : titulos)
        t.exec(QStringLiteral("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = %1, MULTA = 0, MORA_DIARIA = 0, DESCONTO = 0, "
                              "DATA_DESCONTO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = %2")
                   .arg(QLatin1String(valor))
                   .arg(chave));
}

// "Baixar" is offered for a usable type and a list with a title to settle, whichever comes first.
TEST_F(RecebimentoTest, TheSettlementTypeIsValidatedBeforeBaixarIsOffered)
{
    // Two types that exist and are marked for receivables but must still be refused: 36 has a TIPO
    // that the window does not handle, and 37 has a usable TIPO but is reserved to another user
    // through TIPO_BAIXA_USUARIO.
    exec("INSERT INTO NORIX_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, RECEBER) VALUES (36, 'Outro', 'X', 1)");
    exec("INSERT INTO NORIX_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, RECEBER) VALUES (37, 'Reservada', 'D', 1)");
    exec("INSERT INTO NORIX_FIN.TIPO_BAIXA_USUARIO (CODIGO_TIPO_BAIXA, USUARIO) VALUES (37, 'OUTRO_USUARIO')");
    auto& j = janela();
    tipo(32);
    EXPECT_FALSE(j.b_baixar->Enabled());   // nothing listed yet
    adiciona({8301});
    EXPECT_TRUE(j.b_baixar->Enabled());
    // Typed one after another into the same window, so the button also has to go off and come back
    // on: on for 32, off for 0, 99, 20 and 37, on again for 31 and 35, off for 36. An empty
    // message means none is announced to the fixture, and an empty description means the label is
    // not compared.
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
        {37, false, {}, {}},                  // another user's
        {31, true, {}, QStringLiteral("Recebimento bancário")},
        {35, true, {}, QStringLiteral("Cheque pré-datado")},
        {36, false, QStringLiteral("Tipo de baixa inválida !\rSó serão permitidas os tipos de baixa 'Cheque Pré-Datado', "
                                   "'Banco', 'Cancelamento', 'Desconto Folha', 'Conversão' e 'A Vista'."), QStringLiteral("Outro")},
    };
    for (const auto& c : casos) {
        if (!c.mensagem.isEmpty())
            user.expectMessage(c.mensagem).answer(ui::mrOk);
        // The expected message is registered before this call because it appears while the field
        // is being left.
        tipo(c.codigo);
        EXPECT_EQ(j.b_baixar->Enabled(), c.baixar) << c.codigo;
        if (!c.descricao.isEmpty())
            EXPECT_EQ(j.Label_TipoBaixa->Caption(), c.descricao) << c.codigo;
    }
    // Type 36 left the button off. With a valid type back in place, the disabled button two lines
    // below can only come from the emptied list.
    tipo(32);
    escolhe(*j.ComboBox1, QStringLiteral("Número Título"));   // the list goes
    EXPECT_FALSE(j.b_baixar->Enabled());
    user.expectMessage(QStringLiteral("Título receber inexistente nesta empresa ou já liquidado!")).answer(ui::mrOk);
    gui::typeAndLeave(*j.Edit4, QStringLiteral("NAO-EXISTE"));
    EXPECT_TRUE(pendentes().isEmpty());
    EXPECT_FALSE(j.b_baixar->Enabled());
    gui::typeAndLeave(*j.Edit4, QStringLiteral("MAN-8303"));
    EXPECT_EQ(pendentes(), (QList<int>{8303}));
    EXPECT_TRUE(j.b_baixar->Enabled());
    // Messages are announced before they appear, so a count of zero shows that each one announced
    // above was really displayed.
    EXPECT_EQ(user.pendingExpectations(), 0);
}

TEST_F(RecebimentoTest, KeysAndNumbersAddTitlesOnceAndRefuseSettledOnes)
{
    auto& j = janela();
    // 8305 is given twice and listed once.
    adiciona({8305, 8305, 8301});
    EXPECT_EQ(pendentes(), (QList<int>{8301, 8305}));
    user.expectMessage(QStringLiteral("Título receber inexistente nesta empresa ou já liquidado !")).answer(ui::mrOk);
    adiciona({8308});   // settled by the integration
    j.Edit1->SetText(QString());
    escolhe(*j.ComboBox1, QStringLiteral("Número Título"));
    // Changing the criterion closes the query altogether. The test asks Active() here because
    // pendentes() would give the same empty list for an open query without rows.
    EXPECT_FALSE(j.Q_Titulo_Aberto->Active());
    gui::typeAndLeave(*j.Edit4, QStringLiteral("MAN-8303"));
    EXPECT_EQ(pendentes(), (QList<int>{8303}));
    escolhe(*j.ComboBox1, QStringLiteral("Período"));
    // The period starts ten days after it ends. The search is refused, the query stays closed and
    // the start date is emptied, which reads back as the value 0.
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
    // By due date.
    QList<int> ordem;
    // The query is walked directly because pendentes() sorts by key and would hide the order being
    // checked.
    for (j.Q_Titulo_Aberto->First(); !j.Q_Titulo_Aberto->Eof(); j.Q_Titulo_Aberto->Next())
        ordem << j.Q_Titulo_Aberto->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsInteger();
    EXPECT_EQ(ordem, (QList<int>{8307, 8305, 8303, 8310, 8301}));
    EXPECT_EQ(erros, QStringList());
}

// Overdue 8305 (475.25, 4 days late; under the demo's methods a fine of 9.50 and interest of 0.48 %
// a day) paid in cash: the fine goes to the first increase and the interest to the second, each
// with its account; the net is the updated value. The title leaves the pending list and is settled.
TEST_F(RecebimentoTest, ADirectSettlementWritesOneRowAndSettlesTheTitle)
{
    auto& j = janela();
    adiciona({8305});
    tipo(32);
    // The name given to onModal decides which window the handler receives, so it has to match the
    // class of the static_cast. Nothing checks that cast at run time.
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        EXPECT_TRUE(d.DBDateEdit1->Enabled());
        EXPECT_EQ(d.Lb_ValorAberto->Caption(), "475,25");
        EXPECT_EQ(d.Lb_ContaA1->Caption(), "Multas recebidas");
        // 475.25 + 9.50 + 9.12 = 493.87. The interest is 475.25 x 0.48 % x 4 days = 9.1248, kept
        // as 9.12.
        EXPECT_EQ(d.DBEdit_Liquido->Text(), "493,87");
        // Without its account an increase is refused, however small.
        d.MainTable->FieldByName("CONTA_CA2")->Clear();
        user.expectMessage(QStringLiteral("Falta Conta Acréscimo 2 !")).answer(ui::mrOk);
        gui::click(*d.B_Grava);
        // The refused save leaves the window open, so the same record can be completed and saved
        // by the second click.
        EXPECT_TRUE(d.Showing());
        // The account is entered by its code and stored by its key: 3.3.02 is read back below as
        // 8502, and the proposed account of the fine as 8501.
        d.MainTable->FieldByName("CONTA_CA2")->SetAsString("3.3.02");
        gui::typeAndLeave(*d.DBMemo1, QStringLiteral("Pago no caixa"));
        gui::click(*d.B_Grava);
        // The window has already been closed by its own button, so the handler adds no result. The
        // preview handlers further down click nothing and return mrOk instead.
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(pendentes(), QList<int>());
    // committed() reads through another session, so a row appears here only if the window
    // committed it. Dates are compared as a difference from today's, 0 meaning today. The empty
    // QVariant is a NULL: there was no discount, so no discount account was stored.
    EXPECT_EQ(committed("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, "
                        "DESCONTO1, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, OBSERVACAO, "
                        "TRUNC(DATA) - TRUNC(SYSDATE) FROM NORIX_FIN.RECEBIMENTO_FATURA"),
              (Rows{{8305, 32, 475.25, 493.87, 9.5, 9.12, 0, 8501, 8502, QVariant(), "Pago no caixa", 0}}));
    // The title records the gross 475.25 as received and not the 493.87 paid. Fine and interest do
    // not count against its value, and a gross equal to that value is what closes it.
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
        // RadioButton2 makes the net the typed figure, so the gross field is disabled and
        // calculated instead.
        gui::click(*d.RadioButton2);
        EXPECT_FALSE(d.DBEdit_Bruto->Enabled());
        gui::typeAndLeave(*d.DBEdit_Liquido, QStringLiteral("95,00"));
        gui::typeAndLeave(*d.DBEdit_Acrescimo1, QStringLiteral("2,00"));
        gui::typeAndLeave(*d.DBEdit_Desconto1, QStringLiteral("7,00"));
        // The gross is the net without the increases and with the discounts added back: 95.00 -
        // 2.00 + 7.00 = 100.00. It is read from the table because the field on screen is the
        // disabled one.
        EXPECT_EQ(d.MainTable->FieldByName("VALOR_BRUTO")->AsFloat(), 100.0);
        // Leaving with changed data asks whether to save. Answering no closes the window and drops
        // the figures, so the title must still be pending and no settlement row may exist.
        user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
        gui::click(*d.B_Sair);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_FATURA"), (Rows{{0}}));
    EXPECT_EQ(pendentes(), (QList<int>{8303}));

    // The same figures again, this time saved. Nothing of the abandoned attempt is left, so they
    // all have to be typed anew.
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        gui::click(*d.RadioButton2);
        gui::typeAndLeave(*d.DBEdit_Liquido, QStringLiteral("95,00"));
        gui::typeAndLeave(*d.DBEdit_Acrescimo1, QStringLiteral("2,00"));
        gui::typeAndLeave(*d.DBEdit_Desconto1, QStringLiteral("7,00"));
        // Nothing was due to increase or discount, so no account was proposed.
        gui::typeAndLeave(*d.DBEdit_ContaA1, QStringLiteral("3.3.01"));
        EXPECT_EQ(d.Lb_ContaA1->Caption(), "Multas recebidas");
        // An amount needs its account before it can be saved, and this goes for the discount as
        // well as for the increase.
        gui::typeAndLeave(*d.DBEdit_ContaD1, QStringLiteral("4.3.01"));
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(committed("SELECT VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, DESCONTO1 FROM NORIX_FIN.RECEBIMENTO_FATURA"),
              (Rows{{100, 95, 2, 7}}));
    // 100.00 of 300.00 received: the title stays open with 200.00.
    EXPECT_EQ(pendentes(), (QList<int>{8303}));
    // With 100 of 300 received the settlement date stays NULL, which is what keeps the title in
    // the pending list, and the database's own function gives the 200 still open.
    EXPECT_EQ(committed("SELECT VALOR_RECEBIDO, DATA_BAIXA, NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(8303) FROM "
                        "NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8303"),
              (Rows{{100, QVariant(), 200}}));
    EXPECT_EQ(erros, QStringList());
}

TEST_F(RecebimentoTest, ForbiddenSpeciesAndMissingParametersStopTheSettlement)
{
    // Forbids type 31 for collection species 1. The row goes in before the window is created, and
    // the check comes at the settlement, not when the type is typed.
    exec("INSERT INTO NORIX_FIN.TIPO_BAIXA_ESPECIE_COBRANCA (CODIGO_TIPO_BAIXA, ID_ESPECIE_COBRANCA) VALUES (31, 1)");
    auto& j = janela();
    adiciona({8301, 8302, 8305});
    tipo(31);
    marca({8301, 8302, 8305});   // 8302 and 8305 are boletos
    // The message names titles by number and not by key: 8305 appears as 7101/2 and 8302 as
    // MAN-8302. The third marked title, 8301, is of an allowed species and is not named, yet its
    // settlement stops along with the others.
    user.expectMessage(QStringLiteral("O tipo de baixa selecionado não é permitido para a espécie de cobrança do(s) título(s): "
                                      "7101/2, MAN-8302!")).answer(ui::mrOk);
    gui::click(*j.b_baixar);
    // Deleted while the window is already open, and the next click refuses, so the parameters are
    // looked up at the click and not kept from the opening.
    exec("DELETE FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    j.DBGrid3->SelectedRows().Clear();
    user.expectMessage(QStringLiteral("Atenção! É preciso configurar a tabela de parâmetros financeiros!")).answer(ui::mrOk);
    gui::click(*j.b_baixar);
    EXPECT_EQ(user.pendingExpectations(), 0);
    // ORIGEM = 'R' narrows the count to the movements made by settling receivables, of which the
    // demo database starts with none.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"), (Rows{{0}}));
}

// "Detalhes" shows the current title in the titles list's detail, where only "Sair" is left.
TEST_F(RecebimentoTest, DetalhesShowsTheTitleReadOnly)
{
    auto& j = janela();
    adiciona({8310});
    ASSERT_TRUE(j.b_detalhes->Enabled());
    user.onModal("TF_Titulo_Receber_Novo_Detalhe", [](ui::TForm& f) {
        // Nothing can be typed, and nothing looks as if it could.
        int editaveis = 0, brancos = 0;
        // Walks all the components of the form and looks at its TDBEdit fields; the dynamic_cast
        // gives null for other components and they are skipped. The conditional operator binds
        // looser than && and ||, so the whole condition on each line decides whether 0 or 1 is
        // added. Counting this way also covers fields added to the form later.
        for (int i = 0; i < f.ComponentCount(); ++i)
            if (auto* e = dynamic_cast<ui::TDBEdit*>(f.Components(i))) {
                editaveis += e->Enabled() && !e->ReadOnly() ? 1 : 0;
                brancos += e->Color() == ui::clWhite || e->Color() == ui::clWindow ? 1 : 0;
            }
        EXPECT_EQ(editaveis, 0);
        EXPECT_EQ(brancos, 0);
        // Controls are found by name here, so the test works on the plain TForm and needs no
        // declaration of the detail's class.
        EXPECT_EQ(gui::find<ui::TDBEdit>(f, "DBEdit_Desconto").Text(), "0,00");
        EXPECT_TRUE(gui::find<ui::TSpeedButton>(f, "B_Sair").Enabled());
        EXPECT_FALSE(gui::find<ui::TSpeedButton>(f, "B_Grava").Enabled());
        gui::click(gui::find<ui::TSpeedButton>(f, "B_Sair"));
        return ui::mrNone;
    });
    gui::click(*j.b_detalhes);
    EXPECT_EQ(erros, QStringList());
    // Leaving the detail asked nothing: a title that cannot be edited has no changes to save.
    EXPECT_EQ(user.messages(), QStringList());
}

// Three titles of 100.00, 50.50 and 0.25 into one bank movement of 150.75 with three settlements;
// the work rows are the session's own while the window is open.
TEST_F(RecebimentoTest, SeveralTitlesIntoOneBankMovement)
{
    // The sum is 100 + 50.50 + 0.25 = 150.75, which is the total shown in the window and the value
    // of the movement. The small third value would make a title that was left out show up in the
    // cents.
    valores(*this, {{8301, "100"}, {8302, "50.5"}, {8303, "0.25"}});
    auto& j = janela();
    adiciona({8301, 8302, 8303});
    tipo(31);
    // Two titles are marked and the third is only made current, yet the window has to count three.
    marca({8301, 8302});
    // The current row joins them under the key criterion.
    ASSERT_TRUE(j.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", 8303));
    user.onModal("TF_Recebimento_Titulo_Banco", [&](ui::TForm& f) {
        auto& b = static_cast<Banco&>(f);
        EXPECT_EQ(b.Label9->Caption(), "150,75");
        // Several titles share this movement, so the proposed document is a common word and not
        // the number of one title. It is typed over with DEP-77 below.
        EXPECT_EQ(b.Edit7->Text(), "DIVERSOS");
        EXPECT_EQ(b.Edit3->Text(), "55001");
        EXPECT_EQ(b.Edit6->Text(), "1");
        EXPECT_EQ(b.Lb_NomeConta->Caption(), "BB Cobrança Londrina");
        // The window's own query sees three work rows while the other session counts none in the
        // same table. Two stations can therefore prepare settlements at once without meeting each
        // other's rows.
        EXPECT_EQ(j.Q_Recebimento_Titulo->RecordCount(), 3);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM WORK_RECEBIMENTO"), (Rows{{0}}));
        gui::typeAndLeave(*b.Edit7, QStringLiteral("DEP-77"));
        gui::click(*b.B_OK);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(erros, QStringList());
    // The movement's key comes from a sequence, so it is read back and used to find its
    // settlements. When no movement was written the two value(0) calls give an empty variant, and
    // the assertion below ends the test there.
    const QVariant movimento = committed("SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'")
                                   .value(0)
                                   .value(0);
    ASSERT_TRUE(movimento.isValid());
    // The account was shown by its number 55001 and is stored by its key 8101.
    EXPECT_EQ(committed("SELECT SEQUENCIAL_CONTA_CORRENTE, VALOR, DOCUMENTO, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, "
                        "CODIGO_EMPRESA FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"),
              (Rows{{8101, 150.75, "DEP-77", 11, 1, 1}}));
    // The movement carries the sum, while each title gets its own settlement row with its own
    // value, all tied to that one movement.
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
    // Switches on the numbering of bank documents by the movement itself, in place of the document
    // the window would otherwise propose. It has to be set before the window opens, which is when
    // the number is reserved.
    exec("UPDATE NORIX.CONFIG_NORIX SET GERA_DOC_SEQUENCIAL_BANCARIO = 1");
    auto& j = janela();
    adiciona({8301});
    tipo(31);
    user.onModal("TF_Recebimento_Titulo_Banco", [&](ui::TForm& f) {
        auto& b = static_cast<Banco&>(f);
        // The document is the movement number reserved when the window opened.
        EXPECT_EQ(b.Edit7->Text(), QString::number(b.seq_movimento_bancario, 'f', 0));
        user.expectMessage(QStringLiteral("Número de Conta Corrente Inválido !")).answer(ui::mrOk);
        // A wrong account is reported as the field is left and the window stays usable, so the
        // right number can be typed at once. The lines below then meet only their own refusals.
        gui::typeAndLeave(*b.Edit3, QStringLiteral("99999"));
        gui::typeAndLeave(*b.Edit3, QStringLiteral("55001"));
        b.Edit5->SetText(QString());
        user.expectMessage(QStringLiteral("Histórico Inexistente !")).answer(ui::mrOk);
        // SetText changes the text without leaving the field, so the check on leaving has to be
        // run explicitly.
        gui::leave(*b.Edit5);
        // Here the field is emptied and not left, so nothing is reported until OK makes its own
        // check of the data. That check must keep the window open and write nothing.
        b.Edit6->SetText(QString());
        user.expectMessage(QStringLiteral("Falta Dados !")).answer(ui::mrOk);
        gui::click(*b.B_OK);
        EXPECT_TRUE(b.Showing());
        gui::click(*b.B_Cancela);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(user.pendingExpectations(), 0);
    // The document number had been reserved at the opening, but cancelling must leave neither a
    // movement nor a settlement row behind it.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"), (Rows{{0}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_TITULO"), (Rows{{0}}));
    EXPECT_EQ(pendentes(), (QList<int>{8301}));
}

// A cheque typed into the cheque dialog: bank, branch, account, number, a due date ahead and, when
// given, its value.
void digitaCheque(ChequeDetalhe& d, const QString& numero, const QString& valor = {})
{
    // Each field is left after typing so that its exit checks run as they would for a user. The
    // branch, account and number are passed as text, and the cheque number keeps its leading zeros
    // in the table.
    gui::typeAndLeave(*d.DBEdit_Banco, QStringLiteral("237"));
    gui::typeAndLeave(*d.DBEdit_Agencia, QStringLiteral("1234"));
    gui::typeAndLeave(*d.DBEdit_Conta, QStringLiteral("98765"));
    gui::typeAndLeave(*d.DBEdit_Cheque, numero);
    gui::typeAndLeave(*d.DBDate_VencimentoOriginal, Dia(30));
    // Without a value the amount proposed by the dialog stays, which is how the two-title test
    // saves 150,50 without typing it.
    if (!valor.isEmpty())
        gui::typeAndLeave(*d.DBEdit_Valor, valor);
}

// Works with two windows, one inside the other: the cheque window opened by b_baixar and, from its
// "Adiciona" button, the dialog of a single cheque. The handler of the inner window is registered
// while the outer one is open, so adicionaCheque is meant to be called from the function given to
// emCheque.
class ChequeTest : public RecebimentoTest {
protected:
    // The cheque window on these titles; `usuario` acts in it.
    void emCheque(std::initializer_list<int> titulos, std::function<void(Cheque&)> usuario)
    {
        auto& j = janela();
        for (int t : titulos)
            gui::typeAndLeave(*j.Edit1, QString::number(t));
        tipo(35);
        // A single title needs no mark, since the current row is what gets settled. With several,
        // each one is located and marked in turn.
        if (titulos.size() > 1)
            for (int t : titulos) {
                ASSERT_TRUE(j.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", t));
                j.DBGrid3->SelectedRows().SetCurrentRowSelected(true);
            }
        // The handler is registered ahead of the click on b_baixar below. If a Locate above fails,
        // the helper returns before either of them and the window never opens.
        user.onModal("TF_Recebimento_Titulo_Cheque", [usuario](ui::TForm& f) {
            usuario(static_cast<Cheque&>(f));
            return ui::mrNone;
        });
        gui::click(*j.b_baixar);
    }
    // A cheque added through "Adiciona"; `antes` acts in the dialog before it is saved.
    void adicionaCheque(Cheque& c, const QString& numero, const QString& valor, std::function<void(ChequeDetalhe&)> antes = {})
    {
        // `antes` runs before anything is typed, so it sees the values the dialog proposed. What
        // it changes in the fields filled by digitaCheque is typed over afterwards.
        user.onModal("TF_Recebimento_Titulo_Cheque_Detalhe", [&, numero, valor, antes](ui::TForm& f) {
            auto& d = static_cast<ChequeDetalhe&>(f);
            if (antes)
                antes(d);
            digitaCheque(d, numero, valor);
            gui::click(*d.B_Grava);
            return ui::mrNone;
        });
        gui::click(*c.b_adiciona);
    }
};

// Two titles paid by one cheque preset with their sum: two settlements, each tied to the cheque;
// no second cheque may be added.
TEST_F(ChequeTest, TwoTitlesAndOneChequeGiveTwoSettlementsAndTwoLinks)
{
    valores(*this, {{8301, "100"}, {8303, "50.5"}});
    emCheque({8301, 8303}, [&](Cheque& c) {
        EXPECT_EQ(c.Edit3->Text(), "55001");
        EXPECT_EQ(c.Lb_TotalTitulos->Caption(), "150,50");
        adicionaCheque(c, QStringLiteral("000101"), {}, [](ChequeDetalhe& d) {
            // The dialog proposes the total of the titles, 100.00 + 50.50, so that one cheque
            // covers both.
            EXPECT_EQ(d.DBEdit_Valor->Text(), "150,50");
            EXPECT_EQ(d.Lb_Cliente->Caption(), "Mercado Central de Londrina Ltda");
            EXPECT_FALSE(d.B_Configurar->Visible());
        });
        // Several titles can be paid by one cheque, or one title by several cheques, but not
        // several by several. With two titles the button goes off after the first cheque; with one
        // title, in the three-cheque test below, it stays on.
        EXPECT_FALSE(c.b_adiciona->Enabled());
        EXPECT_EQ(c.lbTotalCheque->Caption(), "150,50");
        EXPECT_EQ(janela().Q_Cheque_Pre->FieldByName("CLIENTE")->AsString(), "Mercado Central de Londrina Ltda");
        // The cheque is kept as soon as it is saved.
        EXPECT_EQ(committed("SELECT CODIGO_BANCO, CODIGO_AGENCIA, NUMERO_CONTA, NUMERO_CHEQUE, VALOR, CODIGO_CLIENTE, TIPO_PESSOA, "
                            "CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_ESPECIE_TITULO, VENCIMENTO - TRUNC(SYSDATE) "
                            "FROM NORIX_FIN.CHEQUE_PRE"),
                  (Rows{{237, "1234", "98765", "000101", 150.5, 110, "F", 1, 8101, 8501, 30}}));
        gui::click(*c.B_OK);
    });
    EXPECT_EQ(erros, QStringList());
    // The single cheque is tied to two settlement rows, and the count of 1 per title shows that
    // neither settlement is linked twice or left without a link.
    EXPECT_EQ(committed("SELECT R.SEQUENCIAL_TITULO_RECEBER, R.VALOR_LIQUIDO, R.CODIGO_TIPO_BAIXA, COUNT(L.ID_LINK_RECEBIMENTO_CHEQUE) "
                        "FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE R JOIN NORIX_FIN.LINK_RECEBIMENTO_CHEQUE L "
                        "ON L.ID_RECEBIMENTO_TITULO_CHEQUE = R.ID_RECEBIMENTO_TITULO_CHEQUE "
                        "GROUP BY R.SEQUENCIAL_TITULO_RECEBER, R.VALOR_LIQUIDO, R.CODIGO_TIPO_BAIXA ORDER BY 1"),
              (Rows{{8301, 100, 35, 1}, {8303, 50.5, 35, 1}}));
    EXPECT_EQ(pendentes(), QList<int>());
}

// A cheque cancelled on the settled tab leaves each title it paid in its cancellation history.
TEST_F(ChequeTest, ACancelledChequeIsInTheHistoryOfEachTitleItPaid)
{
    valores(*this, {{8301, "100"}, {8303, "50.5"}});
    emCheque({8301, 8303}, [&](Cheque& c) {
        adicionaCheque(c, QStringLiteral("000102"), {});
        gui::click(*c.B_OK);
    });
    auto& j = janela();
    // The settled tab is limited to today, and the settlement was made just before. The page is
    // set in code, so its change handler is called by hand to load the list.
    j.AdrockDateTimeEdit1->SetDate(core::Date());
    j.AdrockDateTimeEdit2->SetDate(core::Date());
    j.PageControl1->SetActivePage(j.TabSheet2);
    j.PageControl1Change();
    // "P R E" is how a cheque settlement appears in the species column of this tab; a bank
    // movement shows its species code and a direct settlement "T I T".
    ASSERT_TRUE(j.Q_Baixa->Locate("ESPECIE", "P R E"));
    user.expectMessage(QStringLiteral("Deseja Realmente Cancelar a Baixa ?")).answer(ui::mrYes);
    gui::click(*j.b_cancelar);
    EXPECT_EQ(erros, QStringList());
    // One cheque is cancelled and two history rows are expected, each with the part that belonged
    // to its title and not the 150.50 of the cheque. The filter on today's date keeps earlier
    // history out of the comparison.
    EXPECT_EQ(committed("SELECT ID_DOCUMENTO, VALOR FROM NORIX_FIN.HISTORICO_CANCELAMENTO_LIQUIDA WHERE TIPO = 'R' "
                        "AND DATA_CRIACAO >= TRUNC(SYSDATE) ORDER BY ID_DOCUMENTO"),
              (Rows{{8301, 100}, {8303, 50.5}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE"), (Rows{{0}}));
}

// One title paid by three cheques; the sums are compared as they show, at two decimals.
TEST_F(ChequeTest, OneTitleAndThreeChequesAddUpAtTwoDecimals)
{
    valores(*this, {{8301, "100"}});
    emCheque({8301}, [&](Cheque& c) {
        // 50.00 + 30.00 + 20.01 = 100.01 against a title of 100.00, so OK is refused over a single
        // cent and the window stays open with its three cheques.
        adicionaCheque(c, QStringLiteral("000201"), QStringLiteral("50,00"));
        EXPECT_TRUE(c.b_adiciona->Enabled());
        adicionaCheque(c, QStringLiteral("000202"), QStringLiteral("30,00"));
        adicionaCheque(c, QStringLiteral("000203"), QStringLiteral("20,01"));
        user.expectMessage(QStringLiteral("Valores do(s) Recebimento(s) e do(s) Cheque(s) não podem ser diferentes !\r"
                                          "Processamento Cancelado.")).answer(ui::mrOk);
        gui::click(*c.B_OK);
        EXPECT_TRUE(c.Showing());
        // The third cheque changed to 20.004: 100.004 shows as 100,00.
        ASSERT_TRUE(janela().Q_Cheque_Pre->Locate("NUMERO_CHEQUE", "000203"));
        user.onModal("TF_Recebimento_Titulo_Cheque_Detalhe", [](ui::TForm& f) {
            auto& d = static_cast<ChequeDetalhe&>(f);
            // Written straight into the table, because the point is a value with more decimals
            // than the field shows. The exact sum is then 100.004, which a comparison at full
            // precision would still refuse.
            d.MainTable->FieldByName("VALOR")->SetAsFloat(20.004);
            gui::click(*d.B_Grava);
            return ui::mrNone;
        });
        gui::click(*c.b_modifica_cheque);
        EXPECT_EQ(c.lbTotalCheque->Caption(), "100,00");
        gui::click(*c.B_OK);
    });
    EXPECT_EQ(erros, QStringList());
    // One settlement for the one title, with three links, one for each cheque that paid it.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE"), (Rows{{1}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.LINK_RECEBIMENTO_CHEQUE"), (Rows{{3}}));
    EXPECT_EQ(pendentes(), QList<int>());
}

TEST_F(ChequeTest, AbandoningRemovesTheChequesEntered)
{
    emCheque({8303}, [&](Cheque& c) {
        adicionaCheque(c, QStringLiteral("000301"), {});
        // Confirms that the cheque had reached the database, so the zero counted after the cancel
        // shows a deletion and not a cheque that was never saved.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.CHEQUE_PRE"), (Rows{{1}}));
        gui::click(*c.B_Cancela);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.CHEQUE_PRE"), (Rows{{0}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE"), (Rows{{0}}));
    EXPECT_EQ(pendentes(), (QList<int>{8303}));
}

// The station's CMC-7 reader: a line framed STX "<" ... ":" ETX, of groups of 8, 10 and 12 digits,
// split into bank, branch, cheque and account; a typed line must have 30 characters.
TEST_F(ChequeTest, TheReadersLineFillsTheChequeAndATypedLineNeedsThirtyCharacters)
{
    // The two ends stand in for the reader and the station's serial port: the window opens one and
    // the test writes to the other. Without a working pair there is nothing to test, so the
    // assertion stops here with the reason.
    test::SerialPair par;
    ASSERT_TRUE(par.Pronto()) << par.Erro().toStdString();
    const QString estacao = QStringLiteral("CAIXA-07");
    // The window finds its reader settings by the station's name, so this variable and the ESTACAO
    // of the row inserted below must be the same text. Both have to be in place before the window
    // opens. The variable belongs to the whole process and is removed at the end, so later tests
    // do not run as this station.
    qputenv("ClientName", estacao.toLatin1());
    exec("UPDATE NORIX.CONFIG_NORIX SET UTILIZA_LEITOR_CHEQUE = 1");
    exec(QStringLiteral(R"(INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR,
  BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR, TIPO_LEITOR)
  VALUES (1, :1, :2, 9600, 8, 1, 'Nenhum', 'Nenhum', 'S'))"),
         {estacao, par.PortaDoSistema()});
    emCheque({8303}, [&](Cheque& c) {
        user.onModal("TF_Recebimento_Titulo_Cheque_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<ChequeDetalhe&>(f);
            EXPECT_TRUE(d.ComPort1->Connected());
            EXPECT_EQ(d.ComLed1->Hint(), "Leitor Ativado");
            // While the reader is active the fields are locked, and they are filled from the line
            // that is read.
            EXPECT_TRUE(d.DBEdit_Banco->ReadOnly());
            // The framing and separators are dropped and 30 digits remain. From 23712345 come bank
            // 237 and branch 1234; from 0181234567 the fourth to ninth digits give cheque 123456;
            // from 123450987654 the sixth to eleventh give account 098765. The '<' after \x02 is
            // no hexadecimal digit, so the escape ends where it should.
            par.Envia("\x02<23712345<0181234567>123450987654:\x03");
            // The bytes arrive through the event loop some time after they are sent, so the test
            // waits for the code to be filled before it reads the other fields.
            EXPECT_TRUE(test::EsperaAte([&] { return !d.MainTable->FieldByName("CODIGO_BARRA")->IsNull(); }));
            const auto campo = [&](const char* n) { return d.MainTable->FieldByName(QLatin1String(n))->AsString(); };
            EXPECT_EQ(campo("CODIGO_BANCO"), "237");
            EXPECT_EQ(campo("CODIGO_AGENCIA"), "1234");
            EXPECT_EQ(campo("NUMERO_CHEQUE"), "123456");
            EXPECT_EQ(campo("NUMERO_CONTA"), "098765");
            EXPECT_EQ(campo("CODIGO_BARRA"), "237123450181234567123450987654");
            // Typed through the code button: 29 characters are refused.
            gui::click(*d.b_codigo_barra);
            EXPECT_FALSE(d.DBEdit_CodigoBarra->ReadOnly());
            user.expectMessage(QStringLiteral("Quantidade de caracteres inválida para o código de barras !")).answer(ui::mrOk);
            // 8, 10 and 11 digits make 29: the last group is one short, so the line is refused
            // before it is split.
            gui::typeAndLeave(*d.DBEdit_CodigoBarra, QStringLiteral("23712345018123456712345098765"));
            // Thirty digits replace the refused line and are split the same way: 34198765 gives
            // bank 341 and branch 9876, 0181111117 gives cheque 111111, and 123450112233 gives
            // account 011223. These must overwrite the fields read from the first cheque.
            gui::type(*d.DBEdit_CodigoBarra, QStringLiteral("341987650181111117123450112233"));
            gui::typeAndLeave(*d.DBDate_VencimentoOriginal, Dia(10));
            EXPECT_EQ(campo("CODIGO_BANCO"), "341");
            EXPECT_EQ(campo("NUMERO_CONTA"), "011223");
            gui::click(*d.B_Grava);
            return ui::mrNone;
        });
        gui::click(*c.b_adiciona);
        gui::click(*c.B_OK);
    });
    qunsetenv("ClientName");
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT CODIGO_BANCO, CODIGO_AGENCIA, NUMERO_CHEQUE, NUMERO_CONTA, CODIGO_BARRA FROM NORIX_FIN.CHEQUE_PRE"),
              (Rows{{341, "9876", "111111", "011223", "341987650181111117123450112233"}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.LINK_RECEBIMENTO_CHEQUE"), (Rows{{1}}));
}

// In return mode the settlement joins the caller's transaction and leaves it open: nothing is
// committed, and the caller's rollback takes the movement, its settlements and the cheques away.
TEST_F(ChequeTest, ReturnModeCommitsNothing)
{
    valores(*this, {{8301, "100"}, {8303, "50"}});
    // The window is created but not shown, so that it can be prepared as a caller in return mode
    // would: the flag, the companies, the customer criterion and customer 110 are set first. As
    // janela_ is no longer empty, janela(), and so tipo(), will use this window without building
    // or showing another.
    janela_.reset(core::Create<R>(nullptr));
    auto& j = *janela_;
    j.devolucao = true;
    j.Q_Local->SQL.SetText(j.Q_Empresa->SQL.Text());
    j.Q_Empresa->Open();
    j.Q_Local->Open();
    j.DBLookupComboBox1->SetKeyValue(1);
    j.DBLookupComboBox3->SetKeyValue(1);
    j.ComboBox1->SetItemIndex(2);
    j.ComboBox1Change(j.ComboBox1);
    j.Edit2->SetText(QStringLiteral("110"));
    {
        // This transaction belongs to the test, which stands for the caller. The windows settle
        // inside it and must neither commit nor end it.
        db::Transaction devolucao(*database);
        j.Show();
        QCoreApplication::processEvents();
        // No search button is clicked: showing the window with the criterion prepared above is
        // enough to list the customer's titles.
        ASSERT_TRUE(j.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", 8301));
        // Two kinds of settlement follow in the same transaction, a bank movement for 8301 and a
        // cheque for 8303. The cheque is the harder case, because outside return mode it is
        // committed as soon as it is saved.
        tipo(31);
        user.onModal("TF_Recebimento_Titulo_Banco", [](ui::TForm& f) {
            gui::click(*static_cast<Banco&>(f).B_OK);
            return ui::mrNone;
        });
        gui::click(*j.b_baixar);
        ASSERT_TRUE(j.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", 8303));
        tipo(35);
        user.onModal("TF_Recebimento_Titulo_Cheque", [&](ui::TForm& f) {
            auto& c = static_cast<Cheque&>(f);
            adicionaCheque(c, QStringLiteral("000401"), {});
            gui::click(*c.B_OK);
            return ui::mrNone;
        });
        gui::click(*j.b_baixar);
        EXPECT_EQ(erros, QStringList());
        EXPECT_TRUE(database->InTransaction());
        // The session that wrote the rows sees them, while the other session in the loop below
        // still sees none. Together the two checks show that the work was done and is not yet
        // committed.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_TITULO"), (Rows{{1}}));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE"), (Rows{{1}}));
        // Each entry is the text that follows the schema name, so an entry may carry its own WHERE
        // clause.
        for (const char* t : {"MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'", "RECEBIMENTO_TITULO", "CHEQUE_PRE", "RECEBIMENTO_TITULO_CHEQUE"})
            EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.") + QLatin1String(t)), (Rows{{0}})) << t;
        devolucao.Rollback();
    }
    // Read through the writing session itself, so the zero shows that the rollback undid the rows
    // and not merely that another session cannot see them.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIN.CHEQUE_PRE"), (Rows{{0}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (8301, 8303) "
                   "AND DATA_BAIXA IS NULL"), (Rows{{2}}));
}

using Conversao = TF_Recebimento_Titulo_Conversao;
using ConversaoDetalhe = TF_Recebimento_Titulo_Conversao_Detalhe;

// Drives the window that replaces titles with new ones of the same total, and from it the dialog
// of a new title. As with cheques, the dialog's handler is registered while the conversion window
// is open, so novoTitulo is called from the function given to emConversao.
class ConversaoTest : public RecebimentoTest {
protected:
    // The conversion window on these titles (the last one current); `usuario` acts in it.
    void emConversao(std::initializer_list<int> titulos, std::function<void(Conversao&)> usuario)
    {
        auto& j = janela();
        for (int t : titulos)
            gui::typeAndLeave(*j.Edit1, QString::number(t));
        tipo(38);
        // Stops here when type 38 is not offered, because the click below would then open nothing.
        ASSERT_TRUE(j.b_baixar->Enabled());
        for (int t : titulos) {
            ASSERT_TRUE(j.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", t));
            j.DBGrid3->SelectedRows().SetCurrentRowSelected(true);
        }
        user.onModal("TF_Recebimento_Titulo_Conversao", [usuario](ui::TForm& f) {
            usuario(static_cast<Conversao&>(f));
            return ui::mrNone;
        });
        gui::click(*j.b_baixar);
    }
    // A destination title through "Adiciona": the value proposed is checked, `valor` typed over it
    // when given, due in `dias`; `antes` acts before the save.
    void novoTitulo(Conversao& c, const QString& proposto, const QString& valor, int dias,
                    std::function<void(ConversaoDetalhe&)> antes = {})
    {
        user.onModal("TF_Recebimento_Titulo_Conversao_Detalhe", [=, this](ui::TForm& f) {
            auto& d = static_cast<ConversaoDetalhe&>(f);
            // The proposal is the total of the origins less the new titles already saved, so it
            // has to be compared before anything is typed over it.
            EXPECT_EQ(d.DBEdit_Valor->Text(), proposto);
            if (!valor.isEmpty())
                gui::typeAndLeave(*d.DBEdit_Valor, valor);
            // Both due dates are written into the table directly, which does not go through the
            // date field. The tests that type the date into DBDate_VencimentoOriginal enter that
            // one alone.
            d.MainTable->FieldByName("DATA_VENCIMENTO_ORIGINAL")->SetAsDateTime(core::TDateTime(core::Date().value + dias));
            d.MainTable->FieldByName("DATA_VENCIMENTO")->SetAsDateTime(core::TDateTime(core::Date().value + dias));
            // Runs after the value and the dates are in place, so it can inspect a complete record
            // or, as the refusal test does, attempt a save of its own before the one below.
            if (antes)
                antes(d);
            gui::click(*d.B_Grava);
            return ui::mrNone;
        });
        gui::click(*c.b_adiciona);
    }
};

// 300.00 and 200.00 of one customer replaced by two promissory notes: the first proposes the whole
// 500.00, the next what is left, then nothing; each new title is kept as it is saved; OK records
// the conversion, its four items, and the origins settled by it.
TEST_F(ConversaoTest, TitlesAreReplacedByNewOnesOfTheSameTotal)
{
    valores(*this, {{8301, "300"}, {8303, "200"}});
    emConversao({8301, 8303}, [&](Conversao& c) {
        EXPECT_EQ(c.Lb_Cliente->Caption(), "110 - Mercado Central de Londrina Ltda");
        EXPECT_EQ(c.Lb_TotalOrigem->Caption(), "500,00");
        // The origins add up to 500.00 and there is no new title yet, so the totals differ and OK
        // is refused with the window left open.
        user.expectMessage(QStringLiteral("Valores do(s) Recebimento(s) e do(s) Títulos(s) não podem ser diferentes !\r"
                                          "Processamento Cancelado.")).answer(ui::mrOk);
        gui::click(*c.B_OK);
        EXPECT_TRUE(c.Showing());
        // The proposal of 500.00 is lowered to 300.00, which leaves 200.00 for the next title.
        // That one is saved at its proposal, and the totals then agree.
        novoTitulo(c, QStringLiteral("500,00"), QStringLiteral("300,00"), 30, [](ConversaoDetalhe& d) {
            EXPECT_EQ(d.MainTable->FieldByName("CODIGO_ESPECIE")->AsString(), "NPR");
            EXPECT_EQ(d.Lb_Empenho->Caption(), "Empenho");
            EXPECT_EQ(d.Lb_Cliente->Caption(), "Mercado Central de Londrina Ltda");
        });
        novoTitulo(c, QStringLiteral("200,00"), {}, 60);
        EXPECT_EQ(c.Lb_TotalDestino->Caption(), "500,00");
        // Read from the other session before OK, so the new titles are already committed while the
        // conversion itself is not recorded.
        EXPECT_EQ(committed("SELECT VALOR, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_EMPENHO, NUMERO_TITULO_BANCO, "
                            "DATA_VENCIMENTO - TRUNC(SYSDATE) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER > 8700 "
                            "AND CODIGO_CLIENTE = 110 AND SEQUENCIAL_ESPECIE_TITULO = 8502 ORDER BY VALOR DESC"),
                  (Rows{{300, 110, 8502, "D", "4.2.01", ".", 30}, {200, 110, 8502, "D", "4.2.01", ".", 60}}));
        user.onModal("TF_Recebimento_Titulo_Conversao_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<ConversaoDetalhe&>(f);
            // Nothing is left to distribute, so the third proposal is zero. The dialog asks about
            // saving although the user typed nothing, since the values it filled in itself count
            // as changes. After the answer no, the list must still hold two titles.
            EXPECT_EQ(d.DBEdit_Valor->Text(), "0,00");
            user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
            gui::click(*d.B_Sair);
            return ui::mrNone;
        });
        gui::click(*c.b_adiciona);
        EXPECT_EQ(c.Q_Titulo_Destino->RecordCount(), 2);
        gui::click(*c.B_OK);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT CODIGO_CLIENTE, DATA - TRUNC(SYSDATE) FROM NORIX_FIN.CONVERSAO_TITULO_RECEBER"), (Rows{{110, 0}}));
    // The new titles are the user's, made now, manual as the origins and, with 8301 awaiting
    // approval, awaiting theirs.
    EXPECT_EQ(committed("SELECT USUARIO_CRIACAO, TRUNC(DATA_CRIACAO) - TRUNC(SYSDATE), MANUAL, SITUACAO_APROVACAO, COUNT(*) "
                        "FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502 "
                        "GROUP BY USUARIO_CRIACAO, TRUNC(DATA_CRIACAO) - TRUNC(SYSDATE), MANUAL, SITUACAO_APROVACAO"),
              (Rows{{"NORIX_DEMO", 0, 1, "P", 2}}));
    // An item names either an origin or a new title, never both in these rows, so NVL picks
    // whichever is present to fetch the value. The first two rows are the origins, 200 + 300, and
    // the two without an origin are the new titles with the same total.
    EXPECT_EQ(committed("SELECT I.SEQUENCIAL_TITULO_ORIGEM, T.VALOR FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER I "
                        "JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = NVL(I.SEQUENCIAL_TITULO_ORIGEM, "
                        "I.SEQUENCIAL_TITULO_DESTINO) ORDER BY I.SEQUENCIAL_ITEM_CONVERSAO"),
              (Rows{{8303, 200}, {8301, 300}, {QVariant(), 200}, {QVariant(), 300}}));
    // The origins are settled in full as direct settlements of type 38, with no bank movement or
    // cheque behind them.
    EXPECT_EQ(committed("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO "
                        "FROM NORIX_FIN.RECEBIMENTO_FATURA ORDER BY 1"),
              (Rows{{8301, 38, 300, 300}, {8303, 38, 200, 200}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (8301, 8303) "
                        "AND DATA_BAIXA IS NOT NULL AND CODIGO_TIPO_BAIXA = 38"),
              (Rows{{2}}));
    EXPECT_EQ(pendentes(), QList<int>());
}

// Titles of two customers are refused before the window opens; a new title needs a revenue
// account; dropping the only origin with no new title left is refused at OK; abandoning deletes
// the new titles again and settles nothing.
TEST_F(ConversaoTest, RefusalsAndAbandoningDeleteTheNewTitles)
{
    auto& j = janela();
    adiciona({8301, 8302});
    tipo(38);
    marca({8301, 8302});
    // The message stands in place of the window: no handler is registered for a conversion window,
    // and the count of pending expectations confirms that the refusal came.
    user.expectMessage(QStringLiteral("ATENÇÃO: Os titulos devem ser do mesmo cliente !")).answer(ui::mrOk);
    gui::click(*j.b_baixar);
    EXPECT_EQ(user.pendingExpectations(), 0);
    j.ComboBox1->SetItemIndex(0);
    // The index is set in code, so the change handler is called by hand. It empties the list, and
    // the next part starts without the two refused titles.
    j.ComboBox1Change(j.ComboBox1);
    emConversao({8303}, [&](Conversao& c) {
        novoTitulo(c, QStringLiteral("300,00"), {}, 30, [&](ConversaoDetalhe& d) {
            d.MainTable->FieldByName("CODIGO_EMPENHO")->SetAsString("9.9.99");
            // The save attempted here is refused and leaves the dialog open. The account is then
            // corrected, and the record is saved by the click that novoTitulo makes after this
            // function returns.
            user.expectMessage(QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou "
                                              "'Não Operacionais' !")).answer(ui::mrOk);
            gui::click(*d.B_Grava);
            EXPECT_TRUE(d.Showing());
            d.MainTable->FieldByName("CODIGO_EMPENHO")->SetAsString("4.1.01");
        });
        // The new title is committed although the conversion is not, so there is something for the
        // deletions below to remove.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502"), (Rows{{1}}));
        user.expectMessage(QStringLiteral("Deseja excluir registro?")).answer(ui::mrYes);
        gui::click(*c.b_exclui_origem);
        EXPECT_EQ(c.Lb_TotalOrigem->Caption(), "0,00");
        // With its only origin dropped the conversion has 0.00 on one side and the new title's
        // 300.00 on the other, so it is refused for the difference.
        user.expectMessage(QStringLiteral("Valores do(s) Recebimento(s) e do(s) Títulos(s) não podem ser diferentes !\r"
                                          "Processamento Cancelado.")).answer(ui::mrOk);
        gui::click(*c.B_OK);
        user.expectMessage(QStringLiteral("Deseja excluir registro?")).answer(ui::mrYes);
        gui::click(*c.b_exclui);
        // Once the new title is deleted too, both totals are 0.00 and the comparison would pass.
        // The empty conversion has to be caught by a separate check, with a message of its own.
        user.expectMessage(QStringLiteral("Dados inválidos ! Processo Cancelado.")).answer(ui::mrOk);
        gui::click(*c.B_OK);
        // One more title is saved so that the cancel below has a committed row to delete.
        novoTitulo(c, QStringLiteral("0,00"), QStringLiteral("10,00"), 30,
                   [](ConversaoDetalhe& d) { d.MainTable->FieldByName("CODIGO_EMPENHO")->SetAsString("4.1.01"); });
        EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502"), (Rows{{1}}));
        gui::click(*c.B_Cancela);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(user.pendingExpectations(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502"), (Rows{{0}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.CONVERSAO_TITULO_RECEBER"), (Rows{{0}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_FATURA"), (Rows{{0}}));
}

// A new title of a conversion and a pre-dated cheque are due some day: saved without a due date,
// each is refused with the field's message and nothing is kept.
TEST_F(ConversaoTest, ANewTitleAndAChequeAreRefusedWithoutADueDate)
{
    // Saved as it stands, refused with the field's message and kept open; then left unsaved.
    const auto gravaSemVencimento = [&](TF_DetailGrid2& d) {
        // Takes the base class that the conversion and cheque dialogs share, so one function
        // serves both. The message ends with a space, which belongs to the text.
        user.expectMessage(QStringLiteral("Atenção! Informe a data de vencimento! ")).answer(ui::mrOk);
        gui::click(*d.B_Grava);
        // The refusal has to have appeared before the next message is announced, so that the two
        // are not confused.
        user.verify();
        EXPECT_TRUE(d.Showing());
        user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
        gui::click(*d.B_Sair);
    };
    valores(*this, {{8303, "300"}, {8301, "100"}});
    emConversao({8303}, [&](Conversao& c) {
        user.onModal("TF_Recebimento_Titulo_Conversao_Detalhe", [&](ui::TForm& f) {
            gravaSemVencimento(static_cast<ConversaoDetalhe&>(f));
            return ui::mrNone;
        });
        gui::click(*c.b_adiciona);
        gui::click(*c.B_Cancela);
    });
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502"), (Rows{{0}}));
    // The cheque part starts from a new window with an empty list. The old one still has 8303 in
    // it.
    janela_.reset();
    adiciona({8301});
    tipo(35);
    user.onModal("TF_Recebimento_Titulo_Cheque", [&](ui::TForm& f) {
        auto& c = static_cast<Cheque&>(f);
        user.onModal("TF_Recebimento_Titulo_Cheque_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<ChequeDetalhe&>(f);
            // Typed out field by field because digitaCheque always enters a due date, and that is
            // the one field that must stay empty here.
            gui::typeAndLeave(*d.DBEdit_Banco, QStringLiteral("237"));
            gui::typeAndLeave(*d.DBEdit_Agencia, QStringLiteral("1234"));
            gui::typeAndLeave(*d.DBEdit_Conta, QStringLiteral("98765"));
            gui::typeAndLeave(*d.DBEdit_Cheque, QStringLiteral("000701"));
            gui::typeAndLeave(*d.DBEdit_Valor, QStringLiteral("100,00"));
            gravaSemVencimento(d);
            return ui::mrNone;
        });
        gui::click(*c.b_adiciona);
        gui::click(*c.B_Cancela);
        return ui::mrNone;
    });
    gui::click(*janela().b_baixar);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.CHEQUE_PRE"), (Rows{{0}}));
}

// The note of a new title from "Imprime": its own paper, the value, the due date and the amount in
// words filled with " *" to the end of their lines, and the titles it stands for (one empty line
// with the caption when none). The due date is 30 days from today, whose words may or may not
// wrap onto the second line (the wrap itself is the next test's).
TEST_F(ConversaoTest, ThePromissoryNoteOfANewTitle)
{
    static const char* const meses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                                        "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
    // Taken from the same clock as the due date that novoTitulo writes, so the month in words
    // follows from today's date and the test holds on any day.
    const QDate vencimento = core::Date().date().addDays(30);
    valores(*this, {{8303, "1234.56"}});
    emConversao({8303}, [&](Conversao& c) {
        novoTitulo(c, QStringLiteral("1.234,56"), {}, 30);
        bool visto = false;
        user.onModal("TF_Preview", [&](ui::TForm& f) {
            rpt::TReport* r = static_cast<TF_Preview&>(f).ppViewer1->Report();
            // The preview may or may not have prepared its pages by the time the handler runs, so
            // they are prepared here only when there are none.
            const rpt::TPreparedReport& pages = r->Pages().empty() ? r->Prepare() : r->Pages();
            EXPECT_EQ(pages.size(), 1u);
            EXPECT_NEAR(pages[0].size.width(), rpt::mm(210.08), 0.01);
            EXPECT_NEAR(pages[0].size.height(), rpt::mm(137.58), 0.01);
            const QStringList textos = pages[0].Texts();
            EXPECT_TRUE(textos.contains(QStringLiteral("R$1.234,56"))) << textos.join(u'|').toStdString();
            const auto texto = [&](const char* nome) {
                // An item missing from the page gives an empty text, so the comparisons below fail
                // with a message instead of following a null pointer.
                const rpt::TPageItem* i = pages[0].Find(QLatin1String(nome));
                return i ? i->text : QString();
            };
            EXPECT_TRUE(texto("QRLabel_Valor1").startsWith(
                QStringLiteral("mil, duzentos e trinta e quatro reais e cinquenta e seis centavos * *")));
            // The amount in words fits on the first line, so the second holds nothing but the
            // fill.
            EXPECT_TRUE(texto("QRLabel_Valor2").startsWith(QStringLiteral("* * *")));
            // Read as a user reads the two lines: the words, then the fill.
            QString data = texto("QRLabel_Vencimento1") + u' ' + texto("QRLabel_Vencimento2");
            // Dropping the asterisks and collapsing the spaces makes the text the same whether the
            // date breaks after one word or another. The year is checked only as far as "dois
            // mil", since the rest depends on today's date.
            data.remove(u'*');
            EXPECT_TRUE(data.simplified().contains(QStringLiteral("dia(s) do mês de %1 do ano de dois mil")
                                                       .arg(QString::fromUtf8(meses[vencimento.month() - 1]))))
                << data.toStdString();
            EXPECT_TRUE(texto("QRLabel_Vencimento2").endsWith(u'*'));
            // The caption has to be printed once even though this note stands for no titles.
            EXPECT_EQ(textos.count(QStringLiteral("Nota Promissória referente ao(s) Título(s) :")), 1);
            visto = true;
            return ui::mrOk;
        });
        gui::click(*c.B_Imprime);
        // The checks above live inside the handler. If the preview never opened they would not run
        // at all and the test would pass on nothing, so the flag proves that they ran.
        EXPECT_TRUE(visto);
        gui::click(*c.B_Cancela);
    });
    EXPECT_EQ(erros, QStringList());
}

// The note's due date in words continues on the second line when it is long; the titles it stands
// for print a line each, the caption on the first only.
TEST_F(ConversaoTest, TheNoteWrapsTheDateAndListsTheTitlesItStandsFor)
{
    // A fixed date with long words, so the wrap happens on whatever day the test runs.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = TO_DATE('28/09/2027', 'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_RECEBER = 8304");
    // Two receipts, of 8301 with a gross of 1,200 and a net of 1,190 and of 8303 with 300 for
    // both, are linked to note 8304 by the rows that follow. They are the titles the note has to
    // list.
    exec("INSERT INTO NORIX_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, "
         "VALOR_BRUTO, VALOR_LIQUIDO, DATA) VALUES (1, 1, 8301, 1200, 1190, SYSDATE)");
    exec("INSERT INTO NORIX_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, "
         "VALOR_BRUTO, VALOR_LIQUIDO, DATA) VALUES (2, 1, 8303, 300, 300, SYSDATE)");
    exec("INSERT INTO NORIX_FIN.LINK_RECEBIMENTO_NOTA (ID_LINK_RECEBIMENTO_NOTA, SEQUENCIAL_TITULO_RECEBER, ID_RECEBIMENTO_TITULO) "
         "VALUES (1, 8304, 1)");
    exec("INSERT INTO NORIX_FIN.LINK_RECEBIMENTO_NOTA (ID_LINK_RECEBIMENTO_NOTA, SEQUENCIAL_TITULO_RECEBER, ID_RECEBIMENTO_TITULO) "
         "VALUES (2, 8304, 2)");
    // The report takes its titles from list 0, which outlives a single report. It is cleared first
    // so that keys left by earlier use do not add notes.
    U_NORIX::LimpaClausulaIn(0);
    U_NORIX::InsereClausulaIn(0, 8304);
    core::Owned<TF_RRelatorioNotaPromissoria> nota(core::Create<TF_RRelatorioNotaPromissoria>(nullptr));
    nota->Q_Relatorio->Open();
    const rpt::TPreparedReport& pages = nota->Prepare();
    ASSERT_EQ(pages.size(), 1u);
    const QString linha1 = pages[0].Find(QStringLiteral("QRLabel_Vencimento1"))->text;
    const QString linha2 = pages[0].Find(QStringLiteral("QRLabel_Vencimento2"))->text;
    const QString inteiro = QStringLiteral("vinte e oito dia(s) do mês de Setembro do ano de dois mil e vinte e sete");
    // The two lines are joined and their spaces collapsed, and only as many characters as the
    // expected sentence has are compared, because the fill follows it.
    EXPECT_EQ(QString(linha1 + u' ' + linha2).simplified().left(inteiro.size()), inteiro) << linha1.toStdString() << " / "
                                                                                          << linha2.toStdString();
    const QStringList textos = pages[0].Texts();
    EXPECT_EQ(textos.count(QStringLiteral("Nota Promissória referente ao(s) Título(s) :")), 1);
    // The numbers and the gross and net values of both receipts must appear on the page. For 8303
    // gross and net are the same 300,00.
    for (const char* t : {"MAN-8301", "1.200,00", "1.190,00", "MAN-8303", "300,00"})
        EXPECT_TRUE(textos.contains(QLatin1String(t))) << t;
    EXPECT_TRUE(textos.contains(QStringLiteral("R$5.000,00")));
    // With no key the report still makes its page.
    U_NORIX::LimpaClausulaIn(0);
    // The query is closed and opened again so that it runs with the emptied list instead of
    // keeping the rows already read.
    nota->Q_Relatorio->Close();
    nota->Q_Relatorio->Open();
    EXPECT_EQ(nota->Prepare().size(), 1u);
}

// Settles titles through the windows and then works on the settled tab, where whole movements are
// cancelled or single titles taken out. The usual order is noBanco() and then liquidados(),
// because the tab is loaded when it is entered.
class LiquidadosTest : public RecebimentoTest {
protected:
    // These titles settled into one bank movement through the bank window.
    void noBanco(std::initializer_list<int> titulos)
    {
        // Keys that are already listed may be given again, as they are not added twice. All the
        // titles are marked, and the bank window is confirmed with the data it proposes.
        auto& j = janela();
        for (int t : titulos)
            gui::typeAndLeave(*j.Edit1, QString::number(t));
        tipo(31);
        for (int t : titulos) {
            ASSERT_TRUE(j.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", t));
            j.DBGrid3->SelectedRows().SetCurrentRowSelected(true);
        }
        user.onModal("TF_Recebimento_Titulo_Banco", [](ui::TForm& f) {
            gui::click(*static_cast<Banco&>(f).B_OK);
            return ui::mrNone;
        });
        gui::click(*j.b_baixar);
    }
    // The settled tab on today's movements of every type.
    void liquidados()
    {
        auto& j = janela();
        j.AdrockDateTimeEdit1->SetDate(core::Date());
        j.AdrockDateTimeEdit2->SetDate(core::Date());
        j.PageControl1->SetActivePage(j.TabSheet2);
        // Setting the page in code does not load it, so the change handler is called by hand.
        j.PageControl1Change();
    }
    QStringList movimentos()
    {
        QStringList out;
        // Gives species and value as the grid shows them, for example "1 150,50". The walk moves
        // through the whole query, so a test with more than one movement locates the one it wants
        // before acting on it.
        db::TQuery* q = janela().Q_Baixa;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("ESPECIE")->AsString() + u' ' + q->FieldByName("VALOR")->DisplayText();
        return out;
    }
    QList<int> detalhe()
    {
        QList<int> out;
        // Reads whatever query the detail's data source is connected to at the moment, so the same
        // helper serves bank movements and conversions.
        db::TDataSet* q = janela().DS_Detalhe_Baixa->DataSet();
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsInteger();
        return out;
    }
};

// A bank movement of 100.00 and 50.50: one title taken out lowers the movement to what is left
// and opens that title; the last one out removes the movement. Then a direct settlement cancelled
// whole opens its title again.
TEST_F(LiquidadosTest, TitlesTakenOutOfABankMovementAndAMovementCancelled)
{
    valores(*this, {{8301, "100"}, {8303, "50.5"}, {8310, "99.9"}});
    noBanco({8301, 8303});
    auto& j = janela();
    liquidados();
    EXPECT_EQ(movimentos(), (QStringList{"1 150,50"}));
    EXPECT_EQ(j.Lb_ValorTotal->Caption(), "150,50");
    EXPECT_EQ(j.Lb_Quantidade->Caption(), "1");
    EXPECT_EQ(detalhe(), (QList<int>{8301, 8303}));
    EXPECT_TRUE(j.b_cancelar->Enabled());
    EXPECT_TRUE(j.SpeedButton2->Enabled());
    EXPECT_FALSE(j.B_Imprime->Visible());
    // The button takes out the current title of the current movement, so the title is located
    // right before the click. No question is announced, unlike for the cancelling of a whole
    // movement.
    ASSERT_TRUE(j.Q_Recebimento->Locate("SEQUENCIAL_TITULO_RECEBER", 8303));
    gui::click(*j.SpeedButton2);
    EXPECT_EQ(movimentos(), (QStringList{"1 100,00"}));
    EXPECT_EQ(detalhe(), (QList<int>{8301}));
    // 150.50 - 50.50 leaves 100.00. Value and settlement row have to go together, or the movement
    // would no longer equal what it settles.
    EXPECT_EQ(committed("SELECT M.VALOR, COUNT(R.ID_RECEBIMENTO_TITULO) FROM NORIX_FIN.MOVIMENTO_BANCARIO M "
                        "JOIN NORIX_FIN.RECEBIMENTO_TITULO R ON R.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO "
                        "WHERE M.ORIGEM = 'R' GROUP BY M.VALOR"),
              (Rows{{100, 1}}));
    // Amount, date and type are all NULL again and not zero, as on a title that was never settled.
    EXPECT_EQ(committed("SELECT VALOR_RECEBIDO, DATA_BAIXA, CODIGO_TIPO_BAIXA FROM NORIX_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 8303"),
              (Rows{{QVariant(), QVariant(), QVariant()}}));
    // Only 8301 is left and it is the current one. With it gone the movement would stand at zero,
    // so it is removed and the cancel button has nothing to act on.
    gui::click(*j.SpeedButton2);
    EXPECT_EQ(movimentos(), QStringList());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"), (Rows{{0}}));
    EXPECT_FALSE(j.b_cancelar->Enabled());

    j.PageControl1->SetActivePage(j.TabSheet1);
    j.PageControl1Change();
    // Empties the pending list, which was read before the titles were settled and taken out, and
    // only then is 8310 added.
    j.ComboBox1Change(j.ComboBox1);
    gui::typeAndLeave(*j.Edit1, QStringLiteral("8310"));
    tipo(32);
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [](ui::TForm& f) {
        gui::click(*static_cast<Detalhe&>(f).B_Grava);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    liquidados();
    gui::click(*j.SpeedButton1);
    EXPECT_EQ(movimentos(), (QStringList{"T I T 99,90"}));
    // A direct settlement has a single title, so there is nothing to take out of it; it can only
    // be cancelled whole.
    EXPECT_FALSE(j.SpeedButton2->Enabled());
    user.expectMessage(QStringLiteral("Deseja Realmente Cancelar a Baixa ?")).answer(ui::mrYes);
    gui::click(*j.b_cancelar);
    EXPECT_EQ(movimentos(), QStringList());
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_FATURA"), (Rows{{0}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (8301, 8303, 8310) "
                        "AND DATA_BAIXA IS NULL"),
              (Rows{{3}}));
    // Each title taken out or cancelled is in its cancellation history with what it had received.
    EXPECT_EQ(committed("SELECT ID_DOCUMENTO, VALOR, USUARIO, CASE WHEN DATA = TRUNC(SYSDATE) THEN 1 ELSE 0 END "
                        "FROM NORIX_FIN.HISTORICO_CANCELAMENTO_LIQUIDA WHERE TIPO = 'R' AND DATA_CRIACAO >= TRUNC(SYSDATE) "
                        "ORDER BY ID_HISTORICO_CANCELAMENTO_LIQ"),
              (Rows{{8303, 50.5, "NORIX_DEMO", 1}, {8301, 100, "NORIX_DEMO", 1}, {8310, 99.9, "NORIX_DEMO", 1}}));
}

// A conversion lists its origin titles, offers its notes, and cancelled takes back its items, the
// origins' settlements and the new titles; without the right to cancel nothing is offered.
TEST_F(LiquidadosTest, AConversionIsReprintedAndCancelled)
{
    // The conversion is the simplest possible, one origin of 200.00 and one new title saved at the
    // proposed value, so the totals agree with nothing but the due dates entered.
    valores(*this, {{8303, "200"}});
    auto& j = janela();
    gui::typeAndLeave(*j.Edit1, QStringLiteral("8303"));
    tipo(38);
    user.onModal("TF_Recebimento_Titulo_Conversao", [&](ui::TForm& f) {
        auto& c = static_cast<Conversao&>(f);
        user.onModal("TF_Recebimento_Titulo_Conversao_Detalhe", [](ui::TForm& f) {
            auto& d = static_cast<ConversaoDetalhe&>(f);
            d.MainTable->FieldByName("DATA_VENCIMENTO_ORIGINAL")->SetAsDateTime(core::TDateTime(core::Date().value + 30));
            d.MainTable->FieldByName("DATA_VENCIMENTO")->SetAsDateTime(core::TDateTime(core::Date().value + 30));
            gui::click(*d.B_Grava);
            return ui::mrNone;
        });
        gui::click(*c.b_adiciona);
        gui::click(*c.B_OK);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    liquidados();
    EXPECT_EQ(movimentos(), (QStringList{"CONV. 200,00"}));
    // The detail lists the origin and not the new title, although the conversion has an item for
    // both.
    EXPECT_EQ(detalhe(), (QList<int>{8303}));
    // The print button shows for a conversion, which has notes to print, and was hidden for the
    // bank movement in the test before.
    EXPECT_TRUE(j.B_Imprime->Visible());
    EXPECT_FALSE(j.SpeedButton2->Enabled());
    QStringList notas;
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        rpt::TReport* r = static_cast<TF_Preview&>(f).ppViewer1->Report();
        // Collects the texts of all the pages, preparing them first if the preview has not done
        // so.
        for (const rpt::TPreparedPage& p : r->Pages().empty() ? r->Prepare() : r->Pages())
            notas << p.Texts();
        return ui::mrOk;
    });
    gui::click(*j.B_Imprime);
    EXPECT_TRUE(notas.contains(QStringLiteral("R$200,00"))) << notas.join(u'|').toStdString();
    user.expectMessage(QStringLiteral("Deseja Realmente Cancelar a Baixa ?")).answer(ui::mrYes);
    gui::click(*j.b_cancelar);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(movimentos(), QStringList());
    // The origin's settlement sits in RECEBIMENTO_FATURA, so all three tables have to be empty for
    // the conversion to be fully undone. The new title and the origin's date are checked after
    // them.
    for (const char* t : {"CONVERSAO_TITULO_RECEBER", "ITEM_CONVERSAO_RECEBER", "RECEBIMENTO_FATURA"})
        EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.") + QLatin1String(t)), (Rows{{0}})) << t;
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502"), (Rows{{0}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8303 AND DATA_BAIXA IS NULL"),
              (Rows{{1}}));
    EXPECT_EQ(committed("SELECT ID_DOCUMENTO, VALOR FROM NORIX_FIN.HISTORICO_CANCELAMENTO_LIQUIDA WHERE TIPO = 'R' "
                        "AND DATA_CRIACAO >= TRUNC(SYSDATE)"),
              (Rows{{8303, 200}}));
}

// A user without the right to cancel sees the movements but may cancel nothing.
TEST_F(LiquidadosTest, WithoutTheRightNothingIsCancelled)
{
    // Taken away before the window is created. The right covers cancelling only: the same user
    // still settles 8301 just below.
    exec("UPDATE NORIX_RH.FUNCIONARIO SET CANCELAR_LIQUIDACAO = 0");
    valores(*this, {{8301, "100"}});
    noBanco({8301});
    liquidados();
    EXPECT_EQ(movimentos(), (QStringList{"1 100,00"}));
    EXPECT_FALSE(janela().b_cancelar->Enabled());
    EXPECT_FALSE(janela().SpeedButton2->Enabled());
}

// The title's settlement history and totals: each way of settling gives its row, a settlement
// awaiting approval is listed beside the approved ones, a title settled only by its own date
// shows that; a foreign title also shows the quotation and its currency's panel.
TEST_F(LiquidadosTest, TheDetailShowsEachSettlementAndItsTotals)
{
    valores(*this, {{8301, "100"}, {8303, "300"}});
    noBanco({8301});
    // Inserted directly so that the test can fix the details the history shows: a gross of 100
    // with 2 of increase gives a net of 102, the origin LTP is shown as "Pagar", and the next
    // statement ties the row to transaction 701.
    exec("INSERT INTO NORIX_FIN.RECEBIMENTO_FATURA (ID_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, "
         "VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, DESCONTO1, USUARIO, ORIGEM_LANCAMENTO) "
         "VALUES (901, 8303, 32, TRUNC(SYSDATE), 100, 102, 2, 0, 'NORIX_DEMO', 'LTP')");
    exec("INSERT INTO NORIX_FIN.TRANSACAO_RECEBER_PAGAR (ID_TRANSACAO_RECEBER_PAGAR, ID_TRANSACAO_LIQUIDACAO, ID_RECEBIMENTO_FATURA) "
         "VALUES (1, 701, 901)");
    exec("INSERT INTO NORIX_FIN.TRANSACAO_TIPO_BAIXA (ID_TRANSACAO_LIQUIDACAO, CODIGO_TIPO_BAIXA) VALUES (701, 32)");
    // A receipt of 50 still awaiting approval. This row names no transaction itself, yet 701 is
    // expected for it: the rows above connect 701 with settlement type 32, which is the type used
    // here.
    exec("INSERT INTO NORIX_GER.RECEBIMENTO_FATURA_WF (ID_RECEBIMENTO_FATURA_WF, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, "
         "VALOR_BRUTO, VALOR_LIQUIDO, USUARIO, SITUACAO) VALUES (1, 8303, 32, TRUNC(SYSDATE) + 1, 50, 50, 'NORIX_DEMO', 'P')");
    // Sets the settled date on the title alone, without any settlement row behind it. The history
    // then has to make a line from the title itself, shown with species BAI.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE), VALOR_RECEBIDO = 2000, CODIGO_TIPO_BAIXA = 34 "
         "WHERE SEQUENCIAL_TITULO_RECEBER = 8307");
    const auto historico = [&](D& d) {
        QStringList out;
        // Each row becomes one text with its columns joined by a bar. An empty column shows as two
        // bars together, such as the missing transaction of a bank settlement.
        for (d.Q_Baixa->First(); !d.Q_Baixa->Eof(); d.Q_Baixa->Next()) {
            QStringList linha;
            for (const char* c : {"ESPECIE", "DOCUMENTO", "SITUACAO", "ID_TRANSACAO_LIQUIDACAO", "VALOR", "VALOR_LIQUIDO",
                                  "DESCRICAO_ORIGEM_LANCAMENTO"})
                linha << d.Q_Baixa->FieldByName(QLatin1String(c))->DisplayText();
            out << linha.join(u'|');
        }
        return out;
    };
    const struct {
        int titulo;
        QStringList linhas;
        QString liquidado;
    } casos[] = {
        {8301, {QStringLiteral("1|MAN-8301|Aprovação||100,00|100,00|Receber")}, QStringLiteral("100,00")},
        {8303, {QStringLiteral("FAT|MAN-8303|Aprovação|701|100,00|102,00|Pagar"),
          QStringLiteral("FAT|MAN-8303|Aguardando Aprovação|701|50,00|50,00|Receber")},
         QStringLiteral("102,00")},
        {8307, {QStringLiteral("BAI|CTR-8307|Aprovação||2.000,00|2.000,00|Receber")}, QStringLiteral("0,00")},
    };
    for (const auto& c : casos)
        altera(c.titulo, [&](D& d) {
            EXPECT_TRUE(d.TabSheet2->TabVisible());
            EXPECT_EQ(historico(d), c.linhas) << c.titulo;
            // The total is the net of the approved settlements: 8303 shows 102,00 and leaves out
            // the 50,00 awaiting approval, and 8307 shows 0,00 because its line has no settlement
            // row.
            EXPECT_EQ(d.DBText_LiquidadoN->Text(), c.liquidado) << c.titulo;
            EXPECT_EQ(d.Lb_MoedaNacional->Caption(), "Moeda Nacional (R$) ");
            EXPECT_FALSE(d.Panel_Estrangeira->Visible());
            // Alone, the national panel takes the full width of 608. It shrinks to 409 below, when
            // the foreign panel has to fit beside it.
            EXPECT_EQ(d.Panel_Nacional->Width(), 608);
            saiSemGravar(d);
        });
    // 8308 is in dollars: the quotation and its own panel show beside the national one.
    altera(8308, [&](D& d) {
        EXPECT_TRUE(d.Panel_Estrangeira->Visible());
        EXPECT_TRUE(d.Panel_CotacaoResumo->Visible());
        EXPECT_EQ(d.Panel_Nacional->Width(), 409);
        EXPECT_EQ(d.Lb_MoedaEstrangeira->Caption(), d.MainTable->FieldByName("CIFRA")->AsString());
        // The company counts in two foreign currencies: their columns show and "Em Aberto" goes below them.
        EXPECT_TRUE(d.Lb_LiquidadoE1->Visible());
        EXPECT_EQ(d.Lb_LiquidadoE1->Caption(), "Liquidado (US$) ");
        EXPECT_EQ(d.DBText_EmAberto->Top(), 78);
        EXPECT_EQ(d.Panel_Nacional->Height(), 93);
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

// The title's conversions: its origin titles and the new ones of the last.
TEST_F(LiquidadosTest, TheDetailListsTheConversionsOfTheTitle)
{
    // Builds a finished conversion from its three rows: one header and two items, with 8301 as the
    // origin and 8310 as the title that replaced it.
    exec("INSERT INTO NORIX_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, CODIGO_CLIENTE) VALUES (1, SYSDATE, 110)");
    exec("INSERT INTO NORIX_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM) "
         "VALUES (1, 1, 8301)");
    exec("INSERT INTO NORIX_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_DESTINO) "
         "VALUES (2, 1, 8310)");
    altera(8310, [&](D& d) {
        ASSERT_TRUE(d.TabConversao->TabVisible());
        d.PageControl1->SetActivePage(d.TabConversao);
        d.PageControl1Change(d.PageControl1);
        // Opened from the new title, the tab still has to find the origin, by going from the
        // title's item to its conversion and from there to the other items.
        EXPECT_EQ(d.Q_Origem->RecordCount(), 1);
        EXPECT_EQ(d.Q_Origem->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsInteger(), 8301);
        EXPECT_EQ(d.Q_Destino->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsInteger(), 8310);
        saiSemGravar(d);
    });
    // A title in no conversion shows the tab with nothing in it.
    altera(8303, [&](D& d) {
        ASSERT_TRUE(d.TabConversao->TabVisible());
        d.PageControl1->SetActivePage(d.TabConversao);
        d.PageControl1Change(d.PageControl1);
        EXPECT_TRUE(d.Q_Origem->IsEmpty());
        EXPECT_TRUE(d.Q_Destino->IsEmpty());
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

// On the demo database, as a user: a title settled by bank shows on its history tab; the
// movement cancelled on the settled tab, the title is open again with no history.
TEST_F(LiquidadosTest, SettledByBankSeenOnTheHistoryTabCancelledAndOpenAgain)
{
    // The demo's own value is kept here, so 8301 is settled for 1.200,00.
    noBanco({8301});
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301 "
                        "AND DATA_BAIXA IS NOT NULL"),
              (Rows{{1}}));
    altera(8301, [&](D& d) {
        ASSERT_EQ(d.Q_Baixa->RecordCount(), 1);
        EXPECT_EQ(d.Q_Baixa->FieldByName("DOCUMENTO")->AsString(), "MAN-8301");
        EXPECT_EQ(d.Q_Baixa->FieldByName("VALOR_LIQUIDO")->DisplayText(), "1.200,00");
        saiSemGravar(d);
    });
    liquidados();
    EXPECT_EQ(movimentos(), (QStringList{"1 1.200,00"}));
    user.expectMessage(QStringLiteral("Deseja Realmente Cancelar a Baixa ?")).answer(ui::mrYes);
    gui::click(*janela().b_cancelar);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT VALOR_RECEBIDO, DATA_BAIXA, CODIGO_TIPO_BAIXA FROM NORIX_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 8301"),
              (Rows{{QVariant(), QVariant(), QVariant()}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.RECEBIMENTO_TITULO"), (Rows{{0}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"), (Rows{{0}}));
    // The cancelled settlement is on the title's cancellation tab.
    altera(8301, [&](D& d) {
        EXPECT_EQ(d.Q_Baixa->RecordCount(), 0);
        ASSERT_TRUE(d.TabSheet9->TabVisible());
        d.PageControl1->SetActivePage(d.TabSheet9);
        d.PageControl1Change(d.PageControl1);
        // The settlement is gone from the history and is found instead on this tab, with the user,
        // today's date and the full value that was reversed.
        db::TQuery* h = d.Q_HistCancelamentoBaixa;
        ASSERT_EQ(h->RecordCount(), 1);
        EXPECT_EQ(h->FieldByName("USUARIO")->AsString(), "NORIX_DEMO");
        EXPECT_EQ(h->FieldByName("DATA")->AsDateTime().value, core::Date().value);
        EXPECT_EQ(h->FieldByName("VALOR")->DisplayText(), "1.200,00");
        saiSemGravar(d);
    });
    janela().PageControl1->SetActivePage(janela().TabSheet1);
    janela().PageControl1Change();
    // The key list is emptied before 8301 is typed, so its presence shows that the title was
    // accepted as open again and is not left over from the first settlement.
    janela().ComboBox1Change(janela().ComboBox1);
    gui::typeAndLeave(*janela().Edit1, QStringLiteral("8301"));
    EXPECT_EQ(pendentes(), (QList<int>{8301}));
}

// The accounts of a title settled by bank changed from the settled tab: its values stay as they
// were and only the accounts reach the settlement row.
TEST_F(LiquidadosTest, TheAccountsOfASettledTitleAreChanged)
{
    // 8305 is overdue, so its settlement has both a fine and interest and therefore two accounts
    // that can be changed. The assertion after it fixes the starting point, fine on 8501 and
    // interest on 8502.
    noBanco({8305});
    ASSERT_EQ(committed("SELECT CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, VALOR_LIQUIDO FROM NORIX_FIN.RECEBIMENTO_TITULO"),
              (Rows{{8501, 8502, 493.87}}));
    auto& j = janela();
    liquidados();
    ASSERT_TRUE(j.b_modifica->Enabled());
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        // This is the window used for a direct settlement, opened here on a row already written,
        // so the amounts are read-only and the accounts stay open.
        EXPECT_TRUE(d.DBEdit_Bruto->ReadOnly());
        EXPECT_TRUE(d.DBEdit_Liquido->ReadOnly());
        EXPECT_TRUE(d.DBEdit_Acrescimo1->ReadOnly());
        EXPECT_EQ(d.Lb_ContaA1->Caption(), "Multas recebidas");
        // The two accounts are swapped, so a change that reached just one of them, or none, would
        // show in the row below while the amounts stay at 9.5 and 9.12.
        gui::typeAndLeave(*d.DBEdit_ContaA1, QStringLiteral("3.3.02"));
        gui::typeAndLeave(*d.DBEdit_ContaA2, QStringLiteral("3.3.01"));
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*j.b_modifica);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, ACRESCIMO1, ACRESCIMO2, VALOR_LIQUIDO FROM NORIX_FIN.RECEBIMENTO_TITULO"),
              (Rows{{8502, 8501, 9.5, 9.12, 493.87}}));
    // The next settlement works on the work table again.
    j.PageControl1->SetActivePage(j.TabSheet1);
    j.PageControl1Change();
    // The change of accounts pointed the detail window at a row already settled. A direct
    // settlement made from the same main window afterwards must write a new row of its own for
    // 8303.
    valores(*this, {{8303, "10"}});
    gui::typeAndLeave(*j.Edit1, QStringLiteral("8303"));
    tipo(32);
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [](ui::TForm& f) {
        gui::click(*static_cast<Detalhe&>(f).B_Grava);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    EXPECT_EQ(committed("SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO FROM NORIX_FIN.RECEBIMENTO_FATURA"), (Rows{{8303, 10}}));
}

// A new title in dollars: leaving its value takes the day's rate for the exchange figures and shows
// the quotation and the dollar panel beside the national one.
TEST_F(LiquidadosTest, ANewForeignTitleTakesTheDaysRate)
{
    novo([&](D& d) {
        d.MainTable->FieldByName("CODIGO_INDICE")->SetAsInteger(2);
        // Leaving the value is what brings the rate in: 100.00 at 5.45 gives 545.00 open in the
        // national currency. The index was set directly in the table, so nothing would be
        // recalculated before this.
        gui::typeAndLeave(*d.DBEdit_Valor, QStringLiteral("100,00"));
        EXPECT_DOUBLE_EQ(d.MainTable->FieldByName("COTACAO_HOJE")->AsFloat(), 5.45);
        EXPECT_DOUBLE_EQ(d.MainTable->FieldByName("VALOR_CAMBIO")->AsFloat(), 5.45);
        EXPECT_DOUBLE_EQ(d.MainTable->FieldByName("VALOR_ABERTO")->AsFloat(), 545);
        EXPECT_TRUE(d.Panel_Estrangeira->Visible());
        // The currency symbol is read from the table of indices, so the test does not depend on
        // how the demo data writes it.
        EXPECT_EQ(d.Lb_MoedaEstrangeira->Caption(),
                  committed("SELECT CIFRA FROM NORIX_FIN.INDICE WHERE CODIGO_INDICE = 2").value(0).value(0).toString());
        EXPECT_EQ(d.Q_Cotacao->FieldByName("VALOR_LIQUIDADO_CONVERSAO")->AsFloat(), 0);
        // Back to the national currency, the foreign panel must go again once the value is left.
        d.MainTable->FieldByName("CODIGO_INDICE")->SetAsInteger(1);
        gui::typeAndLeave(*d.DBEdit_Valor, QStringLiteral("90,00"));
        EXPECT_FALSE(d.Panel_Estrangeira->Visible());
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

// Taken out of a bank movement, a title owes again only what that movement paid: 8303 (300.00),
// 100.00 received in cash and 200.00 in a movement with 8301, owes 200.00 once taken out.
TEST_F(LiquidadosTest, ATitleTakenOutOfAMovementKeepsItsOtherReceipts)
{
    valores(*this, {{8301, "100"}, {8303, "300"}});
    auto& j = janela();
    adiciona({8303});
    tipo(32);
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        // Lowers the proposed 300.00 to 100.00, so 200.00 stays open and 8303 remains in the list
        // for the bank movement.
        gui::typeAndLeave(*d.DBEdit_Bruto, QStringLiteral("100,00"));
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    // 8301 is listed here and its key is typed again inside noBanco, which adds nothing. The bank
    // settlement of 8303 then takes the remaining 200.00 and not its full value.
    adiciona({8301});
    noBanco({8301, 8303});
    ASSERT_EQ(committed("SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO FROM NORIX_FIN.RECEBIMENTO_TITULO ORDER BY 1"),
              (Rows{{8301, 100}, {8303, 200}}));
    liquidados();
    // Two settlements are listed this time, the cash one and the bank one, so the bank movement is
    // located by its number before its titles are touched.
    ASSERT_TRUE(j.Q_Baixa->Locate("MOVIMENTO_BANCARIO", committed("SELECT MAX(SEQUENCIAL_MOVIMENTO_BANCARIO) FROM "
                                                                  "NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'")
                                                            .value(0)
                                                            .value(0)));
    ASSERT_TRUE(j.Q_Recebimento->Locate("SEQUENCIAL_TITULO_RECEBER", 8303));
    gui::click(*j.SpeedButton2);
    EXPECT_EQ(erros, QStringList());
    // The 100.00 received in cash survives: the received amount goes back from 300 to 100, not to
    // NULL, and 200 are open again.
    EXPECT_EQ(committed("SELECT VALOR_RECEBIDO, DATA_BAIXA, NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(8303) FROM "
                        "NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8303"),
              (Rows{{100, QVariant(), 200}}));
    // The movement falls from 300.00 to 100.00 and keeps the row of 8301, which stays settled.
    EXPECT_EQ(committed("SELECT M.VALOR, COUNT(*) FROM NORIX_FIN.MOVIMENTO_BANCARIO M JOIN NORIX_FIN.RECEBIMENTO_TITULO R "
                        "ON R.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO GROUP BY M.VALOR"),
              (Rows{{100, 1}}));
    EXPECT_EQ(committed("SELECT VALOR_RECEBIDO, NVL2(DATA_BAIXA, 1, 0) FROM NORIX_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 8301"),
              (Rows{{100, 1}}));
}

// No settlement row is left without its title.
Rows orfaos(RecebimentoTest& t)
{
    // Counts over the view that gathers the settlements of all kinds, so a receipt whose title had
    // been deleted along with a conversion would be found whichever table holds it.
    return t.committed("SELECT COUNT(*) FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER L WHERE NOT EXISTS "
                       "(SELECT 1 FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = L.SEQUENCIAL_TITULO_RECEBER)");
}

// 8310 (99.90) converted into two new titles of 50.00 and 49.90; 20.00 of the first is received.
// Cancelling the conversion then is refused by name and changes nothing: the new titles, that
// receipt and the origin's settlement stay. Once the receipt is cancelled, the conversion is too,
// and 8310 owes its 99.90 again.
TEST_F(LiquidadosTest, AConversionWhoseNewTitleWasPaidIsNotCancelled)
{
    valores(*this, {{8310, "99.9"}});
    auto& j = janela();
    adiciona({8310});
    tipo(38);
    user.onModal("TF_Recebimento_Titulo_Conversao", [&](ui::TForm& f) {
        auto& c = static_cast<Conversao&>(f);
        // The first pass types 50,00. The second has an empty value and keeps what the dialog
        // proposes, the remaining 49.90.
        for (const QString& valor : {QStringLiteral("50,00"), QString()}) {
            user.onModal("TF_Recebimento_Titulo_Conversao_Detalhe", [valor](ui::TForm& f) {
                auto& d = static_cast<ConversaoDetalhe&>(f);
                if (!valor.isEmpty())
                    gui::typeAndLeave(*d.DBEdit_Valor, valor);
                gui::typeAndLeave(*d.DBDate_VencimentoOriginal, Dia(30));
                gui::click(*d.B_Grava);
                return ui::mrNone;
            });
            gui::click(*c.b_adiciona);
        }
        gui::click(*c.B_OK);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    // Keys and numbers of the new titles are generated, so they are read back. Sorting by value
    // puts the 50.00 title first, and the code below relies on it being novos[0].
    const Rows novos = committed("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, VALOR FROM NORIX_FIN.TITULO_RECEBER "
                                 "WHERE SEQUENCIAL_ESPECIE_TITULO = 8502 ORDER BY VALOR DESC");
    ASSERT_EQ(novos.size(), 2);
    ASSERT_EQ(novos[0][2].toDouble(), 50);
    adiciona({novos[0][0].toInt()});
    tipo(32);
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        gui::typeAndLeave(*d.DBEdit_Bruto, QStringLiteral("20,00"));
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*j.b_baixar);
    // One row per receipt, with what its title shows as received, settled and open. The same query
    // runs before the refused cancel, after it and at the end, so any change in either title would
    // show.
    const QString recebidos = QStringLiteral(
        "SELECT L.SEQUENCIAL_TITULO_RECEBER, L.VALOR_BRUTO, NVL(T.VALOR_RECEBIDO, 0), NVL2(T.DATA_BAIXA, 1, 0), "
        "NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER L "
        "JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = L.SEQUENCIAL_TITULO_RECEBER ORDER BY 1");
    const Rows antes = committed(recebidos);
    // 8310 is received in full and closed, with nothing open. The new title has 20 of its 50
    // received, is not closed and still owes 30.
    ASSERT_EQ(antes, (Rows{{8310, 99.9, 99.9, 1, 0}, {novos[0][0], 20, 20, 0, 30}}));
    liquidados();
    ASSERT_TRUE(j.Q_Baixa->Locate("ESPECIE", QStringLiteral("CONV.")));
    user.expectMessage(QStringLiteral("Deseja Realmente Cancelar a Baixa ?")).answer(ui::mrYes);
    gui::click(*j.b_cancelar);
    // This refusal arrives as an error collected in erros, not as an announced message. It names
    // the new title and the reason, a receipt, and the list is cleared so that the later check for
    // no errors counts from here.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("não pode ser cancelada: o(s) título(s) gerado(s) %1 (recebimento)")
                                      .arg(novos[0][1].toString())))
        << erros[0].toStdString();
    erros.clear();
    EXPECT_EQ(committed(recebidos), antes);
    // The three items are one origin and two new titles, all still there.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER"), (Rows{{3}}));
    EXPECT_EQ(committed("SELECT COUNT(*), SUM(VALOR) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502"),
              (Rows{{2, 99.9}}));
    EXPECT_EQ(orfaos(*this), (Rows{{0}}));

    // The receipt of the new title first, then the conversion.
    gui::click(*j.SpeedButton1);
    // The receipt stands in the way, so it is cancelled first. The conversion is then located
    // anew, because the list has changed in between.
    ASSERT_TRUE(j.Q_Baixa->Locate("ESPECIE", QStringLiteral("T I T")));
    user.expectMessage(QStringLiteral("Deseja Realmente Cancelar a Baixa ?")).answer(ui::mrYes);
    gui::click(*j.b_cancelar);
    ASSERT_TRUE(j.Q_Baixa->Locate("ESPECIE", QStringLiteral("CONV.")));
    user.expectMessage(QStringLiteral("Deseja Realmente Cancelar a Baixa ?")).answer(ui::mrYes);
    gui::click(*j.b_cancelar);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed(recebidos), Rows());
    EXPECT_EQ(committed("SELECT NVL2(DATA_BAIXA, 1, 0), NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(8310) FROM NORIX_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 8310"),
              (Rows{{0, 99.9}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502"), (Rows{{0}}));
    EXPECT_EQ(orfaos(*this), (Rows{{0}}));
}

// The fine and the daily interest, each stored by its method through the title window (1,000.00,
// the collection species' rates 2 and 2), are proposed by the settlement ten days after the due
// date as that window meant them, whichever the methods: a fine of 20.00 and 200.00 of interest.
TEST_F(RecebimentoTest, FineAndInterestAreProposedAsTheTitleWindowStoredThem)
{
    exec("UPDATE NORIX_FIN.ESPECIE_COBRANCA SET PERCENTUAL_MORA_DIARIA = 2, MULTA = 2 WHERE ID_ESPECIE_COBRANCA = 1");
    // The same method stores different things for the two charges. For interest METODO_C keeps the
    // rate 2 and METODO_A the daily amount 20; for the fine METODO_C keeps the amount 20 and
    // METODO_A the rate 2. All four combinations have to lead to the same proposal.
    const struct {
        const char* mora;
        const char* multa;
        double moraGravada, multaGravada;
    } casos[] = {{"METODO_C", "METODO_C", 2, 20}, {"METODO_A", "METODO_A", 20, 2}, {"METODO_C", "METODO_A", 2, 2},
                 {"METODO_A", "METODO_C", 20, 20}};
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.mora) + " / " + c.multa);
        // Both clocks go back to the present, since the previous case left them days ahead. The
        // new title's due date is counted from today.
        core::setClockForTesting(QDateTime());
        session().setClockOffsetDays(0);
        exec("UPDATE NORIX.CONFIG_NORIX SET CALCULO_MORA = :MORA, CALCULO_MULTA = :MULTA",
             {QString::fromLatin1(c.mora), QString::fromLatin1(c.multa)});
        // A number of its own for each case, so that the query below finds exactly the title saved
        // in this round.
        const QString numero = QStringLiteral("JM-%1").arg(++n);
        novo([&](D& d) {
            gui::typeAndLeave(*d.DBEdit_Numero, numero);
            gui::typeAndLeave(*d.DBEdit_Cliente, QStringLiteral("110"));
            gui::typeAndLeave(*d.DBEdit_Empenho, QStringLiteral("4.2.01"));
            gui::typeAndLeave(*d.DBEdit_EspecieCobranca, QStringLiteral("1"));
            gui::typeAndLeave(*d.DBDate_VencimentoOriginal, Dia(5));
            gui::typeAndLeave(*d.DBEdit_Valor, QStringLiteral("1000"));
            gui::click(*d.B_Grava);
        });
        const Rows gravado = committed("SELECT SEQUENCIAL_TITULO_RECEBER, MORA_DIARIA, MULTA, DATA_VENCIMENTO - TRUNC(SYSDATE) "
                                       "FROM NORIX_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = :N",
                                       {numero});
        ASSERT_EQ(gravado.size(), 1) << erros.join(u'|').toStdString();
        EXPECT_EQ(gravado[0][1].toDouble(), c.moraGravada);
        EXPECT_EQ(gravado[0][2].toDouble(), c.multaGravada);
        // Ten days past the due date, at both the workstation and the server.
        const int dias = gravado[0][3].toInt() + 10;
        // Window and database each have a date of their own, and the lateness would differ between
        // them if just one were moved.
        core::setClockForTesting(QDateTime::currentDateTime().addDays(dias));
        session().setClockOffsetDays(dias);
        // The list needs a new window here, opened after the settings and the date have changed.
        janela_.reset();
        adiciona({gravado[0][0].toInt()});
        const auto t = [&](const char* coluna) { return janela().Q_Titulo_Aberto->FieldByName(QLatin1String(coluna))->AsFloat(); };
        EXPECT_EQ(t("VALOR_MULTA"), 20);
        EXPECT_EQ(t("VALOR_MORA"), 200);
        // 1,000.00 with a fine of 2 % = 20.00 and interest of 20.00 a day for 10 days = 200.00
        // gives 1,220.00.
        EXPECT_EQ(t("VALOR_ATUALIZADO"), 1220);
        tipo(32);
        user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [](ui::TForm& f) {
            auto& d = static_cast<Detalhe&>(f);
            EXPECT_EQ(d.DBEdit_Acrescimo1->Text(), "20,00");
            EXPECT_EQ(d.DBEdit_Acrescimo2->Text(), "200,00");
            EXPECT_EQ(d.DBEdit_Liquido->Text(), "1.220,00");
            // Left without saving, so the title of this case stays unsettled and nothing was typed
            // that would raise the question about changes.
            gui::click(*d.B_Sair);
            return ui::mrNone;
        });
        gui::click(*janela().b_baixar);
    }
    EXPECT_EQ(erros, QStringList());
}

// The titles list's "Valor Cancelado" is what a cancellation wrote off, never what a cheque paid.
TEST_F(ChequeTest, TheCancelledValueIsWhatACancellationWroteOff)
{
    valores(*this, {{8303, "50.5"}, {8310, "99.9"}});
    emCheque({8303}, [&](Cheque& c) {
        adicionaCheque(c, QStringLiteral("000301"), QStringLiteral("50,50"));
        gui::click(*c.B_OK);
    });
    adiciona({8310});
    // Type 34 writes the title off through the same detail window as a cash receipt, so the type
    // alone tells a cancellation from money received.
    tipo(34);
    user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [](ui::TForm& f) {
        gui::click(*static_cast<Detalhe&>(f).B_Grava);
        return ui::mrNone;
    });
    gui::click(*janela().b_baixar);
    // Both titles have to be settled before the list is read. Otherwise the 0,00 of 8303 could
    // simply mean that nothing had happened to it.
    ASSERT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (8303, 8310) "
                        "AND DATA_BAIXA IS NOT NULL"),
              (Rows{{2}}));
    listaTudo();
    QMap<int, QString> cancelado;
    for (db::TQuery* q = lista().MainTable; const int t : {8303, 8310}) {
        ASSERT_TRUE(q->Locate(QStringLiteral("CHAVE"), t));
        cancelado[t] = q->FieldByName(QStringLiteral("VALOR_CANCELADO"))->DisplayText();
    }
    EXPECT_EQ(cancelado, (QMap<int, QString>{{8303, QStringLiteral("0,00")}, {8310, QStringLiteral("99,90")}}));
}

// Two workstations on one database file. While station A has a title in one of its settlement
// windows, station B settles it in cash; A's confirmation then finds it settled and writes nothing.
class DuasEstacoesTest : public ConversaoTest {
protected:
    // Chosen in the constructor because GoogleTest runs it before SetUp, where the base fixture
    // prepares the database. A file is what lets a second station open the same data.
    DuasEstacoesTest() { emArquivo(); }
    // At its own settlement window, station B settles `chave` in cash, whole.
    void outraEstacaoRecebe(int chave)
    {
        // Called from inside a modal handler of station A, so A's window stays open while B works.
        // B has a settlement window of its own, separate from janela_, and it is destroyed before
        // control returns to A.
        outraEstacao([&] {
            core::Owned<R> b(core::Create<R>(nullptr));
            b->Show();
            QCoreApplication::processEvents();
            gui::typeAndLeave(*b->Edit1, QString::number(chave));
            gui::typeAndLeave(*b->Edit3, QStringLiteral("32"));
            user.onModal("TF_Recebimento_Titulo_Banco_Detalhe", [](ui::TForm& f) {
                gui::click(*static_cast<Detalhe&>(f).B_Grava);
                return ui::mrNone;
            });
            gui::click(*b->b_baixar);
        });
    }
    static QString liquidadoPorOutro(const QString& numero)
    {
        return QStringLiteral("Título %1 já foi liquidado por outro usuário!\rNada foi gravado; a lista de títulos pendentes "
                              "foi atualizada.")
            .arg(numero);
    }
    // What reached the database of a title settled once, by B's cash settlement of its value,
    // and of nothing that A began.
    void liquidadoUmaVez(int chave, double valor)
    {
        // Exactly one settlement row, of type 32, is allowed. The title's own columns are compared
        // with it, so a second receipt would show in the row count or in the amount received.
        EXPECT_EQ(committed("SELECT CODIGO_TIPO_BAIXA, VALOR_BRUTO FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER "
                            "WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                            {chave}),
                  (Rows{{32, valor}}));
        EXPECT_EQ(committed("SELECT VALOR_RECEBIDO, CODIGO_TIPO_BAIXA, NVL2(DATA_BAIXA, 1, 0) FROM NORIX_FIN.TITULO_RECEBER "
                            "WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                            {chave}),
                  (Rows{{valor, 32, 1}}));
        // Covers whatever A could have left behind with any of its windows: a movement, cheques, a
        // conversion or its new titles. The last entry is limited by species because
        // TITULO_RECEBER also holds the demo's titles.
        for (const char* t : {"MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'", "RECEBIMENTO_TITULO", "CHEQUE_PRE", "RECEBIMENTO_TITULO_CHEQUE",
                              "CONVERSAO_TITULO_RECEBER", "ITEM_CONVERSAO_RECEBER", "TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502"})
            EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.") + QLatin1String(t)), (Rows{{0}})) << t;
        EXPECT_FALSE(pendentes().contains(chave));
    }
};

TEST_F(DuasEstacoesTest, EachSettlementKindFindsTheTitleSettledByTheOtherStation)
{
    valores(*this, {{8301, "100"}, {8303, "300"}, {8306, "250"}, {8310, "99.9"}});
    // One row per kind of settlement. `prepara` does what A has done in its window before B
    // settles, and `confirma` is the click that A makes too late.
    struct Caso {
        const char* nome;
        int titulo;
        const char* numero;
        double valor;
        int tipo;
        const char* janela;
        std::function<void(ui::TForm&)> prepara, confirma;
    };
    const auto nada = [](ui::TForm&) {};
    const Caso casos[] = {
        {"direct", 8303, "MAN-8303", 300, 32, "TF_Recebimento_Titulo_Banco_Detalhe", nada,
         [](ui::TForm& f) { gui::click(*static_cast<Detalhe&>(f).B_Grava); }},
        {"bank", 8301, "MAN-8301", 100, 31, "TF_Recebimento_Titulo_Banco", nada,
         [](ui::TForm& f) { gui::click(*static_cast<Banco&>(f).B_OK); }},
        {"cheque", 8306, "RES-8306", 250, 35, "TF_Recebimento_Titulo_Cheque",
         [this](ui::TForm& f) {
             user.onModal("TF_Recebimento_Titulo_Cheque_Detalhe", [](ui::TForm& f) {
                 auto& d = static_cast<ChequeDetalhe&>(f);
                 digitaCheque(d, QStringLiteral("000601"), QStringLiteral("250,00"));
                 gui::click(*d.B_Grava);
                 return ui::mrNone;
             });
             gui::click(*static_cast<Cheque&>(f).b_adiciona);
             // The cheque is committed before B settles, so A's refusal has to remove it as well.
             // liquidadoUmaVez() checks that it is gone.
             ASSERT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.CHEQUE_PRE"), (Rows{{1}}));
         },
         [](ui::TForm& f) { gui::click(*static_cast<Cheque&>(f).B_OK); }},
        {"conversion", 8310, "MAN-8310", 99.9, 38, "TF_Recebimento_Titulo_Conversao",
         [this](ui::TForm& f) {
             user.onModal("TF_Recebimento_Titulo_Conversao_Detalhe", [](ui::TForm& f) {
                 auto& d = static_cast<ConversaoDetalhe&>(f);
                 gui::typeAndLeave(*d.DBDate_VencimentoOriginal, Dia(30));
                 gui::click(*d.B_Grava);
                 return ui::mrNone;
             });
             gui::click(*static_cast<Conversao&>(f).b_adiciona);
             // The same holds for the conversion: its new title is already in the database and
             // must disappear when the confirmation is refused.
             ASSERT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_ESPECIE_TITULO = 8502"), (Rows{{1}}));
         },
         [](ui::TForm& f) { gui::click(*static_cast<Conversao&>(f).B_OK); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets a new window, so neither the list nor the work of the previous case
        // reaches it.
        janela_.reset();
        adiciona({c.titulo});
        tipo(c.tipo);
        user.onModal(c.janela, [&](ui::TForm& f) {
            c.prepara(f);
            // The order makes the case: A's window is open and ready, B settles and commits, and
            // only then does A confirm. The title was open when A's window appeared, so the check
            // has to be made again at the confirmation.
            outraEstacaoRecebe(c.titulo);
            user.expectMessage(liquidadoPorOutro(QLatin1String(c.numero))).answer(ui::mrOk);
            c.confirma(f);
            return ui::mrNone;
        });
        gui::click(*janela().b_baixar);
        EXPECT_EQ(user.pendingExpectations(), 0);
        EXPECT_EQ(erros, QStringList());
        liquidadoUmaVez(c.titulo, c.valor);
    }
    // However a second receipt of a settled title comes, the database refuses it.
    try {
        // Goes past the windows altogether: a second receipt is inserted by a block that then asks
        // the package to update the title. The rule therefore holds in the database too, for
        // programs that do not make the windows' check.
        session().execute(QStringLiteral(R"(BEGIN
  INSERT INTO NORIX_FIN.RECEBIMENTO_FATURA (ID_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA,
    VALOR_BRUTO, VALOR_LIQUIDO, USUARIO) VALUES (NORIX_FIN.SQ_RECEBIMENTO_FATURA.NEXTVAL, 8303, 32, SYSDATE, 300, 300, USER);
  NORIX_FIN.PKG_TITULO_RECEBER.ATUALIZA_LIQUIDACAO(8303);
END;)"));
        ADD_FAILURE() << "a second receipt was accepted";
    } catch (const server::OracleError& e) {
        // Codes from 20000 to 20999 are the ones Oracle leaves to application errors, so 20010 is
        // a refusal raised on purpose and not a constraint that happened to fail.
        EXPECT_EQ(e.code(), 20010) << e.text().toStdString();
    }
    // Ends the transaction of the refused block, and the title must then still have B's receipt
    // alone.
    session().rollback();
    liquidadoUmaVez(8303, 300);
}

// A list read before the other station settled offers titles no longer open: "Baixar" refuses
// such a title by name before any settlement window opens, among others or alone.
TEST_F(DuasEstacoesTest, AStaleListOffersNothingToSettle)
{
    valores(*this, {{8301, "100"}, {8303, "300"}, {8306, "250"}});
    adiciona({8301, 8303, 8306});
    // A's list was read before this and still shows 8306 as open.
    outraEstacaoRecebe(8306);
    tipo(31);
    marca({8301, 8306});
    user.expectMessage(liquidadoPorOutro(QStringLiteral("RES-8306"))).answer(ui::mrOk);
    gui::click(*janela().b_baixar);
    // One settled title stops the whole settlement, so 8301, marked along with it, is not settled
    // either. The refusal has also refreshed the list, from which 8306 is now gone.
    EXPECT_EQ(pendentes(), (QList<int>{8301, 8303}));
    outraEstacaoRecebe(8303);
    // 8303 is still listed at A because B settled it after that refresh. This time it is the only
    // title to settle and is taken as the current row.
    ASSERT_TRUE(janela().Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", 8303));
    tipo(32);
    user.expectMessage(liquidadoPorOutro(QStringLiteral("MAN-8303"))).answer(ui::mrOk);
    gui::click(*janela().b_baixar);
    EXPECT_EQ(user.pendingExpectations(), 0);
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(pendentes(), (QList<int>{8301}));
    liquidadoUmaVez(8303, 300);
    liquidadoUmaVez(8306, 250);
    EXPECT_EQ(committed("SELECT VALOR_RECEBIDO, DATA_BAIXA FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301"),
              (Rows{{QVariant(), QVariant()}}));
}

// Both stations at the confirmation at once: while B's confirming transaction holds the title,
// A's is refused and writes nothing; once B let it go, A settles it.
TEST_F(DuasEstacoesTest, AConfirmationWaitsForTheOtherStationsAndIsRefusedMeanwhile)
{
    valores(*this, {{8301, "100"}});
    adiciona({8301});
    tipo(31);
    user.onModal("TF_Recebimento_Titulo_Banco", [&](ui::TForm& f) {
        // Holds the row lock that a confirming station would hold, without settling anything. A
        // does not queue behind it but gets a message of its own, different from the one for a
        // title already settled.
        outraSessao().execute(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER "
                                             "WHERE SEQUENCIAL_TITULO_RECEBER = 8301 FOR UPDATE"));
        user.expectMessage(QStringLiteral("Título(s) em liquidação por outro usuário neste momento! Nada foi gravado; tente "
                                          "novamente.")).answer(ui::mrOk);
        gui::click(*static_cast<Banco&>(f).B_OK);
        return ui::mrNone;
    });
    gui::click(*janela().b_baixar);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'"), (Rows{{0}}));
    // Releases the lock with the title unchanged, so A's second attempt succeeds from the same
    // window and list.
    outraSessao().rollback();
    ASSERT_TRUE(janela().Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", 8301));
    user.onModal("TF_Recebimento_Titulo_Banco", [&](ui::TForm& f) {
        gui::click(*static_cast<Banco&>(f).B_OK);
        return ui::mrNone;
    });
    gui::click(*janela().b_baixar);
    EXPECT_EQ(erros, QStringList());
    // One receipt and one movement of 100 in all: the refused attempt left nothing that the second
    // could double.
    EXPECT_EQ(committed("SELECT R.SEQUENCIAL_TITULO_RECEBER, R.VALOR_BRUTO, M.VALOR FROM NORIX_FIN.RECEBIMENTO_TITULO R "
                        "JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = R.SEQUENCIAL_MOVIMENTO_BANCARIO"),
              (Rows{{8301, 100, 100}}));
}

} // namespace
} // namespace receber
