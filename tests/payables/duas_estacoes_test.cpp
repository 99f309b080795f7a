// Two workstations on one payable title: the other station saves while this one has the title
// open in its detail; this one's save is refused by name, nothing of the other's is lost, and the
// detail shows the title as it now stands, where the user's next change is saved.
#include "tests/payables/payables_fixture.h"

using namespace pagar;

namespace {

class DuasEstacoes : public TituloPagarTest {};

TEST_F(DuasEstacoes, ASaveOverTheOtherStationsChangeIsRefusedAndTheTitleReadAgain)
{
    const QString titulo = QStringLiteral("SELECT OBSERVACAO, VALOR FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    const QString antes = committed(titulo).value(0).value(0).toString();
    altera(6001, [&](D& d) {
        auto outra = session().openSibling();
        outra->execute(QStringLiteral("UPDATE NORIX_FIN.TITULO_PAGAR SET OBSERVACAO = :1, VALOR = 777 "
                                      "WHERE SEQUENCIAL_TITULO_PAGAR = 6001"),
                       {antes + QStringLiteral(" [A]")});
        outra->commit();
        gui::type(*d.edmObservacao, antes + QStringLiteral(" [B]"));
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros, QStringList{QStringLiteral("O registro foi alterado por outro usuário. Os dados serão relidos.\n"
                                                    "NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR = 6001)")});
        EXPECT_FALSE(session().inTransaction());   // nothing of the refused save is left pending
        EXPECT_FALSE(d.ModalEnded());
        EXPECT_EQ(committed(titulo), (Rows{{antes + QStringLiteral(" [A]"), 777}}));
        EXPECT_EQ(d.edmObservacao->Text(), antes + QStringLiteral(" [A]"));
        EXPECT_EQ(d.DBEdit7->Text(), QStringLiteral("777,00"));

        erros.clear();
        gui::type(*d.edmObservacao, antes + QStringLiteral(" [A] [B]"));
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros, QStringList());
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(committed(titulo), (Rows{{antes + QStringLiteral(" [A] [B]"), 777}}));
}

} // namespace
