// U_NORIX's files of the workstation: the PDF merge, the grid export's file choice, opening and
// printing through the desktop, the refused registration of outside libraries, names.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/data/TDataSource.h"
#include "platform/ui/db/cxGrid.h"
#include "tests/support/Spreadsheet.h"
#include "tests/globals/U_NORIX_fixture.h"

using namespace U_NORIX;

namespace {

// Gives each test its own temporary folder, which is deleted with its contents when the fixture
// goes. Files the tested functions write elsewhere, such as the merged PDFs, have to be removed by
// the test itself.
class Arquivos : public unorixtest::NorixTest {
protected:
    // Writes a PDF with one page for each text and returns its path. The texts are later searched
    // for in the extracted text, so they should differ between pages.
    QString pdf(const QString& nome, const QStringList& paginas)
    {
        const QString caminho = pasta.filePath(nome);
        QPdfWriter escritor(caminho);
        // Declared after the writer and therefore destroyed before it. The painter ends and the
        // document is complete by the time the caller gets the path.
        QPainter p(&escritor);
        for (int i = 0; i < paginas.size(); ++i) {
            // The writer starts with a page open, so a new one is asked for only from the second
            // text on; otherwise the file would begin with a blank page and the page counts would
            // be off.
            if (i > 0)
                escritor.newPage();
            p.drawText(QPointF(200, 400), paginas[i]);
        }
        return caminho;
    }
    static QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        // Waits without a time limit. A program that cannot be started leaves the output empty,
        // which makes the checks on its text fail.
        p.waitForFinished(-1);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir pasta;
};

} // namespace

TEST_F(Arquivos, PdfMergeKeepsEveryPageInListOrder)
{
    const QString a = pdf("a.pdf", {"primeira folha"});
    const QString b = pdf("b.pdf", {"segunda folha", "terceira folha"});
    const QString saida = UneArquivosPDF({a, b}, "unido.pdf");
    // The merged file goes to the system's temporary folder under the given name, not beside its
    // sources.
    EXPECT_EQ(saida, QDir(QDir::tempPath()).filePath("unido.pdf"));
    EXPECT_TRUE(run("/usr/bin/pdfinfo", {saida}).contains(QRegularExpression("Pages:\\s+3")));
    const QString texto = run("/usr/bin/pdftotext", {saida, "-"});
    EXPECT_LT(texto.indexOf("primeira"), texto.indexOf("segunda"));
    EXPECT_LT(texto.indexOf("segunda"), texto.indexOf("terceira"));
    // indexOf gives -1 for a missing text, which would satisfy the first comparison above. With
    // this check the chain proves that all three texts are present.
    EXPECT_GE(texto.indexOf("primeira"), 0);
    // One file alone is copied whole; a file that is no PDF fails with the merger's error.
    EXPECT_TRUE(run("/usr/bin/pdfinfo", {UneArquivosPDF({b}, "um.pdf")}).contains(QRegularExpression("Pages:\\s+2")));
    QFile ruim(pasta.filePath("ruim.pdf"));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("isto não é um pdf");
    // Closed before the merge, so that the bytes have left the buffer and the merger reads the
    // whole file.
    ruim.close();
    EXPECT_THROW(UneArquivosPDF({a, ruim.fileName()}, "falha.pdf"), core::Exception);
    QFile::remove(saida);
    QFile::remove(QDir(QDir::tempPath()).filePath("um.pdf"));
}

TEST_F(Arquivos, GridExportAsksForAFileAndWritesXlsxOrXls)
{
    // A name without extension becomes .xlsx; an existing file is replaced only on Yes.
    user.expectSaveFile().answer(pasta.filePath("grade"));
    EXPECT_EQ(SelecionaArquivoExcel(), pasta.filePath("grade.xlsx"));
    // An empty file is enough, because only its existence brings up the question.
    QFile existente(pasta.filePath("velho.xlsx"));
    ASSERT_TRUE(existente.open(QIODevice::WriteOnly));
    existente.close();
    user.expectSaveFile().answer(existente.fileName());
    user.expectMessage("Arquivo já existe. Deseja substituí-lo?").answer(ui::mrNo);
    // Answering No gives the same empty name as cancelling the save dialog below, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(SelecionaArquivoExcel(), QString());
    user.expectSaveFile().cancel();
    EXPECT_EQ(SelecionaArquivoExcel(), QString());
    EXPECT_EQ(user.history().front().caption, "Exportar dados do grid");

    core::Owned<ui::TForm> form(core::Create<ui::TForm>(nullptr));
    core::Owned<db::TQuery> query(new db::TQuery(nullptr));
    query->SetDatabaseName("Data_Base");
    // One row with a text, a number and a date covers three kinds of cell, and DUAL spares the
    // test a table of its own. The accent checks the encoding too.
    query->SQL.SetText("SELECT 'Ação' AS NOME, 1234.5 AS VALOR, TO_DATE('10/01/2024', 'DD/MM/YYYY') AS DATA FROM DUAL");
    query->Open();
    // The format is set on the field and not on the grid, yet the sheet must carry it: ",0.00" is
    // expected below as "#,##0.00".
    query->FieldByName("VALOR")->DisplayFormat = ",0.00";
    core::Owned<db::TDataSource> fonte(new db::TDataSource(nullptr));
    fonte->SetDataSet(query.get());
    auto* grade = new ui::TcxGrid(form.get());
    auto* visao = new ui::TcxGridDBTableView(form.get());
    grade->AddLevel()->SetGridView(visao);
    visao->DataController()->SetDataSource(fonte.get());
    // The order of creation decides the sheet's columns: NOME is A, VALOR is B and DATA is C. Row
    // 1 holds the captions and row 2 the only record.
    for (const char* campo : {"NOME", "VALOR", "DATA"})
        visao->CreateColumn()->DataBinding()->SetFieldName(campo);

    // The binary format the filter offers is written and opens with the cells the grid shows.
    user.expectSaveFile().answer(pasta.filePath("grade.xls"));
    user.expectMessage("Exportação do grid concluída.").withType(ui::mtInformation);
    ExportaGridExcel(grade);
    const auto cells = support::readXls(pasta.filePath("grade.xls"));
    ASSERT_FALSE(cells.isEmpty()) << "no .xls written";
    EXPECT_EQ(cells["A1"].value, "NOME");
    EXPECT_EQ(cells["A2"].value, "Ação");
    // The cell keeps the plain number; the thousands separator and the second decimal come only
    // from its number format.
    EXPECT_EQ(cells["B2"].value, "1234.5");
    EXPECT_EQ(cells["B2"].numberFormat, "#,##0.00");
    EXPECT_EQ(cells["C2"].type, "date");
    // The date is stored as a day number: the first of January 2024 is 45292, and nine days more
    // give 45301. Had day and month been swapped, the result would be 45566.
    EXPECT_EQ(cells["C2"].value, "45301");

    // The same grid is exported again, and the extension of the chosen name alone selects the
    // other format.
    user.expectSaveFile().answer(pasta.filePath("grade.xlsx"));
    user.expectMessage("Exportação do grid concluída.");
    ExportaGridExcel(grade);
    EXPECT_EQ(support::readXlsx(pasta.filePath("grade.xlsx")).value("A2").value, "Ação");

    // Any other kind of file is refused and nothing is written.
    user.expectSaveFile().answer(pasta.filePath("grade.csv"));
    EXPECT_EQ(unorixtest::mensagemDe([&] { ExportaGridExcel(grade); }), "Extensão de arquivo não suportada!");
    EXPECT_FALSE(QFile::exists(pasta.filePath("grade.csv")));
}

TEST_F(Arquivos, OpenAndPrintGoThroughTheDesktopOnlyForExistingFiles)
{
    const QString a = pdf("a.pdf", {"x"});
    user.expectOpenDocument(a);
    EXPECT_TRUE(AbreArquivo(a));
    user.expectPrintDocument(a);
    EXPECT_TRUE(ImprimeArquivo(a));
    // No desktop request is scripted for the missing file, since the answer is to be false without
    // one.
    EXPECT_FALSE(AbreArquivo(pasta.filePath("nada.pdf")));
    EXPECT_FALSE(ImprimeArquivo(pasta.filePath("nada.pdf")));
}

TEST_F(Arquivos, AFileTheDesktopCannotTakeIsNamedAndKeptWhereTheUserFindsIt)
{
    const QString guardados = PastaArquivosGuardados();
    ASSERT_TRUE(guardados.startsWith(QDir::tempPath()));   // set for the tests, out of the documents
    // This folder is created beside the test program because the fixture's own lies under the
    // temporary folder, and the third case needs a file outside it.
    QTemporaryDir fora(QCoreApplication::applicationDirPath() + QStringLiteral("/fora-XXXXXX"));
    const QString temporario = pdf("boleto.pdf", {"x"});
    const QString foraDaTemporaria = QDir(fora.path()).filePath("nota.pdf");
    ASSERT_TRUE(QFile::copy(temporario, foraDaTemporaria));
    // Clears what an earlier run may have left. Otherwise the first copy would already get a
    // numbered name and the final count would not be 2.
    QDir(guardados).removeRecursively();

    struct Caso { const char* oQue; QString arquivo; bool imprime; QString mostrado; };
    // The order of the rows matters: the second expects "boleto (2).pdf" because the first has
    // already left "boleto.pdf" in the folder.
    const Caso casos[] = {
        // The temporary folder is emptied: a copy is kept, a second one beside the first.
        {"opened from the temporary folder", temporario, false, QDir(guardados).filePath("boleto.pdf")},
        {"printed from it", temporario, true, QDir(guardados).filePath("boleto (2).pdf")},
        {"a file elsewhere stays where it is", foraDaTemporaria, false, foraDaTemporaria},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        (c.imprime ? user.expectPrintDocument(c.arquivo) : user.expectOpenDocument(c.arquivo)).cancel();
        // The cancelled request above stands for a desktop that cannot take the file. The warning
        // differs between opening and printing, but in both it ends with the path where the user
        // will find the file.
        user.expectMessage(QString::fromUtf8(c.imprime ? "Não foi possível mandar o arquivo à impressora."
                                                       : "Não há neste computador um programa que abra o arquivo.")
                           + "\n\nO arquivo está em:\n" + c.mostrado)
            .withType(ui::mtWarning);
        EXPECT_FALSE(c.imprime ? ImprimeArquivo(c.arquivo) : AbreArquivo(c.arquivo));
        QFile guardado(c.mostrado);
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        // The comparison is with the temporary file in each case, which also holds for the third,
        // as that file was copied from it.
        QFile original(temporario);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(guardado.readAll(), original.readAll());
    }
    // Only the two cases from the temporary folder left a copy; the file elsewhere was not
    // duplicated.
    EXPECT_EQ(QDir(guardados).entryList(QDir::Files).size(), 2);
}

TEST_F(Arquivos, ElevatedRegistrationIsRefusedWithItsMessage)
{
    EXPECT_FALSE(ExecutaComoAdministrador("regsvr32", "/s x.dll"));
    EXPECT_TRUE(LocalizaRegsvr32().isEmpty());
    // A library that cannot be loaded: nothing happens, as before.
    RegistraDLL(pasta.filePath("PDFSplitMerge.DLL"), true, 1);
    EXPECT_FALSE(DLLCarregavel("libc.so.6")) << "a bare name was looked up on the search path";
    // A loadable library: the refusal, with the library's path.
    const QString biblioteca = "/lib/x86_64-linux-gnu/libz.so.1";
    // The library's path depends on the system, so this part is skipped where the file does not
    // exist.
    if (QFile::exists(biblioteca)) {
        EXPECT_TRUE(DLLCarregavel(biblioteca));
        user.expectMessageContaining("Atenção não foi possível registrar a DLL " + biblioteca + "\r").withType(ui::mtError);
        RegistraDLL(biblioteca, true, 1);
    }
}

TEST_F(Arquivos, NamesOfTheWorkstationAndOfFilesBuiltFromData)
{
    // Read before the loop sets ClientName, because it is the fallback that four of the five cases
    // expect.
    const QString nome = NomeComputadorCliente();
    EXPECT_FALSE(nome.isEmpty());
    EXPECT_LE(nome.size(), 15);
    EXPECT_EQ(nome, nome.toUpper());
    // The module is the running test program, so this check depends on the name of its executable.
    EXPECT_TRUE(NomeModulo().endsWith("globals_tests"));
    // A terminal server's client name names the station, unless it is none.
    for (const auto& [cliente, estacao] : std::vector<std::pair<const char*, QString>>{
             {"  caixa-03 ", "CAIXA-03"}, {"Console", nome}, {"abc", nome}, {"MS Sans Serif", nome}, {"PC?1", nome}}) {
        // The variable is read anew at each call. "  caixa-03 " is trimmed and put in upper case;
        // the values refused as station names lead back to the computer's own.
        qputenv("ClientName", cliente);
        EXPECT_EQ(NomeComputadorCliente(), estacao) << cliente;
    }
    // Removed again so that later tests in this process do not see the last value.
    qunsetenv("ClientName");
    // In "../../etc/passwd" the slashes become underscores and the leading dots go, which leaves
    // "_.._etc_passwd". A name with nothing left, such as "..", becomes "arquivo".
    const std::vector<std::pair<QString, QString>> casos = {
        {"Nota 12/2024.pdf", "Nota 12_2024.pdf"}, {"../../etc/passwd", "_.._etc_passwd"},
        {"a:b*c?\"d\"<e>|f", "a_b_c__d__e__f"}, {"", "arquivo"}, {"..", "arquivo"},
    };
    for (const auto& [entrada, esperado] : casos)
        EXPECT_EQ(NomeArquivoSeguro(entrada), esperado) << entrada.toStdString();
}
