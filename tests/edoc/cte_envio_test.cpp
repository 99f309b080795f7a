// Sending CT-e from the manager window against the local manager peer: the batch of layouts
// before 4.00 and the single sends of 4.00, what each answer leaves in NORIX_FIS.CTE, the resolve
// of those left in processing, and the service status and emission mode of CT-e.
#include "edoc/cte/GerenciadorCTe.h"
#include "tests/edoc/cte_fixture.h"

namespace {

using ctetest::chaveCTe;

class CTeEnvio : public ctetest::CTeWindow {
protected:
    // A status line of the manager for a CT-e, in the order the window reads it.
    static QStringList linha(const QString& chave, const QString& situacao, const QString& motivo,
                             const QString& status = QStringLiteral("100"))
    {
        return {"351260000077777", chave, status, motivo, situacao, "0", "", "16/12/2026 10:20:30", "15/12/2026 16:10:00",
                QString::number(chave.mid(25, 9).toInt()), "1", "351260000088888"};
    }

    // A CT-e that fails its checks: CST 20 without its reduction.
    void semReducao(int id)
    {
        exec("UPDATE NORIX_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 0 WHERE ID_CTE = :1", {id});
        session_->commit();
    }

    void abreCTe(const std::function<void(TF_eDoc&)>& acao)
    {
        abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
            e.Manager.http().setTimeoutMs(2000);
            acao(e);
            log = e.RichProgresso->Lines()->Text();
        });
    }

    QList<support::PeerRequest> pedidos(const QByteArray& caminho)
    {
        QList<support::PeerRequest> r;
        for (const support::PeerRequest& req : peer.http().requests())
            if (req.target.startsWith(caminho))
                r << req;
        return r;
    }

    QString log;
};

// Layout 3.00: one batch of the CT-e that pass their checks; the one that fails is not in it and
// is left as it was; each sent CT-e authorised with its protocol, XML and tag text.
TEST_F(CTeEnvio, BatchSendsOnlyTheValidCTe)
{
    cte(811, 31, "3.00");
    cte(812, 32, "3.00");
    cte(813, 33, "3.00");
    semReducao(813);
    abreCTe([&](TF_eDoc& e) {
        gui::click(*e.btnEnvia);
        gui::savePicture(e, picturePath("edoc_cte_envio.png"));
    });
    const QStringList arquivos = peer.arquivosRecebidos();
    ASSERT_EQ(arquivos.size(), 1) << log.toStdString();
    EXPECT_TRUE(arquivos[0].startsWith("incluirenviCTe\r\nidLote=1\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\n"
                                       "incluirCTe\r\n"))
        << arquivos[0].left(200).toStdString();
    EXPECT_TRUE(arquivos[0].contains("id_3=CTe" + chaveCTe(31)));
    EXPECT_TRUE(arquivos[0].contains("id_3=CTe" + chaveCTe(32)));
    EXPECT_FALSE(arquivos[0].contains(chaveCTe(33)));
    EXPECT_EQ(arquivos[0].count("emaildestinatario=fiscal@santarita.com.br"), 2);
    const QList<support::PeerRequest> consultas = pedidos("/ManagerAPIWeb/cte/consulta");
    ASSERT_FALSE(consultas.isEmpty());
    EXPECT_TRUE(consultas.last().queryFields().contains({"Filtro", "lote=1"}));

    for (int id : {811, 812}) {
        SCOPED_TRACE(id);
        const QVariantList r = cteRow(id, "SITUACAO, NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY'), "
                                          "USUARIO_TRANSMISSAO, ARQUIVO_CTE, ARQUIVO_TX2, FORMA_EMISSAO");
        EXPECT_EQ(r.value(0).toString(), "A");
        EXPECT_EQ(r.value(1).toString(), "351260000044444");
        EXPECT_EQ(r.value(2).toString(), QDate::currentDate().toString("dd/MM/yyyy"));
        EXPECT_FALSE(r.value(3).toString().isEmpty());
        EXPECT_TRUE(r.value(4).toString().contains("<cteProc")) << r.value(4).toString().toStdString();
        EXPECT_TRUE(r.value(5).toString().startsWith("incluirCTe\r\nversao_2=3.00"));
        EXPECT_EQ(r.value(6).toInt(), 1);
    }
    EXPECT_EQ(cteRow(813, "SITUACAO, USUARIO_TRANSMISSAO, ARQUIVO_TX2"), (QVariantList{"D", QVariant(), QVariant()}));
    EXPECT_TRUE(log.contains("ERRO TAG CTe 33.O campo Alíquota Redução ICMS deverá ser preenchido.")) << log.toStdString();
    EXPECT_TRUE(log.contains("CTe 31 adicionado ao lote."));
    EXPECT_FALSE(log.contains("CTe 33 adicionado ao lote."));
    EXPECT_TRUE(log.contains("CTe: 31 : Resultado: 100  Autorizado o uso do CT-e"));
}

TEST_F(CTeEnvio, BatchWithoutAValidCTePostsNothing)
{
    cte(813, 33, "3.00");
    semReducao(813);
    abreCTe([](TF_eDoc& e) { gui::click(*e.btnEnvia); });
    EXPECT_TRUE(pedidos("/ManagerAPIWeb/cte/envia").isEmpty());
    EXPECT_EQ(cteRow(813, "SITUACAO, USUARIO_TRANSMISSAO"), (QVariantList{"D", QVariant()}));
    EXPECT_TRUE(log.contains("Nenhum CTe foi adicionado ao lote: nada foi enviado à SEFAZ.")) << log.toStdString();
}

// Each situation the batch's answer gives, in the row; an XML the manager cannot give keeps the
// stored one; the replication mode is off again after the denial.
TEST_F(CTeEnvio, EachAnswerOfTheBatch)
{
    cte(811, 31, "3.00");
    cte(812, 32, "3.00");
    cte(813, 33, "3.00");
    cte(814, 34, "3.00");
    exec("UPDATE NORIX_FIS.CTE SET ARQUIVO_CTE = '<cteProc>guardado</cteProc>' WHERE ID_CTE = 813");
    session_->commit();
    peer.setDocumento(chaveCTe(31), linha(chaveCTe(31), "DENEGADA", "Uso Denegado", "110"));
    peer.setDocumento(chaveCTe(32), linha(chaveCTe(32), "CANCELADA", "Cancelamento homologado", "101"));
    peer.setDocumento(chaveCTe(33), linha(chaveCTe(33), "AUTORIZADA", "Autorizado o uso do CT-e"));
    peer.setDocumento(chaveCTe(34), linha(chaveCTe(34), "ENVIADA", "Lote em processamento", "105"));
    abreCTe([](TF_eDoc& e) { gui::click(*e.btnEnvia); });
    EXPECT_EQ(cteRow(811, "SITUACAO, NVL2(DATA_CANCELAMENTO, 1, 0)"), (QVariantList{"G", 1})) << log.toStdString();
    EXPECT_EQ(cteRow(812, "SITUACAO")[0], "C");
    EXPECT_EQ(cteRow(813, "SITUACAO, NUMERO_PROTOCOLO, ARQUIVO_CTE"),
              (QVariantList{"A", "351260000077777", "<cteProc>guardado</cteProc>"}));
    EXPECT_EQ(cteRow(814, "SITUACAO")[0], "P");
    EXPECT_FALSE(session_->packageState(QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE")).toBool());
    EXPECT_TRUE(log.contains("CTe: 31 : Resultado: 110  Uso Denegado")) << log.toStdString();
    EXPECT_TRUE(log.contains("CTe: 32 : Resultado: Cancelamento homologado"));
}

// Layout 4.00: each valid CT-e posted alone, in the grid's order, and queried by its key; one not
// yet authorised stays in processing until the resolve finds it authorised.
TEST_F(CTeEnvio, SingleSendsOnLayout400)
{
    versaoEmpresa("4.00");
    cte(821, 41, "4.00");
    cte(822, 42, "4.00");
    cte(823, 43, "4.00");
    semReducao(823);
    peer.setDocumento(chaveCTe(42), linha(chaveCTe(42), "ENVIADA", "Lote em processamento", "105"));
    abreCTe([](TF_eDoc& e) { gui::click(*e.btnEnvia); });
    const QStringList arquivos = peer.arquivosRecebidos();
    ASSERT_EQ(arquivos.size(), 2) << log.toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(arquivos[i].startsWith("Formato=tx2\r\nincluirCTe\r\nversao_2=4.00\r\n"));
        EXPECT_FALSE(arquivos[i].contains("incluirenviCTe"));
        EXPECT_EQ(arquivos[i].count("incluirCTe"), 1);
        EXPECT_TRUE(arquivos[i].contains("id_3=CTe" + chaveCTe(41 + i)));
    }
    EXPECT_EQ(cteRow(821, "SITUACAO")[0], "A");
    EXPECT_EQ(cteRow(822, "SITUACAO")[0], "P");
    EXPECT_EQ(cteRow(823, "SITUACAO")[0], "D");
    EXPECT_TRUE(log.contains("CTe 41 enviado a SEFAZ.\nCTe 41 aguardando retorno da SEFAZ")) << log.toStdString();

    peer.setDocumentoAposResolve(chaveCTe(42), linha(chaveCTe(42), "AUTORIZADA", "Autorizado o uso do CT-e"));
    abreCTe([](TF_eDoc& e) {
        gui::click(*e.b_DesmarcarTodos);
        e.Q_Cte->Locate("ID_CTE", 822);
        e.Q_Cte->Edit();
        e.Q_Cte->FieldByName("SEL")->SetValue(1);
        e.Q_Cte->Post();
        gui::click(*e.btnResolve);
    });
    EXPECT_EQ(cteRow(822, "SITUACAO, NUMERO_PROTOCOLO"), (QVariantList{"A", "351260000077777"})) << log.toStdString();
    EXPECT_TRUE(log.contains("Resolvendo CTe..."));
}

// What the resolve leaves for each answer: the manager's refusal sends the CT-e back to typing
// (discarded unless the manager no longer knows it); no answer at all leaves it in processing.
TEST_F(CTeEnvio, ResolveByAnswer)
{
    cte(811, 31, "3.00");
    const QString chave = chaveCTe(31);
    struct Caso {
        const char* nome;
        QStringList noManager;
        std::function<void()> prepara;
        const char* esperado;
        bool resolve;
        int descartes;
    };
    const QList<Caso> casos = {
        {"autorizado lá", linha(chave, "AUTORIZADA", "Autorizado o uso do CT-e"), [] {}, "A", false, 0},
        {"resolvido lá", linha(chave, "ENVIADA", ""),
         [&] { peer.setDocumentoAposResolve(chave, linha(chave, "AUTORIZADA", "Autorizado o uso do CT-e")); }, "A", true, 0},
        {"rejeitado lá", linha(chave, "REJEITADA", "Rejeição: falha no schema", "215"), [] {}, "D", false, 1},
        {"desconhecido lá", linha(chave, "ENVIADA", ""),
         [&] { peer.setFalhaResolve(chave, "CT-e não encontrado", "EspdManCTeHandleNotFoundException"); }, "D", true, 0},
        {"recusado lá", linha(chave, "ENVIADA", ""), [&] { peer.setFalhaResolve(chave, "Documento em uso"); }, "D", true, 1},
        {"descarte de quem não está lá", linha(chave, "ENVIADA", ""),
         [&] {
             peer.setFalhaResolve(chave, "Documento em uso");
             peer.setFalhaDescarte(chave, "CT-e não foi encontrado no Manager");
         },
         "D", true, 0},
        {"sem resposta", linha(chave, "ENVIADA", ""),
         [&] {
             support::PeerAnswer semResposta;
             semResposta.hangUp = true;
             peer.http().answer("/ManagerAPIWeb/cte/resolve", semResposta);
         },
         "P", true, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'P', FORMA_EMISSAO = 7 WHERE ID_CTE = 811");
        session_->commit();
        peer.setDocumento(chave, c.noManager);
        c.prepara();
        const int resolves = pedidos("/ManagerAPIWeb/cte/resolve").size();
        const int descartes = peer.chavesDescartadas().size();
        abreCTe([](TF_eDoc& e) { gui::click(*e.btnResolve); });
        EXPECT_EQ(cteRow(811, "SITUACAO")[0].toString(), QString::fromUtf8(c.esperado)) << log.toStdString();
        EXPECT_EQ(pedidos("/ManagerAPIWeb/cte/resolve").size() > resolves, c.resolve);
        EXPECT_EQ(peer.chavesDescartadas().size() - descartes, c.descartes) << log.toStdString();
        // Typing again means the normal emission; processing keeps what it was sent with.
        EXPECT_EQ(cteRow(811, "FORMA_EMISSAO")[0].toInt(), QString(c.esperado) == u"D" ? 1 : 7);
        EXPECT_FALSE(log.contains("Problemas ao descartar")) << log.toStdString();
    }
}

// A refused connection on the send: the CT-e stay in processing for the resolve, the failure in red.
TEST_F(CTeEnvio, NoAnswerToTheBatchLeavesItInProcessing)
{
    cte(811, 31, "3.00");
    support::PeerAnswer semResposta;
    semResposta.hangUp = true;
    peer.http().answer("/ManagerAPIWeb/cte/envia", semResposta);
    abreCTe([](TF_eDoc& e) { gui::click(*e.btnEnvia); });
    EXPECT_EQ(cteRow(811, "SITUACAO")[0], "P") << log.toStdString();
    EXPECT_FALSE(log.contains("Resultado"));
}

TEST_F(CTeEnvio, StatusAndEmissionMode)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 1 WHERE CODIGO_EMPRESA = 1");
    session_->commit();
    cte(811, 31, "3.00");
    abreCTe([&](TF_eDoc& e) {
        ASSERT_EQ(e.comboModo->Items()->Text(), "Normal\nFS-DA\nSVC-RS\nSVC-SP\n");
        e.btnAtualizaStatus->SetEnabled(true);
        gui::click(*e.btnAtualizaStatus);
        EXPECT_EQ(e.lblAmbiente->Caption(), "Homologação");
        EXPECT_EQ(e.lblScan->Caption(), "107 Serviço SCAN em Operação");
        EXPECT_EQ(e.lblSefaz->Caption(), "107 Serviço em Operação");
        EXPECT_EQ(e.comboModo->ItemIndex(), 0);

        // FS-DA asks the manager for FSDA and for the reason.
        user.expectMessage("Deseja realmente mudar o Modo de Transmissão?").answer(ui::mrYes);
        user.expectMessage("Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência.")
            .withType(ui::mtInformation);
        e.comboModo->PickFromList(1);
        user.verify();
        EXPECT_EQ(peer.modoCTe(), "FSDA");
        EXPECT_TRUE(e.GroupBoxMotivoContingencia->Visible());
        // ... which the send then wants, and the resolve refuses any mode but Normal.
        e.ComboBoxMotivoContingencia->SetItemIndex(-1);
        user.expectMessage("Atenção! Informe o motivo da Contingência para prosseguir! ").withType(ui::mtWarning);
        gui::click(*e.btnEnvia);
        user.expectMessage("Atenção! Somente é possível utilizar o Resolve no modo Normal!").withType(ui::mtWarning);
        gui::click(*e.btnResolve);
        user.verify();

        user.expectMessage("Deseja realmente mudar o Modo de Transmissão?").answer(ui::mrYes);
        user.expectMessage("Modo de Emissão alterado com sucesso para SVC-RS").withType(ui::mtInformation);
        e.comboModo->PickFromList(2);
        user.verify();
        EXPECT_EQ(peer.modoCTe(), "SVCRS");
        EXPECT_FALSE(e.GroupBoxMotivoContingencia->Visible());
    });
    EXPECT_EQ(cteRow(811, "SITUACAO")[0], "D");
    const QList<support::PeerRequest> modos = pedidos("/ManagerAPIWeb/cte/modo");
    QStringList pedidosModo;
    for (const support::PeerRequest& r : modos)
        for (const auto& [n, v] : r.queryFields())
            if (n == u"Modo")
                pedidosModo << v;
    EXPECT_EQ(pedidosModo, (QStringList{"FSDA", "SVCRS"}));
}

} // namespace
