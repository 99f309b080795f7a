// Pictures of the payable titles list and of each page of the detail on the demo's titles, left in
// a temporary folder to be looked at; each page shows the rows its title has.
#include "tests/payables/payables_fixture.h"

using namespace pagar;

namespace {

class Fotos : public TituloPagarTest {};

TEST_F(Fotos, TheListAndEveryPageOfTheDetail)
{
    listaTudo();
    EXPECT_EQ(listados().size(), 13);
    ASSERT_FALSE(gui::savePicture(lista(), foto("lista.png")).isEmpty());

    struct Pagina {
        int chave;
        const char* pagina;
        const char* grade;   // the page's grid and how many rows it shows; none for the document page
        int linhas;
    };
    const Pagina paginas[] = {
        {6007, "TabSheet1", nullptr, 0},
        {6001, "TabSheet2", "DBGrid2", 1},
        {6001, "tbFavorecido", nullptr, 0},
        {6001, "TabSheet4", "DBGrid3", 1},
        {6007, "TabSheet3", "DBGrid1", 4},
        {6002, "TabSheet5", "DBGrid4", 1},
        {6001, "tabAnexos", nullptr, 0},
        {6005, "TabSheet6", "DBGrid7", 1},
        {6001, "TabSheet7", "DBGrid8", 1},
        {6009, "tbs_Conversao", "dbg_Origem", 1},
        {6006, "tabTitulosAdiantamento", "DBGrid9", 1},
        {6007, "tbHistoricoCancelamentoBaixa", "DBGrid10", 1},
        {6002, "tbsHistoricoAprovacao", "DBGrid11", 3},
    };
    for (const Pagina& p : paginas) {
        SCOPED_TRACE(p.pagina);
        altera(p.chave, [&](D& d) {
            auto& pagina = gui::find<ui::TTabSheet>(d, QLatin1String(p.pagina));
            ASSERT_TRUE(pagina.TabVisible());
            d.PageControl1->ClickTab(&pagina);
            EXPECT_EQ(d.PageControl1->ActivePage(), &pagina);
            if (p.grade) {
                EXPECT_EQ(gui::find<ui::TDBGrid>(d, QLatin1String(p.grade)).DataSource()->DataSet()->RecordCount(), p.linhas);
            }
            EXPECT_FALSE(gui::savePicture(d, foto(QStringLiteral("detalhe_%1_%2.png").arg(p.chave).arg(p.pagina))).isEmpty());
            saiSemGravar(d);
        });
    }
}

} // namespace
