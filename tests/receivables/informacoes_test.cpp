// The information tabs of the receivable title detail on the demo database: the bordero a title
// was negotiated in, its exchange gain or loss, the cooperative's observation lines kept with the
// title, and the agents' commissions with the titles a conversion moved them to; rows read back
// through a second session.
#include "tests/receivables/receivables_fixture.h"

using namespace receber;

namespace {

class Informacoes : public TituloReceberTest {
protected:
    void naAba(D& d, ui::TTabSheet* aba)
    {
        ASSERT_TRUE(aba->TabVisible());
        d.PageControl1->SetActivePage(aba);
        d.PageControl1Change(d.PageControl1);
    }
    static QString texto(D& d, const char* edit) { return static_cast<ui::TDBEdit*>(d.FindComponent(QLatin1String(edit)))->Text(); }
    // Types `valores` into the observation grid's cells of the current line, clicking each cell
    // (Enter stores the cell and leaves the grid); an empty value leaves its cell as it is.
    static void digitaLinha(D& d, const QStringList& valores)
    {
        ASSERT_TRUE(gui::focus(*d.grdObservacao));
        for (int i = 0; i < valores.size(); ++i) {
            if (valores[i].isEmpty())
                continue;
            ASSERT_TRUE(gui::focus(*d.grdObservacao));
            d.grdObservacao->SetSelectedIndex(i);
            gui::typeInGrid(*d.grdObservacao, valores[i]);
            gui::pressKeyInGrid(*d.grdObservacao, ui::VK_RETURN);
        }
    }
    Rows observacoes()
    {
        return committed("SELECT TRUNC(SYSDATE) - OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4 "
                         "FROM NORIX_FIN.TITULO_RECEBER_OBSERVACAO WHERE SEQUENCIAL_TITULO_RECEBER = 8303 "
                         "ORDER BY ID_TITULO_RECEBER_OBSERVACAO");
    }
};

// The bordero's tab shows for a title in a bordero of a known portfolio only; the radio buttons
// tell a bank from a factoring company and show neither for an associated company.
TEST_F(Informacoes, TheBorderoTabShowsTheNegotiationAndItsKind)
{
    // Each case changes the demo's bank bordero of 8302 and puts it back.
    struct Caso {
        const char* nome;
        const char* muda;
        const char* desfaz;
        bool aba, banco, factoring;
    };
    const Caso casos[] = {
        {"banco", "", "", true, true, false},
        {"sem borderô", "UPDATE NORIX_FIN.TITULO_RECEBER SET SEQUENCIAL_BORDERO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 8302",
         "UPDATE NORIX_FIN.TITULO_RECEBER SET SEQUENCIAL_BORDERO = 501 WHERE SEQUENCIAL_TITULO_RECEBER = 8302", false, false, false},
        {"carteira desconhecida", "UPDATE NORIX_FIN.ESPECIE_COBRANCA SET CODIGO_CARTEIRA = 77 WHERE ID_ESPECIE_COBRANCA = 1",
         "UPDATE NORIX_FIN.ESPECIE_COBRANCA SET CODIGO_CARTEIRA = 9 WHERE ID_ESPECIE_COBRANCA = 1", false, false, false},
        {"factoring", "UPDATE NORIX_FIN.BORDERO SET CODIGO_BANCO = NULL, CODIGO_FACTORING = 71 WHERE SEQUENCIAL_BORDERO = 501",
         "UPDATE NORIX_FIN.BORDERO SET CODIGO_BANCO = 1, CODIGO_FACTORING = NULL WHERE SEQUENCIAL_BORDERO = 501", true, false, true},
        {"coligada", "UPDATE NORIX_FIN.BORDERO SET CODIGO_EMPRESA_COLIGADA = 2, CODIGO_FACTORING = 71 WHERE SEQUENCIAL_BORDERO = 501",
         "UPDATE NORIX_FIN.BORDERO SET CODIGO_EMPRESA_COLIGADA = NULL, CODIGO_FACTORING = NULL WHERE SEQUENCIAL_BORDERO = 501",
         true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.muda)
            exec(QString::fromUtf8(c.muda));
        altera(8302, [&](D& d) {
            EXPECT_EQ(d.TabSheet4->TabVisible(), c.aba);
            if (c.aba) {
                naAba(d, d.TabSheet4);
                EXPECT_EQ(d.RB_Banco->Checked(), c.banco);
                EXPECT_EQ(d.RB_Factoring->Checked(), c.factoring);
                EXPECT_FALSE(d.RB_Banco->Enabled());
                EXPECT_FALSE(d.RB_Factoring->Enabled());
                EXPECT_FALSE(d.CB_RetornadoCarteira->Checked());
            }
            saiSemGravar(d);
        });
        if (*c.desfaz)
            exec(QString::fromUtf8(c.desfaz));
    }
    altera(8302, [&](D& d) {
        naAba(d, d.TabSheet4);
        EXPECT_EQ(texto(d, "DBEdit_BancoBordero"), "1 - Banco do Brasil");
        EXPECT_EQ(texto(d, "DBEdit_ContaBordero"), "Agência: 3102 BB Cobrança Londrina");
        EXPECT_EQ(texto(d, "DBEdit_ProdutoFinanceiro"), "2 - Desconto de duplicatas");
        EXPECT_EQ(texto(d, "DBEdit_Carteira").left(4), "9 - ");
        EXPECT_EQ(texto(d, "DBEdit_QtdTitulos"), "1");
        EXPECT_EQ(texto(d, "DBEdit_ValorLiquidoBordero"), "826,37");
        EXPECT_EQ(texto(d, "DBEdit_OutrasTaxas"), "0,00");
        EXPECT_EQ(texto(d, "DBEdit_Factoring"), "");
        saiSemGravar(d);
    });
    // A title returned to collection shows it on the tab.
    altera(8305, [&](D& d) {
        naAba(d, d.TabSheet4);
        EXPECT_TRUE(d.CB_RetornadoCarteira->Checked());
        EXPECT_TRUE(d.RB_Factoring->Checked());
        EXPECT_EQ(texto(d, "DBEdit_Factoring"), "71 - Fomento Norte Factoring S.A.");
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

// The gain or loss tab shows where the company keeps them; leaving the index prices the open value
// at that index on the due date, and the save stores the three fields.
TEST_F(Informacoes, TheGainOrLossIsPricedAtTheIndexAndSaved)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET CONTROLA_LUCRO_PERDA = 0");
    altera(8301, [&](D& d) {
        EXPECT_FALSE(d.TabSheet7->TabVisible());
        saiSemGravar(d);
    });
    exec("UPDATE NORIX.CONFIG_NORIX SET CONTROLA_LUCRO_PERDA = 1");
    altera(8301, [&](D& d) {
        naAba(d, d.TabSheet7);
        gui::typeAndLeave(*d.DBDate_LucroPerda, Dia(0));
        gui::choose(*d.DBLookupComboBox3, QStringLiteral("Dólar americano"));
        gui::leave(*d.DBLookupComboBox3);
        EXPECT_EQ(d.DBEdit_ValorLucroPerda->Text(), "6540,00");   // 1,200.00 at 5.45, in the focused edit
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(committed("SELECT TRUNC(SYSDATE) - DATA_LUCRO_PERDA, CODIGO_INDICE_LUCRO_PERDA, VALOR_LUCRO_PERDA "
                        "FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301"),
              (Rows{{0, 2, 6540}}));
    EXPECT_EQ(erros, QStringList());
}

// Observation lines typed in the grid are kept with the title (a line without its day or value is
// dropped), changed in the grid, and one deleted is gone at once; without a cooperative the tab
// stays hidden.
TEST_F(Informacoes, ObservationLinesAreKeptChangedAndDeleted)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET CODIGO_COOPERATIVA = 0");
    altera(8303, [&](D& d) {
        EXPECT_FALSE(d.TabSheet3->TabVisible());
        saiSemGravar(d);
    });
    exec("UPDATE NORIX.CONFIG_NORIX SET CODIGO_COOPERATIVA = 1");
    altera(8303, [&](D& d) {
        naAba(d, d.TabSheet3);
        EXPECT_TRUE(d.Q_Observacao->IsEmpty());
        gui::click(*d.b_add_pagar);
        digitaLinha(d, {Dia(-3), "5120", "1", "180,50"});
        gui::click(*d.b_add_pagar);
        digitaLinha(d, {Dia(-2), "5121", "1", ""});   // no value: not kept
        gui::click(*d.b_add_pagar);
        digitaLinha(d, {Dia(-1), "5122", "2", "119,5"});
        EXPECT_EQ(observacoes(), Rows());   // nothing before the title is saved
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(observacoes(), (Rows{{3, "5120", "1", 180.5}, {1, "5122", "2", 119.5}}));

    altera(8303, [&](D& d) {
        naAba(d, d.TabSheet3);
        ASSERT_EQ(d.Q_Observacao->RecordCount(), 2);
        EXPECT_EQ(d.Q_Observacao->FieldByName("OBSERVACAO4")->DisplayText(), "180,50");
        gui::click(*d.b_modifica_pagar);
        digitaLinha(d, {"", "5120-A", "", "200"});
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(observacoes(), (Rows{{3, "5120-A", "1", 200}, {1, "5122", "2", 119.5}}));

    altera(8303, [&](D& d) {
        naAba(d, d.TabSheet3);
        d.Q_Observacao->Last();
        gui::click(*d.b_exclui_pagar);
        EXPECT_EQ(observacoes(), (Rows{{3, "5120-A", "1", 200}}));
        saiSemGravar(d);
    });
    EXPECT_EQ(observacoes(), (Rows{{3, "5120-A", "1", 200}}));
    EXPECT_EQ(erros, QStringList());
}

// The commission entries follow the list's row, also with the detail closed; a conversion of a
// type that moves the commission shows the new titles on the tab, one per line.
TEST_F(Informacoes, CommissionsFollowTheListAndShowWhereAConversionMovedThem)
{
    listaTudo();
    posiciona(8301);
    EXPECT_EQ(lista().Detalhe->Q_Comissao->RecordCount(), 1);
    EXPECT_EQ(lista().Detalhe->Q_Comissao->FieldByName("VALOR_COMISSAO")->DisplayText(), "36,00");
    posiciona(8303);
    EXPECT_TRUE(lista().Detalhe->Q_Comissao->IsEmpty());
    posiciona(8305);
    EXPECT_EQ(lista().Detalhe->Q_Comissao->FieldByName("STATUS")->AsString(), "Liberada");
    EXPECT_EQ(lista().Detalhe->Q_HistCancelamentoBaixa->RecordCount(), 1);

    altera(8301, [&](D& d) {
        naAba(d, d.TabSheet8);
        EXPECT_EQ(d.Q_Comissao->FieldByName("RAZAO_SOCIAL")->AsString(), "Representações Oeste Ltda");
        EXPECT_EQ(d.Q_Comissao->FieldByName("DESCRICAO_ESPECIE_COMISSAO")->AsString(), "Comissão sobre recebimento");
        EXPECT_EQ(d.Q_Comissao->FieldByName("OPERACAO")->AsString(), "Crédito");
        EXPECT_EQ(d.pnlComissaoTransferida->Height(), 0);
        saiSemGravar(d);
    });

    // 8301 converted into 8303 and 8310 by a type that moves the commission.
    exec("UPDATE NORIX_FIN.TIPO_BAIXA SET GERAR_ESTORNO_COMISSAO = 2 WHERE CODIGO_TIPO_BAIXA = 38");
    exec("INSERT INTO NORIX_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, CODIGO_CLIENTE) VALUES (1, SYSDATE, 110)");
    for (const auto& [item, origem, destino] : {std::tuple{1, QVariant(8301), QVariant()}, std::tuple{2, QVariant(), QVariant(8303)},
                                                std::tuple{3, QVariant(), QVariant(8310)}})
        exec("INSERT INTO NORIX_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, "
             "SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO) VALUES (:1, 1, :2, :3)",
             {item, origem, destino});
    exec("INSERT INTO NORIX_FIN.RECEBIMENTO_FATURA (ID_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, "
         "VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 8301, 38, SYSDATE, 1200, 1200)");
    altera(8301, [&](D& d) {
        naAba(d, d.TabSheet8);
        EXPECT_EQ(d.pnlComissaoTransferida->Align(), ui::alClient);
        EXPECT_EQ(d.Lb_TitulosTransferidos->Caption(), "MAN-8303, chave 8303\rMAN-8310, chave 8310\r");
        // Another tab puts the panel away.
        naAba(d, d.TabSheet2);
        EXPECT_EQ(d.pnlComissaoTransferida->Height(), 0);
        saiSemGravar(d);
    });
    // Not for a type that keeps the commission.
    exec("UPDATE NORIX_FIN.TIPO_BAIXA SET GERAR_ESTORNO_COMISSAO = 0 WHERE CODIGO_TIPO_BAIXA = 38");
    altera(8301, [&](D& d) {
        naAba(d, d.TabSheet8);
        EXPECT_EQ(d.pnlComissaoTransferida->Height(), 0);
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

} // namespace
