// The payment history of a payable title printed from its detail on the demo database: the
// title's header, its settlements and the summary, with one "Liquidado" line for a title in reais.
#include "tests/payables/payables_fixture.h"

#include "framework/U_Preview.h"
#include "platform/report/Report.h"

using namespace pagar;

namespace {

// Reads the printed history out of the preview window, from the items of the prepared pages, so
// the tests can check both the words and the places of the lines.
class ImpressaoPagar : public TituloPagarTest {
protected:
    // The tops of the summary's lines in the printed history of `titulo` (-1 for a line not printed).
    struct Linhas {
        double nacional = -1, estrangeira = -1, aberto = -1;
    };
    // `textos` is appended to, not cleared, and receives the texts of all the pages. The tops are
    // returned by value once the detail is closed.
    Linhas imprime(int titulo, QStringList& textos)
    {
        Linhas l;
        altera(titulo, [&](D& d) {
            d.PageControl1->ClickTab(d.TabSheet3);
            // The preview is modal and opens inside the click on b_imprimir, so its handler must
            // be in place before. The report is read while the preview is still open.
            user.onModal("TF_Preview", [&](ui::TForm& f) {
                rpt::TReport* r = static_cast<TF_Preview&>(f).ppViewer1->Report();
                for (const rpt::TPreparedPage& p : r->Pages()) {
                    textos += p.Texts();
                    // Each label's name is paired with the address of its field, and a label not
                    // found leaves the field at -1. Should a label be on several pages, the last
                    // one's top is kept.
                    for (auto [nome, topo] : {std::pair{"ppLabelNacional", &l.nacional}, {"ppLabelEstrangeira", &l.estrangeira},
                                              {"ppLabelEmAberto", &l.aberto}})
                        if (const rpt::TPageItem* i = p.Find(QLatin1String(nome)))
                            *topo = i->rect.top();
                }
                // Closes the preview, so that the click returns and the detail can be left.
                return ui::mrCancel;
            });
            gui::click(*d.b_imprimir);
            saiSemGravar(d);
        });
        return l;
    }
};

TEST_F(ImpressaoPagar, WithAForeignCurrencyBothSettledLinesPrintAboveTheOpenAmount)
{
    QStringList textos;
    const Linhas l = imprime(6006, textos);
    // Stops here when the national line was not printed, as distances measured from -1 would mean
    // nothing.
    ASSERT_GT(l.nacional, 0);
    // Distances between lines are compared rather than their tops, so it does not matter where on
    // the page the summary falls. The foreign line lies 21.96 - 17.727 = 4.233 mm below the
    // national one, and the open amount 26.194 - 17.727 = 8.467 mm.
    EXPECT_NEAR(l.estrangeira - l.nacional, rpt::mm(21.96) - rpt::mm(17.727), 0.01);
    EXPECT_NEAR(l.aberto - l.nacional, rpt::mm(26.194) - rpt::mm(17.727), 0.01);
    EXPECT_TRUE(textos.join(" ").contains("Liquidado (US$)")) << textos.join(" | ").toStdString();
}

TEST_F(ImpressaoPagar, APaymentHistoryInReaisShowsOneSettledLineWithTheOpenAmountRightUnderIt)
{
    // Without a foreign currency configured the page shows the national "Liquidado" line alone.
    exec("UPDATE NORIX.CONFIG_NORIX SET MOEDA_ESTRANGEIRA1 = NULL");
    // Collects the print by itself instead of through imprime, because it also checks the button
    // before clicking it.
    QStringList textos;
    double nacional = -1, aberto = -1, estrangeira = -1;
    altera(6006, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet3);
        ASSERT_TRUE(d.b_imprimir->Visible());
        ASSERT_TRUE(d.b_imprimir->Enabled());
        user.onModal("TF_Preview", [&](ui::TForm& f) {
            rpt::TReport* r = static_cast<TF_Preview&>(f).ppViewer1->Report();
            for (const rpt::TPreparedPage& p : r->Pages()) {
                textos += p.Texts();
                if (const rpt::TPageItem* i = p.Find("ppLabelNacional"))
                    nacional = i->rect.top();
                if (const rpt::TPageItem* i = p.Find("ppLabelEmAberto"))
                    aberto = i->rect.top();
                // Here `estrangeira` is a mark and not a position: 1 if the line is on some page,
                // -1 if on none.
                if (p.Find("ppLabelEstrangeira"))
                    estrangeira = 1;
            }
            return ui::mrCancel;
        });
        gui::click(*d.b_imprimir);
        saiSemGravar(d);
    });
    // The separator goes between the items, so each phrase looked for below has to lie within a
    // single printed item.
    const QString tudo = textos.join(" | ");
    for (const char* t : {"Histórico Pagamento", "N° Título:", "EC-7781", "Fornecedor:", "Embalagens Catarinense",
                          "2.000,00", "800,00", "Original", "Atualizado", "Liquidado", "Em Aberto", "NORIX_DEMO",
                          "Emissão : "})
        EXPECT_TRUE(tudo.contains(QString::fromUtf8(t))) << t << "\n" << tudo.toStdString();
    EXPECT_EQ(estrangeira, -1);   // no foreign line
    ASSERT_GT(nacional, 0);
    // The open amount moves up into the place of the missing foreign line: 4.233 mm below the
    // national one, not the 8.467 mm it has when both are printed.
    EXPECT_NEAR(aberto - nacional, rpt::mm(21.96) - rpt::mm(17.727), 0.01);
    EXPECT_EQ(erros, QStringList());
}

} // namespace

namespace {

TEST_F(ImpressaoPagar, TheListingShowsTheTitlesTheirTotalsAndTheDateDayFirst)
{
    // A fixed clock makes the printed moment predictable. Day 4 and month 3 differ, so a swapped
    // order would show, and the hour 9 must print without a leading zero.
    core::setClockForTesting(QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
    auto& l = lista();
    // Taken before the print, to be compared with the format the field has after it.
    const QString formato = l.Q_TituloPagar->FieldByName("VALOR")->DisplayFormat;
    QStringList textos;
    // Registered before the click on B_Print, which does not return until the preview closes.
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        rpt::TReport* r = static_cast<TF_Preview&>(f).ppViewer1->Report();
        for (const rpt::TPreparedPage& p : r->Pages())
            textos += p.Texts();
        return ui::mrCancel;
    });
    gui::click(*l.B_Print);
    const QString tudo = textos.join(" | ");
    for (const char* t : {"Listagem de Títulos a Pagar", "[X] Abertos", "[ ] Liquidados", "[ ] Vencidos", "[ ] PagFor",
                          "Empresa: <Todas>", "FR-1180", "Metalúrgica Santa Rita Ltda", "1.500,00", "Total",
                          "Emissão: 04/03/2026 9:15:00", "Usuário: NORIX_DEMO"})
        EXPECT_TRUE(tudo.contains(QString::fromUtf8(t))) << t << "\n" << tudo.toStdString();
    // The list shows its own formats again.
    EXPECT_EQ(l.Q_TituloPagar->FieldByName("VALOR")->DisplayFormat, formato);
}

} // namespace
