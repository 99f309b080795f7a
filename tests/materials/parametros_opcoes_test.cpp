// The option switches of the parameters editor as the user clicks them: the return settlement
// options with their groups and default lists, the switches that lock and clear their settings,
// the job hours, and the auto texts of the notifications; each ends in what the save writes.
#include <QAbstractButton>
#include <QCoreApplication>

#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "materials/U_Parametros_Materiais.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "core/TDateTime.h"
#include "tests/materials/materials_fixture.h"

namespace {

using namespace materiais;

// The fixture adds a fixed clock, the search form and seed rows to the base one. A test stores a
// parameter row, passes its user steps to `edita` as a lambda that checks the open editor, and
// then queries the table for what the save left there.
class ParametrosOpcoes : public materiais::MateriaisTest {
protected:
    void SetUp() override
    {
        // The reserve job's first run is computed from the current date, so the clock stands still
        // at 10/03/2026 10:00. It is set before the base setup so that this runs at the same time.
        core::setClockForTesting(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        MateriaisTest::SetUp();
        // The search form is a global that the auto text test reads directly through
        // `F_PesquisaGlobal5->Query`, so it has to exist before any search button is clicked.
        ui::Application->CreateForm(F_PesquisaGlobal5);
        empresasDeExemplo();
        // Texts 7 and 8 belong to notification process 2 and text 9 to process 1; the auto text
        // test tells the accepted codes from the refused one by this difference. Warehouse 5 backs
        // both the stored reception warehouse and the one typed for the reserve.
        for (const char* sql : {
                 "INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, NOME, ID_PROCESSO_NOTIFICACAO) VALUES (7, 'Aviso de compra', 2)",
                 "INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, NOME, ID_PROCESSO_NOTIFICACAO) VALUES (8, 'Ordem enviada', 2)",
                 "INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, NOME, ID_PROCESSO_NOTIFICACAO) VALUES (9, 'Cobrança', 1)",
                 "INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (5, 'Central', 1)",
             })
            exec(QString::fromUtf8(sql));
    }
    void TearDown() override
    {
        // `lista` is released first, while the search form and the base fixture still exist; the
        // fixed clock is withdrawn last, so the base teardown still runs under it.
        lista.reset();
        core::FreeAndNil(F_PesquisaGlobal5);
        MateriaisTest::TearDown();
        core::setClockForTesting(QDateTime());
    }
    // Gives the field of the dataset being edited, so a test sees the pending value before any
    // save. It is looked up again at each call.
    db::TField* campo(const char* nome) { return q().FieldByName(QLatin1String(nome)); }
    // Opens company 1's row; `usuario` returns whether it saved (else the edits are dropped).
    void edita(const std::function<bool(Detalhe&)>& usuario)
    {
        // The order matters: the list is opened, the cursor is put on company 1, the handler is
        // registered, and only then is the edit button clicked, because that click runs the modal
        // editor. The `ASSERT_TRUE` needs a void function and leaves only `edita`; the calling
        // test goes on to its final queries.
        auto& l = abreLista();
        ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", 1));
        bool abriu = false;
        user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
            abriu = true;
            auto& d = static_cast<Detalhe&>(f);
            // True means the steps have already ended the form through its save, so the handler
            // adds no result of its own. False means the form is still open and has to be closed
            // here.
            if (usuario(d))
                return ui::mrNone;
            // The editor asks about saving only when the dataset has changes, so the question is
            // expected only then. The answer "No" is what drops the edits.
            if (U_NORIX::DataSetAlterado(&q()))
                user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*d.B_Sair);
            return ui::mrCancel;
        });
        gui::click(*l.B_Altera);
        // Without this check a handler that never ran would take all its expectations with it and
        // the test would pass empty.
        EXPECT_TRUE(abriu);
        user.verify();
    }
    // Reads the codes the default lists currently offer, which the form keeps as rows under key
    // 10. They come sorted by code, so expected lists are written alphabetically, whatever the
    // order of the clicks.
    QStringList chave10()
    {
        QStringList r;
        for (const QVariantList& l : rows("SELECT CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = 10 ORDER BY CARACTER"))
            r << l[0].toString();
        return r;
    }
};

// ---- Return settlement options -------------------------------------------------------------------

TEST_F(ParametrosOpcoes, OnlyOneSettlementOptionIsTakenWithoutThePermissionAndItBecomesBothDefaults)
{
    // Columns and values are paired by position. Only the two defaults are given here; the
    // occurrence option is on in the row without being named, as the final query of this test
    // shows with its 1.
    parametro(1, 1, "DEVOLUCAO_FINANCEIRA_DEFAULT, DEVOLUCAO_MT_PRIMA_DEFAULT", "'OC', 'OC'");
    // Company 9 is the one valid local company for the title; 77, typed further down, is
    // deliberately not inserted.
    exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (9, 'Empresa Local Ltda')");
    edita([&](Detalhe& d) -> bool {
        d.PageControl1->ClickTab(d.tabDevolucao);
        // The stored option shows with its group; the lists offer it and "SD".
        EXPECT_TRUE(d.ckbGeraOcorrencia->Checked());
        EXPECT_TRUE(gui::find<ui::TDBEdit>(d, "edtOcorrencia").Enabled());
        EXPECT_FALSE(gui::find<ui::TDBEdit>(d, "edtEmpresaLocal").Enabled());
        EXPECT_EQ(chave10(), (QStringList{"OC", "SD"}));
        EXPECT_EQ(d.cmbDevolucaoFinanceiraDefault->Text(), "Ocorrência");
        EXPECT_TRUE(d.cmbDevolucaoFinanceiraDefault->ReadOnly());

        // A second option is refused with its own message and stays off.
        struct Recusa {
            ui::TDBCheckBox* caixa;
            const char* mensagem;
            const char* grupo;
        };
        // Each entry pairs an option with the message its refusal shows and one edit of its group,
        // which must stay locked. All three are tried while the occurrence is on.
        const Recusa recusas[] = {
            {d.chkGerarTituloReceber,
             "Para marcar Gerar Título Receber os parâmetros \"Utiliza Abatimento de Título\", \"Gerar Adiantamento\" e "
             "\"Gerar Ocorrência\" precisa estar desmarcado! Verifique!",
             "edtEmpresaLocal"},
            {d.ckUtilizaAbatimentotTitulo,
             "Para marcar Utiliza Abatimento de Título o parâmetro Gerar Título Receber precisa estar desmarcado! Verifique!",
             "edtTipoBaixa"},
            {d.ckbGerarAdiantamentoDevolucao,
             "Para marcar Gerar Adiantamento os parâmetros \"Utiliza Abatimento de Título\", \"Gerar Título Receber\" e "
             "\"Gerar Ocorrência\" precisa estar desmarcado! Verifique!",
             "edtEmpresaLocalAdto"},
        };
        for (const Recusa& r : recusas) {
            SCOPED_TRACE(r.mensagem);
            // The message is queued before the click that raises it, and `verify` runs in each
            // round, so a missing message is reported against its own option, named by the trace.
            user.expectMessage(QString::fromUtf8(r.mensagem)).withType(ui::mtError).answer(ui::mrOk);
            marca(*r.caixa);
            user.verify();
            EXPECT_FALSE(r.caixa->Checked());
            EXPECT_FALSE(gui::find<ui::TDBEdit>(d, QLatin1String(r.grupo)).Enabled());
        }
        // Three refused attempts must not have touched the proposed default either.
        EXPECT_EQ(campo("DEVOLUCAO_FINANCEIRA_DEFAULT")->AsString(), "OC");

        // Off with the occurrence, the title alone is taken and proposed for both defaults.
        marca(*d.ckbGeraOcorrencia);
        // `marca` toggles, so on a checked box it unmarks. With no option left, "SD" alone remains
        // in the lists, as it hangs on none of the four switches.
        EXPECT_FALSE(gui::find<ui::TDBEdit>(d, "edtOcorrencia").Enabled());
        EXPECT_EQ(chave10(), (QStringList{"SD"}));
        marca(*d.chkGerarTituloReceber);
        EXPECT_TRUE(gui::find<ui::TDBEdit>(d, "edtEmpresaLocal").Enabled());
        EXPECT_EQ(chave10(), (QStringList{"SD", "TR"}));
        EXPECT_EQ(campo("DEVOLUCAO_FINANCEIRA_DEFAULT")->AsString(), "TR");
        EXPECT_EQ(campo("DEVOLUCAO_MT_PRIMA_DEFAULT")->AsString(), "TR");
        // The field holds the code "TR" while the combo shows its description, so this also proves
        // that the list was refilled with the new option.
        EXPECT_EQ(d.cmbDevolucaoFinanceiraDefaultMP->Text(), "Título a Receber");

        // The title demands its fields on save; an unknown local company is refused on exit.
        auto& empresa = gui::find<ui::TDBEdit>(d, "edtEmpresaLocal");
        // The company is checked when the edit loses focus, so it must have the focus first. After
        // the warning the focus stays there, and "9" replaces the refused "77" without focusing
        // again.
        EXPECT_TRUE(gui::focus(empresa));
        gui::type(empresa, "77");
        user.expectMessage("ATENÇÃO! Empresa Local não encontrada. Por favor verifique.").withType(ui::mtWarning);
        gui::leave(empresa);
        EXPECT_EQ(d.ActiveControl(), &empresa);
        gui::type(empresa, "9");
        gui::leave(empresa);
        EXPECT_EQ(gui::find<ui::TDBText>(d, "txtEmpresaLocal").Caption(), "Empresa Local Ltda");
        // The local company is now valid but the currency was never filled, so the save stops at
        // that field and the form stays open.
        user.expectMessage("Atenção! Ao marcar o campo Gerar Título Receber deve ser preenchido o campo Moeda. Verifique!")
            .withType(ui::mtError)
            .answer(ui::mrOk);
        gui::click(*d.B_Grava);
        user.verify();
        EXPECT_FALSE(d.ModalEnded());
        // Returning false makes `edita` leave through the exit button and answer "No" to the save
        // question, which the query below relies on.
        return false;
    });
    // Refused: nothing of it reached the table.
    EXPECT_EQ(rows("SELECT GERAR_TITULO_RECEBER, GERAR_OCORRENCIA, DEVOLUCAO_FINANCEIRA_DEFAULT, CODIGO_EMPRESA_LOCAL_TIT "
                   "FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
              (Rows{{QVariant(), 1, "OC", QVariant()}}));
}

TEST_F(ParametrosOpcoes, ThePermissionMarksThreeOptionsAndLeavesTheDefaultsToTheUser)
{
    // No defaults are stored this time, so the null checks below show that marking the permission
    // proposes none.
    parametro(1, 1);
    edita([&](Detalhe& d) -> bool {
        d.PageControl1->ClickTab(d.tabDevolucao);
        // The occurrence is already on in the row; the permission turns on the other three, which
        // makes four options and, with "SD", five codes in the list.
        marca(*d.ckbPermiteAlterarDevFinanceira);
        for (ui::TDBCheckBox* c : {d.ckUtilizaAbatimentotTitulo, d.chkGerarTituloReceber, d.ckbGerarAdiantamentoDevolucao,
                                   d.ckbGeraOcorrencia})
            EXPECT_TRUE(c->Checked()) << c->Name().toStdString();
        EXPECT_EQ(chave10(), (QStringList{"AB", "AD", "OC", "SD", "TR"}));
        EXPECT_TRUE(campo("DEVOLUCAO_FINANCEIRA_DEFAULT")->IsNull());
        EXPECT_FALSE(d.cmbDevolucaoFinanceiraDefault->ReadOnly());
        // With the permission the save asks for the defaults the user chooses.
        user.expectMessage("Atenção! É obrigatório informar a Devolução Financeira Default Suprimentos. Por favor verifique.")
            .withType(ui::mtError)
            .answer(ui::mrOk);
        gui::click(*d.B_Grava);
        user.verify();

        // Unmarking the title while it is the supply default clears that default only.
        campo("DEVOLUCAO_FINANCEIRA_DEFAULT")->SetAsString("TR");
        campo("DEVOLUCAO_MT_PRIMA_DEFAULT")->SetAsString("AB");
        marca(*d.chkGerarTituloReceber);
        EXPECT_TRUE(campo("DEVOLUCAO_FINANCEIRA_DEFAULT")->IsNull());
        EXPECT_EQ(campo("DEVOLUCAO_MT_PRIMA_DEFAULT")->AsString(), "AB");

        // Withdrawn, the three options go off and the occurrence left on is proposed.
        marca(*d.ckbPermiteAlterarDevFinanceira);
        EXPECT_FALSE(d.ckUtilizaAbatimentotTitulo->Checked());
        EXPECT_FALSE(d.ckbGerarAdiantamentoDevolucao->Checked());
        EXPECT_TRUE(d.ckbGeraOcorrencia->Checked());
        EXPECT_EQ(campo("DEVOLUCAO_FINANCEIRA_DEFAULT")->AsString(), "OC");
        EXPECT_TRUE(d.cmbDevolucaoFinanceiraDefault->ReadOnly());
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
        return true;
    });
    // The switches turned off are stored as 0, not null, and both defaults end as "OC".
    EXPECT_EQ(committed("SELECT PERMITE_ALTERAR_DEV_FINANCEIRA, ABATIMENTO_TITULO_DEVOLUCAO, GERAR_TITULO_RECEBER, "
                        "GERA_ADIANTAMENTO_DEVOLUCAO, GERAR_OCORRENCIA, DEVOLUCAO_FINANCEIRA_DEFAULT, "
                        "DEVOLUCAO_MT_PRIMA_DEFAULT FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
              (Rows{{0, 0, 0, 0, 1, "OC", "OC"}}));
}

// ---- Option switches and job hours ---------------------------------------------------------------

TEST_F(ParametrosOpcoes, SwitchesLockAndClearTheirSettingsAndTheReserveHourSchedulesItsJob)
{
    // Each switch starts on with its dependent settings filled, for example discount 1 with 4.5
    // percent and the norm with block 70 and warehouse 5, so that a cleared value differs from one
    // that was never set.
    parametro(1, 1,
              "DESCONTO_AUTOMATICO_CUSTO, PERCENTUAL_DESCONTO_CUSTO, UTILIZA_NORMATIVA_BRC, BRC_CONTROLE_QUALIDADE, "
              "BRC_BLOQUEIO_RECEPCAO_SETOR, ALMOXARIFADO_RECEP_MATERIAL, CODIGO_BARRAS_SAIDA_MATERIAL, "
              "BLOQUEAR_REQUISI_ERRO_LEITURA",
              "1, 4.5, 1, 1, 70, 5, 1, 1");
    edita([&](Detalhe& d) -> bool {
        d.PageControl1->ClickTab(d.TabSheet3);
        EXPECT_TRUE(d.DBEdit5->Enabled());
        marca(*d.DBCheckBox3);
        EXPECT_FALSE(d.DBEdit5->Enabled());
        // A null could also read as 0 here; the final query settles that a 0 is stored.
        EXPECT_EQ(campo("PERCENTUAL_DESCONTO_CUSTO")->AsFloat(), 0);

        // Off with the traceability norm: warehouse, quality control and its block settings go.
        d.PageControl1->ClickTab(d.tbNomativaBRC);
        // Nested pages are opened from the outside in: first the tab of the main control, then the
        // one inside it.
        d.PageControl5->ClickTab(d.tabRecepcaoMateriaisReastreados);
        EXPECT_TRUE(d.ckbEnviaItensRecepcionadosControleQualidade->Enabled());
        // Unmarking the norm sets quality control to 0, while its block setting and the reception
        // warehouse become null in the saved row.
        marca(*d.chkUtilizaBRC);
        EXPECT_FALSE(d.ckbEnviaItensRecepcionadosControleQualidade->Checked());
        EXPECT_FALSE(d.edtAlmoxarifadoRecepcao->Enabled());
        EXPECT_FALSE(d.btnAlterarConfiguracoes->Enabled());

        // The bar-code switch takes the requisition block with it.
        d.PageControl1->ClickTab(d.tbRequisicoes);
        marca(*d.cbUtilizaSaidaMateriaisLeituraCodBarras);
        EXPECT_FALSE(d.cbBloquearRequisicaoCodBarras->Checked());
        EXPECT_FALSE(d.cbBloquearRequisicaoCodBarras->Enabled());

        // Cancelling requisitions is confirmed; "No" leaves it off with no days.
        d.PageControl6->ClickTab(d.tsCancelaAutoRequisicoes);
        // The question comes up during the click itself, so its answer must be queued before.
        // After "No" the saved row has 0 for both the option and its days.
        user.expectMessage("As requisições não atendidas serão canceladas automaticamente a partir do próximo dia. "
                           "Confirma a operação ?")
            .answer(ui::mrNo);
        marca(*d.DBCheckBox10);
        user.verify();
        EXPECT_FALSE(d.DBCheckBox10->Checked());
        EXPECT_FALSE(d.DBEdit20->Enabled());

        // The reserve: its fields open with the option; 07:30 is 0.3125 of a day.
        d.PageControl6->ClickTab(d.TabSheet10);
        // The hour is locked by being read-only rather than disabled, so `ReadOnly` is what has to
        // change when the option is marked.
        EXPECT_TRUE(d.edtHoraExecucaoJobReserva->ReadOnly());
        marca(*d.ckbGerarReservaMateriaisExecucaoPreventivas);
        EXPECT_FALSE(d.edtHoraExecucaoJobReserva->ReadOnly());
        gui::typeAndLeave(*d.edtAlmoxarifadoReserva, "5");
        gui::typeAndLeave(*d.edtDiasExecucaoReserva, "3");
        // The hour is typed as digits only. 07:30 is 7.5 hours, and 7.5 / 24 = 0.3125, the
        // fraction of a day that the field keeps and the job's interval repeats.
        gui::typeAndLeave(*d.edtHoraExecucaoJobReserva, "0730");
        EXPECT_DOUBLE_EQ(campo("HR_EXECUCAO_RESERVA")->AsFloat(), 0.3125);
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
        return true;
    });
    // The reception warehouse ends null although "5" was typed for the reserve, since they are
    // separate settings. The last value, job number 1, ties the parameters to the row in the jobs
    // table, whose first run is the fixed date plus one day plus 0.3125: 11/03/2026 07:30.
    EXPECT_EQ(committed("SELECT PERCENTUAL_DESCONTO_CUSTO, UTILIZA_NORMATIVA_BRC, BRC_CONTROLE_QUALIDADE, "
                        "BRC_BLOQUEIO_RECEPCAO_SETOR, ALMOXARIFADO_RECEP_MATERIAL, CODIGO_BARRAS_SAIDA_MATERIAL, "
                        "BLOQUEAR_REQUISI_ERRO_LEITURA, CANCELAR_REQUISICAO_AUTOMATIC, DIAS_REQUISICAO, "
                        "GERA_RESERVA_PREVENTIVA, HR_EXECUCAO_RESERVA, NUMERO_JOB_RESERVA "
                        "FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
              (Rows{{0, 0, 0, QVariant(), QVariant(), 0, 0, 0, 0, 1, 0.3125, 1}}));
    // The job runs tomorrow at the hour and every day after.
    EXPECT_EQ(committed("SELECT JOB, TO_CHAR(NEXT_DATE, 'DD/MM/YYYY HH24:MI'), INTERVAL FROM NORIX.DBA_JOBS"),
              (Rows{{1, "11/03/2026 07:30", "trunc(SYSDATE) + 1 +  0.3125"}}));
}

// ---- Notification switches and auto texts -------------------------------------------------------

TEST_F(ParametrosOpcoes, AutoTextsAreOnlyThoseOfPurchasingAndTheirSwitchesOpenAndEmptyThem)
{
    // The web process starts with text 7 and the purchase rejection with text 8, both on; the
    // delivery notice starts off but with an hour stored.
    parametro(1, 1,
              "UTILIZA_PROCESSO_WEB, URL_PROCESSO_WEB, ID_AUTO_TEXTO_PROCESSO_WEB, NOTIF_COMPRA_REPROVADA, "
              "ID_AUTOTEXTO_COMPRAREPROVADA, ENVIA_NOTIF_PRAZO_ENTREGA, HR_EXECUCAO_PRAZO_ENTREGA",
              "1, 'http://127.0.0.1/compras', 7, 1, 8, 0, '08:00'");
    edita([&](Detalhe& d) -> bool {
        d.PageControl1->ClickTab(d.Compra);
        d.PageControl3->ClickTab(d.TabSheet9);
        // Follow-up off: its auto text is locked; marking it opens it.
        auto& followUp = gui::find<ui::TDBEdit>(d, "edtAutoTextoFollowUP");
        EXPECT_FALSE(followUp.Enabled());
        marca(*d.chbUtilizaNotifyFollowUP);
        EXPECT_TRUE(followUp.Enabled());
        // A text of another notification process is refused and keeps the focus.
        EXPECT_TRUE(gui::focus(followUp));
        // Text 9 exists, so the refusal comes from its process and not from a missing row. The
        // warning keeps the focus, which lets the next code be typed at once.
        gui::type(followUp, "9");
        user.expectMessage("ATENÇÃO! Auto Texto não localizado. Por favor verifique.").withType(ui::mtWarning);
        gui::leave(followUp);
        user.verify();
        EXPECT_EQ(d.ActiveControl(), &followUp);
        EXPECT_TRUE(gui::find<ui::TDBText>(d, "txtAutoTextoOrdemFollowUP").Caption().isEmpty());
        gui::type(followUp, "7");
        gui::leave(followUp);
        EXPECT_EQ(gui::find<ui::TDBText>(d, "txtAutoTextoOrdemFollowUP").Caption(), "Aviso de compra");

        // The purchase order's search lists the purchasing texts only and writes the one chosen.
        d.PageControl3->ClickTab(d.TabSheet7);
        QStringList listados;
        // The handler stands in for the user in the search form: it walks the whole result to
        // record what was listed, then places the cursor on text 8 before confirming, because the
        // confirmed row is the one written back.
        user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
            db::TQuery* pq = F_PesquisaGlobal5->Query;
            for (pq->First(); !pq->Eof(); pq->Next())
                listados << pq->FieldByName("Código")->AsString();
            EXPECT_TRUE(pq->Locate("Código", 8));
            return ui::mrOk;
        });
        gui::click(gui::find<ui::TSpeedButton>(d, "btnAutoTextoOrdemCompra"));
        // Text 9, of the other process, must not be listed.
        EXPECT_EQ(listados, (QStringList{"7", "8"}));
        EXPECT_EQ(campo("ID_AUTO_TEXTO_ORDEM_COMPRA")->AsInteger(), 8);
        EXPECT_EQ(gui::find<ui::TDBText>(d, "txtAutoTextoOrdemCompra").Caption(), "Ordem enviada");

        // The web process tells of an unknown text but lets the user go on.
        d.PageControl3->ClickTab(d.TabSheet5);
        d.PageControl4->ClickTab(d.TabSheet8);
        // Unlike the follow-up, this edit lets the focus go after the message. The valid 7 is
        // typed again so that the later save stores it.
        auto& web = gui::find<ui::TDBEdit>(d, "edtAutoTextoProcessoWEB");
        EXPECT_TRUE(gui::focus(web));
        gui::type(web, "9");
        user.expectMessage("ATENÇÃO! Auto Texto não localizado. Por favor verifique.");
        gui::leave(web);
        user.verify();
        EXPECT_NE(d.ActiveControl(), &web);
        gui::type(web, "7");
        gui::leave(web);

        // Monitoring off keeps its fields locked; resend needs monitoring too.
        d.PageControl2->ClickTab(d.tsMonitoramento);
        // The resend hours need both switches. Marking monitoring alone leaves them locked,
        // marking resend opens them, and unmarking monitoring locks them again although resend
        // stays marked: the saved row has 0 and 1.
        EXPECT_FALSE(d.dbeQtdHrSolicitaUrgente->Enabled());
        marca(*d.dbcMonitorarProcessoCompra);
        EXPECT_TRUE(d.dbeQtdHrSolicitaUrgente->Enabled());
        EXPECT_FALSE(d.dbeQtdHrReenvio->Enabled());
        marca(*d.dbcReenviarMonitorarProcessoCompra);
        EXPECT_TRUE(d.dbeQtdHrReenvio->Enabled());
        marca(*d.dbcMonitorarProcessoCompra);
        EXPECT_FALSE(d.dbeQtdHrReenvio->Enabled());

        // Unmarking a rejection notice empties its auto text.
        d.PageControl2->ClickTab(d.tsGeral);
        d.PageControl3->ClickTab(d.TabSheetSolicitacao);
        // The notice and its text 8 were stored, so the edit starts open. Unmarking must lock it,
        // empty the caption and set the field to null, not merely hide the code.
        EXPECT_TRUE(d.edtOCompraR->Enabled());
        marca(*d.cxOrdemCompraR);
        EXPECT_FALSE(d.edtOCompraR->Enabled());
        EXPECT_TRUE(d.txtOCompraR->Caption().isEmpty());
        EXPECT_TRUE(campo("ID_AUTOTEXTO_COMPRAREPROVADA")->IsNull());

        // Unmarking the delivery notice clears its hour.
        d.PageControl3->ClickTab(d.TabSheet9);
        // The notice starts off, so this marks it. With no auto text given, the save is refused
        // and the form stays open for the next step.
        marca(*d.DBCheckBoxnotfc);
        user.expectMessage("Ao marcar opção de envio de notificação, o auto texto se torna obrigatório!")
            .withType(ui::mtWarning)
            .answer(ui::mrOk);
        gui::click(*d.B_Grava);
        user.verify();
        // The second toggle turns the notice off again, which clears the stored 08:00 and lifts
        // the demand for a text, so the save that follows goes through.
        marca(*d.DBCheckBoxnotfc);
        EXPECT_TRUE(campo("HR_EXECUCAO_PRAZO_ENTREGA")->IsNull());
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
        return true;
    });
    // The row gathers the results of all the tabs in one save: texts 7, 8 and 7 as chosen, and
    // null for the rejection text and the delivery hour.
    EXPECT_EQ(committed("SELECT UTILIZA_NOTIFY_FOLLOW_UP, ID_AUTO_TEXTO_FOLLOW_UP, ID_AUTO_TEXTO_ORDEM_COMPRA, "
                        "ID_AUTO_TEXTO_PROCESSO_WEB, MONITORAR_PROCESSA_COMPRA, REENVIAR_MONITORAR, NOTIF_COMPRA_REPROVADA, "
                        "ID_AUTOTEXTO_COMPRAREPROVADA, ENVIA_NOTIF_PRAZO_ENTREGA, HR_EXECUCAO_PRAZO_ENTREGA "
                        "FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
              (Rows{{1, 7, 8, 7, 0, 1, 0, QVariant(), 0, QVariant()}}));
}

} // namespace
