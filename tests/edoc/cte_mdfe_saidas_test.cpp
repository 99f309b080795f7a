// The manager window's outputs of CT-e and MDF-e through its buttons, against the local manager
// peer: prints at the manager with their answers read, the DACTE and DAMDFE PDFs merged for the
// preview, the e-mail to the service taker's and to the manifest's parties' addresses, the XML.
#include "tests/edoc/EDocWindow.h"
#include "tests/edoc/ManagerOnNote.h"
#include "tests/support/Pdf.h"

#include <QTemporaryDir>

namespace {

using edoctest::EDocWindow;

const QString kCte31 = QStringLiteral("41261212345678000195570010000000311000006011");
const QString kCte32 = QStringLiteral("41261212345678000195570010000000321000006022");
const QString kCte33 = QStringLiteral("41261212345678000195570010000000331000006033");
const QString kMdfe41 = QStringLiteral("41261212345678000195580010000000411000007214");

using support::textoDoPdf;

class SaidasCTeMDFe : public EDocWindow {
protected:
    void SetUp() override
    {
        EDocWindow::SetUp();
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        // Freight taken by the recipient (31), by the sender (32), by nobody known (33).
        cte(601, 31, "A", kCte31, 3);
        cte(602, 32, "D", kCte32, 0);
        cte(603, 33, "A", kCte33, 5);
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
             "VALUES (1, 500, 'FA', 'compras@santarita.com.br')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
             "VALUES (2, 500, 'FA', 'fiscal@santarita.com.br')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
             "VALUES (3, 100, 'FA', 'logistica@norix.com.br')");
        session_->commit();
    }

    void cte(int id, int numero, const QString& situacao, const QString& chave, int tomador)
    {
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO, "
             "FORMA_EMISSAO, DOCUMENTO_MANUAL, EMITENTE_CNPJ, CHAVE_ACESSO, TOMADOR_PAPEL, REMETENTE_ID_ENTIDADE, "
             "REMETENTE_RAZAO_SOCIAL, DESTINATARIO_ID_ENTIDADE, DESTINATARIO_RAZAO_SOCIAL) VALUES (:1, 1, '57', 'CTE', "
             "'1', :2, :3, 1, 0, '12345678000195', :4, :5, 100, 'Norix Demonstração Ltda', 500, "
             "'Metalúrgica Santa Rita Ltda')",
             {id, numero, situacao, chave, tomador});
    }

    // Opens the manager on its CT-e with every row ticked; `acao` acts as the user.
    void abreCTe(const std::function<void(TF_eDoc&)>& acao)
    {
        abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
            gui::click(*e.b_SelecionarTodos);
            acao(e);
        });
    }

    QString ultimoDocumento() const { return user.lastDocument(ui::TInteractionKind::OpenDocument); }
};

// Print: the CT-e in typing is not sent; the one the manager refuses is logged and named; the
// other is printed.
TEST_F(SaidasCTeMDFe, CTePrintAndPreviewThroughTheButtons)
{
    peer.setFalhaImpressao(kCte33, QStringLiteral("Impressora offline"));
    user.expectMessage(QStringLiteral("Os Documentos 32 não serão impressos pois não se encontram Autorizados, Cancelados "
                                      "ou Denegados!\rOs Documentos 33 não foram impressos: o Gerenciador e-Doc recusou a "
                                      "impressão (veja o log).\rOS outros Documentos Selecionados foram impressos!"))
        .withType(ui::mtWarning);
    QString log;
    abreCTe([&](TF_eDoc& e) {
        gui::click(*e.btnImprime);
        log = e.RichProgresso->Lines()->Text();
        EXPECT_TRUE(e.btnImprime->Enabled());
    });
    user.verify();
    EXPECT_EQ(peer.impressoes(), QStringList{kCte31 + "@"});
    EXPECT_TRUE(log.contains("CTe: 33 : EManagerImpressao Impressora offline")) << log.toStdString();
    EXPECT_FALSE(log.contains("não disponível"));

    // Preview: the authorised CT-e's DACTEs come from the manager, merged into one file; the one
    // in typing is shown as a conference copy.
    peer.setPdf(kCte31, support::pdfComTexto("DACTE 31"));
    peer.setPdf(kCte33, support::pdfComTexto("DACTE 33"));
    user.expectOpenDocumentContaining(QStringLiteral("Dactes"));
    QStringList conferencia;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        conferencia = edoctest::textosDaPrevia(f);
        return ui::mrCancel;
    });
    abreCTe([&](TF_eDoc& e) { gui::click(*e.btnPreview); });
    user.verify();
    EXPECT_TRUE(conferencia.contains("32") && !conferencia.contains("31")) << conferencia.join(u'|').toStdString();
    const QString texto = textoDoPdf(ultimoDocumento());
    EXPECT_GE(texto.indexOf("DACTE 31"), 0) << texto.toStdString();
    EXPECT_LT(texto.indexOf("DACTE 31"), texto.indexOf("DACTE 33"));
    // The CT-e in typing is listed for its conference copy.
    EXPECT_EQ(rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 5"), QList<QVariantList>{{602}});
}

// E-mail: refused while a CT-e in typing is ticked; then each address of the service taker gets
// its order, a refused one logged, and a CT-e whose taker is unknown is mailed to no one.
TEST_F(SaidasCTeMDFe, CTeEmailGoesToTheServiceTaker)
{
    user.expectMessage(QStringLiteral("Para a(s) cte(s) 32 selecionada(s) não é permitido envio de email! Somente é "
                                      "permitido enviar e-mail de CTes Autorizadas ou Canceladas! "))
        .withType(ui::mtWarning);
    abreCTe([&](TF_eDoc& e) { gui::click(*e.btnReenvia); });
    user.verify();
    EXPECT_TRUE(peer.emailsRecebidos().isEmpty());

    exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'C' WHERE ID_CTE = 602");
    session_->commit();
    peer.setFalhaEmail(QStringLiteral("compras@santarita.com.br"), QStringLiteral("Caixa postal inexistente"));
    user.expectMessage(QStringLiteral("Deseja reenviar o email da CTe?")).answer(ui::mrYes);
    QString log;
    abreCTe([&](TF_eDoc& e) {
        gui::click(*e.btnReenvia);
        log = e.RichProgresso->Lines()->Text();
    });
    user.verify();
    QStringList destinos;
    for (const net::Fields& f : peer.emailsRecebidos())
        destinos << f.value(0).second;
    EXPECT_EQ(destinos, QStringList({"compras@santarita.com.br", "fiscal@santarita.com.br", "logistica@norix.com.br"}));
    const net::Fields primeiro = peer.emailsRecebidos().value(1);
    EXPECT_EQ(primeiro.value(1), (std::pair<QString, QString>{"ChaveNota", kCte31}));
    EXPECT_EQ(primeiro.value(4), (std::pair<QString, QString>{"Assunto", "Envio de Conhecimento Transporte Eletrônico CT-e: 31"}));
    EXPECT_TRUE(log.contains("compras@santarita.com.br: EManagerEmail Caixa postal inexistente")) << log.toStdString();
    EXPECT_TRUE(log.contains("! CTe: 31 ! Destinatário :Metalúrgica Santa Rita Ltda"));
    EXPECT_TRUE(log.contains("Não existe email cadastrado para destinatário: , cte :33"));
}

// MDF-e: printed at the manager, previewed from its DAMDFE, mailed to its documents' recipients
// and its issuer, its XML exported named by its key.
TEST_F(SaidasCTeMDFe, ManifestOutputsThroughTheButtons)
{
    exec("INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE, SITUACAO_FECHAMENTO, "
         "FORMA_EMISSAO, TIPO_EMITENTE, EMITENTE_CNPJ, CHAVE_ACESSO, EMITENTE_ID_ENTIDADE) VALUES (721, 1, 41, '1', 'E', "
         "'F', 1, 2, '12345678000195', :1, 100)",
         {kMdfe41});
    exec("INSERT INTO NORIX_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, ID_NOTA_FISCAL) VALUES (1, 721, 9001)");
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET ID_ENTIDADE_DEST = 500 WHERE ID_NOTA_FISCAL = 9001");
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, 721)");
    session_->commit();
    auto abreMDFe = [&](const std::function<void(TF_eDoc&)>& acao) {
        abreCom([](TF_eDoc& e) { e.gerenciarMDFe(); }, acao);
    };

    user.expectMessage(QStringLiteral("Documentos impressos na impressora padrão!")).withType(ui::mtInformation);
    abreMDFe([&](TF_eDoc& e) { gui::click(*e.btnImprime); });
    user.verify();
    EXPECT_EQ(peer.impressoes(), QStringList{kMdfe41 + "@"});

    peer.setPdf(kMdfe41, support::pdfComTexto("DAMDFE 41"));
    user.expectOpenDocumentContaining(QStringLiteral("MDFe"));
    abreMDFe([&](TF_eDoc& e) { gui::click(*e.btnPreview); });
    user.verify();
    EXPECT_TRUE(textoDoPdf(ultimoDocumento()).contains("DAMDFE 41"));

    // A closed manifest is neither authorised nor cancelled: no e-mail.
    user.expectMessageContaining(QStringLiteral("Para a(s) mdfe(s) 41 selecionada(s) não é permitido envio de email!"));
    abreMDFe([&](TF_eDoc& e) { gui::click(*e.btnReenvia); });
    user.verify();
    exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'A'");
    session_->commit();
    user.expectMessage(QStringLiteral("Deseja reenviar o email da MDFe?")).answer(ui::mrYes);
    abreMDFe([&](TF_eDoc& e) { gui::click(*e.btnReenvia); });
    user.verify();
    QStringList destinos;
    for (const net::Fields& f : peer.emailsRecebidos())
        destinos << f.value(0).second;
    EXPECT_EQ(destinos, QStringList({"compras@santarita.com.br", "fiscal@santarita.com.br", "logistica@norix.com.br"}));

    QTemporaryDir pasta;
    user.expectMessage(QStringLiteral("Deseja realmente Exportar o XML?")).answer(ui::mrYes);
    user.expectFolder().answer(pasta.path());
    abreMDFe([&](TF_eDoc& e) { gui::click(*e.btnExporta); });
    user.verify();
    QFile xml(QDir(pasta.path()).filePath(kMdfe41 + ".xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().startsWith("<?xml"));
}

// An imported incoming document opened from the incoming-invoice screen: its DANFE previewed and
// printed through the manager, its XML saved from what the authority made available (the
// archive's name kept inside the chosen folder).
TEST_F(SaidasCTeMDFe, ImportedIncomingDocumentThroughTheButtons)
{
    const QString chave = QStringLiteral("41261298765432000110550010000077881000077881");
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, ESPECIE, SERIE, "
         "DATA_EMISSAO, VALOR_TOTAL, CHAVE_ACESSO_NFE, SITUACAO, IMPORTADA) VALUES (4001, 1, 7788, 'NFE', '1', "
         "TRUNC(SYSDATE), 2500.75, :1, 'N', 1)",
         {chave});
    session_->commit();
    peer.setPdf(chave, support::pdfComTexto("DANFE RECEBIDO 7788"));
    const auto abreImportado = [&](const std::function<void(TF_eDoc&)>& acao) {
        abreCom([](TF_eDoc& e) {
            e.vIdentificador = "Ex_F_Nota_Entrada_Novo";
            e.gerenciarNFe(4001);
        }, acao);
    };
    user.expectOpenDocumentContaining(QStringLiteral("Danfe"));
    user.expectMessage(QStringLiteral("Documento impresso na impressora padrão!")).withType(ui::mtInformation);
    QString log;
    abreImportado([&](TF_eDoc& e) {
        gui::click(*e.btnPreview);
        gui::click(*e.btnImprime);
        gui::click(*e.btnExporta);   // nothing from the authority yet
        log = e.RichProgresso->Lines()->Text();
    });
    user.verify();
    EXPECT_TRUE(textoDoPdf(ultimoDocumento()).contains("DANFE RECEBIDO 7788"));
    EXPECT_EQ(peer.impressoes(), QStringList{chave + "@"});
    EXPECT_TRUE(log.contains("Documento eletrônico ainda não disponibilizado pela Sefaz...")) << log.toStdString();

    exec("INSERT INTO NORIX_FIS.MDE_XMLNFE (CHAVE, ARQUIVO_ZIP_NOME, ARQUIVO_XML) VALUES (:1, '../nfe-7788', "
         "'<nfeProc><NFe/></nfeProc>')",
         {chave});
    session_->commit();
    QTemporaryDir pasta;
    user.expectSaveFile().answer(QDir(pasta.path()).filePath("qualquer.xml"));
    abreImportado([&](TF_eDoc& e) {
        gui::click(*e.btnExporta);
        log = e.RichProgresso->Lines()->Text();
    });
    user.verify();
    const QStringList salvos = QDir(pasta.path()).entryList(QDir::Files);
    ASSERT_EQ(salvos.size(), 1);
    EXPECT_TRUE(salvos.first().endsWith("nfe-7788.xml")) << salvos.first().toStdString();
    QFile f(QDir(pasta.path()).filePath(salvos.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<nfeProc><NFe/></nfeProc>"));
    EXPECT_TRUE(log.contains("Documento eletrônico salvo na pasta selecionada...")) << log.toStdString();
}

} // namespace
