// The occurrences of a payable title on the demo database: added through the page "Ocorrências"
// and its window, each complement kind as the type asks for it, the user's permissions on types
// and deletions, the delete rules (logistics, fixed-day due dates, the order of title-updating
// occurrences) and the observation window.
#include "tests/payables/payables_fixture.h"


#include "framework/U_PesquisaGlobal.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"

using namespace pagar;

namespace {

using O = TF_Titulo_Pagar_Detalhe_Ocorrencia;

// Drives the detail window of a payable title through simulated clicks and typing, then compares
// what the database holds. The tests share one shape: seed rows, open the title with altera, go to
// TabSheet5, queue the windows and messages to come, click, and leave. Queuing comes first because
// a modal window runs inside the click that opens it, so an answer registered afterwards would be
// too late. The search dialog is a global form, created after the base set-up and freed before the
// base tear-down.
class Ocorrencias : public TituloPagarTest {
protected:
    // The library's search dialog, as the plug-in creates it.
    void SetUp() override
    {
        TituloPagarTest::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal);
    }
    void TearDown() override
    {
        core::FreeAndNil(F_PesquisaGlobal);
        TituloPagarTest::TearDown();
    }
    // The window of the next occurrence the user adds; `usuario` fills it and saves or leaves.
    void noDialogo(std::function<void(O&)> usuario)
    {
        // The handler returns mrNone, so the window gets no result from here. The callback has to
        // close it through the window's own buttons, and the tests check with ModalEnded whether a
        // click did so.
        user.onModal(QStringLiteral("TF_Titulo_Pagar_Detalhe_Ocorrencia"), [usuario](ui::TForm& f) {
            usuario(static_cast<O&>(f));
            return ui::mrNone;
        });
    }
    Rows ocorrencias(int titulo)
    {
        // The last column is the age in days: 0 for a row dated today, 1 for yesterday. This keeps
        // the expected rows free of calendar dates. Ordering by the id puts the demo row ahead of
        // those added by a test.
        return committed("SELECT ID_OCORRENCIA_PAGAR, COMPLEMENTO, OBSERVACAO, USUARIO, TRUNC(SYSDATE) - DATA "
                         "FROM NORIX_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = :1 "
                         "ORDER BY ID_HISTORICO_OCORRENCIA",
                         {titulo});
    }
    // A row of the title's occurrences, as other processes leave them.
    void ocorrencia(int id, int tipo, int titulo, const QString& criacao, const QString& observacao = QStringLiteral("."),
                    const QVariant& nota = {}, const QString& origem = {})
    {
        // The creation moment is spliced into the SQL as an expression in days, while the other
        // values are bound. "10 / 24" therefore gives today at 10:00, "0" gives midnight and "1"
        // gives tomorrow. Pass only literals written in the tests. A default QVariant stores a
        // null invoice.
        exec("INSERT INTO NORIX_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, "
             "SEQUENCIAL_TITULO_PAGAR, DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO, SEQUENCIAL_NOTA_ENTRADA, ORIGEM) "
             "VALUES (:1, :2, :3, TRUNC(SYSDATE), 'NORIX_DEMO', '10', :4, TRUNC(SYSDATE) + " + criacao + ", :5, :6)",
             {id, tipo, titulo, observacao, nota, origem});
    }
    // The rules of the row run once the user confirmed the deletion (`pergunta`); the rights before.
    void excluiRecusado(D& d, int linha, const QString& mensagem, bool pergunta = false)
    {
        // The delete button acts on the current row, so the cursor has to be on the row first. A
        // failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(d.Q_HistoricoOcorrencia->Locate("ID_HISTORICO_OCORRENCIA", linha));
        if (pergunta)
            user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        // Queued after the question, in the order in which the user meets the two messages.
        user.expectMessage(mensagem);
        gui::click(*d.b_del_ocorrencia);
    }
};

TEST_F(Ocorrencias, EndToEndADateOccurrenceAddedFromTheListIsStoredAsItsDigitsAndListed)
{
    altera(6001, [&](D& d) {
        // Never saved explicitly: the test leaves through saiSemGravar. The text still reaches the
        // database because adding an occurrence saves the title first, which the last check of
        // this test relies on.
        gui::type(*d.edmObservacao, "Conferido com o transportador.");
        d.PageControl1->ClickTab(d.TabSheet5);
        ASSERT_TRUE(d.b_add_ocorrencia->Visible());
        noDialogo([&](O& o) {
            EXPECT_EQ(o.Caption(), "Detalhes Ocorrências");
            // The date is today's and locked, so the stored row must have an age of 0.
            EXPECT_FALSE(o.DBDateEdit1->Enabled());
            EXPECT_EQ(o.DBDateEdit1->Text(), core::DateToStr(core::Date()));
            // Leaving the field is what looks up the type and fills the description, so plain
            // typing would not be enough here.
            gui::typeAndLeave(*o.DBEdit1, "4");
            EXPECT_EQ(o.DBText_Descricao->Caption(), "Nova data combinada");
            // The mask adds the slashes for display only. The edit shows 31/12/2024, but the
            // stored complement is 31122024.
            gui::type(*o.AdrockMaskEdit1, "31122024");
            EXPECT_EQ(o.AdrockMaskEdit1->EditText(), "31/12/2024");
            gui::type(*o.DBMemo1, "Combinado por telefone.");
            gui::click(*o.B_Grava);
            EXPECT_TRUE(o.ModalEnded());
        });
        gui::click(*d.b_add_ocorrencia);
        // The title was saved before the occurrence, and is back in edit.
        EXPECT_EQ(d.MainTable->State(), db::dsEdit);
        // One row from the demo data plus the new one.
        ASSERT_EQ(d.Q_HistoricoOcorrencia->RecordCount(), 2);
        d.Q_HistoricoOcorrencia->Last();
        EXPECT_EQ(d.Q_HistoricoOcorrencia->FieldByName("DESCRICAO_OCORRENCIA")->AsString(), "Nova data combinada");
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    // The demo row is dated yesterday, hence its 1; the new row has 0.
    EXPECT_EQ(ocorrencias(6001), (Rows{{3, ".", "Confirmada a conta do transportador.", "NORIX_DEMO", 1},
                                       {4, "31122024", "Combinado por telefone.", "NORIX_DEMO", 0}}));
    EXPECT_EQ(committed("SELECT OBSERVACAO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"),
              (Rows{{"Conferido com o transportador."}}));
}

TEST_F(Ocorrencias, EachComplementKindFillsOrLocksTheComplementAndStoresIt)
{
    // Gives type 6 a bank number to propose. The leading zeros show that the complement is handled
    // as text.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET NUMERO_TITULO_BANCO = '00012345' WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    struct Caso {
        const char* tipo;
        const char* mostrado;   // the complement edit after the type was left
        bool livre;             // the edit takes typing
        const char* gravado;
    };
    // In all five cases the stored text equals the text shown, because nobody types into the
    // complement. An enabled edit only means that the proposal could be changed.
    const Caso casos[] = {
        {"3", ".", false, "."},              // no complement
        {"5", "FR-1180", true, "FR-1180"},   // text, from the title's number
        {"6", "00012345", true, "00012345"}, // text, from the bank's number
        {"7", ".", false, "."},              // text the title field "G" fixes
        {"8", ".", false, "."},              // "V"
    };
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet5);
        for (const Caso& c : casos) {
            // One window is queued per pass and used up by the click at the end of the pass, so
            // each case adds exactly one row.
            noDialogo([&](O& o) {
                gui::typeAndLeave(*o.DBEdit1, c.tipo);
                EXPECT_EQ(o.AdrockMaskEdit1->Text(), c.mostrado) << c.tipo;
                EXPECT_EQ(o.AdrockMaskEdit1->Enabled(), c.livre) << c.tipo;
                gui::click(*o.B_Grava);
                EXPECT_TRUE(o.ModalEnded()) << c.tipo;
            });
            gui::click(*d.b_add_ocorrencia);
        }
        // A date type left without a date is refused with its message and stays in the window.
        noDialogo([&](O& o) {
            gui::typeAndLeave(*o.DBEdit1, "4");
            // Two messages are met in this window. The warning comes on saving and keeps the
            // window open; the question comes on leaving, and answering No drops the row.
            user.expectMessage("Por Favor informe o Complemento!").withType(ui::mtWarning);
            gui::click(*o.B_Grava);
            EXPECT_FALSE(o.ModalEnded());
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*o.B_Sair);
        });
        gui::click(*d.b_add_ocorrencia);
        saiSemGravar(d);
    });
    Rows esperado{{3, ".", "Confirmada a conta do transportador.", "NORIX_DEMO", 1}};
    // Expects six rows: the demo row and one for each case, in the order of the table. The refused
    // date type adds none. The observation is null because the memo was left empty.
    for (const Caso& c : casos)
        esperado.append({QString::fromLatin1(c.tipo).toInt(), c.gravado, QVariant(), "NORIX_DEMO", 0});
    EXPECT_EQ(ocorrencias(6001), esperado);
}

TEST_F(Ocorrencias, ATypeTheUserMayNotUseOrThatDoesNotExistIsRefusedAndNotOffered)
{
    // The same refusal is expected twice below, on leaving the type and again on saving. It is
    // compared as text, so a change of wording in the window has to be made here too.
    const QString semPermissao = QString::fromUtf8(
        "Operação não permitida! Usuário: \"NORIX_DEMO\", não tem permissão na oocorrencia a pagar: "
        "\"Bloqueio pela diretoria\".  Por favor, verifique!");
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet5);
        noDialogo([&](O& o) {
            // A window inside a window: this handler is queued while the occurrence window is open
            // and runs inside the click on b_ocorrencia.
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm& f) {
                auto& p = static_cast<TF_PesquisaGlobal&>(f);
                QStringList oferecidos;
                for (p.Query->First(); !p.Query->Eof(); p.Query->Next())
                    oferecidos << p.Query->Fields(1)->AsString();
                // Sorted so that the test does not depend on the order of the search. Sorting as
                // text is enough for one-digit codes; a code such as 10 would land before 2.
                oferecidos.sort();
                EXPECT_EQ(oferecidos, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));   // not 9
                EXPECT_TRUE(p.Query->Locate(QString::fromUtf8("Código"), 5));
                gui::click(*p.B_OK);
                return ui::mrNone;
            });
            gui::click(*o.b_ocorrencia);
            // A type picked from the search fills the complement just as a typed one does: type 5
            // proposes the title's number.
            EXPECT_EQ(o.AdrockMaskEdit1->Text(), "FR-1180");

            user.expectMessage(semPermissao).withType(ui::mtError);
            gui::typeAndLeave(*o.DBEdit1, "9");
            user.expectMessage(semPermissao).withType(ui::mtError);
            // Leaving the field does not block the user, so saving has to refuse the type again by
            // itself.
            gui::click(*o.B_Grava);
            EXPECT_FALSE(o.ModalEnded());

            user.expectMessage("Ocorrência não cadastrada! Por favor, verifique!").withType(ui::mtError);
            gui::typeAndLeave(*o.DBEdit1, "99");
            user.expectMessage("Ocorrência não cadastrada! Por favor, verifique!").withType(ui::mtError);
            gui::click(*o.B_Grava);
            EXPECT_FALSE(o.ModalEnded());
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*o.B_Sair);
        });
        gui::click(*d.b_add_ocorrencia);
        saiSemGravar(d);
    });
    // Only the demo row is left; neither refused type was stored.
    EXPECT_EQ(ocorrencias(6001).size(), 1);
}

TEST_F(Ocorrencias, DeletionsFollowTheUsersRightsAndTheRulesOfTheRow)
{
    ocorrencia(200, 9, 6001, "0");                                          // a type the user may not use
    ocorrencia(201, 3, 6001, "0", "(CVF) Vencimento em dia fixo.", 8901, "A");   // made by the due-date rule
    ocorrencia(202, 2, 6001, "10 / 24");                                    // title-updating, 10:00
    ocorrencia(203, 2, 6001, "11 / 24");                                    // title-updating, 11:00
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet5);
        // No question is expected here: the right on the type is checked before the user is asked.
        // The next two refusals come after the user answered Yes.
        excluiRecusado(d, 200, QString::fromUtf8("Operação não permitida! Usuário: \"NORIX_DEMO\", não tem permissão "
                                                 "na Ocorrência à pagar.  Por favor, verifique!"));
        excluiRecusado(d, 201, QString::fromUtf8("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme "
                                                 "Regra de Vencimento em dias Fixo. Por favor verifique."),
                       true);
        const QString foraDeOrdem = QString::fromUtf8(
            "Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser "
            "excluídas de acordo com a ordem de criação das mesmas, a última criada deverá ser a primeira a ser "
            "excluída.");
        // Row 202 was created at 10:00 and row 203 at 11:00, so 202 has to wait until 203 is gone.
        excluiRecusado(d, 202, foraDeOrdem, true);
        // The demo row 2 and the four seeded ones.
        EXPECT_EQ(d.Q_HistoricoOcorrencia->RecordCount(), 5);   // nothing left the list
        // Newest first. Once 203 is deleted, 202 is the last title-updating occurrence and the
        // same click that was refused above succeeds.
        for (int linha : {203, 202}) {
            ASSERT_TRUE(d.Q_HistoricoOcorrencia->Locate("ID_HISTORICO_OCORRENCIA", linha));
            user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
            gui::click(*d.b_del_ocorrencia);
        }
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT ID_HISTORICO_OCORRENCIA FROM NORIX_FIN.HISTORICO_OCORRENCIA "
                        "WHERE SEQUENCIAL_TITULO_PAGAR = 6001 ORDER BY 1"),
              (Rows{{2}, {200}, {201}}));

    // Without an employee row nobody deletes.
    exec("DELETE FROM NORIX_RH.FUNCIONARIO WHERE USERNAME = 'NORIX_DEMO'");
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet5);
        // Row 2 belongs to type 3, which the user may use, so the missing employee row is what
        // causes this refusal.
        excluiRecusado(d, 2, QString::fromUtf8("Usuário não possui permissão para excluir a Ocorrência !"));
        saiSemGravar(d);
    });
    EXPECT_EQ(ocorrencias(6001).size(), 3);
}

TEST_F(Ocorrencias, InTheGoodsReturnADeletionReachesTheDatabaseWithoutAQuestion)
{
    // Set on the list before the title is opened, so that the detail window works in this mode.
    lista().utiliza_devolucao = 1;
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet5);
        // No question is queued, unlike in the deletions above. The click takes the row the list
        // stands on, the only one of this title.
        gui::click(*d.b_del_ocorrencia);
        EXPECT_TRUE(d.Q_HistoricoOcorrencia->IsEmpty());
        // Reopening the list of occurrences no longer brings the row back.
        d.Q_HistoricoOcorrencia->Close();
        // An empty list alone could mean that the row left only the loaded data. Reading it again
        // shows that the deletion reached the database.
        d.Q_HistoricoOcorrencia->Open();
        EXPECT_TRUE(d.Q_HistoricoOcorrencia->IsEmpty());
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 6001"), (Rows{{0}}));
}

TEST_F(Ocorrencias, ALogisticsOccurrenceIsRefusedAfterTheTitleWasSaved)
{
    altera(6004, [&](D& d) {
        gui::type(*d.edmObservacao, "Contrato revisto.");
        d.PageControl1->ClickTab(d.TabSheet5);
        // Row 3 is refused without a question. The click has saved the title by then, so the new
        // observation stays although nothing was deleted.
        excluiRecusado(d, 3, QString::fromUtf8("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística "
                                               "(77). Por favor, efetue a exclusão pela tela de Ocorrência de Logística."));
        saiSemGravar(d);
    });
    EXPECT_EQ(committed("SELECT OBSERVACAO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6004"),
              (Rows{{"Contrato revisto."}}));
    EXPECT_EQ(ocorrencias(6004).size(), 1);
}

TEST_F(Ocorrencias, AClickOnTheDescriptionShowsTheWholeObservation)
{
    const QString longa = QString(300, QLatin1Char('x'));
    // 300 characters, more than the window will show, with a creation date of tomorrow.
    ocorrencia(210, 3, 6001, "1", longa);
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet5);
        QString mostrado;
        user.onModal("TF_Titulo_Pagar_Ocorrencia", [&](ui::TForm& f) {
            auto& o = static_cast<TF_Titulo_Pagar_Ocorrencia&>(f);
            EXPECT_EQ(o.Caption(), QString::fromUtf8("Observação"));
            // Trimmed so that line ends of the memo do not count in the comparison.
            mostrado = o.mObservacao->Lines()->Text().trimmed();
            return ui::mrOk;
        });
        clicaCelula(static_cast<QAbstractItemView*>(d.DBGrid4->Widget()), 1, 4);
        // The first 250 of the 300 characters are expected.
        EXPECT_EQ(mostrado, longa.left(250));
        clicaCelula(static_cast<QAbstractItemView*>(d.DBGrid4->Widget()), 1, 6);   // the observation column shows no window
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

} // namespace
