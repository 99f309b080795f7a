// The matrix text document: texts on the grid in each type size, right-aligned numbers, accents
// removed, pages; the printer's own codes as they leave for a file or a queue; the preview's print
// and close.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Exceptions.h"
#include "platform/report/TRDprint.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/Gui.h"
#include "tests/support/MatrixQueue.h"
#include "tests/support/Printers.h"

namespace {

// Each test gets a new document without an owner and an empty list of recorded print jobs, so job
// counts start at zero.
class RDprint : public gui::GuiTest {
protected:
    rpt::TRDprint rd{nullptr};
    support::RecordingMatrixQueue fila;
};

TEST_F(RDprint, TextsLandOnTheGridAtTheirLineAndColumnWithAccentsRemoved)
{
    // The grid size is set before Abrir(). With five lines, Texto() gives back exactly the five
    // strings compared below.
    rd.TamanhoQteLinhas = 5;
    rd.TamanhoQteColunas = 30;
    rd.Abrir();
    rd.Imp(1, 1, QStringLiteral("Certificação Nº 12"));
    // Column 5 means four blanks in front, whatever the type size: the text view gives each
    // character one grid column. The ordinal sign "ª" is reduced to a plain "a", as "º" became "o"
    // above.
    rd.ImpF(2, 5, QStringLiteral("ÁGUA ª"), rpt::S17cpp, true);
    // ImpD takes the column where the text ends. The 8 characters of "1.234,50" ending at column
    // 20 start at 13, after 12 blanks.
    rd.ImpD(3, 20, QStringLiteral("1.234,50"));
    // Carriage return and line feed become one blank each, so a text cannot move the lines after
    // it; hence the two blanks between the words.
    rd.Imp(4, 3, QStringLiteral("linha\r\nquebrada"));
    rd.ImpD(5, 30, QStringLiteral("fim"), rpt::S20cpp);
    EXPECT_EQ(rd.Texto(1), QStringList({QStringLiteral("Certificacao No 12"), QStringLiteral("    AGUA a"),
                                        QStringLiteral("            1.234,50"), QStringLiteral("  linha  quebrada"),
                                        QStringLiteral("                           fim")}));
    // Line numbers start again at 1 on the new page, and later writes go there.
    rd.Novapagina();
    rd.Imp(1, 2, QStringLiteral("segunda"));
    EXPECT_EQ(rd.PaginaAtual(), 2);
    EXPECT_EQ(rd.Texto(2).first(), QStringLiteral(" segunda"));

    // Unlike the grid size, this setting takes effect on a document that is already open.
    rd.RemoveAcentos = false;
    rd.Imp(2, 1, QStringLiteral("ção"));
    EXPECT_EQ(rd.Texto(2).at(1), QStringLiteral("ção"));
}

TEST_F(RDprint, AWriteOffThePageOrOnAClosedDocumentIsRefused)
{
    EXPECT_THROW(rd.Imp(1, 1, QStringLiteral("x")), core::Exception);
    rd.TamanhoQteLinhas = 10;
    rd.TamanhoQteColunas = 20;
    rd.Abrir();
    for (auto [linha, coluna] : {std::pair{0, 1}, {11, 1}, {1, 0}, {1, 21}})
        EXPECT_THROW(rd.Imp(linha, coluna, QStringLiteral("x")), core::Exception) << linha << "," << coluna;
    // The settings of an open document are those it was opened with.
    rd.TamanhoQteLinhas = 40;
    EXPECT_THROW(rd.Imp(11, 1, QStringLiteral("x")), core::Exception);
}

TEST_F(RDprint, ThePrinterGetsItsOwnCodesForPositionsSizesBoldAndPages)
{
    // 44 lines at 8 per inch. The page length is sent as a number of lines, which is the 0x2c in
    // the opening codes.
    rd.TamanhoQteLinhas = 44;
    rd.TamanhoQteColunas = 80;
    rd.TamanhoQteLPP = 8;
    rd.FonteTamanhoPadrao = rpt::S10cpp;
    rd.Abrir();
    // Columns are measured at the default 10 per inch even when a text is set in another size, so
    // the positions of the next two texts follow from the column and not from their own type.
    rd.Imp(2, 11, QStringLiteral("Ação"));                       // 10 cpi: 1 inch = 60/60
    rd.ImpF(2, 31, QStringLiteral("B"), rpt::S17cpp, true);      // 3 inches = 180
    rd.ImpD(3, 12, QStringLiteral("12"), rpt::S12cpp);           // ends at 1.2": 72 - 10 = 62
    rd.Novapagina();
    rd.ImpF(1, 1, QStringLiteral("Z"), rpt::S20cpp);
    // ESC/P in order: reset, line spacing of 1/8 inch, page length; then for each text its
    // position in 1/60 inch, the pitch (P or M), condensed on (0x0f) or off (0x12) and bold on (E)
    // or off (F). Lengths are given because the position's zero byte would end a C string.
    // Literals are split before "0", "C", "E" and "F", which the hex escape would otherwise
    // swallow as digits.
    const QByteArray esperado = QByteArray("\x1b@" "\x1b" "0" "\x1b" "C" "\x2c", 7)
                                + "\r\n" + QByteArray("\x1b$\x3c\x00", 4) + "\x1bP\x12" "\x1b" "F" "Acao"
                                + QByteArray("\x1b$\xb4\x00", 4) + "\x1bP\x0f" "\x1b" "E" "B"
                                + "\r\n" + QByteArray("\x1b$\x3e\x00", 4) + "\x1bM\x12" "\x1b" "F" "12"
                                + "\r\f"
                                + QByteArray("\x1b$\x00\x00", 4) + "\x1bM\x0f" "\x1b" "F" "Z"
                                + "\r\f" + "\x1b@";
    EXPECT_EQ(rd.EscP(), esperado);
}

TEST_F(RDprint, TextPastTheRightEdgeIsCutSoThePrinterDoesNotWrapIt)
{
    rd.TamanhoQteLinhas = 2;
    rd.TamanhoQteColunas = 10;
    rd.Abrir();
    rd.Imp(1, 8, QStringLiteral("ABCDEF"));                       // 3 columns left
    rd.ImpF(2, 9, QStringLiteral("abcdefghij"), rpt::S20cpp);     // 2 columns = 4 characters at 20 cpi
    const QByteArray escp = rd.EscP();
    // Both halves are needed: the text must reach the edge (ABC in columns 8 to 10) and must stop
    // there.
    EXPECT_TRUE(escp.contains("ABC") && !escp.contains("ABCD"));
    EXPECT_TRUE(escp.contains("abcd") && !escp.contains("abcde"));
}

TEST_F(RDprint, ClosingPrintsToTheFileOrTheQueueAndAnEmptyDocumentNowhere)
{
    QTemporaryDir dir;
    rd.Titulo = QStringLiteral("Certificado");
    rd.Copias = 3;
    rd.Fila = QStringLiteral("matricial");
    // One object is opened and closed three times in this test; title, copies and queue name stay
    // as set. The first document receives no text and must not produce a job.
    rd.Abrir();
    rd.Fechar();
    EXPECT_TRUE(fila.jobs.empty());

    rd.Abrir();
    rd.Imp(1, 1, QStringLiteral("uma"));
    rd.Fechar();
    ASSERT_EQ(fila.jobs.size(), 1u);
    EXPECT_EQ(fila.jobs[0].queue, QStringLiteral("matricial"));
    EXPECT_EQ(fila.jobs[0].title, QStringLiteral("Certificado"));
    EXPECT_EQ(fila.jobs[0].copies, 3);
    // EscP() can still be called on the closed document and gives the same bytes that were sent.
    EXPECT_EQ(fila.jobs[0].escp, rd.EscP());
    EXPECT_EQ(rd.Texto(1).first(), QStringLiteral("uma"));   // still readable after closing

    // With an output file set, the same Fechar() writes there in place of the queue, so the job
    // count below stays at 1.
    rd.ArquivoSaida = dir.filePath(QStringLiteral("saida.prn"));
    rd.Abrir();
    rd.Imp(2, 2, QStringLiteral("duas"));
    rd.Fechar();
    QFile f(rd.ArquivoSaida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), rd.EscP());
    EXPECT_EQ(fila.jobs.size(), 1u);
}

TEST_F(RDprint, ThePreviewPrintsWhenAskedAndOtherwiseRunsTheCancelEvent)
{
    rd.MostrarPreview = true;
    int cancelados = 0;
    rd.OnCancel = [&](rpt::TRDprint&) { ++cancelados; };
    // Builds the same two-page document each time and lets Fechar() open the preview. The handler
    // is registered first, because the modal form is shown and answered inside that call.
    const auto mostra = [&](const char* botao, bool habilitado) {
        user.onModal("TRDprintPreview", [&, botao, habilitado](ui::TForm& f) {
            EXPECT_EQ(gui::find<ui::TLabel>(f, "LbPagina").Caption(), QStringLiteral("Página 1 de 2"));
            // Kept where NORIX_PICTURES says, to be looked at; else in the run's temporary folder.
            gui::savePicture(f, QDir(qEnvironmentVariable("NORIX_PICTURES", QDir::tempPath()))
                                    .filePath(QStringLiteral("rdprint_preview.png")));
            gui::click(gui::find<ui::TSpeedButton>(f, "B_Proxima"));
            EXPECT_EQ(gui::find<ui::TLabel>(f, "LbPagina").Caption(), QStringLiteral("Página 2 de 2"));
            EXPECT_EQ(gui::find<ui::TSpeedButton>(f, "B_Imprimir").Enabled(), habilitado);
            gui::click(gui::find<ui::TSpeedButton>(f, botao));
            // The button clicked above ends the form itself, so the handler adds no result of its
            // own.
            return ui::mrNone;
        });
        rd.Abrir();
        rd.Imp(1, 1, QStringLiteral("um"));
        rd.ImpF(3, 10, QStringLiteral("Certificado Sanitário"), rpt::S17cpp, true);
        rd.ImpD(5, 60, QStringLiteral("1.234,500"), rpt::S20cpp);
        rd.Novapagina();
        rd.Imp(1, 1, QStringLiteral("dois"));
        rd.Fechar();
    };
    // Closing the preview sends nothing and raises the cancel event once; printing afterwards adds
    // one job and leaves that count at 1.
    mostra("B_Fechar", true);
    EXPECT_TRUE(fila.jobs.empty());
    EXPECT_EQ(cancelados, 1);
    mostra("B_Imprimir", true);
    ASSERT_EQ(fila.jobs.size(), 1u);
    EXPECT_TRUE(fila.jobs[0].escp.contains("dois"));
    EXPECT_EQ(cancelados, 1);
    // With the print button switched off it must appear disabled, and the document can only be
    // closed, so no second job arrives.
    rd.PreviewBotaoImprimir = false;
    mostra("B_Fechar", false);
    EXPECT_EQ(fila.jobs.size(), 1u);
}

TEST_F(RDprint, PreparedPagesPutEachTextAtItsPrintedPlace)
{
    // 12 lines at 6 per inch make 2 inches, and 80 columns at 10 per inch make 8.
    rd.TamanhoQteLinhas = 12;
    rd.TamanhoQteColunas = 80;
    rd.Abrir();
    rd.Imp(7, 41, QStringLiteral("meio"));
    const rpt::TPreparedReport paginas = rd.PaginasPreparadas();
    ASSERT_EQ(paginas.size(), 1u);
    // 8 inches by 2 inches of grid, a quarter inch around it, at 96 units an inch.
    EXPECT_DOUBLE_EQ(paginas[0].size.width(), 8 * 96 + 48);
    EXPECT_DOUBLE_EQ(paginas[0].size.height(), 2 * 96 + 48);
    ASSERT_EQ(paginas[0].items.size(), 1u);
    EXPECT_DOUBLE_EQ(paginas[0].items[0].rect.left(), 24 + 4 * 96);
    EXPECT_DOUBLE_EQ(paginas[0].items[0].rect.top(), 24 + 6 * 16);
}

// Lines spaced at 8 lpi on a 6 lpi page: the printer switches before the line feeds that leave
// them and back before the page ends; on screen the lines below move up, the page does not shrink.
TEST_F(RDprint, LinesAtEightPerInchAreShorterOnPaperAndOnScreen)
{
    rd.TamanhoQteLinhas = 6;
    rd.TamanhoQteColunas = 80;
    rd.Abrir();
    EXPECT_THROW(rd.Espacamento(3, 4, 7), core::Exception);
    EXPECT_THROW(rd.Espacamento(5, 7, 8), core::Exception);
    rd.Espacamento(3, 4, 8);
    for (int linha : {2, 3, 4, 5})
        rd.Imp(linha, 1, QString::number(linha));
    const QByteArray texto = QByteArray("\x1b$\x00\x00", 4) + "\x1bP\x12" "\x1b" "F";
    const QByteArray esperado = QByteArray("\x1b@" "\x1b" "2" "\x1b" "C" "\x06", 7)
                                + "\r\n" + texto + "2"
                                + "\r\n" + texto + "3"
                                + "\x1b" "0" "\r\n" + texto + "4"
                                + "\r\n" + texto + "5"
                                + "\x1b" "2" "\r\f" + "\x1b@";
    EXPECT_EQ(rd.EscP(), esperado);
    const rpt::TPreparedReport paginas = rd.PaginasPreparadas();
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_DOUBLE_EQ(paginas[0].size.height(), 96 + 48);
    QList<double> topos;
    for (const rpt::TPageItem& i : paginas[0].items)
        topos << i.rect.top() - 24;
    EXPECT_EQ(topos, (QList<double>{16, 32, 44, 56}));
    EXPECT_EQ(rd.LinhasPorPolegada(4), 8);
    EXPECT_EQ(rd.LinhasPorPolegada(5), 6);
    rd.Abrir();   // a new document starts evenly spaced
    EXPECT_EQ(rd.LinhasPorPolegada(4), 6);
}

// A print queue that fails says why: no print service to run, or the code it ended with when it
// gave no message of its own.
TEST_F(RDprint, AFailedQueueSaysWhy)
{
    // /bin/false exits with code 1 and prints nothing, which forces the wording built from the
    // exit code. No queue is named, so both messages speak of the default printer.
    const std::pair<const char*, const char*> casos[] = {
        {"/nonexistent/lp", "Não foi possível imprimir em impressora padrão: o serviço de impressão do sistema "
                            "(/nonexistent/lp) não pôde ser executado"},
        {"/bin/false", "Não foi possível imprimir em impressora padrão: o serviço de impressão do sistema (/bin/false) "
                       "terminou com o código 1."},
    };
    for (auto [programa, motivo] : casos) {
        rpt::TFilaSistemaImpressao lp;
        lp.Programa = QString::fromLatin1(programa);
        try {
            lp.Envia(QString(), QByteArray("x"), QStringLiteral("teste"), 1);
            // Reached when Envia() returns without throwing. ADD_FAILURE records that and lets the
            // loop go on to the next case.
            ADD_FAILURE() << programa;
        } catch (const core::Exception& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(motivo))) << e.message().toStdString();
        }
    }
}

} // namespace
