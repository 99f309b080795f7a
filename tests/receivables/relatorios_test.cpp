// What the receivable titles list gives out: the comma-separated export, the listing and the
// one-title report stored as a PDF; and a title's way from creation to its approval and export.
#include "tests/receivables/receivables_fixture.h"

#include "framework/U_Preview.h"
#include "core/TDateTime.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace receber;

namespace {

// Goes through a file because the external pdftotext tool reads from a path; the final "-" sends
// its text to standard output. The folder deletes itself on return, after the process has been
// waited for. If the tool cannot start, the result is an empty string, so the callers' contains()
// checks fail instead of passing unnoticed.
QString PdfTexto(const QByteArray& pdf)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("r.pdf");
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    // Closing flushes the buffered bytes; without it the other process could read an incomplete
    // PDF.
    f.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Relatorios : public TituloReceberTest {
protected:
    // Exports through the button to `nome`; the lines of the file written as `gravado`.
    QStringList exporta(const QString& nome, const QString& gravado)
    {
        // The answers are queued before the click, because the save dialog and the message come up
        // while the click is being handled; verify() runs once it has returned.
        user.expectSaveFile().answer(nome);
        user.expectMessage("Arquivo gerado !");
        gui::click(*lista().b_exportar);
        user.verify();
        QFile f(gravado);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << gravado.toStdString();
        // Decoding as Latin-1 ties the export to one byte per accented letter: a UTF-8 file would
        // show "É" as two characters and the comparisons of the callers would fail.
        QStringDecoder latin1(QStringConverter::Latin1);
        const QString texto = latin1.decode(f.readAll());
        EXPECT_TRUE(texto.endsWith("\r\n"));
        // Since the last line ends in CRLF too, the split leaves an empty piece at the end
        // ("a\r\nb\r\n" gives "a", "b" and ""), which is dropped so that size() counts real lines.
        QStringList linhas = texto.split("\r\n");
        linhas.removeLast();
        return linhas;
    }
    QTemporaryDir pasta;
};

TEST_F(Relatorios, TheExportQuotesTextNeutralisesFormulasAndKeepsNumbers)
{
    // Three titles, three cases: text starting with "=" gets an apostrophe in front, a negative
    // number stays a plain number, and text with a comma and quotes is enclosed. The amount 1234.5
    // also checks that two decimals are written.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET NUMERO_TITULO = '=SOMA(A1)', VALOR = 1234.5 WHERE SEQUENCIAL_TITULO_RECEBER = 8301");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = -12.5 WHERE SEQUENCIAL_TITULO_RECEBER = 8302");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET NUMERO_TITULO = 'A,B \"C\"' WHERE SEQUENCIAL_TITULO_RECEBER = 8303");
    auto& l = lista();
    l.OrdenaPorColuna(l.cxGrid1DBBandedTableView1->GetColumnByFieldName("CHAVE"), false);
    const QStringList linhas = exporta(pasta.filePath("titulos"), pasta.filePath("titulos.csv"));
    ASSERT_EQ(linhas.size(), 13);   // the header and the twelve open titles
    // Compared character by character, spaces included: a blank precedes each comma except after
    // "Tipo Baixa", where it follows, so the last column's name and its values begin with a space.
    EXPECT_EQ(linhas.at(0), "Empresa ,Chave ,Espécie ,Titulo ,Descrição ,Cliente ,Empenho ,Emissão ,Vencimento ,"
                            "Vencimento Original ,Valor ,Data Baixa ,Valor Baixa ,Tipo Baixa, Espécie Cobrança ");
    // This open title has no settlement, so three empty fields (date, amount and type) stand
    // between 1234.50 and " Carteira".
    EXPECT_EQ(linhas.at(1), "1,8301,DUP,'=SOMA(A1),Mercado Central de Londrina Ltda,110,4.2.01," + Dia(-2) + "," + Dia(20)
                                + "," + Dia(20) + ",1234.50,,,, Carteira");
    EXPECT_EQ(linhas.at(2), "1,8302,DUP,MAN-8302,Frigorífico Vale Verde S.A.,111,4.2.01," + Dia(-3) + "," + Dia(15) + ","
                                + Dia(15) + ",-12.50,,,, Boleto bancário");
    // The number A,B "C" is enclosed in quotes because of its comma, and each inner quote is
    // doubled, giving "A,B ""C""".
    EXPECT_TRUE(linhas.at(3).startsWith("1,8303,DUP,\"A,B \"\"C\"\"\",Mercado")) << linhas.at(3).toStdString();
    // A name that ends in ".csv" keeps it once.
    EXPECT_EQ(exporta(pasta.filePath("outra.CSV"), pasta.filePath("outra.CSV")).size(), 13);
    EXPECT_FALSE(QFile::exists(pasta.filePath("outra.CSV.csv")));
    // An empty list writes nothing.
    l.Q_Titulo_Receber->Close();
    // No title has the key -1, so the reopened query is empty. The file name is still asked for
    // before the message says there is nothing to write.
    l.Q_Titulo_Receber->ParamByName("CHAVE")->SetAsFloat(-1);
    l.Q_Titulo_Receber->Open();
    user.expectSaveFile().answer(pasta.filePath("vazia"));
    user.expectMessage("Não há dados para serem gerados !");
    gui::click(*l.b_exportar);
    user.verify();
    EXPECT_FALSE(QFile::exists(pasta.filePath("vazia.csv")));
}

TEST_F(Relatorios, TheListingShowsTheListedTitlesWithTheirTotals)
{
    auto& l = lista();
    // Searching for "MAN" narrows the list, which is why PREV-8304 must be missing from the
    // printed text below.
    gui::typeAndLeave(*l.Word_Search, "MAN");
    gui::click(*l.B_Pesquisa);
    QStringList textos;
    // The page texts are copied inside the handler, while the preview form and its report exist;
    // returning mrCancel then closes the form so that the click on print can finish.
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        rpt::TReport* r = static_cast<TF_Preview&>(f).ppViewer1->Report();
        for (const rpt::TPreparedPage& p : r->Pages())
            textos += p.Texts();
        return ui::mrCancel;
    });
    gui::click(*l.B_Print);
    const QString tudo = textos.join(" | ");
    for (const char* t : {"Listagem de Títulos a Receber", "[X] Abertos", "[ ] Liquidados", "Empresa: <Todas>", "MAN-8301",
                          "MAN-8310", "1.200,00", "850,50", "Total", "2.450,40", "NORIX_DEMO"})
        EXPECT_TRUE(tudo.contains(QString::fromUtf8(t))) << t << "\n" << tudo.toStdString();
    EXPECT_FALSE(tudo.contains("PREV-8304"));
    // The list shows its own formats again.
    EXPECT_EQ(l.Q_Titulo_Receber->FieldByName("VALOR")->DisplayFormat, ",0.00");
}

TEST_F(Relatorios, TheOneTitleReportIsStoredAsAPdfAndReplacedByTheNextOne)
{
    auto& l = lista();
    l.GeraRelatorio(8301, core::Date(), 1);
    // Changing the note between two runs makes them distinguishable: one attachment row containing
    // "Segunda versão" proves that the second report took the first one's place.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET OBSERVACAO = 'Segunda versão' WHERE SEQUENCIAL_TITULO_RECEBER = 8301");
    l.GeraRelatorio(8301, core::Date(), 1);
    const Rows anexos = committed("SELECT NOME_RELATORIO, RELATORIO_APROVACAO FROM NORIX_FIN.TITULO_RECEBER_ANEXO "
                                  "WHERE SEQUENCIAL_TITULO_RECEBER = 8301");
    ASSERT_EQ(anexos.size(), 1);
    EXPECT_TRUE(anexos.at(0).at(0).toString().startsWith("TR8301_"));
    EXPECT_TRUE(anexos.at(0).at(0).toString().endsWith(".PDF"));
    const QString texto = PdfTexto(anexos.at(0).at(1).toByteArray());
    for (const char* t : {"Título a Receber Manual", "MAN-8301", "(01) Comercial Exemplo Ltda", "110 - Mercado Central",
                          "1.200,00", "Segunda versão", "NORIX_DEMO"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // Nothing of it is left in the working folder.
    EXPECT_TRUE(QDir::current().entryList({"TR8301_*"}).isEmpty());
    // A title that does not exist: a message when previewing, nothing when storing.
    user.expectMessage("Não Existe dados para ser impresso.");
    l.GeraRelatorio(1, core::Date(), 0);
    user.verify();
    l.GeraRelatorio(1, core::Date(), 1);
    // Counts the whole table, so the one row is still that of title 8301 and the run for title 1
    // added none.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_ANEXO").toInt(), 1);
}

TEST_F(Relatorios, EndToEndATitleIsCreatedSavedReopenedSentForApprovalAndExported)
{
    auto& l = lista();
    // Each code is typed and then left, because leaving the field is what fills in the names.
    // Client 111 also fills the assignor, which the user did not type.
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBEdit_Numero, "SERV-77");
        gui::typeAndLeave(*d.DBEdit_Cliente, "111");
        EXPECT_EQ(d.DBEdit_RazaoSocial->Text(), "Frigorífico Vale Verde S.A.");
        EXPECT_EQ(d.Lb_CGC->Caption(), "22.333.444/0001-05");
        EXPECT_EQ(d.DBEdit_NomeCedente->Text(), "Frigorífico Vale Verde S.A.");
        gui::typeAndLeave(*d.DBEdit_Empenho, "4.2.01");
        EXPECT_EQ(d.DBEdit_NomeEmpenho->Text(), "Receitas financeiras");
        gui::typeAndLeave(*d.DBEdit_EspecieCobranca, "2");
        gui::typeAndLeave(*d.DBDate_VencimentoOriginal, Dia(40));
        gui::typeAndLeave(*d.DBEdit_Valor, "777,70");
        gui::click(*d.B_Grava);
    });
    // Besides the typed values, the row holds some that came from elsewhere: the assignor 111
    // taken over from the client, and the origin, manual flag, approval state "P" and title type
    // that saving filled in.
    EXPECT_EQ(committed("SELECT NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_CEDENTE, CODIGO_EMPENHO, ID_ESPECIE_COBRANCA, VALOR, "
                        "ORIGEM, MANUAL, SITUACAO_APROVACAO, SEQUENCIAL_ESPECIE_TITULO FROM NORIX_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 9200"),
              (Rows{{"SERV-77", 111, 111, "4.2.01", 2, 777.7, "D", 1, "P", 4}}));
    // Searching again brings the new title into the list, so that altera() can open it by its key.
    gui::click(*l.B_Pesquisa);
    altera(9200, [&](D& d) {
        EXPECT_EQ(d.DBEdit_Numero->Text(), "SERV-77");
        EXPECT_EQ(d.DBEdit_UsuarioCriacao->Text(), "NORIX_DEMO");
        // The question is answered with yes in advance, since it appears during the click on the
        // approval button.
        user.expectMessage("Deseja Enviar para Aprovação o Título à Receber?").answer(ui::mrYes);
        gui::click(*d.B_EnviarAprovacao);
        saiSemGravar(d);
    });
    // Sending for approval moves the state from "P" to "N" and stores one report as an attachment.
    EXPECT_EQ(committed("SELECT T.SITUACAO_APROVACAO, (SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_ANEXO A WHERE "
                        "A.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) FROM NORIX_FIN.TITULO_RECEBER T "
                        "WHERE T.SEQUENCIAL_TITULO_RECEBER = 9200"),
              (Rows{{"N", 1}}));
    gui::click(*l.B_Pesquisa);
    const QStringList linhas = exporta(pasta.filePath("fim"), pasta.filePath("fim.csv"));
    // The filter text begins and ends with a comma, so it matches whole fields; exactly one
    // exported line may contain it.
    EXPECT_EQ(linhas.filter(",9200,TIT,SERV-77,Frigorífico Vale Verde S.A.,111,4.2.01,").size(), 1) << linhas.join("\n").toStdString();
}

} // namespace
