// The outside boleto component's stand-in: filled from a title row as the print routines fill it
// (the rules of each member), and used by the boleto run for an account that prints through it:
// a PDF of the system's layout per title, read back.
#include "boletos/ComponenteBoleto.h"
#include "framework/Componentes.h"
#include "tests/boletos/emissao_fixture.h"
#include "tests/support/Pdf.h"

namespace {

using emissao::EmissaoTest;
using namespace boletos;

class Componente : public EmissaoTest {
protected:
    // One title row with the laser query's columns; `mais` replaces some of them.
    core::Owned<db::TQuery> linha(const QString& tipoInscricao = QStringLiteral("J"), bool vencimento = true)
    {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Linha"), QStringLiteral(
            "SELECT '12345' CONTA_CORRENTE_DEFAULT, '6' DIGITO_CONTA_CORRENTE_DEFAULT, ' 1234567 ' CODIGO_CEDENTE_FORMATADO, "
            "'financeiro@exemplo.com.br' EMAIL_FINANCEIRO, 'Comércio Exemplo' NOME_EMPRESA, '237' CODIGO_BANCO, '09' CARTEIRA, "
            "'' CARTEIRA_IMPRESSAO, '' NOME_CEDENTE, '12345678000195' CNPJ, '501-1' NUMERO_DOCUMENTO, "
            "'Mercado Boa Vista' NOME_CLIENTE, :TIPO TIPO_INSCRICAO, '98765432000110' CNPJ_CLIENTE, 'Av. Higienópolis, 55' ENDERECO, "
            "'Centro' BAIRRO, 'Londrina' CIDADE, 'PR' UF, '86010000' CEP, "
            "CASE WHEN :VENCE = 1 THEN TO_DATE('30/12/2026', 'DD/MM/YYYY') END DATA_VENCIMENTO, 1000 VALOR, "
            "0.033 MORA_DIARIA, 2 MULTA, 15 DESCONTO_ABATIMENTO FROM DUAL")));
        q->ParamByName(QStringLiteral("TIPO"))->SetAsString(tipoInscricao);
        q->ParamByName(QStringLiteral("VENCE"))->SetAsInteger(vencimento ? 1 : 0);
        q->Open();
        return q;
    }
    static DadosComponenteBoleto dados()
    {
        DadosComponenteBoleto d;
        d.CaminhoImagens = QStringLiteral("C:\\Boletos\\Imagens");
        d.CodigoAgencia = QStringLiteral("1234");
        d.DigitoAgencia = QStringLiteral("5");
        d.CalculoMora = QStringLiteral("METODO_C");
        d.CalculoMulta = QStringLiteral("METODO_A");
        d.NossoNumero = QStringLiteral("42");
        d.InstrucoesCaixa = QStringLiteral("Não receber após 30 dias\rNota 1601");
        return d;
    }
};

TEST_F(Componente, EachMemberIsFilledFromTheTitleAsThePrintRoutinesSay)
{
    auto row = linha();
    ComponenteBoletoLocal c;
    ConfiguraComponenteBoleto(c, *row, dados());
    AdicionaDocumentoBoleto(c, *row, dados());
    EXPECT_EQ(c.CodigoAgencia, "1234-5");
    EXPECT_EQ(c.NumeroContaCorrente, "12345-6");
    EXPECT_EQ(c.CodigoCedente, "1234567");
    EXPECT_EQ(QStringList({c.InicioNossoNumero, c.FimNossoNumero, c.ProximoNossoNumero}), QStringList({"1", "4", "2"}));
    EXPECT_EQ(c.PadroesBoleto.PadroesBoletoEmail.SMTP.Servidor, "localhost");
    EXPECT_EQ(c.PadroesBoleto.PadroesBoletoEmail.SMTP.Porta, 25);
    EXPECT_EQ(c.PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom.Endereco, "financeiro@exemplo.com.br");
    // A folder without its final backslash gets one; the logo lies in it.
    EXPECT_EQ(c.PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras, "C:\\Boletos\\Imagens\\");
    EXPECT_EQ(c.PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo, "C:\\Boletos\\Imagens\\BannerCBX.gif");
    EXPECT_EQ(c.PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto, "CarnetReciboTopo");
    ASSERT_EQ(c.DocumentosCobranca.size(), 1u);
    const DocumentoCobranca& d = c.DocumentosCobranca[0];
    EXPECT_EQ(d.CNPJSacado, "98765432000110");
    EXPECT_TRUE(d.CPFSacado.isEmpty());
    EXPECT_EQ(d.DataVencimento, "30/12/2026");
    // The day's interest percentage stays as set; the discount only when the parameter says so.
    EXPECT_DOUBLE_EQ(d.PercentualJurosDiaAtraso, 0.033);
    EXPECT_DOUBLE_EQ(d.ValorJurosDiaAtraso, 0);
    EXPECT_DOUBLE_EQ(d.PercentualMultaAtraso, 2);
    EXPECT_DOUBLE_EQ(d.ValorDesconto, 0);
    EXPECT_EQ(d.NossoNumero, "42");
    EXPECT_TRUE(d.CalculaDacNossoNumero);   // shorter than the mask and one
    EXPECT_EQ(d.PadroesBoleto.InstrucoesCaixa, "Não receber após 30 dias\rNota 1601");

    // A person, no due date, amounts by value, a template, the discount asked, a folder ending in "\".
    auto pessoa = linha(QStringLiteral("F"), false);
    DadosComponenteBoleto outro = dados();
    outro.CaminhoImagens = QStringLiteral("D:\\img\\");
    outro.CalculoMora = outro.CalculoMulta = QStringLiteral("METODO_B");
    outro.HtmlRecibo = QStringLiteral("<html>recibo</html>");
    outro.DescontoAbatimentoBoleto = true;
    ConfiguraComponenteBoleto(c, *pessoa, outro);
    AdicionaDocumentoBoleto(c, *pessoa, outro);
    EXPECT_EQ(c.PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras, "D:\\img\\");
    EXPECT_EQ(c.PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto, "PadraoReciboPersonalizado");
    EXPECT_EQ(c.PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado, "<html>recibo</html>");
    const DocumentoCobranca& p = c.DocumentosCobranca.at(0);
    EXPECT_EQ(p.CPFSacado, "98765432000110");
    EXPECT_TRUE(p.CNPJSacado.isEmpty());
    EXPECT_TRUE(p.DataVencimento.isEmpty());
    EXPECT_DOUBLE_EQ(p.ValorJurosDiaAtraso, 0.033);
    EXPECT_DOUBLE_EQ(p.valorMultaAtraso, 2);
    EXPECT_DOUBLE_EQ(p.ValorDesconto, 15);
}

TEST_F(Componente, NoImageFolderOrABlankNossoNumeroStopsThePrint)
{
    auto row = linha();
    ComponenteBoletoLocal c;
    DadosComponenteBoleto d = dados();
    d.CaminhoImagens = QVariant();
    try {
        ConfiguraComponenteBoleto(c, *row, d);
        ADD_FAILURE() << "no image folder accepted";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), "É necessário informar o caminho das imagens nos Parâmetros Financeiro! ");
    }
    for (const char* numero : {"", "0000"}) {
        SCOPED_TRACE(numero);
        d = dados();
        d.NossoNumero = QString::fromUtf8(numero);
        try {
            AdicionaDocumentoBoleto(c, *row, d);
            ADD_FAILURE() << "blank nosso número accepted";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nosso Número em branco ou Inválido (%1)").arg(QString::fromUtf8(numero)));
        }
    }
}

// An account that prints through the outside component: the run draws its titles with the
// stand-in, a PDF each, merged and opened like the others; the nosso número is generated first.
TEST_F(Componente, DirectPrintOpensTheComponentsBoletoAndEndsThere)
{
    exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 20");
    exec("INSERT INTO NORIX_FIN.PARAMETROS (CODIGO_EMPRESA, CAMINHO_IMAGENS_COBREBEMX) VALUES (1, 'C:\\Boletos')");
    for (int t : {511, 512}) {
        titulo(t, 237, 1520.37);
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
             "VALUES (:T, 900)",
             {t});
    }
    session_->commit();
    U_NORIX::LimpaClausulaIn(9);
    U_NORIX::InsereClausulaIn(9, 900.0);
    janela().Imprimir = 0;
    user.expectOpenDocumentContaining(".pdf");
    janela().B_ImpressaoLaserClick(janela().B_ImpressaoLaser);
    // The first title's boleto only, with its number; nothing stored.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER ORDER BY 1"),
              QList<QVariantList>({{511, "1"}, {512, QVariant()}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO"), 0);
    const QStringList pdfs = QDir(janela().PastaArquivos()).entryList({"*.pdf"});
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(support::textoDoPdf(QDir(janela().PastaArquivos()).filePath(pdfs[0])).contains("1.520,37"));
}

TEST_F(Componente, TheRunPrintsAComponentAccountsTitlesThroughTheStandIn)
{
    exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 20");
    exec("INSERT INTO NORIX_FIN.PARAMETROS (CODIGO_EMPRESA, CAMINHO_IMAGENS_COBREBEMX) VALUES (1, 'C:\\Boletos')");
    titulo(501, 237, 1520.37);
    titulo(502, 341, 980.00);
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(gera({501, 502}));
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER ORDER BY 1"),
              QList<QVariantList>({{501, "1"}, {502, "1"}}));
    const QString unido = support::textoDoPdf(janela().ArquivoUnido());
    // Each boleto names the payer on its receipt and on its slip.
    EXPECT_EQ(unido.count("MERCADO BOA VISTA LTDA"), 4) << unido.toStdString();
    EXPECT_TRUE(unido.contains("1.520,37")) << unido.toStdString();
    EXPECT_TRUE(unido.contains("980,00"));
    ASSERT_NE(janela().componente, nullptr);
    EXPECT_EQ(janela().componente->CodigoCedente, "1234567");

    // Without the image folder the title is not drawn: the run stops with the message.
    exec("UPDATE NORIX_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = NULL");
    session_->commit();
    try {
        gera({501});
        ADD_FAILURE() << "printed without the image folder";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), "É necessário informar o caminho das imagens nos Parâmetros Financeiro! ");
    }
}

} // namespace
