// The invoice a complementary invoice refers to: chosen in the search among the company's issued
// invoices to the same customer (its CNPJ, its head office's, or a supplier's), or typed by number,
// species and series; the reference saved with the invoice.
#include "framework/U_PesquisaGlobal2.h"
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

class NotaReferenciada : public NotaAvulsaTest {
protected:
    void preenche() override
    {
        NotaAvulsaTest::preenche();
        exec("UPDATE NORIX_FIN.CLIENTE SET CGC = '11.222.333/0001-81' WHERE CODIGO_CLIENTE = 100");
        exec("UPDATE NORIX_FIN.CLIENTE SET CGC = '11.222.333/0002-62', CGC_MATRIZ = '11.222.333/0001-81' "
             "WHERE CODIGO_CLIENTE = 101");
        nota(3301, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 12"));
        nota(3401, QStringLiteral("SITUACAO = 'I', ID_NOTA_FISCAL = 9401"));
        nota(3402, QStringLiteral("SITUACAO = 'I', ID_NOTA_FISCAL = 9402, CODIGO_CLIENTE = 101"));   // its branch
        nota(3403, QStringLiteral("SITUACAO = 'C', ID_NOTA_FISCAL = 9403"));                         // cancelled
        nota(3404, QStringLiteral("SITUACAO = 'I'"));                                                // no NF-e
        nota(3405, QStringLiteral("SITUACAO = 'I', ID_NOTA_FISCAL = 9405, CODIGO_EMPRESA = 2"));     // other company
        nota(3406, QStringLiteral("SITUACAO = 'I', ID_NOTA_FISCAL = 9406, SERIE = '2'"));
        nota(3407, QStringLiteral("SITUACAO = 'I', ID_NOTA_FISCAL = 9407, CODIGO_CLIENTE = 102"));   // another customer
    }
    QVariantList referencia(TF_Nota_Avulsa_Detalhe& d)
    {
        QVariantList v;
        for (const char* c : {"NUMERO_NOTA_REFERENCIADA", "ESPECIE_REFERENCIADA", "SERIE_REFERENCIADA",
                              "ID_NOTA_FISCAL_REFERENCIA"})
            v << d.Nota()->FieldByName(QLatin1String(c))->Value();
        return v;
    }
    // The search as the user sees it: the listed numbers, and the one chosen.
    QStringList pesquisa(TF_Nota_Avulsa_Detalhe& d, int escolhida)
    {
        QStringList listadas;
        const int altura = F_PesquisaGlobal2->Height();
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm& f) {
            EXPECT_EQ(f.Height(), 513);
            EXPECT_EQ(f.Width(), 693);
            db::TQuery* q = F_PesquisaGlobal2->Query;
            for (q->First(); !q->Eof(); q->Next())
                listadas << q->FieldByName(QStringLiteral("Nota Saída"))->AsString();
            EXPECT_TRUE(q->Locate(QStringLiteral("Nota Saída"), escolhida));
            return ui::mrOk;
        });
        gui::click(*d.B_Nota_Referencia);
        EXPECT_EQ(F_PesquisaGlobal2->Height(), altura);
        return listadas;
    }
};

TEST_F(NotaReferenciada, TheSearchListsTheCustomersIssuedInvoicesAndTheChoiceIsSaved)
{
    abre(3301, [&](TF_Nota_Avulsa_Detalhe& d) {
        ASSERT_TRUE(d.PainelNotaReferencia->Visible());
        EXPECT_EQ(pesquisa(d, 2402), QStringList({"2401", "2402", "2406"}));
        EXPECT_EQ(referencia(d), (QVariantList{2402, "NF", 1, 9402}));
        // With a series the search keeps to it.
        gui::typeAndLeave(*d.DBEdtSerieRef, QStringLiteral("2"));
        EXPECT_EQ(pesquisa(d, 2406), QStringList({"2406"}));
        EXPECT_EQ(referencia(d), (QVariantList{2406, "NF", 2, 9406}));
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(coluna(3301, "ID_NOTA_FISCAL_REFERENCIA"), 9406);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(NotaReferenciada, ATypedReferenceIsLookedUpByNumberSpeciesAndSeries)
{
    abre(3301, [&](TF_Nota_Avulsa_Detalhe& d) {
        gui::typeAndLeave(*d.DBEdtEspecieRef, QStringLiteral("NF"));
        gui::typeAndLeave(*d.DBEdtSerieRef, QStringLiteral("1"));
        // Typed, the reference is not held to the customer or the situation.
        gui::typeAndLeave(*d.DBEdtNotaRef, QStringLiteral("2403"));
        EXPECT_EQ(referencia(d), (QVariantList{2403, "NF", 1, 9403}));
        // A number that names no invoice drops the reference chosen before.
        user.expectMessage("Nota de Referência não encontrada!").withType(ui::mtInformation);
        gui::typeAndLeave(*d.DBEdtNotaRef, QStringLiteral("2499"));
        EXPECT_TRUE(d.Nota()->FieldByName("ID_NOTA_FISCAL_REFERENCIA")->IsNull());
        EXPECT_TRUE(d.DBEdtNotaRef->Focused());
        gui::typeAndLeave(*d.DBEdtNotaRef, QStringLiteral("2401"));
        EXPECT_EQ(referencia(d).at(3), 9401);

        gui::typeAndLeave(*d.DBEdtSerieRef, QString());
        user.expectMessage("A série da nota de referência deve ser informada.").withType(ui::mtInformation);
        gui::typeAndLeave(*d.DBEdtNotaRef, QStringLiteral("2401"));
        EXPECT_TRUE(d.DBEdtSerieRef->Focused());
        gui::typeAndLeave(*d.DBEdtEspecieRef, QString());
        user.expectMessage("A espécie da nota de referência deve ser informada.").withType(ui::mtInformation);
        gui::typeAndLeave(*d.DBEdtNotaRef, QStringLiteral("2401"));
        EXPECT_TRUE(d.DBEdtEspecieRef->Focused());

        gui::typeAndLeave(*d.DBEdtNotaRef, QString());
        EXPECT_TRUE(d.Nota()->FieldByName("ID_NOTA_FISCAL_REFERENCIA")->IsNull());
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(coluna(3301, "ID_NOTA_FISCAL_REFERENCIA").isNull());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
