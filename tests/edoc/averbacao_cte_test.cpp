// The insurance endorsement from the manager window against the local insurer peer: the "Averbar
// Seguro" buttons, what each answer leaves in the CT-e's insurance, its trip orders' insurance and
// the endorsements of the MDF-e that carry it, the cancellation (also after a CT-e is cancelled) and
// the retry of pending cancellations.
#include "bindings/Bindings.h"
#include "edoc/cte/GerenciadorCTe.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "tests/edoc/cte_fixture.h"
#include "tests/support/net/SeguradoraPeer.h"

#include <QFile>

using support::SeguradoraPeer;

namespace {

class AverbacaoCTe : public ctetest::CTeWindow {
protected:
    void SetUp() override
    {
        CTeWindow::SetUp();
        bindings::RegisterAll();   // as the plug-in's load does
        qputenv("NORIX_AVERBACAO_URL", insurer.url().toString().toUtf8());
        qputenv("NORIX_AVERBACAO_CA", QFile::encodeName(SeguradoraPeer::arquivoCA()));
        exec("INSERT INTO NORIX_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE, CODIGO_ATM, USUARIO_WEB_SERVICE, "
             "SENHA_WEB_SERVICE, BO_ENVIAR_AVERBACAO_PENDENTE, NUMERO_DIA_ENVIO) "
             "VALUES (1, 'Seguradora Paraná', 1, 'ATM-77', 'transportes', 'segredo', 1, 30)");
        exec("INSERT INTO NORIX_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE) VALUES (2, 'Seguro de balcão', 0)");
        for (int n : {961, 962}) {
            autorizado(n);
            seguro(n * 10 + 1, n, 1);
        }
        // CT-e 961 carries trip order 71, insured by the CT-e's insurer and by another one; MDF-e 81
        // carries it, with two insurance rows.
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (71, 7)");
        exec("UPDATE NORIX_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 71, ID_CTE_VIAGEM = 7 WHERE ID_CTE = 961");
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO_SEGURO (ID_CTE_VIAGEM_PEDIDO_SEGURO, ID_CTE_VIAGEM_PEDIDO, ID_SEGURADORA) "
             "VALUES (711, 71, 1)");
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO_SEGURO (ID_CTE_VIAGEM_PEDIDO_SEGURO, ID_CTE_VIAGEM_PEDIDO, ID_SEGURADORA) "
             "VALUES (712, 71, 2)");
        exec("INSERT INTO NORIX_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, ID_CTE) VALUES (811, 81, 961)");
        exec("INSERT INTO NORIX_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL_SEGURO) VALUES (812, 81, 1)");
        exec("INSERT INTO NORIX_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL_SEGURO) VALUES (813, 81, 1)");
        session_->commit();
    }
    void TearDown() override
    {
        qunsetenv("NORIX_AVERBACAO_URL");
        qunsetenv("NORIX_AVERBACAO_CA");
        CTeWindow::TearDown();
    }
    void autorizado(int n)
    {
        cte(n, n, QStringLiteral("3.00"));
        exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'A', ARQUIVO_CTE = :1, XML_CANCELAMENTO = :2 WHERE ID_CTE = :3",
             {QStringLiteral("<cteProc><CTe><infCte><ide><nCT>%1</nCT></ide></infCte></CTe></cteProc>").arg(n),
              QStringLiteral("<procEventoCTe><nCT>%1</nCT>cancelamento</procEventoCTe>").arg(n), n});
        session_->commit();
    }
    void seguro(int id, int id_cte, int seguradora)
    {
        exec("INSERT INTO NORIX_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL_SEGURO, ID_SEGURADORA) "
             "VALUES (:1, :2, 4, :3)", {id, id_cte, seguradora});
        session_->commit();
    }
    // CT-e `n` endorsed before under `protocolo`, its MDF-e endorsement stored, then cancelled.
    void averbadoECancelado(int n, const QString& protocolo)
    {
        exec("UPDATE NORIX_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'A', NUMERO_AVERBACAO = :1, "
             "XML_RETORNO_AVERBACAO = '<Resposta><AVERBADO/></Resposta>' WHERE ID_CTE = :2", {protocolo, n});
        exec("INSERT INTO NORIX_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO) "
             "VALUES (900, 812, :1)", {protocolo});
        exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'C' WHERE ID_CTE = :1", {n});
        session_->commit();
    }
    static void todosEAverba(TF_eDoc& e)
    {
        gui::click(*e.b_SelecionarTodos);
        gui::click(*e.btnAverbarSeguroCTe);
    }
    // Ticks only CT-e `id` of the CT-e tab (or of the trip tab).
    void apenas(TF_eDoc& e, int id, bool viagem = false)
    {
        db::TQuery* lista = viagem ? e.Q_Viagem : e.Q_Cte;
        gui::click(*e.b_DesmarcarTodos);
        ASSERT_TRUE(lista->Locate("ID_CTE", id));
        lista->Edit();
        lista->FieldByName("SEL")->SetValue(1);
        lista->Post();
    }
    // Opens the manager on the company's CT-e; `acao` acts as the user.
    void abreCTe(const std::function<void(TF_eDoc&)>& acao)
    {
        abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
            e.Manager.http().setTimeoutMs(2000);
            acao(e);
            log = e.RichProgresso->Lines()->Text();
        });
    }
    QVariantList seguroDe(int id_cte)
    {
        return rows(QStringLiteral("SELECT SITUACAO_AVERBACAO, NUMERO_AVERBACAO, ORIGEM_AVERBACAO, "
                                   "TO_CHAR(DATA_AVERBACAO, 'DD/MM/YYYY HH24:MI:SS'), NVL2(USUARIO_AVERBACAO, 1, 0), "
                                   "NVL(INSTR(XML_RETORNO_AVERBACAO, '<Resposta>'), 0), "
                                   "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS'), NVL2(USUARIO_CANCELAMENTO, 1, 0), "
                                   "NVL(INSTR(XML_RETORNO_CANCELAMENTO, '<Resposta>'), 0) "
                                   "FROM NORIX_FIS.CTE_SEGURO WHERE ID_CTE = %1").arg(id_cte)).value(0);
    }
    QList<QVariantList> averbacoesMDFe()
    {
        return rows("SELECT ID_MDFE_SEGURO, NUMERO_AVERBACAO FROM NORIX_FIS.MDFE_SEGURO_AVERBACAO ORDER BY 1, 2");
    }

    SeguradoraPeer insurer;
    QString log;
};

const QString kData = QStringLiteral("19/12/2026 10:15:30");

// Endorsed and test answers from the CT-e tab: the CT-e's insurance, its trip order's insurance with
// the same insurer and the first insurance of its manifest get the protocol; a second endorsement
// with the same protocol adds no second manifest row.
TEST_F(AverbacaoCTe, EndorsedFromTheCTeTabWithTheProtocolStoredEverywhere)
{
    insurer.responder(SeguradoraPeer::Resposta::Averbado, "AVB-961");
    insurer.responder(SeguradoraPeer::Resposta::Teste, "TST-962");
    abreCTe([](TF_eDoc& e) { todosEAverba(e); });
    EXPECT_EQ(seguroDe(961), (QVariantList{"A", "AVB-961", "A", kData, 1, 1, QVariant(), 0, 0}));
    EXPECT_EQ(seguroDe(962), (QVariantList{"A", "TST-962", "A", kData, 1, 1, QVariant(), 0, 0}));
    EXPECT_EQ(rows("SELECT ID_CTE_VIAGEM_PEDIDO_SEGURO, NUMERO_AVERBACAO FROM NORIX_FIS.CTE_VIAGEM_PEDIDO_SEGURO ORDER BY 1"),
              (QList<QVariantList>{{711, "AVB-961"}, {712, QVariant()}}));
    EXPECT_EQ(averbacoesMDFe(), (QList<QVariantList>{{812, "AVB-961"}}));
    EXPECT_TRUE(log.startsWith("Iniciando processo de Averbação Seguro CTe...\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Averbação Seguro. CTe 961 Averbado com Sucesso! Protocolo Averbação: AVB-961"));
    EXPECT_TRUE(log.contains("Averbação Seguro. CTe 962 Averbado com Sucesso! Protocolo Averbação: TST-962"));
    const auto chamadas = insurer.chamadas();
    ASSERT_EQ(chamadas.size(), 2);
    EXPECT_EQ(chamadas[0].problema, QString());
    EXPECT_TRUE(chamadas[0].xml.contains("<nCT>961</nCT>"));

    // Again from the trip tab, the insurer saying it is endorsed already (001) with the same protocol.
    exec("UPDATE NORIX_FIS.CTE SET ID_CTE_VIAGEM = 7 WHERE ID_CTE = 962");
    session_->commit();
    insurer.responder(SeguradoraPeer::Resposta::JaAverbado, "AVB-961");
    abreCom([](TF_eDoc& e) { e.gerenciarViagem(); }, [&](TF_eDoc& e) {
        apenas(e, 961, true);
        gui::click(*e.btnAverbarSeguroViagem);
        log = e.RichProgresso->Lines()->Text();
    });
    EXPECT_EQ(insurer.chamadas().size(), 3);
    EXPECT_EQ(averbacoesMDFe(), (QList<QVariantList>{{812, "AVB-961"}}));
    EXPECT_TRUE(log.contains("CTe 961 Averbado com Sucesso! Protocolo Averbação: AVB-961")) << log.toStdString();
}

// An insurer's error leaves the insurance pending and the run goes on; a fault ends the run there.
TEST_F(AverbacaoCTe, ErrorsLeaveTheInsurancePendingAndAFaultEndsTheRun)
{
    insurer.responder(SeguradoraPeer::Resposta::Erro);
    abreCTe([](TF_eDoc& e) { todosEAverba(e); });
    EXPECT_EQ(seguroDe(961).mid(0, 2), (QVariantList{"P", QVariant()}));
    EXPECT_EQ(seguroDe(962).mid(0, 2), (QVariantList{"A", "AVB000002"}));
    EXPECT_TRUE(log.contains("Averbação Seguro. CTe 961. Erro: 920 | Valor da mercadoria não informado")) << log.toStdString();
    EXPECT_TRUE(averbacoesMDFe().isEmpty());

    exec("UPDATE NORIX_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = NULL");
    session_->commit();
    insurer.responder(SeguradoraPeer::Resposta::Falha);
    abreCTe([](TF_eDoc& e) { todosEAverba(e); });
    EXPECT_EQ(insurer.chamadas().size(), 3);   // 962 not sent after the fault
    EXPECT_EQ(seguroDe(961).value(0), QVariant());
    EXPECT_EQ(seguroDe(962).value(0), QVariant());
    EXPECT_TRUE(log.contains("Usuário ou senha inválidos")) << log.toStdString();
}

// What is not sent: a process without control refuses with a warning; a CT-e not authorised, or
// whose insurer does not use the service, is skipped.
TEST_F(AverbacaoCTe, WhatIsNotSent)
{
    abreCTe([&](TF_eDoc& e) {
        e.FSemControle = true;
        user.expectMessage("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle.");
        gui::click(*e.btnAverbarSeguroCTe);
    });
    EXPECT_EQ(log, QString());
    exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'D' WHERE ID_CTE = 961");
    exec("UPDATE NORIX_FIS.CTE_SEGURO SET ID_SEGURADORA = 2 WHERE ID_CTE = 962");
    session_->commit();
    abreCTe([](TF_eDoc& e) { todosEAverba(e); });
    EXPECT_TRUE(log.contains("Averbação Seguro. CTe 961 não está autorizada.")) << log.toStdString();
    EXPECT_EQ(insurer.chamadas().size(), 0);
    EXPECT_EQ(seguroDe(961).value(0), QVariant());
    EXPECT_EQ(seguroDe(962).value(0), QVariant());
}

// A cancelled CT-e has its endorsement cancelled with its cancellation XML; its manifest's
// endorsement goes.
TEST_F(AverbacaoCTe, CancelledCTeHasItsEndorsementCancelled)
{
    averbadoECancelado(961, "AVB-OLD");
    insurer.responder(SeguradoraPeer::Resposta::Averbado, "CANC-961");
    abreCTe([&](TF_eDoc& e) {
        apenas(e, 961);
        gui::click(*e.btnAverbarSeguroCTe);
    });
    ASSERT_EQ(insurer.chamadas().size(), 1);
    EXPECT_TRUE(insurer.chamadas()[0].xml.startsWith("<procEventoCTe>"));
    const QVariantList s = seguroDe(961);
    EXPECT_EQ(s.mid(0, 2), (QVariantList{"C", "CANC-961"}));
    EXPECT_EQ(s.mid(6, 3), (QVariantList{kData, 1, 1}));
    EXPECT_TRUE(averbacoesMDFe().isEmpty());
    EXPECT_TRUE(log.contains("Averbação Seguro. CTe 961 Cancelamento Averbação com Sucesso! Protocolo Averbação: CANC-961"))
        << log.toStdString();
}

// A cancelled CT-e whose endorsement cancellation failed after its endorsement was stored is
// retried by every run while its insurer allows it.
TEST_F(AverbacaoCTe, PendingCancellationsRetriedWhileTheInsurerAllows)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        bool reenviado;
    };
    const Caso casos[] = {
        {"within the days", "UPDATE NORIX_FIS.CTE SET DATA_EMISSAO = TRUNC(SYSDATE) - 30 WHERE ID_CTE = 961", true},
        {"past the days", "UPDATE NORIX_FIS.CTE SET DATA_EMISSAO = TRUNC(SYSDATE) - 31 WHERE ID_CTE = 961", false},
        {"insurer does not retry", "UPDATE NORIX_FIS.SEGURADORA SET BO_ENVIAR_AVERBACAO_PENDENTE = 0", false},
        {"no stored endorsement", "UPDATE NORIX_FIS.CTE_SEGURO SET XML_RETORNO_AVERBACAO = NULL WHERE ID_CTE = 961", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM NORIX_FIS.MDFE_SEGURO_AVERBACAO");
        exec("UPDATE NORIX_FIS.SEGURADORA SET BO_ENVIAR_AVERBACAO_PENDENTE = 1 WHERE ID_SEGURADORA = 1");
        averbadoECancelado(961, "AVB-OLD");
        exec("UPDATE NORIX_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P' WHERE ID_CTE = 961");
        exec(c.preparo);
        session_->commit();
        const int antes = int(insurer.chamadas().size());
        insurer.responder(SeguradoraPeer::Resposta::Averbado, "AVB-962");
        abreCTe([&](TF_eDoc& e) {
            apenas(e, 962);
            gui::click(*e.btnAverbarSeguroCTe);
        });
        const auto chamadas = insurer.chamadas().mid(antes);
        ASSERT_EQ(chamadas.size(), c.reenviado ? 2 : 1);
        EXPECT_TRUE(chamadas[0].xml.contains("<nCT>962</nCT>"));
        EXPECT_EQ(seguroDe(961).value(0), c.reenviado ? "C" : "P");
        if (c.reenviado) {
            EXPECT_TRUE(chamadas[1].xml.startsWith("<procEventoCTe><nCT>961</nCT>"));
        }
    }
}

// Cancelling a CT-e from the manager cancels its endorsement after a status query.
TEST_F(AverbacaoCTe, CancellingTheCTeCancelsItsEndorsement)
{
    exec("UPDATE NORIX_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'A', NUMERO_AVERBACAO = 'AVB-961', "
         "XML_RETORNO_AVERBACAO = '<Resposta><AVERBADO/></Resposta>' WHERE ID_CTE = 961");
    exec("INSERT INTO NORIX_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO) "
         "VALUES (900, 812, 'AVB-961')");
    session_->commit();
    insurer.responder(SeguradoraPeer::Resposta::Averbado, "AVB-961");
    abreCTe([&](TF_eDoc& e) {
        apenas(e, 961);
        user.expectMessage("Deseja realmente Cancelar esta(s) CTe(s)?").answer(ui::mrYes);
        user.onModal("TF_eDocCancelamento", [](ui::TForm& f) {
            auto& d = static_cast<TF_eDocCancelamento&>(f);
            d.MemoJustificativaCancelamento->SetText(QStringLiteral("Erro no valor do frete informado"));
            gui::click(*d.B_OK);
            return ui::mrOk;
        });
        gui::click(*e.btnCancela);
    });
    EXPECT_EQ(cteRow(961, "SITUACAO").value(0), "C") << log.toStdString();
    ASSERT_EQ(insurer.chamadas().size(), 1) << log.toStdString();
    EXPECT_EQ(insurer.chamadas()[0].xml, cteRow(961, "XML_CANCELAMENTO").value(0).toString());
    EXPECT_EQ(seguroDe(961).mid(0, 2), (QVariantList{"C", "AVB-961"}));
    EXPECT_TRUE(averbacoesMDFe().isEmpty());
    EXPECT_FALSE(log.contains("não disponível nesta versão"));
    EXPECT_TRUE(log.contains("Cancelamento Averbação com Sucesso!")) << log.toStdString();
}

} // namespace

namespace {

// The send and the resolve endorse what they authorised: CT-e 961 sent from typing, CT-e 962
// resolved from processing, both authorised by the manager and then endorsed at the insurer.
TEST_F(AverbacaoCTe, ASendAndAResolveEndorseTheCTeTheyAuthorised)
{
    const auto linha = [](const QString& chave) {
        return QStringList{"351260000077777", chave, "100", "Autorizado o uso do CT-e", "AUTORIZADA", "0", "",
                           "16/12/2026 10:20:30", "15/12/2026 16:10:00", QString::number(chave.mid(25, 9).toInt()), "1",
                           "351260000088888"};
    };
    exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'D', ARQUIVO_CTE = NULL WHERE ID_CTE = 961");
    exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = 962");
    session_->commit();
    peer.setDocumento(ctetest::chaveCTe(962), linha(ctetest::chaveCTe(962)));
    insurer.responder(SeguradoraPeer::Resposta::Averbado, "AVB-961");
    abreCTe([&](TF_eDoc& e) {
        apenas(e, 961);
        gui::click(*e.btnEnvia);
    });
    EXPECT_EQ(rows("SELECT SITUACAO FROM NORIX_FIS.CTE WHERE ID_CTE = 961").value(0).value(0), "A") << log.toStdString();
    EXPECT_EQ(seguroDe(961).mid(0, 3), (QVariantList{"A", "AVB-961", "A"})) << log.toStdString();
    EXPECT_TRUE(log.contains("Averbado com Sucesso! Protocolo Averbação: AVB-961")) << log.toStdString();
    insurer.responder(SeguradoraPeer::Resposta::Averbado, "AVB-962");
    abreCTe([&](TF_eDoc& e) {
        apenas(e, 962);
        gui::click(*e.btnResolve);
    });
    EXPECT_EQ(rows("SELECT SITUACAO FROM NORIX_FIS.CTE WHERE ID_CTE = 962").value(0).value(0), "A") << log.toStdString();
    EXPECT_EQ(seguroDe(962).mid(0, 3), (QVariantList{"A", "AVB-962", "A"})) << log.toStdString();
    EXPECT_EQ(seguroDe(961).mid(0, 2), (QVariantList{"A", "AVB-961"}));
}

} // namespace
