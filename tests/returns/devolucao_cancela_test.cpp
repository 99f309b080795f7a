// Cancelling a return's outgoing invoice from the returns list: the confirmation, the date and
// reason checks, what reaches the server and the list row, and the companies sent to the emitter.
#include <QCoreApplication>
#include <QTemporaryDir>

#include "returns/U_Devolucao_Nota_Entrada_Cancela.h"
#include "tests/returns/returns_fixture.h"

using namespace returnstest;

namespace {

// Each test here that presses OK expects this question first, before any error about the date or
// the reason.
const QString Confirma = QStringLiteral("Confirma o cancelamento da Nota de Saida!");

// Fixture with two returns and one helper that drives the cancel dialog from the list's menu. The
// tests change return 2 and use return 1 as the neighbour that must stay as it was.
class Cancela : public DevolucaoTest {
protected:
    void SetUp() override
    {
        DevolucaoTest::SetUp();
        // The invoices of returns 1 and 2 are read back below under the keys 1001 and 1002,
        // starting in states D and I.
        devolucao(1, 1, "D", 5);
        devolucao(2, 1, "I", 6);
    }
    // Opens the cancel dialog on return `id` and acts in it; `result` ends it when the actions
    // did not close it.
    int noCancelamento(int id, const std::function<ui::TModalResult(TF_Devolucao_Nota_Entrada_Cancela&)>& acao)
    {
        // A test may open the list earlier and change the database behind it; the list is then
        // kept, with the rows it has already read.
        if (!lista)
            abreLista();
        posiciona(id);
        // Counts how often the dialog appeared. A result of 0 tells the caller that the list
        // refused before opening it.
        int vistas = 0;
        user.onModal("TF_Devolucao_Nota_Entrada_Cancela", [&](ui::TForm& f) {
            ++vistas;
            return acao(static_cast<TF_Devolucao_Nota_Entrada_Cancela&>(f));
        });
        // Click returns only once the modal dialog has ended, so the handler can capture the count
        // and the action by reference.
        lista->CancelaNota1->Click();
        // However the dialog ended, its global pointer must be null again.
        EXPECT_EQ(F_Devolucao_Nota_Entrada_Cancela, nullptr);
        return vistas;
    }
};

TEST_F(Cancela, AnsweringNoClosesWithoutCallingTheServer)
{
    const int vistas = noCancelamento(2, [&](TF_Devolucao_Nota_Entrada_Cancela& f) {
        EXPECT_EQ(f.Caption(), "Cancelamento de Nota Fiscal");
        EXPECT_EQ(f.AdrockDateTimeEdit1->Date().value, core::Date().value);
        // A reason is filled in, so that the No answer alone can be what stops the cancellation.
        gui::typeAndLeave(*f.Edit1, "Avaria");
        user.expectMessage(Confirma).withType(ui::mtInformation).withButtons(ui::mbYesNo).answer(ui::mrNo);
        gui::click(*f.B_OK);
        return ui::mrNone;   // the click closed it
    });
    EXPECT_EQ(vistas, 1);
    // State and reason are compared as one string, with NVL turning a missing reason into '-':
    // "I-" means still issued and no reason stored.
    EXPECT_EQ(value("SELECT SITUACAO || NVL(MOTIVO_CANCELAMENTO, '-') FROM NORIX_MAT.NOTA_SAIDA "
                    "WHERE SEQUENCIAL_NOTA_SAIDA = 1002").toString(), "I-");
    EXPECT_EQ(lista->Q_Devolucao->FieldByName("SITUACAO_NOTA_SAIDA")->AsString(), "I");
}

TEST_F(Cancela, AnInvalidDateOrBlankReasonKeepsTheDialogOpen)
{
    // focaData tells which field must hold the focus after the error: the date when true, the
    // reason when false.
    struct Caso { const char* data; const char* motivo; const char* mensagem; bool focaData; };
    // 31/02/2026 is well formed but not a calendar day, and a reason made only of spaces counts as
    // blank.
    const Caso casos[] = {
        {"", "Avaria", "Data inválida !", true},
        {"31/02/2026", "Avaria", "Data inválida !", true},
        {"15/12/2026", "", "Informe um motivo válido !", false},
        {"15/12/2026", "     ", "Informe um motivo válido !", false},
    };
    noCancelamento(2, [&](TF_Devolucao_Nota_Entrada_Cancela& f) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.data) + " / '" + c.motivo + "'");
            // Typing replaces the whole text, so no case inherits a value from the one before.
            gui::type(*f.AdrockDateTimeEdit1, QString::fromUtf8(c.data));
            gui::type(*f.Edit1, QString::fromUtf8(c.motivo));
            // The confirmation precedes the field checks, so each case answers Yes and then meets
            // its error.
            user.expectMessage(Confirma).answer(ui::mrYes);
            user.expectMessage(QString::fromUtf8(c.mensagem)).withType(ui::mtError);
            gui::click(*f.B_OK);
            // Verified inside the loop, so that each case settles its own messages before the next
            // one queues more.
            user.verify();
            // mrNone means the dialog is still open, which lets all four cases run in a single
            // dialog.
            EXPECT_EQ(f.ModalResult(), ui::mrNone);
            // The two controls have different classes; the casts give both branches of the
            // conditional one pointer type.
            EXPECT_EQ(f.ActiveControl(), c.focaData ? static_cast<ui::TWinControl*>(f.AdrockDateTimeEdit1)
                                                    : static_cast<ui::TWinControl*>(f.Edit1));
        }
        return ui::mrCancel;
    });
    EXPECT_EQ(value("SELECT SITUACAO FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1002").toString(), "I");
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(Cancela, OkCancelsTheInvoiceOnTheServerAndShowsTheRowCancelled)
{
    noCancelamento(2, [&](TF_Devolucao_Nota_Entrada_Cancela& f) {
        EXPECT_EQ(f.Edit1->MaxLength(), 40);
        // Of the 45 characters typed, the field keeps 40.
        gui::type(*f.Edit1, QString(45, QLatin1Char('x')));
        EXPECT_EQ(f.Edit1->Text().size(), 40);
        gui::type(*f.AdrockDateTimeEdit1, "10/12/2026");
        // With its outer spaces this text has 37 characters, so the limit of 40 cuts nothing and
        // the stored value differs only by the trimming.
        gui::type(*f.Edit1, "  Mercadoria avariada no transporte  ");
        user.expectMessage(Confirma).answer(ui::mrYes);
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    EXPECT_EQ(support::rowsOf(session(), "SELECT SITUACAO, TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY'), MOTIVO_CANCELAMENTO "
                                         "FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1002"),
              (QList<QVariantList>{{"C", "10/12/2026", "Mercadoria avariada no transporte"}}));
    EXPECT_EQ(value("SELECT SITUACAO FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1001").toString(), "D");
    EXPECT_EQ(lista->Q_Devolucao->FieldByName("ID_NOTA_DEVOLUCAO")->AsInteger(), 2);
    EXPECT_EQ(lista->Q_Devolucao->FieldByName("SITUACAO_NOTA_SAIDA")->AsString(), "C");
    // Browse state shows that marking the row as cancelled left no edit open in the dataset.
    EXPECT_EQ(lista->Q_Devolucao->State(), db::dsBrowse);
    EXPECT_EQ(lista->DBGrid1->Canvas()->Font()->Color(), ui::clRed);
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

// The server refuses what cannot be cancelled (here, cancelled meanwhile from another workstation);
// its message reaches the error window and the dialog stays open.
TEST_F(Cancela, TheServersRefusalReachesTheErrorWindow)
{
    // Opened before the update, the list still holds the invoice as I, so the dialog opens on a
    // row that is already C in the database.
    abreLista();
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_SAIDA = 1002");
    session().commit();
    noCancelamento(2, [&](TF_Devolucao_Nota_Entrada_Cancela& f) {
        gui::type(*f.Edit1, "Avaria");
        user.expectMessage(Confirma).answer(ui::mrYes);
        gui::click(*f.B_OK);
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        return ui::mrCancel;
    });
    // An assertion that stops the test, because erros[0] is read next.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains("ORA-20005")) << erros[0].toStdString();
    EXPECT_EQ(value("SELECT NVL(MOTIVO_CANCELAMENTO, '-') FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1002")
                  .toString(), "-");
    // Called directly with 9999, a key that neither of this fixture's returns uses, the procedure
    // must raise an error as well.
    EXPECT_THROW(exec("BEGIN NORIX_MAT.PKG_NOTA_DEVOLUCAO.CANCELAR_NOTA(:1, SYSDATE, 'x'); END;", {9999}),
                 std::exception);
}

// Companies emitting their NF-e through the system's own emitter in production cancel there.
TEST_F(Cancela, TheOwnEmittersCompaniesAreSentToTheEmitter)
{
    struct Caso { int nfe, ambiente, emissor; bool dialogo; };
    // The first row meets all three conditions; each of the others changes just one of them, which
    // is enough to bring the dialog back.
    const Caso casos[] = {{1, 1, 1, false}, {1, 2, 1, true}, {1, 1, 2, true}, {0, 1, 1, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.nfe << c.ambiente << c.emissor);
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = :1, IDENTIFICACAO_AMBIENTE_NFE = :2, TIPO_EMISSOR = :3 "
             "WHERE CODIGO_EMPRESA = 1", {c.nfe, c.ambiente, c.emissor});
        session().commit();
        // The list is rebuilt for each case so that it works with the parameters just committed.
        lista.reset();
        abreLista();
        if (!c.dialogo)
            user.expectMessage("Para cancelar a(s) nota(s) selecionada(s) utilize o Emissor Norix.")
                .withType(ui::mtInformation);
        EXPECT_EQ(noCancelamento(2, [](TF_Devolucao_Nota_Entrada_Cancela&) { return ui::mrCancel; }), c.dialogo ? 1 : 0);
        user.verify();
    }
}

// Two workstations on one database file: after this one cancelled return 2, the other changes
// the return's remarks; this one's list must not write its old copy of the row back at its next
// apply (here, saving return 1 through the detail window).
class CancelaDuasEstacoes : public Cancela {
protected:
    // Puts the fixture's session on a file, which a second session can open too.
    std::unique_ptr<server::Session> abreBanco() override
    {
        return server::Session::openFile(pasta.filePath(QStringLiteral("devolucoes.db")));
    }
    // Built with the fixture object, before SetUp runs, so the path exists when the session is
    // opened.
    QTemporaryDir pasta;
};

TEST_F(CancelaDuasEstacoes, AnotherWorkstationsLaterChangeSurvivesThisListsNextSave)
{
    noCancelamento(2, [&](TF_Devolucao_Nota_Entrada_Cancela& f) {
        gui::type(*f.Edit1, "Avaria");
        user.expectMessage(Confirma).answer(ui::mrYes);
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    // Must name the same file as abreBanco, or the two sessions would not share any data.
    auto outra = server::Session::openFile(pasta.filePath(QStringLiteral("devolucoes.db")));
    outra->execute("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET OBSERVACAO = 'Conferido pela outra estação' "
                   "WHERE ID_NOTA_DEVOLUCAO = 2");
    outra->commit();

    posiciona(1);
    bool salvo = false;
    user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
        gui::click(*d.B_Grava);
        // Without this flag the final check could pass although no save had taken place.
        salvo = true;
        return ui::mrCancel;
    });
    gui::click(*lista->B_Altera);
    ASSERT_TRUE(salvo);
    // Both changes must stand together: the remark from the second session and the cancellation
    // from the first.
    EXPECT_EQ(support::rowsOf(*outra, "SELECT D.OBSERVACAO, N.SITUACAO FROM NORIX_MAT.NOTA_DEVOLUCAO D, "
                                      "NORIX_MAT.NOTA_SAIDA N WHERE D.ID_NOTA_DEVOLUCAO = 2 "
                                      "AND N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA"),
              (QList<QVariantList>{{"Conferido pela outra estação", "C"}}));
}

} // namespace
