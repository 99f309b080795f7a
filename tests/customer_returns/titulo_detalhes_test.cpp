// The customer-return title details: the title, its instructions, the returned items with a
// discount and the commission account of the order passed by the caller; the title shown
// read-only from the title button.
#include "customer_returns/U_AprovacaoTituloPagarDetalhe.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "tests/customer_returns/customer_returns_fixture.h"

using namespace vendas;

namespace {

using T = TF_AprovacaoTituloPagarDetalhe;

// Runs the title details window as a modal, as a caller would, and reads its datasets the way a
// user sees them.
class TituloDetalhes : public DevolucaoVendaTest {
protected:
    // ShowModal does not return until the window closes, so the checks go in as usuario and run
    // from the modal hook while the window is up. The hook must be set before ShowModal, and the
    // title and order keys too.
    void abre(const std::function<void(T&)>& usuario)
    {
        core::Owned<T> janela(core::Create<T>(nullptr));
        janela->titulo_historico = true;
        janela->sequencial_titulo_receber = 9101;
        janela->sequencial_pedido = 5001;
        user.onModal("TF_AprovacaoTituloPagarDetalhe", [&](ui::TForm& f) {
            usuario(static_cast<T&>(f));
            return ui::mrCancel;
        });
        janela->ShowModal();
    }
    // Compares display text, not raw values, so a stored 1234.5 is expected as "1.234,50". It
    // leaves the dataset's cursor past the last row.
    static QStringList coluna(db::TQuery* q, const char* campo)
    {
        QStringList out;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QString::fromUtf8(campo))->DisplayText();
        return out;
    }
};

TEST_F(TituloDetalhes, ShowsTheTitleItsInstructionsTheDiscountedItemsAndTheCommissionAccount)
{
    // The grid is expected to show the description of instruction code 11, "Concessão de
    // abatimento", and not the COMPLEMENTO typed here.
    exec("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
         "CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO_CRIACAO, COMPLEMENTO, OBSERVACAO) "
         "VALUES (1, 9101, 11, SYSDATE, 'MARIA', 'Abatimento', 'Cliente recusou 50 unidades')");
    // The discount is what brings the item into Q_Comissao: the next test leaves it out and finds
    // the dataset empty. Type Q and reason 2 give texts that differ only in the case of one
    // letter, "Quebra de Peso" and "Quebra de peso", so swapped columns would fail.
    exec("UPDATE NORIX_VEN.ITEM_PEDIDO SET DESCONTO = 1234.5, QUANTIDADE_DEVOLVIDA = 50, TIPO_DEVOLUCAO = 'Q', "
         "CODIGO_MOTIVO_DEVOLUCAO = 2 WHERE SEQUENCIAL_ITEM_PEDIDO = 50011");
    // This debit of 1.27 is expected in three places: as the item's "Desc. Comissão", as the "D"
    // row of the account and as the total in DBText_Extorno.
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE_AGENTE (ID_CONTA_CORRENTE_AGENTE, SEQUENCIAL_PEDIDO, CODIGO_REPRESENTANTE, "
         "SEQUENCIAL_PRODUTO, TIPO_LANCAMENTO, VALOR, VALOR_BASE) VALUES (2, 5001, 30, 1, 'D', 1.27, 42.5)");
    abre([&](T& t) {
        EXPECT_EQ(t.Caption(), "Detalhes da Devolução");
        EXPECT_EQ(t.DBText_Pedido->Caption(), "5001");
        EXPECT_EQ(t.DBText_NotaSaida->Caption(), "7101");
        EXPECT_EQ(t.DBText_Titulo->Caption(), "7101/1");
        EXPECT_TRUE(t.DBText_Agente->Caption().endsWith("00000030 - Carlos Representações Ltda"))
            << t.DBText_Agente->Caption().toStdString();
        EXPECT_EQ(t.PageControl1->ActivePage(), t.TabInstrucoes);
        EXPECT_EQ(coluna(t.Q_Instrucao, "DESCRICAO"), QStringList{"Concessão de abatimento"});
        EXPECT_EQ(coluna(t.Q_Comissao, "Produto"), QStringList{"1001"});
        EXPECT_EQ(coluna(t.Q_Comissao, "Desconto"), QStringList{"1.234,50"});
        EXPECT_EQ(coluna(t.Q_Comissao, "TIPO"), QStringList{"Quebra de Peso"});
        EXPECT_EQ(coluna(t.Q_Comissao, "Motivo"), QStringList{"Quebra de peso"});
        EXPECT_EQ(coluna(t.Q_Comissao, "Desc. Comissão"), QStringList{"1,27"});
        EXPECT_EQ(coluna(t.Q_ContaCorrente, "TIPO"), (QStringList{"C", "D"}));
        EXPECT_EQ(t.DBText_ValorBase->Caption(), "950,00");
        EXPECT_EQ(t.DBText_Comissao->Caption(), "28,50");
        EXPECT_EQ(t.DBText_Extorno->Caption(), "1,27");
        EXPECT_FALSE(t.b_imprime->Enabled());
    });
}

TEST_F(TituloDetalhes, AnOrderWithoutDiscountsShowsNoItemsAndTheTitleOpensReadOnly)
{
    abre([&](T& t) {
        EXPECT_TRUE(t.Q_Comissao->IsEmpty());
        // Checks inside a hook do not run if the window never opens; this flag turns that case
        // into a failure.
        bool viu = false;
        user.onModal("TF_Titulo_Receber_Novo_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<TF_Titulo_Receber_Novo_Detalhe&>(f);
            viu = true;
            EXPECT_EQ(d.DBEdit_Numero->Text(), "7101/1");
            EXPECT_TRUE(d.DBEdit_Numero->ReadOnly());
            EXPECT_FALSE(d.B_Grava->Enabled());
            EXPECT_FALSE(d.b_parcela->Visible());
            EXPECT_TRUE(d.B_Sair->Enabled());
            // The window is left through its own button, so the hook returns mrNone and gives no
            // result of its own.
            gui::click(*d.B_Sair);
            return ui::mrNone;
        });
        gui::click(*t.b_detalhe);
        EXPECT_TRUE(viu);
    });
    EXPECT_EQ(value("SELECT NUMERO_TITULO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9101").toString(),
              "7101/1");
}

} // namespace
