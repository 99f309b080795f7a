// A return's invoice on the host's demo database, the whole way through the buttons a user presses:
// from the returns list the invoice opens, its category and customer are chosen in their searches,
// it is saved, closed for emission and reopened; every step is read back from the database.
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "tests/invoices/devolucao_demo_fixture.h"

namespace {

using Caminho = notatest::DevolucaoDemoTest;

// Drives the invoice's detail window and reads the stored rows back after it closes. The first
// test follows the invoice's state, at position 5 of what nota() returns: D once saved, G once
// closed, null once reopened. The second adds item lines and checks that their amounts agree on
// three levels, the lines, the tax rows and the header. In both, the handler for a search or
// editor window is registered before the button that opens it is clicked, and a search answered
// with mrOk takes the row its handler located.
TEST_F(Caminho, TheReturnsInvoiceIsCategorisedSavedClosedAndReopened)
{
    const QVariantList antes = nota();
    ASSERT_FALSE(antes.isEmpty());
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Número"), 60));
            return ui::mrOk;
        });
        gui::click(*d.b_categoria);
        EXPECT_EQ(d.DBText1->Caption(), "Remessa para conserto");
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), 800));
            return ui::mrOk;
        });
        gui::click(*d.b_cliente);
        EXPECT_EQ(d.DBText6->Caption(), "Metalúrgica Santa Rita Ltda");
        gui::savePicture(d, notatest::foto(QStringLiteral("nota_avulsa_devolucao.png")));
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    // The number the return's invoice was given stays; the rest is what the user chose.
    EXPECT_EQ(nota(), (QVariantList{60, 800, antes[2], "NFE", "1", "D", "1"}));

    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_EQ(d.b_conferir_nota->Caption(), "Fec&har");
        gui::click(*d.b_conferir_nota);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(nota().value(5).toString(), "G");

    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_TRUE(d.DBEdit1->ReadOnly());
        ASSERT_EQ(d.b_conferir_nota->Caption(), "&Reabrir");
        gui::click(*d.b_conferir_nota);
        EXPECT_FALSE(d.DBEdit1->ReadOnly());
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(nota().value(5).isNull());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The return's invoice gets three lines on the demo's products and service: each is saved through
// the item editor, and the lines, their tax lines and the header's totals are read back.
TEST_F(Caminho, TheReturnsInvoiceTakesThreeLines)
{
    // Category and customer are chosen before the lines are added, and the lines are entered in
    // the same opening of the window, which is saved once at the end.
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Número"), 60));
            return ui::mrOk;
        });
        gui::click(*d.b_categoria);
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), 800));
            return ui::mrOk;
        });
        gui::click(*d.b_cliente);
        d.PageControl1->ClickTab(d.TabSheet2);
        // Amounts are text with a decimal comma. An empty weight means the field is left alone,
        // and a null cfop means that neither it nor cst is typed, so the two are given together.
        struct Linha {
            const char* codigo;
            bool servico;
            const char* quantidade;
            const char* peso;
            const char* preco;
            const char* cfop;
            const char* cst;
            const char* ipi;
            const char* pis;
        } linhas[] = {
            {"3001", false, "4", "", "31,5", nullptr, nullptr, "50", "01"},
            {"3002", false, "1", "12,5", "8,9", nullptr, nullptr, "50", "01"},
            {"9103", true, "3", "", "120", "5933", "040", "53", "07"},
        };
        for (const Linha& l : linhas) {
            SCOPED_TRACE(l.codigo);
            user.onModal("TF_Nota_Avulsa_Detalhe_Item", [&](ui::TForm& f) {
                auto& e = static_cast<TF_Nota_Avulsa_Detalhe_Item&>(f);
                // The line is switched to a service before its code is typed, so the code is
                // entered with the right kind already chosen.
                if (l.servico)
                    e.AdrockDBRadioGroup1->SetItemIndex(1);
                gui::typeAndLeave(*e.DBEdit9, QString::fromUtf8(l.codigo));
                gui::typeAndLeave(*e.DBEdit2, QString::fromUtf8(l.quantidade));
                if (*l.peso)
                    gui::typeAndLeave(*e.DBEdit7, QString::fromUtf8(l.peso));
                gui::typeAndLeave(*e.DBEdit3, QString::fromUtf8(l.preco));
                if (l.cfop) {
                    gui::typeAndLeave(*e.DBEdit15, QString::fromUtf8(l.cfop));
                    gui::typeAndLeave(*e.DBEdit25, QString::fromUtf8(l.cst));
                }
                // The tax fields lie on separate pages, so each page is brought to the front
                // before its field is typed into.
                e.PageControlImpostos->SetActivePage(e.TabSheet1);
                gui::typeAndLeave(*e.DBEdit18, QString::fromUtf8(l.ipi));
                e.PageControlImpostos->SetActivePage(e.TabSheet2);
                gui::typeAndLeave(*e.DBEdit43, QString::fromUtf8(l.pis));
                gui::click(*e.B_Grava);
                EXPECT_TRUE(e.ModalEnded());
                return ui::mrNone;
            });
            gui::click(*d.b_add_item);
        }
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    // The first line is 4 x 31,5 = 126. The second has a weight, which is multiplied instead of
    // the quantity: 12,5 x 8,9 = 111,25, with 10% IPI of 11,125 rounded to 11,13. ICMS is 12% on
    // both, 15,12 and 13,35. The service is 3 x 120 = 360 with neither tax. The products' 5102 was
    // not typed, while the service's 5933 was.
    EXPECT_EQ(rows("SELECT NVL(CODIGO_PRODUTO, TO_CHAR(CODIGO_MATERIAL)), CODIGO_NATUREZA_OPERACAO, VALOR_TOTAL, "
                   "VALOR_ICMS_NFE, IPI_VALOR FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = 7003 "
                   "ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO"),
              (QList<QVariantList>{{"3001", 5102, 126, 15.12, 0}, {"3002", 5102, 111.25, 13.35, 11.13},
                                   {"9103", 5933, 360, 0, 0}}));
    // Tax rows are summed by operation and tax type. For type 1 the two products join into 126 +
    // 111,25 = 237,25 and 15,12 + 13,35 = 28,47, and the service keeps a row with zero tax. Type 2
    // has only the line that bears IPI.
    EXPECT_EQ(rows("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, IMPOSTO_DEBITADO "
                   "FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7003 AND ORIGEM = 'A' "
                   "ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO"),
              (QList<QVariantList>{{5102, 1, 237.25, 28.47}, {5933, 1, 360, 0}, {5102, 2, 111.25, 11.13}}));
    // The products total includes the service: 126 + 111,25 + 360 = 597,25. IPI is added on top,
    // giving 608,38, while ICMS is not.
    EXPECT_EQ(rows("SELECT TOTAL_PRODUTOS, VALOR_IPI, VALOR_TOTAL FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7003"),
              (QList<QVariantList>{{597.25, 11.13, 608.38}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
