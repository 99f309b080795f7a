// The NFS-e tab's outputs through the manager window's buttons: the conference copy of a service
// note not yet authorised (its own report, from the database rows), and the e-mail sent again
// through the local manager peer by the note's handle, a refused address not stopping the others.
#include "tests/edoc/EDocWindow.h"
#include "tests/edoc/ManagerOnNote.h"
#include "tests/support/Imagens.h"


namespace {

using edoctest::EDocWindow;

class NFSeSaidas : public EDocWindow {
protected:
    void SetUp() override
    {
        EDocWindow::SetUp();
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        exec("UPDATE NORIX_FIS.EMPRESA SET INSCRICAO_MUNICIPAL = '445566', LOGOTIPO = :1",
             {support::pngDeCor(QSize(120, 60), Qt::darkGreen)});
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
             "NUMERO_DOCUMENTO, SERIE, ESPECIE, DATA_EMISSAO, VALOR_TOTAL, NATUREZA_OPERACAO, ID_ENTIDADE_DEST, NOME_DEST, "
             "CNPJ_CPF_DEST, LOGRADOURO_DEST, NUMERO_DEST, BAIRRO_DEST, MUNICIPIO_DEST, UF_DEST, EMAIL_DEST, "
             "INFORMACOES_COMPLEMENTARES) VALUES (9601, 'D', 1, 1, 1, 41, '1', 'NFSE', TO_DATE('10/12/2026', 'DD/MM/YYYY'), "
             "3200.5, 'PRESTACAO DE SERVICOS', 500, 'Metalúrgica Santa Rita Ltda', '98765432000110', 'Rua das Flores', "
             "'210', 'Jardim América', 'CAMPINAS', 'SP', 'fiscal@santarita.com.br', 'Serviço prestado em dezembro')");
        exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, UNIDADE, "
             "QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (1, 9601, 1, 'S-10', 'Manutenção de prensa hidráulica', 'H', "
             "12, 200.25, 2403)");
        exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, UNIDADE, "
             "QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (2, 9601, 2, 'S-20', 'Calibração de sensores', 'UN', 1, "
             "797.5, 797.5)");
        exec("INSERT INTO NORIX_NFE.DUPLICATA (ID_NOTA_FISCAL, PARCELA, DATA_VENCIMENTO, VALOR) "
             "VALUES (9601, 1, TO_DATE('10/01/2027', 'DD/MM/YYYY'), 1600.25)");
        exec("INSERT INTO NORIX_NFE.DUPLICATA (ID_NOTA_FISCAL, PARCELA, DATA_VENCIMENTO, VALOR) "
             "VALUES (9601, 2, TO_DATE('10/02/2027', 'DD/MM/YYYY'), 1600.25)");
        // A zero instalment is no instalment.
        exec("INSERT INTO NORIX_NFE.DUPLICATA (ID_NOTA_FISCAL, PARCELA, DATA_VENCIMENTO, VALOR) "
             "VALUES (9601, 3, TO_DATE('10/03/2027', 'DD/MM/YYYY'), 0)");
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA) "
             "VALUES (9601, 1, 9601, 41)");
        for (const auto& [id, email] : {std::pair{1, "compras@santarita.com.br"}, std::pair{2, "fiscal@santarita.com.br"}})
            exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (:1, 500, "
                 "'FA', :2)",
                 {id, QString::fromLatin1(email)});
        session_->commit();
    }

    void situacao(const QString& s)
    {
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = :1 WHERE ID_NOTA_FISCAL = 9601", {s});
        session_->commit();
    }

    // Opens the NFS-e tab on the note, as the invoice list hands it over (key list 10), ticks it
    // when it is not ticked by itself, and presses `botao`; returns the progress log.
    QString pressiona(ui::TButton* TF_eDoc::*botao)
    {
        exec("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 10");
        exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, 9601)");
        session_->commit();
        QString log;
        abreCom([](TF_eDoc& e) { e.gerenciarNFSe(10); }, [&](TF_eDoc& e) {
            if (e.Q_NFSe->FieldByName("SEL")->AsInteger() == 0)
                marcaNFSe(e, 9601);
            gui::click(*(e.*botao));
            log = e.RichProgresso->Lines()->Text();
            EXPECT_TRUE(e.btnPreview->Enabled());
        });
        return log;
    }
};

// A note in typing has nothing at the manager: its conference copy is the service note's own
// report, with the rows of the database.
TEST_F(NFSeSaidas, PreviewShowsTheServiceNotesConferenceReport)
{
    QString nome;
    QStringList textos;
    int logos = 0;
    bool botoesDesligados = false;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        rpt::TReport* r = edoctest::relatorioDaPrevia(f);
        nome = r->Name();
        for (const rpt::TPreparedPage& p : r->Pages()) {
            textos << p.Texts();
            for (const rpt::TPageItem& item : p.items)
                logos += item.kind == rpt::TPageItem::Image && item.image.size() == QSize(120, 60) ? 1 : 0;
        }
        botoesDesligados = F_eDoc && !F_eDoc->btnPreview->Enabled();
        gui::savePicture(f, picturePath(QStringLiteral("edoc_nfse_conferencia.png")));
        return ui::mrCancel;
    });
    EXPECT_EQ(pressiona(&TF_eDoc::btnPreview), QString());   // no progress lines for NFS-e
    user.verify();
    EXPECT_EQ(nome, QStringLiteral("RelatorioNFSe"));
    EXPECT_TRUE(botoesDesligados);
    EXPECT_EQ(logos, 1);
    for (const char* esperado :
         {"Nota Fiscal de Serviço Eletrônica", "Documento para Conferência", "Norix Demonstração Ltda", "445566", "41",
          "10/12/2026", "Metalúrgica Santa Rita Ltda", "98765432000110", "Rua das Flores, 210 - Jardim América",
          "CAMPINAS - SP", "PRESTACAO DE SERVICOS", "3.200,50", "Manutenção de prensa hidráulica", "200,25", "2.403,00",
          "Calibração de sensores", "797,50", "41/1", "41/2", "1.600,25", "10/01/2027", "Serviço prestado em dezembro"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado << "\n" << textos.join(u'|').toStdString();
    EXPECT_FALSE(textos.contains("41/3"));
    EXPECT_EQ(rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 5"), QList<QVariantList>{{9601}});
}

// E-mail: refused while the note is not authorised or cancelled; then one request per address of
// the taker, by the note's handle at the manager, the refused address logged and the other sent.
TEST_F(NFSeSaidas, EmailGoesToEachAddressOfTheTakerByTheNotesHandle)
{
    situacao("P");
    user.expectMessage(QStringLiteral("Para a(s) NFSe(s) 41 selecionada(s) não é permitido envio de email! Somente é "
                                      "permitido enviar e-mail de NFSes Autorizadas ou Canceladas! "))
        .withType(ui::mtWarning);
    pressiona(&TF_eDoc::btnReenvia);
    user.verify();
    EXPECT_TRUE(peer.emailsRecebidos().isEmpty());

    situacao("A");
    peer.setHandleNFSe(QStringLiteral("12345678000195"), QStringLiteral("9601"), QStringLiteral("7788"));
    peer.setFalhaEmail(QStringLiteral("compras@santarita.com.br"), QStringLiteral("Caixa postal inexistente"));
    user.expectMessage(QStringLiteral("Deseja reenviar o email da NFS-e?")).answer(ui::mrYes);
    const QString log = pressiona(&TF_eDoc::btnReenvia);
    user.verify();
    const QList<net::Fields> emails = peer.emailsRecebidos();
    ASSERT_EQ(emails.size(), 2);
    const auto formulario = [](const QString& email) {
        return net::Fields{{"EmailTomador", email},
                           {"Handle", "7788"},
                           {"CNPJ", "12345678000195"},
                           {"NomeCidade", "MARINGÁ"},
                           {"EmailCCo", ""},
                           {"EmailCC", ""},
                           {"Assunto", "Envio de Nota de Serviço Eletronica - 41"},
                           {"Texto", "Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: 41"}};
    };
    EXPECT_EQ(emails[0], formulario("compras@santarita.com.br"));
    EXPECT_EQ(emails[1], formulario("fiscal@santarita.com.br"));
    EXPECT_TRUE(log.contains("compras@santarita.com.br: EManagerEmail Caixa postal inexistente")) << log.toStdString();
    EXPECT_TRUE(log.contains("E-mail enviado para fiscal@santarita.com.br! Nota: 41 ! Destinatário :Metalúrgica Santa Rita Ltda"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("OK,"));
}

// Without a handle at the manager, or without an address, nothing is sent and the log says why.
TEST_F(NFSeSaidas, EmailWithoutHandleOrAddressSendsNothing)
{
    situacao("C");
    struct Caso {
        bool semEndereco;
        const char* linha;
    } casos[] = {
        {false, "NFSe: 41 : EManagerConsulta NFS-e não encontrada"},
        {true, "Não existe email cadastrado para destinatário: Metalúrgica Santa Rita Ltda, nota :41"},
    };
    for (const Caso& c : casos) {
        if (c.semEndereco) {
            exec("DELETE FROM NORIX_VEN.ENTIDADE_EMAIL");
            session_->commit();
        }
        user.expectMessage(QStringLiteral("Deseja reenviar o email da NFS-e?")).answer(ui::mrYes);
        const QString log = pressiona(&TF_eDoc::btnReenvia);
        user.verify();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.linha))) << log.toStdString();
        EXPECT_TRUE(peer.emailsRecebidos().isEmpty());
    }
}

} // namespace
