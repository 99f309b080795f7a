// The manager's hand-off of layout R: after "Envia" the load of the sent NF-e goes as a trip to the
// SOAP trip service (played by the local monitoring peer), "Monitoramento" sends the selected
// invoices' loads again after the question, and the NF-e's cancellation cancels the trip; which
// loads qualify. Lines and colours as the log shows them; the load read back after the window.
#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "tests/edoc/ManagerOnNote.h"
#include "tests/edoc/nfe_tags_fixture.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"
#include "tests/support/net/MonitoramentoPeer.h"

#include "bindings/Bindings.h"
#include "platform/data/TDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

using support::RavexPeer;

// Plays the user in the manager window against two local peers, one receiving the invoices and one
// the trips, and checks the coloured log, the number of trip requests and the load's row. `SetUp`
// builds one load, 700, that meets the conditions for being sent; the tests then send it, cancel
// it or break one condition at a time. Clicks and log reading happen inside the callback given to
// `abreNaNota`, while the window exists, and the database is checked afterwards. A second fixture
// further down repeats the hand-off on the demo database.
class ViagemGerenciador : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        bindings::RegisterAll();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        // The variable belongs to the whole process, so it is set before any window opens and
        // removed again in TearDown.
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        // The peers are members, so they already exist here and the manager can give its port. The
        // same password goes into the company's settings and, on the next line, into the peer; the
        // two must agree.
        nfe_fixture::empresa(*session_, manager.port(), senha);
        manager.setCredenciais("12345678000195", "grupo", "usuario", senha);
        nfe_fixture::venda(*session_);
        // Turns monitoring on with layout R. The address is bound as a parameter because it comes
        // from the running peer.
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'R', "
             "WEB_SERVICE_URL = :1, WEB_SERVICE_USUARIO = 'norix', WEB_SERVICE_SENHA = :2 WHERE CODIGO_EMPRESA = 1",
             {monitoramento.urlViagens().toString(), senha});
        // The carrier's flag is one of the conditions for sending: the "transportadora" case sets
        // it to 0 and expects no trip.
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, UTILIZA_SISTEMA_MONITORAMENTO) "
             "VALUES (4, 'Transportes Rápidos', 1)");
        // 700 is the load under test. 701 gets no order or invoice of its own; it is there to act
        // as the master load in the "transbordo" case.
        for (int romaneio : {700, 701})
            exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO) "
                 "VALUES (:1, 1, 4, 'ABC1D23')",
                 {romaneio});
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC) VALUES (10, 'Metalúrgica Santa Rita', "
             "'11222333000181')");
        // The delivery date is worked out from today, so it is always tomorrow and the fixture
        // does not age.
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, "
             "ORDEM_CARREGAMENTO, DATA_ENTREGA) VALUES (81, 1, 700, 10, 1, TRUNC(SYSDATE) + 1)");
        // Ties the pieces together: ID_NOTA_FISCAL 9101 is the NF-e the tests open, and this row
        // leads from it to order 81 and load 700.
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, VALOR_TOTAL, SITUACAO) "
             "VALUES (7001, 1, 9101, 1001, 81, 700, 10, 1000, 'I')");
        session_->commit();
        // Must match WEB_SERVICE_USUARIO and WEB_SERVICE_SENHA as stored above.
        monitoramento.viagens().credenciais(QStringLiteral("norix"), senha);
    }
    void TearDown() override
    {
        qunsetenv("NORIX_INTEGRACAO_CA");
        // The database object was attached to the session, so it is released first; the base class
        // goes last, mirroring SetUp.
        database_.reset();
        session_.reset();
        gui::GuiTest::TearDown();
    }
    // Discards any rows and leaves the commit to the caller, so several statements can be grouped
    // before one `session_->commit()`.
    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }
    QVariantList romaneio(int numero = 700)
    {
        // NVL replaces nulls with '-' or -1, so the row compares against plain values. `value(0)`
        // gives an empty list when the load does not exist, which fails a comparison instead of
        // reading out of range.
        return support::rowsOf(*session_,
                               "SELECT NVL(STATUS_MONITORAMENTO, '-'), NVL(PROTOCOLO_ENVIO_MONI, -1), "
                               "NVL(USUARIO_ENVIO_MONITORAMENTO, '-'), NVL(USUARIO_CANCELAMENTO_MONI, '-') "
                               "FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :1",
                               {numero})
            .value(0);
    }
    int viagensPedidas()
    {
        // Only requests on the trip path count; each comparison adds 1 or 0. Anything else that
        // reached the same server is left out.
        int n = 0;
        for (const support::PeerRequest& r : monitoramento.http().requests())
            n += r.path == RavexPeer::Caminho;
        return n;
    }
    void monitora(TF_eDoc& e)
    {
        // Registered before the click that raises the question. Every caller therefore expects the
        // question, even when no load qualifies afterwards.
        user.expectMessage("Confirma o envio do XML Viagem para Monitoramento?").answer(ui::mrYes);
        gui::click(*e.BtnMonitoramento);
    }

    support::ManagerPeer manager;
    support::MonitoramentoPeer monitoramento;
    // Changes from run to run, so both sides must take it from this member and never from a
    // literal.
    const QString senha = QStringLiteral("segredo-%1").arg(QDateTime::currentMSecsSinceEpoch());
    // Declared before `database_`, so that member destruction also releases the database object
    // before its session.
    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
};

// The log's lines from `desde` on, each with its colour as the user sees it ("#rrggbb texto"),
// the bold ones marked.
QStringList linhasComCor(TF_eDoc& e, const QString& desde)
{
    QStringList linhas;
    const QString html = e.RichProgresso->Html();
    // The lazy group stops at the nearest closing tag, and the dot also matches line breaks, so a
    // paragraph spread over several lines is still one entry.
    const QRegularExpression paragrafo(QStringLiteral("<p[^>]*>(.*?)</p>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression cor(QStringLiteral("color:(#[0-9a-f]{6})"));
    // Stays true once a line starts with `desde`, so that line and all those after it are kept,
    // whatever they begin with. If no line matches, the result is empty.
    bool depois = false;
    for (auto it = paragrafo.globalMatch(html); it.hasNext();) {
        const QString p = it.next().captured(1);
        QString texto = p;
        texto.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        // With the tags gone, this second pass turns HTML entities back into the characters the
        // user sees.
        texto = QTextDocumentFragment::fromHtml(texto).toPlainText();
        depois = depois || texto.startsWith(desde);
        if (!depois)
            continue;
        // Takes the first colour inside the paragraph; with none, the line counts as black. A bold
        // green line gives "#008000* Envio do XML Concluído!", a plain one "#000000 Iniciando..."
        // with no asterisk.
        const QString c = cor.match(p).captured(1);
        linhas << (c.isEmpty() ? QStringLiteral("#000000") : c) + (p.contains(QStringLiteral("font-weight:")) ? QStringLiteral("* ") : QStringLiteral(" ")) + texto;
    }
    return linhas;
}

// "Envia" puts the load's trip at the service; "Monitoramento" does not send an accepted trip
// again; cancelling the NF-e cancels the trip.
TEST_F(ViagemGerenciador, EnviaMonitoramentoECancelamento)
{
    QStringList envio, reenvio, cancelamento;
    // Starting at -1, a value no count can have, makes the checks fail if the callback never runs.
    int pedidasAntesDoReenvio = -1, pedidasDepoisDoReenvio = -1;
    edoctest::abreNaNota(user, 9101, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.BtnMonitoramento->Visible());
        gui::click(*e.btnEnvia);
        envio = linhasComCor(e, "Iniciando o envio do XML da Viagem");
        // Counted between the two actions, so that a request made by "Monitoramento" can be told
        // from the one made by "Envia".
        pedidasAntesDoReenvio = viagensPedidas();
        monitora(e);
        pedidasDepoisDoReenvio = viagensPedidas();
        reenvio = linhasComCor(e, "Iniciando o envio do XML da Viagem");

        user.expectMessage("Deseja realmente Cancelar esta(s) NFe(s)?").answer(ui::mrYes);
        user.onModal("TF_eDocCancelamento", [](ui::TForm& f) {
            auto& d = static_cast<TF_eDocCancelamento&>(f);
            d.MemoJustificativaCancelamento->SetText(QStringLiteral("Cliente desistiu da compra inteira"));
            gui::click(*d.B_OK);
            return ui::mrOk;
        });
        gui::click(*e.btnCancela);
        // Starting at the cancellation's first line leaves out the sending lines that may still
        // stand above it.
        cancelamento = linhasComCor(e, "Iniciando o cancelamento");
    });
    user.verify();
    EXPECT_EQ(envio, (QStringList{"#000000 Iniciando o envio do XML da Viagem... Romaneio: 700",
                                  "#008000* Envio do XML Concluído!", "#008000* 5001 - Viagem importada com sucesso"}))
        << envio.join('\n').toStdString();
    EXPECT_EQ(pedidasAntesDoReenvio, 1);
    EXPECT_EQ(pedidasDepoisDoReenvio, 1);   // the trip was accepted: nothing to send again
    // Equal to the first reading, so the second attempt added no line to the log, in keeping with
    // the unchanged request count.
    EXPECT_EQ(reenvio, envio);
    EXPECT_EQ(cancelamento, (QStringList{"#000000 Iniciando o cancelamento da Integração da Viagem...",
                                         "#008000* Integração Viagem Cancelada! 5001 - Viagem cancelada",
                                         "#008000* 5001 - Viagem cancelada"}))
        << cancelamento.join('\n').toStdString();
    // Cancelling changes the status to C and records who cancelled, but keeps the protocol and the
    // user of the original sending.
    EXPECT_EQ(romaneio(), (QVariantList{"C", RavexPeer::PrimeiraViagem, "NORIX_DEMO", "NORIX_DEMO"}));
}

// Which loads of the selected invoices "Monitoramento" sends, and under which number.
TEST_F(ViagemGerenciador, MonitoramentoEnviaSoOsRomaneiosQueSeQualificam)
{
    // Marks the invoices as authorised directly, so the cases can go straight to "Monitoramento"
    // without sending them first.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A'");
    session_->commit();
    struct Caso {
        const char* nome;
        QStringList preparo;
        QString linha;   // the load's line, empty when it is not sent
    };
    // The first three cases each break one condition: a second invoice in the load with no NF-e, a
    // carrier without monitoring, a load with status M. In "transbordo", 700 points to master 701
    // and the trip goes out under 701. The last case changes nothing and shows that the untouched
    // load is sent, so the empty results come from the broken conditions.
    const std::vector<Caso> casos{
        {"pendente", {"INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO) "
                      "VALUES (7002, 1, 700)"}, {}},
        {"transportadora", {"UPDATE NORIX_VEN.TRANSPORTADORA SET UTILIZA_SISTEMA_MONITORAMENTO = 0"}, {}},
        {"enviado à mão", {"UPDATE NORIX_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'M'"}, {}},
        {"transbordo", {"UPDATE NORIX_VEN.ROMANEIO SET TRANSBORDO_CARGA = 1, SEQUENCIAL_ROMANEIO_MESTRE = 701 "
                        "WHERE SEQUENCIAL_ROMANEIO = 700",
                        "UPDATE NORIX_VEN.ROMANEIO SET POSSUI_ROMANEIO_TRANSBORDO = 1 WHERE SEQUENCIAL_ROMANEIO = 701"},
         "Iniciando o envio do XML da Viagem... Romaneio: 701"},
        {"pendente de monitoramento", {}, "Iniciando o envio do XML da Viagem... Romaneio: 700"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& sql : c.preparo)
            session_->execute(sql);
        session_->commit();
        QStringList linhas;
        edoctest::abreNaNota(user, 9101, [&](TF_eDoc& e) {
            monitora(e);
            linhas = linhasComCor(e, "Iniciando o envio");
        });
        user.verify();
        if (c.linha.isEmpty()) {
            EXPECT_TRUE(linhas.isEmpty()) << linhas.join('\n').toStdString();
        } else {
            // `value()` returns an empty string for a missing line, so a short log fails the
            // comparison and does not crash the test.
            EXPECT_EQ(linhas.value(0), "#000000 " + c.linha);
            EXPECT_EQ(linhas.value(1), "#008000* Envio do XML Concluído!") << linhas.join('\n').toStdString();
        }
        // Each case starts from the load as the fixture left it.
        exec("DELETE NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7002");
        exec("UPDATE NORIX_VEN.TRANSPORTADORA SET UTILIZA_SISTEMA_MONITORAMENTO = 1");
        // Has no WHERE on purpose of scope: "transbordo" changes both 700 and 701, and a status
        // left over from one case would decide the next.
        exec("UPDATE NORIX_VEN.ROMANEIO SET STATUS_MONITORAMENTO = NULL, TRANSBORDO_CARGA = NULL, "
             "SEQUENCIAL_ROMANEIO_MESTRE = NULL, POSSUI_ROMANEIO_TRANSBORDO = NULL");
        session_->commit();
    }
}

} // namespace

// ---- from the host, on the demo database ---------------------------------------------------------

#include "host/Monitoramento.h"
#include "tests/edoc/DemoHost.h"

namespace {

// Needs none of the rows or peers set up above, since the demo database brings its own load and
// services; hence a separate, empty fixture.
class ViagemGerenciadorHost : public gui::GuiTest {};

// norix-host --loads 9871 --company 68: the three authorised NF-e ticked, "Monitoramento" puts the
// load's trip (two deliveries) at the demo's trip service; read back after the window closed.
TEST_F(ViagemGerenciadorHost, DemoEnviaAViagemDoRomaneio)
{
    bindings::RegisterAll();
    edoctest::DemoHost demo;
    // Set before `romaneios` opens the window, since load 9871 is looked up under this company.
    demo.opcoes.company = 68;
    // Built on the demo's session and declared after it, so it is destroyed first.
    host::DemoMonitoramento servicos(*demo.session);
    QStringList linhas;
    const QString log = demo.romaneios(user, {9871}, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.BtnMonitoramento->Visible());
        // "Monitoramento" works on the selected invoices, so they are ticked before the click.
        gui::click(*e.b_SelecionarTodos);
        user.expectMessage("Confirma o envio do XML Viagem para Monitoramento?").answer(ui::mrYes);
        gui::click(*e.BtnMonitoramento);
        linhas = linhasComCor(e, "Iniciando");
        gui::savePicture(e, QDir::temp().filePath("edoc_viagem_monitoramento.png"));
    });
    user.verify();
    EXPECT_EQ(linhas, (QStringList{"#000000 Iniciando o envio do XML da Viagem... Romaneio: 9871",
                                   "#008000* Envio do XML Concluído!", "#008000* 5001 - Viagem importada com sucesso"}))
        << log.toStdString();
    // INSTR gives the position of the text, or 0 when it is absent. The first search checks that
    // the stored copy of the request holds asterisks in place of the password.
    const QList<QVariantList> r = demo.rows(
        "SELECT STATUS_MONITORAMENTO, PROTOCOLO_ENVIO_MONI, USUARIO_ENVIO_MONITORAMENTO, "
        "INSTR(XML_ENVIO_MONITORAMENTO, '>***</Senha>'), INSTR(XML_ENVIO_MONITORAMENTO, '<Entrega>'), "
        "INSTR(XML_RETORNO_MONITORAMENTO, '<Id>5001</Id>') FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9871");
    // Guards the `r[0]` accesses that follow.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].mid(0, 3), (QVariantList{"A", 5001, "NORIX_DEMO"}));
    // Columns 3 to 5 are the three INSTR results; above 0 means the text was found.
    for (int i = 3; i < 6; ++i)
        EXPECT_GT(r[0][i].toInt(), 0) << i;
    // Two deliveries: Açougue Central on its own, Mercado Paulista's two invoices at its centre.
    const QString copia = demo.rows("SELECT XML_ENVIO_MONITORAMENTO FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9871")
                              .value(0)
                              .value(0)
                              .toString();
    // Three invoices make two deliveries, 1 + 2, because the two that go to the same centre share
    // one.
    EXPECT_EQ(copia.count("<Entrega>"), 2);
    EXPECT_EQ(copia.count("<NotaFiscal>"), 3);
    EXPECT_TRUE(copia.contains("<Codigo>CD-BARRA-FUNDA</Codigo>"));
}

} // namespace
