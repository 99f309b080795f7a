// The boleto layouts: the fields each part prints for a title, the variants per bank, and the
// PDF whose text and barcode are read back by independent tools.
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include "boletos/gbBoleto5.h"
#include "framework/U_Preview.h"
#include "core/Exceptions.h"
#include "tests/boletos/boleto_fixture.h"
#include "tests/report/report_fixture.h"
#include "tests/support/Gui.h"
#include "tests/support/Pdf.h"

using namespace boletos;
using boletotest::dia;
using boletotest::mensagemDe;
using boletotest::titulo;

namespace {

// The text printed by a named field on the prepared page (empty when it printed nothing).
QString impresso(const rpt::TPreparedPage& pagina, const QString& nome)
{
    // A field missing from the page and a field with blank text both come back as an empty string.
    // Tests that must tell the two apart call Find themselves and compare the pointer with null.
    const rpt::TPageItem* i = pagina.Find(nome);
    return i ? i->text : QString();
}

// Owns the layout whose pages it reads, so a reference from pagina() is good only while this
// object lives and keeps the same layout. The call operator returns a QString by value, which is
// why preencher(*t)(name) can be used on a temporary.
struct Preenchido {
    std::unique_ptr<TBoletoLayout> layout;
    const rpt::TPreparedPage& pagina() const { return layout->Pages().front(); }
    QString operator()(const QString& nome) const { return impresso(pagina(), nome); }
};

Preenchido preencher(TgbTitulo& t)
{
    // The order matters: the title decides the class of layout, PreencherBoleto puts its data into
    // the fields, and Prepare makes the pages that pagina() reads. Each call builds a new layout,
    // so nothing carries over from an earlier print.
    Preenchido p{EscolherLayout(t)};
    p.layout->PreencherBoleto(t);
    p.layout->Prepare();
    return p;
}

} // namespace

class BoletoLayoutTest : public gui::GuiTest {};

TEST_F(BoletoLayoutTest, FieldsOfThePayersReceiptAndCompensationForm)
{
    // The processing date comes from the clock, so it is fixed for the form to print 15/03/2026.
    // The document date, 10/03/2026, belongs to the title.
    core::setClockForTesting(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    auto t = titulo(QStringLiteral("341"));
    t->Instrucoes.Add(QStringLiteral("Não receber após 30 dias"));
    t->AceiteDocumento = adSim;
    const auto p = preencher(*t);
    EXPECT_EQ(p.layout->ClassName(), QStringLiteral("TBoleto"));
    // The parts of the boleto repeat the same field names with a suffix: none for the payer's
    // receipt, "3" for the compensation form. One loop therefore holds both parts to the same
    // texts.
    for (const QString& s : {QString(), QStringLiteral("3")}) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(p(QStringLiteral("txtCodigoBanco") + s), QStringLiteral("341-7"));
        EXPECT_EQ(p(QStringLiteral("txtNomeBanco") + s), QString());   // the logo replaces it
        EXPECT_NE(p.pagina().Find(QStringLiteral("imgNomeBanco") + s), nullptr);
        EXPECT_EQ(p(QStringLiteral("lblLocalPagamento") + s),
                  QStringLiteral("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)"));
        EXPECT_EQ(p(QStringLiteral("txtLocalPagamento") + s), QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"));
        EXPECT_EQ(p(QStringLiteral("txtVencimento") + s), QStringLiteral("10/04/2026"));
        // The beneficiary with its tax number.
        EXPECT_EQ(p(QStringLiteral("txtCedente") + s), QStringLiteral("COMÉRCIO DE PEÇAS AÇÃO LTDA  CNPJ: 12.345.678/0001-95"));
        EXPECT_EQ(p(QStringLiteral("txtCedenteEndereco") + s), QStringLiteral("Rua das Flores, 100 - Centro - Curitiba/PR"));
        EXPECT_EQ(p(QStringLiteral("txtAgenciaCodigoCedente") + s), QStringLiteral("1234/23456-7"));   // code made 5 wide
        // The last digit is taken from the title's own calculation, so this line checks the
        // portfolio, the padding of 1234567 to eight places and the punctuation, not the value of
        // the digit.
        EXPECT_EQ(p(QStringLiteral("txtNossoNumero") + s), QStringLiteral("009/01234567-") + t->CalcularDigitoNossoNumero());
        EXPECT_EQ(p(QStringLiteral("txtCodigoBaixa") + s), p(QStringLiteral("txtNossoNumero") + s));
        EXPECT_EQ(p(QStringLiteral("txtEspecieDocumento") + s), QStringLiteral("DM"));
        EXPECT_EQ(p(QStringLiteral("txtAceite") + s), QStringLiteral("S"));
        EXPECT_EQ(p(QStringLiteral("txtDataProcessamento") + s), QStringLiteral("15/03/2026"));
        EXPECT_EQ(p(QStringLiteral("txtDataDocumento") + s), QStringLiteral("10/03/2026"));
        EXPECT_EQ(p(QStringLiteral("txtValorDocumento") + s), QStringLiteral("1.520,37"));
        EXPECT_EQ(p(QStringLiteral("txtEspecie") + s), QStringLiteral("R$"));
        EXPECT_EQ(p(QStringLiteral("txtInstrucoes") + s), QStringLiteral("Não receber após 30 dias"));
        // The payer is printed in capitals on the form, while the document title checked below
        // keeps the name as it was typed.
        EXPECT_EQ(p(QStringLiteral("txtSacadoNome") + s), QStringLiteral("JOSÉ DA SILVA CONCEIÇÃO"));
        EXPECT_EQ(p(QStringLiteral("txtSacadoCPFCGC") + s), QStringLiteral("CPF: 123.456.789-09"));
        EXPECT_EQ(p(QStringLiteral("txtSacadoRuaNumeroComplemento") + s), QStringLiteral("AVENIDA PARANÁ, 1500   SALA 3"));
        EXPECT_EQ(p(QStringLiteral("txtSacadoCEPBairroCidadeEstado") + s), QStringLiteral("80240-000    ÁGUA VERDE    CURITIBA    PR"));
        EXPECT_EQ(p(QStringLiteral("txtSacadorAvalista") + s), QString());
        // Without a guarantor the caption goes too, not only the name.
        EXPECT_EQ(p(QStringLiteral("lblSacadorAvalista") + s), QString());
    }
    const auto barras = t->CodigoBarra();
    EXPECT_EQ(p(QStringLiteral("txtLinhaDigitavel3")), barras.LinhaDigitavel());
    EXPECT_EQ(p(QStringLiteral("txtLinhaDigitavel")), QString());   // not asked for on the receipt
    EXPECT_EQ(p(QStringLiteral("lblReciboSacado")), QStringLiteral("Recibo do Pagador"));
    // The pointer is tested rather than the text, because impresso() would give the same empty
    // string for a field that is there but blank.
    EXPECT_EQ(p.pagina().Find(QStringLiteral("txtCedenteEntrega")), nullptr);   // delivery receipt not asked for
    EXPECT_EQ(p.pagina().Find(QStringLiteral("txtCedente2")), nullptr);
    EXPECT_EQ(p.layout->Title, QStringLiteral(" Cobrança - NF4521/1  Banco Itaú S.A. - Sacado: José da Silva Conceição"));
    // A beneficiary code without its digit prints without the digit's dash.
    t->Cedente.DigitoCodigoCedente.clear();
    // p still holds the pages printed before the digit was cleared, so the title has to be filled
    // into a new layout to show the change.
    EXPECT_EQ(preencher(*t)(QStringLiteral("txtAgenciaCodigoCedente")), QStringLiteral("1234/23456"));
    core::setClockForTesting(QDateTime());
}

namespace {

// Collects print jobs instead of sending them to a printer, and lets a test choose the printer
// names the program sees. It is passed to nobody: creating one in the test is enough, so it must
// exist before anything is printed. Left alone, nomes is empty and no printer is listed.
class Impressoras : public reporttest::RecordingSpooler {
public:
    QStringList nomes;
    QStringList PrinterNames() const override { return nomes; }
};

} // namespace

TEST_F(BoletoLayoutTest, LayoutChoiceBankCodesLogosAndPlaceOfPayment)
{
    // Among these cases registrada changes the layout only for 399, which takes TBoletoSemRegistro
    // when it is 0. Banks 104 and 021 have layouts of their own. For 237, naming a correspondent
    // also drops the "preferencialmente" text from the place of payment.
    struct Caso { QString banco; int registrada; QString correspondente; QString layout, codigo, nome, rotuloLocal; };
    // Most digits agree with modulo 11 using weights 2, 3, 4 from the right: 237 gives 14 + 9 + 8
    // = 31, remainder 9, digit 11 - 9 = 2. Where the result is 10, 104 and 409 print 0 but 748
    // prints X. Two more depart from the sum: 094 would give 9 and prints 1, and 237 prints 4 when
    // the correspondent is 707.
    const std::vector<Caso> casos = {
        {"399", 1, "", "TBoleto", "399-9", "HSBC", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)"},
        {"399", 0, "", "TBoletoSemRegistro", "399-9", "HSBC", "Local de Pagamento"},
        {"104", 0, "", "TBoleto104", "104-0", "", "Local de Pagamento"},
        {"021", 1, "", "TBoleto021", "021-3", "", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )"},
        {"237", 1, "229", "TBoleto", "237-2", "BRADESCO S.A.", "Local de Pagamento"},
        {"237", 1, "707", "TBoleto", "237-4", "BRADESCO S.A.", "Local de Pagamento"},
        {"237", 1, "", "TBoleto", "237-2", "BRADESCO S.A.", "Local de Pagamento (Pagável preferencialmente em qualquer Agência BRADESCO S.A.)"},
        {"094", 1, "", "TBoleto", "094-1", "", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )"},
        {"748", 1, "", "TBoleto", "748-X", "", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )"},
        {"329", 1, "", "TBoleto", "329-8", "", "Local de Pagamento"},
        {"001", 1, "", "TBoleto", "001-9", "Banco do Brasil SA", "Local de Pagamento"},
        {"409", 1, "", "TBoleto", "409-0", "UNIBANCO", "Local de Pagamento:   Até o vencimento pagável em qualquer Banco."},
        {"356", 1, "", "TBoleto", "356-5", "Banco Real ABN AMRO", "Local de Pagamento (Pagável preferencialmente em qualquer Agência Banco Real ABN AMRO)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco.toStdString() + "/" + c.correspondente.toStdString());
        auto t = titulo(c.banco);
        t->CobrancaRegistrada = c.registrada;
        t->Cedente.ContaBancaria.BancoCorrespondente = c.correspondente;
        const auto p = preencher(*t);
        EXPECT_EQ(p.layout->ClassName(), c.layout);
        EXPECT_EQ(p(QStringLiteral("txtCodigoBanco3")), c.codigo);
        EXPECT_EQ(p(QStringLiteral("txtNomeBanco3")), c.nome);
        EXPECT_EQ(p(QStringLiteral("lblLocalPagamento3")), c.rotuloLocal);
        // Checks only that a typed line is there, for each bank and layout of the table; its
        // digits are compared with the barcode's in other tests.
        EXPECT_EQ(p(QStringLiteral("txtLinhaDigitavel3")).isEmpty(), false);
    }
}

TEST_F(BoletoLayoutTest, InstructionLinesInTheirOrder)
{
    auto t = titulo(QStringLiteral("341"));
    t->Instrucoes.Add(QStringLiteral("Linha do título"));
    // Turns on the lines made from the title's dates and amounts. When it is set to 0 further
    // down, those values are still in the title but print nothing.
    t->GeraObsevacaoPadraoVariaveis = 1;
    t->DataProtesto = dia(10, 5, 2026);
    t->ValorAbatimento = boletotest::reais("10");
    t->ValorDesconto = boletotest::reais("1234.5");
    t->DataDesconto = dia(5, 4, 2026);
    t->ValorMoraJuros = boletotest::reais("0.5");
    // Listed in printing order, with the title's own line last. The rebate runs to the due date,
    // 10/04, while the discount runs to its own date, 05/04. Amounts always show two decimals and
    // a dot for thousands: 1234.5 becomes 1.234,50.
    const QStringList esperadas = {QStringLiteral("Protestar em 10/05/2026"),
                                   QStringLiteral("Conceder abatimento de R$ 10,00 para pagamento até 10/04/2026"),
                                   QStringLiteral("Conceder desconto de R$ 1.234,50 para pagamento até 05/04/2026"),
                                   QStringLiteral("Cobrar juros de R$ 0,50 por dia de atraso"), QStringLiteral("Linha do título")};
    EXPECT_EQ(preencher(*t)(QStringLiteral("txtInstrucoes")), esperadas.join(QLatin1Char('\n')));
    // Bank 329 prints the title's own lines first.
    t->Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("329"));
    QStringList primeiro = esperadas;
    // Moves the title's own line from index 4 to the front; the four standard lines keep their
    // order behind it.
    primeiro.move(4, 0);
    EXPECT_EQ(preencher(*t)(QStringLiteral("txtInstrucoes3")), primeiro.join(QLatin1Char('\n')));
    // Without the standard lines only the title's own, and the fiduciary lines of correspondent 320.
    t->Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("237"));
    t->GeraObsevacaoPadraoVariaveis = 0;
    t->Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("320");
    // The fiduciary lines build the address from these separate parts, so each has to be filled.
    // They print the postal code and the tax number as bare digits, unlike the masked numbers
    // elsewhere on the form.
    t->Cedente.Endereco.Rua = QStringLiteral("Rua das Flores");
    t->Cedente.Endereco.Numero = QStringLiteral("100");
    t->Cedente.Endereco.CEP = QStringLiteral("80000000");
    t->Cedente.Endereco.Bairro = QStringLiteral("Centro");
    t->Cedente.Endereco.Cidade = QStringLiteral("Curitiba");
    t->Cedente.Endereco.Estado = QStringLiteral("PR");
    EXPECT_EQ(preencher(*t)(QStringLiteral("txtInstrucoes")),
              QStringLiteral("Linha do título\nTitulo cedido fiduciariamente, não pagar diretamente a Comércio de Peças Ação Ltda\n"
                             "Comércio de Peças Ação Ltda CNPJ: 12345678000195\nRua das Flores, 100 - 80000000 Centro Curitiba PR"));
}

TEST_F(BoletoLayoutTest, NossoNumeroIsCheckedBeforeAnythingIsFilled)
{
    // A single zero, a run of zeros and a blank number are all refused, and the message quotes the
    // number exactly as it was given. The layout is created directly here, which shows that the
    // check belongs to PreencherBoleto and not to the choice of layout.
    for (const QString& nosso : {QStringLiteral("0"), QStringLiteral("000"), QString()}) {
        auto t = titulo(QStringLiteral("341"));
        t->NossoNumero = nosso;
        TBoleto layout(nullptr);
        EXPECT_EQ(mensagemDe([&] { layout.PreencherBoleto(*t); }),
                  QStringLiteral("Nosso Número em branco ou Inválido (") + nosso + QStringLiteral(")!"));
    }
    auto t = titulo(QStringLiteral("341"));
    // A number with a letter takes another way out: it fails in the conversion to a number, so the
    // caller gets EConvertError and not the message above.
    t->NossoNumero = QStringLiteral("12A");
    TBoleto layout(nullptr);
    EXPECT_THROW(layout.PreencherBoleto(*t), core::EConvertError);
    auto semBanco = titulo(QStringLiteral("999"));
    // The same layout object refused a title just before and is used again here: the unknown bank
    // must be reported on its own account.
    EXPECT_EQ(mensagemDe([&] { layout.PreencherBoleto(*semBanco); }), QStringLiteral("O banco 999 não está disponível"));
}

TEST_F(BoletoLayoutTest, PayerGuarantorAmountsAndReceiptTypedLine)
{
    auto t = titulo(QStringLiteral("341"));
    t->CobrancaRegistrada = 0;
    // With this type the document is printed just as it was typed, without mask or "CPF:" caption.
    // The guarantor's 14 digits below do get the CNPJ caption and mask.
    t->Sacado.TipoInscricao = tiOutro;
    t->Sacado.NumeroCPFCGC = QStringLiteral("EX-778899");
    t->SacadoAvalista.Nome = QStringLiteral("Distribuidora Avalista S.A.");
    t->SacadoAvalista.NumeroCPFCGC = QStringLiteral("11222333000181");
    t->DescontoAbatimento = boletotest::reais("5");
    t->ValorCobrado = boletotest::reais("1515.37");
    // "1" asks for the typed line on the payer's receipt as well. The heading then comes from
    // another field, lblReciboPagador, and lblReciboSacado is left off the page.
    t->Cedente.LinhaDigitavelRecibPagador = QStringLiteral("1");
    t->Cedente.EnderecoCedente.clear();
    auto p = preencher(*t);
    EXPECT_EQ(p(QStringLiteral("txtSacadoCPFCGC")), QStringLiteral("EX-778899"));
    EXPECT_EQ(p(QStringLiteral("txtSacadorAvalista3")), QStringLiteral("DISTRIBUIDORA AVALISTA S.A."));
    EXPECT_EQ(p(QStringLiteral("txtSacadorAvalistaCNPJ3")), QStringLiteral("CNPJ: 11.222.333/0001-81"));
    // 341 without registration: no portfolio and no amount boxes but the document amount.
    EXPECT_EQ(p(QStringLiteral("txtCarteira3")), QString());
    // Both amounts are filled in the title (1.520,37 less 5,00 makes 1.515,37), so the blanks come
    // from the missing registration. The same title prints them once CobrancaRegistrada is 1.
    EXPECT_EQ(p(QStringLiteral("txtDescontoAbatimento3")), QString());
    EXPECT_EQ(p(QStringLiteral("txtValorCobrado3")), QString());
    EXPECT_EQ(p(QStringLiteral("lblOutrasDeducoes3")), QString());
    EXPECT_EQ(p(QStringLiteral("txtValorDocumento3")), QStringLiteral("1.520,37"));
    EXPECT_EQ(p(QStringLiteral("txtLinhaDigitavel")), p(QStringLiteral("txtLinhaDigitavel3")));
    EXPECT_EQ(p(QStringLiteral("lblReciboPagador")), QStringLiteral("Recibo Pagador"));
    EXPECT_EQ(p.pagina().Find(QStringLiteral("lblReciboSacado")), nullptr);
    EXPECT_EQ(p.pagina().Find(QStringLiteral("txtCedenteEndereco")), nullptr);   // no address: hidden
    t->CobrancaRegistrada = 1;
    t->Cedente.ContaBancaria.BoletoResponsabilidade = QStringLiteral("S");
    // Assigning a new print destroys the earlier layout and its pages, so no reference taken from
    // the old p may be used after this line.
    p = preencher(*t);
    EXPECT_EQ(p(QStringLiteral("txtDescontoAbatimento3")), QStringLiteral("5,00"));
    EXPECT_EQ(p(QStringLiteral("txtValorCobrado3")), QStringLiteral("1.515,37"));
    EXPECT_EQ(p(QStringLiteral("lblInstrucoes3")),
              QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)"));
}

TEST_F(BoletoLayoutTest, VariantsOf104021AndUnregistered399)
{
    auto caixa = titulo(QStringLiteral("104"));
    caixa->EspecieDocumento = edDuplicataServico;
    auto p = preencher(*caixa);
    // The layout of 104 carries the typed line in one more field, ending in "4", and it must match
    // the one on the compensation form.
    EXPECT_EQ(p(QStringLiteral("txtLinhaDigitavel4")), p(QStringLiteral("txtLinhaDigitavel3")));
    EXPECT_EQ(p(QStringLiteral("lblInstrucoes3")), QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)"));
    EXPECT_EQ(p(QStringLiteral("txtEspecieDocumento3")), QStringLiteral("DS"));
    EXPECT_TRUE(p(QStringLiteral("memoSAC3")).contains(QStringLiteral("Ouvidoria")));
    EXPECT_EQ(p.pagina().Find(QStringLiteral("txtCIP3")), nullptr);

    auto banestes = titulo(QStringLiteral("021"));
    p = preencher(*banestes);
    // The key is printed with its caption in front, so the expected text is put together the same
    // way before it is compared with each printed part.
    const QString chave = QStringLiteral("CHAVE ASBACE: ") + banestes->ChaveASBACE;
    EXPECT_EQ(banestes->ChaveASBACE.size(), 25);
    for (const char* n : {"txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"})
        if (QLatin1String(n) != QLatin1String("txtChaveASBACE2")) {   // the registration form is not printed
            EXPECT_EQ(p(QLatin1String(n)), chave) << n;
        }

    auto hsbc = titulo(QStringLiteral("399"));
    hsbc->CobrancaRegistrada = 0;
    hsbc->Parcela = QStringLiteral("2/3");
    hsbc->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    hsbc->Instrucoes.Add(QStringLiteral("não impressa"));
    p = preencher(*hsbc);
    EXPECT_EQ(p.layout->Title, QStringLiteral("Cobrança - NF4521/1 - HSBC - Sacado: José da Silva Conceição"));
    // This layout prints the bare number: no portfolio, no padding to eight places and no check
    // digit, where the ordinary layout would print 009/01234567 and a digit.
    EXPECT_EQ(p(QStringLiteral("txtNossoNumero3")), QStringLiteral("1234567"));
    EXPECT_EQ(p(QStringLiteral("txtAgenciaCodigoCedente3")), QStringLiteral("123456"));
    EXPECT_EQ(p(QStringLiteral("txtParcela3")), QStringLiteral("2/3"));
    EXPECT_EQ(p(QStringLiteral("txtEspecieDocumento3")), QString());
    EXPECT_EQ(p(QStringLiteral("txtCodigoBaixa3")), QString());
    // An instruction was added to the title above, so the blank shows that this layout leaves
    // instructions out and not that there were none.
    EXPECT_EQ(p(QStringLiteral("txtInstrucoes3")), QString());
    EXPECT_EQ(p(QStringLiteral("txtNomeBanco3")), QStringLiteral("HSBC"));
}

// Every layout as a PDF: its text holds the typed line and an independent reader decodes the
// barcode from the rendered page. The pictures stay beside the test program to be looked at.
TEST_F(BoletoLayoutTest, PdfOfEachLayoutCarriesTypedLineAndReadableBarcode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Caso { QString banco; int registrada; QString layout; };
    // The list brings each of the four layout classes to a PDF at least once, and TBoleto for
    // three banks.
    for (const Caso& c : std::vector<Caso>{{"341", 1, "TBoleto"}, {"399", 0, "TBoletoSemRegistro"}, {"104", 1, "TBoleto104"},
                                           {"021", 1, "TBoleto021"}, {"237", 1, "TBoleto"}, {"001", 1, "TBoleto"}}) {
        SCOPED_TRACE(c.banco.toStdString());
        auto t = titulo(c.banco);
        t->CobrancaRegistrada = c.registrada;
        t->Instrucoes.Add(QStringLiteral("Após o vencimento cobrar multa de 2%"));
        // Only bank 237 adds the delivery receipt, and its boleto must still fit on one page, as
        // the page count below requires.
        t->ImprimeComprovanteEntrega = c.banco == QLatin1String("237") ? aSim : aNao;
        // Taken from the title and not from the PDF, so the text and the bars read back are
        // compared with a value that did not pass through the drawing.
        const auto barras = t->CodigoBarra();
        const QString pdf = dir.filePath(c.layout + c.banco + QStringLiteral(".pdf"));
        GerarPDFTitulos({t.get()}, pdf);
        EXPECT_EQ(EscolherLayout(*t)->ClassName(), c.layout);
        EXPECT_TRUE(reporttest::pdfText(pdf).contains(barras.LinhaDigitavel()));
        EXPECT_EQ(reporttest::pdfPages(pdf), 1);
        // The bank is part of the name because three of the cases share TBoleto; without it their
        // pictures would overwrite one another.
        const QString figura = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("boleto_") + c.layout + c.banco);
        // The bars hold the barcode's number, not the typed line, which arranges the same data
        // differently. That is why Codigo is compared here and LinhaDigitavel in the text.
        EXPECT_EQ(support::codigoLidoDoPdf(pdf, figura), barras.Codigo);
    }
}

// A run of boletos fills each kind of layout again and again: every title must print exactly as
// it would on a layout of its own, whatever the titles before it showed or hid.
TEST_F(BoletoLayoutTest, ALayoutFilledAgainPrintsAsAFreshOne)
{
    // The titles live on the heap behind unique_ptr, so references such as completo stay good when
    // the vector grows. With the titles stored by value, a later push_back could leave them
    // dangling.
    std::vector<std::unique_ptr<TgbTitulo>> titulos;
    const auto novo = [&](const char* banco) -> TgbTitulo& {
        titulos.push_back(titulo(QLatin1String(banco)));
        return *titulos.back();
    };
    // Switches on many optional parts at once: typed line on the receipt, guarantor, delivery
    // receipt, registration form and discount. The next titles of the same bank ask for fewer, so
    // anything not reset by the fill would show up on their pages.
    TgbTitulo& completo = novo("341");
    completo.Cedente.LinhaDigitavelRecibPagador = QStringLiteral("1");
    completo.SacadoAvalista.Nome = QStringLiteral("Avalista Ltda");
    completo.SacadoAvalista.NumeroCPFCGC = QStringLiteral("11222333000181");
    completo.ImprimeComprovanteEntrega = aSim;
    completo.ImprimeFichaRegistro = tSim;
    completo.Instrucoes.Add(QStringLiteral("Não receber após 30 dias"));
    completo.DescontoAbatimento = boletotest::reais("5");
    TgbTitulo& semRegistro = novo("341");
    semRegistro.CobrancaRegistrada = 0;
    semRegistro.Cedente.EnderecoCedente.clear();
    novo("341").Cedente.LinhaDigitavelRecibPagador = QStringLiteral("1");
    novo("237").Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("707");
    novo("004");
    novo("033").Carteira = QStringLiteral("101");
    novo("399");
    novo("001");
    // 104 and 021 come twice in a row, so that the second title of each pair is filled into a
    // layout the first has just used.
    for (const char* banco : {"399", "104", "104", "021", "021"}) {
        TgbTitulo& t = novo(banco);
        t.CobrancaRegistrada = 0;
        t.Parcela = QStringLiteral("2/3");
    }
    // Counted from the end, these are the first 104 and the first 021: of 13 titles, indexes 9 and
    // 11. Each first title gets an extra that its twin, the next one along, must not print.
    titulos[titulos.size() - 4]->SacadoAvalista.Nome = QStringLiteral("Avalista Ltda");
    titulos[titulos.size() - 2]->ImprimeComprovanteEntrega = aSim;
    const auto mesmaPagina = [](const rpt::TPreparedPage& a, const rpt::TPreparedPage& b) {
        // The number of items is compared first because the loop indexes both lists with the same
        // k. On a difference, the result names the first item that does not match, with both
        // texts.
        if (a.items.size() != b.items.size())
            return ::testing::AssertionFailure() << a.items.size() << " items, fresh " << b.items.size();
        for (std::size_t k = 0; k < a.items.size(); ++k) {
            const rpt::TPageItem &x = a.items[k], &y = b.items[k];
            if (x.kind != y.kind || x.name != y.name || x.rect != y.rect || x.text != y.text || x.flags != y.flags
                || !(x.font == y.font) || x.image != y.image || x.shape != y.shape || x.penWidth != y.penWidth || x.bars != y.bars)
                return ::testing::AssertionFailure() << "item " << k << " " << x.name.toStdString() << " \"" << x.text.toStdString()
                                                     << "\", fresh " << y.name.toStdString() << " \"" << y.text.toStdString() << "\"";
        }
        return ::testing::AssertionSuccess();
    };
    TLayoutsBoleto layouts;
    for (int volta = 0; volta < 2; ++volta)   // the second time round every layout was filled before
        for (std::size_t i = 0; i < titulos.size(); ++i) {
            SCOPED_TRACE(i);
            // The pages of the reused layout are copied, while fresco may refer into the fresh
            // layout. For that reason novoLayout is kept in a variable until the comparison is
            // over.
            const rpt::TPreparedReport reusado = layouts.Preencher(*titulos[i]).Prepare();
            auto novoLayout = EscolherLayout(*titulos[i]);
            novoLayout->PreencherBoleto(*titulos[i]);
            const rpt::TPreparedReport& fresco = novoLayout->Prepare();
            // A fatal check, since the loop below reads reusado at every page index of fresco.
            ASSERT_EQ(reusado.size(), fresco.size());
            for (std::size_t pg = 0; pg < fresco.size(); ++pg)
                EXPECT_TRUE(mesmaPagina(reusado[pg], fresco[pg]));
        }
    // A layout name that is not known raises an exception; it does not fall back on the layout the
    // title would have chosen.
    EXPECT_THROW(layouts.Preencher(*titulos[0], QStringLiteral("TBoletoX")), core::Exception);
}

// The bars are vectors, one wide element three narrow ones, with at least ten narrow widths of
// nothing on either side (the standard's quiet zones).
TEST_F(BoletoLayoutTest, BarcodeKeepsItsRatioAndQuietZones)
{
    // Unregistered, these four banks give the four different layouts, so each one has its spacing
    // checked.
    for (const char* banco : {"341", "104", "021", "399"}) {
        SCOPED_TRACE(banco);
        auto t = titulo(QLatin1String(banco));
        t->CobrancaRegistrada = 0;
        const auto p = preencher(*t);
        const rpt::TPageItem* barras = p.pagina().Find(QStringLiteral("imgCodigoBarras3"));
        ASSERT_NE(barras, nullptr);
        ASSERT_EQ(barras->kind, rpt::TPageItem::Bars);
        // Interleaved 2 of 5: the start and the stop have two bars each, and every pair of digits
        // has five, since the second digit of a pair is carried by the gaps. That makes 2 + 110 +
        // 2 = 114; gaps are not in the list.
        ASSERT_EQ(barras->bars.size(), 2u + 44 * 5 / 2 + 2);   // start, 22 digit pairs, stop
        // Both start at the far end, so the first bar replaces them. With only two widths in use,
        // the least and the greatest are the narrow and the wide one.
        double estreita = 1e9, larga = 0;
        for (const QRectF& b : barras->bars) {
            estreita = std::min(estreita, b.width());
            larga = std::max(larga, b.width());
        }
        EXPECT_NEAR(larga / estreita, 3.0, 1e-9);
        // Widened only to the left and right, by ten narrow bars. The zone also covers the bars
        // themselves, so an item printed over them is caught as well.
        const QRectF zona = barras->rect.adjusted(-10 * estreita, 0, 10 * estreita, 0);
        for (const rpt::TPageItem& i : p.pagina().items) {
            if (&i == barras || (i.kind == rpt::TPageItem::Text && i.text.isEmpty()))
                continue;
            // A text takes what its letters cover, not its whole box.
            const QRectF ocupado = i.kind == rpt::TPageItem::Text ? QFontMetricsF(i.font).boundingRect(i.rect, i.flags, i.text) : i.rect;
            // Touching edges do not count as an intersection, so an item may end exactly where the
            // quiet zone begins.
            EXPECT_FALSE(ocupado.intersects(zona)) << i.name.toStdString() << " " << i.text.toStdString();
        }
    }
}

TEST_F(BoletoLayoutTest, GerarPdfNamesTheFilePrintsOrPreviewsAndReturnsTheInstructions)
{
    Impressoras impressoras;
    // The order is part of the test: two names contain "pdf", one in small letters and one in
    // capitals. The first must win, which also shows that the case of the letters does not matter.
    impressoras.nomes = {QStringLiteral("Laser do Financeiro"), QStringLiteral("Microsoft Print to pdf"), QStringLiteral("Outro PDF")};
    core::setClockForTesting(QDateTime(QDate(2026, 12, 16), QTime(5, 4, 7)));
    auto t = titulo(QStringLiteral("341"));
    t->NossoNumero = QStringLiteral("123");
    t->NumeroDocumento = QStringLiteral("456");
    t->Instrucoes.Add(QStringLiteral("Não receber após 30 dias"));
    core::TStringList mensagens;
    // Left in the list on purpose: GerarPDF must replace what the caller's list held, not add to
    // it.
    mensagens.Add(QStringLiteral("antiga"));
    const QString nome = t->GerarPDF(QStringLiteral("X"), QStringLiteral("M"), mensagens);
    // "Tit", the number 123, the document 456, the date 16122026 and the time 050407, joined
    // without separators. The hour of one digit in the fixed clock shows that times are padded to
    // two places.
    EXPECT_EQ(nome, QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator() + QStringLiteral("Tit12345616122026050407.pdf"));
    EXPECT_TRUE(QFile::exists(nome));
    EXPECT_EQ(mensagens.toQStringList(), QStringList{QStringLiteral("Não receber após 30 dias")});
    // "X" only writes the file: neither a print job nor a preview comes with it.
    EXPECT_TRUE(impressoras.jobs.empty());
    EXPECT_TRUE(reporttest::pdfText(nome).contains(QStringLiteral("NAO RECEBER").left(0) + QStringLiteral("Não receber após 30 dias")));
    QFile::remove(nome);

    // "I" prints the same pages, on the first printer named PDF unless the origin is "A".
    t->GerarPDF(QStringLiteral("I"), QStringLiteral("M"), mensagens);
    ASSERT_EQ(impressoras.jobs.size(), 1u);
    EXPECT_EQ(impressoras.jobs[0].target.printerName, QStringLiteral("Microsoft Print to pdf"));
    EXPECT_EQ(impressoras.jobs[0].title, QStringLiteral(" Cobrança - 456  Banco Itaú S.A. - Sacado: José da Silva Conceição"));
    t->GerarPDF(QStringLiteral("I"), QStringLiteral("A"), mensagens);
    ASSERT_EQ(impressoras.jobs.size(), 2u);
    // With origin "A" no printer is picked by name, although the same list still offers two that
    // would match.
    EXPECT_EQ(impressoras.jobs[1].target.printerName, QString());
    QFile::remove(nome);

    // "V" previews it in the preview window.
    int paginas = 0;
    // The count starts at zero and is set only in this handler, so the 1 expected afterwards
    // proves that the window opened and that it held one page.
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        paginas = static_cast<TF_Preview&>(f).ppViewer1->PageCount();
        return ui::mrCancel;
    });
    t->GerarPDF(QStringLiteral("V"), QStringLiteral("A"), mensagens);
    EXPECT_EQ(paginas, 1);
    QFile::remove(nome);

    // The title's texts make no path: a document number with slashes stays a name in the folder.
    for (const char* documento : {"4521/1", "/../../x"}) {
        t->NumeroDocumento = QString::fromLatin1(documento);
        const QString seguro = t->GerarPDF(QStringLiteral("X"), QStringLiteral("A"), mensagens);
        EXPECT_EQ(QFileInfo(seguro).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath()) << documento;
        // Only the start of the name is fixed here: what stands in for the slashes is left open,
        // as long as the file stays in the temporary folder.
        EXPECT_TRUE(QFileInfo(seguro).fileName().startsWith(QLatin1String("Tit123"))) << seguro.toStdString();
        EXPECT_TRUE(QFile::exists(seguro)) << seguro.toStdString();
        QFile::remove(seguro);
    }
    // Put back so that the file name looked for after the failing fill is the one this title would
    // have had.
    t->NumeroDocumento = QStringLiteral("456");

    // A failing fill writes nothing.
    t->NossoNumero = QStringLiteral("0");
    EXPECT_THROW(t->GerarPDF(QStringLiteral("X"), QStringLiteral("A"), mensagens), core::Exception);
    // The name that number 0 would have given: "Tit", 0, 456, then date and time. Its absence
    // shows that the refusal comes before the file is created.
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + QStringLiteral("/Tit045616122026050407.pdf")));
    core::setClockForTesting(QDateTime());
}

TEST_F(BoletoLayoutTest, PrintPreviewAllPartsAndImages)
{
    // Created before Imprimir() so that the job is recorded here. No printer names are given, and
    // the job must still be recorded with its page and title.
    Impressoras impressoras;
    auto t = titulo(QStringLiteral("237"));
    t->Imprimir();
    ASSERT_EQ(impressoras.jobs.size(), 1u);
    EXPECT_EQ(impressoras.jobs[0].pages.size(), 1u);
    EXPECT_EQ(impressoras.jobs[0].title, QStringLiteral(" Cobrança - NF4521/1  BRADESCO S.A. - Sacado: José da Silva Conceição"));

    // With the delivery receipt and the registration form the boleto takes two A4 pages.
    t->ImprimeComprovanteEntrega = aSim;
    t->ImprimeFichaRegistro = tSim;
    QStringList textos;
    // The texts are copied into textos while the window is open, because the report is reached
    // through the viewer. The cast holds since the handler is registered for TF_Preview.
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        auto& previa = static_cast<TF_Preview&>(f);
        EXPECT_EQ(previa.ppViewer1->PageCount(), 2);
        for (const rpt::TPreparedPage& pg : previa.ppViewer1->Report()->Pages())
            textos << pg.Texts();
        return ui::mrCancel;
    });
    t->Visualizar();
    // On a string list, contains looks for an entry equal to the whole text, so each caption must
    // be a printed text of its own.
    EXPECT_TRUE(textos.contains(QStringLiteral("Comprovante de Entrega")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Ficha de Registro")));
    EXPECT_TRUE(textos.contains(QStringLiteral("(  ) Mudou-se")));

    const QImage boleto = t->ImagemBoleto();
    EXPECT_EQ(boleto.format(), QImage::Format_Mono);
    EXPECT_EQ(boleto.width(), 793);
    const QImage ficha = t->ImagemFichaCompensacao();
    EXPECT_EQ(ficha.width(), boleto.width());
    // Both images come from the same title and share their width; the compensation form must be
    // exactly 719 rows shorter than the whole boleto. A change to the height of either image shows
    // up here.
    EXPECT_EQ(ficha.height(), boleto.height() - 719);
}
