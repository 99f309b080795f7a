// A point of sale's coupons sent through the manager window's coupon operations, driven from the
// host's coupon screen as the till's user does: configured for a company and point of sale on the
// till's own connection (a second session) or on the shared one, sent as NFC-e or NF-e, and read
// back from NORIX_PDV.CUPOM after the screen closed.
#include "edoc/U_eDoc.h"
#include "host/PontoDeVenda.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/db/DBGrids.h"
#include "tests/edoc/till_screen_fixture.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDir>

namespace {

using nfce_fixture::kChaveCliente;
using nfce_fixture::kChaveConsumidor;
using nfce_fixture::kChaveFazenda;

class NFCeEnvio : public TillScreenTest {
protected:
    void SetUp() override
    {
        TillScreenTest::SetUp();
        exec("UPDATE NORIX_PDV.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = :1, EDOC_GRUPO = 'grupo', "
             "EDOC_USUARIO = 'caixa', EDOC_SENHA = :2, EDOC_DELIMITADOR = '|', "
             "EDOC_MOTIVOS_CONTINGENCIA = 'SEFAZ fora do ar;;Falha de internet; '",
             {QString::number(peer.port()), senha});
        exec("INSERT INTO NORIX_PDV.PARAMETROS_VENDA (CODIGO_EMPRESA, SERIE_NOTA, SERIE_NFE) VALUES (1, '1', '2')");
        for (int pdv : {1, 2, 3})
            exec("INSERT INTO NORIX_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, DESCRICAO, ATIVO, MODO_INTEGRACAO, "
                 "TIPO_EMISSAO) VALUES (:1, 1, 'Caixa', 1, 'ONLINE', '1')",
                 {pdv});
        exec("UPDATE NORIX_PDV.CUPOM SET CRIACAO_DATA = SYSDATE");
        peer.setCredenciais("12345678000195", "grupo", "caixa", senha);
        abreConexaoDoCaixa();
    }



    support::ManagerPeer peer;
    const QString senha = QStringLiteral("pdv-%1").arg(QDateTime::currentMSecsSinceEpoch());
};

// The main road on the till's own connection: the coupon authorised with its protocol, its TX2,
// the returned XML out of its CDATA and the send log; a second send of it is refused by a box.
TEST_F(NFCeEnvio, SendAuthorisesTheCouponOnTheTillsConnection)
{
    naTela([&](TF_PontoDeVenda& t) {
        EXPECT_EQ(t.Q_Cupons->RecordCount(), 3);
        EXPECT_TRUE(t.BtnEnviarNFCe->Enabled());
        seleciona(t, 7001);
        gui::click(*t.BtnEnviarNFCe);
        EXPECT_EQ(t.LblStatus->Caption(), "Cupom enviado.");
        EXPECT_EQ(t.Q_Cupons->FieldByName("SITUACAO")->AsString(), "A");   // the list shows it
        user.expectMessage("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso "
                           "tenha NFCe em Processamento.");
        gui::click(*t.BtnEnviarNFCe);
        EXPECT_EQ(t.LblStatus->Caption(), "Cupom não enviado.");
        gui::savePicture(t, QDir::temp().filePath("nfce_envio.png"));
    });
    user.verify();
    const QVariantList c = cupom(7001, "SITUACAO, NUMERO_PROTOCOLO, CHAVE_ACESSO, NVL2(DATA_AUTORIZACAO, 1, 0), TXT2, "
                                       "XML_SEFAZ, RETORNO_SEFAZ, LOG_OPERACAO_VENDA");
    ASSERT_EQ(c.size(), 8);
    EXPECT_EQ(c.mid(0, 4), (QVariantList{"A", "141260000099999", kChaveConsumidor, 1}));
    EXPECT_TRUE(c[4].toString().startsWith("Formato=tx2\r\nNumLote=1\r\nINCLUIR\r\nID_A03=NFCE" + kChaveConsumidor))
        << c[4].toString().left(200).toStdString();
    EXPECT_TRUE(c[4].toString().endsWith("SALVAR"));   // no "ignorarmodo": the key is of normal emission
    EXPECT_TRUE(c[5].toString().startsWith("<?xml")) << c[5].toString().toStdString();
    EXPECT_TRUE(c[5].toString().endsWith("</nfeProc>"));
    EXPECT_TRUE(c[6].toString().startsWith("141260000099999|" + kChaveConsumidor + "|100|Autorizado o uso da NFC-e|AUTORIZADA"));
    for (const char* linha : {"   Início do Envio da NFCe a SEFAZ", "      Autorizado o uso da NFCe",
                              "   Término do Envio da NFCe a SEFAZ"})
        EXPECT_TRUE(c[7].toString().contains(QString::fromUtf8(linha))) << linha << "\n" << c[7].toString().toStdString();
    ASSERT_EQ(peer.arquivosRecebidos().size(), 1);
    EXPECT_EQ(peer.arquivosRecebidos().first(), c[4].toString());
    EXPECT_TRUE(log.contains("Autorizado o uso da NFCe"));
}

// The manager's answers as the coupon ends: rejected (discarded at the manager, back to typing),
// still processing, registered offline in contingency, a key of contingency sent normally.
TEST_F(NFCeEnvio, AnswersEndTheCouponAsTheManagerSaysAndContingencyCountsAsSent)
{
    const auto linha = [](const QString& chave, const QString& cstat, const QString& motivo, const QString& situacao) {
        return QStringList{"", chave, cstat, motivo, situacao, "0", "", "", "", "", "", ""};
    };
    peer.setDocumento(kChaveConsumidor, linha(kChaveConsumidor, "225", "Rejeição: Falha no Schema XML", "REJEITADA"));
    peer.setDocumento(kChaveCliente, linha(kChaveCliente, "204", "Rejeição: DUPLICIDADE de NF-e", "AUTORIZADA"));
    peer.setDocumento(kChaveFazenda, linha(kChaveFazenda, "999", "NFC-e REGISTRADA em contingência", "REGISTRADA"));
    QStringList resultados;
    naTela([&](TF_PontoDeVenda& t) {
        for (int id : {7001, 7002}) {
            seleciona(t, id);
            gui::click(*t.BtnEnviarNFCe);
            resultados << t.LblStatus->Caption();
        }
        // Offline contingency: first without a reason, then with one picked from the list.
        t.ComboForma->SetItemIndex(1);
        EXPECT_EQ(t.ComboMotivo->Items()->Text(), "SEFAZ fora do ar\nFalha de internet\n");
        seleciona(t, 7003);
        user.expectMessage("Atenção! Informe o motivo da Contingência para prosseguir! ");
        gui::click(*t.BtnEnviarNFCe);
        t.ComboMotivo->SetItemIndex(1);
        gui::click(*t.BtnEnviarNFCe);
        resultados << t.LblStatus->Caption();
    });
    user.verify();
    EXPECT_EQ(resultados, (QStringList{"Cupom não enviado.", "Cupom não enviado.", "Cupom enviado."}));
    EXPECT_EQ(rows("SELECT ID_CUPOM, SITUACAO, TIPO_EMISSAO_NFCE, NUMERO_PROTOCOLO FROM NORIX_PDV.CUPOM ORDER BY ID_CUPOM"),
              (QList<QVariantList>{{7001, "D", 1, QVariant()}, {7002, "P", 1, QVariant()}, {7003, "D", 9, QVariant()}}));
    EXPECT_EQ(peer.chavesDescartadas(), QStringList{kChaveConsumidor});
    EXPECT_TRUE(log.contains("   Rejeição: Falha no Schema XML")) << log.toStdString();
    EXPECT_TRUE(log.contains("   NFCe emitida em Contingência OFFLINE")) << log.toStdString();
}

// What stops a send before the manager gets it: the manager numbering NFC-e itself; and the
// key of a coupon issued offline, sent again normally, tells the manager to ignore its mode.
TEST_F(NFCeEnvio, AutomaticNumberingStopsTheSendAndAnOfflineKeyIgnoresTheMode)
{
    const QString chaveOffline = QStringLiteral("41261212345678000195650010000070029000070021");
    exec("UPDATE NORIX_PDV.CUPOM SET CHAVE_ACESSO = :1 WHERE ID_CUPOM = 7002", {chaveOffline});
    session_->commit();
    peer.setNumeroAutomatico(true);
    naTela([&](TF_PontoDeVenda& t) {
        seleciona(t, 7001);
        gui::click(*t.BtnEnviarNFCe);
        EXPECT_EQ(t.LblStatus->Caption(), "Cupom não enviado.");
        peer.setNumeroAutomatico(false);
        seleciona(t, 7002);
        gui::click(*t.BtnEnviarNFCe);
    });
    EXPECT_TRUE(log.contains("O ducumento NFC-e está com numeração\r      automática ativa no ManagerEdoc.")
                || log.contains("O ducumento NFC-e está com numeração\n      automática ativa no ManagerEdoc."))
        << log.toStdString();
    EXPECT_EQ(cupom(7001, "SITUACAO, TXT2"), (QVariantList{"D", QVariant()}));
    const QVariantList c = cupom(7002, "SITUACAO, TXT2");
    EXPECT_EQ(c.value(0), "A");
    EXPECT_TRUE(c.value(1).toString().endsWith("\r\nSALVAR\r\nignorarmodo=true")) << c.value(1).toString().right(80).toStdString();
}

// A payment code not yet valid (PIX before its technical note) stops the send in red: the coupon
// stays in typing and the manager gets nothing.
TEST_F(NFCeEnvio, APaymentCodeNotYetValidStopsTheSend)
{
    exec("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA) "
         "VALUES ('2020.006', 1, '65', 'P', TO_DATE('2099-01-10', 'YYYY-MM-DD'))");
    exec("UPDATE NORIX_PDV.CUPOM_RECEBIMENTO SET ID_FORMA_PAGAMENTO = 4 WHERE ID_CUPOM = 7001");
    session_->commit();
    peer.setAmbiente("Produção");
    naTela([&](TF_PontoDeVenda& t) {
        seleciona(t, 7001);
        gui::click(*t.BtnEnviarNFCe);
        EXPECT_EQ(t.LblStatus->Caption(), "Cupom não enviado.");
    });
    EXPECT_EQ(cupom(7001, "SITUACAO, TXT2"), (QVariantList{"D", QVariant()}));
    EXPECT_TRUE(peer.arquivosRecebidos().isEmpty());
    EXPECT_TRUE(log.contains("Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia "
                             "10/01/2099"))
        << log.toStdString();
}

// On the shared connection the manager is the company's NF-e one; a coupon sent as NF-e takes
// its batch number from the NF-e function and the manager's NF-e paths.
TEST_F(NFCeEnvio, NFeFromTheCouponOnTheSharedConnection)
{
    exec("INSERT INTO NORIX_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_USUARIO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_SENHA, "
         "EDOC_DELIMITADOR) VALUES (1, 'caixa', '127.0.0.1', :1, 'grupo', :2, '|')",
         {QString::number(peer.port()), senha});
    exec("UPDATE NORIX_PDV.CUPOM SET TIPO_CUPOM = 'NFE' WHERE ID_CUPOM = 7002");
    session_->commit();
    naTela(
        [&](TF_PontoDeVenda& t) {
            seleciona(t, 7002);
            gui::click(*t.BtnEnviarNFe);
            EXPECT_EQ(t.LblStatus->Caption(), "Cupom enviado.");
        },
        true);
    const QVariantList c = cupom(7002, "SITUACAO, NUMERO_PROTOCOLO, TXT2, LOG_OPERACAO_VENDA");
    EXPECT_EQ(c.mid(0, 2), (QVariantList{"A", "141260000099999"}));
    EXPECT_TRUE(c.value(2).toString().startsWith("Formato=tx2\r\nNumLote=1\r\nINCLUIR")) << c.value(2).toString().left(80).toStdString();
    EXPECT_TRUE(c.value(3).toString().contains("Autorizado o uso da NFe"));
}

// The log of the manager's own window: "Gravar" appends the box to the stored sale log; other
// lines of that sender stay in the box only.
TEST_F(NFCeEnvio, GravarAppendsTheBoxToTheStoredSaleLog)
{
    exec("UPDATE NORIX_PDV.CUPOM SET LOG_OPERACAO_VENDA = 'Venda registrada no caixa 1.' || CHR(10) WHERE ID_CUPOM = 7001");
    session_->commit();
    core::Owned<TF_eDoc> e(new TF_eDoc(nullptr));
    e->ConexaoPDV = till_.get();
    e->setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 1, TOrigemEnvio_Log::oeGerenciadoreDOC);
    core::Owned<ui::TRichEdit> caixa(new ui::TRichEdit(nullptr));
    e->RegistrarLogNFCe("Consultando NFCe...", caixa.get(), 7001);
    EXPECT_EQ(cupom(7001, "LOG_OPERACAO_VENDA").value(0), "Venda registrada no caixa 1.\n");
    e->RegistrarLogNFCe("Gravar", caixa.get(), 7001);
    EXPECT_EQ(cupom(7001, "LOG_OPERACAO_VENDA").value(0), "Venda registrada no caixa 1.\n   Consultando NFCe...\n");
    EXPECT_EQ(caixa->Lines()->Text(), "   Consultando NFCe...\n");

    // A late emission answered at a resolve takes the coupon off the offline coupons to resolve.
    exec("UPDATE NORIX_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 1");
    session_->commit();
    e->TratarRejeicaoManagerNFCe("Rejeição: Lote em processamento", 7002);
    e->TratarRejeicaoManagerNFCe("Rejeição: Data-Hora de Emissao atrasada", 7001);
    EXPECT_EQ(rows("SELECT ID_CUPOM, RESOLVER_CONTINGENCIA_OFFLINE FROM NORIX_PDV.CUPOM ORDER BY 1"),
              (QList<QVariantList>{{7001, 0}, {7002, 1}, {7003, 1}}));

    // Without a box a till's line is the send log itself; a missing setting is raised to the caller.
    e->setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 1, TOrigemEnvio_Log::oePDV);
    e->RegistrarLogNFCe("Enviado pela thread", nullptr, 7001);
    EXPECT_EQ(cupom(7001, "LOG_OPERACAO_ENVIO").value(0), "Enviado pela thread");
    exec("UPDATE NORIX_PDV.PARAMETROS SET EDOC_GRUPO = NULL");
    session_->commit();
    EXPECT_THROW(
        {
            try {
                e->setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 1, TOrigemEnvio_Log::oePDV);
            } catch (const std::exception& x) {
                EXPECT_STREQ(x.what(), "Atenção! Grupo não configurado!");
                throw;
            }
        },
        std::exception);
}

} // namespace
