// Two workstations on the demo's pending freight bill 101: the other station saves its toll while
// this one has the bill open in its editor; this one's save is refused by name, the other's value
// stays, and the editor shows it, where the user's next change is saved.
#include "freight/U_Fretes_CTRC.h"
#include "freight/U_Fretes_CTRC_Detalhe.h"
#include "tests/freight/fretes_fixture.h"

namespace {

using namespace fretetest;

class DuasEstacoes : public FretesDemoTest {};

TEST_F(DuasEstacoes, ASaveOverTheOtherStationsTollIsRefusedAndTheBillReadAgain)
{
    const QString conhecimento = QStringLiteral("SELECT VALOR_PEDAGIO, OBSERVACAO FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611");
    core::Owned<TF_Fretes_CTRC> lista(core::Create<TF_Fretes_CTRC>(nullptr));
    lista->Show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(lista->Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    const auto gravado = [&] { return support::rowsOf(*session_->openSibling(), conhecimento); };
    bool visto = false;
    user.onModal("TF_Fretes_CTRC_Detalhe", [&](ui::TForm& f) {
        visto = true;
        auto& d = static_cast<TF_Fretes_CTRC_Detalhe&>(f);
        auto outra = session_->openSibling();
        outra->execute(QStringLiteral("UPDATE NORIX_PEC.FRETE_CTRC SET VALOR_PEDAGIO = 40, VALOR_TOTAL = VALOR_TOTAL + 5 "
                                      "WHERE ID_FRETE_CTRC = 9611"));
        outra->commit();
        gui::typeAndLeave(*d.DBEditPedagio, QStringLiteral("50"));
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros, QStringList{QStringLiteral("O registro foi alterado por outro usuário. Os dados serão relidos.\n"
                                                    "NORIX_PEC.FRETE_CTRC (ID_FRETE_CTRC = 9611)")});
        EXPECT_FALSE(d.ModalEnded());
        EXPECT_FALSE(session_->inTransaction());   // nothing of the refused save is left pending
        EXPECT_EQ(gravado(), (Rows{{40, "CARGA RESFRIADA"}}));
        EXPECT_EQ(d.DBEditPedagio->Text(), QStringLiteral("40,00"));

        erros.clear();
        gui::typeAndLeave(*d.DBEditPedagio, QStringLiteral("50"));
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros, QStringList());
        EXPECT_TRUE(d.ModalEnded());
        return ui::mrNone;
    });
    gui::click(*lista->B_Altera);
    EXPECT_TRUE(visto);
    EXPECT_EQ(gravado(), (Rows{{50, "CARGA RESFRIADA"}}));
}

} // namespace
