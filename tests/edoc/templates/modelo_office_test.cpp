// Document templates: placeholders filled in the XML of ODT and DOCX files, formats refused,
// names made safe, and one document made PDF by the office suite.
#include "edoc/templates/ModeloOffice.h"
#include "tests/fuzz/office_template/OfficeTemplateFuzz.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/Pdf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

using modelos::TFormatoModelo;

// Checks the template functions from bytes to bytes and, at the end, through the real converter. A
// stored template is opened, its format is recognised and its placeholders are filled; single
// parts are then pulled from the resulting zip and compared as paragraphs of plain text. Other
// cases cover input that must be refused and file names taken from a model. The converter tests
// pick the office program and its time limit through environment variables, which are cleared
// after each test because the whole process shares them.
QByteArray fixture(const char* nome)
{
    QFile f(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/modelos/") + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// Returns one part of a zipped document, matching its full path inside the archive exactly.
QByteArray parte(const QByteArray& documento, const QString& nome)
{
    for (const auto& [n, dados] : modelos::LeZip(documento, QStringLiteral("lido")))
        if (n == nome)
            return dados;
    // Recorded as a failure because an empty result alone could mislead: two missing parts would
    // compare equal.
    ADD_FAILURE() << "no part " << nome.toStdString();
    return {};
}

// The text of each paragraph of a part, as a reader of the document sees it.
QStringList paragrafos(const QByteArray& xml, TFormatoModelo formato)
{
    QStringList lista;
    QXmlStreamReader r(xml);
    QString atual;
    // Depth of open paragraphs. One nested inside another, as in a text box, adds its text to the
    // outer one instead of starting an entry of its own.
    int profundidade = 0;
    const auto ehParagrafo = [&](QStringView n) {
        // Compares prefixed names, so the XML has to use the prefixes w and text.
        return formato == TFormatoModelo::DOCX ? n == u"w:p" : (n == u"text:p" || n == u"text:h");
    };
    bool emTexto = false;
    while (!r.atEnd()) {
        r.readNext();
        // The order of the conditions matters: the counter moves only on paragraph tags. The
        // postfix form tests the depth before entering and the prefix form below tests it after
        // leaving, so both act on the outermost paragraph alone.
        if (r.isStartElement() && ehParagrafo(r.qualifiedName()) && profundidade++ == 0)
            atual.clear();
        else if (r.isEndElement() && ehParagrafo(r.qualifiedName()) && --profundidade == 0)
            lista << atual;
        // In DOCX only the text inside w:t is kept, which leaves out field codes in w:instrText.
        // In ODT all character data within a paragraph counts.
        if (r.isStartElement() && r.qualifiedName() == u"w:t")
            emTexto = true;
        if (r.isEndElement() && r.qualifiedName() == u"w:t")
            emTexto = false;
        if (r.isCharacters() && profundidade > 0 && (formato == TFormatoModelo::ODT || emTexto))
            atual += r.text();
    }
    // A parse error also ends the loop, so without this check a broken part would pass as a short
    // one.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return lista;
}

// The first value holds characters that XML reserves: they must be escaped in the part and come
// out whole when it is read. SEM_CAMPO has no entry, so its placeholder is expected to stay.
const modelos::TCampos kCampos{{QStringLiteral("NOME_TRANSPORTADORA"), QStringLiteral("Transportes <Silva> & Filhos")},
                               {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("961")},
                               {QStringLiteral("Valor"), QStringLiteral("1.234,56")},
                               {QStringLiteral("EMPRESA"), QStringLiteral("Norix Alimentos")}};

TEST(ModeloOffice, OdtFilledEverywhereAcrossSpansInAnyCaseAndInTheHeader)
{
    const auto modelo = modelos::TModeloOffice::Abre(fixture("contrato.odt"), QStringLiteral("contrato.odt"));
    ASSERT_EQ(modelo.Formato(), TFormatoModelo::ODT);
    const QByteArray documento = modelo.Preenche(kCampos);
    EXPECT_EQ(paragrafos(parte(documento, QStringLiteral("content.xml")), TFormatoModelo::ODT),
              QStringList({QStringLiteral("Contrato de Prestação de Serviço de Transporte"),
                           QStringLiteral("Contratada: Transportes <Silva> & Filhos, CT-e 961."),
                           QStringLiteral("Assina Transportes <Silva> & Filhos pelo valor de R$ 1.234,56; <<SEM_CAMPO>> fica.")}));
    // The page header is kept in styles.xml, apart from the body, so filling content.xml alone
    // would miss it.
    EXPECT_EQ(paragrafos(parte(documento, QStringLiteral("styles.xml")), TFormatoModelo::ODT),
              QStringList({QStringLiteral("Empresa Norix Alimentos")}));
    // The suite reads "mimetype" only as the first part, stored: its text sits right after the
    // first local header (30 bytes and the name).
    EXPECT_EQ(documento.mid(30, 8), QByteArray("mimetype"));
    // 38 is the 30 header bytes plus the 8 of the name, and 39 is the length of the media type.
    // The text is readable here only if the part is uncompressed and its header has no extra
    // field.
    EXPECT_EQ(documento.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
    // The parts no placeholder lives in are copied as they were.
    EXPECT_EQ(parte(documento, QStringLiteral("META-INF/manifest.xml")),
              parte(fixture("contrato.odt"), QStringLiteral("META-INF/manifest.xml")));
}

TEST(ModeloOffice, AFlatOdtIsFilledAsOneFile)
{
    // The prefixes are bound to the short names o and t, so a fill that looked for the standard
    // namespace names would find nothing here.
    const QByteArray fodt = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document xmlns:office=\"o\" xmlns:text=\"t\" "
                            "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
                            "<text:p>Contratada: &lt;&lt;NOME_TRANSPORTADORA&gt;&gt;</text:p></office:text></office:body></office:document>";
    const auto modelo = modelos::TModeloOffice::Abre(fodt, QStringLiteral("contrato.fodt"));
    ASSERT_EQ(modelo.Formato(), TFormatoModelo::FODT);
    EXPECT_EQ(modelo.Extensao(), QStringLiteral("fodt"));
    // A flat document is a single XML file, so the result is read directly, without going through
    // parte.
    EXPECT_EQ(paragrafos(modelo.Preenche(kCampos), TFormatoModelo::ODT),
              QStringList({QStringLiteral("Contratada: Transportes <Silva> & Filhos")}));
}

TEST(ModeloOffice, DocxFilledAcrossRunsAndInTheFooterFieldCodesLeftAlone)
{
    const auto modelo = modelos::TModeloOffice::Abre(fixture("declaracao.docx"), QStringLiteral("declaracao.docx"));
    ASSERT_EQ(modelo.Formato(), TFormatoModelo::DOCX);
    const QByteArray documento = modelo.Preenche(kCampos);
    const QByteArray corpo = parte(documento, QStringLiteral("word/document.xml"));
    // The body ends with an empty paragraph, which gives an empty string; it is part of the
    // expected list.
    EXPECT_EQ(paragrafos(corpo, TFormatoModelo::DOCX),
              QStringList({QStringLiteral("Declaro que Transportes <Silva> & Filhos transportou o CT-e 961 de "
                                          "Transportes <Silva> & Filhos."),
                           QString()}));
    // A field code is no text of the document.
    EXPECT_TRUE(corpo.contains("<w:instrText>&lt;&lt;VALOR&gt;&gt;</w:instrText>"));
    // The word processor drops the spaces at the ends of a run unless told to keep them.
    EXPECT_TRUE(corpo.contains("<w:t xml:space=\"preserve\">Declaro que Transportes &lt;Silva&gt; &amp; Filhos</w:t>"));
    EXPECT_EQ(paragrafos(parte(documento, QStringLiteral("word/footer1.xml")), TFormatoModelo::DOCX),
              QStringList({QStringLiteral("Norix Alimentos")}));
}

// With A set to <<B>> and B empty, the five placeholders become <<B>>, nothing, <<B>> again for
// the lower-case a, <<C>> untouched for want of a field, and <<>> untouched. A field with an empty
// value therefore erases its placeholder, while a missing one does not.
TEST(ModeloOffice, AValueIsPutInOnceAndMissingFieldsLeaveThePlaceholder)
{
    const QByteArray xml = "<?xml version=\"1.0\"?><office:text xmlns:office=\"o\" xmlns:text=\"t\">"
                           "<text:p>&lt;&lt;A&gt;&gt;|&lt;&lt;B&gt;&gt;|&lt;&lt;a&gt;&gt;|&lt;&lt;C&gt;&gt;|&lt;&lt;&gt;&gt;</text:p></office:text>";
    const QByteArray cheio = modelos::PreencheXml(
        xml, TFormatoModelo::ODT, {{QStringLiteral("A"), QStringLiteral("<<B>>")}, {QStringLiteral("B"), QString()}});
    EXPECT_EQ(paragrafos(cheio, TFormatoModelo::ODT), QStringList({QStringLiteral("<<B>>||<<B>>|<<C>>|<<>>")}));
}

TEST(ModeloOffice, WhatIsNoOdtOrDocxIsRefusedNamingTheFile)
{
    QByteArray planilha;
    {
        // An ODT with a spreadsheet's media type.
        planilha = fixture("contrato.odt");
        const int i = planilha.indexOf("opendocument.text");
        // Old and new text are both 17 bytes long, so the offsets and sizes recorded in the zip
        // still hold.
        planilha.replace(i, 17, "opendocument.sprd");
    }
    const QByteArray odt = fixture("contrato.odt");
    // All are opened under the same .doc name. The truncated zip lacks its central directory,
    // which a zip keeps at the end.
    const struct {
        const char* caso;
        QByteArray bytes;
    } casos[] = {
        {"old binary document", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0')},
        {"PDF", QByteArray("%PDF-1.4\n%...")},
        {"empty", QByteArray()},
        {"spreadsheet", planilha},
        {"truncated zip", odt.left(odt.size() / 2)},
    };
    for (const auto& c : casos) {
        // A try block instead of EXPECT_THROW, because the message itself is checked. An exception
        // of another type is not caught here and fails the test.
        try {
            modelos::TModeloOffice::Abre(c.bytes, QStringLiteral("Contrato Frete.doc"));
            ADD_FAILURE() << c.caso << " was read";
        } catch (const modelos::EModeloDocumento& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Contrato Frete.doc"))) << c.caso << ": " << e.message().toStdString();
        }
    }
    // A part with a DTD could expand entities without end; a broken part is no document.
    for (const QByteArray& xml : {QByteArray("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"),
                                 QByteArray("<a><b></a>")})
        EXPECT_THROW(modelos::PreencheXml(xml, TFormatoModelo::ODT, {}), modelos::EModeloDocumento) << xml.constData();
}

TEST(ModeloOffice, NamesFromTheModelCannotLeaveThePrivateFolder)
{
    const struct {
        QString nome, seguro;
    } casos[] = {
        {QStringLiteral("C:\\Modelos\\Contrato Frete.doc"), QStringLiteral("Contrato_Frete")},
        {QStringLiteral("..\\..\\etc\\passwd"), QStringLiteral("passwd")},
        {QStringLiteral("../../home/x/.bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("a/b/c;rm -rf $HOME.odt"), QStringLiteral("c_rm_-rf__HOME")},
        {QStringLiteral("Declaração.docx"), QStringLiteral("Declaração")},
        {QString(), QStringLiteral("documento")},
        {QStringLiteral(".."), QStringLiteral("documento")},
    };
    // Both kinds of slash separate folders, and only the last piece is kept, without its extension
    // or leading dots. So a/b/c;rm -rf $HOME.odt becomes c_rm_-rf__HOME, where the double
    // underscore stands for the space and the dollar sign. Accented letters stay, and a name left
    // empty becomes documento.
    for (const auto& c : casos)
        EXPECT_EQ(modelos::NomeSeguro(c.nome), c.seguro) << c.nome.toStdString();
    const QString pasta = modelos::NovaPastaExecucao();
    EXPECT_TRUE(pasta.startsWith(modelos::PastaPrivada()));
    // The mask must come out as 0: the group cannot read the folder, and others can neither read
    // nor enter it.
    EXPECT_EQ(QFile::permissions(modelos::PastaPrivada()) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    // Each run gets its own folder, so two runs that write the same file name do not overwrite
    // each other.
    EXPECT_NE(modelos::NovaPastaExecucao(), pasta);
}

class OfficeSuite : public ::testing::Test {
protected:
    // Runs after a failed test as well, so the sleeping script and its short limit never reach the
    // next one.
    void TearDown() override
    {
        qunsetenv("NORIX_OFFICE_PROGRAMA");
        qunsetenv("NORIX_OFFICE_TIMEOUT_MS");
    }
};

TEST_F(OfficeSuite, AFilledContractBecomesAPdfWithItsText)
{
    // ASSERT, since nothing below can work without a real suite on the machine.
    ASSERT_EQ(modelos::DetectaSoftware(), QStringLiteral("OPENOFFICE")) << "the office suite is installed by scripts/setup";
    const auto modelo = modelos::TModeloOffice::Abre(fixture("contrato.odt"), QStringLiteral("contrato.odt"));
    const QString pasta = modelos::NovaPastaExecucao();
    QFile f(QDir(pasta).filePath(QStringLiteral("contrato-961.odt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(modelo.Preenche(kCampos));
    // Closed before the conversion, so that buffered bytes are on disk when another process opens
    // the file.
    f.close();
    const QStringList pdfs = modelos::ConvertePdf({f.fileName()}, pasta);
    // The PDF takes the source's base name in the output folder. ASSERT guards the call to first()
    // below.
    ASSERT_EQ(pdfs, QStringList({QDir(pasta).filePath(QStringLiteral("contrato-961.pdf"))}));
    const QString texto = support::textoDoPdf(pdfs.first()).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("Empresa Norix Alimentos"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Contratada: Transportes <Silva> & Filhos, CT-e 961."))) << texto.toStdString();
    // Looks for <<NOME and not just <<, because the contract rightly keeps <<SEM_CAMPO>>.
    EXPECT_FALSE(texto.contains(QStringLiteral("<<NOME"))) << texto.toStdString();
}

TEST_F(OfficeSuite, NoSuiteIsNenhumAndAHungSuiteIsStoppedByTheTimeOut)
{
    qputenv("NORIX_OFFICE_PROGRAMA", "/nonexistent/soffice");
    EXPECT_EQ(modelos::DetectaSoftware(), QStringLiteral("NENHUM"));
    // A suite that never ends: the run stops at the time-out with a message, not forever.
    QTemporaryDir dir;
    const QString lento = dir.filePath(QStringLiteral("soffice"));
    QFile s(lento);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // exec replaces the shell with sleep, so stopping the one process started leaves no child
    // behind.
    s.write("#!/bin/sh\nexec sleep 30\n");
    // Must be closed before it is run: Linux refuses to execute a file that is still open for
    // writing.
    s.close();
    s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("NORIX_OFFICE_PROGRAMA", QFile::encodeName(lento));
    // 300 milliseconds against a script that sleeps for 30 seconds, so only the time limit can end
    // the run this early.
    qputenv("NORIX_OFFICE_TIMEOUT_MS", "300");
    // The script never answers, yet it is reported as a suite, so detection does not depend on a
    // reply from the program.
    EXPECT_EQ(modelos::DetectaSoftware(), QStringLiteral("OPENOFFICE"));
    try {
        // x.odt is never created, which makes no difference because the script ignores its
        // arguments.
        modelos::ConvertePdf({dir.filePath(QStringLiteral("x.odt"))}, dir.path());
        ADD_FAILURE() << "no time-out";
    } catch (const modelos::EModeloDocumento& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não terminou"))) << e.message().toStdString();
    }
}

// Feeds the saved fuzzing inputs to the fuzz target within the ordinary test run, so an input kept
// in the corpus is tried again each time.
TEST(OfficeTemplateFuzz, CorpusReplays)
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS_DIR "/office_template/corpus"), fuzz::officeTemplate);
}

} // namespace
