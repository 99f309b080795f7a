// The "Comentários" tab of the receivable title detail: a follow-up comment added with its next
// follow-up date, changed only by its author, deleted under the credit-and-collection parameters,
// with the rows read back from the database.
#include "tests/receivables/receivables_fixture.h"

#include "receivables/U_Acompanhamento_Titulo_Receber.h"

using namespace receber;

namespace {

using Acompanhamento = TF_Acompanhamento_Titulo_Receber;

class Comentarios : public TituloReceberTest {
protected:
    void naAba(const std::function<void(D&)>& usuario)
    {
        altera(8301, [&](D& d) {
            ASSERT_TRUE(d.TabSheet6->TabVisible());
            d.PageControl1->SetActivePage(d.TabSheet6);
            d.PageControl1Change(d.PageControl1);
            usuario(d);
            saiSemGravar(d);
        });
    }
    Rows comentarios()
    {
        return committed("SELECT COMENTARIO, CASE WHEN DATA_PROX_OCORRENCIA IS NULL THEN 0 ELSE 1 END, USUARIO "
                         "FROM NORIX_FIN.COMENTARIO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301 "
                         "ORDER BY ID_COMENTARIO_TITULO_RECEBER");
    }
};

// A comment without a next date opens with the box clear and the date closed; ticking opens it and
// the comment is kept with the date; another user's comment is neither changed nor, without the
// parameters, deleted; the author deletes their own where the parameters let authors do it.
TEST_F(Comentarios, AFollowUpIsKeptChangedByItsAuthorAndDeletedUnderTheParameters)
{
    naAba([&](D& d) {
        user.onModal("TF_Acompanhamento_Titulo_Receber", [&](ui::TForm& f) {
            auto& a = static_cast<Acompanhamento&>(f);
            EXPECT_FALSE(a.CheckBox_Proximo->Checked());
            EXPECT_FALSE(a.DBDate_Proximo->Enabled());
            a.DBMemo_Comentario->Lines()->SetText("Cliente promete pagar na sexta");
            gui::toggle(*a.CheckBox_Proximo);
            EXPECT_TRUE(a.DBDate_Proximo->Enabled());
            gui::typeAndLeave(*a.DBDate_Proximo, Dia(3));
            gui::click(*a.B_Grava);
            return ui::mrNone;
        });
        gui::click(*d.b_add_comentario);
        user.verify();
        EXPECT_EQ(d.Q_Comentario->FieldByName("COMENTARIO_MOSTRAR")->AsString(), "Cliente promete pagar na sexta");
    });
    EXPECT_EQ(comentarios(), (Rows{{"Cliente promete pagar na sexta", 1, "NORIX_DEMO"}}));

    exec("INSERT INTO NORIX_FIN.COMENTARIO_TITULO_RECEBER (ID_COMENTARIO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
         "DATA_OCORRENCIA, COMENTARIO, USUARIO) VALUES (900, 8301, SYSDATE + 1, 'Outro cobrador ligou', 'OUTRO_USUARIO')");
    naAba([&](D& d) {
        ASSERT_TRUE(d.Q_Comentario->Locate("ID_COMENTARIO_TITULO_RECEBER", 900));
        user.expectMessage("Não foi possível alterar o comentário. Apenas o usuário de criação poderá altera-lo!")
            .withCaption("Mensagem do Sistema");
        gui::click(*d.b_mod_comentario);
        user.verify();
        user.expectMessageContaining("Não foi possível excluir o comentário.");
        gui::click(*d.b_del_comentario);
        user.verify();
    });
    exec("UPDATE NORIX_VEN.PARAMETROS SET BO_PERMITE_USUARIO_EXCLUIR = 1 WHERE CODIGO_EMPRESA = 1");
    naAba([&](D& d) {
        ASSERT_TRUE(d.Q_Comentario->Locate("ID_COMENTARIO_TITULO_RECEBER", 900));
        user.expectMessageContaining("Não foi possível excluir o comentário.");
        gui::click(*d.b_del_comentario);
        user.verify();
        ASSERT_TRUE(d.Q_Comentario->Locate("USUARIO", "NORIX_DEMO"));
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        gui::click(*d.b_del_comentario);
        user.verify();
    });
    EXPECT_EQ(comentarios(), (Rows{{"Outro cobrador ligou", 0, "OUTRO_USUARIO"}}));
}

} // namespace
