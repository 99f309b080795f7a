// The fiscal coupon an invoice refers to: typed and matched by its number among the coupons of the
// invoice's terminal from the panel's date on (and the NF-e issued in place of coupons at its sale
// point), or chosen in the search; the reference columns filled from the invoice that carries it
// and saved with the invoice.
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

class CupomReferenciado : public NotaAvulsaTest {
protected:
    void preenche() override
    {
        NotaAvulsaTest::preenche();
        exec("INSERT INTO NORIX_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (2, '65', 'NFC-e')");
        exec("INSERT INTO NORIX_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (3, '2D', 'Cupom ECF')");
        exec("INSERT INTO NORIX_FIN.PDV (SEQUENCIAL_PDV, CODIGO_PDV, CODIGO_EMPRESA, NOME) VALUES (5, 12, 1, 'Caixa 1')");
        exec("INSERT INTO NORIX_FIN.PDV (SEQUENCIAL_PDV, CODIGO_PDV, CODIGO_EMPRESA, NOME) VALUES (6, 13, 1, 'Caixa 2')");
        exec("INSERT INTO NORIX_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, DESCRICAO) VALUES (5, 1, 'Caixa 1')");
        exec("INSERT INTO NORIX_PDV.PARAMETRO_EMPRESA (CODIGO_EMPRESA) VALUES (1)");
        // Coupons of terminal 5: 501 once, 502 twice (two series), 503 cancelled, 504 before the
        // panel's date, 505 of the other terminal, 506 an NF-e (model 55).
        cupom(71, 501, "'A'", 2, 5, 1);
        cupom(72, 502, "'A'", 2, 5, 1);
        cupom(73, 502, "'A'", 2, 5, 1);
        cupom(74, 503, "'C'", 2, 5, 1);
        cupom(75, 504, "'A'", 2, 5, 10);
        cupom(76, 505, "'A'", 2, 6, 1);
        cupom(77, 506, "'A'", 1, 5, 1);
        // An NF-e issued at the sale point in place of a coupon.
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, ID_MODELO_DOCUMENTO_EFD, CODIGO_EMPRESA) "
             "VALUES (9280, 'A', 3, 1)");
        nota(3280, QStringLiteral("SITUACAO = 'I', ID_NOTA_FISCAL = 9280, SEQUENCIAL_PONTO_VENDA = 5, VALOR_TOTAL = 48.1"));
        nota(3101, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 13, SEQUENCIAL_PDV = 5, "
                                  "DATA_EMISSAO_CUPOM_FISCAL = TRUNC(SYSDATE) - 3"));
    }
    // A coupon and the invoice that carries it (key 3000 + id, NF-e 9200 + id, number 2000 + id).
    void cupom(int id, int numero, const char* situacao, int modelo, int pdv, int diasAtras)
    {
        exec(QStringLiteral("INSERT INTO NORIX_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, ID_MODELO_DOCUMENTO_EFD, "
                            "TIPO_CUPOM, SITUACAO, NUMERO_CUPOM, SERIE, DATA_EMISSAO, VALOR_LIQUIDO) "
                            "VALUES (:1, 1, :2, :3, 'NFCE', %1, :4, :5, TRUNC(SYSDATE) - :6 + 0.5, 35.9)")
                 .arg(QLatin1String(situacao)),
             {id, pdv, modelo, numero, QString::number(id % 10), diasAtras});
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, ID_MODELO_DOCUMENTO_EFD, CODIGO_EMPRESA) "
             "VALUES (:1, 'A', 2, 1)",
             {9200 + id});
        nota(3000 + id, QStringLiteral("SITUACAO = 'I', ESPECIE = 'NFCE', ID_CUPOM = %1, ID_NOTA_FISCAL = %2").arg(id).arg(9200 + id));
    }
    QVariantList referencia(TF_Nota_Avulsa_Detalhe& d)
    {
        db::TDataSet* n = d.Nota();
        QVariantList v;
        for (const char* c : {"NUMERO_CUPOM_FISCAL", "ID_NOTA_FISCAL_REFERENCIA", "NUMERO_NOTA_REFERENCIADA",
                              "ESPECIE_REFERENCIADA"})
            v << n->FieldByName(QLatin1String(c))->Value();
        return v;
    }
    void aviso(TF_Nota_Avulsa_Detalhe& d, const QString& texto)
    {
        user.expectMessage(texto).withType(ui::mtInformation).withCaption(d.Caption());
    }
};

TEST_F(CupomReferenciado, ATypedNumberMatchingOneCouponFillsTheReferenceAndIsSaved)
{
    abre(3101, [&](TF_Nota_Avulsa_Detalhe& d) {
        ASSERT_TRUE(d.PainelCupomFiscal->Visible());
        EXPECT_EQ(d.DBEdit26->Text(), "12");
        gui::typeAndLeave(*d.DBEdit25, QStringLiteral("501"));
        EXPECT_EQ(referencia(d), (QVariantList{501, 9271, 2071, "NFCE"}));
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT NUMERO_CUPOM_FISCAL, ID_NOTA_FISCAL_REFERENCIA FROM NORIX_MAT.NOTA_SAIDA "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = 3101"),
              (QList<QVariantList>{{501, 9271}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(CupomReferenciado, TwoMatchesOpenTheSearchOnEveryCouponOfTheTerminalAndNoneClearsTheNumber)
{
    abre(3101, [&](TF_Nota_Avulsa_Detalhe& d) {
        gui::typeAndLeave(*d.DBEdit25, QStringLiteral("501"));
        ASSERT_EQ(referencia(d).at(1), 9271);
        // Typing afresh clears the reference, so it does not restrict the new lookup to coupon 501.
        aviso(d, QStringLiteral("Foram encontrados 2 Cupons Fiscais com o número informado!"));
        QStringList listados;
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            db::TQuery* q = F_PesquisaGlobal2->Query;
            for (q->First(); !q->Eof(); q->Next())
                listados << q->Fields(1)->AsString() + u'/' + q->Fields(5)->AsString();
            EXPECT_TRUE(q->Locate(QStringLiteral("Num. Cupom"), 3280 - 1000));
            return ui::mrOk;
        });
        gui::typeAndLeave(*d.DBEdit25, QStringLiteral("502"));
        EXPECT_EQ(listados, QStringList({"501/9271", "502/9272", "502/9273", "2280/9280"}));
        // The NF-e chosen in place of a coupon: its number becomes the coupon number.
        EXPECT_EQ(referencia(d), (QVariantList{2280, 9280, 2280, "NF"}));

        aviso(d, QStringLiteral("Não foi encontrado o Cupom Fiscal informado, clique no botão para realizar a pesquisa!"));
        gui::typeAndLeave(*d.DBEdit25, QStringLiteral("503"));
        EXPECT_TRUE(d.Nota()->FieldByName("NUMERO_CUPOM_FISCAL")->IsNull());
        EXPECT_TRUE(d.DBEdit25->Focused());

        // "0" and an empty number look nothing up.
        gui::typeAndLeave(*d.DBEdit25, QStringLiteral("0"));
        gui::typeAndLeave(*d.DBEdit25, QString());
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(CupomReferenciado, SearchesNeedTheTerminalAndTheDate)
{
    abre(3101, [&](TF_Nota_Avulsa_Detalhe& d) {
        // An empty terminal clears its key and name without a word.
        gui::typeAndLeave(*d.DBEdit26, QString());
        EXPECT_TRUE(d.Nota()->FieldByName("SEQUENCIAL_PDV")->IsNull());
        EXPECT_TRUE(d.Nota()->FieldByName("NOME_PDV")->IsNull());
        aviso(d, QStringLiteral("Informe o PDV para realizar a pesquisa do cupom!"));
        gui::typeAndLeave(*d.DBEdit25, QStringLiteral("501"));
        aviso(d, QStringLiteral("Informe o PDV para realizar a pesquisa dos cupons!"));
        gui::click(*d.btnPesquisaCupom);

        user.expectMessage("ATENÇÃO: Equipamento ECF não cadastro. Por favor verifique!").withType(ui::mtWarning);
        gui::typeAndLeave(*d.DBEdit26, QStringLiteral("99"));
        gui::typeAndLeave(*d.DBEdit26, QStringLiteral("13"));
        EXPECT_EQ(d.Nota()->FieldByName("NOME_PDV")->AsString(), "Caixa 2");

        d.Nota()->FieldByName("DATA_EMISSAO_CUPOM_FISCAL")->Clear();
        aviso(d, QStringLiteral("Informe a data de emissão realizar a pesquisa dos cupons!"));
        gui::pressKey(*d.DBEdit25, ui::VK_F3);
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
