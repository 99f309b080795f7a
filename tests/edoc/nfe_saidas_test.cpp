// The manager window's outputs of NF-e against the local manager peer: the DANFE PDFs downloaded
// and merged, the conference copy of a note not yet authorised, prints at the manager with their
// answers read, the e-mail sent again and the XML exported; and the downloads it refuses.
#include "edoc/U_eDoc.h"
#include "edoc/nfe/SaidasNFe.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "platform/report/Report.h"
#include "tests/edoc/ManagerOnNote.h"
#include "tests/edoc/nfe_tags_fixture.h"
#include "tests/support/Gui.h"
#include "tests/support/Pdf.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using nfe_fixture::kChaveDevolucao;
using nfe_fixture::kChaveVenda;

using support::textoDoPdf;

class NFeSaidas : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        nfe_fixture::empresa(*session_, peer.port(), senha);
        peer.setCredenciais("12345678000195", "grupo", "usuario", senha);
        nfe_fixture::venda(*session_);
        nfe_fixture::devolucao(*session_);
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A'");
        session_->commit();
    }

    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }

    void abre(int id, const std::function<void(TF_eDoc&)>& acao) { edoctest::abreNaNota(user, id, acao); }

    static db::TQuery* seleciona(TF_eDoc& e, const QList<int>& ids) { return edoctest::selecionaNotas(e, ids); }

    QString ultimoDocumento(ui::TInteractionKind tipo) const { return user.lastDocument(tipo); }

    support::ManagerPeer peer;
    const QString senha = QStringLiteral("segredo-%1").arg(QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
};

// Preview: the authorised notes' PDFs come from the manager and open as one file; the note still
// in typing gets its conference copy on screen.
TEST_F(NFeSaidas, PreviewMergesTheManagersPdfsAndShowsTheConferenceCopy)
{
    nfe_fixture::importacao(*session_);   // 9103 stays in typing
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 9103");
    session_->commit();
    peer.setPdf(kChaveVenda, support::pdfComTexto("DANFE VENDA 1001"));
    peer.setPdf(kChaveDevolucao, support::pdfComTexto("DANFE DEVOLUCAO 1002"));
    user.expectOpenDocumentContaining(QStringLiteral("Danfe"));
    QStringList conferencia;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        conferencia = edoctest::textosDaPrevia(f);
        gui::savePicture(f, QDir::temp().filePath("edoc_danfe_conferencia.png"));
        return ui::mrCancel;
    });
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        edoc::SaidasNFe(e).previewFacade(seleciona(e, {9101, 9102, 9103}));
        log = e.RichProgresso->Lines()->Text();
        EXPECT_TRUE(e.btnPreview->Enabled());
    });
    user.verify();
    const QString unido = ultimoDocumento(ui::TInteractionKind::OpenDocument);
    const QString texto = textoDoPdf(unido);
    EXPECT_LT(texto.indexOf("DANFE VENDA 1001"), texto.indexOf("DANFE DEVOLUCAO 1002")) << texto.toStdString();
    EXPECT_GE(texto.indexOf("DANFE VENDA 1001"), 0);
    for (const char* esperado : {"Documento", "para", "Conferência", "Metallwerk Bremen GmbH", "Rolamento industrial"})
        EXPECT_TRUE(conferencia.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(conferencia.contains("Arruela de pressão"));   // authorised notes are not conference copies
    for (const char* esperado : {"Buscando documentos eletrônicos...", "Realizando download da NF-e 1001 ...",
                                 "Donwload realizado com sucesso, abrindo arquivo ..."})
        EXPECT_TRUE(log.contains(QString::fromUtf8(esperado))) << esperado;
}

// The window's button on its one note: nothing selected is said so; a cancelled note without the
// cancelled stamp is not shown as a conference copy.
TEST_F(NFeSaidas, PreviewButtonRefusesACancelledNoteWithoutItsStamp)
{
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'C' WHERE ID_NOTA_FISCAL = 9101");
    session_->commit();
    user.expectMessage(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"));
    abre(9101, [&](TF_eDoc& e) {
        ASSERT_TRUE(e.btnPreview->Enabled());
        gui::click(*e.btnPreview);
    });
    user.verify();
    // With the stamp the copy is titled as cancelled.
    exec("UPDATE NORIX_NFE.PARAMETROS SET NFE_TARJA_CANCELADA = 1");
    session_->commit();
    QStringList titulos;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        titulos = edoctest::relatorioDaPrevia(f)->Pages().at(0).Texts();
        return ui::mrCancel;
    });
    abre(9101, [&](TF_eDoc& e) { gui::click(*e.btnPreview); });
    EXPECT_TRUE(titulos.contains("Cancelado"));
    EXPECT_FALSE(titulos.contains("Conferência"));
}

// Downloads the window refuses: another host, a file that is no PDF, a key that would leave the
// temporary folder. Each is logged; nothing is opened.
TEST_F(NFeSaidas, RefusedDownloads)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        const char* motivo;
    };
    const Caso casos[] = {
        {"another host",
         [&] {
             peer.setPdf(kChaveVenda, support::pdfComTexto("X"));
             peer.setEnderecoPdf(kChaveVenda, QStringLiteral("http://127.0.0.2:%1/ManagerAPIWeb/nfe/pdf?ChaveNota=%2")
                                                  .arg(peer.port())
                                                  .arg(kChaveVenda));
         },
         "Endereço de download recusado"},
        {"another port",
         [&] {
             peer.setEnderecoPdf(kChaveVenda, QStringLiteral("http://127.0.0.1:1/x.pdf"));
         },
         "Endereço de download recusado"},
        {"not a PDF",
         [&] {
             peer.setEnderecoPdf(kChaveVenda, QString());
             peer.setPdf(kChaveVenda, QByteArray("MZ\x90\0 not a pdf", 14));
         },
         "não é um PDF"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        QString log;
        abre(9101, [&](TF_eDoc& e) {
            gui::click(*e.btnPreview);
            log = e.RichProgresso->Lines()->Text();
        });
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.motivo))) << log.toStdString();
        EXPECT_TRUE(ultimoDocumento(ui::TInteractionKind::OpenDocument).isEmpty());
    }
    // A key with path characters still names a file inside the temporary folder (44 characters,
    // as many as the column holds).
    const QString chaveEstranha = QStringLiteral("../../etc/4126121234567800019555001000001001");
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET CHAVE_ACESSO = :1 WHERE ID_NOTA_FISCAL = 9101", {chaveEstranha});
    session_->commit();
    peer.setEnderecoPdf(kChaveVenda, QString());
    peer.setPdf(chaveEstranha, support::pdfComTexto("ESTRANHA"));
    abre(9101, [&](TF_eDoc& e) {
        const QString arquivo = edoc::SaidasNFe(e).baixarDanfe(chaveEstranha);
        EXPECT_EQ(QFileInfo(arquivo).absolutePath(), QFileInfo(QDir::tempPath() + "/x").absolutePath());
        EXPECT_FALSE(QFileInfo(arquivo).fileName().contains(u'/'));
    });
}

// Printing at the manager: every answer is read; a refused note is logged and named, the others
// count as printed; a note in typing is not sent.
TEST_F(NFeSaidas, PrintAnswersAreChecked)
{
    nfe_fixture::importacao(*session_);
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 9103");
    session_->commit();
    peer.setFalhaImpressao(kChaveDevolucao, QStringLiteral("Impressora Expedição offline"));
    user.expectMessage(QStringLiteral("Os Documentos 1003 não serão impressos pois não se encontram Autorizados, "
                                      "Cancelados ou Denegados!\rOs Documentos 1002 não foram impressos: o Gerenciador "
                                      "e-Doc recusou a impressão (veja o log).\rOS outros Documentos Selecionados foram "
                                      "impressos!"))
        .withType(ui::mtWarning);
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        edoc::SaidasNFe(e).imprimeFacade(seleciona(e, {9101, 9102, 9103}));
        log = e.RichProgresso->Lines()->Text();
    });
    user.verify();
    EXPECT_EQ(peer.impressoes(), QStringList{kChaveVenda + "@"});
    EXPECT_TRUE(log.contains("NFe: 1002 : EManagerImpressao Impressora Expedição offline")) << log.toStdString();

    // All printed: the printer chosen in the window goes with the order.
    exec("INSERT INTO NORIX.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, "
         "ID_ENTIDADE) SELECT 1, 1, 'Expedição', ID_ENTIDADE FROM NORIX_RH.FUNCIONARIO WHERE ROWNUM = 1");
    session_->commit();
    user.expectMessage(QStringLiteral("Documentos impressos na impressora padrão!")).withType(ui::mtInformation);
    abre(9101, [&](TF_eDoc& e) {
        e.CheckUtilizaImpressaoEdoc->SetChecked(true);
        e.ComboBoxImpressoras->SetItemIndex(1);
        gui::click(*e.btnImprime);
    });
    user.verify();
    EXPECT_EQ(peer.impressoes().last(), kChaveVenda + "@" + QStringLiteral("Expedição"));
}

// A company that prints the PDFs itself: they are merged and handed to the desktop's printer.
TEST_F(NFeSaidas, PdfPrintingGoesToTheDesktop)
{
    exec("UPDATE NORIX_NFE.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1");
    session_->commit();
    peer.setPdf(kChaveVenda, support::pdfComTexto("DANFE VENDA 1001"));
    peer.setPdf(kChaveDevolucao, support::pdfComTexto("DANFE DEVOLUCAO 1002"));
    user.expectPrintDocumentContaining(QStringLiteral("Danfe"));
    user.expectMessage(QStringLiteral("Documentos impressos na impressora padrão!"));
    abre(9101, [&](TF_eDoc& e) { edoc::SaidasNFe(e).imprimeFacade(seleciona(e, {9101, 9102})); });
    user.verify();
    const QString texto = textoDoPdf(ultimoDocumento(ui::TInteractionKind::PrintDocument));
    EXPECT_TRUE(texto.contains("DANFE VENDA 1001") && texto.contains("DANFE DEVOLUCAO 1002")) << texto.toStdString();
    EXPECT_TRUE(peer.impressoes().isEmpty());
}

// E-mail again: every address of the recipient gets its own order; a refused address is logged
// and the next still goes.
TEST_F(NFeSaidas, EmailGoesToEveryAddressEvenAfterARefusal)
{
    peer.setFalhaEmail(QStringLiteral("compras@santarita.com.br"), QStringLiteral("Caixa postal inexistente"));
    user.expectMessage(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?")).answer(ui::mrYes);
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        gui::click(*e.btnReenvia);
        log = e.RichProgresso->Lines()->Text();
        EXPECT_TRUE(e.btnReenvia->Enabled());
    });
    user.verify();
    const QList<net::Fields> emails = peer.emailsRecebidos();
    ASSERT_EQ(emails.size(), 2);
    EXPECT_EQ(emails[1], net::Fields({{"EmailDestinatario", "fiscal@santarita.com.br"},
                                      {"ChaveNota", kChaveVenda},
                                      {"Assunto", "NOTA FISCAL ELETRÔNICA : 1001"},
                                      {"Texto", "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"},
                                      {"AnexaPDF", "1"}}));
    EXPECT_TRUE(log.contains("compras@santarita.com.br: EManagerEmail Caixa postal inexistente")) << log.toStdString();
    EXPECT_TRUE(log.contains("E-mail enviado para fiscal@santarita.com.br! Nota: 1001 ! Destinatário :Metalúrgica "
                             "Santa Rita Ltda"))
        << log.toStdString();
}

// E-mail and export only of authorised or cancelled notes; a recipient without e-mail is named.
TEST_F(NFeSaidas, SelectionChecksAndRecipientWithoutEmail)
{
    nfe_fixture::importacao(*session_);
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 9103");
    session_->commit();
    user.expectMessage(QStringLiteral("Para a(s) nota(s) 1003 selecionada(s) não é permitido envio de email! Somente é "
                                      "permitido enviar e-mail de notas fiscais Autorizadas ou Canceladas! "));
    user.expectMessage(QStringLiteral("A(s) nota(s) 1003 selecionada(s) não podem ser exportadas! Somente é permitido "
                                      "exportar XML de notas fiscais Autorizadas ou Canceladas! "));
    user.expectMessage(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
    user.expectMessage(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?")).answer(ui::mrYes);
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        edoc::SaidasNFe s(e);
        s.reenviarEmailFacade(seleciona(e, {9101, 9103}));
        s.exportarXmlFacade(seleciona(e, {9101, 9103}));
        s.reenviarEmailFacade(seleciona(e, {}));
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET ID_ENTIDADE_DEST = 999 WHERE ID_NOTA_FISCAL = 9102");
        s.reenviarEmailFacade(seleciona(e, {9102}));
        log = e.RichProgresso->Lines()->Text();
    });
    user.verify();
    EXPECT_TRUE(peer.emailsRecebidos().isEmpty());
    EXPECT_TRUE(log.contains("Não  existe email cadastrado para destinatário: Metalúrgica Santa Rita Ltda, nota :1002"));
}

// Export: one file per note, named by its key, in the folder chosen; a key cannot pick another folder.
TEST_F(NFeSaidas, XmlExportWritesOneFilePerNote)
{
    QTemporaryDir pasta;
    user.expectMessage(QStringLiteral("Deseja realmente Exportar o XML?")).answer(ui::mrYes);
    user.expectFolder().answer(pasta.path());
    // The notes must have been sent for the manager to know their XML.
    for (const QString& chave : {kChaveVenda, kChaveDevolucao})
        peer.setDocumento(chave, QStringList{"1", chave, "100", "Autorizado", "AUTORIZADA", "0", "", "", "", "1", "1", "",
                                             "<![CDATA[<?xml version=\"1.0\"?><nfeProc><chave>" + chave + "</chave></nfeProc>]]>"});
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        edoc::SaidasNFe(e).exportarXmlFacade(seleciona(e, {9101, 9102}));
        log = e.RichProgresso->Lines()->Text();
    });
    user.verify();
    for (const QString& chave : {kChaveVenda, kChaveDevolucao}) {
        QFile f(QDir(pasta.path()).filePath(chave + ".xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << chave.toStdString();
        EXPECT_EQ(f.readAll(), ("<?xml version=\"1.0\"?><nfeProc><chave>" + chave + "</chave></nfeProc>").toUtf8());
    }
    EXPECT_TRUE(log.contains("Xml gerado com Sucesso no caminho: " + pasta.path()));

    // A key with folder parts is written inside the chosen folder.
    QTemporaryDir outra;
    const QString chaveEstranha = QStringLiteral("../") + kChaveVenda;
    peer.setDocumento(chaveEstranha, QStringList{"1", chaveEstranha, "100", "", "AUTORIZADA", "0", "", "", "", "1", "1", "",
                                                 "<![CDATA[<?xml version=\"1.0\"?><x/>]]>"});
    abre(9101, [&](TF_eDoc& e) { edoc::SaidasNFe(e).exportarXMLNFe(chaveEstranha, outra.path(), 9101); });
    EXPECT_EQ(QDir(outra.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).size() == 2);
}

// A service note's XML: asked for its own issue date, number, city and tax number, fetched from the
// manager and saved under its number inside the chosen folder.
TEST_F(NFeSaidas, ServiceNoteXmlUsesTheNotesOwnData)
{
    peer.setXmlNFSe(QStringLiteral("1001"), QByteArray("<CompNfse><Numero>1001</Numero></CompNfse>"));
    QTemporaryDir pasta;
    user.expectMessage(QStringLiteral("Deseja realmente Exportar o XML?")).answer(ui::mrYes);
    user.expectFolder().answer(pasta.path());
    abre(9101, [&](TF_eDoc& e) {
        e.TabSheetNFe->SetTabVisible(false);
        e.TabSheetNFSe->SetTabVisible(true);
        e.PageControl1->SetActivePage(e.TabSheetNFSe);
        edoc::SaidasNFe(e).exportarXmlFacade(seleciona(e, {9101}));
    });
    user.verify();
    ASSERT_EQ(peer.exportacoesNFSe().size(), 1);
    EXPECT_EQ(peer.exportacoesNFSe().first(),
              net::Fields({{"DtInicial", "15/12/2026"}, {"DtFinal", "15/12/2026"}, {"NInicial", "1001"},
                           {"NFinal", "1001"}, {"Tipo", "EMISSAO"}, {"NomeCidade", "MARINGÁ"}, {"URL", "1"},
                           {"CNPJ", "12345678000195"}}));
    QFile f(QDir(pasta.path()).filePath("1001.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<CompNfse><Numero>1001</Numero></CompNfse>"));
}

// A service note: its PDF asked for by number, series and the company's city, and printed at
// the manager; the printing-unit option goes out before NF-e only.
TEST_F(NFeSaidas, ServiceNotePdfAndPrint)
{
    peer.setPdf(kChaveVenda, support::pdfComTexto("NFSE 1001"));
    user.expectOpenDocumentContaining(QStringLiteral("Danfe"));
    user.expectMessage(QStringLiteral("Documentos impressos na impressora padrão!"));
    abre(9101, [&](TF_eDoc& e) {
        e.TabSheetNFe->SetTabVisible(false);
        e.TabSheetNFSe->SetTabVisible(true);
        e.PageControl1->SetActivePage(e.TabSheetNFSe);
        edoc::SaidasNFe(e).previewFacade(seleciona(e, {9101}));
        edoc::SaidasNFe(e).imprimeFacade(seleciona(e, {9101}));
    });
    user.verify();
    EXPECT_TRUE(textoDoPdf(ultimoDocumento(ui::TInteractionKind::OpenDocument)).contains("NFSE 1001"));
    EXPECT_EQ(peer.impressoes(), QStringList{kChaveVenda + "@"});
    QStringList alvos;
    for (const support::PeerRequest& r : peer.http().requests())
        alvos << QString::fromUtf8(QByteArray::fromPercentEncoding(r.target));
    EXPECT_TRUE(alvos.contains("/ManagerAPIWeb/nfse/imprime?NomeCidade=MARINGÁ&NumRPS=1001&SerieRPS=1&ChaveNota="
                               + kChaveVenda + "&url=1"))
        << alvos.join('\n').toStdString();
    EXPECT_TRUE(peer.unidadeTributada().isEmpty());   // not asked for service notes
}

// Before NF-e are printed the manager learns whether their DANFEs show the taxable unit.
TEST_F(NFeSaidas, TaxableUnitOptionBeforePrinting)
{
    for (int i = 0; i < 5; ++i)
        user.expectMessage(QStringLiteral("Documentos impressos na impressora padrão!"));
    QStringList opcoes;
    abre(9101, [&](TF_eDoc& e) {
        edoc::SaidasNFe(e).imprimeFacade(seleciona(e, {9101}));
        opcoes << peer.unidadeTributada();
        exec("UPDATE NORIX_NFE.ITEM_NOTA SET UNIDADE_TRIBUTAVEL = 'KG' WHERE ID_ITEM_NOTA = 91012");
        edoc::SaidasNFe(e).imprimeFacade(seleciona(e, {9101}));
        opcoes << peer.unidadeTributada();
        exec("UPDATE NORIX_NFE.ITEM_NOTA SET UNIDADE_TRIBUTAVEL = NULL");
        exec("UPDATE NORIX.PARAMETERS SET NAME = 'zazidur'");
        edoc::SaidasNFe(e).imprimeFacade(seleciona(e, {9101}));
        opcoes << peer.unidadeTributada();
        // The installation's setting overrides the database's name either way.
        qputenv("NORIX_IMPRIME_UNIDADE_TRIBUTADA", "0");
        edoc::SaidasNFe(e).imprimeFacade(seleciona(e, {9101}));
        opcoes << peer.unidadeTributada();
        exec("UPDATE NORIX.PARAMETERS SET NAME = 'norix'");
        qputenv("NORIX_IMPRIME_UNIDADE_TRIBUTADA", "1");
        edoc::SaidasNFe(e).imprimeFacade(seleciona(e, {9101}));
        opcoes << peer.unidadeTributada();
        qunsetenv("NORIX_IMPRIME_UNIDADE_TRIBUTADA");
    });
    user.verify();
    EXPECT_EQ(opcoes, QStringList({"0", "1", "1", "0", "1"}));
}

// A company that mails boletos is asked, whatever the answer about the notes, whether their
// boletos go again.
TEST_F(NFeSaidas, BoletoEmailQuestionAfterTheNotes)
{
    exec("INSERT INTO NORIX_FIN.PARAMETROS (CODIGO_EMPRESA, ENVIAR_EMAIL_BOLETO) VALUES (1, 1)");
    session_->commit();
    user.expectMessage(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?")).answer(ui::mrNo);
    user.expectMessage(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?")).answer(ui::mrYes);
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        gui::click(*e.btnReenvia);
        log = e.RichProgresso->Lines()->Text();
    });
    user.verify();
    EXPECT_TRUE(peer.emailsRecebidos().isEmpty());
    // The note has no title: the boletos' step runs and finds none to send.
    EXPECT_FALSE(log.contains("Falha no Envio dos Boletos!")) << log.toStdString();
}

} // namespace
