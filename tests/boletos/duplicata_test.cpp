// The duplicatas of outgoing invoices: one band per receivable title with both copies, the value
// in words, the invoice total for a title tied only to the invoice's order.
#include "framework/U_Preview.h"
#include "tests/boletos/emissao_fixture.h"
#include "tests/support/Pdf.h"

#include <QTemporaryDir>

namespace {

class DuplicataTest : public emissao::EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO) VALUES (50, 'P-50')");
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SEQUENCIAL_PEDIDO, VALOR_TOTAL, "
             "CODIGO_CLIENTE) VALUES (700, 1, 4521, 50, 3000, 10)");
        for (int t : {5001, 5002, 5003}) {
            titulo(t, 237, 1000);
            exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, "
                 "SEQUENCIAL_PEDIDO) VALUES (:T, 700, 50)",
                 {t});
        }
        // A title of the order alone, without the invoice.
        titulo(5004, 237, 123.45);
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO) VALUES (5004, 0, 50)");
        session_->commit();
    }
    // What the preview showed, as text.
    QString imprime(const QList<int>& notas, bool& mostrou)
    {
        U_NORIX::LimpaClausulaIn(8);
        for (int n : notas)
            U_NORIX::InsereClausulaIn(8, double(n));
        int paginas = 0;
        user.onModal("TF_Preview", [&](ui::TForm& f) {
            paginas = static_cast<TF_Preview&>(f).ppViewer1->PageCount();
            gui::savePicture(f, QDir::temp().filePath("boleto_duplicata.png"));
            return ui::mrCancel;
        });
        mostrou = janela().ImprimeDuplicatas();
        if (!mostrou)
            return QString();
        EXPECT_EQ(paginas, 4);
        QTemporaryDir pasta;
        rpt::WritePdf(janela().ppRpDuplicata->Pages(), pasta.filePath("d.pdf"), "Duplicata");
        return support::textoDoPdf(pasta.filePath("d.pdf"));
    }
};

TEST_F(DuplicataTest, EachTitleIsABandWithBothCopies)
{
    bool mostrou = false;
    const QString texto = imprime({700}, mostrou);
    ASSERT_TRUE(mostrou);
    EXPECT_EQ(texto.count("1ª Via"), 4);
    EXPECT_EQ(texto.count("2ª Via"), 4);
    EXPECT_EQ(texto.count("**mil reais**"), 6) << texto.toStdString();
    // The order's own title is worth the invoice's total.
    EXPECT_EQ(texto.count("**três mil reais**"), 2);
    EXPECT_TRUE(texto.contains("98.765.432/0001-10"));
    EXPECT_TRUE(texto.contains("3.000,00"));
    // The acceptance text, wrapped in its memo.
    QString corrido = texto;
    corrido.replace('\n', ' ');
    EXPECT_EQ(corrido.count("Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL"), 8) << texto.toStdString();
    EXPECT_EQ(corrido.count("Comércio Exemplo Ltda., ou à sua ordem na praça e vencimento acima indicados."), 8);
}

TEST_F(DuplicataTest, NoInvoiceNoPreview)
{
    bool mostrou = true;
    imprime({}, mostrou);
    EXPECT_FALSE(mostrou);
    EXPECT_EQ(user.history().size(), 0u);
}

} // namespace
