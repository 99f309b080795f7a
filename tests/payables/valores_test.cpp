// The amounts of the payable title detail: the net value recomputed as the charges are left, the
// percentages turned into values, the currency with its quotation and exchange closing, and the
// payment history with its summary per currency; the advance balance; the server's amounts.
#include "tests/payables/payables_fixture.h"

#include "core/TDateTime.h"

using namespace pagar;

namespace {

// Drives the payable detail form as a user would and checks the amounts it shows, those it stores
// and those the server's package computes. A test shapes the stored rows with SQL, often through
// titulo(), opens the detail with altera or novo, then types in fields, leaves them and reads the
// results inside the callback, while the form is open. The callback also closes the form, saving
// or not; saved rows are read afterwards with committed. titulo() is public because the case table
// calls it through a Valores&, which C++ denies a derived test class for a protected member.
class Valores : public TituloPagarTest {
public:
    // Title 6008 as a case needs it, dates given as days from the workstation's today.
    void titulo(double valor, double multa, double mora, int vencimento, double desconto = 0, const char* tipo = "P",
                QVariant dataDesconto = {}, double descontoDiario = 0, double abatimento = 0, double taxa = 0,
                bool baixado = false)
    {
        // The statement writes all eleven columns on each call, so nothing of these carries over
        // from the previous case of a table. An empty dataDesconto makes the sum NULL, hence no
        // discount date, while 0 means today and -1 yesterday. DECODE has no default, so
        // DATA_BAIXA becomes NULL unless baixado is set, which also reopens a title that an
        // earlier case settled.
        exec("UPDATE NORIX_FIN.TITULO_PAGAR SET VALOR = :1, MULTA = :2, MORA_DIARIA = :3, "
             "DATA_VENCIMENTO_ORIGINAL = TRUNC(SYSDATE) + :4, DESCONTO = :5, TIPO_DESCONTO = :6, "
             "DATA_DESCONTO = TRUNC(SYSDATE) + :7, DESCONTO_DIARIO = :8, ABATIMENTO = :9, TAXA_BOLETO = :10, "
             "DATA_BAIXA = DECODE(:11, 1, TRUNC(SYSDATE)) WHERE SEQUENCIAL_TITULO_PAGAR = 6008",
             {valor, multa, mora, vencimento, desconto, tipo, dataDesconto, descontoDiario, abatimento, taxa,
              baixado ? 1 : 0});
    }
protected:
    // The net value the detail shows once a charge is left.
    QString liquido(int chave = 6008)
    {
        QString texto;
        altera(chave, [&](D& d) {
            // Entering and leaving the daily interest without typing is enough to make the form
            // recompute; the stored charges stay as titulo() wrote them. The text is copied out
            // before the form is closed without saving, so the row is the same for the next case.
            gui::focus(*d.DBEdit9);
            gui::leave(*d.DBEdit9);
            texto = d.DBEdit_ValorLiquido->Text();
            saiSemGravar(d);
        });
        return texto;
    }
};

// Discounts combine according to the abatement. Without one, both count: 1000 less 10 less 5 days
// of 2 until the due date is 980. With an abatement of 100 the daily discount is dropped when a
// plain discount exists: 1000 - 100 - 10 = 890. With no plain discount the daily one counts: 1000
// - 100 - 5 x 2 is 890 too, reached by the other branch. A settled title shows zero even though
// its fine and late days are still there.
TEST_F(Valores, TheNetValueOfToday)
{
    // titulo is a function and not a row of numbers because the update must run inside the loop,
    // after the case's clock is set.
    struct Caso {
        const char* nome;
        QDate hoje;
        std::function<void(Valores&)> titulo;
        QString liquido;
    };
    // The weekdays matter: the first date is a Thursday, with a Sunday four days earlier, and the
    // second a Monday, so that -1, -2 and -3 fall on Sunday, Saturday and Friday.
    const QDate quinta(2026, 12, 17), segunda(2026, 12, 21);
    // Four days late gives 1000 + 20 + 4 x 1 = 1024, and a boleto fee of 3,50 is added on top. A
    // title due on the weekend and opened on the Monday bears no fine or interest, but one due on
    // the Friday counts the weekend days as well: 1000 + 20 + 3 = 1023. A discount is still
    // granted on its limit date and lost the day after: 450, then 500.
    const Caso casos[] = {
        {"four days late", quinta, [](Valores& t) { t.titulo(1000, 20, 1, -4); }, "1.024,00"},
        {"four days late with a boleto fee", quinta, [](Valores& t) { t.titulo(1000, 20, 1, -4, 0, "P", {}, 0, 0, 3.5); },
         "1.027,50"},
        {"due on the Saturday before a Monday", segunda, [](Valores& t) { t.titulo(1000, 20, 1, -2); }, "1.000,00"},
        {"due on the Sunday before a Monday", segunda, [](Valores& t) { t.titulo(1000, 20, 1, -1); }, "1.000,00"},
        {"due on the Friday before a Monday", segunda, [](Valores& t) { t.titulo(1000, 20, 1, -3); }, "1.023,00"},
        {"10 % of 500 until today", quinta, [](Valores& t) { t.titulo(500, 0, 0, 10, 10, "P", 0); }, "450,00"},
        {"10 % of 500 until yesterday", quinta, [](Valores& t) { t.titulo(500, 0, 0, 10, 10, "P", -1); }, "500,00"},
        {"an amount of discount", quinta, [](Valores& t) { t.titulo(500, 0, 0, 10, 10, "V", 0); }, "490,00"},
        {"both discounts without abatement", quinta, [](Valores& t) { t.titulo(1000, 0, 0, 5, 10, "V", 0, 2); },
         "980,00"},
        {"an abatement takes only the discount", quinta,
         [](Valores& t) { t.titulo(1000, 0, 0, 5, 10, "V", 0, 2, 100); }, "890,00"},
        {"an abatement without discount takes the daily one", quinta,
         [](Valores& t) { t.titulo(1000, 0, 0, 5, 0, "V", {}, 2, 100); }, "890,00"},
        {"a settled title", quinta, [](Valores& t) { t.titulo(1000, 20, 1, -4, 0, "P", {}, 0, 0, 0, true); }, "0,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The clock comes before the update, since due and discount dates are counted from SYSDATE
        // and the weekend cases hold only if the row and the form start from the same day.
        core::setClockForTesting(QDateTime(c.hoje, QTime(10, 0)));
        c.titulo(*this);
        EXPECT_EQ(liquido(), c.liquido);
    }
}

TEST_F(Valores, PercentagesBecomeValuesAndInterestKindsExcludeEachOther)
{
    // All charges start at zero, so each amount checked below comes from what is typed. On a value
    // of 1500, 2 % gives a fine of 30 and 0,1 % a daily interest of 1,50.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET VALOR = 1500, MULTA = 0, JUROS_MULTA = 0, MORA_DIARIA = 0, JUROS_MORA = 0, "
         "VALOR_JUROS = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    altera(6008, [&](D& d) {
        gui::typeAndLeave(*d.dbMultaPerc, "2");
        EXPECT_EQ(d.DBEdit8->Text(), "30,00");
        gui::typeAndLeave(*d.dbMoraPerc, "0,1");
        EXPECT_EQ(d.DBEdit9->Text(), "1,50");
        // The interest value clears the daily interest and its percentage.
        gui::typeAndLeave(*d.DBEdit12, "7");
        EXPECT_EQ(d.DBEdit9->Text(), "0,00");
        EXPECT_EQ(d.dbMoraPerc->Text(), "0,00");
        // Leaving the daily interest alone clears nothing.
        gui::type(*d.DBEdit9, "2");
        gui::focus(*d.dbMoraPerc);
        EXPECT_EQ(d.DBEdit12->Text(), "7,00");
        // Leaving its percentage while a daily interest exists clears the interest value.
        gui::leave(*d.dbMoraPerc);
        EXPECT_EQ(d.DBEdit12->Text(), "0,00");
        // At this point the interest percentage is zero while the daily interest is 2. The row
        // saved must keep that typed 2, so a zero percentage may not overwrite it with zero.
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(committed("SELECT JUROS_MULTA, MULTA, MORA_DIARIA, VALOR_JUROS FROM NORIX_FIN.TITULO_PAGAR "
                        "WHERE SEQUENCIAL_TITULO_PAGAR = 6008"),
              (Rows{{2, 30, 2, 0}}));
}

TEST_F(Valores, TheDiscountAndTheDailyDiscountExcludeEachOther)
{
    // The order of the entries carries the test: daily discount 3, then discount 5 which clears
    // it, then daily discount 1 which clears the discount together with its limit date. A last
    // zero in the discount shuts the date and the combo box again and moves the focus on to the
    // daily discount, where a non-zero one had sent it to the combo box.
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBEdit16, "3");
        gui::typeAndLeave(*d.AdrockDBCalcEdit4, "5");
        EXPECT_EQ(d.DBEdit16->Text(), "0,00");
        EXPECT_TRUE(d.DBDateEdit4->Enabled());
        EXPECT_TRUE(d.DBComboBox1->Enabled());
        EXPECT_TRUE(d.DBComboBox1->Focused());
        gui::typeAndLeave(*d.DBDateEdit4, core::DateToStr(core::Date()));
        gui::typeAndLeave(*d.DBEdit16, "1");
        EXPECT_EQ(d.AdrockDBCalcEdit4->Text(), "0,00");
        EXPECT_TRUE(d.MainTable->FieldByName("DATA_DESCONTO")->IsNull());
        gui::typeAndLeave(*d.AdrockDBCalcEdit4, "0");
        EXPECT_FALSE(d.DBDateEdit4->Enabled());
        EXPECT_FALSE(d.DBComboBox1->Enabled());
        EXPECT_TRUE(d.DBEdit16->Focused());
        saiSemGravar(d);
    });
}

TEST_F(Valores, ABoletoFeeTakenBackToZeroLeavesTheNetValue)
{
    // The title is due in ten days and has no discount, so the fee is the one thing that separates
    // the net value from 1000.
    titulo(1000, 0, 0, 10, 0, "P", {}, 0, 0, 3.5);
    altera(6008, [&](D& d) {
        gui::focus(*d.dbEdtTaxaBoleto);
        gui::leave(*d.dbEdtTaxaBoleto);
        EXPECT_EQ(d.DBEdit_ValorLiquido->Text(), "1.003,50");
        // A zero has to trigger the recomputation like any other entry; if it were taken as
        // nothing entered, the field would still show 1.003,50.
        gui::typeAndLeave(*d.dbEdtTaxaBoleto, "0");
        EXPECT_EQ(d.DBEdit_ValorLiquido->Text(), "1.000,00");
        saiSemGravar(d);
    });
}

TEST_F(Valores, ANewTitlesAmountsFollowTheConfiguredNationalCurrency)
{
    // The national currency is the euro here: reais are a foreign currency.
    exec("UPDATE NORIX.CONFIG_NORIX SET MOEDA_NACIONAL = 3");
    // The quotation for reais is dated yesterday, so today's conversion has to accept an earlier
    // day's rate: 1000 x 0.17 = 170.
    exec("INSERT INTO NORIX_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (1, TRUNC(SYSDATE) - 1, 0.17)");
    // After this the only euro quotation is 400 days old. The euro title must still come out at
    // 1000, without a recent rate for the national currency.
    exec("DELETE FROM NORIX_FIN.COTACAO_INDICE WHERE CODIGO_INDICE = 3");
    exec("INSERT INTO NORIX_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (3, TRUNC(SYSDATE) - 400, 1)");
    struct Caso {
        const char* moeda;
        double total, titulo;
    };
    const Caso casos[] = {{"1", 1000, 170}, {"3", 1000, 1000}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.moeda);
        novo([&](D& d) {
            // Straight from the currency to the value: Tab would stop at the discount, whose exit
            // sends the focus to the daily discount.
            gui::type(*d.DBEdit4, c.moeda);
            gui::typeAndLeave(*d.DBEdit7, "1000");
            // VALOR_TOTAL keeps the amount as typed, in the title's own currency; VALOR_TITULO
            // holds it in the national one. The two agree only for currency 3 here.
            EXPECT_DOUBLE_EQ(d.MainTable->FieldByName("VALOR_TOTAL")->AsFloat(), c.total);
            EXPECT_DOUBLE_EQ(d.MainTable->FieldByName("VALOR_TITULO")->AsFloat(), c.titulo);
            // The exchange closing belongs to foreign currencies.
            EXPECT_EQ(d.pnlFechamentoCambio->Visible(), QString(c.moeda) != "3");
            saiSemGravar(d);
        });
    }
}

TEST_F(Valores, AThirdCurrencyShowsTheQuotationOfTheDay)
{
    novo([&](D& d) {
        EXPECT_FALSE(d.DBText_CotacaoDia->Visible());
        // Each currency is left for the value (Tab would stop at the discount, whose exit sends the
        // focus to the daily discount).
        const auto moeda = [&](const QString& codigo) {
            gui::type(*d.DBEdit4, codigo);
            gui::focus(*d.DBEdit7);
        };
        moeda("4");
        EXPECT_EQ(d.DBEdit_DescricaoIndice->Text(), "IGP-M");
        EXPECT_TRUE(d.DBText_CotacaoDia->Visible());
        EXPECT_EQ(d.DBText_CotacaoDia->Caption(), core::DateToStr(core::Date()) + " - 1,023");
        moeda("2");   // foreign currency 1: no quotation of the day
        EXPECT_FALSE(d.DBText_CotacaoDia->Visible());
        // The expected warning is announced before the step that raises it, because leaving the
        // emptied currency field brings the message up at once.
        user.expectMessage("Moeda Inválida").withType(ui::mtWarning);
        moeda("");
        saiSemGravar(d);
    });
}

TEST_F(Valores, ANationalTitleHasNoExchangeClosing)
{
    // A closing is planted on a national title to show that opening it for change already clears
    // both fields, before anything is saved. After saving, the date is NULL while the value is
    // stored as 0.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET DATA_FECHAMENTO_CAMBIO = TRUNC(SYSDATE), VALOR_FECHAMENTO_CAMBIO = 5.1 "
         "WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    altera(6008, [&](D& d) {
        EXPECT_FALSE(d.pnlFechamentoCambio->Visible());
        EXPECT_TRUE(d.MainTable->FieldByName("DATA_FECHAMENTO_CAMBIO")->IsNull());
        EXPECT_EQ(d.MainTable->FieldByName("VALOR_FECHAMENTO_CAMBIO")->AsFloat(), 0);
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(committed("SELECT DATA_FECHAMENTO_CAMBIO, VALOR_FECHAMENTO_CAMBIO FROM NORIX_FIN.TITULO_PAGAR "
                        "WHERE SEQUENCIAL_TITULO_PAGAR = 6008"),
              (Rows{{QVariant(), 0}}));
}

TEST_F(Valores, ATitleOpenedForViewKeepsItsQuotationOnThePaymentPage)
{
    // Title 6006 is settled (nothing open) and approved where approved titles are only seen.
    altera(6006, [&](D& d) {
        // Visiting the payment page may not write to the record: the dataset has to be in browse
        // state before and after the click, or the exit would ask about changes that the user
        // never made.
        EXPECT_EQ(d.MainTable->State(), db::dsBrowse);
        d.PageControl1->ClickTab(d.TabSheet3);
        EXPECT_EQ(d.MainTable->State(), db::dsBrowse);
        gui::click(*d.B_Sair);   // nothing changed: no question
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(erros, QStringList());
    // A title being changed with nothing open loses it.
    exec("UPDATE NORIX_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 1 WHERE CODIGO_EMPRESA = 1");
    altera(6006, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet3);
        EXPECT_EQ(d.MainTable->FieldByName("COTACAO_HOJE")->AsFloat(), 0);
        // Here the page did alter the record by setting COTACAO_HOJE to zero, so the form is left
        // by way of discarding changes and not by the plain exit used above.
        saiSemGravar(d);
    });
}

TEST_F(Valores, ThePaymentHistoryOfADollarTitleWithItsSummary)
{
    altera(6007, [&](D& d) {
        EXPECT_TRUE(d.pnlFechamentoCambio->Visible());
        d.PageControl1->ClickTab(d.TabSheet3);
        // The rows are read through the grid's own dataset and compared as a list, so their order
        // is checked along with their contents.
        db::TDataSet* baixa = d.DBGrid1->DataSource()->DataSet();
        Rows linhas;
        for (baixa->First(); !baixa->Eof(); baixa->Next())
            linhas << QVariantList{baixa->FieldByName("SITUACAO")->AsString(), baixa->FieldByName("ESTORNO")->AsInteger(),
                                   baixa->FieldByName("DOCUMENTO")->AsString(), baixa->FieldByName("CIFRA")->AsString(),
                                   baixa->FieldByName("VALOR_BRUTO")->AsFloat()};
        EXPECT_EQ(linhas, (Rows{{"Aprovado", 0, "(CAM) FX-0091", "US$", 500},
                                {"Aprovado", 0, "(TED) 88200", "R$", 530},
                                {"Estornado", 1, "(EST) 88200", "R$", 530},
                                {"Aprovado", 0, "(TED) 88377", "R$", 2700}}));
        EXPECT_TRUE(d.b_imprimir->Enabled());
        EXPECT_EQ(d.lbMoedaNacional->Caption(), "Moeda Nacional (R$) ");
        EXPECT_EQ(d.lbMoedaEstrangeira->Caption(), "US$ (US$) ");
        EXPECT_EQ(d.LbEstrangeira1->Caption(), "Liquidado (US$) ");
        EXPECT_TRUE(d.LbEstrangeira1->Visible());
        EXPECT_FALSE(d.LbEstrangeira2->Visible());
        EXPECT_TRUE(d.pnlCotacao->Visible());
        EXPECT_TRUE(d.pnlEstrangeira->Visible());
        // The reais total nets the reversal: 530 - 530 + 2700 = 2700. The dollar payment of 500 is
        // kept apart and appears in the foreign panel, whose second label stays hidden as there is
        // just one foreign currency.
        EXPECT_EQ(static_cast<ui::TDBText*>(d.FindComponent("DBText_Nacional"))->Caption(), "2.700,00");
        EXPECT_EQ(d.DBText_LiquidadoEstrangeira1->Caption(), "500,00");
        // Open: 1,500 dollars at today's 5.45.
        EXPECT_EQ(d.DBText_EmAberto->Caption(), "8.175,00");
        // This sum adds face amounts without converting them, 500 dollars plus 2700 reais, and
        // again leaves out the reversed 530.
        EXPECT_EQ(d.ValorBaixadoSemModalidade(), 500 + 2700);
        saiSemGravar(d);
    });
    // A national title without payments: one panel, the open amount is the updated value.
    altera(6008, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet3);
        EXPECT_FALSE(d.pnlCotacao->Visible());
        EXPECT_FALSE(d.pnlEstrangeira->Visible());
        EXPECT_FALSE(d.b_imprimir->Enabled());
        EXPECT_EQ(d.DBText_EmAberto->Caption(), "750,00");
        saiSemGravar(d);
    });
}

TEST_F(Valores, TheAdvanceShowsWhatCompensatedItAndTheTitleWhatPaidIt)
{
    // The same compensation is seen from both sides: the advance of 3000 has 1200 used and 1800
    // left, and its grid names title 6006, which in turn shows 1200 as paid.
    altera(6005, [&](D& d) {
        EXPECT_TRUE(d.p_Total->Visible());
        EXPECT_EQ(static_cast<ui::TDBEdit*>(d.FindComponent("DBEdit_VALOR_ADIANTAMENTO"))->Text(), "3.000,00");
        EXPECT_EQ(static_cast<ui::TDBEdit*>(d.FindComponent("DBEdit_T_COMPENSADO"))->Text(), "1.200,00");
        EXPECT_EQ(static_cast<ui::TDBEdit*>(d.FindComponent("DBEdit_SALDO"))->Text(), "1.800,00");
        EXPECT_EQ(d.DBGrid7->DataSource()->DataSet()->FieldByName("SEQUENCIAL_TITULO_PAGAR")->AsInteger(), 6006);
        gui::click(*d.B_Sair);
    });
    altera(6006, [&](D& d) {
        EXPECT_TRUE(d.tabTitulosAdiantamento->TabVisible());
        EXPECT_EQ(static_cast<ui::TDBEdit*>(d.FindComponent("DBEdit_TotalPago"))->Text(), "1.200,00");
        gui::click(*d.B_Sair);
    });
}

TEST_F(Valores, TheServersAmountsOfATitle)
{
    const auto valor = [&](const QString& sql) { return value("SELECT " + sql + " FROM DUAL").toDouble(); };
    // Dollar title 6007: 2,000 dollars, 500 paid in dollars and 2,700 reais in reais.
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(6007, SYSDATE, 2)"), 500);
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(6007, SYSDATE, 1)"), 2700);
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(6007, TRUNC(SYSDATE) - 11, 2)"), 0);
    // Only the dollar payment lowers the open amount, 2000 - 500 = 1500; the 2700 reais do not.
    // The updated value turns it into reais, 1500 x 5.45 = 8175, the figure the form shows as
    // open.
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(6007)"), 1500);
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(6007, TRUNC(SYSDATE))"), 1500 * 5.45);
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(6007)"), 3200);
    // Overdue 6002: 1,000 less the 25 abated, plus a fine of 20 and four days of 1.
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(6002, TRUNC(SYSDATE))"), 975);
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(6002, TRUNC(SYSDATE))"), 975 + 20 + 4);
    // Settled 6006: nothing open.
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(6006)"), 0);
    EXPECT_DOUBLE_EQ(valor("NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(6006, SYSDATE)"), 0);
    EXPECT_EQ(value("SELECT NORIX_FIN.DESCRICAO_TITULO(6001) FROM DUAL").toString(), "Transportes Iguaçu Ltda");
    EXPECT_EQ(value("SELECT NORIX_FIN.DESCRICAO_TITULO(6002) FROM DUAL").toString(), "Lubrificantes do Vale S.A.");
    // A number that belongs to no title yields NULL and not an empty text or an error.
    EXPECT_TRUE(value("SELECT NORIX_FIN.DESCRICAO_TITULO(1) FROM DUAL").isNull());
}

} // namespace
