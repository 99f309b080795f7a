// Two workstations on one open stand-alone invoice: the other station saves the invoice's freight
// while this one has it open in its detail; this one's save is refused by name, the other's value
// stays, and the detail shows it, where the user's next change is saved.
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

class DuasEstacoes : public NotaAvulsaTest {};

TEST_F(DuasEstacoes, ASaveOverTheOtherStationsFreightIsRefusedAndTheInvoiceReadAgain)
{
    nota(2001);
    const auto gravado = [&] {
        return support::rowsOf(*session().openSibling(),
                               QStringLiteral("SELECT FRETE, CODIGO_CLIENTE FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 2001"));
    };
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        auto outra = session().openSibling();
        outra->execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET FRETE = 12.5 WHERE SEQUENCIAL_NOTA_SAIDA = 2001"));
        outra->commit();
        gui::typeAndLeave(*d.DBEdit14, QStringLiteral("20"));
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros, QStringList{QStringLiteral("O registro foi alterado por outro usuário. Os dados serão relidos.\n"
                                                    "NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA = 2001)")});
        EXPECT_FALSE(session().inTransaction());   // nothing of the refused save is left pending
        EXPECT_EQ(gravado(), (QList<QVariantList>{{12.5, 100}}));
        EXPECT_EQ(d.DBEdit14->Text(), QStringLiteral("12,500"));

        erros.clear();
        gui::typeAndLeave(*d.DBEdit14, QStringLiteral("20"));
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros, QStringList());
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(gravado(), (QList<QVariantList>{{20, 100}}));
}

} // namespace
