// The MDF-e send, situations, resolve, status and mode of the manager window against the local
// manager peer, read back from NORIX_FIS.MDFE after the window closed.
#include "edoc/mdfe/GerenciadorMDFe.h"
#include "tests/edoc/mdfe_fixture.h"

#include <QDir>

namespace {

using mdfetest::chaveMDFe;
using mdfetest::MDFeWindow;

class MDFeEnvio : public MDFeWindow {
protected:
    QString situacao(int id) { return mdfeRow(id, "SITUACAO_MDFE").value(0).toString(); }

    int pedidos(const QByteArray& caminho)
    {
        int n = 0;
        for (const support::PeerRequest& r : peer.http().requests())
            n += r.path == caminho;
        return n;
    }

    // A status line of the manager for a manifest (its fields in the order the window reads them).
    static QStringList linha(const QString& chave, const QString& situacao, const QString& motivo,
                             const QString& status = QStringLiteral("100"))
    {
        return {"941260000044444", chave, status, motivo, situacao, "0", "", "16/12/2026 10:20:30",
                "15/12/2026 16:10:00", QString::number(chave.mid(25, 9).toInt()), "1", "941260000055555",
                "17/12/2026 08:00:00", "941260000066666"};
    }

    // The window in contingency mode with a reason chosen, as after its mode was read.
    static void emContingencia(TF_eDoc& e, bool comMotivo = true)
    {
        e.comboModo->SetItemIndex(1);
        e.ComboBoxMotivoContingencia->SetItemIndex(comMotivo ? 0 : -1);
    }

    QString log;
};

TEST_F(MDFeEnvio, SendAuthorisesEachManifestAndKeepsItsXml)
{
    listaMDFe({701, 702, 703});
    abreMDFe([&](TF_eDoc& e) {
        EXPECT_TRUE(e.btnEnvia->Enabled());
        gui::click(*e.btnEnvia);
        log = e.RichProgresso->Lines()->Text();
        gui::savePicture(e, picturePath("edoc_mdfe_envio.png"));
    });
    EXPECT_EQ(pedidos("/ManagerAPIWeb/mdfe/envia"), 1);
    for (int id : {701, 702, 703}) {
        SCOPED_TRACE(id);
        const QVariantList r = mdfeRow(id, "SITUACAO_MDFE, NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY'), "
                                           "USUARIO_TRANSMISSAO, ARQUIVO_MDFE, FORMA_EMISSAO, CONTINGENCIA_DATA");
        EXPECT_EQ(r.value(0).toString(), "A");
        EXPECT_EQ(r.value(1).toString(), "941260000011111");
        EXPECT_EQ(r.value(2).toString(), QDate::currentDate().toString("dd/MM/yyyy"));
        EXPECT_EQ(r.value(3).toString(), "NORIX_DEMO");
        EXPECT_TRUE(r.value(4).toString().startsWith("<?xml") && r.value(4).toString().endsWith("</mdfeProc>"))
            << r.value(4).toString().toStdString();
        EXPECT_EQ(r.value(5).toInt(), 1);
        EXPECT_TRUE(r.value(6).isNull());
    }
    for (const char* esperado : {"Montando lote de envio MDFe...", "MDFe 42 adicionado ao lote.",
                                 "Enviando Lote...aguardando retorno da SEFAZ",
                                 "MDFe: 43 : Resultado: 100  Autorizado o uso do MDF-e"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(esperado))) << esperado << "\n" << log.toStdString();
    // The manager's answer and the queries after it, logged under the batch's last manifest.
    EXPECT_EQ(rows("SELECT FORM, ACTION, OBSERVACAO FROM NORIX.LOG_NORIX WHERE OBSERVACAO LIKE 'Retorno%'"),
              (QList<QVariantList>{{"F_eDoc", "insert",
                                    "Retorno MDFE - 43 - 1|" + chaveMDFe(41) + "|103|Arquivo recebido com sucesso\r\n1|"
                                        + chaveMDFe(42) + "|103|Arquivo recebido com sucesso\r\n1|" + chaveMDFe(43)
                                        + "|103|Arquivo recebido com sucesso"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.LOG_NORIX WHERE OBSERVACAO LIKE 'Consulta MDFE - 43 - 941260000011111|%'"),
              (QList<QVariantList>{{3}}));
}

// A load travels only when its invoices are authorised, cancelled or typed in contingency; the
// check names the manifest and nothing reaches the manager.
TEST_F(MDFeEnvio, LoadInvoicesMustBeSettled)
{
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) "
         "VALUES (1, 1, 9001, 302)");
    session_->commit();
    struct Caso {
        const char* situacao;
        int forma;
        bool recusa;
    };
    for (const Caso& c : {Caso{"D", 1, true}, Caso{"P", 1, true}, Caso{"G", 1, true}, Caso{"D", 2, false},
                          Caso{"T", 1, false}, Caso{"C", 1, false}, Caso{"A", 1, false}}) {
        SCOPED_TRACE(std::string(c.situacao) + std::to_string(c.forma));
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = :1, FORMA_EMISSAO = :2 WHERE ID_NOTA_FISCAL = 9001",
             {QString::fromUtf8(c.situacao), c.forma});
        exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'D'");
        session_->commit();
        listaMDFe({701, 702});
        const int antes = pedidos("/ManagerAPIWeb/mdfe/envia");
        if (c.recusa)
            user.expectMessage("Atenção! Não foi possível transmitir MDFe: Documento 42\rPossui nota(s) em que a situação "
                               "não está Autorizada, Cancelada ou Contingência.")
                .withType(ui::mtWarning);
        abreMDFe([](TF_eDoc& e) { gui::click(*e.btnEnvia); });
        user.verify();
        EXPECT_EQ(pedidos("/ManagerAPIWeb/mdfe/envia") - antes, c.recusa ? 0 : 1);
        EXPECT_EQ(situacao(701), c.recusa ? "D" : "A");
    }
}

// Every check of the selection runs and tells its own; nothing is written or sent.
TEST_F(MDFeEnvio, SelectionChecksAreShownTogether)
{
    exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 702");
    session_->commit();
    listaMDFe({701, 702});
    user.expectMessage("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe "
                       "em Processamento.")
        .withType(ui::mtWarning);
    user.expectMessage("Atenção! Informe o motivo da Contingência para prosseguir! ").withType(ui::mtWarning);
    abreMDFe([&](TF_eDoc& e) {
        emContingencia(e, false);
        gui::click(*e.btnEnvia);
        user.verify();
        // Nothing ticked and no reason: both told.
        gui::click(*e.b_DesmarcarTodos);
        user.expectMessage("Atenção! Selecione um MDFe para prosseguir! ").withType(ui::mtWarning);
        user.expectMessage("Atenção! Informe o motivo da Contingência para prosseguir! ").withType(ui::mtWarning);
        gui::click(*e.btnEnvia);
        user.verify();
        // In normal mode the reason is not asked; a resolve takes manifests in processing only.
        e.comboModo->SetItemIndex(0);
        gui::click(*e.b_SelecionarTodos);
        user.expectMessage("Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o botão enviar caso "
                           "tenha MDFe em Digitação.")
            .withType(ui::mtWarning);
        gui::click(*e.btnResolve);
    });
    EXPECT_EQ(pedidos("/ManagerAPIWeb/mdfe/envia") + pedidos("/ManagerAPIWeb/mdfe/resolve"), 0);
    EXPECT_EQ(mdfeRow(701, "SITUACAO_MDFE, FORMA_EMISSAO"), (QVariantList{"D", 1}));
}

// A manifest without its key stops the batch before any manifest leaves typing.
TEST_F(MDFeEnvio, MissingKeyLeavesTheBatchInTyping)
{
    exec("UPDATE NORIX_FIS.MDFE SET CHAVE_ACESSO = NULL WHERE ID_MDFE = 702");
    session_->commit();
    listaMDFe({701, 702});
    abreMDFe([&](TF_eDoc& e) {
        gui::click(*e.btnEnvia);
        log = e.RichProgresso->Lines()->Text();
    });
    EXPECT_TRUE(log.contains("Atenção! A Chave de acesso não foi gerada corretamente!")) << log.toStdString();
    EXPECT_EQ(situacao(701), "D");
    EXPECT_EQ(situacao(702), "D");
    EXPECT_EQ(pedidos("/ManagerAPIWeb/mdfe/envia"), 0);
}

// A key holding "999" is read as a key; an answer in the 999 form (contingency) keeps its
// manifests in processing with when and why they went in contingency.
TEST_F(MDFeEnvio, TheStatusFieldTellsTheContingencyForm)
{
    mdfe(799, 999, 399);
    session_->commit();
    ASSERT_TRUE(chaveMDFe(999).contains("999"));
    listaMDFe({799});
    abreMDFe([](TF_eDoc& e) { gui::click(*e.btnEnvia); });
    EXPECT_EQ(situacao(799), "A");

    peer.setModoMDFe("CONTINGENCIA");
    listaMDFe({701, 702});
    abreMDFe([&](TF_eDoc& e) {
        emContingencia(e);
        gui::click(*e.btnEnvia);
        log = e.RichProgresso->Lines()->Text();
    });
    for (int id : {701, 702}) {
        const QVariantList r = mdfeRow(id, "SITUACAO_MDFE, FORMA_EMISSAO, NVL2(CONTINGENCIA_DATA, 1, 0), "
                                           "CONTINGENCIA_JUSTIFICATIVA, ARQUIVO_MDFE");
        EXPECT_EQ(r, (QVariantList{"P", 2, 1, "Sefaz fora do ar", QVariant()})) << id;
    }
    EXPECT_TRUE(log.contains("MDFe: 41 : Resultado: MDFe emitido em Contingência")) << log.toStdString();
    EXPECT_TRUE(peer.arquivosRecebidos().last().contains("tpEmis_15=2"));
}

// Each situation the manager reports, written into the row; what the XML fetch brings is kept
// only when it is an XML.
TEST_F(MDFeEnvio, EachSituationReachesTheRow)
{
    const QString chave = chaveMDFe(41);
    struct Caso {
        const char* situacao;
        int resolve;
        const char* esperado;
        const char* colunas;
        QVariantList valores;
    };
    const QList<Caso> casos = {
        {"A", 0, "A", "NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')",
         {"941260000044444", "15/12/2026 16:10:00"}},
        {"E", 0, "E", "NUMERO_PROTOCOLO_ENCERRAMENTO, TO_CHAR(DATA_ENCERRAMENTO, 'DD/MM/YYYY'), USUARIO_ENCERRAMENTO",
         {"941260000066666", "17/12/2026", "NORIX_DEMO"}},
        {"C", 0, "C", "INSTR(XML_CANCELAMENTO, '</procCancMDFe>') + 14 - LENGTH(XML_CANCELAMENTO), "
                      "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY'), USUARIO_CANCELAMENTO",
         {0, "16/12/2026", "NORIX_DEMO"}},
        {"G", 0, "G", "FORMA_EMISSAO", {2}},
        {"P", 0, "P", "USUARIO_TRANSMISSAO", {"NORIX_DEMO"}},
        {"D", 0, "A", "FORMA_EMISSAO", {2}},   // typing only on a resolve
        {"D", 1, "D", "FORMA_EMISSAO", {1}},
        {"ENVIADA", 1, "A", "FORMA_EMISSAO", {2}},
    };
    listaMDFe({701});
    abreMDFe([&](TF_eDoc& e) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.situacao) + std::to_string(c.resolve));
            exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'A', FORMA_EMISSAO = 2, ARQUIVO_MDFE = 'anterior' "
                 "WHERE ID_MDFE = 701");
            session_->commit();
            const int descartes = peer.chavesDescartadas().size();
            edoc::TRetornoManager r;
            r.id_documento = 701;
            r.chaveAcesso = chave;
            r.situacao = QString::fromUtf8(c.situacao);
            r.protocolo = "941260000044444";
            r.dataAutorizacao = "15/12/2026 16:10:00";
            r.dataEncerramento = "17/12/2026 08:00:00";
            r.protocoloEncerramento = "941260000066666";
            peer.setDocumento(chave, linha(chave, "CANCELADA", "Cancelamento homologado", "135"));
            e.mdfe().processarSituacaoMDFe(r, c.resolve);
            EXPECT_EQ(situacao(701), QString::fromUtf8(c.esperado));
            EXPECT_EQ(mdfeRow(701, QString::fromUtf8(c.colunas)), c.valores);
            EXPECT_EQ(peer.chavesDescartadas().size() - descartes, c.situacao == QLatin1String("D") && c.resolve ? 1 : 0);
            // The manager has no XML for a cancelled manifest: the stored one stays.
            EXPECT_EQ(mdfeRow(701, "ARQUIVO_MDFE").value(0).toString(), "anterior");
            EXPECT_FALSE(session_->packageState(QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE")).toBool());
        }
        // An authorised manifest's XML replaces what the row held.
        peer.setDocumento(chave, linha(chave, "AUTORIZADA", "Autorizado o uso do MDF-e"));
        edoc::TRetornoManager r;
        r.id_documento = 701;
        r.chaveAcesso = chave;
        e.mdfe().gravarXMLMDFe(r);
        EXPECT_TRUE(mdfeRow(701, "ARQUIVO_MDFE").value(0).toString().contains("MDFe" + chave));

        // A cancellation whose date the database cannot read is not written, and the replication
        // mode is off again.
        exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 701");
        session_->commit();
        QStringList malformada = linha(chave, "CANCELADA", "Cancelamento homologado", "135");
        malformada[7] = "32/13/2026 99:00:00";
        peer.setDocumento(chave, malformada);
        try {
            e.mdfe().setarSituacaoMDFeCancelado(701, chave);
            ADD_FAILURE() << "written with a date that does not exist";
        } catch (const core::Exception& ex) {
            EXPECT_TRUE(ex.message().startsWith("Problemas ao setar a MDFe Cancelado\r")) << ex.message().toStdString();
        }
        EXPECT_FALSE(session_->packageState(QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE")).toBool());
    });
    EXPECT_EQ(situacao(701), "A");
}

// Resolve: the manager's own situation first; only a manifest it still holds as unfinished is
// resolved there. A manager that answers it cannot puts the manifest back in typing (discarded
// unless the manager no longer knows it); no answer at all leaves it in processing.
TEST_F(MDFeEnvio, ResolveByWhatTheManagerSays)
{
    const QString chave = chaveMDFe(41);
    struct Caso {
        const char* nome;
        QStringList situacaoNoManager;
        std::function<void()> prepara;
        const char* esperado;
        bool resolve;   // asked of the manager
        int descartes;
    };
    const QList<Caso> casos = {
        {"authorised there", linha(chave, "AUTORIZADA", "Autorizado o uso do MDF-e"), [] {}, "A", false, 0},
        {"resolved there", linha(chave, "REGISTRADA", "Em processamento"), [&] {}, "P", true, 0},
        {"rejected there", linha(chave, "REJEITADA", "Rejeição: falha no schema"), [] {}, "D", false, 1},
        {"unknown there", linha(chave, "ENVIADA", ""),
         [&] { peer.setFalhaResolve(chave, "MDF-e não encontrado", "EspdManMDFeHandleNotFoundException"); }, "D", true, 0},
        {"refused there", linha(chave, "ENVIADA", ""),
         [&] { peer.setFalhaResolve(chave, "Documento em uso", "EManagerResolve"); }, "D", true, 1},
        {"no answer", linha(chave, "ENVIADA", ""),
         [&] {
             support::PeerAnswer semResposta;
             semResposta.hangUp = true;
             peer.http().answer("/ManagerAPIWeb/mdfe/resolve", semResposta);
         },
         "P", true, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'P', FORMA_EMISSAO = 1");
        session_->commit();
        peer.setDocumento(chave, c.situacaoNoManager);
        c.prepara();
        listaMDFe({701});
        const int resolves = pedidos("/ManagerAPIWeb/mdfe/resolve");
        const int descartes = peer.chavesDescartadas().size();
        abreMDFe([&](TF_eDoc& e) {
            e.Manager.http().setTimeoutMs(2000);
            gui::click(*e.btnResolve);
            log = e.RichProgresso->Lines()->Text();
        });
        EXPECT_EQ(situacao(701), QString::fromUtf8(c.esperado)) << log.toStdString();
        // (A connection dropped unanswered may be tried again by the client.)
        EXPECT_EQ(pedidos("/ManagerAPIWeb/mdfe/resolve") > resolves, c.resolve);
        EXPECT_EQ(peer.chavesDescartadas().size() - descartes, c.descartes) << log.toStdString();
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.LOG_NORIX WHERE OBSERVACAO LIKE 'Resolve MDFE - 41 - %'"),
              (QList<QVariantList>{{3}}));

    // In contingency nothing is asked of the manager.
    exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'P'");
    session_->commit();
    listaMDFe({701});
    user.expectMessage("Atenção! Somente é possível utilizar o Resolve no modo Normal!").withType(ui::mtWarning);
    abreMDFe([&](TF_eDoc& e) {
        const int abertura = peer.http().requestCount();
        emContingencia(e);
        gui::click(*e.btnResolve);
        EXPECT_EQ(peer.http().requestCount(), abertura);
    });
    EXPECT_EQ(situacao(701), "P");
}

// An answer is read by the rules of the tab shown: beside a load's tab the MDF-e tab does not make a
// note's answer lose its XML.
TEST_F(MDFeEnvio, AnswersReadByTheTabShown)
{
    ui::Application->CreateForm(F_eDoc);
    TF_eDoc& e = *F_eDoc;
    e.Manager.configura({"127.0.0.1", QString::number(peer.port()), "grupo", "usuario", senha, "|", "12345678000195"});
    for (ui::TTabSheet* t : {e.TabSheetNFe, e.TabSheetDFe, e.TabSheetOrdemCompra, e.TabSheetCTe, e.TabSheetViagem,
                             e.TabSheetNFSe})
        t->SetTabVisible(false);
    e.TabSheetRomaneio->SetTabVisible(true);
    e.TabSheetMDFe->SetTabVisible(true);
    const QString xml = "<?xml version=\"1.0\"?><nfeProc versao=\"4.00\"><NFe/></nfeProc>";
    e.PageControl1->SetActivePage(e.TabSheetRomaneio);
    const edoc::TRetornoManager nota = e.lerRetornoManager(
        "141|" + edoctest::kChave + "|100|Autorizado o uso|AUTORIZADA|0||||501|1||<![CDATA[" + xml + "]]>", 9001);
    EXPECT_EQ(nota.xmlDestinatario, xml);
    e.PageControl1->SetActivePage(e.TabSheetMDFe);
    const edoc::TRetornoManager manifesto = e.lerRetornoManager(
        linha(chaveMDFe(41), "ENCERRADA", "Encerramento homologado").join(u'|'), 701);
    EXPECT_EQ(manifesto.situacao, "E");
    EXPECT_EQ(manifesto.dataEncerramento, "17/12/2026 08:00:00");
    EXPECT_EQ(manifesto.protocoloEncerramento, "941260000066666");
    core::FreeAndNil(F_eDoc);
}

// The service's status read into the labels and the mode combo; the mode changed at the manager.
TEST_F(MDFeEnvio, StatusAndModeOfTheService)
{
    listaMDFe({701});
    abreMDFe([&](TF_eDoc& e) {
        ASSERT_EQ(e.comboModo->Items()->Count(), 2);
        EXPECT_EQ(e.comboModo->Items()->Strings(1), "Contingência");
        gui::click(*e.btnAtualizaStatus);
        EXPECT_EQ(e.lblAmbiente->Caption(), "Homologação");
        EXPECT_EQ(e.lblSefaz->Caption(), "Serviço em Operação");
        EXPECT_EQ(e.comboModo->ItemIndex(), 0);
        EXPECT_FALSE(e.GroupBoxMotivoContingencia->Visible());
        EXPECT_FALSE(e.btnAtualizaStatus->Enabled());   // until the timer

        // Chosen in the combo (the company does not permit FS-DA, which the MDF-e list lacks).
        user.expectMessage("Deseja realmente mudar o Modo de Transmissão?").answer(ui::mrYes);
        user.expectMessage("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.")
            .withType(ui::mtInformation);
        e.comboModo->PickFromList(1);
        user.verify();
        EXPECT_TRUE(e.GroupBoxMotivoContingencia->Visible());
        EXPECT_EQ(peer.modoMDFe(), "CONTINGENCIA");
        EXPECT_TRUE(e.RichProgresso->Lines()->Text().contains("Modo alterado para CONTINGENCIA"));

        e.btnAtualizaStatus->SetEnabled(true);
        gui::click(*e.btnAtualizaStatus);
        EXPECT_EQ(e.comboModo->ItemIndex(), 1);

        // A mode the manager refuses: the error, then the real mode again.
        user.expectMessageContaining("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
            .withType(ui::mtError);
        e.btnAtualizaStatus->SetEnabled(true);
        e.mdfe().alterarModoMDFe("SVCAN");
        EXPECT_EQ(e.comboModo->ItemIndex(), 1);
        EXPECT_EQ(peer.modoMDFe(), "CONTINGENCIA");
    });
}

} // namespace
