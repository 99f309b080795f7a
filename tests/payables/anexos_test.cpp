// The attachments of a payable title on the demo database: a file added, described, changed,
// opened and deleted through the page "Anexos" and its window, its bytes read back byte for byte,
// the checks before a row is stored, the file written where nobody else finds it, and the
// attachments of an incoming invoice and of its titles.
#include "tests/payables/payables_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "platform/ui/db/cxGrid.h"

using namespace pagar;

namespace {

using A = TF_Titulo_Pagar_Detalhe_Anexos;

// Returns 768 bytes: the values 0 to 255, three times over. The zeros, line ends and bytes above
// 127 mean that storage which treated the file as text, or stopped at the first zero, would fail
// the comparison.
QByteArray TodosOsBytes()
{
    QByteArray b;
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 256; ++c)
            b.append(char(c));
    return b;
}

// The helpers here script the attachment window and check the file handed to the desktop. Whatever
// the scripted user is to answer must be registered before the click or key that causes it,
// because the window is modal and the handler runs inside that call.
class Anexos : public TituloPagarTest {
protected:
    // Registers a handler and returns at once; `usuario` runs later, when a click opens the
    // window. It is copied into the handler, but what it captured by reference must still exist at
    // that click. The handler returns mrNone because `usuario` itself ends the window, through
    // B_Grava or B_Sair.
    void noDialogo(std::function<void(A&)> usuario)
    {
        user.onModal(QStringLiteral("TF_Titulo_Pagar_Detalhe_Anexos"), [usuario](ui::TForm& f) {
            usuario(static_cast<A&>(f));
            return ui::mrNone;
        });
    }
    // The QFile closes as the function returns, so the bytes are on disk before the caller uses
    // the path.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
    // Ordered by key so that the result can be compared with a literal list.
    Rows anexos(int titulo)
    {
        return committed("SELECT DESCRICAO, NOME_ARQUIVO, ARQUIVO FROM NORIX_FIN.TITULO_PAGAR_ANEXOS "
                         "WHERE SEQUENCIAL_TITULO_PAGAR = :1 ORDER BY ID_TITULO_PAGAR_ANEXOS",
                         {titulo});
    }
    // The "Abrir" button in the "Arquivo" cell of row `linha`.
    static void abre(ui::TcxGridDBTableView& visao, int linha)
    {
        // Found by field name, so moving the column in the grid does not break the click. Its
        // Index then serves as the model's column.
        ui::TcxGridColumn* coluna = visao.GetColumnByFieldName("NOME_ARQUIVO");
        QAbstractItemView* grade = visao.View();
        const QRect celula = grade->visualRect(grade->model()->index(linha, coluna->Index()));
        // Clicks the centre of the cell's first button. The rectangle comes from the view's
        // layout, so the tab holding the grid must be showing.
        clicaEm(grade, coluna->ButtonProperties()->ButtonRects(celula).at(0).center());
    }
    // What the desktop's program was given, with its bytes.
    QString aberto;
    QByteArray lido;
    void esperaAbertura(const QString& nome)
    {
        // The separator in front makes the file name match from its first character: "/recibo.pdf"
        // is not found in a path ending in "/x_recibo.pdf".
        user.expectOpenDocumentContaining(QDir::separator() + nome);
    }
    void confereAberto(const QString& nome, const QByteArray& bytes)
    {
        // Takes the last thing the scripted user was shown, so this must be called right after the
        // opening, before another message or dialog is answered. It also leaves the path in
        // `aberto` for the test to use.
        const auto& h = user.history();
        ASSERT_FALSE(h.empty());
        aberto = h.back().text;
        EXPECT_EQ(QFileInfo(aberto).fileName(), nome);
        // A folder of its own under the temporary folder, the file readable by its owner alone.
        EXPECT_NE(QFileInfo(aberto).absolutePath(), QDir::temp().absolutePath());
        EXPECT_TRUE(QFileInfo(aberto).absolutePath().startsWith(QDir::temp().absolutePath()));
        // The mask keeps three bits: reading by others, reading by the group and execution by the
        // owner. Comparing with empty permissions requires the three to be clear, and that holds
        // for setup.exe too.
        EXPECT_EQ(QFile(aberto).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ExeOwner),
                  QFileDevice::Permissions());
        QFile f(aberto);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
    // GoogleTest builds a new fixture object for each test, so a test starts with an empty folder,
    // which is removed with its files when the object is destroyed.
    QTemporaryDir pasta;
};

// The table is read between the steps while the title's window is still open, and that window is
// finally left without saving. The attachment must therefore be stored by its own window, not by
// the title's save.
TEST_F(Anexos, EndToEndAFileIsAttachedDescribedOpenedAndDeletedWithItsBytesKept)
{
    const QByteArray bytes = TodosOsBytes();
    const QString origem = arquivo("conhecimento frete.pdf", bytes);
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.tabAnexos);
        // With no attachment listed, adding is the one action on offer; changing and deleting wait
        // for a row.
        EXPECT_TRUE(d.B_AdicionaAnexos->Enabled());
        EXPECT_FALSE(d.B_ModificaAnexos->Enabled());
        EXPECT_FALSE(d.B_ExcluiAnexos->Enabled());
        noDialogo([&](A& a) {
            EXPECT_EQ(a.Caption(), QString::fromUtf8("Título Pagar Detalhe Anexos"));
            // Queued before F3 because the file dialog is answered while the key press is being
            // handled.
            user.expectOpenFile().answer(origem);
            gui::pressKey(*a.edtArquivo, ui::VK_F3);
            // The box shows the bare file name, although the dialog answered with a full path.
            EXPECT_EQ(a.edtArquivo->Text(), "conhecimento frete.pdf");
            gui::type(*a.DBMemo1, "Conhecimento do frete de novembro.");
            gui::click(*a.B_Grava);
            EXPECT_TRUE(a.ModalEnded());
        });
        gui::click(*d.B_AdicionaAnexos);
        EXPECT_EQ(anexos(6001), (Rows{{"Conhecimento do frete de novembro.", "conhecimento frete.pdf", bytes}}));
        EXPECT_TRUE(d.B_ModificaAnexos->Enabled());

        // A new description without a new file keeps the bytes.
        noDialogo([&](A& a) {
            gui::type(*a.DBMemo1, "Conhecimento CT-e 7781.");
            gui::click(*a.B_Grava);
            EXPECT_TRUE(a.ModalEnded());
        });
        gui::click(*d.B_ModificaAnexos);
        EXPECT_EQ(anexos(6001), (Rows{{"Conhecimento CT-e 7781.", "conhecimento frete.pdf", bytes}}));

        esperaAbertura("conhecimento frete.pdf");
        abre(*d.cxGridAnexosDBTV, 0);
        confereAberto("conhecimento frete.pdf", bytes);

        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        gui::click(*d.B_ExcluiAnexos);
        // The deleted row was the last one, so the button goes back to its state at the start.
        EXPECT_FALSE(d.B_ModificaAnexos->Enabled());
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    // Read after the title was left unsaved: the deletion does not depend on the title's save
    // either.
    EXPECT_EQ(anexos(6001), Rows{});
}

// Three refusals are tried in the same window. ModalEnded must stay false after each, or the next
// step would act on a window already closed.
TEST_F(Anexos, AnAttachmentNeedsAFileAndADescription)
{
    const QString origem = arquivo("nota.xml", "<nota/>");
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.tabAnexos);
        noDialogo([&](A& a) {
            // The description is filled in first, so the missing file is the one thing left to
            // refuse.
            gui::type(*a.DBMemo1, "Sem arquivo.");
            user.expectMessage(QString::fromUtf8("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."))
                .withType(ui::mtError);
            gui::click(*a.B_Grava);
            EXPECT_FALSE(a.ModalEnded());
            user.expectOpenFile().answer(origem);
            gui::click(*a.B_Anexo);
            // Emptied again now that a file is chosen, so the save gets past the first check and
            // stops at the second.
            gui::type(*a.DBMemo1, "");
            user.expectMessage(QString::fromUtf8("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. "
                                                 "Por favor verifique."))
                .withType(ui::mtError);
            gui::click(*a.B_Grava);
            EXPECT_FALSE(a.ModalEnded());
            // A file that is gone by the time the row is saved fails the save: nothing is stored.
            gui::type(*a.DBMemo1, "A nota.");
            // Removed after being chosen but before the save, which shows that the save still
            // needs the file on disk.
            QFile::remove(origem);
            gui::click(*a.B_Grava);
            EXPECT_FALSE(a.ModalEnded());
            // The failed save leaves the typed data pending, so closing asks about it; No discards
            // it.
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*a.B_Sair);
        });
        gui::click(*d.B_AdicionaAnexos);
        saiSemGravar(d);
    });
    // The one error is the vanished file. The two earlier refusals were messages and do not count
    // here.
    EXPECT_EQ(erros.size(), 1);
    EXPECT_EQ(anexos(6001), Rows{});
}

TEST_F(Anexos, AStoredNameWithFoldersOpensAsItsNameAndAProgramOnlyWhenConfirmed)
{
    // Inserted directly so that the stored name can hold what a file dialog would not give:
    // backslashes, a drive, a slash and parent folders. Only "recibo.pdf" may reach the path that
    // is opened.
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO, "
         "ARQUIVO) VALUES (1, 6001, 'Recibo', :1, :2)",
         {QStringLiteral("..\\..\\C:\\Users\\fin/../recibo.pdf"), QByteArray("%PDF-1.4 recibo")});
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO, "
         "ARQUIVO) VALUES (2, 6001, 'Instalador', 'setup.exe', :1)",
         {QByteArray("MZ")});
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.tabAnexos);
        esperaAbertura("recibo.pdf");
        abre(*d.cxGridAnexosDBTV, 0);
        confereAberto("recibo.pdf", "%PDF-1.4 recibo");
        // Kept aside before the second opening, to compare the two paths.
        const QString primeiro = aberto;
        // A second opening takes a folder of its own.
        esperaAbertura("recibo.pdf");
        abre(*d.cxGridAnexosDBTV, 0);
        EXPECT_NE(user.history().back().text, primeiro);

        const QString pergunta = QString::fromUtf8(
            "O arquivo \"setup.exe\" é um programa e será executado ao ser aberto. Deseja abri-lo?");
        // No opening is queued with this No, while the Yes below has one: the answer decides
        // whether the program reaches the desktop.
        user.expectMessage(pergunta).answer(ui::mrNo);
        abre(*d.cxGridAnexosDBTV, 1);
        user.expectMessage(pergunta).answer(ui::mrYes);
        esperaAbertura("setup.exe");
        abre(*d.cxGridAnexosDBTV, 1);
        confereAberto("setup.exe", "MZ");
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

TEST_F(Anexos, OnAStationWithNoProgramForTheFileItIsKeptAndNamed)
{
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO, "
         "ARQUIVO) VALUES (1, 6001, 'Planta', 'planta.dwg', :1)",
         {QByteArray("AC1032 planta")});
    const QString guardado = QDir(U_NORIX::PastaArquivosGuardados()).filePath("planta.dwg");
    // A file kept by an earlier run would let the reading at the end pass without anything being
    // written now.
    QFile::remove(guardado);
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.tabAnexos);
        // The cancel stands for a desktop that could not open the file, which leads to the message
        // with the kept path.
        user.expectOpenDocumentContaining(QDir::separator() + QStringLiteral("planta.dwg")).cancel();
        user.expectMessage(QString::fromUtf8("Não há neste computador um programa que abra o arquivo.\n\n"
                                             "O arquivo está em:\n") + guardado);
        abre(*d.cxGridAnexosDBTV, 0);
        saiSemGravar(d);
    });
    // Read after the window has closed, so the kept file must outlive it.
    QFile f(guardado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "AC1032 planta");
    EXPECT_EQ(erros, QStringList());
}

TEST_F(Anexos, AnInvoicesAttachmentsListItsOwnAndItsTitlesFiles)
{
    altera(6012, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet6);
        // The button is enabled even without attachments; the click then answers with a warning
        // instead of a window.
        ASSERT_TRUE(d.B_AnexosNotaEntrada->Enabled());
        user.expectMessage(QString::fromUtf8("ATENÇÃO! A Nota Fiscal selecionada não possue anexos.")).withType(ui::mtWarning);
        gui::click(*d.B_AnexosNotaEntrada);
        saiSemGravar(d);
    });
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, NOME_ARQUIVO, "
         "ARQUIVO) VALUES (1, 8902, 'DANFE', 'danfe.pdf', :1)",
         {QByteArray("danfe")});
    // Attached to title 6013, while the window is opened from 6012: the list must reach the
    // invoice's other titles.
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO, "
         "ARQUIVO) VALUES (1, 6013, 'Boleto', 'boleto.pdf', :1)",
         {QByteArray("boleto")});
    // A control row: title 6001 does not belong to the invoice, so its file must stay out of the
    // list.
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO, "
         "ARQUIVO) VALUES (2, 6001, 'De outro título', 'outro.pdf', :1)",
         {QByteArray("outro")});
    altera(6012, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet6);
        user.onModal("TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada", [&](ui::TForm& f) {
            auto& n = static_cast<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada&>(f);
            EXPECT_EQ(n.Caption(), "Titulo Pagar Detalhe Anexos Nota Entrada");
            Rows listados;
            db::TQuery* q = n.Q_NotaEntradaAnexos;
            for (q->First(); !q->Eof(); q->Next())
                listados.append({q->FieldByName("ORIGEM")->Value(), q->FieldByName("DESCRICAO")->Value()});
            EXPECT_EQ(listados, (Rows{{"Nota Entrada", "DANFE"}, {QString::fromUtf8("Título - 51077/2"), "Boleto"}}));
            // The loop ended past the last row; the cursor goes back to the first before the grid
            // is clicked.
            q->First();
            esperaAbertura("danfe.pdf");
            abre(*n.cxGridAnexosDBTV, 0);
            confereAberto("danfe.pdf", "danfe");
            // Both listed rows have the key 1, each in its own table, so finding the right bytes
            // takes the origin as well as the key.
            esperaAbertura("boleto.pdf");
            abre(*n.cxGridAnexosDBTV, 1);
            confereAberto("boleto.pdf", "boleto");
            return ui::mrOk;
        });
        gui::click(*d.B_AnexosNotaEntrada);
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

} // namespace
