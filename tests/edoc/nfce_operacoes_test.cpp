// What the till does with a coupon after its send, through the host's coupon screen: cancel
// before the cash closing, resolve, resend with repair, void, discard, print, mail and XML; the
// service status, the manager's mode and the emission type of the points of sale. Rows are read
// back after the screen closed.
#include "edoc/U_eDoc.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/PluginHost.h"
#include "host/PontoDeVenda.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "tests/edoc/till_screen_fixture.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using nfce_fixture::kChaveCliente;
using nfce_fixture::kChaveConsumidor;
using nfce_fixture::kChaveFazenda;

QStringList linha(const QString& chave, const QString& cstat, const QString& motivo, const QString& situacao,
                  const QString& protocolo = {}, const QString& autorizacao = {}, const QString& cancelamento = {})
{
    return {protocolo, chave, cstat, motivo, situacao, "0", "", cancelamento, autorizacao, "", "", ""};
}

QStringList autorizada(const QString& chave)
{
    return linha(chave, "100", "Autorizado o uso da NF-e", "AUTORIZADA", "141260000055555", "18/12/2026 10:15:00")
           << "<![CDATA[<?xml version=\"1.0\"?><nfeProc versao=\"4.00\"><NFe/></nfeProc>]]>";
}

class NFCeOperacoes : public TillScreenTest {
protected:
    void SetUp() override
    {
        TillScreenTest::SetUp();
        exec("UPDATE NORIX_PDV.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = :1, EDOC_GRUPO = 'grupo', "
             "EDOC_USUARIO = 'caixa', EDOC_SENHA = :2, EDOC_DELIMITADOR = '|', NFCE_IMPRESSORA = 'Caixa 1'",
             {QString::number(peer.port()), senha});
        for (int pdv : {1, 2, 3})
            exec("INSERT INTO NORIX_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, DESCRICAO, ATIVO, MODO_INTEGRACAO, "
                 "TIPO_EMISSAO) VALUES (:1, 1, 'Caixa', 1, :2, '1')",
                 {pdv, pdv == 3 ? "OFFLINE" : "ONLINE"});
        exec("INSERT INTO NORIX_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, DESCRICAO, ATIVO, MODO_INTEGRACAO, "
             "TIPO_EMISSAO) VALUES (4, 1, 'Caixa 4', 1, 'ONLINE', '1')");
        exec("INSERT INTO NORIX_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, ATIVO) "
             "VALUES (5, 'Crédito loja', '05', 1)");
        exec("UPDATE NORIX_PDV.CUPOM SET CRIACAO_DATA = SYSDATE - 1/24, SITUACAO = 'A', NUMERO_PROTOCOLO = '141260000055555'");
        exec("UPDATE NORIX_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 1");
        for (const QString& chave : {kChaveConsumidor, kChaveCliente, kChaveFazenda})
            peer.setDocumento(chave, autorizada(chave));
        peer.setCredenciais("12345678000195", "grupo", "caixa", senha);
        abreConexaoDoCaixa();
    }

    // The cancel button with the justification typed; `recusa`: the box the user then reads.
    void cancela(TF_PontoDeVenda& t, int id, const QString& justificativa, const QString& recusa = {})
    {
        seleciona(t, id);
        user.expectInput("Justificativa do cancelamento:").answer(justificativa);
        if (!recusa.isEmpty())
            user.expectMessage(recusa);
        gui::click(*t.BtnCancelar);
    }

    support::ManagerPeer peer;
    const QString senha = QStringLiteral("pdv-%1").arg(QDateTime::currentMSecsSinceEpoch());
};

// Cancelled at the manager: the coupon's cancellation with its protocol and the receipts to send
// again, one committed whole; the justification reaches the manager as its own field, "&"
// included. Still authorised at the manager: everything rolled back. After the cash closing:
// refused, nothing written, nothing sent.
TEST_F(NFCeOperacoes, CancelCommitsOnlyWhatTheManagerCancelledBeforeTheCashClosing)
{
    peer.setRespostaCancelamento(kChaveCliente, "141260000077777|135|Evento registrado");   // stays authorised
    naTela([&](TF_PontoDeVenda& t) {
        cancela(t, 7001, "Cliente desistiu & pediu estorno");
        cancela(t, 7002, "Produto com defeito na entrega");
        exec("INSERT INTO NORIX_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES (1, 1, SYSDATE)");
        session_->commit();
        cancela(t, 7003, "Cancelado depois do fechamento",
                "Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado.");
        cancela(t, 7001, "De novo",
                "Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação "
                "\"Autorizada\"!");
    });
    user.verify();
    EXPECT_EQ(rows("SELECT ID_CUPOM, SITUACAO, CANCELAMENTO_MOTIVO, CANCELAMENTO_USER, CANCELAMENTO_PROTOCOLO, "
                   "SITUACAO_WS_OFFLINE, NVL2(CANCELAMENTO_DATA, 1, 0) FROM NORIX_PDV.CUPOM ORDER BY ID_CUPOM"),
              (QList<QVariantList>{{7001, "C", "Cliente desistiu & pediu estorno", "NORIX_DEMO", "141260000077777", "P", 1},
                                   {7002, "A", QVariant(), QVariant(), QVariant(), QVariant(), 0},
                                   {7003, "A", QVariant(), QVariant(), QVariant(), QVariant(), 0}}));
    EXPECT_EQ(rows("SELECT ID_CUPOM, RECEBIMENTO_ENVIADO FROM NORIX_PDV.CUPOM_RECEBIMENTO ORDER BY 1, 2"),
              (QList<QVariantList>{{7001, 0}, {7002, 1}, {7002, 1}, {7003, 1}}));
    const QList<net::Fields> pedidos = peer.cancelamentosRecebidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0], (net::Fields{{"ChaveNota", kChaveConsumidor},
                                       {"Justificativa", "Cliente desistiu & pediu estorno"},
                                       {"CNPJ", "12345678000195"},
                                       {"Grupo", "grupo"}}));
    EXPECT_TRUE(log.contains("Evento Registrado e Vinculado a NFCe!")) << log.toStdString();
    EXPECT_TRUE(log.contains("   Evento registrado")) << log.toStdString();   // the refusal, in red
}

// Resolve of pending coupons: finished at the manager (authorised); an error answer of the
// manager discards its copy and returns the coupon to typing, unless the handle is unknown; no
// answer at all leaves it pending.
TEST_F(NFCeOperacoes, ResolveFollowsTheManagerAndKeepsPendingWithoutAnAnswer)
{
    exec("UPDATE NORIX_PDV.CUPOM SET SITUACAO = 'P', NUMERO_PROTOCOLO = NULL");
    exec("INSERT INTO NORIX_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM) "
         "VALUES (7004, 1, 1, 'P', '41261212345678000195650010000070041000070047', 7004)");
    session_->commit();
    const QString chave4 = QStringLiteral("41261212345678000195650010000070041000070047");
    for (const QString& chave : {kChaveConsumidor, kChaveCliente, kChaveFazenda, chave4})
        peer.setDocumento(chave, linha(chave, "103", "Lote em processamento", "ENVIADA"));
    peer.setDocumentoAposResolve(kChaveConsumidor, autorizada(kChaveConsumidor));
    peer.setFalhaResolve(kChaveCliente, "Erro de schema no lote", "EManagerResolve");
    peer.setFalhaResolve(kChaveFazenda, "Handle inexistente", "EspdManNFCeHandleNotFoundException");
    peer.setResolveSemResposta(chave4);
    naTela([&](TF_PontoDeVenda& t) {
        for (int id : {7001, 7002, 7003, 7004}) {
            seleciona(t, id);
            gui::click(*t.BtnResolver);
        }
    });
    EXPECT_EQ(rows("SELECT ID_CUPOM, SITUACAO, NUMERO_PROTOCOLO FROM NORIX_PDV.CUPOM ORDER BY ID_CUPOM"),
              (QList<QVariantList>{{7001, "A", "141260000055555"}, {7002, "D", QVariant()}, {7003, "D", QVariant()},
                                   {7004, "P", QVariant()}}))
        << log.toStdString();
    EXPECT_EQ(peer.chavesDescartadas(), QStringList{kChaveCliente});
}

// Resend with repair, by what the manager knows: authorised (the coupon too), cancelled (the
// coupon too, not sent), nothing while pending (typed again and sent), nothing for an ignored
// coupon (marked not transmitted).
TEST_F(NFCeOperacoes, ResendRepairsTheCouponFromTheManagersState)
{
    peer.setDocumento(kChaveCliente, linha(kChaveCliente, "135", "Evento registrado", "CANCELADA", "141260000055555",
                                           "18/12/2026 10:15:00", "18/12/2026 11:00:00"));
    exec("UPDATE NORIX_PDV.CUPOM SET SITUACAO = 'D', NUMERO_PROTOCOLO = NULL WHERE ID_CUPOM = 7001");
    const QString novo = QStringLiteral("41261212345678000195650010000070051000070052");
    const QString ignorado = QStringLiteral("41261212345678000195650010000070061000070063");
    for (const auto& [id, situacao, chave, ign] : {std::tuple{7005, "P", novo, "S"}, std::tuple{7006, "I", ignorado, "N"}}) {
        exec("INSERT INTO NORIX_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, ID_MODELO_DOCUMENTO_EFD, TIPO_CUPOM, "
             "SITUACAO, SITUACAO_CUPOM_IGNORADO, CHAVE_ACESSO, SENHA_CHAVE_ACESSO, NUMERO_CUPOM, SERIE, DATA_EMISSAO, "
             "TIPO_EMISSAO_NFCE, CPF, CRIACAO_DATA) VALUES (:1, 1, 1, 65, 'NFCE', :2, :3, :4, '00007005', :1, '1', SYSDATE, "
             "1, '00000000000', SYSDATE)",
             {id, situacao, ign, chave});
        exec("INSERT INTO NORIX_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, CODIGO_PRODUTO, DESCRICAO_PRODUTO, "
             "CODIGO_NATUREZA_OPERACAO, UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_BRUTO, ORIGEM, ICMS_CST) "
             "VALUES (:1, :1, 1, '1001', 'Refrigerante cola 2L', 5102, 'UN', 1, 8.75, 8.75, 0, '102')",
             {id});
        exec("INSERT INTO NORIX_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, VALOR, ORIGEM) "
             "VALUES (:1, :1, 1, 8.75, 'M')",
             {id});
    }
    session_->commit();
    QStringList resultados;
    naTela([&](TF_PontoDeVenda& t) {
        for (int id : {7001, 7002, 7005, 7006}) {
            seleciona(t, id);
            gui::click(*t.BtnReenviar);
            resultados << t.LblStatus->Caption();
        }
    });
    EXPECT_EQ(resultados,
              (QStringList{"Cupom enviado.", "Cupom não enviado.", "Cupom enviado.", "Cupom não enviado."}));
    EXPECT_EQ(rows("SELECT ID_CUPOM, SITUACAO, NUMERO_PROTOCOLO, CANCELAMENTO_MOTIVO, "
                   "TO_CHAR(CANCELAMENTO_DATA, 'DD/MM/YYYY HH24:MI') FROM NORIX_PDV.CUPOM "
                   "WHERE ID_CUPOM IN (7001, 7002, 7005, 7006) ORDER BY ID_CUPOM"),
              (QList<QVariantList>{{7001, "A", "141260000055555", QVariant(), QVariant()},
                                   {7002, "C", "141260000055555", "Cancelamento da NFCe", "18/12/2026 11:00"},
                                   {7005, "A", "141260000099999", QVariant(), QVariant()},
                                   {7006, "B", QVariant(), QVariant(), QVariant()}}))
        << log.toStdString();
    ASSERT_EQ(peer.arquivosRecebidos().size(), 1);   // only the pending coupon was sent again
    EXPECT_TRUE(log.contains("Documento Não encontrado. Cupom foi ANULADA"));
}

// Voiding a range: accepted with "|102|"; an answer that also holds "Rejeição" is raised to the
// user. Discard, reprint at the till's printer, the print manager's queue, e-mail and the XML.
TEST_F(NFCeOperacoes, VoidDiscardPrintMailAndXml)
{
    naTela([&](TF_PontoDeVenda& t) {
        seleciona(t, 7001);
        user.expectInput("Números a inutilizar (inicial-final):").answer("7010-7012");
        user.expectInput("Justificativa da inutilização:").answer("Numeração pulada por falha do caixa");
        gui::click(*t.BtnInutilizar);
        peer.setRespostaInutilizacao("141260000088888|102|Rejeição: Inutilização já homologada|x");
        user.expectInput("Números a inutilizar (inicial-final):").answer("7010-7012");
        user.expectInput("Justificativa da inutilização:").answer("De novo");
        user.expectMessage("Rejeição: Inutilização já homologada|x").withType(ui::mtError);
        gui::click(*t.BtnInutilizar);

        gui::click(*t.BtnDescartar);
        gui::click(*t.BtnImprimir);
        exec("UPDATE NORIX_PDV.PARAMETROS SET FORMA_IMPRESSAO = 'P'");
        session_->commit();
        gui::click(*t.BtnConfigurar);
        seleciona(t, 7002);
        gui::click(*t.BtnImprimir);

        user.expectInput("E-mail do destinatário:").answer("maria@exemplo.com.br; compras@exemplo.com.br");
        gui::click(*t.BtnEmail);
        user.expectMessage("Deseja visualizar o arquivo XML referente ao cupom nº 7002?").answer(ui::mrNo);
        gui::click(*t.BtnXML);
    });
    user.verify();
    EXPECT_TRUE(log.contains("Inutilização: 102 Inutilizacao de numero homologado, faixa 7010 a 7012")) << log.toStdString();
    EXPECT_EQ(peer.chavesDescartadas(), QStringList{kChaveConsumidor});
    EXPECT_EQ(peer.impressoes(), (QStringList{kChaveConsumidor + "@Caixa 1", kChaveCliente + "@printmanager"}));
    ASSERT_EQ(peer.emailsRecebidos().size(), 1);
    EXPECT_EQ(peer.emailsRecebidos().first(), (net::Fields{{"EmailDestinatario", "maria@exemplo.com.br; compras@exemplo.com.br"},
                                                          {"ChaveNota", kChaveCliente}}));
    QFile xml(QDir::tempPath() + "/" + kChaveCliente + ".xml");
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().startsWith("<?xml version=\"1.0\"?><nfeProc"));
    EXPECT_TRUE(log.contains("E-mail enviado para: maria@exemplo.com.br; compras@exemplo.com.br"));
    // The log of the till's operations is the coupon's sale log.
    EXPECT_TRUE(cupom(7002, "LOG_OPERACAO_VENDA").value(0).toString().contains("Recuperando o xml..."));
}

// The till prints on the desktop the PDF the manager offers ("L"), and the preview opens it; an
// address away from the manager is refused and nothing is printed.
TEST_F(NFCeOperacoes, PrintAndPreviewTheManagersPdf)
{
    exec("UPDATE NORIX_PDV.PARAMETROS SET FORMA_IMPRESSAO = 'L'");
    session_->commit();
    for (const QString& chave : {kChaveConsumidor, kChaveCliente})
        peer.setPdf(chave, "%PDF-1.4\n% cupom " + chave.toLatin1() + "\n%%EOF\n");
    peer.setEnderecoPdf(kChaveFazenda, "http://192.0.2.10/cupom.pdf");
    naTela([&](TF_PontoDeVenda& t) {
        seleciona(t, 7001);
        user.expectPrintDocument(QDir::tempPath() + "/" + kChaveConsumidor + ".pdf");
        gui::click(*t.BtnImprimir);
        seleciona(t, 7002);
        user.expectOpenDocument(QDir::tempPath() + "/" + kChaveCliente + ".pdf");
        gui::click(*t.BtnVisualizar);
        seleciona(t, 7003);
        user.expectMessageContaining("Endereço de download recusado");
        gui::click(*t.BtnImprimir);
    });
    user.verify();
    QFile pdf(QDir::tempPath() + "/" + kChaveConsumidor + ".pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-1.4\n% cupom " + kChaveConsumidor.toLatin1()));
    EXPECT_TRUE(log.contains("  Gerando PDF..."));
}

// Service status and mode from the till, and the emission type written to the company's active
// points of sale with one log row each for the online ones, the own with the plain reason.
TEST_F(NFCeOperacoes, StatusModeAndEmissionTypeOfThePointsOfSale)
{
    naTela([&](TF_PontoDeVenda& t) {
        gui::click(*t.BtnStatus);
        EXPECT_EQ(t.LblStatus->Caption(), "Ambiente: Homologação   SEFAZ: Serviço em Operação   Modo: 0");
        t.ComboForma->SetItemIndex(1);
        gui::click(*t.BtnModo);
        EXPECT_EQ(peer.modoNFCe(), "10");
        gui::type(*t.ComboMotivo, "SEFAZ fora do ar");
        gui::click(*t.BtnTipoEmissao);
    });
    const QList<QVariantList> pdvs = rows("SELECT SEQUENCIAL_PDV, TIPO_EMISSAO, CONTINGENCIA_MOTIVO, "
                                          "NVL2(CONTINGENCIA_DATA, 1, 0) FROM NORIX_PDV.PDV ORDER BY 1");
    EXPECT_EQ(pdvs, (QList<QVariantList>{{1, "9", "SEFAZ fora do ar", 1}, {2, "9", "SEFAZ fora do ar", 1},
                                         {3, "9", "SEFAZ fora do ar", 1}, {4, "9", "SEFAZ fora do ar", 1}}));
    EXPECT_EQ(rows("SELECT SEQUENCIAL_PDV, MOTIVO, TIPO_EMISSAO, USUARIO, CONTINGENCIA_FORMA, NVL2(DATA, 1, 0) "
                   "FROM NORIX_PDV.PDV_LOG_TIPO_EMISSAO ORDER BY SEQUENCIAL_PDV"),
              (QList<QVariantList>{{1, "SEFAZ fora do ar", "9", "NORIX_DEMO", "OFFLINE", 1},
                                   {2, "Tipo Emissão Alterado pelo PDV:  1 Motivo: SEFAZ fora do ar", "9", "NORIX_DEMO",
                                    "OFFLINE", 1},
                                   {4, "Tipo Emissão Alterado pelo PDV:  1 Motivo: SEFAZ fora do ar", "9", "NORIX_DEMO",
                                    "OFFLINE", 1}}));
}

// The two status readers and the mode switches of the manager's parameter screens.
TEST_F(NFCeOperacoes, StatusReadersAndModeSwitches)
{
    struct Caso { const char* palavra; int modo; };
    for (const Caso& c : {Caso{"Normal", 0}, Caso{"FSDA", 1}, Caso{"FS", 1}, Caso{"DPEC", 2}, Caso{"SCAN", 3},
                          Caso{"NORMAL", 7}, Caso{"SVCAN", 7}}) {
        TStatusNFCe antes;
        antes.Modo = 7;
        const TStatusNFCe st = TF_eDoc::ValidarStatusNFCe(
            QStringLiteral("AMBIENTE=Produção|\r\nMODOATUAL=%1|\r\nNORMAL=1|\r\nSCAN=107Em operação|\r\nNORMAL=107Serviço "
                           "em Operação|\r\n[Estatística]|x")
                .arg(QLatin1String(c.palavra)),
            antes);
        EXPECT_EQ(st.Modo, c.modo) << c.palavra;
        EXPECT_EQ(st.Ambiente, "Produção");
        EXPECT_EQ(st.SitScan, "Em operação");
        EXPECT_EQ(st.SitSefaz, "Serviço em Operação");
    }
    // Without "AMBIENTE=" the answer is read from its start; the NF-e reader knows SVC-AN and SVC-RS.
    EXPECT_EQ(TF_eDoc::ValidarStatusNFCe("Homologação MODOATUAL=FSDA NORMAL=").Ambiente, "Homologação");
    for (const auto& [palavra, modo] : {std::pair{"SVCAN", 4}, std::pair{"EPEC", 4}, std::pair{"SVCRS", 5}}) {
        const TStatusNFCe st = TF_eDoc::ValidarStatusNFeParametros(
            QStringLiteral("AMBIENTE=Homologação|MODOATUAL=%1|SCAN=107|em operação NORMAL=107|em operação [Estatística]")
                .arg(QLatin1String(palavra)));
        EXPECT_EQ(st.Modo, modo) << palavra;
    }

    core::Owned<TF_eDoc> e(new TF_eDoc(nullptr));
    e->ConexaoPDV = till_.get();
    e->setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 1, TOrigemEnvio_Log::oePDV);
    EXPECT_TRUE(e->verificarManagerAtivoNFCe());
    // The NF-e status of the parameter screens, and its expired-certificate notice instead.
    EXPECT_EQ(e->ConsultarStatusNFe(nullptr).Ambiente, "Homologação");
    EXPECT_FALSE(e->pnlStatusComunicacaoManager->Visible());
    peer.setCertificadoVencidoEm("10/12/2026");
    EXPECT_EQ(e->ConsultarStatusNFe(nullptr).Ambiente, "");
    EXPECT_TRUE(e->pnlStatusComunicacaoManager->Visible());
    EXPECT_TRUE(e->MemoMensagemFalhaComunicacao->Lines()->Text().contains("Atenção! Certificado vencido em 10/12/2026"))
        << e->MemoMensagemFalhaComunicacao->Lines()->Text().toStdString();
    peer.setCertificadoVencidoEm({});
    EXPECT_TRUE(e->ConsultaFormaEmissaoNFCE().contains("NumeroAutomatico=0"));
    // A mode the manager refuses shows its error, never the success box.
    user.expectMessage("Problemas ao alterar Modo!\rEManagerModo Modo inválido: DPEC").withType(ui::mtError);
    e->AlterarModoNFeParametros("DPEC");
    user.expectMessage("Modo de Emissão alterado com sucesso para Contingência FS-DA\r").withType(ui::mtInformation);
    e->AlterarModoNFeParametros("FS-DA");
    EXPECT_EQ(peer.modo(), "FSDA");
    user.expectMessage("Problemas ao alterar Modo!\rEManagerModo Modo inválido:").withType(ui::mtError);
    e->SetarModoManagerNFCe("2");
    user.verify();
}

// End to end on the demo database, as norix-host --pos 1 runs it: a coupon sent, printed again
// and cancelled, with the till's own session, and another issued through the till's SAT.
class NFCeHost : public gui::GuiTest {};

TEST_F(NFCeHost, SendPrintAndCancelTheDemosCoupon)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    opcoes.company = 1;
    auto session = host::openDemoDatabase(opcoes.database);
    auto manager = host::startDemoManager(*session);
    QString log;
    user.onModal("TF_PontoDeVenda", [&](ui::TForm& f) {
        auto& t = static_cast<TF_PontoDeVenda&>(f);
        gui::click(*t.BtnConfigurar);
        EXPECT_EQ(t.Q_Cupons->RecordCount(), 3);
        EXPECT_TRUE(t.Q_Cupons->Locate("ID_CUPOM", 9702));
        gui::click(*t.BtnEnviarNFCe);
        gui::click(*t.BtnImprimir);
        user.expectInput("Justificativa do cancelamento:").answer("Venda lançada em duplicidade no caixa");
        gui::click(*t.BtnCancelar);
        // The consumer's coupon through the till's SAT instead.
        EXPECT_TRUE(t.Q_Cupons->Locate("ID_CUPOM", 9701));
        gui::click(*t.BtnEnviarCFe);
        EXPECT_EQ(t.LblStatus->Caption(), "Cupom enviado.");
        log = t.mmFita->Lines()->Text();
        gui::savePicture(t, QDir::temp().filePath("nfce_pos_host.png"));
        return ui::mrCancel;
    });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runPontoDeVenda(db::embeddedConnection(*session), opcoes, 1, out, err), 0) << erros.toStdString();
    user.verify();
    EXPECT_EQ(support::rowsOf(*session, "SELECT SITUACAO, NUMERO_PROTOCOLO, CANCELAMENTO_MOTIVO, CANCELAMENTO_PROTOCOLO, "
                                        "NVL2(TXT2, 1, 0) FROM NORIX_PDV.CUPOM WHERE ID_CUPOM = 9702"),
              (QList<QVariantList>{{"C", "141260000099999", "Venda lançada em duplicidade no caixa", "141260000077777", 1}}))
        << log.toStdString();
    EXPECT_EQ(support::rowsOf(*session, "SELECT SITUACAO, CHAVE_ACESSO, SERIE_NFE FROM NORIX_PDV.CUPOM WHERE ID_CUPOM = 9701"),
              (QList<QVariantList>{{"A", "35261212345678000195590001234560000000009701", "900"}}));
    EXPECT_EQ(manager->instanciaPDV().arquivosRecebidos().size(), 1);
    const QString chave = "41261212345678000195650010000097021000097026";
    EXPECT_EQ(manager->impressoes(), QStringList{chave + "@Caixa 1"});
    ASSERT_EQ(manager->arquivosRecebidos().size(), 1);
    EXPECT_TRUE(manager->arquivosRecebidos().first().contains("\r\nImpressora=Caixa 1\r\n"));
}

} // namespace
