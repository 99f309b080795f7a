// The titles the server generates for an invoice without any when its titles tab is entered: one
// per instalment of its payment condition, adding up to the invoice, of the species and commitment
// its collection species names, so that each opens in the receivables windows.
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

using Rows = QList<QVariantList>;

class TitulosGerados : public NotaAvulsaTest {
protected:
    void preenche() override
    {
        NotaAvulsaTest::preenche();
        exec("INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) "
             "VALUES (41, 'DUP', 'Duplicata')");
        exec("INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO) VALUES ('4.2.01', 'Vendas', 1)");
        exec("INSERT INTO NORIX_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE) VALUES (237, 'Bradesco', 2370)");
        exec("UPDATE NORIX.CONFIG_NORIX SET CONTA_CORRENTE_TITULO_RECEBER = 1");
        exec("UPDATE NORIX_FIN.ESPECIE_COBRANCA SET SEQUENCIAL_ESPECIE_TITULO = 41, CODIGO_EMPENHO = '4.2.01', CODIGO_BANCO = 237 "
             "WHERE ID_ESPECIE_COBRANCA = 3");
        exec("INSERT INTO NORIX_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_CONDICAO_PAGAMENTO, "
             "DESCRICAO) VALUES (71, 31, '30/60/90 dias')");
        for (int p : {1, 2, 3})
            exec("INSERT INTO NORIX_VEN.CONDICAO_PAGAMENTO_PARCELA (SEQUENCIAL_CONDICAO_PAGAMENTO, NUMERO_PARCELA, DIAS) "
                 "VALUES (71, :1, :2)",
                 {p, 30 * p});
        exec("INSERT INTO NORIX_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_CONDICAO_PAGAMENTO, "
             "DESCRICAO) VALUES (72, 32, 'Entrada 30% e 70% em 45 dias')");
        exec("INSERT INTO NORIX_VEN.CONDICAO_PAGAMENTO_PARCELA (SEQUENCIAL_CONDICAO_PAGAMENTO, NUMERO_PARCELA, DIAS, "
             "PERCENTUAL) VALUES (72, 1, 0, 30)");
        exec("INSERT INTO NORIX_VEN.CONDICAO_PAGAMENTO_PARCELA (SEQUENCIAL_CONDICAO_PAGAMENTO, NUMERO_PARCELA, DIAS, "
             "PERCENTUAL) VALUES (72, 2, 45, 70)");
        nota(3501, QStringLiteral("VALOR_TOTAL = 100.01, SEQUENCIAL_CONDICAO_PAGAMENTO = 71, ID_ESPECIE_COBRANCA = 3"));
        nota(3502, QStringLiteral("VALOR_TOTAL = 100.01, SEQUENCIAL_CONDICAO_PAGAMENTO = 72, ID_ESPECIE_COBRANCA = 3"));
        nota(3503, QStringLiteral("VALOR_TOTAL = 100.01"));
    }
    // The invoice's titles: number, value, days of its term (to the original due date), species,
    // commitment, origin, bank and account.
    Rows titulos(int nota)
    {
        return rows("SELECT T.NUMERO_TITULO, T.VALOR, T.DATA_VENCIMENTO_ORIGINAL - N.DATA_EMISSAO, E.CODIGO_ESPECIE, "
                    "T.CODIGO_EMPENHO, T.ORIGEM, T.CODIGO_BANCO, T.SEQUENCIAL_CONTA_CORRENTE FROM NORIX_FIN.TITULO_RECEBER T "
                    "JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
                    "JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA "
                    "LEFT JOIN NORIX_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO "
                    "WHERE R.SEQUENCIAL_NOTA_SAIDA = :1 ORDER BY T.NUMERO_TITULO",
                    {nota});
    }
};

TEST_F(TitulosGerados, EachInstalmentOfTheConditionIsATitleAndTheyAddUpToTheInvoice)
{
    abre(3501, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabTitulos);
        EXPECT_EQ(d.Q_Titulo_Receber->RecordCount(), 3);
        // The generated title has what the receivables list needs, so it opens there.
        bool aberta = false;
        user.onModal("TF_Titulo_Receber_Novo_Detalhe", [&](ui::TForm& f) {
            aberta = true;
            EXPECT_EQ(static_cast<TF_Titulo_Receber_Novo_Detalhe&>(f).DBEdit_Numero->Text(), "2501/1");
            return ui::mrCancel;
        });
        ASSERT_TRUE(d.Q_Titulo_Receber->Locate("NUMERO_TITULO", "2501/1"));
        gui::click(*d.b_modifica_titulo);
        EXPECT_TRUE(aberta);
    });
    // The bank collection's titles are collected at its bank's account, so their boletos can be drawn.
    EXPECT_EQ(titulos(3501), (Rows{{"2501/1", 33.34, 30, "DUP", "4.2.01", "F", 237, 2370},
                                   {"2501/2", 33.34, 60, "DUP", "4.2.01", "F", 237, 2370},
                                   {"2501/3", 33.33, 90, "DUP", "4.2.01", "F", 237, 2370}}));
    abre(3502, [&](TF_Nota_Avulsa_Detalhe& d) { aba(d, d.TabTitulos); });
    EXPECT_EQ(titulos(3502), (Rows{{"2502/1", 30, 0, "DUP", "4.2.01", "F", 237, 2370}, {"2502/2", 70.01, 45, "DUP", "4.2.01", "F", 237, 2370}}));
    // No condition, no collection species: one title of the total at 30 days, at no bank.
    abre(3503, [&](TF_Nota_Avulsa_Detalhe& d) { aba(d, d.TabTitulos); });
    EXPECT_EQ(titulos(3503), (Rows{{"2503/1", 100.01, 30, QVariant(), QVariant(), "F", QVariant(), QVariant()}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Issued on Thursday 29/01/2026 at "30/60/90 dias": the first term ends on Saturday 28/02 and the
// Monday after is the company's holiday, so that title falls due on Tuesday; the second ends on a
// Monday that only another company keeps as a holiday, the third on a Wednesday. Each keeps its
// term's day as the original due date.
TEST_F(TitulosGerados, ATermEndingWithoutBusinessFallsDueOnTheNextBusinessDay)
{
    exec("INSERT INTO NORIX_FIN.FERIADO (DATA, CODIGO_EMPRESA, DESCRICAO) VALUES (DATE '2026-03-02', 1, 'Feriado municipal')");
    exec("INSERT INTO NORIX_FIN.FERIADO (DATA, CODIGO_EMPRESA, DESCRICAO) VALUES (DATE '2026-03-30', 2, 'Feriado de outra empresa')");
    nota(3504, QStringLiteral("VALOR_TOTAL = 90, SEQUENCIAL_CONDICAO_PAGAMENTO = 71, ID_ESPECIE_COBRANCA = 3, "
                              "DATA_EMISSAO = DATE '2026-01-29'"));
    abre(3504, [&](TF_Nota_Avulsa_Detalhe& d) { aba(d, d.TabTitulos); });
    EXPECT_EQ(rows("SELECT T.NUMERO_TITULO, TO_CHAR(T.DATA_VENCIMENTO_ORIGINAL, 'DD/MM/YYYY'), "
                   "TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') FROM NORIX_FIN.TITULO_RECEBER T "
                   "WHERE T.SEQUENCIAL_NOTA_SAIDA = 3504 ORDER BY T.NUMERO_TITULO"),
              (Rows{{"2504/1", "28/02/2026", "03/03/2026"}, {"2504/2", "30/03/2026", "30/03/2026"},
                    {"2504/3", "29/04/2026", "29/04/2026"}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
