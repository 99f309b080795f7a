// The NFS-e tab of the manager window: the RPS tag texts of both municipal layouts, the batch
// send against the local manager peer with each kind of answer, the key dialog, resolve, discard
// and the tab's status; situations read back from NORIX_NFE.NOTA_FISCAL after the window closed.
#include "tests/edoc/Golden.h"
#include "edoc/nfse/GerenciadorNFSe.h"
#include "edoc/nfse/TagsNFSe.h"
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "tests/edoc/EDocWindow.h"

#include <QFile>

namespace {

using edoctest::EDocWindow;

class NFSeEnvio : public EDocWindow {
protected:
    void SetUp() override
    {
        EDocWindow::SetUp();
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        exec("UPDATE NORIX_FIS.EMPRESA SET INSCRICAO_MUNICIPAL = '445566', CEP = '87013-000', CODIGO_MUNICIPIO = '4115200'");
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (77, 'MARINGÁ', 'PR', 4115201)");
        exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('87013-000', 77)");
        exec("UPDATE NORIX_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1, IMPRESSORAS_EDOC = 'Padrão;Fiscal 2'");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, ENDERECO_COBRANCA, INSCRICAO_MUNICIPAL) "
             "VALUES (300, 'Metalúrgica Santa Rita Ltda', 'Rua das Flores, 210', 'Caixa Postal 45', '778899')");
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) "
             "VALUES (5, 'Rápido Norte', 600)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
             "VALUES (1, 500, 'FA', 'fiscal@santarita.com.br')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
             "VALUES (2, 500, 'FA', 'compras@santarita.com.br')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
             "VALUES (3, 600, 'FA', 'nfe@rapidonorte.com.br')");
        nfse(9701, 41, 2);
        nfse(9702, 42, 1);
        nfse(9703, 43, 0);
        session_->commit();
    }

    // A service note in typing with two items and `titulos` receivable titles.
    void nfse(int id, int numero, int titulos)
    {
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
             "NUMERO_DOCUMENTO, SERIE, ESPECIE, DATA_EMISSAO, VALOR_TOTAL, ID_ENTIDADE_DEST, NOME_DEST, CNPJ_CPF_DEST, "
             "LOGRADOURO_DEST, NUMERO_DEST, BAIRRO_DEST, CODIGO_MUNICIPIO_DEST, MUNICIPIO_DEST, UF_DEST, CEP_DEST, "
             "CODIGO_PAIS_DEST, PAIS_DEST, TELEFONE_DEST, IE_DEST, DATA_CRIACAO) VALUES (:1, 'D', 1, 1, 1, :2, '1', 'NFSE', "
             "TO_DATE('10/12/2026', 'DD/MM/YYYY'), 3200.5, 500, 'Metalúrgica Santa Rita Ltda', '98765432000110', "
             "'Rua das Flores', '210', 'Jardim América', '3509502', 'CAMPINAS', 'SP', '13015-000', '1058', 'BRASIL', "
             "'1932325500', 'ISENTO', SYSDATE + :3 / 86400)",
             {id, numero, numero});
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, SERIE, "
             "ESPECIE, CODIGO_CLIENTE, DATA_EMISSAO, CODIGO_ATIVIDADE_SERVICO, OBSERVACOES_CORPO, SEQUENCIAL_TRANSPORTADORA) "
             "VALUES (:1, 1, :1, :2, '1', 'NFSE', 300, TO_DATE('10/12/2026', 'DD/MM/YYYY'), '1401', "
             "'Serviço prestado em dezembro', 5)",
             {id, numero});
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SEQUENCIAL_TRANSPORTADORA = 5 WHERE ID_NOTA_FISCAL = :1", {id});
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, DESCRICAO, "
             "QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, ALIQUOTA_PERCENTUAL_PIS, ALIQUOTA_PERCENTUAL_COFINS, ALIQUOTA_CSLL, IRRF, INSS, "
             "ISS, CODIGO_NATUREZA_OPERACAO) VALUES (:1, :2, 'Manutenção de prensa hidráulica', 12, 200.25, "
             "2403, 0.65, 3, 1, 1.5, 11, 2, 5933)",
             {id * 10 + 1, id});
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, DESCRICAO, "
             "QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, ALIQUOTA_PERCENTUAL_PIS, ALIQUOTA_PERCENTUAL_COFINS, ALIQUOTA_CSLL, IRRF, INSS, "
             "ISS, CODIGO_NATUREZA_OPERACAO) VALUES (:1, :2, 'Calibração de sensores', 1, 797.5, 797.5, 0.65, 3, "
             "1, 1.5, 11, 3.5, 5933)",
             {id * 10 + 2, id});
        for (int t = 1; t <= titulos; ++t) {
            exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, SEQUENCIAL_NOTA_SAIDA, "
                 "NUMERO_TITULO, CODIGO_CLIENTE, DATA_VENCIMENTO, VALOR) VALUES (:1, 1, :2, :3, 300, ADD_MONTHS(TO_DATE("
                 "'10/12/2026', 'DD/MM/YYYY'), :4), 1600.25)",
                 {id * 10 + t, id, QStringLiteral("%1/%2").arg(numero).arg(t), t});
            exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
                 "VALUES (:1, :2)",
                 {id * 10 + t, id});
        }
    }

    void cidade(const QString& c)
    {
        exec("UPDATE NORIX_FIS.EMPRESA SET CIDADE = :1", {c});
        session_->commit();
    }

    QString situacao(int id)
    {
        return rows(QStringLiteral("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id))
            .value(0).value(0).toString();
    }

    // Opens the NFS-e tab on the notes (key list 10, as the invoice list hands them over); `acao`
    // acts as the user.
    void abreNFSe(const QList<int>& notas, const std::function<void(TF_eDoc&)>& acao)
    {
        exec("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 10");
        for (int id : notas)
            exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, :1)", {id});
        session_->commit();
        abreCom([](TF_eDoc& e) { e.gerenciarNFSe(10); }, acao);
    }

    // Every key dialog shown answers Cancel; the RPS numbers it showed are kept.
    void dialogosDeChave()
    {
        user.onModal(QStringLiteral("TF_eDocSetaChaveNFSe"), [this](ui::TForm& f) {
            rpsDosDialogos << static_cast<TF_eDocSetaChaveNFSe&>(f).edNFSe->GetText();
            return ui::mrCancel;
        });
    }

    // Sends the notes through the tab's "Envia"; returns the progress log.
    QString envia(const QList<int>& notas, const std::function<void(TF_eDoc&)>& antes = {})
    {
        dialogosDeChave();
        QString log;
        abreNFSe(notas, [&](TF_eDoc& e) {
            if (antes)
                antes(e);
            gui::click(*e.btnEnvia);
            log = e.RichProgresso->Lines()->Text();
            if (!fotoEnvio.isEmpty())
                gui::savePicture(e, picturePath(fotoEnvio));
        });
        return log;
    }

    int pedidos(const QByteArray& caminho)
    {
        int n = 0;
        for (const support::PeerRequest& r : peer.http().requests())
            n += r.path == caminho;
        return n;
    }

    QStringList rpsDosDialogos;
    QString fotoEnvio;
};

// The RPS texts of the standard layout (two titles, one, none) and of the city with its own
// layout (two titles, one), each against its golden text.
TEST_F(NFSeEnvio, TagTextsOfBothLayoutsAgainstGolden)
{
    edoc::TagsNFSe tags;
    QStringList padrao;
    for (int id : {9701, 9702, 9703})
        padrao << tags.gerarNFSe(id, QStringLiteral("MARINGÁ"), QString()).join(QStringLiteral("\r\n"));
    EXPECT_EQ(padrao.join(QStringLiteral("\r\n")).toUtf8(), edoctest::golden(QStringLiteral("nfse_padrao.tx2")));
    QStringList birigui;
    for (int id : {9701, 9702})
        birigui << tags.gerarNFSe(id, QStringLiteral("BIRIGUI"), QStringLiteral("Fiscal 2")).join(QStringLiteral("\r\n"));
    EXPECT_EQ(birigui.join(QStringLiteral("\r\n")).toUtf8(), edoctest::golden(QStringLiteral("nfse_birigui.tx2")));
    // The last text built is the one the row keeps.
    EXPECT_EQ(rows("SELECT ARQUIVO_TX2 FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9702").value(0).value(0).toString(),
              birigui.last());
}

// Who the manager mails: the taker's and the carrier's financial addresses, each list with ';'.
TEST_F(NFSeEnvio, MailLinesFollowTheRecipients)
{
    struct Caso {
        const char* apaga;
        QStringList linhas;
    };
    const QString assunto = QStringLiteral("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : 41");
    const QString texto = QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ");
    const Caso casos[] = {
        {"", {"EmailDestinatario=fiscal@santarita.com.br;compras@santarita.com.br", "EmailCCo=nfe@rapidonorte.com.br",
              assunto, texto}},
        {"ID_ENTIDADE = 600", {"EmailDestinatario=fiscal@santarita.com.br;compras@santarita.com.br", assunto, texto}},
        {"ID_ENTIDADE = 500", {"EmailDestinatario=nfe@rapidonorte.com.br", assunto, texto}},
        {"1 = 1", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.apaga);
        exec("DELETE FROM NORIX_VEN.ENTIDADE_EMAIL");
        for (const auto& [id, entidade, email] : {std::tuple{1, 500, "fiscal@santarita.com.br"},
                                                  std::tuple{2, 500, "compras@santarita.com.br"},
                                                  std::tuple{3, 600, "nfe@rapidonorte.com.br"}})
            exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
                 "VALUES (:1, :2, 'FA', :3)",
                 {id, entidade, QString::fromLatin1(email)});
        if (*c.apaga)
            exec(QStringLiteral("DELETE FROM NORIX_VEN.ENTIDADE_EMAIL WHERE ") + QString::fromLatin1(c.apaga));
        session_->commit();
        edoc::TagsNFSe tags;
        const QStringList l = tags.gerarNFSe(9701, QStringLiteral("MARINGÁ"), QString());
        const qsizetype inicio = l.indexOf(QRegularExpression(QStringLiteral("(EmailDestinatario=.*|SALVARRPS)")));
        EXPECT_EQ(l.mid(inicio, l.size() - inicio - 1), c.linhas);
        EXPECT_EQ(l.last(), QStringLiteral("SALVARRPS"));
    }
}

// The batch: one post with the header of the company's city, each RPS authorised through its
// handle, the key dialog naming each answer's own RPS, the rows and their texts read back.
TEST_F(NFSeEnvio, SendAuthorisesEachNoteThroughItsHandle)
{
    fotoEnvio = QStringLiteral("edoc_nfse_envio.png");
    // The user prints through the manager on the second printer of the list.
    exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, ID_ENTIDADE, NOME, USERNAME) "
         "VALUES (1, 1, 900, 'Operador', 'NORIX_DEMO')");
    exec("INSERT INTO NORIX.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE) "
         "VALUES (1, 1, 'Fiscal 2', 900)");
    // The typed line a row shows is its boleto that falls due first.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = CASE SEQUENCIAL_TITULO_RECEBER "
         "WHEN 97011 THEN '23790.00000 1' ELSE '23790.00000 2' END WHERE SEQUENCIAL_TITULO_RECEBER IN (97011, 97012)");
    session_->commit();
    int linhas = 0;
    QStringList linhasDigitaveis;
    const QString log = envia({9701, 9702, 9703}, [&](TF_eDoc& e) {
        linhas = e.Q_NFSe->RecordCount();
        for (e.Q_NFSe->First(); !e.Q_NFSe->Eof(); e.Q_NFSe->Next())
            linhasDigitaveis << e.Q_NFSe->FieldByName("ID_NOTA_FISCAL")->AsString() + u'=' +
                                    e.Q_NFSe->FieldByName("LINHA_DIGITAVEL")->AsString();
    });
    EXPECT_EQ(linhas, 3);   // 9701 has two titles and is one row
    EXPECT_EQ(linhasDigitaveis, (QStringList{"9701=23790.00000 1", "9702=", "9703="}));
    EXPECT_EQ(pedidos("/ManagerAPIWeb/nfse/envia"), 1);
    const QString lote = peer.arquivosRecebidos().value(0);
    EXPECT_TRUE(lote.startsWith("formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=MARINGÁ\r\nINCLUIRRPS\r\nNumeroRps=41\r\n"))
        << lote.toStdString();
    EXPECT_EQ(lote.count("IMPRESSORA=Fiscal 2"), 3);
    EXPECT_EQ(lote.count("SALVARRPS"), 3);
    EXPECT_EQ(rpsDosDialogos, (QStringList{"41", "42", "43"}));
    EXPECT_EQ(peer.handlesResolvidos(), (QStringList{"70001", "70002", "70003"}));
    for (int id : {9701, 9702, 9703}) {
        SCOPED_TRACE(id);
        const QVariantList r = rows(QStringLiteral("SELECT SITUACAO, NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, "
                                                   "'DD/MM/YYYY'), USUARIO_TRANSMISSAO, ARQUIVO_TX2 FROM NORIX_NFE.NOTA_FISCAL "
                                                   "WHERE ID_NOTA_FISCAL = %1").arg(id))
                                   .value(0);
        EXPECT_EQ(r.value(0).toString(), "A");
        EXPECT_EQ(r.value(1).toString(), "2026000000123");
        EXPECT_EQ(r.value(2).toString(), QDate::currentDate().toString("dd/MM/yyyy"));
        EXPECT_EQ(r.value(3).toString(), "NORIX_DEMO");
        EXPECT_TRUE(lote.contains(r.value(4).toString())) << r.value(4).toString().toStdString();
    }
    for (const char* esperado : {"Montando lote de envio NFSe...", "NFSe 42 adicionada ao lote.",
                                 "Enviando Lote...aguardando retorno...", "NFS-e: 43 : NFS-e autorizada"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(esperado))) << esperado << "\n" << log.toStdString();
}

// The city with its own layout sends no standard-layout line.
TEST_F(NFSeEnvio, TheCityWithItsOwnLayoutSendsItsHeader)
{
    cidade(QStringLiteral("BIRIGUI"));
    envia({9702});
    EXPECT_TRUE(peer.arquivosRecebidos().value(0).startsWith("formato=tx2\r\nnomecidade=BIRIGUI\r\nINCLUIRRPS\r\nNumerort=42\r\n"));
    EXPECT_EQ(situacao(9702), "A");
}

// Each kind of answer line: an RPS the manager already holds (found by its number and series),
// an EXCEPTION line in red while the others are applied, a rejection (discarded, back to typing),
// and a line without handle that ends the reading.
TEST_F(NFSeEnvio, EachAnswerKindReachesTheRow)
{
    support::ManagerPeer::RpsNFSe ja;
    ja.idIntegracao = QStringLiteral("9701");
    ja.numero = QStringLiteral("41");
    ja.serie = QStringLiteral("1");
    peer.setNFSe(QStringLiteral("60001"), ja);
    peer.setFimNFSe(QStringLiteral("9703"), QStringLiteral("REJEITADA"), QStringLiteral("CNPJ do tomador inválido"));
    QString log = envia({9701, 9702, 9703});
    EXPECT_EQ(situacao(9701), "A");   // already there and authorised
    EXPECT_EQ(situacao(9702), "A");
    EXPECT_EQ(situacao(9703), "D");
    EXPECT_EQ(peer.handlesDescartados(), QStringList{"70002"});
    EXPECT_EQ(rpsDosDialogos, (QStringList{"42", "43"}));
    EXPECT_TRUE(log.contains("NFS-e: 43 : Código   CNPJ do tomador inválido")) << log.toStdString();
    // The query by RPS carries the company's tax id, the number and the series as one filter value.
    bool porRps = false;
    for (const net::Fields& c : peer.consultasNFSe())
        for (const auto& [n, v] : c)
            porRps = porRps || v == u"cnpj=12345678000195 and nrps=41 and serie=1";
    EXPECT_TRUE(porRps);

    // A refused line is logged in red; the line after it still counts; an empty handle ends it all.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL IN (9701, 9702, 9703)");
    session_->commit();
    peer.setRespostaEnvioNFSe(QStringLiteral("EXCEPTION|EManagerEnvio|RPS 41 recusada pelo município\r\n"
                                             "70001|9702|RPS recebida\r\n|\r\n70003|9703|RPS recebida"));
    rpsDosDialogos.clear();
    log = envia({9701, 9702, 9703});
    EXPECT_TRUE(log.contains("EManagerEnvio RPS 41 recusada pelo município")) << log.toStdString();
    EXPECT_EQ(situacao(9701), "P");
    EXPECT_EQ(situacao(9702), "A");
    EXPECT_EQ(situacao(9703), "P");   // its line came after the end
    EXPECT_EQ(rpsDosDialogos, QStringList{"42"});
}

// At most 50 notes go in one batch; nothing is sent or changed beyond.
TEST_F(NFSeEnvio, FiftyOneNotesAreRefused)
{
    QList<int> notas{9701, 9702, 9703};
    for (int id = 9710; id < 9758; ++id) {
        nfse(id, id - 9600, 0);
        notas << id;
    }
    session_->commit();
    user.expectMessage(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s")).withType(ui::mtWarning);
    envia(notas);
    user.verify();
    EXPECT_EQ(pedidos("/ManagerAPIWeb/nfse/envia"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_NFE.NOTA_FISCAL WHERE SITUACAO <> 'D' AND ID_NOTA_FISCAL <> 9001"),
              (QList<QVariantList>{{0}}));
}

// Resolve: by integration id first, then by number and series; a note the manager does not
// hold goes back to typing.
TEST_F(NFSeEnvio, ResolveFindsTheNoteOrSendsItBackToTyping)
{
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL IN (9701, 9702, 9703)");
    session_->commit();
    support::ManagerPeer::RpsNFSe a;
    a.idIntegracao = QStringLiteral("9701");
    a.numero = QStringLiteral("41");
    a.serie = QStringLiteral("1");
    peer.setNFSe(QStringLiteral("60001"), a);
    support::ManagerPeer::RpsNFSe b = a;   // under another integration id: found by its RPS
    b.idIntegracao = QStringLiteral("1234");
    b.numero = QStringLiteral("42");
    b.situacao = QStringLiteral("CANCELADA");
    b.motivo = QStringLiteral("NFS-e cancelada");
    peer.setNFSe(QStringLiteral("60002"), b);
    QString log;
    abreNFSe({9701, 9702, 9703}, [&](TF_eDoc& e) {
        gui::click(*e.btnResolve);
        log = e.RichProgresso->Lines()->Text();
    });
    EXPECT_EQ(situacao(9701), "A");
    EXPECT_EQ(situacao(9702), "C");
    EXPECT_EQ(situacao(9703), "D");
    EXPECT_EQ(rows("SELECT NUMERO_PROTOCOLO_CANCELAMENTO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9702"),
              (QList<QVariantList>{{QVariant()}}));
    for (const char* esperado : {"Resolvendo...", "NFSe 41", "Consultando primeira tentativa...", "  NFSe não localizada...",
                                 "Consultando segunda tentativa......", "Resolvendo NFSe...",
                                 "  NFSe não localizada, envie-a novamente..."})
        EXPECT_TRUE(log.contains(QString::fromUtf8(esperado))) << esperado << "\n" << log.toStdString();
    EXPECT_EQ(pedidos("/ManagerAPIWeb/nfse/resolve"), 0);
}

// A number or series cut from an answer goes into the manager's filter only when an RPS can have
// it; the tab's status is the fixed one of a service without modes.
TEST_F(NFSeEnvio, RpsFilterAndStatus)
{
    abreNFSe({9701}, [&](TF_eDoc& e) {
        for (const auto& [numero, serie] : {std::pair{"41 or 1=1", "1"}, std::pair{"41", "1)&visao=x"}, std::pair{"", "1"}}) {
            SCOPED_TRACE(numero);
            EXPECT_THROW(e.nfse().consultarNFSePorRPS(QString::fromLatin1(numero), QString::fromLatin1(serie)),
                         edoc::EManagerError);
        }
        EXPECT_TRUE(peer.consultasNFSe().isEmpty());
        EXPECT_TRUE(e.btnAtualizaStatus->Enabled());
        gui::click(*e.btnAtualizaStatus);
        EXPECT_EQ(e.lblAmbiente->Caption(), "Produção");
        EXPECT_EQ(e.comboModo->GetText(), "Normal");
        EXPECT_FALSE(e.comboModo->Enabled());
        EXPECT_FALSE(e.GroupBoxMotivoContingencia->Visible());
        EXPECT_EQ(e.lblSefaz->Caption(), "-");
        EXPECT_EQ(e.lblScan->Caption(), "-");
        EXPECT_FALSE(e.btnAtualizaStatus->Enabled());
    });
    EXPECT_EQ(pedidos("/ManagerAPIWeb/nfse/status"), 0);
}

} // namespace
