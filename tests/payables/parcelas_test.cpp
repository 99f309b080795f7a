// Instalments of a payable title on the demo database, generated from the detail window's
// "G&erar Parcelas": their numbers, due dates by each mode, values (the invoice's remainder on the
// last), the cost rows that follow the value, the refusals, and one transaction for the whole run.
#include "tests/payables/payables_fixture.h"

#include <QDate>

#include "payables/U_GerarParcelasContasPagar.h"

using namespace pagar;

namespace {

using G = TF_GerarParcelasContasPagar;

// The counter continues after the title's own instalment and the text around it is kept.
// "1234-1/3" gives proxima 2, so i = 0, 1, 2 yield 1234-2/3, 1234-3/3 and 1234-4/3; the part after
// the slash does not grow. Without a dash the result starts with one: 500 becomes -501, and NF77,
// which is no number, starts at -1. In "X-Y-Z" the middle part is no number either, so counting
// starts at 1 and Z moves behind a slash.
TEST(NumeroParcela, TheNumberAfterTheTitlesInstalment)
{
    struct Caso {
        const char* numero;
        QStringList esperados;
    };
    const Caso casos[] = {
        {"1234-1/3", {"1234-2/3", "1234-3/3", "1234-4/3"}},
        {"NF77", {"-1", "-2"}},
        {"500", {"-501", "-502"}},
        {"AB-7", {"AB-8"}},
        {"X-Y-Z", {"X-1/Z"}},
    };
    for (const Caso& c : casos) {
        const payables::NumeroParcela n = payables::DecompoeNumero(QString::fromLatin1(c.numero));
        QStringList feitos;
        for (int i = 0; i < c.esperados.size(); ++i)
            feitos << n.numero(n.proxima + i);
        EXPECT_EQ(feitos, c.esperados) << c.numero;
    }
}

QDate Dia(int ano, int mes, int dia) { return QDate(ano, mes, dia); }

// Runs the instalment dialog from the detail window and reads back the titles and costs it made. A
// test prepares the source title, usually with vence, and calls gera with the input; ok queues the
// messages and presses the button. The new titles get numbers from 6100 on, which is how the
// queries tell them from the demo data.
class Parcelas : public TituloPagarTest {
protected:
    // The dialog as the detail opens it; `usuario` fills it and presses OK.
    void gera(int titulo, std::function<void(G&)> usuario)
    {
        altera(titulo, [&](D& d) {
            // Queued before the click on b_parcela, which opens the dialog and returns only after
            // it has closed. The result mrOk closes it, so one callback may run the generation
            // several times.
            user.onModal(QStringLiteral("TF_GerarParcelasContasPagar"), [usuario](ui::TForm& f) {
                auto& g = static_cast<G&>(f);
                EXPECT_EQ(g.Caption(), "Gerar Parcelas Contas Pagar");
                usuario(g);
                return ui::mrOk;
            });
            ASSERT_TRUE(d.b_parcela->Visible());
            gui::click(*d.b_parcela);
            depois(d);
            saiSemGravar(d);
        });
    }
    // Runs after the dialog has closed and before the detail window is left, the only moment to
    // see which title the detail then shows. A test that needs it assigns it before calling gera.
    std::function<void(D&)> depois = [](D&) {};
    void ok(G& g, const QString& mensagem = QStringLiteral("Parcelas geradas com sucesso !"))
    {
        // The confirmation comes before the outcome, and refusals also follow a Yes. The second
        // message is therefore either the success text or the refusal passed in.
        user.expectMessage("Confirma a criação das parcelas?").answer(ui::mrYes);
        user.expectMessage(mensagem);
        gui::click(*g.B_OK);
    }
    Rows parcelas(int desde = 6100)
    {
        return committed("SELECT NUMERO_TITULO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, ORIGEM FROM NORIX_FIN.TITULO_PAGAR "
                         "WHERE SEQUENCIAL_TITULO_PAGAR >= :1 ORDER BY SEQUENCIAL_TITULO_PAGAR",
                         {desde});
    }
    Rows custos()
    {
        return committed("SELECT SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM NORIX_FIN.CUSTO_TITULO_PAGAR "
                         "WHERE SEQUENCIAL_TITULO_PAGAR >= 6100 ORDER BY SEQUENCIAL_TITULO_PAGAR, ID_CUSTO_TITULO_PAGAR");
    }
    void vence(int titulo, const QDate& dia, const QString& numero)
    {
        // Sets both due dates to the same day, the start from which the instalments are counted,
        // and the number that the new ones continue.
        exec("UPDATE NORIX_FIN.TITULO_PAGAR SET DATA_VENCIMENTO_ORIGINAL = :1, DATA_VENCIMENTO = :1, NUMERO_TITULO = :2 "
             "WHERE SEQUENCIAL_TITULO_PAGAR = :3",
             {QDateTime(dia, QTime(0, 0)), numero, titulo});
    }
    // A stored date, as the day number the engine keeps.
    static QVariant D8(int ano, int mes, int dia) { return double(QDate(1899, 12, 30).daysTo(Dia(ano, mes, dia))); }
};

TEST_F(Parcelas, EndToEndThreeInstalmentsThirtyDaysApartWithTheirCostsAndASecondRunRefused)
{
    vence(6001, Dia(2025, 1, 10), "1234-1/3");
    QString valorMostrado;
    gera(6001, [&](G& g) {
        valorMostrado = g.Label7->Caption();
        EXPECT_TRUE(g.Edit2->Visible());
        EXPECT_FALSE(g.Panel2->Visible());
        // Only the count is typed; the interval in Edit2 keeps the dialog's own value, which the
        // due dates below show to be 30 days.
        gui::typeAndLeave(*g.Edit1, "3");
        ok(g);
        // Holds the last title made, 6102 after three instalments; a refused run leaves 0.
        EXPECT_EQ(g.v_new_sequencial, 6102);
        // The same numbers again: refused at the first, nothing more is made.
        ok(g, QString::fromUtf8("Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, "
                                "espécie e empresa!"));
        EXPECT_EQ(g.v_new_sequencial, 0);
    });
    EXPECT_EQ(valorMostrado, "1.500,00");
    EXPECT_EQ(erros, QStringList());
    // Due dates add 30 days each time, not a month: 10 January, 9 February, 11 March, 10 April.
    // Each instalment carries the full 1500 instead of a share of it. D8 turns a date into days
    // since 30 December 1899, so 9 February 2025 is compared as 45697.
    EXPECT_EQ(parcelas(), (Rows{{"1234-2/3", D8(2025, 2, 9), D8(2025, 2, 9), 1500, "D"},
                                {"1234-3/3", D8(2025, 3, 11), D8(2025, 3, 11), 1500, "D"},
                                {"1234-4/3", D8(2025, 4, 10), D8(2025, 4, 10), 1500, "D"}}));
    EXPECT_EQ(custos(), (Rows{{6100, "3.1.02", 1, 1500}, {6101, "3.1.02", 1, 1500}, {6102, "3.1.02", 1, 1500}}));
    EXPECT_EQ(committed("SELECT CODIGO_FORNECEDOR, CODIGO_EMPRESA, SEQUENCIAL_ESPECIE_TITULO, MULTA, OBSERVACAO, USUARIO_CRIACAO "
                        "FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6102"),
              (Rows{{500, 1, 3, 30, QString::fromUtf8("Frete de bobinas de aço, pago ao transportador."), "NORIX_DEMO"}}));
}

TEST_F(Parcelas, AFixedDayUsesTheDayTypedAndAFixedDateTheBaseDate)
{
    vence(6001, Dia(2025, 1, 31), "FR-1");
    gera(6001, [&](G& g) {
        g.AdrockRadioGroup1->SetItemIndex(1);
        EXPECT_TRUE(g.edtDiaFixo->Visible());
        EXPECT_FALSE(g.Edit2->Visible());
        gui::typeAndLeave(*g.Edit1, "2");
        // February has no 31st, so the first instalment falls on the 28th. The second returns to
        // 31 March, which shows that the typed day is used again and not the shortened one.
        gui::type(*g.edtDiaFixo, "31");
        ok(g);
        gui::type(*g.edtDiaFixo, "10");
        gui::typeAndLeave(*g.Edit1, "1");
        // With the kept number cleared, the run meets a number that is already taken. Its refusal
        // leaves no row due on the 10th.
        g.v_numero_titulo.clear();
        ok(g, QString::fromUtf8("Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, "
                                "espécie e empresa!"));
    });
    vence(6008, Dia(2025, 5, 15), "PREV-12");
    gera(6008, [&](G& g) {
        g.AdrockRadioGroup1->SetItemIndex(0);
        EXPECT_TRUE(g.cxDateEdit1->Visible());
        gui::typeAndLeave(*g.Edit1, "2");
        ok(g);
    });
    // With a fixed date both instalments of title 6008 fall on its own due date, 15 May. The
    // origin is taken from the source title: D for 6001, P for 6008.
    EXPECT_EQ(parcelas(), (Rows{{"FR-2", D8(2025, 2, 28), D8(2025, 2, 28), 1500, "D"},
                                {"FR-3", D8(2025, 3, 31), D8(2025, 3, 31), 1500, "D"},
                                {"PREV-13", D8(2025, 5, 15), D8(2025, 5, 15), 750, "P"},
                                {"PREV-14", D8(2025, 5, 15), D8(2025, 5, 15), 750, "P"}}));
}

TEST_F(Parcelas, TheLastInstalmentTakesTheInvoicesRemainder)
{
    // Invoice 8901 of 5000 carries title 6003 (2400), open to changes.
    exec("UPDATE NORIX_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 5000 WHERE SEQUENCIAL_NOTA_ENTRADA = 8901");
    // The approval state and the approval rows both have to go, otherwise the title opens read
    // only and the generation is refused.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'N' WHERE SEQUENCIAL_TITULO_PAGAR = 6003");
    exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = 6003");
    vence(6003, Dia(2025, 3, 1), "51020-1");
    gera(6003, [&](G& g) {
        gui::typeAndLeave(*g.Edit1, "2");
        ok(g);
        // The invoice leaves 5000 - 2400 = 2600. The first instalment takes the title's 2400 and
        // the last one the remaining 200, which the label shows after the run.
        EXPECT_EQ(g.Label7->Caption(), "200,00");
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(parcelas(), (Rows{{"51020-2", D8(2025, 3, 31), D8(2025, 3, 31), 2400, "M"},
                                {"51020-3", D8(2025, 4, 30), D8(2025, 4, 30), 200, "M"}}));
}

TEST_F(Parcelas, CostsOfSixtyAndFortyOnEightyBecomeSixtyAndTwenty)
{
    // The costs add up to 100 on a title of 80. They are used in order until the value is spent:
    // 60 fits and leaves 20, so the second cost of 40 is cut to 20.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET VALOR = 80 WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    exec("INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
         "CODIGO_OBJETO_CUSTO, VALOR) VALUES (92, 6008, '3.1.01', 1, 60)");
    exec("INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
         "CODIGO_OBJETO_CUSTO, VALOR) VALUES (93, 6008, '3.1.01', 2, 40)");
    gera(6008, [&](G& g) { ok(g); });
    EXPECT_EQ(custos(), (Rows{{6100, "3.1.01", 1, 60}, {6100, "3.1.01", 2, 20}}));
}

TEST_F(Parcelas, ARefusalHalfWayLeavesNoInstalmentAndTheListStaysOnTheTitle)
{
    vence(6001, Dia(2025, 1, 10), "1234-1/3");
    // Takes the number of the second instalment, with the company, supplier and kind of title
    // 6001. The first, 1234-2/3, is free, so the run fails only after it has begun.
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
         "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, VALOR, ORIGEM) VALUES (6090, 1, 500, 3, '1234-3/3', 10, 'D')");
    int mostrado = 0;
    depois = [&](D& d) { mostrado = d.MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR")->AsInteger(); };
    gera(6001, [&](G& g) {
        gui::typeAndLeave(*g.Edit1, "3");
        ok(g, QString::fromUtf8("Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, "
                                "espécie e empresa!"));
        // Forecasts need their company and issue date.
        g.cxRadioGroup1->SetItemIndex(1);
        EXPECT_TRUE(g.Panel2->Visible());
        EXPECT_EQ(g.EditEmpresaLocal->Text(), "1");
        // The company is proposed as 1, so it has to be emptied to reach the refusal.
        gui::type(*g.EditEmpresaLocal, "");
        ok(g, QString::fromUtf8("É necessário informar a Empresa Local!  "));
    });
    EXPECT_EQ(mostrado, 6001);
    // Starts at 6091 to leave out the row 6090 inserted above. The first instalment must be gone
    // too, as the whole run is one transaction.
    EXPECT_EQ(parcelas(6091), Rows{});
    EXPECT_EQ(custos(), Rows{});
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR >= 6091").toInt(), 0);
}

TEST_F(Parcelas, ATitleOpenedOnlyToBeLookedAtGivesNoInstalments)
{
    // 6003 is visaed: the list opens it read only.
    gera(6003, [&](G& g) {
        gui::typeAndLeave(*g.Edit1, "2");
        // The dialog still opens and asks for confirmation on a read-only title; the refusal comes
        // only after the Yes.
        ok(g, QString::fromUtf8("Operação não permitida! O título foi aberto somente para consulta."));
    });
    EXPECT_EQ(parcelas(), Rows{});
}

TEST_F(Parcelas, AfterTheDialogTheListShowsTheLastInstalmentInEdit)
{
    int mostrado = 0;
    depois = [&](D& d) {
        // Two instalments make titles 6100 and 6101, and the detail moves from 6001 to the last
        // one. After a refused run it stays on the source title instead.
        mostrado = d.MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR")->AsInteger();
        EXPECT_EQ(d.MainTable->State(), db::dsEdit);
        EXPECT_EQ(d.gerou_parcela, 1);
    };
    gera(6001, [&](G& g) {
        gui::typeAndLeave(*g.Edit1, "2");
        ok(g);
    });
    EXPECT_EQ(mostrado, 6101);
}

} // namespace
