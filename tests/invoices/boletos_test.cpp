// The return's invoice on the demo database end to end: two titles typed in its titles tab, an NF-e
// referenced, its boletos printed by laser from the invoice list (a nosso número per title, the PDF
// read back), and the invoice cancelled from the list; the print window's refusals.
#include "boletos/U_EdocImpressaoBoleto.h"
#include "invoices/print/U_Nota_Faturada_Detalhe_Impressao.h"
#include "invoices/standalone/U_Nota_Avulsa_Cancela.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Documentos_Referenciados.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "tests/invoices/devolucao_demo_fixture.h"
#include "tests/support/Pdf.h"

namespace {

using Rows = QList<QVariantList>;
using Impressao = TF_Nota_Faturada_Detalhe_Impressao;

// Takes the invoice of a goods return from its detail window to printed boletos and cancellation,
// and checks the refusals on the way. The helpers split the work: laser and homologada prepare the
// bank's settings in the database, novoTitulo fills in a title from the detail window, and
// listaNaNota opens the list that imprime then prints from, so it has to be called first. Modal
// windows are answered by handlers registered before the click that opens them, since that click
// returns only when the window has closed.
class Boletos : public notatest::DevolucaoDemoTest {
protected:
    // The list goes before the fixture's own teardown, and the global that pointed to it is
    // cleared so that it does not dangle into the next test.
    void TearDown() override
    {
        lista.reset();
        F_Nota_Avulsa = nullptr;
        DevolucaoDemoTest::TearDown();
    }
    // Due dates are counted from today, so the titles stay in the future whenever the test runs.
    static QString Dia(int dias) { return core::DateToStr(core::TDateTime(core::Date().value + dias)); }
    void laser()
    {
        // The update below changes nothing if company 1 has no parameter row, so one is inserted
        // first.
        if (value("SELECT COUNT(*) FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1").toInt() == 0)
            exec("INSERT INTO NORIX_FIN.PARAMETROS (CODIGO_EMPRESA) VALUES (1)");
        exec("UPDATE NORIX_FIN.PARAMETROS SET IMPRIME_BOLETO_LASER = 1 WHERE CODIGO_EMPRESA = 1");
        commit();
    }
    // The Bradesco account's boletos of species 1, under approval in the demo, are homologated.
    void homologada()
    {
        exec("UPDATE NORIX_FIN.HOMOLOGACAO_BOLETO SET VERSAO_PATCH = '1', HOMOLOGADO = 1 "
             "WHERE ID_ESPECIE_COBRANCA = 1 AND SEQUENCIAL_CONTA_CORRENTE = 2370");
        commit();
    }
    // Adds a title through its editor, with the amount as typed text with a decimal comma, such as
    // 46,90. The save button itself must end the window, so the handler returns mrNone, and the
    // ModalEnded check catches a save that was refused.
    void novoTitulo(TF_Nota_Avulsa_Detalhe& d, const QString& numero, const QString& valor, int dias)
    {
        user.onModal("TF_Titulo_Receber_Novo_Detalhe", [&](ui::TForm& f) {
            auto& t = static_cast<TF_Titulo_Receber_Novo_Detalhe&>(f);
            gui::typeAndLeave(*t.DBEdit_Numero, numero);
            gui::typeAndLeave(*t.DBEdit_Empenho, QStringLiteral("4.2.01"));
            gui::typeAndLeave(*t.DBEdit_EspecieCobranca, QStringLiteral("1"));
            gui::typeAndLeave(*t.DBEdit_Banco, QStringLiteral("237"));
            gui::typeAndLeave(*t.DBDate_VencimentoOriginal, Dia(dias));
            gui::typeAndLeave(*t.DBEdit_Valor, valor);
            gui::click(*t.B_Grava);
            EXPECT_TRUE(t.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.b_add_titulo);
    }
    // The invoice list of company 1 on invoice 7003.
    TF_Nota_Avulsa& listaNaNota()
    {
        // The window is owned by the fixture and the global only borrows it, so both are set
        // together before the list is shown.
        lista.reset(core::Create<TF_Nota_Avulsa>(nullptr));
        F_Nota_Avulsa = lista.get();
        lista->Show();
        EXPECT_TRUE(lista->AbreNota(7003, 1));
        return *lista;
    }
    // Runs the given steps while the print window is open, then leaves it by its own button. The
    // flag makes the test fail if the menu item opens no window, in which case the steps would
    // have been skipped unnoticed.
    void imprime(const std::function<void(Impressao&)>& age)
    {
        bool aberta = false;
        user.onModal("TF_Nota_Faturada_Detalhe_Impressao", [&](ui::TForm& f) {
            aberta = true;
            age(static_cast<Impressao&>(f));
            gui::click(*static_cast<Impressao&>(f).b_Sair);
            return ui::mrNone;
        });
        lista->Boletos1->Click();
        EXPECT_TRUE(aberta);
    }
    core::Owned<TF_Nota_Avulsa> lista;
};

TEST_F(Boletos, TitlesReferenceLaserBoletosAndCancellationFromTheReturnsInvoice)
{
    laser();
    homologada();
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        gui::typeAndLeave(*d.DBEdit17, QStringLiteral("60"));
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("800"));
        d.PageControl1->ClickTab(d.TabTitulos);
        ASSERT_EQ(d.Q_Titulo_Receber->RecordCount(), 1);   // the server's title, replaced by two typed ones
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        // The warning follows the titles' running total. Deleting the only title brings it to 0,00
        // and the first new one to 50,00; the second makes 96,90, for which no warning is
        // expected.
        user.expectMessageContaining("AVISO: O valor total das duplicatas ( 0,00 )");
        gui::click(*d.b_exclui_titulo);
        user.expectMessageContaining("AVISO: O valor total das duplicatas ( 50,00 )");
        novoTitulo(d, QStringLiteral("1533/1"), QStringLiteral("50"), 30);
        novoTitulo(d, QStringLiteral("1533/2"), QStringLiteral("46,90"), 60);
        d.PageControl1->ClickTab(d.TabDocumentosReferenciados);
        user.onModal("TF_Nota_Avulsa_Detalhe_Documentos_Referenciados", [&](ui::TForm& f) {
            auto& p = static_cast<TF_Nota_Avulsa_Detalhe_Documentos_Referenciados&>(f);
            gui::click(*p.blocaliza);
            EXPECT_TRUE(p.Q_Documentos->Locate("ID_NOTA_FISCAL", 9402));
            p.Q_Documentos->Edit();
            // The choice is made by editing the row's SELECIONAR field, and it must be posted
            // before the confirm button is clicked.
            p.Q_Documentos->FieldByName("SELECIONAR")->SetAsInteger(1);
            p.Q_Documentos->Post();
            gui::click(*p.bConfirmar);
            return ui::mrNone;
        });
        gui::click(*d.bAdicionaDocumentosReferenciados);
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(rows("SELECT ID_NOTA_FISCAL_REFERENCIADA FROM NORIX_MAT.NOTA_SAIDA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_SAIDA = 7003"),
              (Rows{{9402}}));

    // Its NF-e authorised, the boletos may print.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9003");
    commit();
    auto& l = listaNaNota();
    QString unido;
    imprime([&](Impressao& w) {
        EXPECT_EQ(w.Caption(), "Detalhe Nota Faturada");
        // With the laser parameter set, the laser button shows while the matrix print and its
        // number field are disabled. The second test sees the opposite without it.
        EXPECT_TRUE(w.B_ImpressaoLaser->Visible());
        EXPECT_FALSE(w.b_imprime->Enabled());
        EXPECT_FALSE(w.boleto_1->Enabled());
        EXPECT_EQ(w.CurrencyEdit1->Text(), "237");
        EXPECT_EQ(w.DBGrid1->SelectedRows().Count(), 1);
        gui::savePicture(w, notatest::foto(QStringLiteral("nota_avulsa_boletos.png")));
        user.expectPrintDocumentContaining("Merge.pdf");
        gui::click(*w.B_ImpressaoLaser);
        // An assertion stops only this lambda; the text then stays empty and the checks on it
        // further down fail too. The merged file is read here because its path is reached through
        // the window, which closes right after.
        ASSERT_NE(w.Motor(), nullptr);
        unido = support::textoDoPdf(w.Motor()->ArquivoUnido());
    });
    // Each title took the bank's next nosso número, committed, and its boleto is in the printed file.
    const Rows numeros = rows("SELECT T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER T "
                              "JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = "
                              "T.SEQUENCIAL_TITULO_RECEBER WHERE R.SEQUENCIAL_NOTA_SAIDA = 7003 ORDER BY 1");
    // The bank's counter holds the last number given: from 4100 the two titles take 4101 and 4102,
    // and the counter ends at 4102.
    EXPECT_EQ(numeros, (Rows{{"1533/1", "4101"}, {"1533/2", "4102"}}));
    EXPECT_EQ(value("SELECT NUMERO_BOLETO FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = 237").toInt(), 4102);
    EXPECT_TRUE(unido.contains("50,00")) << unido.toStdString();
    EXPECT_TRUE(unido.contains("46,90"));
    EXPECT_TRUE(unido.contains("METALÚRGICA SANTA RITA LTDA", Qt::CaseInsensitive));

    // Cancelled from the list: the invoice is 'C' with its reason.
    user.onModal("TF_Nota_Avulsa_Cancela", [&](ui::TForm& f) {
        auto& c = static_cast<TF_Nota_Avulsa_Cancela&>(f);
        gui::typeAndLeave(*c.Edit1, QStringLiteral("devolução desfeita"));
        // The question is expected before the OK click, since it is asked during that click.
        user.expectMessage("Confirma o cancelamento da Nota de Saida!").answer(ui::mrYes);
        gui::click(*c.B_OK);
        return ui::mrNone;
    });
    l.Cancela1->Click();
    EXPECT_EQ(rows("SELECT SITUACAO, OBSERVACOES_LIVROS_FISCAIS FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7003"),
              (Rows{{"C", "devolução desfeita"}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Bank 0 and an empty choice are refused before anything is done; the matrix print has no routine
// to run; an invoice whose NF-e waits for transmission prints nothing.
TEST_F(Boletos, ThePrintWindowRefusesBeforeItPrints)
{
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        gui::typeAndLeave(*d.DBEdit17, QStringLiteral("60"));
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("800"));
        d.PageControl1->ClickTab(d.TabTitulos);
        gui::click(*d.B_Sair);
    });
    homologada();
    // Gives the invoice's titles by SQL what the first test types by hand, species 1 and bank 237,
    // so that they belong to the homologated account.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 1, CODIGO_BANCO = 237 WHERE SEQUENCIAL_TITULO_RECEBER IN "
         "(SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = 7003)");
    commit();
    listaNaNota();
    imprime([&](Impressao& w) {
        EXPECT_TRUE(w.b_imprime->Enabled());   // no laser parameter: the matrix print
        EXPECT_FALSE(w.B_ImpressaoLaser->Visible());
        // The number is typed twice and must agree: 15 against 16 is refused and the first field
        // emptied. With 15 in both the check passes, and the print goes on to the message that it
        // cannot be run.
        user.expectMessage("Número do boleto não confere! Digite novamente!");
        gui::typeAndLeave(*w.boleto_1, QStringLiteral("15"));
        gui::typeAndLeave(*w.boleto_2, QStringLiteral("16"));
        gui::click(*w.b_imprime);
        EXPECT_TRUE(w.boleto_1->Text().isEmpty());
        gui::typeAndLeave(*w.boleto_1, QStringLiteral("15"));
        gui::typeAndLeave(*w.boleto_2, QStringLiteral("15"));
        user.expectMessage("Não foi possível executar a impressão de boletos do banco");
        gui::click(*w.b_imprime);
        // Bank 0 reads as all banks in the label, yet the laser print refuses it.
        gui::typeAndLeave(*w.CurrencyEdit1, QStringLiteral("0"));
        EXPECT_EQ(w.Label5->Caption(), "<Todos>");
        user.expectMessage("Não é possível imprimir os boletos para o banco 000!!!");
        // The laser button is hidden in this setup, so its handler is called directly.
        w.B_ImpressaoLaserClick(w.B_ImpressaoLaser);
        gui::typeAndLeave(*w.CurrencyEdit1, QStringLiteral("237"));
        // With the bank valid again, the empty selection is the only thing left to refuse.
        w.DBGrid1->SelectedRows().Clear();
        user.expectMessage("Selecione alguma Nota para poder imprimir o boleto!!!");
        w.B_ImpressaoLaserClick(w.B_ImpressaoLaser);
        // The invoice's NF-e in normal emission, not authorised yet: nothing is printed.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_EMISSAO = 1 WHERE ID_NOTA_FISCAL = 9003");
        commit();
        // After the toggle the refusal is no longer about an empty selection, so the print gets as
        // far as the state of the NF-e.
        gui::toggle(*w.CheckBox1);
        user.expectMessage("ATENÇÃO: o boleto só poderá ser impresso após a transmissão da nota !");
        w.B_ImpressaoLaserClick(w.B_ImpressaoLaser);
        // The engine that the first test reads its merged file from was not created, so the
        // refusals came before any boleto was drawn.
        EXPECT_EQ(w.Motor(), nullptr);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO B JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R "
                    "ON R.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER WHERE R.SEQUENCIAL_NOTA_SAIDA = 7003").toInt(), 0);
    // Still the starting number: a refused print must not use up a nosso número.
    EXPECT_EQ(value("SELECT NUMERO_BOLETO FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = 237").toInt(), 4100);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
