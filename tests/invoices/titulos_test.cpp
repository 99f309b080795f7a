// The titles tab of the return's invoice on the demo database: titles added and changed through the
// receivables windows tie themselves to the invoice, a delete takes their links along and is refused
// for a settled title or without the right, and the sum is compared with the invoice total as shown.
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "tests/invoices/devolucao_demo_fixture.h"

namespace {

using Rows = QList<QVariantList>;

class Titulos : public notatest::DevolucaoDemoTest {
protected:
    static QString Dia(int dias) { return core::DateToStr(core::TDateTime(core::Date().value + dias)); }
    // Category and customer typed, then the titles tab shown: the invoice is saved on the way.
    void preparaNota(TF_Nota_Avulsa_Detalhe& d)
    {
        gui::typeAndLeave(*d.DBEdit17, QStringLiteral("60"));
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("800"));
        d.PageControl1->ClickTab(d.TabTitulos);
    }
    // A title typed in the receivables detail the tab's button opens.
    void novoTitulo(TF_Nota_Avulsa_Detalhe& d, const QString& numero, const QString& valor)
    {
        bool aberta = false;
        user.onModal("TF_Titulo_Receber_Novo_Detalhe", [&](ui::TForm& f) {
            aberta = true;
            auto& t = static_cast<TF_Titulo_Receber_Novo_Detalhe&>(f);
            EXPECT_EQ(t.DBEdit_Cliente->Text(), "800");
            gui::typeAndLeave(*t.DBEdit_Numero, numero);
            gui::typeAndLeave(*t.DBEdit_Empenho, QStringLiteral("4.2.01"));
            gui::typeAndLeave(*t.DBDate_VencimentoOriginal, Dia(30));
            gui::typeAndLeave(*t.DBEdit_Valor, valor);
            gui::click(*t.B_Grava);
            EXPECT_TRUE(t.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.b_add_titulo);
        EXPECT_TRUE(aberta);
    }
    static QString aviso(const char* titulos, const char* nota)
    {
        return QStringLiteral("AVISO: O valor total das duplicatas ( %1 ) não confere com o total da nota ( %2 ) !")
            .arg(QLatin1String(titulos), QLatin1String(nota));
    }
    Rows titulos()
    {
        return rows("SELECT T.NUMERO_TITULO, T.VALOR, T.ORIGEM, T.CODIGO_CLIENTE, T.SEQUENCIAL_NOTA_SAIDA, E.CODIGO_ESPECIE, "
                    "(SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R WHERE R.SEQUENCIAL_TITULO_RECEBER = "
                    "T.SEQUENCIAL_TITULO_RECEBER AND R.SEQUENCIAL_NOTA_SAIDA = 7003) "
                    "FROM NORIX_FIN.TITULO_RECEBER T LEFT JOIN NORIX_FIN.ESPECIE_TITULO E "
                    "ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO "
                    "WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT SEQUENCIAL_TITULO_RECEBER FROM "
                    "NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = 7003) ORDER BY T.NUMERO_TITULO");
    }
};

TEST_F(Titulos, TitlesAreAddedChangedAndDeletedWithTheirLinks)
{
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_TRUE(d.DBEdit1->Enabled());
        preparaNota(d);
        // The tab gave the invoice its server-generated title; it is deleted to type two.
        ASSERT_EQ(d.Q_Titulo_Receber->RecordCount(), 1);
        EXPECT_FALSE(d.DBEdit1->Enabled());
        EXPECT_FALSE(d.b_cliente->Enabled());
        const QVariant gerado = d.Q_Titulo_Receber->FieldByName("SEQUENCIAL_TITULO_RECEBER")->Value();
        // The generated title has neither species nor commitment, which the receivables list needs.
        user.expectMessage("Título sem espécie ou empenho: não pode ser aberto na lista de títulos a receber! Verifique!")
            .withType(ui::mtWarning);
        gui::click(*d.b_modifica_titulo);
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        user.expectMessage(aviso("0,00", "96,90")).withType(ui::mtInformation);
        gui::click(*d.b_exclui_titulo);
        EXPECT_TRUE(d.Q_Titulo_Receber->IsEmpty());
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                        {gerado}).toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1", {gerado}).toInt(), 0);
        // With no title the customer is free again, and the modify and delete buttons are not.
        EXPECT_TRUE(d.DBEdit1->Enabled());
        EXPECT_FALSE(d.b_modifica_titulo->Enabled());
        EXPECT_FALSE(d.Exclui2->Enabled());

        user.expectMessage(aviso("50,00", "96,90"));
        novoTitulo(d, QStringLiteral("1533/1"), QStringLiteral("50"));
        novoTitulo(d, QStringLiteral("1533/2"), QStringLiteral("46,90"));   // the sum agrees: no notice
        EXPECT_EQ(d.Q_Titulo_Receber->RecordCount(), 2);
        EXPECT_FALSE(d.DBEdit1->Enabled());
        gui::savePicture(d, notatest::foto(QStringLiteral("nota_avulsa_titulos.png")));

        // A billed title opens locked in the receivables detail (a double click on its row); the
        // sum is compared again when it closes, here after its value changed elsewhere.
        exec("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = 40 WHERE NUMERO_TITULO = '1533/2'");
        commit();
        ASSERT_TRUE(d.Q_Titulo_Receber->Locate("NUMERO_TITULO", "1533/2"));
        bool aberta = false;
        user.onModal("TF_Titulo_Receber_Novo_Detalhe", [&](ui::TForm& f) {
            aberta = true;
            auto& t = static_cast<TF_Titulo_Receber_Novo_Detalhe&>(f);
            EXPECT_EQ(t.MainTable->FieldByName("NUMERO_TITULO")->AsString(), "1533/2");
            EXPECT_TRUE(t.DBEdit_Valor->ReadOnly());
            gui::click(*t.B_Sair);
            return ui::mrNone;
        });
        user.expectMessage(aviso("90,00", "96,90"));
        d.DBGrid2->OnDblClick(d.DBGrid2);
        EXPECT_TRUE(aberta);
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(titulos(), (Rows{{"1533/1", 50, "F", 800, 7003, "DUP", 1}, {"1533/2", 40, "F", 800, 7003, "DUP", 1}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A settled title stays, and without the delete right nothing is deleted; both are told.
TEST_F(Titulos, ADeleteIsRefusedForASettledTitleOrWithoutTheRight)
{
    const auto tenta = [&](const QString& mensagem) {
        abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
            d.PageControl1->ClickTab(d.TabTitulos);
            ASSERT_EQ(d.Q_Titulo_Receber->RecordCount(), 1);
            user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
            user.expectMessage(mensagem).withType(ui::mtWarning);
            gui::click(*d.b_exclui_titulo);
            EXPECT_EQ(d.Q_Titulo_Receber->RecordCount(), 1);
            gui::click(*d.B_Sair);
        });
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = 7003")
                      .toInt(), 1);
    };
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        preparaNota(d);
        gui::click(*d.B_Sair);
    });
    const QVariant titulo = value("SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER "
                                  "WHERE SEQUENCIAL_NOTA_SAIDA = 7003");
    exec("INSERT INTO NORIX_FIN.LIQUIDACAO_TITULO_RECEBER (ID_LIQUIDACAO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
         "DATA_LIQUIDACAO, VALOR_BRUTO) VALUES (NORIX_FIN.SQ_LIQUIDACAO_TITULO_RECEBER.NEXTVAL, :1, TRUNC(SYSDATE), 96.9)",
         {titulo});
    commit();
    tenta(QStringLiteral("Título liquidado não pode ser excluído!"));
    exec("DELETE FROM NORIX_FIN.LIQUIDACAO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1", {titulo});
    exec("DELETE FROM NORIX.USUARIO_PERMISSAO WHERE USUARIO = USER");
    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (USER, 0, 0, 1)");
    commit();
    tenta(QStringLiteral("Usuário sem permissão para excluir títulos!"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The sum is compared as both amounts show: below a cent no notice; a category without titles
// neither generates, nor adds, nor compares.
TEST_F(Titulos, TheSumIsComparedAsShownAndACategoryWithoutTitlesRefusesThem)
{
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        preparaNota(d);
        for (double total : {96.904, 96.895}) {
            SCOPED_TRACE(total);
            d.MainTable->FieldByName("VALOR_TOTAL")->SetAsFloat(total);
            d.Total_Titulo();   // no notice
        }
        d.MainTable->FieldByName("VALOR_TOTAL")->SetAsFloat(96.91);
        user.expectMessage(aviso("96,90", "96,91"));
        d.Total_Titulo();
        d.MainTable->Cancel();
        gui::click(*d.B_Sair);
    });
    exec("DELETE FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = 7003");
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET OBRIGATORIO_TITULO_RECEBER = 2 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 60");
    commit();
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        d.PageControl1->ClickTab(d.TabTitulos);
        EXPECT_TRUE(d.Q_Titulo_Receber->IsEmpty());
        user.expectMessage("Atenção! Para esta Categoria de Saída está configurado que não é permitido lançamento de "
                           "Título a Receber! Verifique!")
            .withType(ui::mtWarning);
        gui::click(*d.b_add_titulo);   // no receivables window opens
        d.Total_Titulo();              // nor is anything compared
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = 7003")
                  .toInt(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
