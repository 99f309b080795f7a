// Two workstations on one receivable title: the other station saves its value while this one has
// the title open in its detail; this one's save is refused by name, the other's value stays, and
// the detail shows it, where the user's next change is saved.
#include "tests/receivables/receivables_fixture.h"

using namespace receber;

namespace {

class DuasEstacoes : public TituloReceberTest {};

TEST_F(DuasEstacoes, ASaveOverTheOtherStationsValueIsRefusedAndTheTitleReadAgain)
{
    const QString titulo = QStringLiteral("SELECT VALOR, NUMERO_TITULO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301");
    const QString numero = committed(titulo).value(0).value(1).toString();
    altera(8301, [&](D& d) {
        auto outra = session().openSibling();
        outra->execute(QStringLiteral("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = 1111.11 WHERE SEQUENCIAL_TITULO_RECEBER = 8301"));
        outra->commit();
        gui::typeAndLeave(*d.DBEdit_Valor, QStringLiteral("2222,22"));
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros, QStringList{QStringLiteral("O registro foi alterado por outro usuário. Os dados serão relidos.\n"
                                                    "NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER = 8301)")});
        EXPECT_FALSE(session().inTransaction());   // nothing of the refused save is left pending
        EXPECT_FALSE(d.ModalEnded());
        EXPECT_EQ(committed(titulo), (Rows{{1111.11, numero}}));
        EXPECT_EQ(d.DBEdit_Valor->Text(), QStringLiteral("1.111,11"));

        erros.clear();
        gui::typeAndLeave(*d.DBEdit_Valor, QStringLiteral("3333,33"));
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros, QStringList());
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(committed(titulo), (Rows{{3333.33, numero}}));
}

} // namespace
