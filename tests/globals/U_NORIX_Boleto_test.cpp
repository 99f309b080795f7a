// U_NORIX: boleto homologation checks against the embedded database, through the scripted user,
// and the text scrambler.
#include "tests/globals/U_NORIX_fixture.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <set>

using namespace U_NORIX;
using unorixtest::mensagemDe;

namespace {

const QString Caption = ".:: Advertência ::.";
const QString Transmissao = "ATENÇÃO: o boleto só poderá ser impresso após a transmissão da nota !";

// Builds the whole refusal text for an exact comparison. The species is passed already
// zero-filled, as "00012" for 12, and the two blanks after it belong to the message.
QString naoHomologada(const QString& conta, const QString& especie)
{
    return "ATENÇÃO: Não está homologada a impressão de boleto para a conta " + conta + ", espécie de cobrança "
           + especie + "  e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!";
}

// Prepares two accounts, of which only the first, 1234-5, is homologated for species 12; the
// second, 999-0, serves the refusals. Bank 1 points to the first account, so a title without an
// account of its own is accepted. The helpers add titles and invoices on top of this.
class Boleto : public unorixtest::NorixTest {
protected:
    void SetUp() override
    {
        NorixTest::SetUp();
        exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO) VALUES (1, '1234', '5')");
        exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO) VALUES (2, '999', '0')");
        exec("INSERT INTO NORIX_FIN.BANCO (CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE) VALUES (1, 1)");
        exec("INSERT INTO NORIX_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE) VALUES (12, 1)");
    }

    // A title of species 12 at bank 1; its own and correspondent accounts when given.
    void titulo(int id, QVariant conta = {}, QVariant correspondente = {}, QVariant nota = {})
    {
        // Arguments left out are stored as null, and a title with a null account falls back on the
        // one of its bank.
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
             "SEQUENCIAL_CONTA_CORRENTE, SEQ_CONTA_CORRESPONDENTE) VALUES (:1, 12, 1, :2, :3)",
             {id, conta, correspondente});
        // The link to an invoice is written only when one is given; without it the title has no
        // transmission to wait for.
        if (nota.isValid())
            exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
                 "VALUES (:1, :2)", {id, nota});
    }

    // An outgoing invoice with its electronic invoice.
    void nota(int sequencial, const QString& situacao, int formaEmissao)
    {
        // The electronic invoice gets ten times the number, 400 for 40, so the two keys differ and
        // a join on the wrong one finds nothing.
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL) VALUES (:1, :2)",
             {sequencial, sequencial * 10});
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO) VALUES (:1, :2, :3)",
             {sequencial * 10, situacao, formaEmissao});
    }
};

TEST_F(Boleto, HomologatedPairsOfSpeciesAndAccount)
{
    EXPECT_TRUE(BoletoHomologado("1234-5", true, 12, 1));
    EXPECT_FALSE(BoletoHomologado("999-0", false, 12, 2));   // no message asked for
    user.expectMessage(naoHomologada("999-0", "00012")).withCaption(Caption).withType(ui::mtWarning);
    EXPECT_FALSE(BoletoHomologado("999-0", true, 12, 2));
}

TEST_F(Boleto, WhetherATitlesBoletoMayBePrinted)
{
    titulo(1);                          // the bank's account, no invoice
    // Its own account is the homologated one, so the refusal expected below shows that the
    // correspondent account takes precedence.
    titulo(2, 1, 2);                    // the correspondent account, not homologated
    // The bank's account would be accepted; the refusal shows that the title's own account comes
    // before it.
    titulo(3, 2);                       // its own account, not homologated
    titulo(4, QVariant(), QVariant(), 40);
    nota(40, "P", 1);                   // normal emission, not transmitted
    titulo(5, QVariant(), QVariant(), 50);
    nota(50, "P", 2);                   // contingency
    titulo(6, QVariant(), QVariant(), 60);
    nota(60, "A", 1);                   // authorised

    EXPECT_TRUE(PodeImprimirBoleto(1));
    user.expectMessage(naoHomologada("999-0", "00012")).withCaption(Caption);
    EXPECT_FALSE(PodeImprimirBoleto(2));
    user.expectMessage(naoHomologada("999-0", "00012"));
    EXPECT_FALSE(PodeImprimirBoleto(3));
    user.expectMessage(Transmissao).withCaption(Caption).withType(ui::mtWarning);
    EXPECT_FALSE(PodeImprimirBoleto(4));
    // Differs from title 4 only in the form of emission: contingency may be printed before
    // transmission. Title 6 differs from it only in the situation.
    EXPECT_TRUE(PodeImprimirBoleto(5));
    EXPECT_TRUE(PodeImprimirBoleto(6));
    EXPECT_FALSE(PodeImprimirBoleto(99));   // no title: no message
    // Titles 2, 3 and 4 gave one message each; the unknown title was refused silently.
    EXPECT_EQ(user.history().size(), 3u);
}

TEST_F(Boleto, AnInvoicesBoletosOneGroupPerSpeciesAndAccount)
{
    // Titles 1 and 2 reach the same account by different ways, through the bank and directly, and
    // so form one group. Titles 3 and 4 form the other.
    titulo(1, QVariant(), QVariant(), 70);
    titulo(2, 1, QVariant(), 70);
    titulo(3, 2, QVariant(), 70);       // a second account, refused
    titulo(4, 2, QVariant(), 70);       // same group as 3: asked once
    titulo(5, QVariant(), QVariant(), 80);

    user.expectMessage(naoHomologada("999-0", "00012"));
    // One refused group is enough to refuse the whole invoice, even though the other is
    // homologated.
    EXPECT_FALSE(PodeImprimirBoletosNota(70));
    EXPECT_EQ(user.history().size(), 1u);
    EXPECT_TRUE(PodeImprimirBoletosNota(80));
    // With no titles there is nothing to refuse, so the answer is true, unlike the false for a
    // single title that does not exist.
    EXPECT_TRUE(PodeImprimirBoletosNota(90));   // no titles
}

// Sets the key in the environment before each test and removes it afterwards. It needs no
// database, and a test may replace the key for itself because the next set-up writes it again.
class Codifica : public ::testing::Test {
protected:
    void SetUp() override { qputenv("NORIX_CHAVE_CODIFICACAO", "k3Y!teste-de-chave_com-47_caracteres#ASCII+ok.."); }
    void TearDown() override { qunsetenv("NORIX_CHAVE_CODIFICACAO"); }
};

TEST_F(Codifica, ScrambleAndUnscrambleRoundTrips)
{
    QString todos;
    // The characters run from 1 to 254 because the sums are taken modulo 255, where 0 and 255
    // leave the same remainder and could not be told apart on the way back.
    for (char16_t c = 1; c < 255; ++c)
        todos += QChar(c);
    const QStringList textos = {"", "a", "Senha123!", "Ação é ótima", todos};
    for (const QString& prefixo : {QString(), QStringLiteral("BB001")}) {
        for (const QString& texto : textos) {
            const QString codificado = CodificaTexto("E", texto, prefixo);
            // Two hexadecimal digits for the start value and two for each character: "a" gives 2 +
            // 2 = 4.
            EXPECT_EQ(codificado.size(), 2 + 2 * texto.size());
            EXPECT_TRUE(QRegularExpression("^[0-9A-F]*$").match(codificado).hasMatch()) << codificado.toStdString();
            // An empty text encodes to the start value alone, which decoding refuses, so there is
            // no way back to check.
            if (!texto.isEmpty()) {
                EXPECT_EQ(CodificaTexto("D", codificado, prefixo), texto) << texto.toStdString();
            }
        }
    }
    std::set<QString> saidas;
    for (int i = 0; i < 20; ++i)
        saidas.insert(CodificaTexto("E", "mesmo texto", ""));
    EXPECT_GT(saidas.size(), 1u);   // a random start value each time
    // The prefix is part of the key, so a text written under one does not come back under another.
    EXPECT_NE(CodificaTexto("D", CodificaTexto("E", "abc", "X"), "Y"), "abc");
}

TEST_F(Codifica, KnownVectorsModesAndBadInput)
{
    // A key of one character keeps the sums short enough to follow by hand. Decoding runs them
    // backwards: 0x1A xor 'K' is 81, and 81 - 16 = 65, 'A'. The encoded byte 0x1A is then the
    // start for the next character. In the F079 case 50 - 240 is negative, so 255 is added to
    // reach 65.
    qputenv("NORIX_CHAVE_CODIFICACAO", "K");
    // Start 0x10, 'A': ((16 + 65) mod 255) xor 'K' = 0x1A; 'B': ((26 + 66) mod 255) xor 'K' = 0x17.
    EXPECT_EQ(CodificaTexto("D", "101A17", ""), "AB");
    EXPECT_EQ(CodificaTexto("D", "101a17", ""), "AB");
    // Past 255: start 0xF0, 'A': (305 mod 255) xor 'K' = 0x79.
    EXPECT_EQ(CodificaTexto("D", "F079", ""), "A");
    // The prefix comes first in the key: "K" then "Z" (0x5C xor 'Z' = 0x06).
    qputenv("NORIX_CHAVE_CODIFICACAO", "Z");
    EXPECT_EQ(CodificaTexto("D", "101A06", "K"), "AB");

    // The mode is case-sensitive. Anything but "E" or "D" gives an empty text and no error, even
    // when the input could be decoded.
    EXPECT_EQ(CodificaTexto("e", "abc", ""), "");
    EXPECT_EQ(CodificaTexto("d", "101A06", "K"), "");
    EXPECT_EQ(CodificaTexto("", "abc", ""), "");
    // The first two lack a complete start value, "10" has one but no character after it, and the
    // last two contain letters that are no hexadecimal digits.
    for (const QString& ruim : {QString(), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10ZZ"),
                                QStringLiteral("G0AA")})
        EXPECT_THROW(CodificaTexto("D", ruim, ""), core::EConvertError) << ruim.toStdString();
}

TEST_F(Codifica, TheKeyIsAnInstallationSetting)
{
    qunsetenv("NORIX_CHAVE_CODIFICACAO");
    QTemporaryDir semConfiguracao;
    const QByteArray anterior = qgetenv("XDG_CONFIG_HOME");
    // Points the user's configuration to an empty folder; otherwise a key set on the machine
    // running the test could be found there and no error would come.
    qputenv("XDG_CONFIG_HOME", semConfiguracao.path().toLocal8Bit());
    EXPECT_THAT(mensagemDe([] { CodificaTexto("E", "abc", ""); }).toStdString(),
                testing::HasSubstr("NORIX_CHAVE_CODIFICACAO"));
    EXPECT_EQ(CodificaTexto("X", "abc", ""), "");   // an unknown mode needs no key
    // An empty earlier value is taken as not set, so the variable is removed and not left behind
    // as an empty one.
    anterior.isEmpty() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", anterior);
}

} // namespace
