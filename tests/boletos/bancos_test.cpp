// The bank classes: names, nosso-número digits, free fields, printed texts and the barcode and
// typed line of a title of each of the 28 banks, checked by the independent boleto validators.
#include <functional>
#include <gtest/gtest.h>

#include "boletos/gbCobranca.h"
#include "globals/RotinasDigitos.h"
#include "core/Exceptions.h"
#include "tests/boletos/boleto_fixture.h"
#include "tests/support/Gui.h"

using namespace boletos;
using boletotest::dia;
using boletotest::mensagemDe;
using boletotest::reais;
using boletotest::titulo;

namespace {

// Tests the bank classes through titles made by the fixture. Some checks call a bank's functions
// straight from the class found by its code, others go through the title, which chooses the bank
// itself and builds the barcode and typed line around the free field. Expected values are
// literals, and the finished codes are also put to the separate validators in Rotinas. Further
// tests cover the file operations and the titles that must be refused.
QString campoLivre(const TgbTitulo& t)
{
    return ClasseDoCodigo(t.Cedente.ContaBancaria.Banco.Codigo())->GetCampoLivreCodigoBarra(t);
}

// The texts a bank may rewrite for printing, gathered so that a test can look at one of them.
struct Formatado { QString agencia, nosso, carteira, especie, uso; };
// Agency and nosso número start as "default", so a bank that leaves them alone can be told from
// one that fills them. The wallet starts with the title's own and the species empty, and
// FormatarBoleto changes them in place.
Formatado formatar(const TgbTitulo& t)
{
    Formatado f{QStringLiteral("default"), QStringLiteral("default"), t.Carteira, QString(), QString()};
    ClasseDoCodigo(t.Cedente.ContaBancaria.Banco.Codigo())->FormatarBoleto(t, f.agencia, f.nosso, f.carteira, f.especie, f.uso);
    return f;
}

} // namespace

TEST(BoletoBancos, BankCodeDigitAndName)
{
    TgbBanco b;
    struct Caso { QString escrito, codigo, digito; };
    // The code is trimmed, padded to three digits or cut to its last three, and a code of zeros
    // becomes empty. The digits agree with modulus 11 on weights 4, 3, 2: 237 gives 8 + 9 + 14 =
    // 31, remainder 9, digit 11 - 9 = 2. For 748 the sum is 56, remainder 1, and the resulting 10
    // is written 0.
    for (const Caso& c : std::vector<Caso>{{"7", "007", "8"}, {"0", "", ""}, {"000", "", ""}, {"12345", "345", "0"},
                                           {" 41 ", "041", "8"}, {"237", "237", "2"}, {"001", "001", "9"},
                                           {"341", "341", "7"}, {"748", "748", "0"}}) {
        b.SetCodigo(c.escrito);
        EXPECT_EQ(b.Codigo(), c.codigo) << c.escrito.toStdString();
        EXPECT_EQ(b.Digito(), c.digito) << c.escrito.toStdString();
    }
    b.SetCodigo(QStringLiteral("212"));
    // The leading space belongs to the name and appears again in the messages for bank 212 below.
    EXPECT_EQ(b.Nome(), QStringLiteral(" Banco Original S/A"));
    b.SetCodigo(QStringLiteral("999"));
    // A code without a class can be set; the error comes only when the name is asked for.
    EXPECT_EQ(mensagemDe([&] { b.Nome(); }), QStringLiteral("O banco 999 não está disponível"));
    EXPECT_EQ(CodigosBancos().size(), 28);
    for (const QString& codigo : CodigosBancos()) {
        // Classes are found by name, "TgbBanco" plus the three-digit code, so leading zeros
        // matter.
        const TgbClasseBanco* c = ClasseBanco(QStringLiteral("TgbBanco") + codigo);
        ASSERT_NE(c, nullptr) << codigo.toStdString();
        // Each bank must supply these functions, even one that has no file layout: callers use
        // them without asking first.
        EXPECT_TRUE(c->GetNomeBanco && c->GetCampoLivreCodigoBarra && c->CalcularDigitoNossoNumero && c->FormatarBoleto
                    && c->GerarRemessa && c->LerRetorno) << codigo.toStdString();
    }
    // Bank 229 has no class of its own and is served by the class of 237, as a test below shows.
    EXPECT_EQ(ClasseBanco(QStringLiteral("TgbBanco229")), nullptr);
    EXPECT_TRUE(ClasseBanco(QStringLiteral("TgbBanco399"))->DataJuliano);
}

TEST(BoletoBancos, NewTitleDefaultsAndAssignCopiesLines)
{
    TgbTitulo t;
    // Callers rely on these values when they leave a field alone, so changing a default changes
    // the titles they issue.
    EXPECT_EQ(t.CobrancaRegistrada, 1);
    EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
    EXPECT_EQ(t.EspecieDocumento, edRecibo);
    EXPECT_EQ(t.AceiteDocumento, adNao);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
    EXPECT_EQ(t.ImprimeFichaRegistro, tNao);
    EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
    EXPECT_EQ(t.LocalPagamento, QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"));

    auto origem = titulo(QStringLiteral("341"));
    origem->Instrucoes.Add(QStringLiteral("Não receber após 30 dias"));
    origem->Cedente.ContaBancaria.CIP = QStringLiteral("865");
    origem->DataJuliana = QStringLiteral("9999");
    TgbTitulo copia;
    // Set beforehand, so that the check can tell "not copied" from "cleared": the copy must still
    // hold its own 000.
    copia.Cedente.ContaBancaria.CIP = QStringLiteral("000");
    copia.Assign(*origem);
    // Changes to the source after Assign. The copy must keep one instruction and its old city,
    // which proves that lines and address are not shared.
    origem->Instrucoes.Add(QStringLiteral("linha nova"));
    origem->Sacado.Endereco.Cidade = QStringLiteral("Outra");
    EXPECT_EQ(copia.Instrucoes.Count(), 1);
    EXPECT_EQ(copia.Sacado.Endereco.Cidade, QStringLiteral("Curitiba"));
    EXPECT_EQ(copia.Cedente.ContaBancaria.Banco.Codigo(), QStringLiteral("341"));
    EXPECT_EQ(copia.Cedente.ContaBancaria.CIP, QStringLiteral("000"));   // not copied
    EXPECT_EQ(copia.DataJuliana, QString());                             // not copied
    EXPECT_EQ(copia.ValorDocumento, origem->ValorDocumento);
}

TEST(BoletoBancos, PublishedExamplesOfFreeFieldsAndDigits)
{
    {   // 237: digit over carteira + nosso número; remainder 1 prints P
        auto t = titulo(QStringLiteral("237"));
        t->Carteira = QStringLiteral("19");
        t->NossoNumero = QStringLiteral("2");
        // Weights 2 to 7 repeat from the right over 19 + 00000000002: 2*2 + 9*7 + 1*2 = 69,
        // remainder 3, digit 11 - 3 = 8.
        EXPECT_EQ(t->CalcularDigitoNossoNumero(), QStringLiteral("8"));
        t->Carteira = QStringLiteral("6");
        t->NossoNumero = QStringLiteral("123");
        t->Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("1172");
        t->Cedente.ContaBancaria.NumeroConta = QStringLiteral("403005");
        // Agency 1172, wallet 06, nosso número 00000000123, account 0403005 and a closing 0. Short
        // values are padded with zeros on the left.
        EXPECT_EQ(campoLivre(*t), QStringLiteral("1172060000000012304030050"));
        t->Carteira = QStringLiteral("09");
        t->NossoNumero = QStringLiteral("2");   // 09 + 00000000002: weights give remainder 1
        // Here the sum is 2*2 + 9*7 = 67, and 67 leaves 1; 11 - 1 would need two places, hence the
        // letter.
        EXPECT_EQ(t->CalcularDigitoNossoNumero(), QStringLiteral("P"));
        EXPECT_EQ(campoLivre(*t).mid(6, 11), QStringLiteral("00000000002"));
        t->Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("707");
        t->Cedente.CodigoCedente = QStringLiteral("98765");
        // With correspondent 707 the beneficiary code, padded to 0098765, takes the place of the
        // account.
        EXPECT_EQ(campoLivre(*t), QStringLiteral("1172090000000000200987650"));
        t->Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("320");
        t->Cedente.ContaBancaria.CodigoAgenciaCorrespondente = QStringLiteral("45");
        // With correspondent 320 the account is back in its place. The correspondent agency 45
        // does not show in the free field; it counts only in the check digit.
        EXPECT_EQ(campoLivre(*t), QStringLiteral("1172090000000000204030050"));
        // The sum is 9*7 + 4*6 + 5*5 + 2*2 = 116, remainder 6, digit 5.
        EXPECT_EQ(t->CalcularDigitoNossoNumero(), QStringLiteral("5"));   // over 09 + 45 + 000000002
    }
    {   // 237 without correspondent, standard nosso-número rule
        auto t = titulo(QStringLiteral("237"));
        t->Carteira = QStringLiteral("9");
        t->NossoNumero = QStringLiteral("12345678901");
        t->Cedente.ContaBancaria.NossoNumeroRegraPadrao = 1;
        const Formatado f = formatar(*t);
        // The wallet is printed with three digits and the eleven of the nosso número are split
        // into four and seven.
        EXPECT_EQ(f.nosso, QStringLiteral("009/1234/5678901-") + t->CalcularDigitoNossoNumero());
        EXPECT_EQ(f.especie, QStringLiteral("DM"));
    }
    {   // 341: digit 8, account digit 7 inside the free field
        auto t = titulo(QStringLiteral("341"));
        t->Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("0057");
        t->Cedente.ContaBancaria.NumeroConta = QStringLiteral("12345");
        t->Carteira = QStringLiteral("110");
        t->NossoNumero = QStringLiteral("12345678");
        // Modulus 10 over agency, account, wallet and nosso número, with weights 2 and 1 from the
        // right and the digits of each product added: the sum is 72, and 8 are missing to 80.
        EXPECT_EQ(t->CalcularDigitoNossoNumero(), QStringLiteral("8"));
        // Wallet 110, nosso número 12345678 and its digit 8, agency 0057, account 12345 and its
        // digit 7, then 000. The account digit is computed over agency and account alone: the sum
        // is 23, and 7 are missing to 30.
        EXPECT_EQ(campoLivre(*t), QStringLiteral("1101234567880057123457000"));
    }
    {   // 033
        auto t = titulo(QStringLiteral("033"));
        t->Cedente.CodigoCedente = QStringLiteral("1234567");
        t->NossoNumero = QStringLiteral("1234567");
        t->Carteira = QStringLiteral("101");
        // Modulus 11 with rising weights from the right: 14 + 18 + 20 + 20 + 18 + 14 + 8 = 112,
        // remainder 2, digit 9.
        EXPECT_EQ(t->CalcularDigitoNossoNumero(), QStringLiteral("9"));
        // A fixed 9, the beneficiary code 1234567, the nosso número in twelve places with its
        // digit 9, a 0 and the wallet 101.
        EXPECT_EQ(campoLivre(*t), QStringLiteral("9123456700000123456790101"));
    }
    {   // 104
        auto t = titulo(QStringLiteral("104"));
        t->Cedente.CodigoCedente = QStringLiteral("123456");
        t->Cedente.DigitoCodigoCedente = QStringLiteral("7");
        t->NossoNumero = QStringLiteral("14000000000000123");
        // The nosso número is taken apart: after 1234567 come its digits 3 to 5, its first digit
        // 1, digits 6 to 8, its second digit 4, and the last nine, 000000123. The closing 1 is a
        // modulus 11 digit over the 24 before it: the sum is 175, remainder 10.
        EXPECT_EQ(campoLivre(*t), QStringLiteral("1234567000100040000001231"));
    }
    {   // 021: the ASBACE key closes the free field and is kept on the title
        auto t = titulo(QStringLiteral("021"));
        t->NossoNumero = QStringLiteral("12345");
        t->Cedente.ContaBancaria.NumeroConta = QStringLiteral("1234567890");
        t->Cedente.ContaBancaria.DigitoConta = QStringLiteral("1");
        // Nosso número in eight places, account with its digit in eleven, a 4, the bank code 021
        // and two check digits, 67.
        EXPECT_EQ(campoLivre(*t), QStringLiteral("0001234512345678901402167"));
        // Called for its effect: building the barcode stores the key on the title, and the next
        // line reads it there.
        const auto barras = t->CodigoBarra();
        EXPECT_EQ(t->ChaveASBACE, QStringLiteral("0001234512345678901402167"));
        // Two digits for this bank, so code that expects a single character would cut it.
        EXPECT_EQ(t->CalcularDigitoNossoNumero().size(), 2);
    }
    {   // 453
        auto t = titulo(QStringLiteral("453"));
        t->Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("123");
        t->Cedente.ContaBancaria.TipoContrato = QStringLiteral("1");
        t->Cedente.ContaBancaria.NumeroContrato = QStringLiteral("1234567");
        t->Cedente.ContaBancaria.DigitoContrato = QStringLiteral("8");
        t->NossoNumero = QStringLiteral("1234567");
        EXPECT_EQ(t->CalcularDigitoNossoNumero(), QStringLiteral("3"));
    }
    {   // 399 without registration leaves the printed texts and empties the species
        auto t = titulo(QStringLiteral("399"));
        t->CobrancaRegistrada = 0;
        // Each text gets a mark of its own, so the joined result shows which were touched. Only
        // the species is missing from it; formatar would not do, since it passes an empty species.
        QString ag = QStringLiteral("AG"), nn = QStringLiteral("NN"), cart = QStringLiteral("CA"),
                esp = QStringLiteral("ES"), uso = QStringLiteral("US");
        ClasseDoCodigo(QStringLiteral("399"))->FormatarBoleto(*t, ag, nn, cart, esp, uso);
        EXPECT_EQ(ag + nn + cart + esp + uso, QStringLiteral("AGNNCAUS"));
    }
    {   // 745 keeps the species the layout gave for other species
        auto t = titulo(QStringLiteral("745"));
        // The species goes in empty and comes back empty, because this bank sets no text for the
        // fixture's species.
        EXPECT_EQ(formatar(*t).especie, QString());
        t->EspecieDocumento = edDuplicataMercantialIndicacao;
        EXPECT_EQ(formatar(*t).especie, QStringLiteral("DMI"));
    }
}

TEST(BoletoBancos, Bank229IsCollectedThrough237)
{
    auto t = titulo(QStringLiteral("229"));
    t->Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("229");
    auto t237 = titulo(QStringLiteral("237"));
    // The comparison title needs the same correspondent, since bank 237 chooses its rules by that
    // field.
    t237->Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("229");
    EXPECT_EQ(t->CalcularDigitoNossoNumero(), t237->CalcularDigitoNossoNumero());
    const auto barras = t->CodigoBarra();
    // The barcode carries 237 and the currency digit 9, not 229, although the title was issued for
    // 229.
    EXPECT_TRUE(barras.Codigo.startsWith(QLatin1String("2379")));
    EXPECT_EQ(barras.Codigo, t237->CodigoBarra().Codigo);
    EXPECT_TRUE(Rotinas::ValidaCodigoBarrasBoleto(barras.Codigo));
}

TEST(BoletoBancos, MissingBankAndConversionErrorsReachTheCaller)
{
    // A title for an unknown bank can be made and filled; the error is raised when a bank rule is
    // needed, with the same text from both calls.
    auto t = titulo(QStringLiteral("999"));
    EXPECT_EQ(mensagemDe([&] { t->CodigoBarra(); }), QStringLiteral("Os boletos para o banco 999 não estão disponíveis"));
    EXPECT_EQ(mensagemDe([&] { t->CalcularDigitoNossoNumero(); }),
              QStringLiteral("Os boletos para o banco 999 não estão disponíveis"));
    auto letra = titulo(QStringLiteral("341"));
    letra->NossoNumero = QStringLiteral("12A45");
    // The conversion error must come through with its own type, not turned into one of the
    // messages about missing banks.
    EXPECT_THROW(letra->CodigoBarra(), core::EConvertError);
}

TEST(BoletoBancos, CnabOperationsOfBanksWithoutFiles)
{
    TgbCobranca cob;
    QStringList linhas;
    struct Caso { QString codigo; QString remessa; QString retorno; };
    // An empty text means that this direction is not checked here, not that it is expected to
    // succeed.
    const std::vector<Caso> casos = {
        {"001", "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA",
         "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA"},
        {"275", "Geração de arquivo remessa não está disponível para o banco 275 - Banco Real S.A.", ""},
        {"212", "Geração de arquivo remessa não está disponível para o banco 212 -  Banco Original S/A", ""},
        {"604", "", "Processamento de arquivo remessa não está disponível para o banco 604 - BANCO INDUSTRIAL DO BRASIL"},
        {"347", "", "Processamento de arquivo remessa não está disponível para o banco 347 - SUDAMERIS"},
        {"021", "Geração de arquivo remessa não está disponível para o banco 021 - BANESTES", ""},
    };
    for (const Caso& c : casos) {
        const TgbClasseBanco* b = ClasseBanco(QStringLiteral("TgbBanco") + c.codigo);
        if (!c.remessa.isEmpty()) {
            EXPECT_EQ(mensagemDe([&] { b->GerarRemessa(cob, linhas); }), c.remessa);
        }
        if (!c.retorno.isEmpty()) {
            EXPECT_EQ(mensagemDe([&] { b->LerRetorno(cob, linhas); }), c.retorno);
        }
    }
    // These banks refuse quietly: they return false, throw nothing and leave the list empty. A
    // caller must look at the result and cannot rely on an exception.
    for (const char* codigo : {"707", "237", "748", "756", "224", "329", "457", "094"}) {
        const TgbClasseBanco* b = ClasseBanco(QStringLiteral("TgbBanco") + QLatin1String(codigo));
        EXPECT_FALSE(b->GerarRemessa(cob, linhas)) << codigo;
        EXPECT_TRUE(linhas.isEmpty());
        EXPECT_FALSE(b->LerRetorno(cob, linhas)) << codigo;
    }
}

// One title per bank: the free field, and the barcode and typed line built around it, which the
// system's own boleto validators (written apart from the model) must accept.
TEST(BoletoBancos, BarcodeAndTypedLineOfEveryBank)
{
    // Free fields and printed nosso números as the tables give them; their check digits were
    // worked out apart from this code.
    struct Caso { QString codigo; QString livre; QString nosso; QString linha; };
    // All rows come from the fixture's title with only the bank changed, so differences lie in the
    // layouts. In the row of 341, wallet 009, nosso número 01234567 with digit 8, agency 1234,
    // account 12345 with digit 1 and 000 make up the 25 digits. The typed lines all end in
    // 14120000152037, the due factor and the amount.
    const std::vector<Caso> casos = {
        {"707", "1234009123456700012345671", "12345/009/0001234567-1", "70791.23407 09123.456700 00123.456717 8 14120000152037"},
        {"237", "1234090000123456700123450", "09/00001234567-7", "23791.23405 90000.123456 67001.234508 4 14120000152037"},
        {"001", "0000000000000000123456709", "00000000001234567", "00190.00009 00000.000000 01234.567095 6 14120000152037"},
        {"004", "1234001234561234567909000", "1234567-9", "00491.23409 01234.561239 45679.090006 1 14120000152037"},
        {"275", "1234001234560000001234567", "000000001234567-0", "27591.23405 01234.560009 00012.345674 5 14120000152037"},
        {"356", "1234001234500000001234567", "1234567", "35691.23403 01234.500005 00012.345674 3 14120000152037"},
        {"033", "9012345600000123456790009", "1234567-9", "03399.01233 45600.000124 34567.900096 9 14120000152037"},
        {"341", "0090123456781234123451000", "009/01234567-8", "34190.09018 23456.781238 41234.510000 1 14120000152037"},
        {"453", "0234011234567812345676000", "1234567-6", "45390.23400 11234.567813 23456.760000 4 14120000152037"},
        {"422", "7012340001234570123456792", "01234567-9", "42297.01232 40001.234570 01234.567921 3 14120000152037"},
        {"399", "0001234567412341234506001", "0001234567-4", "39990.00122 34567.412340 12345.060011 5 14120000152037"},
        {"479", "0001234560000000123456798", "       1234567-9", "47990.00122 34560.000001 01234.567988 5 14120000152037"},
        {"409", "0426041012345000123456792", "1/00012345679/2", "40990.42600 41012.345009 01234.567921 5 14120000152037"},
        {"347", "1234012345610000001234567", "0000001234567", "34791.23402 12345.610005 00012.345674 1 14120000152037"},
        {"653", "3000001234567876543210000", "01234567", "65393.00001 01234.567871 65432.100009 3 14120000152037"},
        {"745", "3009001234567000012345679", "0001234567-9", "74593.00906 01234.567004 00123.456790 8 14120000152037"},
        {"748", "1901234567512340223456104", "12/034567-5", "74891.90129 34567.512347 02234.561047 1 14120000152037"},
        {"756", "9123409123456712345673100", "1234567", "75699.12343 09123.456718 23456.731001 3 14120000152037"},
        {"104", "1234567000000000012345671", "00000000001234567-9", "10491.23456 67000.000009 00123.456717 4 14120000152037"},
        {"246", "1234009123456700012345671", "12345/009/0001234567-1", "24691.23406 09123.456700 00123.456717 7 14120000152037"},
        {"212", "1234009123456700012345671", "12345/009/0001234567-1", "21291.23408 09123.456700 00123.456717 2 14120000152037"},
        {"643", "1234009123456700012345671", "1234/009/00012345671", "64391.23404 09123.456700 00123.456717 8 14120000152037"},
        {"224", "1234009123456700012345671", "1234/009/0001234567-1", "22491.23403 09123.456700 00123.456717 6 14120000152037"},
        {"021", "0123456700000123456402170", "01234567-97", "02190.12341 56700.000120 34564.021706 6 14120000152037"},
        {"604", "1234009123456700012345671", "12345/009/0001234567-1", "60491.23406 09123.456700 00123.456717 7 14120000152037"},
        {"329", "1234090000123456700123450", "00001234567-7", "32991.23400 90000.123456 67001.234508 1 14120000152037"},
        {"457", "1234090000123456700123450", "09/00001234567-7", "45791.23409 90000.123456 67001.234508 1 14120000152037"},
        {"094", "0000001234560001234567093", "0001234567-5", "09490.00004 01234.560009 12345.670934 1 14120000152037"},
    };
    for (const Caso& c : casos) {
        auto t = titulo(c.codigo);
        const QString livre = campoLivre(*t);
        const auto barras = t->CodigoBarra();
        const QString& b = barras.Codigo;
        const QString linha = barras.LinhaDigitavel();
        QString digitos = linha;
        // Takes out three dots and four spaces: the 54 printed characters leave 47 digits.
        digitos.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
        SCOPED_TRACE(c.codigo.toStdString() + " " + b.toStdString() + " " + linha.toStdString());
        EXPECT_EQ(livre.size(), 25);
        EXPECT_EQ(b.size(), 44);
        // Bank and currency take places 0 to 3. Place 4 is the general check digit, left to the
        // validator below.
        EXPECT_EQ(b.left(4), c.codigo + QLatin1Char('9'));
        // The factor counts days and went back to 1000 on 22/02/2025; 10/04/2026 is 412 days
        // later, which gives 1412.
        EXPECT_EQ(b.mid(5, 4), QStringLiteral("1412"));          // 10/04/2026
        // The amount of 1.520,37 in cents, padded to ten digits.
        EXPECT_EQ(b.mid(9, 10), QStringLiteral("0000152037"));
        EXPECT_EQ(b.mid(19), livre);
        EXPECT_TRUE(Rotinas::ValidaCodigoBarrasBoleto(b));
        EXPECT_EQ(linha.size(), 54);
        EXPECT_TRUE(Rotinas::ValidaLinhaDigitavel(digitos));
        // Rebuilds the barcode from the typed line: bank and currency, the general digit at 32,
        // factor and amount from 33, then the free field in pieces of 5, 10 and 10. Places 9, 20
        // and 31 are left out because they hold the check digits of the three typed fields, which
        // the barcode lacks.
        EXPECT_EQ(digitos.left(4) + digitos.mid(32, 1) + digitos.mid(33) + digitos.mid(4, 5) + digitos.mid(10, 10)
                      + digitos.mid(21, 10), b);
        EXPECT_EQ(livre, c.livre);
        EXPECT_EQ(formatar(*t).nosso, c.nosso);
        EXPECT_EQ(linha, c.linha);
    }
}

namespace {

// A title the barcode cannot carry is refused with the field and its limit, never laid in cut,
// wrapped or padded with zeros.
TEST(BoletoBancos, ATitleTheBarcodeCannotCarryIsRefusedNamingTheField)
{
    struct Caso {
        const char* what;
        // Spoils or stretches one thing on a title that is otherwise good, so the message can only
        // come from that change.
        std::function<void(TgbTitulo&)> muda;
        QString mensagem;   // empty: a barcode of 44 digits
    };
    // The widths are those of bank 341. The amount has ten places in cents, so 99.999.999,99 fills
    // them and one cent more needs an eleventh. Leading zeros are not counted: 0001234567 has
    // seven digits and fits the eight of the nosso número. Due dates are tried on both sides of
    // each end of the range, and a title with no due date still gets a barcode.
    const Caso casos[] = {
        {"the largest amount", [](TgbTitulo& t) { t.ValorDocumento = reais("99999999.99"); }, {}},
        {"one cent more", [](TgbTitulo& t) { t.ValorDocumento = reais("100000000.00"); },
         "ValorDocumento: 100.000.000,00 passa do limite do código de barras (99.999.999,99)"},
        {"a negative amount", [](TgbTitulo& t) { t.ValorDocumento = reais("-1"); },
         "ValorDocumento: -1,00 é negativo; o código de barras leva de 0,00 a 99.999.999,99"},
        {"the bank only", [](TgbTitulo& t) {
             // Assigning a title that holds only a bank empties the rest, and the missing nosso
             // número is the first thing reported.
             TgbTitulo so(nullptr);
             so.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("341"));
             t.Assign(so);
         },
         "NossoNumero: não informado; sem ele o banco 341 não identifica o título"},
        {"a nosso número of zeros", [](TgbTitulo& t) { t.NossoNumero = QStringLiteral("0000"); },
         "NossoNumero: não informado; sem ele o banco 341 não identifica o título"},
        {"a nosso número of nine", [](TgbTitulo& t) { t.NossoNumero = QStringLiteral("123456789"); },
         "NossoNumero: \"123456789\" tem mais caracteres que os 8 que o banco 341 usa no código de barras"},
        {"leading zeros are no digits", [](TgbTitulo& t) { t.NossoNumero = QStringLiteral("0001234567"); }, {}},
        {"an agency of five", [](TgbTitulo& t) { t.Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("12345"); },
         "Cedente.ContaBancaria.CodigoAgencia: \"12345\" tem mais caracteres que os 4 que o banco 341 usa no código de barras"},
        {"an account of six", [](TgbTitulo& t) { t.Cedente.ContaBancaria.NumeroConta = QStringLiteral("123456"); },
         "Cedente.ContaBancaria.NumeroConta: \"123456\" tem mais caracteres que os 5 que o banco 341 usa no código de barras"},
        {"a wallet of four", [](TgbTitulo& t) { t.Carteira = QStringLiteral("1109"); },
         "Carteira: \"1109\" tem mais caracteres que os 3 que o banco 341 usa no código de barras"},
        {"the first due date", [](TgbTitulo& t) { t.DataVencimento = dia(3, 7, 2000); }, {}},
        {"the last due date", [](TgbTitulo& t) { t.DataVencimento = dia(13, 10, 2049); }, {}},
        {"no due date", [](TgbTitulo& t) { t.DataVencimento = core::TDateTime(); }, {}},
        {"a due date of 1900", [](TgbTitulo& t) { t.DataVencimento = dia(1, 1, 1900); },
         "DataVencimento: 01/01/1900 fora do intervalo do fator de vencimento (03/07/2000 a 13/10/2049)"},
        {"the day before the first", [](TgbTitulo& t) { t.DataVencimento = dia(2, 7, 2000); },
         "DataVencimento: 02/07/2000 fora do intervalo do fator de vencimento (03/07/2000 a 13/10/2049)"},
        {"the day after the last", [](TgbTitulo& t) { t.DataVencimento = dia(14, 10, 2049); },
         "DataVencimento: 14/10/2049 fora do intervalo do fator de vencimento (03/07/2000 a 13/10/2049)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        auto t = titulo(QStringLiteral("341"));
        c.muda(*t);
        if (c.mensagem.isEmpty()) {
            const auto barras = t->CodigoBarra();
            EXPECT_EQ(barras.Codigo.size(), 44);
            // Length alone would let a shifted or wrapped field pass; the validator also
            // recomputes the check digit.
            EXPECT_TRUE(Rotinas::ValidaCodigoBarrasBoleto(barras.Codigo)) << barras.Codigo.toStdString();
            continue;
        }
        // The whole message is compared, since the user has to learn the field, the value and the
        // limit from it.
        EXPECT_EQ(mensagemDe([&] { t->CodigoBarra(); }), c.mensagem);
    }
    // The same in another bank's widths: 748 lays the beneficiary code in five places.
    auto sicredi = titulo(QStringLiteral("748"));
    // Six digits against five places. The limit in the message must come from the bank in use and
    // not from the widths of 341.
    sicredi->Cedente.CodigoCedente = QStringLiteral("123456");
    EXPECT_EQ(mensagemDe([&] { sicredi->CodigoBarra(); }),
              "Cedente.CodigoCedente: \"123456\" tem mais caracteres que os 5 que o banco 748 usa no código de barras");
}

} // namespace
