// New stand-alone invoices made from the list's "Novo" on the demo database: the header chosen in
// its searches, the lines typed in the item editor, and what reaches the database read back.
#include "tests/invoices/nota_nova_fixture.h"

namespace {

using NotaNova = notatest::NotaNovaDemoTest;
using notatest::LinhaDigitada;

// The company is in Paraná: a customer of the state takes the in-state nature its product's ICMS
// group proposes, one of São Paulo the interstate one, and each is saved with its tax line; the
// other kind is refused with the message of the state rule, and the search offers only the kind
// that fits.
TEST_F(NotaNova, EachLineTakesTheNatureOfItsCustomersState)
{
    const struct {
        int cliente;
        int proposta;
        const char* outra;
        const char* recusa;
        double icms;
    } casos[] = {
        {100, 5102, "6102", "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!", 37.8},
        {101, 6102, "5102", "Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!", 22.05},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cliente);
        novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
            cabecalho(d, 50, c.cliente);
            d.PageControl1->ClickTab(d.TabSheet2);
            linha(d, {.produto = "3001", .quantidade = "10", .preco = "31,5"}, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
                EXPECT_EQ(e.DBEdit15->Text(), QString::number(c.proposta));
                e.PageControlImpostos->ClickTab(e.Tab_ICMS);
                QStringList oferecidas;
                user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                    db::TQuery* q = F_PesquisaGlobal->Query;
                    for (q->First(); !q->Eof(); q->Next())
                        oferecidas << q->Fields(0)->AsString();
                    return ui::mrCancel;
                });
                gui::focus(*e.DBEdit15);
                gui::pressKey(*e.DBEdit15, ui::VK_F3);
                EXPECT_TRUE(oferecidas.contains(QString::number(c.proposta))) << oferecidas.join(u' ').toStdString();
                EXPECT_FALSE(oferecidas.contains(QString::fromLatin1(c.outra))) << oferecidas.join(u' ').toStdString();
                user.expectMessage(QString::fromUtf8(c.recusa)).withType(ui::mtError);
                gui::typeAndLeave(*e.DBEdit15, QString::fromLatin1(c.outra));
                gui::typeAndLeave(*e.DBEdit15, QString::number(c.proposta));
                gui::click(*e.B_Grava);
                EXPECT_TRUE(e.ModalEnded());
            });
            gui::click(*d.B_Grava);
            EXPECT_TRUE(d.ModalEnded());
        });
        const QVariant nota = ultimaNota();
        EXPECT_EQ(itens(nota), (QList<QVariantList>{{"3001", c.proposta, 315, 0, 0, 0, c.icms}}));
        EXPECT_EQ(tributos(nota), (QList<QVariantList>{{c.proposta, 1, 315, c.icms}}));
        EXPECT_EQ(rows("SELECT CODIGO_CLIENTE, TOTAL_PRODUTOS, VALOR_TOTAL FROM NORIX_MAT.NOTA_SAIDA "
                       "WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                       {nota}),
                  (QList<QVariantList>{{c.cliente, 315, 315}}));
    }
    semErros();
}

// A blocked customer is refused where he is chosen; a line without its PIS/COFINS situation is
// refused with that page in front and its edit focused.
TEST_F(NotaNova, TheEditorSaysWhatIsMissingWhereItIsTyped)
{
    novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        user.expectMessage("Não é possível realizar esta operação com um cliente bloqueado.").withCaption("Cliente bloqueado");
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("102"));
        EXPECT_EQ(d.ActiveControl(), d.DBEdit1);
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("100"));
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "2", .preco = "31,5", .pis = ""}, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            e.PageControlImpostos->ClickTab(e.Tab_ICMS);
            user.expectMessage("É necessário informar a situação tributária de PIS/COFINS!").withType(ui::mtError);
            gui::click(*e.B_Grava);
            EXPECT_FALSE(e.ModalEnded());
            EXPECT_EQ(e.PageControl1->ActivePage(), e.tsImpostos);
            EXPECT_EQ(e.PageControlImpostos->ActivePage(), e.TabSheet2);
            EXPECT_EQ(e.ActiveControl(), e.DBEdit43);
            gui::typeAndLeave(*e.DBEdit43, QStringLiteral("01"));
            gui::click(*e.B_Grava);
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(itens(ultimaNota()), (QList<QVariantList>{{"3001", 5102, 63, 0, 0, 0, 7.56}}));
    semErros();
}

} // namespace
