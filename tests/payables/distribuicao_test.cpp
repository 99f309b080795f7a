// The cost apportionment of a payable title on the demo database: rows added, changed and deleted
// through the page "Distribuição Financeira" and its dialog, with the user's rights, the checks of a
// row with and without the unified chart of accounts, the rows an incoming invoice or an
// apportionment table gives, and the check that the rows add up to the title's value.
#include "tests/payables/payables_fixture.h"

#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "core/TDateTime.h"

using namespace pagar;

namespace {

using C = TF_Titulo_Pagar_Detalhe_Custo;

// The date value counts days, so adding dias moves it that many days from today. Test dates typed
// as text stay in the future whenever the suite runs.
QString DiaDaqui(int dias)
{
    return core::DateToStr(core::TDateTime(core::Date().value + dias));
}

// Fixture for tests that work the apportionment page and its dialog together. The order is fixed:
// register with noDialogo what the user does in the dialog, then click the button that opens it,
// since the dialog is handled during that click. Rows are then checked with custos, which reads
// what is committed and not what the grid shows.
class Distribuicao : public TituloPagarTest {
protected:
    // The dialog of the next row the user adds or changes; `usuario` fills it and saves or leaves.
    void noDialogo(std::function<void(C&)> usuario)
    {
        // The handler is found by the form's name, and the cast relies on that name belonging to
        // class C. usuario is captured by value because the handler runs after noDialogo has
        // returned. It gives no modal result of its own, so the tests look at ModalEnded() to see
        // whether a button closed the dialog.
        user.onModal(QStringLiteral("TF_Titulo_Pagar_Detalhe_Custo"), [usuario](ui::TForm& f) {
            usuario(static_cast<C&>(f));
            return ui::mrNone;
        });
    }
    // A row typed into the dialog and saved.
    void linha(D& d, const QString& valor, const QString& empenho, const QString& objeto)
    {
        // The lambda holds references to the parameters of linha, so it has to run before linha
        // returns; the click on b_adiciona at the end sees to that.
        noDialogo([&](C& c) {
            gui::typeAndLeave(*c.DBEdit1, valor);
            gui::typeAndLeave(*c.DBEdit3, empenho);
            // An empty objeto leaves DBEdit2 untouched instead of typing an empty text into it, so
            // whatever the dialog put there stays.
            if (!objeto.isEmpty())
                gui::typeAndLeave(*c.DBEdit2, objeto);
            // This helper is for rows that must be accepted: a refused save keeps the dialog open
            // and fails the check below. Tests of refusals fill the dialog themselves through
            // noDialogo.
            gui::click(*c.B_Grava);
            EXPECT_TRUE(c.ModalEnded());
        });
        gui::click(*d.b_adiciona);
    }
    // Leaves the dialog without saving the row.
    void saiSemGravar(C& c)
    {
        // The question is expected just when the dataset has pending updates or a changed record,
        // so the helper serves a dialog left untouched as well as a filled one. Answering no
        // discards the row.
        if (c.MainTable->UpdatesPending() || U_NORIX::DataSetAlterado(c.MainTable))
            user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
        gui::click(*c.B_Sair);
    }
    using TituloPagarTest::saiSemGravar;
    // Rows come back by falling value and then by object, not in the order they were entered.
    // Expected lists must follow that: a row of 300 entered before one of 700 is listed second.
    Rows custos(int titulo)
    {
        return committed("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM FROM NORIX_FIN.CUSTO_TITULO_PAGAR "
                         "WHERE SEQUENCIAL_TITULO_PAGAR = :1 ORDER BY VALOR DESC, CODIGO_OBJETO_CUSTO",
                         {titulo});
    }
};

// Follows a new title of 1000 from its first field to the stored record. The rows of 300 and 700
// are entered before the title itself is saved by its own button, and the payee is set last.
TEST_F(Distribuicao, EndToEndANewTitleApportionedInTwoRowsWithItsPayeeFromTheList)
{
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBEdit1, "NF-950");
        gui::typeAndLeave(*d.DBEdit2, "500");
        gui::typeAndLeave(*d.DBDateEdit2, DiaDaqui(30));
        gui::typeAndLeave(*d.DBEdit7, "1000");
        d.PageControl1->ClickTab(d.TabSheet2);
        EXPECT_EQ(d.DBText_ADistribuir->Caption(), "1.000,00");   // no rows: the whole value
        noDialogo([&](C& c) {
            EXPECT_EQ(c.Caption(), "Distribuição Financeira");
            EXPECT_EQ(c.DBEdit1->Text(), "1000,00");   // a first row proposes the whole value (focused: no grouping)
            EXPECT_EQ(c.Label_Empenho->Caption(), "Empenho");
            gui::typeAndLeave(*c.DBEdit1, "300");
            gui::typeAndLeave(*c.DBEdit3, "3.1.01");
            EXPECT_EQ(c.DBText_Empenho->Caption(), "(3.1.01) Materiais de consumo");
            gui::typeAndLeave(*c.DBEdit2, "1");
            EXPECT_EQ(c.DBText_Objeto->Caption(), "Compras");
            gui::type(*c.DBMemo1, "Óleo da prensa.");
            gui::click(*c.B_Grava);
            EXPECT_TRUE(c.ModalEnded());
        });
        // The title is stored before its first row.
        gui::click(*d.b_adiciona);
        // Read while the title's form is still open: the click that added the row has already
        // committed the title under number 6100, so that the row has a title to refer to.
        EXPECT_EQ(committed("SELECT NUMERO_TITULO, VALOR FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6100"),
                  (Rows{{"NF-950", 1000}}));
        // The totals on the page follow the saved row: 300 distributed out of 1000 leaves 700.
        EXPECT_EQ(d.DBText_Distribuido->Caption(), "300,00");
        EXPECT_EQ(d.DBText_ADistribuir->Caption(), "700,00");
        noDialogo([&](C& c) {
            // The proposed value is the remainder, so the second row is saved without typing an
            // amount and brings what is left to 0,00.
            EXPECT_EQ(c.DBEdit1->Text(), "700,00");   // what is left
            EXPECT_EQ(c.DBText_ADistribuir->Caption(), "700,00");
            gui::typeAndLeave(*c.DBEdit3, "3.1.01");
            gui::typeAndLeave(*c.DBEdit2, "2");
            gui::click(*c.B_Grava);
        });
        gui::click(*d.b_adiciona);
        EXPECT_EQ(d.DBGrid2->DataSource()->DataSet()->RecordCount(), 2);
        EXPECT_EQ(d.DBText_ADistribuir->Caption(), "0,00");
        // Santa Rita's freight is paid to the carrier's account.
        d.PageControl1->ClickTab(d.tbFavorecido);
        // The payee 510 differs from the supplier 500 typed at the start; the final query checks
        // that the title keeps both codes.
        gui::typeAndLeave(*d.edtFavorecido, "510");
        EXPECT_EQ(gui::find<ui::TDBEdit>(d, "DBEdit_RazaoFavorecido").Text(), "Transportes Iguaçu Ltda");
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(custos(6100), (Rows{{"3.1.01", 2, 700, QVariant()}, {"3.1.01", 1, 300, QVariant()}}));
    EXPECT_EQ(committed("SELECT OBSERVACAO FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE VALOR = 300"), (Rows{{"Óleo da prensa."}}));
    // The supplier stays 500 while the payee is 510, and the account id 1 is stored too, although
    // the test never typed it.
    EXPECT_EQ(committed("SELECT NUMERO_TITULO, CODIGO_FORNECEDOR, VALOR, CODIGO_FAVORECIDO, ID_CONTA_CORRENTE_ENTIDADE "
                        "FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6100"),
              (Rows{{"NF-950", 500, 1000, 510, 1}}));
}

// Title 6001 starts with one row worth its whole 1500. Lowering it to 1200 leaves 300 to
// distribute, and deleting it leaves the full 1500, which the warning must name.
TEST_F(Distribuicao, ARowIsChangedAndDeletedAndWhatIsMissingIsNamed)
{
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet2);
        noDialogo([&](C& c) {
            EXPECT_EQ(c.DBEdit3->Text(), "3.1.02");
            gui::typeAndLeave(*c.DBEdit1, "1200");
            gui::click(*c.B_Grava);
        });
        gui::click(*d.b_modifica);
        // The changed row is already committed here, before the title is saved or left.
        EXPECT_EQ(custos(6001), (Rows{{"3.1.02", 1, 1200, QVariant()}}));
        EXPECT_EQ(d.DBText_ADistribuir->Caption(), "300,00");
        // Both messages are announced before the click because one click on b_exclui brings them
        // in turn: the question, then the warning after the answer yes.
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        user.expectMessage("Atenção! Faltam 1.500,00 a serem distribuídos na apuração dos custos!!!").withType(ui::mtWarning);
        gui::click(*d.b_exclui);
        // Leaving the title without saving does not bring the row back: the deletion was committed
        // by its own button, as the check after the form closes confirms.
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(custos(6001), Rows{});
}

// Opens the same title twice, first without the parameter and then with it. The form is closed in
// between, so the second opening meets the new parameter from the start.
TEST_F(Distribuicao, TheAccountingHistoryIsShownWhereTheParameterAsksForItAndStoredByItsCode)
{
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet2);
        noDialogo([&](C& c) {
            EXPECT_FALSE(c.Panelhistorico->Visible());
            saiSemGravar(c);
        });
        gui::click(*d.b_modifica);
        saiSemGravar(d);
    });
    exec("INSERT INTO NORIX_FIS.PARAMETRO_CONTABIL (NOME, VALOR_N) VALUES ('p$_visualiza_historico_titulo_pagar', 1)");
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet2);
        noDialogo([&](C& c) {
            EXPECT_TRUE(c.Panelhistorico->Visible());
            // The user types the code 20, but the row stores the history's id, 2. The final query
            // would fail if the typed code were written instead.
            gui::typeAndLeave(*c.DBEdit4, "20");
            EXPECT_EQ(c.DBText_Historico->Caption(), "Despesa de frete");
            gui::click(*c.B_Grava);
            EXPECT_TRUE(c.ModalEnded());
        });
        gui::click(*d.b_modifica);
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT ID_HISTORICO FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"),
              (Rows{{2}}));
}

TEST_F(Distribuicao, RightsAndChecksOfARowWithTheirMessages)
{
    // One refused row: the fields to type, the message expected and how it is provoked. A null
    // preparo means no SQL is run, and an empty objeto means the object field is skipped.
    struct Caso {
        const char* nome;
        const char* preparo;   // SQL run first, or nothing
        const char* empenho;
        const char* objeto;
        QString mensagem;
        bool grava = false;   // refused by the save, not by leaving a field
    };
    const Caso casos[] = {
        {"a commitment the company does not charge", nullptr, "9.9.99", "",
         "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não ser "
         "um empenho financeiro! Verifique no cadastro de empenho!"},
        {"a commitment that is not a financial one",
         "UPDATE NORIX_GER.EMPENHO SET TIPO_EMPENHO_FINANCEIRO = 0 WHERE CODIGO_EMPENHO = '3.1.01'", "3.1.01", "",
         "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não ser "
         "um empenho financeiro! Verifique no cadastro de empenho!"},
        {"an object the user does not hold", nullptr, "3.1.02", "3",
         "Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou "
         "não pertencer a este empenho! Verifique no cadastro de empenho!"},
        {"a commitment without its object", nullptr, "3.1.01", "",
         "Empenho não cadastrado ou não permitido para o objeto de custo!"},
        {"a term shorter than the commitment's",
         "INSERT INTO NORIX_FIN.PARAMETROS_EMPENHO (CODIGO_EMPRESA, CODIGO_EMPENHO, DIAS_MINIMO_VENCIMENTO) "
         "VALUES (1, '3.1.01', 30)",
         "3.1.01", "1", "O prazo de vencimento deve ser maior que 30 dias!", true},
    };
    // Fixes the term of title 6008 at 10 days, so the last case, which demands 30, is refused
    // whatever dates the demo data holds.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET DATA_EMISSAO = TRUNC(SYSDATE), DATA_VENCIMENTO = TRUNC(SYSDATE) + 10 "
         "WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.preparo)
            exec(QString::fromUtf8(c.preparo));
        altera(6008, [&](D& d) {
            d.PageControl1->ClickTab(d.TabSheet2);
            noDialogo([&](C& dlg) {
                gui::typeAndLeave(*dlg.DBEdit1, "100");
                // The message is announced before the commitment is typed, because depending on
                // the case it comes on leaving DBEdit3, on leaving DBEdit2 or on the save.
                user.expectMessage(c.mensagem);
                gui::type(*dlg.DBEdit3, QString::fromUtf8(c.empenho));
                // The text is compared through QByteArray because objeto is a plain pointer, and
                // the pointer of an empty literal is not null. Without an object, the click on
                // B_Grava is what takes the user out of DBEdit3.
                if (QByteArray(c.objeto).isEmpty()) {
                    gui::click(*dlg.B_Grava);
                } else {
                    gui::leave(*dlg.DBEdit3);
                    gui::typeAndLeave(*dlg.DBEdit2, QString::fromUtf8(c.objeto));
                    // In the term case the object 1 is accepted when its field is left, so the
                    // save has to be clicked to bring the refusal. The unheld object 3 is already
                    // refused on leaving DBEdit2.
                    if (c.grava)
                        gui::click(*dlg.B_Grava);
                }
                // A refused row must keep the dialog open with its data, which is then discarded.
                EXPECT_FALSE(dlg.ModalEnded());
                saiSemGravar(dlg);
            });
            gui::click(*d.b_adiciona);
            saiSemGravar(d);
        });
        EXPECT_EQ(custos(6008), Rows{});
        // Both tables go back to their state for the next case. Without this, the second case
        // would leave 3.1.01 not financial, and the later cases that use it would meet that
        // refusal instead of their own.
        exec("DELETE FROM NORIX_FIN.PARAMETROS_EMPENHO");
        exec("UPDATE NORIX_GER.EMPENHO SET TIPO_EMPENHO_FINANCEIRO = 1");
    }
    // Without the right to touch the apportionment, no button does anything but say so.
    exec("UPDATE NORIX_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 0 WHERE USERNAME = 'NORIX_DEMO'");
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet2);
        // The first element is written as a std::pair so that the list's type can be deduced; the
        // other two convert to it. No dialog is prepared here, since each button must stop at its
        // message.
        for (auto [botao, acao] : {std::pair{d.b_adiciona, "adicionar"}, {d.b_modifica, "alterar"}, {d.b_exclui, "excluir"}}) {
            user.expectMessage(QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira !")
                                   .arg(QLatin1String(acao)))
                .withType(ui::mtInformation);
            gui::click(*botao);
        }
        saiSemGravar(d);
    });
    EXPECT_EQ(custos(6001), (Rows{{"3.1.02", 1, 1500, QVariant()}}));
    // On an approved title, without the right to change approved apportionments.
    exec("UPDATE NORIX_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 1, ALTERAR_DISTRIBUICAO = 0 "
         "WHERE USERNAME = 'NORIX_DEMO'");
    // The user has the general right again, but the title is now marked 'V' and
    // ALTERAR_DISTRIBUICAO is 0. The refusal therefore comes from the title's state, with a
    // different message from the ones above.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'V' WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet2);
        user.expectMessage("Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou "
                           "Vistados !");
        // No confirmation question is announced: the right is checked before the user is asked
        // whether to delete.
        gui::click(*d.b_exclui);
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(custos(6001), (Rows{{"3.1.02", 1, 1500, QVariant()}}));
}

// The commitment asks for 365 days, which would refuse the row as in the term case above, but a
// release for this title and user lets it through.
TEST_F(Distribuicao, AReleasedDueDateTakesACommitmentWithALongerTerm)
{
    exec("INSERT INTO NORIX_FIN.PARAMETROS_EMPENHO (CODIGO_EMPRESA, CODIGO_EMPENHO, DIAS_MINIMO_VENCIMENTO) "
         "VALUES (1, '3.1.01', 365)");
    // The release copies number, company, supplier and due date from the title itself, so it
    // matches the title whatever the demo data holds. Typing these values here would tie the test
    // to that data.
    exec("INSERT INTO NORIX_FIN.LIBERACAO_VENCIMENTO_PAGAR (NUMERO_TITULO, USUARIO_LIBERADO, CODIGO_EMPRESA, "
         "CODIGO_FORNECEDOR, DATA_VENCIMENTO) SELECT NUMERO_TITULO, 'NORIX_DEMO', CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
         "DATA_VENCIMENTO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    altera(6008, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, "100", "3.1.01", "1");
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(custos(6008), (Rows{{"3.1.01", 1, 100, QVariant()}}));
}

// With the unified chart on, the account decides the object: 3.1.01 brings object 2, 3.1.02 brings
// none, and 1.2.01 is refused. The title is moved to company 2 before it is opened.
TEST_F(Distribuicao, TheUnifiedChartTakesTheAccountsObjectOrNone)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET PLANO_CONTAS_UNIFICADO = 1");
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET CODIGO_EMPRESA = 2, CODIGO_EMPRESA_LOCAL = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    altera(6008, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet2);
        EXPECT_EQ(d.DBGrid2->Columns()->Items(2)->Title()->Caption(), "Conta Contábil");
        noDialogo([&](C& c) {
            EXPECT_EQ(c.Label_Empenho->Caption(), "Conta Contábil");
            EXPECT_FALSE(c.L_Conta_Contabil->Visible());
            gui::typeAndLeave(*c.DBEdit1, "100");
            // An account with one object puts it in and locks it.
            gui::typeAndLeave(*c.DBEdit3, "3.1.01");
            EXPECT_EQ(c.DBEdit2->Text(), "2");
            EXPECT_TRUE(c.DBEdit2->ReadOnly());
            EXPECT_FALSE(c.b_objeto->Enabled());
            gui::click(*c.B_Grava);
            EXPECT_TRUE(c.ModalEnded());
        });
        gui::click(*d.b_adiciona);
        // No amount is typed for this row, so it is saved with the proposed remainder, the title's
        // value less the 100 of the first row.
        noDialogo([&](C& c) {
            // An account without cost objects empties and locks the object.
            gui::typeAndLeave(*c.DBEdit3, "3.1.02");
            EXPECT_EQ(c.DBEdit2->Text(), "");
            EXPECT_TRUE(c.DBEdit2->ReadOnly());
            gui::click(*c.B_Grava);
        });
        gui::click(*d.b_adiciona);
        // The earlier rows have used up the whole value; this third dialog is opened just to see
        // the account refused and is left without saving.
        noDialogo([&](C& c) {
            user.expectMessage("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada "
                               "como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!");
            gui::typeAndLeave(*c.DBEdit3, "1.2.01");
            saiSemGravar(c);
        });
        gui::click(*d.b_adiciona);
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    // The title's value is read from the database because this test does not set it.
    const double valor = value("SELECT VALOR FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6008").toDouble();
    // A row without an object stores null, not zero. The remainder is listed first because custos
    // sorts by falling value, which needs a title worth more than 200.
    EXPECT_EQ(custos(6008), (Rows{{"3.1.02", QVariant(), valor - 100, QVariant()}, {"3.1.01", 2, 100, QVariant()}}));
}

// The check runs when the title is left, not when a row is saved: an incomplete apportionment can
// be stored, but the form stays open until the rows match the title's value.
TEST_F(Distribuicao, ATitleOfASpeciesThatAsksForItClosesOnlyWithItsWholeValueApportioned)
{
    exec("UPDATE NORIX_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1 WHERE CODIGO_ESPECIE = 'TIT'");
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET VALOR = 1000 WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    altera(6008, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet2);
        // One cent short of 1000 is enough to be refused, so the comparison allows no tolerance of
        // that size. The second row of 0,01 makes the sum exact.
        linha(d, "999,99", "3.1.01", "1");
        user.expectMessage("O total do rateio custo ( 999,99 ) não confere com o \r\nvalor do título ( 1.000,00 ) !")
            .withType(ui::mtError);
        gui::click(*d.B_Sair);
        EXPECT_FALSE(d.ModalEnded());
        linha(d, "0,01", "3.1.01", "2");
        gui::click(*d.B_Sair);
        EXPECT_TRUE(d.ModalEnded());
    });
    // A title of value 0 is never compared.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET VALOR = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    // The rows saved above still add up to 1000 while the title is now worth 0, and leaving brings
    // no message.
    altera(6008, [&](D& d) {
        gui::click(*d.B_Sair);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(erros, QStringList());
}

// Rows taken from an invoice carry origin "A". The test changes an amount, then tries to add and
// to delete a row, and finally makes the generation fail halfway.
TEST_F(Distribuicao, AnIncomingInvoicesTitleTakesItsApportionmentAndKeepsItsDestinations)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET DATA_SISTEMA_CUSTO_NE = TRUNC(SYSDATE) - 30");
    const QString trava = "Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de "
                          "Notas de Entrada, é necessário ajustar a Distribuição Financeira da Nota!";
    altera(6003, [&](D& d) {
        // Showing the page generates the rows, stored with the title.
        d.PageControl1->ClickTab(d.TabSheet2);
        // Read from the database with the form still open, so merely showing the page has
        // committed both rows, 1600 and 800, without a save by the user.
        EXPECT_EQ(custos(6003), (Rows{{"3.1.01", 1, 1600, "A"}, {"3.1.02", 3, 800, "A"}}));
        EXPECT_EQ(d.DBGrid2->DataSource()->DataSet()->RecordCount(), 2);
        // The invoice's rows take a new amount, not a new destination; none is added or deleted.
        noDialogo([&](C& c) {
            EXPECT_FALSE(c.DBEdit3->Enabled());
            EXPECT_FALSE(c.b_objeto->Enabled());
            gui::typeAndLeave(*c.DBEdit1, "700");
            gui::click(*c.B_Grava);
            EXPECT_TRUE(c.ModalEnded());
        });
        // The row being changed is the one of 1600. At 700 it falls below the row of 800, which is
        // why the final list has the two in the other order.
        gui::click(*d.b_modifica);
        noDialogo([&](C& c) {
            gui::typeAndLeave(*c.DBEdit1, "100");
            gui::typeAndLeave(*c.DBEdit3, "3.1.01");
            gui::typeAndLeave(*c.DBEdit2, "2");
            // The fields of the new row are accepted as they are typed; the refusal comes when it
            // is saved.
            user.expectMessage(trava).withType(ui::mtError);
            gui::click(*c.B_Grava);
            saiSemGravar(c);
        });
        gui::click(*d.b_adiciona);
        // Here the user is asked first and refused afterwards, so answering yes must still leave
        // the row in place.
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        user.expectMessage(trava);
        gui::click(*d.b_exclui);
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(custos(6003), (Rows{{"3.1.02", 3, 800, "A"}, {"3.1.01", 1, 700, "A"}}));

    // A generation that fails leaves neither its rows nor the title's change it was saved with.
    exec("DELETE FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6003");
    // Reading NEXTVAL uses up one number, so the two generated rows take the next two. If it gives
    // 50, they take 51 and 52; a row of title 6001 planted at 52 lets the first insert pass and
    // makes the second collide, which shows that the first is undone.
    const int proxima = value("SELECT NORIX_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL FROM DUAL").toInt() + 2;
    exec("INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) "
         "VALUES (:1, 6001, '3.1.02', 1)", {proxima});
    altera(6003, [&](D& d) {
        // Gives the title a pending change of its own, so the failed generation has something
        // besides its rows to roll back.
        gui::type(*d.edmObservacao, "Conferida.");
        d.PageControl1->ClickTab(d.TabSheet2);
        EXPECT_EQ(erros.size(), 1);
        saiSemGravar(d);
    });
    EXPECT_EQ(custos(6003), Rows{});
    // The demo title's observation is not known to this test, so it checks just that the typed
    // text was not stored.
    EXPECT_NE(committed("SELECT OBSERVACAO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6003"),
              (Rows{{"Conferida."}}));
}

// The same generation as in the test before, but started by the title's save button instead of the
// page. Rows and title must be written together or not at all.
TEST_F(Distribuicao, SavingAnIncomingInvoicesTitleWritesItsRowsWithTheSaveOrNothing)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET DATA_SISTEMA_CUSTO_NE = TRUNC(SYSDATE) - 30");
    // Not vised yet, so its observation may be changed.
    exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = 6003");
    // Saved without the page ever shown: the rows come with the title's save.
    altera(6003, [&](D& d) {
        gui::type(*d.edmObservacao, "Conferida.");
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(custos(6003), (Rows{{"3.1.01", 1, 1600, "A"}, {"3.1.02", 3, 800, "A"}}));
    EXPECT_EQ(committed("SELECT OBSERVACAO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6003"),
              (Rows{{"Conferida."}}));

    // The second generated row cannot be written: neither the first nor the title's change is kept,
    // and the title stays open with what the user typed.
    exec("DELETE FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6003");
    // The number is taken afresh because the successful save above has moved the sequence on; the
    // planted row has to meet the second of the two rows generated next.
    const int proxima = value("SELECT NORIX_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL FROM DUAL").toInt() + 2;
    exec("INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) "
         "VALUES (:1, 6001, '3.1.02', 1)", {proxima});
    altera(6003, [&](D& d) {
        gui::type(*d.edmObservacao, "Conferida de novo.");
        gui::click(*d.B_Grava);
        // This failure is expected and stays in erros, so this half of the test does not end by
        // requiring the list to be empty.
        EXPECT_EQ(erros.size(), 1);
        EXPECT_FALSE(d.ModalEnded());
        EXPECT_EQ(d.edmObservacao->Text(), "Conferida de novo.");
        saiSemGravar(d);
    });
    EXPECT_EQ(custos(6003), Rows{});
    // The text of the first, successful save is still there, which proves that the second one was
    // rolled back and did not blank or replace it.
    EXPECT_EQ(committed("SELECT OBSERVACAO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6003"),
              (Rows{{"Conferida."}}));
}

// Table 1 splits the title's value into 60 and 40 per cent: 1500 gives 900 and 600. The second
// half repeats the click with a blocked second row.
TEST_F(Distribuicao, AnApportionmentTableWritesItsRowsWithTheTitlesSaveOrNone)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET PLANO_CONTAS_UNIFICADO = 1");
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET VALOR = 1500 WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    altera(6008, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet2);
        EXPECT_TRUE(d.Panel12->Visible());
        gui::type(*d.Edit2, "1");
        user.expectMessage("Deseja incluir a Distribuição Financeira com base na Tabela Manutenção e compras?")
            .answer(ui::mrYes);
        gui::click(*d.SpeedButton5);
        EXPECT_EQ(d.DBGrid2->DataSource()->DataSet()->RecordCount(), 2);
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
    // The title was left without its own save, yet the rows are stored, since confirming the
    // table's question had already written them.
    EXPECT_EQ(custos(6008), (Rows{{"3.1.01", 2, 900, QVariant()}, {"3.1.01", 1, 600, QVariant()}}));

    // The table's second row cannot be written: the title's new value is not stored either.
    exec("DELETE FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    const int proxima = value("SELECT NORIX_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL FROM DUAL").toInt() + 2;
    exec("INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) "
         "VALUES (:1, 6001, '3.1.02', 1)", {proxima});
    altera(6008, [&](D& d) {
        // This value is still unsaved when the table is applied. Had that succeeded, the rows
        // would be 1200 and 800 and the title would be stored with 2000.
        gui::typeAndLeave(*d.DBEdit7, "2000");
        d.PageControl1->ClickTab(d.TabSheet2);
        gui::type(*d.Edit2, "1");
        user.expectMessage("Deseja incluir a Distribuição Financeira com base na Tabela Manutenção e compras?")
            .answer(ui::mrYes);
        gui::click(*d.SpeedButton5);
        EXPECT_EQ(erros.size(), 1);
        saiSemGravar(d);
    });
    // The title keeps 1500, the value set by the SQL at the start, and the first row written
    // before the failure is gone as well.
    EXPECT_EQ(committed("SELECT VALOR FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6008"), (Rows{{1500}}));
    EXPECT_EQ(custos(6008), Rows{});
}

} // namespace
