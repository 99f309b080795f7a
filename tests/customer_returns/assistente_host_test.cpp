// The host's goods-return option: the assistant runs on a sold order of the demo database, the
// user finishes a return with a payable title and the host keeps the work; a cancelled run leaves
// the database as it was.
#include <QTemporaryDir>

#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"
#include "host/AssistenteDevolucao.h"
#include "platform/data/Connection.h"
#include "host/DemoDatabase.h"
#include "host/PluginHost.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "server/Session.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace {

using A = TF_DevolucaoMercadoriaAssistente;

// Runs the host's goods-return option on a demo database in a temporary folder, a new one for each
// test. roda drives one run and keeps its output in resultado; committed then reads the same file
// through a new session, so it needs options.database to be set first.
class AssistenteHost : public gui::GuiTest {
protected:
    int roda(int tipo, const std::function<void(A&)>& usuario)
    {
        options.database = pasta.filePath("demo.db");
        auto session = host::openDemoDatabase(options.database);
        // Set before the run, because runGoodsReturnAssistant shows the window and returns only
        // after this handler has played the user. That is also why usuario can be captured by
        // reference.
        user.onModal("TF_DevolucaoMercadoriaAssistente", [&](ui::TForm& f) {
            usuario(static_cast<A&>(f));
            return ui::mrCancel;
        });
        QString saida, erro;
        QTextStream out(&saida), err(&erro);
        const int codigo = host::runGoodsReturnAssistant(db::embeddedConnection(*session), options, {5001, tipo}, out, err);
        resultado = saida + erro;
        return codigo;
    }
    // What another login sees afterwards.
    QList<QVariantList> committed(const QString& sql)
    {
        // The session opened in roda has ended by now, so a new one on the file finds only what
        // was committed.
        auto outra = server::Session::openFile(options.database);
        return support::rowsOf(*outra, sql);
    }
    QTemporaryDir pasta;
    host::HostOptions options;
    QString resultado;
};

TEST_F(AssistenteHost, AFinishedReturnWithAPayableTitleIsKept)
{
    const int codigo = roda(tdDevolucaoTituloPagar, [&](A& a) {
        EXPECT_EQ(a.Contexto().PedidoDevolvido, 5001);
        EXPECT_EQ(a.Contexto().NotaSaida, 7101);
        gui::typeAndLeave(*a.CurrencyEdit1, "2");
        gui::click(*a.SpeedButton14);
        // Both messages are announced before the click, since B_GerarPedido raises them while the
        // click is still running.
        user.expectMessage("Confirma atualização do pedido? ").answer(ui::mrYes);
        user.expectMessage("Processamento Concluído!");
        gui::click(*a.B_GerarPedido);
        user.onModal("TF_Titulo_Pagar_Detalhe", [this](ui::TForm& f) {
            auto& d = static_cast<TF_Titulo_Pagar_Detalhe&>(f);
            // The host hands over the client's own supplier record and the order's value.
            EXPECT_EQ(d.DBEdit_Fornecedor->Text(), "503");
            EXPECT_EQ(d.DBEdit_RazaoSocial->Text(), "Atacado Paranaense Ltda");
            EXPECT_EQ(d.DBEdit_Valor->Text(), "950");
            // An incomplete title is refused, field by field.
            user.expectMessage("Numero do Titulo Precisa Ser Preenchido !").withType(ui::mtError);
            gui::click(*d.B_Grava);
            gui::typeAndLeave(*d.DBEdit_Numero, "DEV-1");
            user.expectMessage("Atenção! Informe a data de vencimento! ").withType(ui::mtInformation);
            gui::click(*d.B_Grava);
            // The refused save moves the focus to the missing due date and leaves the window open
            // for another try.
            EXPECT_EQ(d.ActiveControl(), d.DBDate_Vencimento);
            EXPECT_FALSE(d.ModalEnded());
            gui::type(*d.DBDate_Vencimento, "30/01/2027");   // typed, and saved without leaving it
            gui::click(*d.B_Grava);
            return ui::mrNone;
        });
        // The payable window opens during these clicks, so its handler had to be in place first.
        gui::click(*a.SpeedButton2);
        gui::click(*a.SpeedButton2);
    });
    EXPECT_EQ(codigo, 0) << resultado.toStdString();
    // The demo database starts without returns, so this one gets number 1, the ID that the title
    // query below looks up.
    EXPECT_TRUE(resultado.startsWith("finished: return 1")) << resultado.toStdString();
    // Every item of the order came back: 200 screws and 24 bottles, reason 2 (weight break).
    EXPECT_EQ(committed("SELECT SEQUENCIAL_PRODUTO, QUANTIDADE_DEVOLVIDA, CODIGO_MOTIVO_DEVOLUCAO FROM NORIX_VEN.ITEM_DEVOLUCAO_PEDIDO "
                        "ORDER BY 1"),
              (QList<QVariantList>{{1, 200, 2}, {3, 24, 2}}));
    // Going through the link table shows both that the title was saved and that it is tied to this
    // return.
    EXPECT_EQ(committed("SELECT T.NUMERO_TITULO, T.CODIGO_FORNECEDOR, T.VALOR, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') "
                        "FROM NORIX_FIN.TITULO_PAGAR T, NORIX_VEN.DEVOLUCAO_PEDIDO_PAGAR L "
                        "WHERE L.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND L.ID_DEVOLUCAO_PEDIDO = 1"),
              (QList<QVariantList>{{"DEV-1", 503, 950, "30/01/2027"}}));
}

TEST_F(AssistenteHost, ACancelledReturnLeavesNothing)
{
    // The return is carried through B_GerarPedido first, so that cancelling has work to undo.
    const int codigo = roda(tdDevolucao, [&](A& a) {
        gui::typeAndLeave(*a.CurrencyEdit1, "1");
        gui::click(*a.SpeedButton14);
        user.expectMessage("Confirma atualização do pedido? ").answer(ui::mrYes);
        user.expectMessage("Processamento Concluído!");
        gui::click(*a.B_GerarPedido);
        user.expectMessageContaining("Todo processo já realizado será desfeito!").answer(ui::mrYes);
        gui::click(*a.Cancelar[0]);
    });
    // A cancelled run returns 0 just as a finished one does; the start of the output tells them
    // apart.
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(resultado.startsWith("cancelled")) << resultado.toStdString();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_VEN.DEVOLUCAO_PEDIDO"), (QList<QVariantList>{{0}}));
    // SUM gives NULL when the items hold no quantity, and NVL makes that 0, so an untouched order
    // passes whether its returned quantities are empty or zero.
    EXPECT_EQ(committed("SELECT NVL(SUM(QUANTIDADE_DEVOLVIDA), 0) FROM NORIX_VEN.ITEM_PEDIDO"), (QList<QVariantList>{{0}}));
}

TEST_F(AssistenteHost, AnUnknownOrderOrKindIsRefused)
{
    // roda is not used here because it waits for the assistant's window, and neither call is
    // expected to open one.
    options.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(options.database);
    QString saida, erro;
    QTextStream out(&saida), err(&erro);
    // Order 9999 does not exist, which gives code 1. The next call names the existing order 5001
    // with kind 9, so its code 2 comes from the kind.
    EXPECT_EQ(host::runGoodsReturnAssistant(db::embeddedConnection(*session), options, {9999, 0}, out, err), 1);
    EXPECT_EQ(host::runGoodsReturnAssistant(db::embeddedConnection(*session), options, {5001, 9}, out, err), 2);
    err.flush();
    EXPECT_TRUE(erro.contains("no order 9999")) << erro.toStdString();
}

} // namespace
