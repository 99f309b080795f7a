// "Impressão de Documentos" of the manager's CT-e: which documents the selected CT-e have, the
// refusals of a click, one filled document per CT-e and record, models that cannot be read, report
// models, and one contract made PDF by the real office suite from the manager's CT-e tab.
#include "edoc/templates/ModeloOffice.h"
#include "edoc/templates/U_eDocImpressaoDocumentos.h"
#include "tests/edoc/ManagerOnNote.h"
#include "tests/edoc/cte_fixture.h"
#include "tests/edoc/templates/OfficeFalso.h"
#include "tests/support/Pdf.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Exercises the window that fills document models for selected CT-e and then opens, prints or
// previews the results. SetUp stores two CT-e, a contract and a declaration model with their
// queries, and the rows that entitle a CT-e to each. A test queues the messages and documents it
// expects on the scripted user, then opens the window through abre and clicks as the user would.
// The fake office suite copies each filled document under a .pdf name, so textoDoDocumento can
// unzip that "PDF" and read its text. The last test drops the fake and reads a real PDF made by
// the installed suite.
QByteArray arquivo(const QString& caminho)
{
    QFile f(caminho);
    // A non-fatal check, because the fatal ASSERT macros only work in functions returning void;
    // after a failure the caller gets empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

QByteArray modeloFixture(const char* nome)
{
    return arquivo(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/modelos/") + QLatin1String(nome));
}

// The text of a filled document (ODT or DOCX), paragraphs joined by " | ".
QString textoDoDocumento(const QString& caminho)
{
    QStringList textos;
    for (const auto& [nome, dados] : modelos::LeZip(arquivo(caminho), caminho)) {
        // ODT keeps its body in content.xml and DOCX in word/document.xml. Text in other parts of
        // the package, such as page headers and footers, is not returned.
        if (nome != QLatin1String("content.xml") && nome != QLatin1String("word/document.xml"))
            continue;
        QXmlStreamReader r(dados);
        QString p;
        while (!r.atEnd()) {
            r.readNext();
            // Text is gathered until the paragraph ends, so a sentence split over several spans or
            // runs comes out whole.
            if (r.isCharacters())
                p += r.text();
            if (r.isEndElement() && (r.qualifiedName() == u"text:p" || r.qualifiedName() == u"text:h" || r.qualifiedName() == u"w:p")) {
                // Blank paragraphs are dropped, so they add no empty pieces between the
                // separators.
                if (!p.trimmed().isEmpty())
                    textos << p.trimmed();
                p.clear();
            }
        }
    }
    return textos.join(QStringLiteral(" | "));
}

// Ticks or unticks a box as the user's click does.
void alterna(ui::TCheckBox& caixa)
{
    // Qt ignores click() on a disabled button, so without this check the test would go on with the
    // box unchanged.
    ASSERT_TRUE(caixa.Enabled()) << caixa.Name().toStdString();
    static_cast<QAbstractButton*>(caixa.Widget())->click();
}

class ImpressaoDocumentos : public ctetest::CTeWindow {
protected:
    void SetUp() override
    {
        CTeWindow::SetUp();
        // CT-e 961 and 962, authorised, on subcontracted trip 7, carried by carrier entity 600 (no
        // company of the system); the sender (entity 500) takes the service.
        for (int n : {961, 962}) {
            // The same number is passed twice, and the tests later find it both as ID_CTE and in
            // the file names, as in contrato-961.pdf.
            cte(n, n, QStringLiteral("3.00"));
            exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'A', ID_CTE_VIAGEM = 7, SUBCONTRATADO_ID_ENTIDADE = 600 "
                 "WHERE ID_CTE = :1", {n});
        }
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, SUBCONTRATACAO) VALUES (7, 1)");
        // This CGC must differ from the companies' own: once it equals 12.345.678/0001-95, the
        // contract is no longer offered.
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, ID_ENTIDADE) "
             "VALUES (60, 'Transportes Silva & Filhos', '98.765.432/0001-10', 600)");
        exec("INSERT INTO NORIX.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (1, 'Transporte')");
        exec("INSERT INTO NORIX.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO, DESCRICAO) "
             "VALUES (10, 1, 'Contratos')");
        // Both models sit in folder 10 of group 1, and the user needs this membership: without it
        // neither box is enabled.
        exec("INSERT INTO NORIX.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (1, 'NORIX_DEMO')");
        // The contract: a master of the CT-e in key list 17, a detail and a lookup that fill nothing.
        modelo(1, "Contrato de frete", "C:\\Modelos\\contrato.odt", modeloFixture("contrato.odt"), "W");
        // The column aliases are the field names the model refers to. The query takes its CT-e
        // from key list 17 and has no parameter of its own, so a contract per CT-e depends on the
        // list holding just that CT-e when the query runs. The format mask turns the amount into
        // 1250,75 with the session's decimal sign.
        consulta(11, 1, "CONTRATO", R"(SELECT T.RAZAO_SOCIAL NOME_TRANSPORTADORA, C.NUMERO_DOCUMENTO,
       TO_CHAR(C.VALOR_PRESTACAO_SERVICO_TOTAL, 'FM9990D00') VALOR, E.RAZAO_SOCIAL EMPRESA
  FROM NORIX_FIS.CTE C, NORIX_VEN.TRANSPORTADORA T, NORIX_FIS.EMPRESA E
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 17)
   AND T.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE AND E.CODIGO_EMPRESA = C.CODIGO_EMPRESA)");
        // This detail and the lookup below return the same column as the master, with 'x' and 'y',
        // so a wrong source would show in the carrier's name.
        consulta(12, 1, "DETALHE", "SELECT 'x' NOME_TRANSPORTADORA FROM DUAL", 11);
        consulta(13, 1, "PESQUISA", "SELECT 'y' NOME_TRANSPORTADORA FROM DUAL", 0, 1);
        // The contract model comes from the company's parameters, whereas the declaration is tied
        // to an entity further down.
        exec("UPDATE NORIX_VEN.PARAMETROS SET ID_MODELO_DOCUMENTO_CONTRATO = 1 WHERE CODIGO_EMPRESA = 1");
        // The sender's declaration.
        modelo(2, "Declaração do transportador", "declaracao.docx", modeloFixture("declaracao.docx"), "W");
        // The alias says carrier but the value is the sender's name, which is why the declaration
        // repeats Metalúrgica Santa Rita Ltda.
        consulta(21, 2, "DECLARACAO", R"(SELECT C.REMETENTE_RAZAO_SOCIAL NOME_TRANSPORTADORA, C.NUMERO_DOCUMENTO
  FROM NORIX_FIS.CTE C WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 17))");
        // Ties model 2 to entity 500, the sender, who is also the taker. When another party takes
        // the service, the declaration is not offered.
        exec("INSERT INTO NORIX_VEN.DOCUMENTOS_TRANSPORTADORA (ID_DOCUMENTOS_TRANSPORTADORA, CODIGO_EMPRESA, ID_ENTIDADE, "
             "ID_MODELO_DOCUMENTO) VALUES (1, 1, 500, 2)");
        session_->commit();
    }
    // Type W is a document to be filled and R a report model to be previewed; the folder is fixed
    // at 10 so that the user's group applies.
    void modelo(int id, const char* descricao, const char* arquivo, const QByteArray& bytes, const char* tipo)
    {
        exec("INSERT INTO NORIX.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, MODELO, TIPO, "
             "ID_GRUPO_DOCUMENTO_PASTA) VALUES (:1, :2, :3, :4, :5, 10)",
             {id, QString::fromUtf8(descricao), QString::fromUtf8(arquivo), bytes, QString::fromUtf8(tipo)});
    }
    void consulta(int id, int modelo, const char* nome, const QString& sql, int master = 0, int pesquisa = 0)
    {
        // A master of 0 is stored as NULL, which marks the query as a master itself; query 12
        // stores 11 and becomes its detail.
        exec("INSERT INTO NORIX.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, COMANDO_SQL, "
             "ID_QUERY_MASTER, PESQUISA) VALUES (:1, :2, :3, :4, :5, :6)",
             {id, modelo, QString::fromUtf8(nome), sql, master ? QVariant(master) : QVariant(), pesquisa});
    }

    // Opens the window on `ids`; `acao` acts as the user in it.
    void abre(const QList<double>& ids, const std::function<void(TF_eDocImpressaoDocumentos&)>& acao)
    {
        // The handler has to be registered before Executa, which does not return until the modal
        // window closes. Returning mrCancel closes it once `acao` is done, so the captured
        // reference stays valid throughout.
        user.onModal("TF_eDocImpressaoDocumentos", [&](ui::TForm& f) {
            acao(static_cast<TF_eDocImpressaoDocumentos&>(f));
            return ui::mrCancel;
        });
        TF_eDocImpressaoDocumentos::Executa(nullptr, ids);
    }
    QStringList entregues(ui::TInteractionKind tipo) { return modelostest::entregues(user, tipo); }
    // The enabled state of the four boxes in one comparable value, in the order contract,
    // declaration, freight letter, fuel.
    struct Caixas {
        bool contrato, declaracao, carta, abastecimento;
        bool operator==(const Caixas&) const = default;
    };
    static Caixas habilitadas(TF_eDocImpressaoDocumentos& j)
    {
        return {j.chkContrato->Enabled(), j.chkDeclaracao->Enabled(), j.chkCartaFrete->Enabled(), j.chkAbastecimento->Enabled()};
    }

    // As a member it exists before SetUp runs and lasts for the whole test, so the environment
    // variable already points at the script when the window looks for a suite. Each test gets its
    // own folder and list of conversions.
    modelostest::OfficeFalso office_;
};

TEST_F(ImpressaoDocumentos, TwoCTeGiveTwoContractsAndTwoDeclarationsEachFilled)
{
    // The documents come out CT-e by CT-e, with the contract before the declaration, and not kind
    // by kind.
    for (const char* d : {"contrato-961.pdf", "declaracao-961.pdf", "contrato-962.pdf", "declaracao-962.pdf"})
        user.expectOpenDocumentContaining(QString::fromUtf8(d));
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    abre({961, 962}, [&](TF_eDocImpressaoDocumentos& j) {
        EXPECT_EQ(habilitadas(j), (Caixas{true, true, false, false}));
        // Boxes that are enabled open already ticked, so a test that wants one kind only has to
        // untick the other.
        EXPECT_TRUE(j.chkContrato->Checked());
        EXPECT_TRUE(j.chkDeclaracao->Checked());
        gui::click(*j.B_Visualiza);
    });
    const QStringList abertos = entregues(ui::TInteractionKind::OpenDocument);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(abertos.size(), 4) << abertos.join(", ").toStdString();
    // Named from the model's file (no folder, no extension) and the CT-e, in the private folder.
    QStringList nomes;
    for (const QString& a : abertos) {
        nomes << QFileInfo(a).fileName();
        EXPECT_TRUE(a.startsWith(modelos::PastaPrivada())) << a.toStdString();
    }
    EXPECT_EQ(nomes, QStringList({"contrato-961.pdf", "declaracao-961.pdf", "contrato-962.pdf", "declaracao-962.pdf"}));
    // The ampersand in the carrier's name shows that values are escaped when written into the XML;
    // a bare one would stop the reader. A marker without a matching column, <<SEM_CAMPO>>, stays
    // in the text as it was.
    EXPECT_EQ(textoDoDocumento(abertos[0]),
              QStringLiteral("Contrato de Prestação de Serviço de Transporte | Contratada: Transportes Silva & Filhos, CT-e 961. | "
                             "Assina Transportes Silva & Filhos pelo valor de R$ 1250,75; <<SEM_CAMPO>> fica."));
    EXPECT_TRUE(textoDoDocumento(abertos[2]).contains(QStringLiteral("CT-e 962."))) << textoDoDocumento(abertos[2]).toStdString();
    EXPECT_TRUE(textoDoDocumento(abertos[1]).startsWith(QStringLiteral("Declaro que Metalúrgica Santa Rita Ltda transportou o CT-e 961 de Metalúrgica Santa Rita Ltda.")))
        << textoDoDocumento(abertos[1]).toStdString();
    // The four went through one run of the suite, in a profile with macros off.
    EXPECT_EQ(QString::fromUtf8(office_.convertidos()).split('\n', Qt::SkipEmptyParts).size(), 4);
    // The script saves the registrymodifications.xcu of the profile it was started with, so the
    // settings can be checked after the run.
    const QByteArray perfil = office_.perfil();
    EXPECT_TRUE(perfil.contains("DisableMacrosExecution") && perfil.contains("<value>true</value>"));
}

TEST_F(ImpressaoDocumentos, AMasterWithTwoRecordsGivesTwoDocumentsAndPrintSendsThemToThePrinter)
{
    // The master now returns two rows for a single CT-e. The first document keeps the plain name
    // and the second gets the suffix -2, so neither overwrites the other.
    exec("UPDATE NORIX.MODELO_DOCUMENTO_QUERY SET COMANDO_SQL = 'SELECT ''Um'' NOME_TRANSPORTADORA FROM DUAL UNION ALL "
         "SELECT ''Dois'' FROM DUAL' WHERE ID_MODELO_DOCUMENTO_QUERY = 11");
    session_->commit();
    user.expectPrintDocumentContaining(QStringLiteral("contrato-961.pdf"));
    user.expectPrintDocumentContaining(QStringLiteral("contrato-961-2.pdf"));
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    abre({961}, [&](TF_eDocImpressaoDocumentos& j) {
        alterna(*j.chkDeclaracao);
        EXPECT_FALSE(j.chkDeclaracao->Checked());
        gui::click(*j.B_Imprime);
    });
    const QStringList impressos = entregues(ui::TInteractionKind::PrintDocument);
    ASSERT_EQ(impressos.size(), 2);
    // Printing goes straight to the printer: nothing is opened as well.
    EXPECT_TRUE(entregues(ui::TInteractionKind::OpenDocument).isEmpty());
    EXPECT_TRUE(textoDoDocumento(impressos[0]).contains(QStringLiteral("Contratada: Um,")));
    EXPECT_TRUE(textoDoDocumento(impressos[1]).contains(QStringLiteral("Contratada: Dois,")));
}

TEST_F(ImpressaoDocumentos, WhichDocumentsACTeHas)
{
    // Each case changes one condition with `faz`, opens the window on 961 and restores the data
    // with `desfaz`. The undo has to be exact, because all cases share the same rows. In the
    // replacement case, for example, 962 names 961 as the one it replaces, so 961 loses its
    // declaration but keeps its contract.
    const struct {
        const char* caso;
        const char *faz, *desfaz;
        Caixas caixas;
    } casos[] = {
        {"as set up", "SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL", {true, true, false, false}},
        {"trip not subcontracted", "UPDATE NORIX_FIS.CTE_VIAGEM SET SUBCONTRATACAO = 0",
         "UPDATE NORIX_FIS.CTE_VIAGEM SET SUBCONTRATACAO = 1", {false, true, false, false}},
        {"carrier is one of the companies", "UPDATE NORIX_VEN.TRANSPORTADORA SET CGC = '12.345.678/0001-95'",
         "UPDATE NORIX_VEN.TRANSPORTADORA SET CGC = '98.765.432/0001-10'", {false, true, false, false}},
        {"replaced by another CT-e", "UPDATE NORIX_FIS.CTE SET ID_CTE_SUBSTITUIDO = 961 WHERE ID_CTE = 962",
         "UPDATE NORIX_FIS.CTE SET ID_CTE_SUBSTITUIDO = NULL", {true, false, false, false}},
        {"another taker", "UPDATE NORIX_FIS.CTE SET TOMADOR_PAPEL = 4", "UPDATE NORIX_FIS.CTE SET TOMADOR_PAPEL = 0",
         {true, false, false, false}},
        {"complement CT-e", "UPDATE NORIX_FIS.CTE SET TIPO_CTE = 1", "UPDATE NORIX_FIS.CTE SET TIPO_CTE = 0",
         {false, false, false, false}},
        {"user in no group of the folder", "UPDATE NORIX.GRUPO_DOCUMENTO_USUARIO SET USUARIO = 'JOANA'",
         "UPDATE NORIX.GRUPO_DOCUMENTO_USUARIO SET USUARIO = 'NORIX_DEMO'", {false, false, false, false}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec(QString::fromUtf8(c.faz));
        // Each change is committed before the window opens and each undo before the next case
        // starts.
        session_->commit();
        abre({961}, [&](TF_eDocImpressaoDocumentos& j) { EXPECT_EQ(habilitadas(j), c.caixas); });
        exec(QString::fromUtf8(c.desfaz));
        session_->commit();
    }
}

TEST_F(ImpressaoDocumentos, AClickWithoutKindsOrWithAnUnauthorisedCTeStops)
{
    exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'D' WHERE ID_CTE = 962");
    // CT-e 961 is unauthorised too, but its emission form 5 lets it through, so the refusal names
    // 962 although 961 comes first in the list.
    exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 5 WHERE ID_CTE = 961");
    session_->commit();
    // One message for each click below: the first has no kind ticked, the second has the contract
    // ticked again.
    user.expectMessage(QStringLiteral("É Necessário Informar um Tipo de Documento!"));
    user.expectMessage(QStringLiteral("O CT-e 962 Não esta com situação Autorizada! Por favor Verifique."));
    abre({961, 962}, [&](TF_eDocImpressaoDocumentos& j) {
        alterna(*j.chkContrato);
        alterna(*j.chkDeclaracao);
        gui::click(*j.B_Visualiza);
        alterna(*j.chkContrato);
        gui::click(*j.B_Visualiza);
    });
    // The refusal of 962 stops the whole click, so not even the contract of 961 comes out.
    EXPECT_TRUE(entregues(ui::TInteractionKind::OpenDocument).isEmpty());
    // Only the CT-e in contingency (961) passes unauthorised.
    exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 962");
    session_->commit();
    // Two CT-e with two kinds each give four documents, although 961 is still in status D.
    for (int i = 0; i < 4; ++i)
        user.expectOpenDocumentContaining(QStringLiteral(".pdf"));
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    abre({961, 962}, [&](TF_eDocImpressaoDocumentos& j) { gui::click(*j.B_Visualiza); });
    EXPECT_EQ(entregues(ui::TInteractionKind::OpenDocument).size(), 4);
}

TEST_F(ImpressaoDocumentos, AModelThatIsNoOdtOrDocxIsRefusedAndTheOthersStillComeOut)
{
    // ODT and DOCX are both ZIP packages and these bytes are not, so the model cannot be read
    // whatever its file name says.
    exec("UPDATE NORIX.MODELO_DOCUMENTO SET MODELO = :1 WHERE ID_MODELO_DOCUMENTO = 1",
         {QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(256, '\0')});
    session_->commit();
    // The message quotes the stored file name with its folder, while the names of the output files
    // drop it.
    user.expectMessageContaining(QStringLiteral("O modelo C:\\Modelos\\contrato.odt não é um documento ODT ou DOCX."));
    user.expectOpenDocumentContaining(QStringLiteral("declaracao-961.pdf"));
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    abre({961}, [&](TF_eDocImpressaoDocumentos& j) { gui::click(*j.B_Visualiza); });
    const QStringList abertos = entregues(ui::TInteractionKind::OpenDocument);
    // The bad contract costs only itself: the declaration ticked alongside it is still filled and
    // opened, and the closing message still appears.
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(QFileInfo(abertos[0]).fileName(), QStringLiteral("declaracao-961.pdf"));
}

TEST_F(ImpressaoDocumentos, WithoutOfficeSuiteEachTemplateSaysSoAndAReportModelIsStillPreviewed)
{
    // Replaces the path set by office_ with one that does not exist. The destructor of office_
    // unsets the variable, so the change does not reach other tests.
    qputenv("NORIX_OFFICE_PROGRAMA", "/nonexistent/soffice");
    // The declaration as a report model: a detail band over its master query.
    exec("UPDATE NORIX.MODELO_DOCUMENTO SET TIPO = 'R', MODELO = :1 WHERE ID_MODELO_DOCUMENTO = 2",
         {QByteArray(R"(object TReport Declaracao
  DataPipeline = 'RBpp_DECLARACAO'
  object TBand Detail
    Height = 20
    object TDBText Nome
      Left = 10
      Top = 5
      Width = 150
      DataField = 'NOME_TRANSPORTADORA'
    end
    object TDBText Numero
      Left = 10
      Top = 12
      Width = 40
      DataField = 'NUMERO_DOCUMENTO'
    end
  end
end
)")});
    session_->commit();
    QStringList vistos;
    // The preview is a second modal window, opened while the documents window is still handling
    // the click, so it needs its own handler.
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        vistos << edoctest::textosDaPrevia(f).join(QStringLiteral(" / "));
        return ui::mrCancel;
    });
    // Expected once, because the contract is the only office template left; the declaration is now
    // a report and needs no suite.
    user.expectMessage(QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!\r"
                                      "Verifique a instalação do Microsoft Office ou OpenOffice"))
        .withCaption(QStringLiteral(".:: Advertência ::."));
    user.expectMessage(QStringLiteral("Processo Concluído!")).withCaption(QStringLiteral(".:: Aviso ::."));
    abre({961}, [&](TF_eDocImpressaoDocumentos& j) { gui::click(*j.B_Visualiza); });
    // The two report fields in order: the name from the query's alias, which holds the sender, and
    // then the CT-e number.
    EXPECT_EQ(vistos, QStringList({QStringLiteral("Metalúrgica Santa Rita Ltda / 961")}));
    EXPECT_TRUE(entregues(ui::TInteractionKind::OpenDocument).isEmpty());
}

// From the CT-e tab the window gets the ticked CT-e, and the manager's operations wait while it is
// open: they come back as they were.
TEST_F(ImpressaoDocumentos, TheManagersOperationsWaitWhileTheWindowIsOpen)
{
    // Filled in only once the manager is open. The modal handler is registered earlier but runs
    // later, on the click, so it never sees the null.
    TF_eDoc* gerenciador = nullptr;
    const auto operacoes = [&] {
        QList<bool> l;
        for (ui::TButton* b : {gerenciador->btnEnvia, gerenciador->btnImprime, gerenciador->btnPreview, gerenciador->btnCancela})
            l << b->Enabled();
        return l;
    };
    QList<bool> antes, durante;
    QList<QVariantList> chave16;
    user.onModal("TF_eDocImpressaoDocumentos", [&](ui::TForm&) {
        durante = operacoes();
        // Read while the window is open, when the manager has already written the ticked CT-e to
        // key list 16.
        chave16 = rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 16 ORDER BY NUMERO");
        return ui::mrCancel;
    });
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
        gerenciador = &e;
        e.Q_Cte->Locate("ID_CTE", 962);
        e.Q_Cte->Edit();
        e.Q_Cte->FieldByName("SEL")->SetValue(1);
        e.Q_Cte->Post();
        // Taken after ticking and just before the click, so the only thing that can alter the
        // buttons in between is the window itself.
        antes = operacoes();
        gui::click(*e.btnDocumentos);
        // The click returns only when the modal window has closed, so this already sees the
        // restored state.
        EXPECT_EQ(operacoes(), antes);
    });
    // At least one button must have been enabled beforehand; otherwise finding all four disabled
    // would prove nothing.
    EXPECT_TRUE(antes.contains(true));
    EXPECT_EQ(durante, QList<bool>({false, false, false, false}));
    EXPECT_EQ(chave16, (QList<QVariantList>{{962}}));
}

// The real suite, from the manager: the CT-e tab's "Documentos" with both CT-e ticked, the
// contract alone, read back from the PDF.
TEST_F(ImpressaoDocumentos, FromTheManagerAContractBecomesAPdfWithTheCarriersName)
{
    // Removes the fake suite's path so that detection has to find the installed one.
    qunsetenv("NORIX_OFFICE_PROGRAMA");
    // Stops here when no suite is found, before the expectations for converted documents are
    // queued.
    ASSERT_EQ(modelos::DetectaSoftware(), QStringLiteral("OPENOFFICE")) << "the office suite is installed by scripts/setup";
    user.onModal("TF_eDocImpressaoDocumentos", [&](ui::TForm& f) {
        auto& j = static_cast<TF_eDocImpressaoDocumentos&>(f);
        // Leaves only the contract ticked, so the two selected CT-e give two documents.
        alterna(*j.chkDeclaracao);
        gui::click(*j.B_Visualiza);
        return ui::mrCancel;
    });
    user.expectOpenDocumentContaining(QStringLiteral("contrato-961.pdf"));
    user.expectOpenDocumentContaining(QStringLiteral("contrato-962.pdf"));
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.btnDocumentos->Visible() && e.btnDocumentos->Enabled());
        gui::click(*e.b_SelecionarTodos);
        gui::click(*e.btnDocumentos);
    });
    const QStringList abertos = entregues(ui::TInteractionKind::OpenDocument);
    ASSERT_EQ(abertos.size(), 2);
    // The second document belongs to 962. Line breaks depend on the PDF's layout, so simplified()
    // folds them into single spaces before the text is searched.
    const QString texto = support::textoDoPdf(abertos[1]).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("Contratada: Transportes Silva & Filhos, CT-e 962."))) << texto.toStdString();
    // The first test compares the whole body text of this same model and this line is not in it.
    // It therefore comes from another part of the package, which shows that fields outside the
    // body are filled too.
    EXPECT_TRUE(texto.contains(QStringLiteral("Empresa Norix Demonstração Ltda"))) << texto.toStdString();
}

} // namespace
