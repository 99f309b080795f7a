// CNAB remittance files compared byte for byte with golden files written from the record
// layouts, and return files (built field by field from the layouts) read into titles.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "boletos/gbCob.h"
#include "boletos/gbCobranca.h"
#include "core/Exceptions.h"
#include "tests/boletos/boleto_fixture.h"
#include "tests/support/Gui.h"

using namespace boletos;
using boletotest::dia;
using boletotest::mensagemDe;
using boletotest::reais;

namespace {

// Expected files are read from the test tree under NORIX_TESTS_DIR, while the remittances go to a
// temporary directory, so a run compares against the golden files without writing over them.
QString golden(const QString& nome) { return QDir(QStringLiteral(NORIX_TESTS_DIR)).filePath(QStringLiteral("boletos/golden/") + nome); }

// A file that can't be opened gives an empty array, the same as an empty file. A golden file that
// is absent therefore shows up as a byte difference against the remittance just written, not as an
// open error.
QByteArray conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills the beneficiary with fixed data, leaving bank, branch, account and account digit to the
// caller. The branch digit is fixed at 5. These texts end up in the golden files, so changing one
// here means changing the golden files with it.
void cedente(TgbTitulo& t, const QString& banco, const QString& ag, const QString& conta, const QString& dconta)
{
    t.Cedente.Nome = QStringLiteral("Comércio de Peças Ação Ltda");
    t.Cedente.TipoInscricao = tiPessoaJuridica;
    t.Cedente.NumeroCPFCGC = QStringLiteral("12345678000195");
    t.Cedente.CodigoCedente = QStringLiteral("123456");
    t.Cedente.ContaBancaria.Banco.SetCodigo(banco);
    t.Cedente.ContaBancaria.CodigoAgencia = ag;
    t.Cedente.ContaBancaria.DigitoAgencia = QStringLiteral("5");
    t.Cedente.ContaBancaria.NumeroConta = conta;
    t.Cedente.ContaBancaria.DigitoConta = dconta;
}

// The texts are decoded as UTF-8 because names and streets carry accents, which puts the
// conversion to the file's character set under test as well. The state is the one address field
// the caller doesn't choose.
void sacado(TgbTitulo& t, TTipoInscricao tipo, const char* doc, const char* nome, const char* rua, const char* num,
            const char* comp, const char* bairro, const char* cep, const char* cidade)
{
    t.Sacado.TipoInscricao = tipo;
    t.Sacado.NumeroCPFCGC = QString::fromUtf8(doc);
    t.Sacado.Nome = QString::fromUtf8(nome);
    auto& e = t.Sacado.Endereco;
    e.Rua = QString::fromUtf8(rua);
    e.Numero = QString::fromUtf8(num);
    e.Complemento = QString::fromUtf8(comp);
    e.Bairro = QString::fromUtf8(bairro);
    e.CEP = QString::fromUtf8(cep);
    e.Cidade = QString::fromUtf8(cidade);
    e.Estado = QStringLiteral("PR");
}

// The two titles of the CNAB 400 files of banks 341 and 653.
void titulos400(TgbCobranca& cob, const QString& banco)
{
    // This title sets no TipoOcorrencia, so it goes out with the command a new TgbTitulo starts
    // with; the second title sets its own.
    TgbTitulo a;
    cedente(a, banco, QStringLiteral("0057"), QStringLiteral("12345"), QStringLiteral("7"));
    a.SeuNumero = QStringLiteral("4521-1");
    a.NossoNumero = QStringLiteral("12345678");
    a.Carteira = QStringLiteral("109");
    a.NumeroDocumento = QStringLiteral("NF4521/1");
    a.DataVencimento = dia(10, 4, 2026);
    a.ValorDocumento = reais("1520.37");
    a.EspecieDocumento = edDuplicataMercantil;
    a.DataDocumento = dia(10, 3, 2026);
    a.ValorMoraJuros = reais("0.50");
    sacado(a, tiPessoaFisica, "12345678909", "José da Silva Conceição", "Avenida Paraná", "1500", "Sala 3", "Água Verde",
           "80240000", "Curitiba");
    cob.Titulos.Add(a);
    TgbTitulo b;
    cedente(b, banco, QStringLiteral("0057"), QStringLiteral("12345"), QStringLiteral("7"));
    b.SeuNumero = QStringLiteral("4522-1");
    b.NossoNumero = QStringLiteral("00000099");
    b.Carteira = QStringLiteral("109");
    // A write-off, so that one file holds two different commands. RemittanceRefusals later
    // overwrites this command on Titulos[1], and its expected message quotes this title's
    // NossoNumero and SeuNumero, so the three have to change together.
    b.TipoOcorrencia = toRemessaBaixar;
    b.NumeroDocumento = QStringLiteral("NF4522");
    b.DataVencimento = dia(20, 4, 2026);
    // One cent is the smallest amount that can be written: a single digit after the zero padding
    // of the field.
    b.ValorDocumento = reais("0.01");
    b.EspecieDocumento = edNotaPromissoria;
    b.AceiteDocumento = adSim;
    b.DataDocumento = dia(12, 3, 2026);
    b.DataDesconto = dia(10, 4, 2026);
    b.ValorDesconto = reais("10");
    b.ValorIOF = reais("0.38");
    b.ValorAbatimento = reais("1.5");
    // Compared with the first title, the complement is empty, the district is long and the CEP has
    // four digits, so the same address fields are laid out with texts of quite different lengths.
    sacado(b, tiPessoaJuridica, "98765432000110", "Oficina Mecânica São Jorge ME", "Rua XV de Novembro", "45", "",
           "Centro Histórico São Francisco", "8001", "São José dos Pinhais");
    cob.Titulos.Add(b);
}

// The two titles of the files of bank 104.
void titulos104(TgbCobranca& cob)
{
    TgbTitulo c;
    cedente(c, QStringLiteral("104"), QStringLiteral("1234"), QStringLiteral("12345"), QStringLiteral("6"));
    c.SeuNumero = QStringLiteral("4521-1");
    // RemittanceRefusals quotes this number and the 77 of the second title in its expected
    // messages.
    c.NossoNumero = QStringLiteral("14000000000000123");
    c.Carteira = QStringLiteral("14");
    c.DataVencimento = dia(10, 4, 2026);
    c.ValorDocumento = reais("1520.37");
    c.EspecieDocumento = edDuplicataMercantil;
    c.DataDocumento = dia(10, 3, 2026);
    c.ValorMoraJuros = reais("0.5");
    c.DataMoraJuros = dia(11, 4, 2026);
    c.ValorDesconto = reais("10");
    c.DataDesconto = dia(5, 4, 2026);
    // The file carries a number of days, not this date: 10 April plus 30 days is 10 May.
    // RemittanceRefusals moves the date to 120 and then 99 days after the due date to try the
    // limit of the field.
    c.DataProtesto = dia(10, 5, 2026);   // 30 days
    c.DataBaixa = dia(9, 6, 2026);       // 60 days
    c.Instrucoes.Add(QStringLiteral("Protestar após 30 dias"));
    c.Instrucoes.Add(QStringLiteral("Multa 2%"));
    sacado(c, tiPessoaFisica, "12345678909", "José da Silva Conceição", "Avenida Paraná", "1500", "Sala 3", "Água Verde",
           "80240000", "Curitiba");
    cob.Titulos.Add(c);
    TgbTitulo d;
    cedente(d, QStringLiteral("104"), QStringLiteral("1234"), QStringLiteral("12345"), QStringLiteral("6"));
    d.SeuNumero = QStringLiteral("4522");
    d.NossoNumero = QStringLiteral("77");
    d.Carteira = QStringLiteral("14");
    d.DataVencimento = dia(2, 5, 2026);
    d.ValorDocumento = reais("250");
    d.EspecieDocumento = edRecibo;
    d.AceiteDocumento = adSim;
    d.DataDocumento = dia(12, 3, 2026);
    d.ValorAbatimento = reais("5");
    d.EmissaoBoleto = ebBancoEmite;
    // A payer that is neither a person nor a company, with a three-digit document, takes the
    // layout through the tiOutro case and a document much shorter than a CPF.
    sacado(d, tiOutro, "123", "Associação Beneficente Nossa Senhora", "Travessa das Acácias", "7", "Fundos", "Vila Nova",
           "81000100", "Curitiba");
    cob.Titulos.Add(d);
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty temporary
// directory and a new cob. Within one test cob is reused from one file to the next, which is what
// lets the tests see that a read doesn't keep the titles of the read before it.
class CnabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to write
        // into a directory that was not created.
        ASSERT_TRUE(dir.isValid());
        cob.NomeArquivo = dir.filePath(QStringLiteral("remessa.rem"));
        cob.NumeroArquivo = 7;
        // A fixed date and time instead of the clock: the header of a remittance carries them, and
        // the golden files can match byte for byte only if they stay the same from run to run.
        cob.DataArquivo = core::TDateTime::fromDate(2026, 3, 15, 10, 20, 30);
    }
    // A record of `largura` blanks with texts laid at 1-based positions.
    static QString registro(int largura, const std::vector<std::pair<int, QString>>& campos)
    {
        // Starting from blanks means a field left out of the list reads as an unfilled one, and
        // the record has its full width from the outset.
        QString r(largura, QLatin1Char(' '));
        // Each text replaces as many characters as it has, so the width holds as long as the text
        // ends inside the record. Position 77 becomes index 76, and "341" laid there covers
        // positions 77 to 79. Where two texts overlap, the later one in the list wins.
        for (const auto& [posicao, texto] : campos)
            r.replace(posicao - 1, texto.size(), texto);
        return r;
    }
    // Sound return files of each layout, built field by field from the layouts.
    static QString trailer400(int numero)
    {
        // The widths add up to the record: 1 for the type, 393 blanks and 6 for the number, 400 in
        // all. The number counts the records of the file with header and trailer included, so
        // trailer400(6) ends in 000006 and closes a file of four details.
        return QLatin1Char('9') + QString(393, QLatin1Char(' ')) + QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'));
    }
    static QString header341()
    {
        // The two-digit year 99 in 150399 must be read as 1999, while the 26 of the credit dates
        // is read as 2026. The file number sits at position 109 in this bank's header, but at 390
        // in the one of bank 104.
        return registro(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {47, QStringLiteral("COMERCIO DE PECAS ACAO LTDA")},
                              {77, QStringLiteral("341")}, {80, QStringLiteral("BANCO ITAU SA")}, {95, QStringLiteral("150399")},
                              {109, QStringLiteral("00042")}, {395, QStringLiteral("000001")}});
    }
    // The parameters are the fields whose reading depends on the code or value found; the rest is
    // the same in each detail. Amounts are 13 digits of cents without a separator, so
    // 0000000152037 is 1520.37 and the 0000000000250 at position 176 is 2.50.
    static QString detalhe341(const char* ocorrencia, const char* nosso, const char* valor, const char* especie,
                              const char* credito)
    {
        return registro(400, {{1, QStringLiteral("102")}, {4, QStringLiteral("12345678000195")}, {18, QStringLiteral("0057")},
                              {22, QStringLiteral("00")}, {24, QStringLiteral("12345")}, {29, QStringLiteral("7")},
                              {38, QStringLiteral("4521-1")}, {63, QString::fromLatin1(nosso)}, {83, QStringLiteral("109")},
                              {109, QString::fromLatin1(ocorrencia)}, {153, QString::fromLatin1(valor)},
                              {174, QString::fromLatin1(especie)}, {176, QStringLiteral("0000000000250")},
                              {215, QStringLiteral("0000000000038")}, {228, QStringLiteral("0000000000000")},
                              {241, QStringLiteral("0000000001000")}, {267, QStringLiteral("0000000000050")},
                              {280, QStringLiteral("0000000000000")}, {296, QString::fromLatin1(credito)},
                              {325, QStringLiteral("JOSE DA SILVA CONCEICAO")}});
    }
    static QStringList retorno341()
    {
        // Each detail takes a different occurrence: 06 is a settled title, 03 a refused one, 28 a
        // debit of fees, and 21 falls into the other occurrences. The species goes from known (01)
        // to blank and to 77, both of which read as edOutros. A credit date of zeros means no
        // date. The trailer's 6 counts the four details, the header and itself.
        return {header341(), detalhe341("06", "12345678", "0000000152037", "01", "120426"),
                detalhe341("03", "00000099", "0000000000001", "  ", "000000"),
                detalhe341("21", "00000100", "0000000001000", "77", "000000"),
                detalhe341("28", "00000101", "0000000000000", "05", "000000"), trailer400(6)};
    }
    static QString header240()
    {
        // Position 8 holds the record type, 0 for the file header, and the 2 at position 143 marks
        // a return. The tests change one or the other to get a file refused.
        return registro(240, {{1, QStringLiteral("10400000")}, {18, QStringLiteral("2")}, {19, QStringLiteral("12345678000195")},
                              {33, QStringLiteral("0000000000123456")}, {53, QStringLiteral("012345")},
                              {59, QStringLiteral("0000000123456")}, {73, QStringLiteral("COMERCIO DE PECAS ACAO LTDA")},
                              {143, QStringLiteral("2")}});
    }
    static QString lote240()
    {
        // The T01 at positions 9 to 11 is what makes this a lote of collection return. The file
        // number 42 and the date 16 March 2026 that the test expects in cob are laid here;
        // header240 leaves both out.
        return registro(240, {{1, QStringLiteral("10400011T01")}, {184, QStringLiteral("00000042")}, {192, QStringLiteral("16032026")}});
    }
    // Segment T holds a title's identity, due date and face value; the amounts paid and the credit
    // date come in the segment U after it. Amounts here have 15 digits and dates a four-digit
    // year, against 13 digits and two-digit years in CNAB 400. The reason at position 214 is read
    // as ten characters, blanks included.
    static QString t240(int seq, const char* ocorrencia, const char* nosso, const char* valor, const char* motivo)
    {
        return registro(240, {{1, QStringLiteral("10400013")}, {9, QStringLiteral("%1").arg(seq, 5, 10, QLatin1Char('0'))},
                              {14, QStringLiteral("T")}, {16, QString::fromLatin1(ocorrencia)}, {47, QString::fromLatin1(nosso)},
                              {59, QStringLiteral("4521-1")}, {74, QStringLiteral("10042026")}, {82, QString::fromLatin1(valor)},
                              {133, QStringLiteral("1")}, {134, QStringLiteral("000012345678909")},
                              {149, QStringLiteral("JOSE DA SILVA CONCEICAO")}, {199, QStringLiteral("000000000000250")},
                              {214, QString::fromLatin1(motivo)}});
    }
    static QString u240()
    {
        // The sequence number at positions 9 to 13 stays blank in the segments U, and the file is
        // still read: a U belongs to its title by standing right after the T. The 15-digit amounts
        // give 0.50 of interest, 10 of discount, 2 of abatement, 0.38 of IOF and 1 of other
        // credits.
        return registro(240, {{1, QStringLiteral("10400013")}, {14, QStringLiteral("U")}, {18, QStringLiteral("000000000000050")},
                              {33, QStringLiteral("000000000001000")}, {48, QStringLiteral("000000000000200")},
                              {63, QStringLiteral("000000000000038")}, {108, QStringLiteral("000000000000000")},
                              {123, QStringLiteral("000000000000100")}, {146, QStringLiteral("12042026")}});
    }
    // The U of a title the bank refused: no amounts and no credit.
    static QString uVazio240()
    {
        // Sixty zeros cover the four 15-digit amounts from position 18 to 77, and thirty cover the
        // two from 108 to 137. A date of eight zeros is read as no date.
        return registro(240, {{1, QStringLiteral("10400013")}, {14, QStringLiteral("U")}, {18, QString(60, QLatin1Char('0'))},
                              {108, QString(30, QLatin1Char('0'))}, {146, QStringLiteral("00000000")}});
    }
    // Three titles, the second refused, and a segment Y the reader steps over; the trailers count
    // the lote's nine records and the file's eleven.
    static QStringList retorno240()
    {
        return {header240(), lote240(), t240(1, "06", "0000000123", "000000000152037", ""), u240(),
                registro(240, {{1, QStringLiteral("10400013")}, {14, QStringLiteral("Y")}}),
                t240(3, "03", "0000000077", "000000000025000", "A1B2"), uVazio240(),
                t240(4, "02", "0000000078", "000000000001000", ""), u240(),
                registro(240, {{1, QStringLiteral("10400015")}, {18, QStringLiteral("000009")}}),
                registro(240, {{1, QStringLiteral("10499999")}, {18, QStringLiteral("000001000011")}})};
    }
    static QString header104()
    {
        return registro(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {47, QStringLiteral("COMERCIO DE PECAS ACAO LTDA")},
                              {77, QStringLiteral("104")}, {95, QStringLiteral("160326")}, {390, QStringLiteral("00042")}});
    }
    // A detail with its other credits left blank, which the bank must fill.
    static QString detalhe104(const char* ocorrencia, const char* nosso)
    {
        // The occurrence has three characters at position 80, where bank 341 has two at 109, and
        // the credit date starts at 294 instead of 296, so a detail of one bank can't stand in for
        // the other's.
        return registro(400, {{1, QStringLiteral("102")}, {4, QStringLiteral("12345678000195")}, {18, QStringLiteral("1234")},
                              {22, QStringLiteral("00000012345")}, {33, QStringLiteral("6")}, {38, QStringLiteral("4521-1")},
                              {63, QString::fromLatin1(nosso)}, {80, QString::fromLatin1(ocorrencia)}, {107, QStringLiteral("14")},
                              {153, QStringLiteral("0000000152037")}, {176, QStringLiteral("0000000000250")},
                              {215, QStringLiteral("0000000000000")}, {228, QStringLiteral("0000000000000")},
                              {241, QStringLiteral("0000000000000")}, {267, QStringLiteral("0000000000000")},
                              {280, QStringLiteral("             ")}, {294, QStringLiteral("120426")},
                              {325, QStringLiteral("JOSE DA SILVA CONCEICAO")}});
    }
    static QStringList retorno104()
    {
        // Index 279 with 13 characters is positions 280 to 292, the credits that detalhe104 leaves
        // blank. The first title gets 1.00 and the second zero; with both filled in, the file can
        // be read.
        return {header104(), detalhe104("021", "0000000123").replace(279, 13, QStringLiteral("0000000000100")),
                detalhe104("099", "0000000077").replace(279, 13, QStringLiteral("0000000000000")), trailer400(4)};
    }
    // Writes the lines with CRLF, one after the last line too, and points cob at the file, so a
    // LerRetorno that follows reads it. Latin-1 gives one byte for each character, which keeps a
    // record of 400 characters at 400 bytes. The file is closed when f goes out of scope, before
    // the caller reads it.
    void grava(const QString& nome, const QStringList& linhas)
    {
        QFile f(dir.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        cob.NomeArquivo = f.fileName();
    }
    QTemporaryDir dir;
    TgbCobranca cob;
};

} // namespace

// A long remittance writes its numbers straight into the line; they must read as the field
// texts the other layouts build.
TEST(CnabLinha, NumbersWrittenIntoTheLineMatchTheFieldTexts)
{
    // The amounts cover zero, negatives and values wider than the field. 123456789012345.67 has 17
    // digits of cents, more than 13 or 15, so right() keeps the low-order ones: 5678901234567 at
    // width 13. LinhaCnab has to cut in the same way.
    for (const char* valor : {"0", "1520.37", "-5", "-0.01", "99999999999.99", "-99999999999.99", "123456789012345.67"}) {
        SCOPED_TRACE(valor);
        // 13 digits is the width of the CNAB 400 amounts and 15 that of the CNAB 240 ones.
        for (int largura : {13, 15}) {
            const Currency v = reais(valor);
            EXPECT_EQ(std::move(gbcob::LinhaCnab().Centavos(v, largura)).Texto(), ValorEmCentavos(v, largura).right(largura));
        }
    }
    // 1234567 has one digit more than the field of six, so the two ways must also agree on a
    // number that doesn't fit; 100002 checks that zeros inside a number survive the padding.
    for (qint64 n : {0LL, 7LL, 123456LL, 1234567LL, 100002LL}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(std::move(gbcob::LinhaCnab().Numero(n, 6)).Texto(), gbcob::Z(QString::number(n), 6));
    }
    // The last date is the empty one, which has a field text of its own to match. 1999 and 2000
    // fall on either side of the turn of the two-digit year.
    for (const core::TDateTime d : {dia(15, 3, 2026), dia(1, 1, 2000), dia(31, 12, 1999), core::TDateTime()}) {
        EXPECT_EQ(std::move(gbcob::LinhaCnab().Data(d, false)).Texto(), gbcob::DataCnab(d, false));
        EXPECT_EQ(std::move(gbcob::LinhaCnab().Data(d, true)).Texto(), gbcob::DataCnab(d, true));
    }
}

// Both banks get the same two titles, each in a TgbCobranca of its own, so the files differ by
// what the bank's class writes. The date is copied from the fixture because the golden headers
// hold it.
TEST_F(CnabTest, Cnab400RemittanceOfBanks341And653MatchTheGoldenFiles)
{
    for (const QString& banco : {QStringLiteral("341"), QStringLiteral("653")}) {
        TgbCobranca c;
        c.NomeArquivo = dir.filePath(banco + QStringLiteral(".rem"));
        c.DataArquivo = cob.DataArquivo;
        // Starting from a return type checks that GerarRemessa puts its own in place: it must end
        // as tmRemessa. The test of bank 104 starts from tmRemessaTeste, already a remittance
        // type, and there the value must stay as it was.
        c.TipoMovimento = tmRetornoTeste;
        titulos400(c, banco);
        ASSERT_TRUE(c.GerarRemessa());
        EXPECT_EQ(c.TipoMovimento, tmRemessa);
        EXPECT_EQ(conteudo(c.NomeArquivo), conteudo(golden(QStringLiteral("remessa_%1_400.rem").arg(banco)))) << banco.toStdString();
    }
}

TEST_F(CnabTest, Cnab240And400RemittanceOfBank104MatchTheGoldenFiles)
{
    titulos104(cob);
    // An abatement for the second title, which already carries an abatement of 5, gives the CNAB
    // 240 file a second command beside the first title's. This has to be set before the file is
    // generated and is replaced for the CNAB 400 file below.
    cob.Titulos[1].TipoOcorrencia = toRemessaConcederAbatimento;
    cob.LayoutArquivo = laCNAB240;
    cob.TipoMovimento = tmRemessaTeste;
    ASSERT_TRUE(cob.GerarRemessa());
    EXPECT_EQ(cob.TipoMovimento, tmRemessaTeste);
    EXPECT_EQ(conteudo(cob.NomeArquivo), conteudo(golden(QStringLiteral("remessa_104_240.rem"))));

    // The CNAB 400 file sends each title's own command (a write-off goes as 02, not as a new entry).
    cob.Titulos[1].TipoOcorrencia = toRemessaBaixar;
    // The same titles and the same file name are used again: the CNAB 400 file takes the place of
    // the CNAB 240 one, whose bytes have been compared by now.
    cob.LayoutArquivo = laCNAB400;
    ASSERT_TRUE(cob.GerarRemessa());
    EXPECT_EQ(conteudo(cob.NomeArquivo), conteudo(golden(QStringLiteral("remessa_104_400.rem"))));
}

// Two ways of refusing are told apart here: an exception with a message for the user, and a plain
// false. The steps build on each other, as cob keeps the titles and changes of the step before, so
// their order matters.
TEST_F(CnabTest, RemittanceRefusals)
{
    // Nothing to send: no file at all.
    EXPECT_EQ(mensagemDe([&] { cob.GerarRemessa(); }),
              QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
    EXPECT_FALSE(QFile::exists(cob.NomeArquivo));

    // A command the bank does not code stops the file after what was written; nothing is saved.
    titulos400(cob, QStringLiteral("341"));
    cob.Titulos[1].TipoOcorrencia = toRemessaConcederDesconto;
    EXPECT_EQ(mensagemDe([&] { cob.GerarRemessa(); }),
              QStringLiteral("Ocorrência inválida em remessa - Nosso número: 00000099 / Seu número: 4522-1"));
    EXPECT_FALSE(QFile::exists(cob.NomeArquivo));
    QStringList linhas;
    // Calling the bank's class directly gets at the lines built before the error, which
    // GerarRemessa of cob gives up without writing a file.
    EXPECT_THROW(ClasseBanco(QStringLiteral("TgbBanco341"))->GerarRemessa(cob, linhas), core::Exception);
    EXPECT_EQ(linhas.size(), 2);   // the header and the first title

    // The command goes back to one the bank accepts, so that the refusal that follows can come
    // only from the bank code. Titulos[0] is still of bank 341, the one named in the message, and
    // a remittance can't mix two banks.
    cob.Titulos[1].TipoOcorrencia = toRemessaRegistrar;
    cob.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("653"));
    EXPECT_EQ(mensagemDe([&] { cob.GerarRemessa(); }), QStringLiteral("Titulo não pertence ao banco 341 - Banco Itaú S.A."));

    // 104: 120 days to protest do not fit the two digits of the field and are refused, not cut to 20.
    TgbCobranca c104;
    c104.NomeArquivo = dir.filePath(QStringLiteral("104.rem"));
    titulos104(c104);
    c104.LayoutArquivo = laCNAB240;
    // A TDateTime counts in days, so adding 120 to the due date's value gives a protest 120 days
    // after it.
    c104.Titulos[0].DataProtesto = core::TDateTime(c104.Titulos[0].DataVencimento.value + 120);
    EXPECT_EQ(mensagemDe([&] { c104.GerarRemessa(); }),
              QStringLiteral("Prazo de protesto de 120 dias não cabe no arquivo remessa (máximo 99) - Nosso número: 14000000000000123"));
    EXPECT_FALSE(QFile::exists(c104.NomeArquivo));
    // 99 is the largest period that fits in two digits and has to be accepted.
    c104.Titulos[0].DataProtesto = core::TDateTime(c104.Titulos[0].DataVencimento.value + 99);
    ASSERT_TRUE(c104.GerarRemessa());
    const QStringList escritas = LinhasDoArquivo(conteudo(c104.NomeArquivo));
    // Index 2 is the third line, after the headers of the file and of the lote. mid(220, 3) takes
    // positions 221 to 223, where the last two digits are the 99 days.
    EXPECT_EQ(escritas[2].mid(220, 3), QStringLiteral("199"));
    // The first title is valid again, so the refusal comes from the second. Both layouts have to
    // refuse this command with the same message, which is why the layout changes and the titles
    // don't.
    c104.Titulos[1].TipoOcorrencia = toRemessaDebitarEmConta;
    EXPECT_EQ(mensagemDe([&] { c104.GerarRemessa(); }),
              QStringLiteral("Ocorrência inválida em remessa - Nosso número: 77 / Seu número: 4522"));
    c104.LayoutArquivo = laCNAB400;
    EXPECT_EQ(mensagemDe([&] { c104.GerarRemessa(); }),
              QStringLiteral("Ocorrência inválida em remessa - Nosso número: 77 / Seu número: 4522"));
    // A layout that is neither of the two gives false without an exception.
    c104.LayoutArquivo = laOutro;
    EXPECT_FALSE(c104.GerarRemessa());

    TgbCobranca c237;
    c237.NomeArquivo = dir.filePath(QStringLiteral("237.rem"));
    auto t = boletotest::titulo(QStringLiteral("237"));
    c237.Titulos.Add(*t);
    // Bank 237 answers with false and leaves no file behind, while bank 999 below raises an
    // exception. A caller has to deal with both.
    EXPECT_FALSE(c237.GerarRemessa());
    EXPECT_FALSE(QFile::exists(c237.NomeArquivo));
    auto t999 = boletotest::titulo(QStringLiteral("999"));
    // Without clearing, the title of 237 would still be in the collection along with the one of
    // 999.
    c237.Titulos.Clear();
    c237.Titulos.Add(*t999);
    EXPECT_EQ(mensagemDe([&] { c237.GerarRemessa(); }),
              QStringLiteral("Processamento de arquivos remessa / retorno para o banco 999 não está disponível"));
}

TEST_F(CnabTest, Cnab400ReturnOfBank341)
{
    grava(QStringLiteral("ret341.ret"), retorno341());
    ASSERT_TRUE(cob.LerRetorno());
    EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cob.TipoMovimento, tmRetorno);
    EXPECT_EQ(cob.DataArquivo, dia(15, 3, 1999));
    EXPECT_EQ(cob.NumeroArquivo, 42);
    ASSERT_EQ(cob.Titulos.Count(), 4);
    const TgbTitulo& liquidado = cob.Titulos[0];
    EXPECT_EQ(liquidado.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(liquidado.NossoNumero, QStringLiteral("12345678"));
    // The text comes back with its trailing blanks: the reader takes the whole field, positions 38
    // to 62, without trimming it, so code that compares it with the number sent has to allow for
    // them.
    EXPECT_EQ(liquidado.SeuNumero, QStringLiteral("4521-1                   "));
    EXPECT_EQ(liquidado.Carteira, QStringLiteral("109"));
    EXPECT_EQ(liquidado.ValorDocumento, reais("1520.37"));
    EXPECT_EQ(liquidado.ValorDespesaCobranca, reais("2.50"));
    EXPECT_EQ(liquidado.ValorIOF, reais("0.38"));
    EXPECT_EQ(liquidado.ValorDesconto, reais("10"));
    EXPECT_EQ(liquidado.ValorMoraJuros, reais("0.5"));
    EXPECT_EQ(liquidado.DataCredito, dia(12, 4, 2026));
    EXPECT_EQ(liquidado.EspecieDocumento, edDuplicataMercantil);
    EXPECT_EQ(liquidado.Cedente.Nome, QStringLiteral("COMERCIO DE PECAS ACAO LTDA"));
    EXPECT_EQ(liquidado.Cedente.TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(liquidado.Cedente.ContaBancaria.Banco.Codigo(), QStringLiteral("341"));
    // The beneficiary code is the account number from position 24 of the detail, not a field of
    // its own in this layout.
    EXPECT_EQ(liquidado.Cedente.CodigoCedente, QStringLiteral("12345"));
    EXPECT_EQ(liquidado.Sacado.TipoInscricao, tiOutro);
    EXPECT_EQ(cob.Titulos[1].TipoOcorrencia, toRetornoRegistroRecusado);
    EXPECT_EQ(cob.Titulos[1].EspecieDocumento, edOutros);
    // The detail holds 000000 in place of the date, which gives the empty date instead of a
    // conversion error.
    EXPECT_EQ(cob.Titulos[1].DataCredito, core::TDateTime());
    EXPECT_EQ(cob.Titulos[2].TipoOcorrencia, toRetornoOutrasOcorrencias);
    EXPECT_EQ(cob.Titulos[2].EspecieDocumento, edOutros);
    EXPECT_EQ(cob.Titulos[3].TipoOcorrencia, toRetornoDebitoTarifas);
    // The report lists the file and each title.
    const QStringList relatorio = cob.Relatorio();
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Layout do arquivo: CNAB400")));
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Tipo ocorrência  : O título foi liquidado")));
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Valor documento  : 1.520,37")));
    // The credit is worked out from the title's amounts: 1520.37 less 10 of discount and 2.50 of
    // fee, plus 0.50 of interest, is 1508.37. The 0.38 of IOF doesn't enter into it.
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Valor do crédito : 1.508,37")));

    // Header and trailer only: no titles, and the header is still checked.
    grava(QStringLiteral("vazio.ret"), {header341(), header341(), trailer400(3)});
    EXPECT_TRUE(cob.LerRetorno());
    // The same cob held four titles from the read before, so zero also shows that a new read
    // starts with an empty collection. The second header in the file is not a detail and gives no
    // title.
    EXPECT_EQ(cob.Titulos.Count(), 0);
}

TEST_F(CnabTest, ReturnRecognitionAndFailures)
{
    // Just enough of a header to be recognised: the return mark, the bank, a date and a number.
    // The file number has one digit followed by blanks, unlike the padded 00042 of header341.
    const QString h341 = registro(400, {{1, QStringLiteral("02RETORNO01COBRANCA")}, {77, QStringLiteral("341")},
                                        {95, QStringLiteral("150324")}, {109, QStringLiteral("1")}});
    cob.NomeArquivo = dir.filePath(QStringLiteral("nao-existe.ret"));
    EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }), QStringLiteral("O arquivo %1 não foi localizado").arg(cob.NomeArquivo));
    // A file of two lines gives false and no exception. The cases after this one carry three
    // lines, with the header repeated as filler, so that their refusal comes from what the first
    // line says.
    grava(QStringLiteral("curto.ret"), {h341, QStringLiteral("9")});
    EXPECT_FALSE(cob.LerRetorno());
    // The length of the first line picks the layout. 399 characters is neither 240 nor 400, so no
    // layout is found and LayoutArquivo stays at laOutro.
    grava(QStringLiteral("x.ret"), {QString(399, QLatin1Char('0')), h341, h341});
    EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }), cob.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"));
    EXPECT_EQ(cob.LayoutArquivo, laOutro);
    // The 240 characters settle the layout, but the 1 at position 143 is not the mark of a return,
    // so the message names CNAB240 alone. The next case does the same for CNAB400 with a header
    // that says REMESSA.
    grava(QStringLiteral("x.ret"), {registro(240, {{1, QStringLiteral("104")}, {143, QStringLiteral("1")}}), h341, h341});
    EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }), cob.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
    grava(QStringLiteral("x.ret"), {registro(400, {{1, QStringLiteral("02REMESSA01")}}), h341, h341});
    EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }), cob.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
    QString h999 = h341;
    // Index 76 is position 77, where the bank code starts.
    h999.replace(76, 3, QStringLiteral("999"));
    grava(QStringLiteral("x.ret"), {h999, h341, h341});
    EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }),
              QStringLiteral("Processamento de arquivos remessa / retorno para o banco 999 não está disponível"));
    // A bank whose reader reads nothing: the failure reaches the caller.
    QString h237 = h341;
    h237.replace(76, 3, QStringLiteral("237"));
    grava(QStringLiteral("x.ret"), {h237, h341, h341});
    EXPECT_FALSE(cob.LerRetorno());
    QString h001 = h341;
    h001.replace(76, 3, QStringLiteral("001"));
    // Banks without a usable reader answer in three ways: 999 raises that the bank isn't
    // supported, 237 gives false, and 001 raises a message with the bank's name.
    grava(QStringLiteral("x.ret"), {h001, h341, h341});
    EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }),
              QStringLiteral("Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA"));
    // The 653 reader refuses a 341 header it is handed directly; a bad date is a conversion error.
    QStringList linhas{h341, h341, h341};
    // Handing the lines straight to a bank's class skips the choice of bank by the header, so the
    // class has to check the code on its own.
    EXPECT_EQ(mensagemDe([&] { ClasseBanco(QStringLiteral("TgbBanco653"))->LerRetorno(cob, linhas); }),
              QStringLiteral("Este não é um retorno de cobrança do banco 653 - Banco Indusval S. A. - Voiter"));
    // Positions 95 to 100 become 31 February 2026. Only this line of the list changes, since the
    // list holds three separate copies of the header.
    linhas[0].replace(94, 6, QStringLiteral("310226"));
    EXPECT_THROW(ClasseBanco(QStringLiteral("TgbBanco341"))->LerRetorno(cob, linhas), core::EConvertError);
    EXPECT_EQ(mensagemDe([&] { ClasseBanco(QStringLiteral("TgbBanco341"))->LerRetorno(cob, {}); }),
              QStringLiteral("O retorno está vazio. Não há dados para processar"));
}

TEST_F(CnabTest, Cnab240ReturnOfBank104TakesEachTitlesOwnSegmentUAndSkipsUnknownSegments)
{
    const QString header = header240(), lote = lote240();
    grava(QStringLiteral("ret104.ret"), retorno240());
    ASSERT_TRUE(cob.LerRetorno());
    EXPECT_EQ(cob.LayoutArquivo, laCNAB240);
    EXPECT_EQ(cob.DataArquivo, dia(16, 3, 2026));
    EXPECT_EQ(cob.NumeroArquivo, 42);
    ASSERT_EQ(cob.Titulos.Count(), 3);
    const TgbTitulo& liquidado = cob.Titulos[0];
    EXPECT_EQ(liquidado.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(liquidado.NossoNumero, QStringLiteral("0000000123"));
    EXPECT_EQ(liquidado.ValorDocumento, reais("1520.37"));
    EXPECT_EQ(liquidado.ValorMoraJuros, reais("0.5"));
    EXPECT_EQ(liquidado.ValorDesconto, reais("10"));
    // The amounts come from the segment U: 000000000000200 at position 48 is 2.00 of abatement,
    // and 000000000000100 at position 123 is 1.00 of other credits.
    EXPECT_EQ(liquidado.ValorAbatimento, reais("2"));
    EXPECT_EQ(liquidado.ValorOutrosCreditos, reais("1"));
    EXPECT_EQ(liquidado.DataCredito, dia(12, 4, 2026));
    EXPECT_EQ(liquidado.Cedente.Nome, QStringLiteral("COMERCIO DE PECAS ACAO LTDA"));
    EXPECT_EQ(liquidado.Cedente.TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(liquidado.Sacado.Nome, QStringLiteral("JOSE DA SILVA CONCEICAO"));
    // The rejected title's U is empty: it carries none of the previous title's amounts.
    const TgbTitulo& recusado = cob.Titulos[1];
    EXPECT_EQ(recusado.TipoOcorrencia, toRetornoRegistroRecusado);
    // The field has ten characters, and the reader keeps the blanks after the four filled in.
    EXPECT_EQ(recusado.MotivoRejeicaoComando, QStringLiteral("A1B2      "));
    EXPECT_EQ(recusado.ValorMoraJuros, Currency());
    EXPECT_EQ(recusado.ValorDesconto, Currency());
    EXPECT_EQ(recusado.DataCredito, core::TDateTime());
    EXPECT_EQ(cob.Titulos[2].TipoOcorrencia, toRetornoRegistroConfirmado);
    // After a title with an empty U, the third one has to show the interest of its own U again.
    // With the zeros checked on the second, this rules out amounts being carried over in either
    // direction.
    EXPECT_EQ(cob.Titulos[2].ValorMoraJuros, reais("0.5"));
    // An unknown segment is reported in Avisos and the read goes on. There is one notice, so the
    // known segments add none.
    ASSERT_EQ(cob.Avisos.size(), 1);
    EXPECT_EQ(cob.Avisos[0], QStringLiteral("Linha 5: segmento \"Y\" ignorado"));

    QString loteRuim = lote;
    // Index 8 is position 9: T01 becomes R01, and the lote is no longer one of return. The file
    // header stays good, so the read gets as far as the lote.
    loteRuim.replace(8, 3, QStringLiteral("R01"));
    grava(QStringLiteral("x.ret"), {header, loteRuim, lote, lote});
    EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }), QStringLiteral("Este não é um lote de retorno de cobrança"));
    QString headerRuim = header;
    // Index 7 is position 8, the record type: with 1 instead of 0 the line is no longer a file
    // header. Its length and the mark at position 143 are left alone, so the layout is still
    // recognised as CNAB 240 and the refusal comes from the bank's reader.
    headerRuim[7] = QLatin1Char('1');
    grava(QStringLiteral("x.ret"), {headerRuim, lote, lote});
    EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }),
              QStringLiteral("Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"));
    // A first line of 200 characters in a file would fail the choice of layout, so the reader's
    // own length check is reached by handing it the lines directly.
    QStringList curtas{header.left(200), lote};
    EXPECT_EQ(mensagemDe([&] { ClasseBanco(QStringLiteral("TgbBanco104"))->LerRetorno(cob, curtas); }),
              QStringLiteral("Tamanho de registro inválido: 200"));
}

TEST_F(CnabTest, Cnab400ReturnOfBank104)
{
    const QString header = header104(), detalhe = detalhe104("021", "0000000123"), outro = detalhe104("099", "0000000077");
    grava(QStringLiteral("ret104.ret"), {header, detalhe, outro, trailer400(4)});
    EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }),
              QStringLiteral("Linha 2, posições 280 a 292 (outros créditos): '' não é um valor inteiro válido"));
    grava(QStringLiteral("ret104.ret"), retorno104());
    ASSERT_TRUE(cob.LerRetorno());
    ASSERT_EQ(cob.Titulos.Count(), 2);
    EXPECT_EQ(cob.NumeroArquivo, 42);
    EXPECT_EQ(cob.Titulos[0].TipoOcorrencia, toRetornoLiquidado);
    // The three-character occurrence code is kept as text beside the type it is turned into, so
    // the bank's original code stays available.
    EXPECT_EQ(cob.Titulos[0].MotivoRejeicaoComando, QStringLiteral("021"));
    EXPECT_EQ(cob.Titulos[0].NumeroDocumento, QString());
    // The account comes back with its leading zeros, as the 11 characters of the field.
    EXPECT_EQ(cob.Titulos[0].Cedente.ContaBancaria.NumeroConta, QStringLiteral("00000012345"));
    EXPECT_EQ(cob.Titulos[0].ValorOutrosCreditos, reais("1"));
    EXPECT_EQ(cob.Titulos[0].DataCredito, dia(12, 4, 2026));
    EXPECT_EQ(cob.Titulos[1].TipoOcorrencia, toRetornoRegistroRecusado);
}

namespace {

// A return file of each layout changed as banks and broken transfers change them: a blank date is
// no date, and any other damage refuses the whole file with a message naming the line, and the
// positions and the field where one is at fault.
TEST_F(CnabTest, DamagedReturnsAreRefusedWholeNamingLineAndField)
{
    struct Caso {
        const char* what;
        QStringList linhas;
        QString mensagem;   // empty: the file is read, its first title without a credit date
    };
    // Lines and positions are 1-based, as in the messages. The list is taken by value, so each
    // case damages its own copy. A position one past the end appends: position 401 of a
    // 400-character record makes it 401 long, which is how the overlong details are made.
    const auto com = [](QStringList linhas, int linha, int posicao, const QString& texto) {
        linhas[linha - 1].replace(posicao - 1, texto.size(), texto);
        return linhas;
    };
    const auto sem = [](QStringList linhas, int linha) {
        linhas.removeAt(linha - 1);
        return linhas;
    };
    const auto cortada = [](QStringList linhas, int linha, int tamanho) {
        linhas[linha - 1] = linhas[linha - 1].left(tamanho);
        return linhas;
    };
    const QString incompleto = QStringLiteral("o arquivo está incompleto");
    const Caso casos[] = {
        // CNAB 400 of bank 341
        {"341: blank credit date of a write-off", com(retorno341(), 2, 296, "      "), {}},
        {"341: no trailer", sem(retorno341(), 6),
         "Linha 5: o arquivo termina sem o registro trailer (\"9\" na posição 1): " + incompleto},
        {"341: cut inside the trailer", cortada(retorno341(), 6, 120),
         "Linha 6: tamanho de registro diferente de 400 bytes. Tamanho = 120 bytes"},
        {"341: a detail of 399", cortada(retorno341(), 3, 399),
         "Linha 3: tamanho de registro diferente de 400 bytes. Tamanho = 399 bytes"},
        {"341: a detail of 401", com(retorno341(), 4, 401, "0"), "Linha 4: registro com mais de 400 bytes"},
        {"341: an amount with a letter", com(retorno341(), 2, 153, "00000001520X7"),
         "Linha 2, posições 153 a 165 (valor do título): '00000001520X7' não é um valor inteiro válido"},
        {"341: an impossible credit date", com(retorno341(), 2, 296, "310226"),
         "Linha 2, posições 296 a 301 (data do crédito): '310226' não é uma data válida"},
        {"341: a half-blank credit date", com(retorno341(), 2, 296, "12  26"),
         "Linha 2, posições 296 a 301 (data do crédito): '  ' não é um valor inteiro válido"},
        {"341: records after the trailer", retorno341() << detalhe341("06", "1", "0000000000100", "01", "120426"),
         "Linha 7: registro depois do trailer (linha 6)"},
        // CNAB 240 of bank 104
        {"240: blank credit date", com(retorno240(), 4, 146, "        "), {}},
        {"240: no file trailer", sem(retorno240(), 11),
         "Linha 10: o arquivo termina sem o registro trailer de arquivo (\"9\" na posição 8): " + incompleto},
        {"240: neither trailer", sem(sem(retorno240(), 11), 10),
         "Linha 9: o arquivo termina sem o registro trailer de arquivo (\"9\" na posição 8): " + incompleto},
        {"240: no lote trailer", sem(retorno240(), 10),
         "Linha 9: o arquivo termina sem o registro trailer de lote (\"5\" na posição 8): " + incompleto},
        {"240: a segment U cut to 200", cortada(retorno240(), 4, 200),
         "Linha 4: tamanho de registro diferente de 240 bytes. Tamanho = 200 bytes"},
        {"240: a segment T of 241", com(retorno240(), 3, 241, "0"),
         "Linha 3: tamanho de registro diferente de 240 bytes. Tamanho = 241 bytes"},
        {"240: a due date with a letter", com(retorno240(), 6, 74, "1004202X"),
         "Linha 6, posições 74 a 81 (vencimento): '202X' não é um valor inteiro válido"},
        // CNAB 400 of bank 104
        {"104/400: blank credit date", com(retorno104(), 2, 294, "      "), {}},
        {"104/400: no trailer", sem(retorno104(), 4),
         "Linha 3: o arquivo termina sem o registro trailer (\"9\" na posição 1): " + incompleto},
        {"104/400: a detail of 399", cortada(retorno104(), 2, 399),
         "Linha 2: tamanho de registro diferente de 400 bytes. Tamanho = 399 bytes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        grava(QStringLiteral("caso.ret"), c.linhas);
        // An empty message stands for a file that has to be read. Two titles is the least these
        // files hold: four for bank 341, three for the CNAB 240 file and two for the CNAB 400 file
        // of bank 104.
        if (c.mensagem.isEmpty()) {
            ASSERT_TRUE(cob.LerRetorno());
            EXPECT_GE(cob.Titulos.Count(), 2);
            EXPECT_EQ(cob.Titulos[0].DataCredito, core::TDateTime());
            continue;
        }
        EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }), c.mensagem);
        // An error on a late line must not leave the titles read before it, nor those of an
        // earlier case, since cob is shared by the whole table: a refused file gives no titles.
        EXPECT_EQ(cob.Titulos.Count(), 0);
    }
}

} // namespace

namespace {

QStringList amostra(const char* nome)
{
    return LinhasDoArquivo(conteudo(QDir(QStringLiteral(NORIX_TESTS_DIR)).filePath(QStringLiteral("fuzz/retorno_cnab/corpus/") + QLatin1String(nome))));
}

// The banks' samples of the fuzz corpus with records lost, doubled or moved on the way, as the
// damaged copies in the corpus hold them: each is refused whole, naming the line, whether read
// from the file or from its lines; the samples themselves give every title.
TEST_F(CnabTest, SamplesThatLostOrGainedRecordsAreRefusedNamingTheLine)
{
    // The table below relies on how these samples are laid out. The first has four lines: header,
    // two details and trailer. The second has nine: header, lote header, T, U, Y, T, U, lote
    // trailer counting 7 and file trailer counting 9.
    const QStringList s400 = amostra("retorno_341_400.ret"), s240 = amostra("retorno_104_240.ret");
    // The samples have to be read whole first; otherwise the refusals below might come from the
    // samples and not from the damage done to them.
    for (const auto& [linhas, titulos] : {std::pair{s400, 2}, std::pair{s240, 2}}) {
        grava(QStringLiteral("amostra.ret"), linhas);
        ASSERT_TRUE(cob.LerRetorno());
        EXPECT_EQ(cob.Titulos.Count(), titulos);
    }
    const auto sem = [](QStringList l, std::initializer_list<int> linhas) {
        for (auto n = std::rbegin(linhas); n != std::rend(linhas); ++n)
            l.removeAt(*n - 1);
        return l;
    };
    const auto repete = [](QStringList l, int de, int quantas) {
        // The copies go right after the block. With de 3 and quantas 2, the T at index 2 is
        // inserted at 4 and the U at index 3 at 5, giving T U T U. The lines copied stand before
        // the insertion point, so their indexes don't shift.
        for (int i = 0; i < quantas; ++i)
            l.insert(de - 1 + quantas + i, l[de - 1 + i]);
        return l;
    };
    const auto move = [](QStringList l, int de, int para) {
        l.move(de - 1, para - 1);
        return l;
    };
    const auto emendada = [](QStringList l, int linha) {   // its line break lost
        // takeAt counts from 0, so linha there is the line after the 1-based linha. It is taken
        // out before being joined on: the right side of an assignment is evaluated first since
        // C++17.
        l[linha - 1] += l.takeAt(linha);
        return l;
    };
    const auto com = [](QStringList l, int linha, int posicao, const QString& texto) {
        l[linha - 1].replace(posicao - 1, texto.size(), texto);
        return l;
    };
    const struct {
        const char* what;
        QStringList linhas;
        QString mensagem;
    } casos[] = {
        {"400: a detail dropped", sem(s400, {2}), "Linha 3: o trailer conta 4 registros, o arquivo tem 3"},
        {"400: a detail doubled", repete(s400, 2, 1), "Linha 5: o trailer conta 4 registros, o arquivo tem 5"},
        {"400: the trailer moved up", move(s400, 4, 3), "Linha 4: registro depois do trailer (linha 3)"},
        {"400: a trailer without its count", com(s400, 4, 395, "      "),
         "Linha 4, posições 395 a 400 (número do registro): '      ' não é um valor inteiro válido"},
        {"400: two details on one line", emendada(s400, 2), "Linha 2: registro com mais de 400 bytes"},
        {"400: the whole file on one line", QStringList{s400.join(QString())}, "Linha 1: registro com mais de 400 bytes"},
        {"240: a T and its U dropped", sem(s240, {3, 4}), "Linha 6: o trailer de lote conta 7 registros, o lote tem 5"},
        {"240: the segment Y dropped", sem(s240, {5}), "Linha 7: o trailer de lote conta 7 registros, o lote tem 6"},
        {"240: a U dropped", sem(s240, {4}), "Linha 3: segmento T sem o segmento U que o segue"},
        {"240: the last U dropped", sem(s240, {7}), "Linha 6: segmento T sem o segmento U que o segue"},
        {"240: a T dropped", sem(s240, {3}), "Linha 3: segmento U sem o segmento T que o precede"},
        {"240: a T and its U doubled", repete(s240, 3, 2), "Linha 10: o trailer de lote conta 7 registros, o lote tem 9"},
        {"240: the lote trailer moved up", move(s240, 8, 5), "Linha 5: registro trailer de lote antes do fim do arquivo"},
        {"240: a file trailer in the middle", s240.mid(0, 4) + QStringList{s240.last()} + s240.mid(4),
         "Linha 5: registro trailer de arquivo antes do fim do arquivo"},
        {"240: the trailers swapped", move(s240, 9, 8),
         "Linha 9: o arquivo termina sem o registro trailer de arquivo (\"9\" na posição 8): o arquivo está incompleto"},
        {"240: the file trailer counting one more", com(s240, 9, 24, "000010"), "Linha 9: o trailer conta 10 registros, o arquivo tem 9"},
        {"240: the file trailer counting two lotes", com(s240, 9, 18, "000002"), "Linha 9: o trailer conta 2 lotes, o arquivo tem 1"},
        {"240: a lote trailer without its count", com(s240, 8, 18, "      "),
         "Linha 8, posições 18 a 23 (quantidade de registros do lote): '      ' não é um valor inteiro válido"},
        {"240: a U run into the segment Y", emendada(s240, 4), "Linha 4: registro com mais de 400 bytes"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.what);
        grava(QStringLiteral("caso.ret"), c.linhas);
        // Reading from the file goes through the line reader, and the second call below takes the
        // list directly; both have to give the same message. The first refusal also has to clear
        // the two titles left from the good sample.
        EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(); }), c.mensagem);
        EXPECT_EQ(cob.Titulos.Count(), 0);
        EXPECT_EQ(mensagemDe([&] { cob.LerRetorno(c.linhas); }), c.mensagem);
    }
}

} // namespace
