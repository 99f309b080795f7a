// The newer report base's exports and the export dialog: a query to a spreadsheet read back cell by
// cell, a report to a PDF read back as text, the overwrite questions, the re-entry guard, and the
// dialog's path, format and extension rules.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/C_Print_Form5.h"
#include "framework/U_RelatorioExportar.h"
#include "tests/framework/bases_fixture.h"
#include "tests/support/Spreadsheet.h"

using namespace basestest;

namespace {

// Passing "-" as the output name makes pdftotext write to standard output, and -layout keeps the
// arrangement of the page. If the program cannot be started the result is an empty string, so the
// content checks fail instead of passing unnoticed.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A timeout of -1 waits without limit, so the output is read only after the process has ended
    // and is complete.
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Exports : public BasesTest {
protected:
    void SetUp() override
    {
        BasesTest::SetUp();
        // These two records become rows 2 and 3 of the spreadsheets, below the header in row 1.
        // PORCA has a whole number as its value, so numbers with and without decimals are both
        // covered.
        item(1, "PARAFUSO", 1234.5, "10/01/2024");
        item(2, "PORCA", 7, "05/03/2024");
        query.reset(new db::TQuery(nullptr));
        query->SetDatabaseName("Data_Base");
        // The column order decides the cells the tests read: ID in A, NOME in B, VALOR in C and
        // DATA in D. ORDER BY keeps PARAFUSO in row 2 and PORCA in row 3.
        query->SQL.SetText("SELECT ID, NOME, VALOR, DATA FROM NORIX.TESTE_BASE ORDER BY ID");
        query->Open();
        relatorio.reset(new rpt::TReport(nullptr));
        // The report refers to the query without owning it, so the query has to live at least as
        // long as the report.
        relatorio->SetDataSet(query.get());
        auto* titulo = new rpt::TBand(relatorio.get(), rpt::rbTitle);
        titulo->Height = rpt::mm(12);
        auto* rotulo = new rpt::TLabel(relatorio.get());
        rotulo->SetParent(titulo);
        rotulo->SetCaption("Relatório de Itens");
        rotulo->Width = rpt::mm(80);
        // The detail band repeats for each record of the data set, so the PDF should contain both
        // names, while the title band is printed once.
        auto* detalhe = new rpt::TBand(relatorio.get(), rpt::rbDetail);
        detalhe->Height = rpt::mm(6);
        auto* nome = new rpt::TDBText(relatorio.get());
        nome->SetParent(detalhe);
        nome->DataField = "NOME";
        nome->Width = rpt::mm(60);
        form.reset(core::Create<TF_Print_Form5>(nullptr));
    }
    // Released in reverse order of creation: the report goes before the query it reads from, and
    // all three go before the base fixture is torn down.
    void TearDown() override
    {
        form.reset();
        relatorio.reset();
        query.reset();
        BasesTest::TearDown();
    }
    core::Owned<db::TQuery> query;
    core::Owned<rpt::TReport> relatorio;
    core::Owned<TF_Print_Form5> form;
    // A fresh directory for each test, deleted with the fixture, so a file left by one test cannot
    // trigger the overwrite question in another.
    QTemporaryDir pasta;
};

} // namespace

TEST_F(Exports, QueryToSpreadsheetReadsBackWithHeadersNumbersAndDates)
{
    const QString arquivo = pasta.filePath("itens.xlsx");
    user.expectMessage("Exportação concluída! \r\nDeseja visualizar a planilha?")
        .withCaption(".:: Processo Concluído ::.").answer(ui::mrYes);
    // Follows from the Yes above: the exported file itself must be the one handed over for
    // viewing. The later export answers No and expects no document.
    user.expectOpenDocument(arquivo);
    form->exportar_excel2(query.get(), arquivo);
    const auto cells = support::readXlsx(arquivo);
    struct Case { const char* cell; const char* value; };
    // D2 is the spreadsheet day number of 10 January 2024: 1 January 2024 is 45292, and nine days
    // later is 45301. Reading 10/01 as month first would give 45566, so the value also checks the
    // day and month order.
    for (const Case& c : std::vector<Case>{{"A1", "ID"}, {"B1", "NOME"}, {"C1", "VALOR"}, {"D1", "DATA"},
                                           {"A2", "1"}, {"B2", "PARAFUSO"}, {"C2", "1234.5"}, {"D2", "45301"},
                                           {"B3", "PORCA"}, {"C3", "7"}})
        EXPECT_EQ(cells.value(c.cell).value, QString(c.value)) << c.cell;
    EXPECT_EQ(cells.value("D2").numberFormat, "dd/mm/yyyy hh:mm:ss");   // a DATE column holds the time too

    // No rows: the header row only.
    query->Close();
    // The condition is never true, so the query has columns but no rows. Two columns are selected,
    // hence exactly A1 and B1 in the result.
    query->SQL.SetText("SELECT ID, NOME FROM NORIX.TESTE_BASE WHERE 1 = 0");
    query->Open();
    user.expectMessage("Exportação concluída! \r\nDeseja visualizar a planilha?").answer(ui::mrNo);
    form->exportar_excel2(query.get(), pasta.filePath("vazio.xlsx"));
    const auto vazio = support::readXlsx(pasta.filePath("vazio.xlsx"));
    EXPECT_EQ(vazio.keys(), (QStringList{"A1", "B1"}));
}

TEST_F(Exports, ReportToPdfAsksBeforeReplacingAFile)
{
    const QString arquivo = pasta.filePath("itens.pdf");
    // The file does not exist yet, so the success message is the only one expected and no
    // overwrite question comes first.
    user.expectMessage("Relatório exportado com sucesso").withType(ui::mtInformation);
    form->exportar_pdf(relatorio.get(), arquivo);
    const QString texto = pdfText(arquivo);
    EXPECT_TRUE(texto.contains("Relatório de Itens")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("PARAFUSO") && texto.contains("PORCA")) << texto.toStdString();

    // Answering No leaves the file as it was and shows nothing more.
    QFile f(arquivo);
    // WriteOnly truncates the PDF, and the short marker takes its place. If the export wrote
    // despite the No, the marker would be gone at the final comparison.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("anterior");
    // Closing flushes the marker to disk before the export looks at the file, and lets the same
    // QFile be opened again for reading.
    f.close();
    user.expectMessage("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?")
        .withType(ui::mtWarning).answer(ui::mrNo);
    form->exportar_pdf(relatorio.get(), arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "anterior");
}

TEST_F(Exports, ExportDialogSavesTheChosenFormatToTheChosenPath)
{
    bool fotografado = false;
    // Registered by class name because the dialog does not exist yet; exportar_relatorio creates
    // it further down, and the callback drives it while it is modal.
    user.onModal("TF_RelatorioExportar", [&](ui::TForm& f) {
        auto& d = static_cast<TF_RelatorioExportar&>(f);
        EXPECT_EQ(d.cxComboFormaExportar->Text(), "Excel");
        // No path: the message, nothing written.
        user.expectMessage("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
        gui::click(*d.B_Localiza);
        // PDF: ".pdf" appended only when the path has none.
        d.cxComboFormaExportar->SetItemIndex(1);
        // A path without an extension: the file is looked for as relatorio.pdf after the dialog
        // has closed. The next path already ends in .pdf and must not become outro.pdf.pdf.
        gui::typeAndLeave(*d.caminho, pasta.filePath("relatorio"));
        user.expectMessage("Relatório exportado com sucesso");
        gui::click(*d.B_Localiza);
        d.caminho->SetText(pasta.filePath("outro.pdf"));
        user.expectMessage("Relatório exportado com sucesso");
        gui::click(*d.B_Localiza);
        // Excel, chosen through the save dialog, over an existing file: asked first.
        d.cxComboFormaExportar->SetItemIndex(0);
        user.expectSaveFile().answer(pasta.filePath("planilha.xlsx"));
        gui::click(*d.b_arquivo);
        // The name chosen in the save dialog must arrive in the path field, since the export that
        // follows takes its target from there.
        EXPECT_EQ(d.caminho->Text(), pasta.filePath("planilha.xlsx"));
        user.expectMessage("Exportação concluída! \r\nDeseja visualizar a planilha?").answer(ui::mrNo);
        gui::click(*d.B_Localiza);
        // The same path again, now with the file from the previous click in place. After No,
        // neither a success message nor the offer to view the sheet is expected.
        user.expectMessage("Arquivo já existe. Deseja substituí-lo?").answer(ui::mrNo);
        gui::click(*d.B_Localiza);
        // A typed .xls name: the binary format.
        gui::typeAndLeave(*d.caminho, pasta.filePath("planilha.xls"));
        user.expectMessage("Exportação concluída! \r\nDeseja visualizar a planilha?").answer(ui::mrNo);
        gui::click(*d.B_Localiza);
        gui::savePicture(d, QDir::tempPath() + "/exportar.png");
        // Set as the last step of the callback, so a true value afterwards shows that the dialog
        // really appeared and the whole sequence ran.
        fotografado = true;
        return ui::mrCancel;
    });
    // Returns once the modal dialog has ended, so the files can be inspected from here on.
    form->exportar_relatorio(query.get(), relatorio.get(), 0);
    EXPECT_TRUE(fotografado);
    EXPECT_TRUE(pdfText(pasta.filePath("relatorio.pdf")).contains("PORCA"));
    EXPECT_TRUE(QFile::exists(pasta.filePath("outro.pdf")));
    EXPECT_FALSE(QFile::exists(pasta.filePath("outro.pdf.pdf")));
    EXPECT_EQ(support::readXlsx(pasta.filePath("planilha.xlsx")).value("B3").value, "PORCA");
    QString folha;
    // Besides the cells, the reader returns the sheet's name through the second argument.
    const auto xls = support::readXls(pasta.filePath("planilha.xls"), &folha);
    EXPECT_EQ(folha, "Relatório");
    struct Case { const char* cell; const char* value; const char* type; bool bold; };
    // One sample of each kind: a bold header, plain text, a number and a date. The date is stored
    // as the same 45301 as in the xlsx file, but the cell must be recognised as a date and not as
    // a mere number.
    for (const Case& c : std::vector<Case>{{"A1", "ID", "text", true}, {"B3", "PORCA", "text", false},
                                           {"C2", "1234.5", "number", false}, {"D2", "45301", "date", false}}) {
        EXPECT_EQ(xls.value(c.cell).value, QString(c.value)) << c.cell;
        EXPECT_EQ(xls.value(c.cell).type, QString(c.type)) << c.cell;
        EXPECT_EQ(xls.value(c.cell).bold, c.bold) << c.cell;
    }
    EXPECT_EQ(xls.value("D2").numberFormat, "dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(F_Print_Form5, nullptr) << "the dialog's report form outlived it";
}

TEST_F(Exports, ReportButtonsAreNotReentered)
{
    int previas = 0;
    // The descendant's own handler runs behind the guard.
    struct TF_Previa : TF_Print_Form5 {
        using TF_Print_Form5::TF_Print_Form5;
        // A local class cannot use the test's local variables, so the counter is reached through a
        // pointer. It has to be set before the first click, as the handler dereferences it without
        // a check.
        int* contagem = nullptr;
        void B_VisualizaClick(core::TObject*) override
        {
            ++*contagem;
            // The base's guard must swallow this nested click. Without it the handler would call
            // itself until the stack ran out.
            B_Visualiza->Click();   // a second click while the first is still building
        }
    };
    core::Owned<TF_Previa> previa(core::Create<TF_Previa>(nullptr));
    previa->contagem = &previas;
    previa->Show();
    gui::click(*previa->B_Visualiza);
    gui::click(*previa->B_Visualiza);
    // Two outer clicks give exactly 2: the nested clicks added nothing, and the guard was released
    // after the first click, otherwise the second would not have counted.
    EXPECT_EQ(previas, 2);
}
