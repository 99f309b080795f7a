// Closing an invoice from its detail window: into emission, or emitted with its NF-e authorised
// for a category transmitted outside the system, or held back by its divergences; the freight
// apportioned; reopening; and the cancellation of an NF-e transmitted outside. Each is read back
// from the database.
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

class Fechamento : public NotaAvulsaTest {
protected:
    QString situacao(int nota) { return coluna(nota, "SITUACAO").toString(); }
    QString nfe(int id)
    {
        return value("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1", {id}).toString();
    }
    // The NF-e record of invoice `nota`, as the server creates it for the invoice's number.
    void nfeDaNota(int id, int nota, const char* situacaoNFe)
    {
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, SEQUENCIAL_NOTA, SERIE, CODIGO_EMPRESA, "
             "NUMERO_DOCUMENTO, TIPO_DOCUMENTO) VALUES (:1, :2, :3, '1', 1, :4, 1)",
             {id, QString::fromLatin1(situacaoNFe), nota, nota - 1000});
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = :1 WHERE SEQUENCIAL_NOTA_SAIDA = :2", {id, nota});
        commit();
    }
};

TEST_F(Fechamento, CloseWithoutDivergencesPutsTheInvoiceInEmission)
{
    nota(2001, QStringLiteral("FRETE = 10"));
    exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, VALOR_TOTAL) "
         "VALUES (1, 2001, 33.34)");
    exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, VALOR_TOTAL) "
         "VALUES (2, 2001, 66.66)");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        gui::typeAndLeave(*d.DBMemo1, QStringLiteral("conferida"));
        gui::click(*d.b_conferir_nota);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(situacao(2001), "G");
    EXPECT_EQ(coluna(2001, "OBSERVACOES_CORPO").toString(), "conferida");
    // The freight spread over the items, the rounding on the last.
    EXPECT_EQ(rows("SELECT VALOR_FRETE FROM NORIX_MAT.ITEM_NOTA_SERVICO ORDER BY 1"),
              (QList<QVariantList>{{3.33}, {6.67}}));
    EXPECT_EQ(lista->Q_Nota_Saida->FieldByName("SITUACAO_NOTA")->AsString(), "G");
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A category transmitted outside the system closes straight into "emitted", with its NF-e record
// authorised; without such a record nothing else changes.
TEST_F(Fechamento, CloseOfAnOutsideTransmittedInvoiceAuthorisesItsNFe)
{
    nota(2001, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 16"));
    nfeDaNota(9001, 2001, "D");
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, SEQUENCIAL_NOTA, SERIE, CODIGO_EMPRESA, "
         "NUMERO_DOCUMENTO, TIPO_DOCUMENTO) VALUES (9002, 'D', 2001, '1', 1, 1001, 2)");
    nota(2002, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 16"));
    commit();
    for (int n : {2001, 2002})
        abre(n, [&](TF_Nota_Avulsa_Detalhe& d) { gui::click(*d.b_conferir_nota); });
    EXPECT_EQ(situacao(2001), "I");
    EXPECT_EQ(situacao(2002), "I");
    EXPECT_EQ(nfe(9001), "A");
    EXPECT_EQ(nfe(9002), "D");
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Divergences keep the invoice open and show on their tab; once mended, a second close goes
// through.
TEST_F(Fechamento, DivergencesHoldTheInvoiceAndShowOnTheirTab)
{
    nota(2001, QStringLiteral("TOTAL_PRODUTOS = 120"));
    exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, VALOR_TOTAL) "
         "VALUES (1, 2001, 100)");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        gui::click(*d.b_conferir_nota);
        EXPECT_FALSE(d.ModalEnded());
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet5);
        ASSERT_EQ(d.Q_Divergencias->RecordCount(), 1);
        EXPECT_EQ(d.Q_Divergencias->FieldByName("DESCRICAO")->AsString(), "Valor dos produtos da nota difere da soma dos itens.");
        EXPECT_EQ(d.Q_Divergencias->FieldByName("VALOR_A")->AsString(), "120.00");
        EXPECT_EQ(d.Q_Divergencias->FieldByName("VALOR_B")->AsString(), "100.00");
        EXPECT_EQ(d.MainTable->FieldByName("SITUACAO_NOTA")->AsString(), "D");
        EXPECT_TRUE(situacao(2001).isEmpty());
        aba(d, d.TabSheet1);
        gui::typeAndLeave(*d.txtValorProdutos, QStringLiteral("100"));
        gui::click(*d.b_conferir_nota);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(situacao(2001), "G");
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA_DIVERGENCIA").toInt(), 0);
}

// Reopening: an invoice in emission goes back to typing; a cancelled or denied one never does,
// and nobody without the update right reopens anything, whatever the window lets through.
TEST_F(Fechamento, ReopenChecksTheSituationAndTheRight)
{
    nota(2001, QStringLiteral("SITUACAO = 'G'"));
    nota(2002, QStringLiteral("SITUACAO = 'C'"));
    nota(2003, QStringLiteral("SITUACAO = 'R'"));
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        ASSERT_EQ(d.b_conferir_nota->Caption(), "&Reabrir");
        gui::click(*d.b_conferir_nota);
        EXPECT_EQ(d.b_conferir_nota->Caption(), "Fec&har");
        EXPECT_FALSE(d.DBEdit1->ReadOnly());
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(situacao(2001).isEmpty());
    for (int n : {2002, 2003}) {
        SCOPED_TRACE(n);
        abre(n, [&](TF_Nota_Avulsa_Detalhe& d) {
            EXPECT_FALSE(d.b_conferir_nota->Enabled());
            EXPECT_FALSE(d.Fechar1->Enabled());
            user.expectMessage("Nota fiscal cancelada ou denegada não pode ser reaberta!").withType(ui::mtWarning);
            d.Fechar1->Click();
            gui::click(*d.B_Sair);
        });
    }
    EXPECT_EQ(situacao(2002), "C");
    EXPECT_EQ(situacao(2003), "R");

    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_NOTA_SAIDA = 2001");
    direitos(0, 1, 0);
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_FALSE(d.b_conferir_nota->Enabled());
        user.expectMessage("Usuário sem permissão para alterar o registro!").withType(ui::mtWarning);
        d.Fechar1->Click();
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(situacao(2001), "G");
}

// An emitted invoice of a category transmitted outside the system is cancelled from its window
// through the server's NF-e cancellation: with the update right, and only while it is emitted.
TEST_F(Fechamento, CancelOfAnNFeTransmittedOutside)
{
    nota(2001, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 16, SITUACAO = 'I'"));
    nfeDaNota(9001, 2001, "A");
    nota(2002, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 16, SITUACAO = 'G'"));
    nfeDaNota(9002, 2002, "A");
    nota(2003, QStringLiteral("SITUACAO = 'I'"));

    abre(2003, [&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_FALSE(d.B_Cancela->Visible());
        gui::click(*d.B_Sair);
    });
    abre(2002, [&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_FALSE(d.B_Cancela->Visible());
        user.expectMessage("Deseja Cancelar a Nota Fiscal?").answer(ui::mrYes);
        user.expectMessage("Somente a nota fiscal emitida fora do sistema pode ser cancelada aqui!").withType(ui::mtWarning);
        d.B_Cancela->Click();
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(nfe(9002), "A");

    direitos(0, 1, 0);
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_FALSE(d.B_Cancela->Visible());
        user.expectMessage("Usuário sem permissão para alterar o registro!").withType(ui::mtWarning);
        d.B_Cancela->Click();
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(nfe(9001), "A");

    direitos(0, 0, 0);
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        ASSERT_TRUE(d.B_Cancela->Visible());
        user.expectMessage("Deseja Cancelar a Nota Fiscal?").withType(ui::mtConfirmation).answer(ui::mrNo);
        gui::click(*d.B_Cancela);
        EXPECT_FALSE(d.ModalEnded());
        user.expectMessage("Deseja Cancelar a Nota Fiscal?").answer(ui::mrYes);
        gui::click(*d.B_Cancela);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(nfe(9001), "C");
    EXPECT_EQ(value("SELECT JUSTIFICATIVA_CANCELAMENTO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9001").toString(),
              "Erro na Digitação da Nota Fiscal");
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
