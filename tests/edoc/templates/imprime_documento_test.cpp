// The model printing window: the model found by its number (bound, among the models the user may
// use), a control for each parameter, their values in the model's queries and key lists, a
// template model filled and a report model previewed, and the runs without the window.
#include "edoc/models/U_ImprimeDocumento.h"
#include "edoc/templates/ModeloOffice.h"
#include "framework/U_PesquisaGlobal5.h"
#include "platform/ui/RxControls.h"
#include "tests/edoc/EDocWindow.h"
#include "tests/edoc/ManagerOnNote.h"
#include "tests/edoc/templates/OfficeFalso.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Drives the printing window as a user would, against models, queries and parameters written to
// the database for each test. SetUp inserts and commits the rows before the window opens. A test
// then types a model number, finds the generated controls by parameter name, and previews or
// prints. What the program would have opened or printed is collected from the simulated user's
// history, and the delivered file is read back to check its text. Expected messages and dialog
// answers have to be registered before the action that raises them.
const char* const kTermo = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:p>Termo de compromisso de &lt;&lt;CLIENTE&gt;&gt; em &lt;&lt;DATA&gt;&gt;: &lt;&lt;ITENS&gt;&gt; itens; &lt;&lt;OBS&gt;&gt;.</text:p>
</office:text></office:body></office:document>
)";

// Reads the delivered file as XML even when it is named termo.pdf, so these tests rely on that
// file still holding the filled template's markup. Whitespace between elements is collapsed, which
// lets a test compare one plain sentence.
QString textoDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. A file
    // that does not open gives an empty text, and the comparison after it fails too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    QXmlStreamReader r(f.readAll());
    QString texto;
    // atEnd() is also true after a parse error, so broken XML ends the loop with the text read so
    // far.
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::Characters)
            texto += r.text();
    return texto.simplified();
}

class ImprimeDocumento : public edoctest::EDocWindow {
protected:
    void SetUp() override
    {
        // Runs first because exec and session_ need what the base class prepares. Company 1, which
        // the tests expect as Norix Demonstração Ltda, is not inserted here and has to be there
        // already.
        EDocWindow::SetUp();
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial Norte Ltda')");
        exec("INSERT INTO NORIX.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (1, 'Comercial')");
        exec("INSERT INTO NORIX.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (2, 'Diretoria')");
        // Folder 10 belongs to group 1 and folder 20 to group 2. The user is put in group 1 alone,
        // so models 5 and 6 can be found and model 7, in folder 20, cannot.
        exec("INSERT INTO NORIX.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO) VALUES (10, 1)");
        exec("INSERT INTO NORIX.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO) VALUES (20, 2)");
        exec("INSERT INTO NORIX.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (1, 'NORIX_DEMO')");
        modelo(5, "Termo de compromisso", "termo.fodt", QByteArray(kTermo), "W", 10);
        // The binds carry the names of model 5's parameters, and the column aliases carry the
        // names of the placeholders in kTermo. CHAVE = 3 ties ITENS to the LISTA parameter, whose
        // order is 3; changing that order without this number would break the count.
        consulta(51, 5, "TERMO", R"(SELECT E.RAZAO_SOCIAL CLIENTE, TO_CHAR(:DATA_INI, 'DD/MM/YYYY') DATA,
       (SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 3) ITENS, :OBS OBS
  FROM NORIX_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA)");
        // The last argument marks this as a lookup query. Its first column is the code written to
        // the field and its second is the description shown beside it.
        consulta(52, 5, "EMPRESAS", "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM NORIX_FIS.EMPRESA ORDER BY 1", 1);
        parametro(5, "EMPRESA", "Empresa", "Numérico", "1", 1, 1, 0, 52);
        parametro(5, "DATA_INI", "Data", "Data", "", 2);
        parametro(5, "LISTA", "Itens", "Lista de Valores", "", 3);
        parametro(5, "OBS", "Observação", "Caracter", "sem observação", 4);
        // Internal parameter: the 1 before the closing parenthesis is `interno`, and the 0 before
        // it is `pesquisa`.
        parametro(5, "OCULTO", "Oculto", "Caracter", "x", 6, 0, 1);
        parametro(5, "ESTRANHO", "Estranho", "Outro", "", 5);
        // A report model keeps its layout as form text and has no file name. The part of
        // DataPipeline after RBpp_ is the name of query 61 below, so the two must change together.
        modelo(6, "Empresas", "", QByteArray(R"(object TReport Empresas
  DataPipeline = 'RBpp_RELATORIO'
  object TBand Detail
    Height = 10
    object TDBText Nome
      Left = 10
      Top = 2
      Width = 150
      DataField = 'RAZAO_SOCIAL'
    end
  end
end
)"), "R", 10);
        consulta(61, 6, "RELATORIO", "SELECT RAZAO_SOCIAL FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA");
        parametro(6, "EMPRESA", "Empresa", "Numérico", "2", 1);
        modelo(7, "Reservado", "r.fodt", QByteArray(kTermo), "W", 20);
        // Uncommitted rows are visible only to the session that wrote them, so the commit comes
        // before the window is created.
        session_->commit();
        // The lookups show this global form and the tests read its Query, so it must exist before
        // any search button is clicked.
        ui::Application->CreateForm(F_PesquisaGlobal5);
        janela.reset(core::Create<TF_ImprimeDocumento>(nullptr));
        janela->Show();
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the window, then the search form it uses, then
        // the base. FreeAndNil also clears the global pointer, so no later test sees a freed form.
        janela.reset();
        core::FreeAndNil(F_PesquisaGlobal5);
        EDocWindow::TearDown();
    }
    void modelo(int id, const char* descricao, const char* arquivo, const QByteArray& bytes, const char* tipo, int pasta)
    {
        exec("INSERT INTO NORIX.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, MODELO, TIPO, "
             "ID_GRUPO_DOCUMENTO_PASTA) VALUES (:1, :2, :3, :4, :5, :6)",
             {id, QString::fromUtf8(descricao), QString::fromUtf8(arquivo), bytes, QString::fromUtf8(tipo), pasta});
    }
    void consulta(int id, int modelo, const char* nome, const QString& sql, int pesquisa = 0)
    {
        exec("INSERT INTO NORIX.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, COMANDO_SQL, "
             "PESQUISA) VALUES (:1, :2, :3, :4, :5)", {id, modelo, QString::fromUtf8(nome), sql, pesquisa});
    }
    // Adds one parameter row. `query` names the lookup query, and 0 is stored as NULL, meaning no
    // lookup. The size column is fixed at 80 for all of them.
    void parametro(int modelo, const char* nome, const char* label, const char* tipo, const char* padrao, int ordem,
                   int pesquisa = 0, int interno = 0, int query = 0)
    {
        // Static, so the ids keep growing through the whole run. They stay unique when a test adds
        // parameters after SetUp, but no test can count on a given id.
        static int id = 0;
        exec("INSERT INTO NORIX.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO, NOME, LABEL, "
             "TIPO, VALOR_DEFAULT, TAMANHO, ORDEM, PESQUISA_DESCRICAO, PARAMETRO_INTERNO, ID_MODELO_DOCUMENTO_QUERY) "
             "VALUES (:1, :2, :3, :4, :5, :6, 80, :7, :8, :9, :10)",
             {++id, modelo, QString::fromUtf8(nome), QString::fromUtf8(label), QString::fromUtf8(tipo),
              QString::fromUtf8(padrao), ordem, pesquisa, interno, query ? QVariant(query) : QVariant()});
    }
    // Types the model number and confirms it with Enter.
    void numero(const QString& texto)
    {
        // Typing replaces the whole content, so calling this again swaps the number instead of
        // adding digits to it.
        gui::type(*janela->edtDocumento, texto);
        gui::pressKey(*janela->edtDocumento, ui::VK_RETURN);
    }
    // Gives null when no control has that name and type, which is how the tests check for absence.
    // Look a control up again after changing models, since loading another one frees the old
    // controls.
    template <class T> T* controle(const char* nome) { return janela->Find<T>(QString::fromUtf8(nome)); }
    // Covers everything delivered since the test began, so a later run that sends nothing leaves
    // the count unchanged instead of at zero.
    QStringList entregues(ui::TInteractionKind tipo) { return modelostest::entregues(user, tipo); }

    modelostest::OfficeFalso office;
    core::Owned<TF_ImprimeDocumento> janela;
};

// Follows one model through loading, description, search and reload. A parameter's controls take
// its name: EMPRESA for the field, lblEMPRESA for the label, psqEMPRESA for the search button and
// lblPsqEMPRESA for the description.
TEST_F(ImprimeDocumento, AControlForEachParameterKeptWhileTheNumberStays)
{
    numero("5");
    EXPECT_EQ(janela->edtDocumento->GetText(), QStringLiteral("5"));
    EXPECT_EQ(janela->lblDocumento->Caption(), QStringLiteral("Termo de compromisso"));
    auto* empresa = controle<ui::TEdit>("EMPRESA");
    ASSERT_TRUE(empresa);
    EXPECT_EQ(empresa->GetText(), QStringLiteral("1"));
    EXPECT_EQ(controle<ui::TLabel>("lblEMPRESA")->Caption(), QStringLiteral("Empresa"));
    EXPECT_TRUE(controle<ui::TSpeedButton>("psqEMPRESA"));
    EXPECT_TRUE(controle<ui::TDateEdit>("DATA_INI"));
    EXPECT_TRUE(controle<ui::TMemo>("LISTA"));
    EXPECT_EQ(controle<ui::TEdit>("OBS")->GetText(), QStringLiteral("sem observação"));
    EXPECT_FALSE(controle<ui::TControl>("OCULTO"));              // internal: never shown
    EXPECT_FALSE(controle<ui::TControl>("ESTRANHO"));            // a type without control
    // The same 3 that query 51 filters on as CHAVE, linking the memo to its rows in the key list.
    EXPECT_EQ(controle<ui::TMemo>("LISTA")->Tag(), 3);
    // Five rows of 25 and a list's 28 more.
    EXPECT_EQ(janela->gbParametros->Height(), 25 + 5 * 25 + 28);
    // The code's description, found on leaving it.
    gui::typeAndLeave(*empresa, "2");
    EXPECT_EQ(controle<ui::TLabel>("lblPsqEMPRESA")->Caption(), QStringLiteral("Filial Norte Ltda"));
    // No company has code 9, so the description must be emptied and not keep the one found for 2.
    gui::typeAndLeave(*empresa, "9");
    EXPECT_EQ(controle<ui::TLabel>("lblPsqEMPRESA")->Caption(), QString());
    // The search lists the lookup's rows and writes the chosen code.
    user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
        EXPECT_TRUE(F_PesquisaGlobal5->Query->Locate("CODIGO_EMPRESA", 1));
        return ui::mrOk;
    });
    gui::click(*controle<ui::TSpeedButton>("psqEMPRESA"));
    EXPECT_EQ(empresa->GetText(), QStringLiteral("1"));
    EXPECT_EQ(controle<ui::TLabel>("lblPsqEMPRESA")->Caption(), QStringLiteral("Norix Demonstração Ltda"));
    // The same number again keeps the controls and what was typed; another model rebuilds them.
    gui::typeAndLeave(*controle<ui::TEdit>("OBS"), "Entrega urgente");
    numero("5");
    EXPECT_EQ(controle<ui::TEdit>("OBS")->GetText(), QStringLiteral("Entrega urgente"));
    numero("6");
    EXPECT_FALSE(controle<ui::TControl>("OBS"));
    // Model 6 also has a parameter called EMPRESA. The 2 is its own default, which shows that the
    // 1 chosen under model 5 was not carried over.
    EXPECT_EQ(controle<ui::TEdit>("EMPRESA")->GetText(), QStringLiteral("2"));
    EXPECT_EQ(janela->gbParametros->Height(), 25 + 25);
}

// The number left with Tab or a click loads its model as Enter does, though leaving it frees the
// field the focus was going to: the old model's parameters.
TEST_F(ImprimeDocumento, TheNumberLeftWithTabOrAClickLoadsItsModel)
{
    QApplication::setActiveWindow(janela->Widget());   // so that a click moves the focus
    gui::type(*janela->edtDocumento, "5");
    gui::pressKey(*janela->edtDocumento, ui::VK_TAB);   // the window's only field
    EXPECT_EQ(janela->lblDocumento->Caption(), QStringLiteral("Termo de compromisso"));
    ASSERT_TRUE(controle<ui::TEdit>("OBS"));

    gui::type(*janela->edtDocumento, "6");
    gui::pressKey(*janela->edtDocumento, ui::VK_TAB);   // towards model 5's first parameter
    EXPECT_EQ(janela->lblDocumento->Caption(), QStringLiteral("Empresas"));
    EXPECT_FALSE(controle<ui::TControl>("OBS"));
    ASSERT_TRUE(controle<ui::TEdit>("EMPRESA"));
    EXPECT_EQ(controle<ui::TEdit>("EMPRESA")->GetText(), QStringLiteral("2"));
    // The Tab was heading for a control that the load has just freed, so the focus must end on the
    // number field, not on a dangling pointer.
    EXPECT_EQ(janela->ActiveControl(), janela->edtDocumento);

    gui::type(*janela->edtDocumento, "5");
    gui::mouseClick(*controle<ui::TEdit>("EMPRESA"));   // model 6's, freed on the way
    EXPECT_EQ(janela->lblDocumento->Caption(), QStringLiteral("Termo de compromisso"));
    EXPECT_EQ(controle<ui::TEdit>("EMPRESA")->GetText(), QStringLiteral("1"));
    EXPECT_EQ(janela->ActiveControl(), janela->edtDocumento);
    // The form's own record of the active control and Qt's focus widget are separate, and both
    // must name the number field.
    EXPECT_EQ(QApplication::focusWidget(), janela->edtDocumento->Widget());
    // The number has not changed since the last load, so leaving the field now rebuilds nothing
    // and the Tab can reach its target.
    gui::pressKey(*janela->edtDocumento, ui::VK_TAB);
    EXPECT_EQ(janela->ActiveControl(), controle<ui::TEdit>("EMPRESA")) << "the rebuilt fields take the focus";
}

// A list's lookup reads the values typed in the other parameters: its own query's parameters are
// the controls of the same name.
TEST_F(ImprimeDocumento, AListsLookupTakesTheOtherParametersValues)
{
    modelo(8, "Itens da empresa", "itens.fodt", QByteArray(kTermo), "W", 10);
    // The name comes first here because the first column is what goes into the list. With the
    // default of 1 company 1 would be listed too, so a single row proves that the typed 2 was
    // used.
    consulta(81, 8, "FILIAIS", "SELECT RAZAO_SOCIAL, CODIGO_EMPRESA FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA >= :EMPRESA "
                               "ORDER BY 1", 1);
    parametro(8, "EMPRESA", "Empresa", "Numérico", "1", 1);
    parametro(8, "ITENS", "Itens", "Lista de Valores", "", 2, 1, 0, 81);
    session_->commit();
    numero("8");
    gui::typeAndLeave(*controle<ui::TEdit>("EMPRESA"), "2");
    QStringList listados;
    // Registered before the click, because the click opens the form modally and returns only once
    // it has closed.
    user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
        db::TQuery* q = F_PesquisaGlobal5->Query;
        for (q->First(); !q->Eof(); q->Next())
            listados << q->Fields(0)->AsString();
        // The loop leaves the query past its last row, so it goes back to the first to have a
        // current row for mrOk to choose.
        q->First();
        return ui::mrOk;
    });
    gui::click(*controle<ui::TSpeedButton>("psqITENS"));
    EXPECT_EQ(listados, QStringList({"Filial Norte Ltda"}));
    EXPECT_EQ(controle<ui::TMemo>("ITENS")->Lines()->Text().trimmed(), QStringLiteral("Filial Norte Ltda"));
}

// A date with a lookup is described on leaving it and searched with F3, as a code is.
TEST_F(ImprimeDocumento, ADateWithALookupIsDescribedAndSearched)
{
    modelo(9, "Por dia", "dia.fodt", QByteArray(kTermo), "W", 10);
    // TRUNC drops the time of day, so each row's date can equal a date typed without one.
    consulta(91, 9, "DIAS", "SELECT TRUNC(SYSDATE) DIA, 'Hoje' DESCRICAO FROM DUAL "
                            "UNION ALL SELECT TRUNC(SYSDATE) - 1, 'Ontem' FROM DUAL", 1);
    parametro(9, "DIA", "Dia", "Data", "", 1, 1, 0, 91);
    session_->commit();
    numero("9");
    auto* dia = controle<ui::TDateEdit>("DIA");
    ASSERT_TRUE(dia);
    // A TDateTime counts in days, so subtracting 1 gives yesterday, the row described as Ontem.
    gui::typeAndLeave(*dia, core::DateToStr(core::TDateTime(core::Date().value - 1)));
    EXPECT_EQ(controle<ui::TLabel>("lblPsqDIA")->Caption(), QStringLiteral("Ontem"));
    user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
        EXPECT_TRUE(F_PesquisaGlobal5->Query->Locate("DESCRICAO", "Hoje"));
        return ui::mrOk;
    });
    gui::pressKey(*dia, ui::VK_F3);
    EXPECT_EQ(dia->Date(), core::Date());
    EXPECT_EQ(controle<ui::TLabel>("lblPsqDIA")->Caption(), QStringLiteral("Hoje"));
}

TEST_F(ImprimeDocumento, ANumberOfNoModelTheUserMayUseIsNotFound)
{
    // 99 does not exist and 7 lies in a folder of another group. The two texts with OR would find
    // a model if they were joined into the SQL instead of being bound as a value.
    for (const char* texto : {"99", "7", "5 OR 1=1", "5' OR '1'='1", "abc"}) {
        SCOPED_TRACE(texto);
        // Loads a valid model before each bad text, so the checks below show that its name,
        // controls and height are really cleared.
        numero("5");
        user.expectMessage(QStringLiteral("Atenção! Documento não localizado. Por favor verifique."));
        numero(QString::fromUtf8(texto));
        // Checked on every pass, so a message that does not appear is reported against the text
        // named by SCOPED_TRACE.
        user.verify();
        EXPECT_EQ(janela->lblDocumento->Caption(), QStringLiteral("<Nenhum>"));
        EXPECT_FALSE(controle<ui::TControl>("EMPRESA"));
        EXPECT_EQ(janela->gbParametros->Height(), 25);
    }
    // One message is expected for the two actions together: confirming an empty number and asking
    // for a preview with no model loaded.
    user.expectMessage(QStringLiteral("Informe um modelo antes !!!")).withCaption(QStringLiteral(".:: Advertência ::."));
    numero("");
    gui::click(*janela->B_Visualiza);
}

TEST_F(ImprimeDocumento, ATemplateModelIsFilledWithTheValuesTypedAndTheListInItsKeyList)
{
    numero("5");
    gui::typeAndLeave(*controle<ui::TEdit>("EMPRESA"), "2");
    controle<ui::TDateEdit>("DATA_INI")->SetDate(core::TDateTime::fromDate(2026, 12, 18));
    // Enter starts the next item of a list.
    auto* lista = controle<ui::TMemo>("LISTA");
    // The first item goes through gui::type. The following ones are sent key by key, so that they
    // add to the memo and do not replace it.
    gui::type(*lista, "Boi gordo");
    for (const char* linha : {"Novilha", "Bezerro"}) {
        gui::pressKey(*lista, ui::VK_RETURN);
        for (QChar c : QString::fromUtf8(linha)) {
            // Typed after what is there (gui::type would select it all first).
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            // The event goes to the inner widget that takes the keyboard, since sendEvent delivers
            // straight to its target whatever has the focus.
            QCoreApplication::sendEvent(lista->FocusWidget(), &press);
        }
    }
    gui::typeAndLeave(*controle<ui::TEdit>("OBS"), "Entrega urgente");
    user.expectOpenDocumentContaining(QStringLiteral("termo.pdf"));
    user.expectMessage(QStringLiteral("Processo Concluído!")).withCaption(QStringLiteral(".:: Aviso ::."));
    gui::click(*janela->B_Visualiza);
    const QStringList abertos = entregues(ui::TInteractionKind::OpenDocument);
    // ASSERT, because abertos[0] is read next.
    ASSERT_EQ(abertos.size(), 1);
    // Each placeholder shows one source: company 2's name, the date through TO_CHAR, the count of
    // the three memo lines, and the text typed over the default.
    EXPECT_EQ(textoDoArquivo(abertos[0]),
              QStringLiteral("Termo de compromisso de Filial Norte Ltda em 18/12/2026: 3 itens; Entrega urgente."));
    // One row for each memo line under key 3. They come back in alphabetical order because of the
    // ORDER BY, not in the order typed.
    EXPECT_EQ(rows("SELECT CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = 3 ORDER BY CARACTER"),
              (QList<QVariantList>{{"Bezerro"}, {"Boi gordo"}, {"Novilha"}}));
}

TEST_F(ImprimeDocumento, RunsWithoutTheWindowPreviewAReportAndPrintATemplate)
{
    QStringList vistos;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        vistos << edoctest::textosDaPrevia(f);
        return ui::mrCancel;
    });
    db::TParams valores;
    // Passed by name in place of a typed value. The 1 differs from model 6's default of 2, so the
    // company previewed shows which of them was used.
    valores.CreateParam(db::ftFloat, QStringLiteral("EMPRESA"), db::ptInput)->SetAsFloat(1);
    janela->VisualizaDocumentoSemTela(6, valores, janela->B_Visualiza);
    EXPECT_EQ(vistos, QStringList({QStringLiteral("Norix Demonstração Ltda")}));

    db::TParams termo;
    termo.CreateParam(db::ftString, QStringLiteral("OBS"), db::ptInput)->SetAsString(QStringLiteral("Sem pendências"));
    // Without a memo, a list is passed as one string with a line break between items; this one
    // counts as two.
    termo.CreateParam(db::ftString, QStringLiteral("LISTA"), db::ptInput)->SetAsString(QStringLiteral("Um\nDois"));
    user.expectPrinter().answer(QStringLiteral("Expedição")).copies(2);
    user.expectPrintDocumentContaining(QStringLiteral("termo.pdf"));
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    janela->ImprimeDocumentoSemTela(5, termo, janela->B_Visualiza);
    const QStringList impressos = entregues(ui::TInteractionKind::PrintDocument);
    ASSERT_EQ(impressos.size(), 1);
    // To the printer chosen, as many copies as asked.
    for (const test::Shown& s : user.history())
        if (s.kind == ui::TInteractionKind::PrintDocument) {
            EXPECT_EQ(s.printer, QStringLiteral("Expedição"));
            EXPECT_EQ(s.copies, 2);
        }
    // EMPRESA and DATA_INI were not passed, so only the text from the colon onwards is compared.
    EXPECT_TRUE(textoDoArquivo(impressos[0]).endsWith(QStringLiteral(": 2 itens; Sem pendências."))) << textoDoArquivo(impressos[0]).toStdString();
    // A cancelled printer choice prints nothing.
    user.expectPrinter().answer(ui::mrCancel);
    janela->ImprimeDocumentoSemTela(5, termo, janela->B_Imprime);
    // Still the one document from the first run, and no completion message is expected after the
    // cancel.
    EXPECT_EQ(entregues(ui::TInteractionKind::PrintDocument).size(), 1);
    // Printing to a file writes the document there and sends nothing to a printer.
    QTemporaryDir saida;
    const QString arquivo = QDir(saida.path()).filePath(QStringLiteral("termo impresso.pdf"));
    user.expectPrinter().toFile(arquivo);
    // Two messages in this case: the path of the file written, then the usual completion.
    user.expectMessage(QStringLiteral("Arquivo PDF gerado em: ") + arquivo);
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    janela->ImprimeDocumentoSemTela(5, termo, janela->B_Imprime);
    EXPECT_EQ(entregues(ui::TInteractionKind::PrintDocument).size(), 1);
    // Still 2 items on a later run with the same list: counting the earlier run's rows again would
    // give 4. The file must be read before `saida` goes out of scope, which deletes its folder.
    EXPECT_TRUE(textoDoArquivo(arquivo).endsWith(QStringLiteral(": 2 itens; Sem pendências.")));
}

} // namespace
