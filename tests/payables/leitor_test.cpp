// The modality window's serial barcode reader on the demo database, the reader played through a
// pseudo-terminal pair: the station's parameters opening the port at the show, the lights, each code
// landing in the edit of the paying bank and modality, the errors, and "&Leitor".
#include "tests/payables/payables_fixture.h"

#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/ui/StdCtrls.h"
#include "tests/payables/paginas_boleto.h"
#include "tests/support/SerialPair.h"

using namespace pagar;

namespace leitor_serial {

using M = TF_Titulo_Pagar_Detalhe_Modalidade;

// The name under which parametro stores the row and SetUp presents this station. Both must use the
// same text for the window to find its parameters.
const QString Estacao = QStringLiteral("CAIXA-LEITOR");
const QString ErroLeitor = QStringLiteral(
    "Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro de parâmetros ou no "
    "botão \"Leitor\" desta Tela!");
const QString SemBanco = QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!");

// `par` plays the device: the window opens one end as its serial port and the test writes the
// reader's bytes into the other. A test stores the station's row with parametro, opens the window
// with nova, sends codes with le and leaves with sai.
class Leitor : public TituloPagarTest {
protected:
    void SetUp() override
    {
        TituloPagarTest::SetUp();
        // A failed ASSERT in SetUp keeps the test's body from running, so no test waits for bytes
        // from a pair that could not be made.
        ASSERT_TRUE(par.Pronto()) << par.Erro().toStdString();
        // The station is named as a terminal server names its client.
        qputenv("ClientName", Estacao.toLatin1());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the name is removed or tests run later
        // would also see it.
        qunsetenv("ClientName");
        TituloPagarTest::TearDown();
    }
    // The defaults are 9600, 8 data bits, 1 stop bit, no parity and no flow control. It writes the
    // row and nothing else: an open window takes it in when ConfiguraLeitor runs, a new one when
    // it is shown. An empty QVariant is stored as NULL.
    void parametro(const QString& porta, const QVariant& velocidade = 9600, const QVariant& dados = 8,
                   const QVariant& parada = 1, const QVariant& paridade = QStringLiteral("Nenhum"),
                   const QVariant& fluxo = QStringLiteral("Nenhum"))
    {
        // The old row goes first, so repeated calls leave the station with just the last one.
        exec(QStringLiteral("DELETE FROM NORIX_PCP.PARAMETRO_BALANCA WHERE ESTACAO = :1"), {Estacao});
        exec(QStringLiteral(R"(INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR,
  BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR)
  VALUES (:1, :2, :3, :4, :5, :6, :7, :8))"),
             {U_NORIX::EmpresaAtual(), Estacao, porta, velocidade, dados, parada, paridade, fluxo});
    }
    // A new modality of title 6004 in the window, `usuario` acting there.
    void nova(std::function<void(M&)> usuario)
    {
        // Two modal windows are nested: the detail of 6004 and, from its SpeedButton1, the
        // modality. The inner handler returns mrNone, so `usuario` must end the modality window
        // itself, by sai or by saving, before the detail can be left.
        altera(6004, [&](D& d) {
            d.PageControl1->ClickTab(d.TabSheet4);
            user.onModal(QStringLiteral("TF_Titulo_Pagar_Detalhe_Modalidade"), [usuario](ui::TForm& f) {
                usuario(static_cast<M&>(f));
                return ui::mrNone;
            });
            gui::click(*d.SpeedButton1);
            // The detail is left without saving, yet a modality saved in its own window is kept:
            // the tests that save read it back from the committed data afterwards.
            saiSemGravar(d);
        });
    }
    // The question about saving is expected only when there is something to lose: changes already
    // posted, or a record still being edited. It has to be registered before the click, since the
    // message comes up during it. The answer No lets the window close without storing anything.
    void sai(M& m)
    {
        if (m.MainTable->UpdatesPending() || U_NORIX::DataSetAlterado(m.MainTable))
            user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
        gui::click(*m.B_Sair);
    }
    // Looks for the general edit class, so plain and data-aware edits are read by the same call.
    static QString texto(M& m, const QString& nome) { return gui::find<ui::TCustomEdit>(m, nome).Text(); }
    static QString rotulo(M& m, const char* nome) { return gui::find<ui::TLabel>(m, QLatin1String(nome)).Caption(); }
    // The reader sends, and the window's loop takes it in until `edit` shows `esperado`.
    void le(M& m, const QByteArray& bytes, const QString& edit, const QString& esperado)
    {
        // The wait ends as soon as the text matches, so an edit already holding `esperado` would
        // pass before the bytes arrive; callers send a code the edit does not yet show. After a
        // timeout the second check repeats the comparison to print what the edit really holds.
        par.Envia(bytes);
        EXPECT_TRUE(test::EsperaAte([&] { return texto(m, edit) == esperado; })) << edit.toStdString();
        EXPECT_EQ(texto(m, edit), esperado) << edit.toStdString();
    }
    test::SerialPair par;
};

TEST_F(Leitor, ACodeLandsTrimmedInTheEditOfTheBankAndModality)
{
    // Stored before the window opens, because the port is set up and opened when the window is
    // shown.
    parametro(par.PortaDoSistema());
    nova([&](M& m) {
        EXPECT_TRUE(m.ComPortLeitor->Connected());
        EXPECT_EQ(m.ComPortLeitor->Port(), par.PortaDoSistema());
        struct Caso {
            const char* banco;
            const char* modalidade;
            const char* leiaute;
            const char* edit;
        };
        // Bank 237 appears three times: the layout as well as the modality chooses the edit. With
        // modality 31 the code goes to edtCodBarBradesco under "CNAB 240" and to ed_Codigo_Barra
        // with no layout.
        const Caso casos[] = {
            {"1", "31", "", "edtCodBarBB"},
            {"33", "11", "", "edtCodBarraSantanderCtaTriComCodigoBarra"},
            {"33", "31", "", "edtCodBarSantander"},
            {"237", "31", "CNAB 240", "edtCodBarBradesco"},
            {"237", "11", "CNAB 240", "edtCodBarraBradescoCtaTriComCodigoBarra"},
            {"237", "31", "", "ed_Codigo_Barra"},
        };
        // Runs from 0 to 5 over the six cases and takes the place of the code's 44th character, so
        // the codes differ in their last digit and keep one length.
        int n = 0;
        for (const Caso& c : casos) {
            gui::typeAndLeave(*m.DBEdit2, QString::fromLatin1(c.banco));
            // The modality and the layout are put straight into the record and the window, after
            // the bank is left, so they are the values in force when the code arrives.
            m.MainTable->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->SetAsString(QString::fromLatin1(c.modalidade));
            m.leiaute_pagfor = QString::fromLatin1(c.leiaute);
            // A distinct code each time, so that an edit left over from a case cannot pass for it.
            const QString codigo = Boleto1000.left(43) + QString::number(n++);
            // Sent with two spaces before it, one after it and the line end; the edit must show
            // the code without any of them.
            le(m, "  " + codigo.toLatin1() + " \r\n", QString::fromLatin1(c.edit), codigo);
        }
        // Nothing is split until the user confirms the code.
        EXPECT_TRUE(m.MainTable->FieldByName(QStringLiteral("VALOR_DOCUMENTO"))->IsNull());
        // A code cut across reads is one packet; two codes in one read are two.
        gui::typeAndLeave(*m.DBEdit2, QStringLiteral("1"));
        // The first case left a code in this edit. It is emptied so that the check for an empty
        // text below really shows that half a code is held back.
        gui::find<ui::TEdit>(m, "edtCodBarBB").Clear();
        // The first 20 characters come without a line end, so nothing may reach the edit yet. The
        // rest with its line end completes the packet, and the edit gets the whole code.
        par.Envia(Boleto1000.left(20).toLatin1());
        test::DeixaChegar();
        EXPECT_EQ(texto(m, QStringLiteral("edtCodBarBB")), QString());
        le(m, Boleto1000.mid(20).toLatin1() + "\r\n", QStringLiteral("edtCodBarBB"), Boleto1000);
        // Both codes arrive in one write, and the second replaces the first, so the text to wait
        // for is "22222".
        le(m, "11111\r\n22222\r\n", QStringLiteral("edtCodBarBB"), QStringLiteral("22222"));
        sai(m);
    });
}

TEST_F(Leitor, WithoutAPayingBankEveryCodeGivesTheMessage)
{
    parametro(par.PortaDoSistema());
    nova([&](M& m) {
        // One expectation for each of the two codes sent, as each code must raise its own message.
        // No bank is typed in this window.
        user.expectMessage(SemBanco).withType(ui::mtError);
        user.expectMessage(SemBanco).withType(ui::mtError);
        par.Envia("11111\r\n22222\r\n");
        // The messages come from the window's loop, not from the write, so the test waits until
        // both expectations are used up before leaving.
        EXPECT_TRUE(test::EsperaAte([&] { return user.pendingExpectations() == 0; }));
        sai(m);
    });
}

TEST_F(Leitor, TheLightsShowThePortOpenAndAStationWithoutParametersHasNoReader)
{
    parametro(par.PortaDoSistema());
    nova([&](M& m) {
        // Counted over all the window's components, whichever page they are on, so a light missing
        // from a page shows as a wrong total.
        int luzes = 0;
        for (int i = 0; i < m.ComponentCount(); ++i)
            if (auto* luz = dynamic_cast<serial::TComLed*>(m.Components(i))) {
                ++luzes;
                EXPECT_TRUE(luz->State()) << luz->Name().toStdString();
            }
        EXPECT_EQ(luzes, 16);
        // Each light and its label stand clear of the edits of their page.
        const auto area = [](const ui::TControl& c) { return QRect(c.Left(), c.Top(), c.Width(), c.Height()); };
        // Positions are relative to the parent, so a light is compared only with edits that share
        // its parent. Pages laid over one another do not count as collisions.
        for (int i = 0; i < m.ComponentCount(); ++i) {
            auto* luz = dynamic_cast<serial::TComLed*>(m.Components(i));
            if (!luz)
                continue;
            for (int j = 0; j < m.ComponentCount(); ++j) {
                auto* outro = dynamic_cast<ui::TControl*>(m.Components(j));
                if (!outro || outro->Parent() != luz->Parent() || !dynamic_cast<ui::TCustomEdit*>(outro))
                    continue;
                EXPECT_FALSE(area(*luz).intersects(area(*outro))) << luz->Name().toStdString() << " " << outro->Name().toStdString();
                for (int k = 0; k < m.ComponentCount(); ++k) {
                    auto* r = dynamic_cast<ui::TLabel*>(m.Components(k));
                    // A light's label is recognised by its place, 20 to the right of the light
                    // within the same parent. The height is not compared, so other labels starting
                    // at that same column are checked against the edits too.
                    if (r && r->Parent() == luz->Parent() && r->Left() == luz->Left() + 20) {
                        EXPECT_FALSE(area(*r).intersects(area(*outro))) << r->Name().toStdString() << " " << outro->Name().toStdString();
                    }
                }
            }
        }
        EXPECT_EQ(rotulo(m, "lblCodBarBrasil"), "Leitor CodBar ativado");
        EXPECT_EQ(rotulo(m, "LblCodBarCtoSicoob"), "Leitor CodBar ativado");
        sai(m);
    });
    // Takes the station's row away between the two windows, so the second one is shown with no
    // parameters to read.
    exec(QStringLiteral("DELETE FROM NORIX_PCP.PARAMETRO_BALANCA WHERE ESTACAO = :1"), {Estacao});
    nova([&](M& m) {
        // No message, no open port, every light off.
        EXPECT_FALSE(m.ComPortLeitor->Connected());
        EXPECT_FALSE(gui::find<serial::TComLed>(m, "ComLed3").State());
        EXPECT_NE(rotulo(m, "lblCodBarBrasil"), "Leitor CodBar ativado");
        EXPECT_EQ(rotulo(m, "lblCodBarBrd"), "Leitor CodBar desativado");
        gui::typeAndLeave(*m.DBEdit2, QStringLiteral("1"));
        // Bytes are sent although the window has no open port. After time for them to arrive the
        // edit must still be empty.
        par.Envia(Boleto1000.toLatin1() + "\r\n");
        test::DeixaChegar();
        EXPECT_EQ(texto(m, QStringLiteral("edtCodBarBB")), QString());
        sai(m);
    });
    // Looks back over both windows: the question asked on leaving with changes is the one message
    // allowed, so a station without parameters must not raise the reader's error box.
    for (const QString& mensagem : user.messages())
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Dados alterados"))) << mensagem.toStdString();
}

TEST_F(Leitor, APortThatCannotOpenShowsTheBoxAndTheWindowGoesOn)
{
    // A device that is not there, and one and a half stop bits, which Linux cannot give.
    for (const auto& [porta, parada] : {std::pair{par.PortaDoSistema() + QStringLiteral("-ausente"), QVariant(1)},
                                        std::pair{par.PortaDoSistema(), QVariant(1.5)}}) {
        // The box is expected before nova, because it comes up while the window is being shown.
        // Each round replaces the station's row, first with a missing device and then with a real
        // one and 1.5 stop bits.
        parametro(porta, 9600, 8, parada);
        user.expectMessage(ErroLeitor).withType(ui::mtError).withButtons({ui::mbOK});
        nova([&](M& m) {
            EXPECT_FALSE(m.ComPortLeitor->Connected());
            // A failed opening has a caption of its own, neither "ativado" nor "desativado".
            EXPECT_EQ(rotulo(m, "lblCodBarBrasil"), "Leitor CodBar");
            // The window goes on: a code typed by hand is read.
            gui::typeAndLeave(*m.DBEdit2, QStringLiteral("1"));
            EXPECT_EQ(m.MainTable->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->AsInteger(), 1);
            sai(m);
        });
    }
}

TEST_F(Leitor, TheStationsSettingsAndValuesThatChangeNothing)
{
    // A device that is not there: each configuration ends in the box, with the settings made.
    const QString ausente = par.PortaDoSistema() + QStringLiteral("-ausente");
    // The port cannot open, so the settings can be checked on the component alone, including 1.5
    // stop bits, which would not open here even on a real device.
    parametro(ausente);
    user.expectMessage(ErroLeitor);
    nova([&](M& m) {
        serial::TComPort& p = *m.ComPortLeitor;
        struct Caso {
            QVariant velocidade, dados, parada, paridade, fluxo;
            int eVelocidade, eDados;
            serial::TStopBits eParada;
            serial::TParityBits eParidade;
            serial::TFlowControl eFluxo;
        };
        // The cases run in order on one port object, and some expect what an earlier one left. The
        // second gives 57600 and 9 data bits, which are not taken, so 4800 and 7 remain; the row
        // of nulls keeps 38400 and 5. In the last, "Espaço" leaves the parity at none from the
        // case before. Reordering them changes the expected values.
        const Caso casos[] = {
            {4800, 7, 2, QStringLiteral("Par"), QStringLiteral("Software"), 4800, 7, serial::sbTwoStopBits, serial::prEven,
             serial::fcSoftware},
            // What the table does not know leaves the last setting.
            {57600, 9, 0, QStringLiteral("impar"), QStringLiteral("Xon"), 4800, 7, serial::sbTwoStopBits, serial::prEven,
             serial::fcSoftware},
            {38400, 5, 1, QStringLiteral("Ímpar"), QStringLiteral("Hardware"), 38400, 5, serial::sbOneStopBit, serial::prOdd,
             serial::fcHardware},
            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 38400, 5, serial::sbOneStopBit, serial::prOdd,
             serial::fcHardware},
            {2400, 6, 1.5, QStringLiteral("Marca"), QStringLiteral("Nenhum"), 2400, 6, serial::sbOne5StopBits, serial::prMark,
             serial::fcNone},
            {19200, 8, 1, QStringLiteral("Nenhum"), QStringLiteral("Nenhum"), 19200, 8, serial::sbOneStopBit, serial::prNone,
             serial::fcNone},
            {14400, 8, 1, QStringLiteral("Espaço"), QStringLiteral("Nenhum"), 14400, 8, serial::sbOneStopBit, serial::prNone,
             serial::fcNone},
        };
        for (const Caso& c : casos) {
            parametro(ausente, c.velocidade, c.dados, c.parada, c.paridade, c.fluxo);
            // ConfiguraLeitor tries to open the port each time, so every case needs its own
            // expected box besides the one for the show.
            user.expectMessage(ErroLeitor);
            m.ConfiguraLeitor();
            EXPECT_EQ(p.BaudRate(), c.eVelocidade) << c.velocidade.toString().toStdString();
            EXPECT_EQ(p.DataBits(), c.eDados) << c.dados.toString().toStdString();
            EXPECT_EQ(p.StopBits(), c.eParada) << c.parada.toString().toStdString();
            EXPECT_EQ(p.Parity(), c.eParidade) << c.paridade.toString().toStdString();
            EXPECT_EQ(p.FlowControl(), c.eFluxo) << c.fluxo.toString().toStdString();
            EXPECT_EQ(p.Port(), ausente);
        }
        sai(m);
    });
}

TEST_F(Leitor, TheReaderButtonAdjustsThePortByHandUntilTheNextShow)
{
    // The window starts with a failed opening, so a port found open later can be owed only to the
    // dialog.
    parametro(par.PortaDoSistema() + QStringLiteral("-ausente"));
    user.expectMessage(ErroLeitor);
    nova([&](M& m) {
        EXPECT_EQ(m.B_Leitor->Caption(), "&Leitor");
        EXPECT_EQ(m.B_Leitor->Hint(), "Possibilita configurar o Dispositivo Óptico (Leitor CodBar)");
        const QString pty = par.PortaDoSistema();
        // The dialog is modal, so its handler is registered before the click. It returns no result
        // of its own: the click on BtnOk ends the dialog.
        user.onModal(QStringLiteral("TComSetupForm"), [pty](ui::TForm& f) {
            gui::find<ui::TComboBox>(f, "CbPorta").SetText(pty);
            gui::find<ui::TComboBox>(f, "CbFluxo").SetItemIndex(2);
            gui::click(gui::find<ui::TButton>(f, "BtnOk"));
            return ui::mrNone;
        });
        gui::click(*m.B_Leitor);
        EXPECT_TRUE(m.ComPortLeitor->Connected());
        EXPECT_EQ(rotulo(m, "lblCodBarBrasil"), "Leitor CodBar ativado");
        gui::typeAndLeave(*m.DBEdit2, QStringLiteral("1"));
        // Shows that the port chosen by hand really delivers codes, beyond reporting itself as
        // connected.
        le(m, Boleto1000.toLatin1() + "\r\n", QStringLiteral("edtCodBarBB"), Boleto1000);
        // A cancelled dialog leaves the port as it was: closed for the dialog, opened again.
        user.onModal(QStringLiteral("TComSetupForm"), [](ui::TForm& f) {
            gui::click(gui::find<ui::TButton>(f, "BtnCancelar"));
            return ui::mrNone;
        });
        gui::click(*m.B_Leitor);
        EXPECT_TRUE(m.ComPortLeitor->Connected());
        sai(m);
    });
}

// A code read on Banco do Brasil's boleto page and confirmed with Enter, or saved at once: either way
// the modality keeps the code, its cut, amount and due-date factor.
TEST_F(Leitor, EndToEndACodeReadOnBancoDoBrasilIsSavedAndReadBack)
{
    parametro(par.PortaDoSistema());
    for (const bool confirma : {true, false}) {
        SCOPED_TRACE(confirma ? "confirmed with Enter" : "saved at once");
        // The highest key before the save, to be compared with the one after it. If no new row was
        // made the test stops at the ASSERT instead of checking an older one.
        const QVariant antes = value(QStringLiteral("SELECT MAX(ID_TITULO_PAGAR_MODALIDADE) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE"));
        nova([&](M& m) {
            gui::typeAndLeave(*m.DBEdit2, QStringLiteral("1"));
            // The form is found by its text and picked by the index found, so the test does not
            // depend on the order of the list.
            const int i = m.dbFormaLancamento->Items()->IndexOf(QStringLiteral("Pagamento de Títulos de outros Bancos"));
            ASSERT_GE(i, 0);
            m.dbFormaLancamento->PickFromList(i);
            // The boleto entry is used on the next line, so the test stops here if picking the
            // form did not bring it.
            ASSERT_NE(m.EntradaBoleto(), nullptr);
            gui::typeAndLeave(*m.EntradaBoleto()->BancoFornecedor, QStringLiteral("237"));
            // The amount to pay, 400, differs from the 1000 carried by the code, so the row read
            // back shows that neither took the other's place.
            gui::typeAndLeave(gui::find<ui::TDBEdit>(m, "dbValorBB"), QStringLiteral("400"));
            le(m, Boleto1000.toLatin1() + "\r\n", QStringLiteral("edtCodBarBB"), Boleto1000);
            // In the first round Enter splits the code and the amount is there before saving. In
            // the second nothing confirms it, so the save itself has to do the same.
            if (confirma) {
                // The user confirms the code read: the entry's checks split it.
                gui::pressKey(gui::find<ui::TEdit>(m, "edtCodBarBB"), 13);
                EXPECT_EQ(m.MainTable->FieldByName(QStringLiteral("VALOR_DOCUMENTO"))->AsFloat(), 1000);
            }
            gui::click(*m.B_Grava);
            // A refused save would leave the window open, so its end is checked before the row is
            // looked for.
            EXPECT_TRUE(m.ModalEnded());
        });
        const QVariant id = value(QStringLiteral("SELECT MAX(ID_TITULO_PAGAR_MODALIDADE) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE"));
        ASSERT_GT(id.toInt(), antes.toInt());
        // One expected row serves both rounds, which is what proves that the two ways store the
        // same.
        EXPECT_EQ(committed(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR, CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, "
                                           "CODIGO_BARRA_BOLETO, VALOR_DOCUMENTO, FATOR_VENCIMENTO, CAMPO_LIVRE, VALOR "
                                           "FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = :1"),
                            {id}),
                  (Rows{{6004, 1, "31", Boleto1000, 1000, "7000", "1234567890123456789012345", 400}}));
        // Removes the new row, so title 6004 enters the next round without the modality of this
        // one.
        exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = :1", {id});
    }
}

// Every bank's boleto page: the code the reader puts into the page's own edit and saved at once,
// never confirmed, is stored with its amount and due-date factor, the payee the company it is.
TEST_F(Leitor, ACodeReadOnEveryBanksBoletoPageIsStoredWithItsAmountAndDueDate)
{
    parametro(par.PortaDoSistema());
    for (const PaginaBoleto& p : PaginasBoleto) {
        SCOPED_TRACE(NomeDaPagina(p));
        // Here the layout is stored in bank 237's record before the window opens, not set on the
        // window as in the first test, so the window has to find it itself. It is written for each
        // page, so a layout from the page before does not linger.
        exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = :1 WHERE CODIGO_BANCO = 237", {QString::fromLatin1(p.leiaute)});
        // Read as an integer, so a table with no modalities yet gives 0 and the first new key
        // still compares as greater.
        const int antes = value(QStringLiteral("SELECT MAX(ID_TITULO_PAGAR_MODALIDADE) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE")).toInt();
        nova([&](M& m) {
            AbrePaginaBoleto(m, p);
            // `codigo` names the page's own edit, so a code landing in another bank's edit ends in
            // a timeout and a failure.
            le(m, Boleto1000.toLatin1() + "\r\n", QLatin1String(p.codigo), Boleto1000);
            gui::click(*m.B_Grava);
            EXPECT_TRUE(m.ModalEnded());
        });
        const int id = value(QStringLiteral("SELECT MAX(ID_TITULO_PAGAR_MODALIDADE) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE")).toInt();
        ASSERT_GT(id, antes);
        // The amount 549.25 is not set in this test's body, while 1000 comes from the code. The
        // expected bank is the page's own, so each row is also checked for the bank it was stored
        // under.
        EXPECT_EQ(committed(QStringLiteral("SELECT CODIGO_BANCO_MODALIDADE, CODIGO_BARRA_BOLETO, VALOR_DOCUMENTO, FATOR_VENCIMENTO, "
                                           "TIPO_PESSOA_FAVORECIDO, VALOR FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE "
                                           "WHERE ID_TITULO_PAGAR_MODALIDADE = :1"),
                            {id}),
                  (Rows{{QString::fromLatin1(p.banco).toInt(), Boleto1000, 1000, "7000", "J", 549.25}}));
        exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = :1", {id});
    }
    // Checked once after all the pages, with the messages joined, so one failure lists whatever
    // errors came up on the way.
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace leitor_serial
