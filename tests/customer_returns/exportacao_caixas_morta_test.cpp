// The shipped-boxes transfer between the demo database and its master file, killed (SIGKILL) in
// the middle and run again: every box is afterwards in exactly one of the two files. The killed
// process is this test program itself, started on this same test with the demo's folder in its
// environment, running the transfer window back and forth until it is killed.
#include "customer_returns/U_ExportacaoProdutosExpedidos.h"
#include "tests/customer_returns/customer_returns_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <random>

namespace {

using E = TF_ExportacaoProdutosExpedidos;

const char* const PastaDaFilha = "NORIX_TESTE_TRANSFERENCIA_PASTA";

class ExportacaoCaixasMorta : public gui::GuiTest {
protected:
    // The demo database of `pasta` (made on first use) with its master behind the link MASTER.
    void abreDemo(const QString& pasta)
    {
        session_ = host::openDemoDatabase(QDir(pasta).filePath(QStringLiteral("demo.db")));
        session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
        session_->execute(QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 5001"));
        session_->commit();
        database_ = support::attachDataBase(*session_);
    }
    void TearDown() override
    {
        database_.reset();
        session_.reset();
        gui::GuiTest::TearDown();
    }
    // Every box of the demo's order 5001 to the master's order 6001 or, when 5001 has none left,
    // all of 6001 back.
    void transfere()
    {
        const bool paraMaster = session_->selectValue(QStringLiteral(
            "SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO_LOTE L, NORIX_VEN.ITEM_PEDIDO I "
            " WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = 5001")).toInt() > 0;
        core::Owned<E> janela(core::Create<E>(nullptr));
        user.onModal("TF_ExportacaoProdutosExpedidos", [&](ui::TForm& f) {
            auto& e = static_cast<E&>(f);
            gui::typeAndLeave(*e.nedtPedOrigem, "5001");
            gui::typeAndLeave(*e.Edt_ItemOrigem, "0");
            gui::typeAndLeave(*e.nedtPedDestino, "6001");
            gui::typeAndLeave(*e.Edt_ItemDestino, "0");
            user.expectMessage("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido "
                               "origem/destino ?")
                .answer(ui::mrYes);
            gui::click(paraMaster ? *e.btnOrigemDestinoTodos : *e.btnDestinoOrigemTodos);
            return ui::mrCancel;
        });
        janela->ShowModal();
    }
    // The box numbers of both files, each as often as it is there.
    QStringList caixas()
    {
        QStringList todas;
        for (const char* lado : {"", "@MASTER"})
            for (const QVariantList& row : support::rowsOf(*session_, QStringLiteral(
                     "SELECT NUMERO_CAIXA FROM NORIX_VEN.ITEM_PEDIDO_LOTE%1").arg(QLatin1String(lado))))
                todas << row.value(0).toString();
        todas.sort();
        return todas;
    }

    // The process the test kills (this test program started again on this test, the folder in
    // its environment): transfers back and forth, saying so after each, until it is killed (a
    // bound, should its parent be gone).
    void transfereSemParar(const QString& pasta)
    {
        abreDemo(pasta);
        for (int i = 0; i < 1000; ++i) {
            transfere();
            std::printf("transferiu\n");
            std::fflush(stdout);
        }
    }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
};

TEST_F(ExportacaoCaixasMorta, KilledInTheMiddleAndRunAgainLeavesEachBoxInOneFile)
{
    if (const QString daFilha = qEnvironmentVariable(PastaDaFilha); !daFilha.isEmpty())
        return transfereSemParar(daFilha);
    QTemporaryDir pasta;
    abreDemo(pasta.path());
    const QStringList antes = caixas();
    ASSERT_GE(antes.size(), 4);
    database_.reset();
    session_.reset();

    std::mt19937 acaso(std::random_device{}());
    int mortasTransferindo = 0;
    for (int rodada = 0; rodada < 4; ++rodada) {
        QProcess filha;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(PastaDaFilha, pasta.path());
        filha.setProcessEnvironment(env);
        filha.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ExportacaoCaixasMorta.KilledInTheMiddleAndRunAgainLeavesEachBoxInOneFile")});
        ASSERT_TRUE(filha.waitForStarted());
        QByteArray saida;
        while (!saida.contains("transferiu") && filha.state() == QProcess::Running && filha.waitForReadyRead(60000))
            saida += filha.readAllStandardOutput();
        ASSERT_TRUE(saida.contains("transferiu")) << saida.toStdString() << filha.readAllStandardError().toStdString();
        QThread::msleep(std::uniform_int_distribution<int>(0, 400)(acaso));
        mortasTransferindo += filha.state() == QProcess::Running;
        filha.kill();
        filha.waitForFinished(60000);

        // Opened again and the transfer run once more: each box once, in one file or the other.
        abreDemo(pasta.path());
        EXPECT_EQ(caixas(), antes) << "round " << rodada << " after the kill";
        transfere();
        EXPECT_EQ(caixas(), antes) << "round " << rodada << " after the transfer ran again";
        database_.reset();
        session_.reset();
    }
    EXPECT_GE(mortasTransferindo, 3);
}

} // namespace
