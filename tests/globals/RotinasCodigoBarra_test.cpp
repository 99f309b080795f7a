// The boleto and collection codes: conversions both ways and the check digits on published and
// independently computed codes of several banks and segments, and the cut of a code by a bank's
// field layout.
#include "globals/RotinasCodigoBarra.h"

#include <gtest/gtest.h>

namespace codigos {
namespace {

using namespace Rotinas;

// One boleto in both forms. The 44-digit code holds bank and currency (1-4), general digit (5),
// due factor (6-9), amount (10-19) and free field (20-44). The 47-digit line moves the free field
// forward, cut 5+10+10 with a check digit closing each field, then puts the general digit at 33,
// and the factor and amount last. In the first row 0019 + 05009 gets digit 5, and the line ends in
// 3, 3737, 0000000100.
struct CasoBoleto {
    const char* codigo;
    const char* linha;
};
// A published Banco do Brasil boleto, then codes of banks 001, 237, 341, 033 and 756 whose digits
// were computed apart from this code, by the published rules.
const CasoBoleto kBoletos[] = {
    {"00193373700000001000500940144816060680935031", "00190500954014481606906809350314337370000000100"},
    {"00191900000001234568528848362217338882730161", "00198528884836221733288827301610190000000123456"},
    {"23798700000000123452722084551344094256236940", "23792722028455134409042562369407870000000012345"},
    {"34192100000009999995149497113257856105665096", "34195149429711325785761056650965210000000999999"},
    {"03396876500000000507694253793923224969886960", "03397694245379392322749698869606687650000000050"},
    {"75699123400001000007840100055197871791723193", "75697840150005519787517917231932912340000100000"},
};

// Positions count from 1, as in the bank layouts, and must lie inside the text. The text comes by
// value, so the caller's copy stays whole, and c may be a non-digit to spoil the input.
QString TrocaDigito(QString texto, int posicao, QChar c)
{
    texto[posicao - 1] = c;
    return texto;
}

TEST(CodigoBarraBoleto, BothConversionsAndTheChecksAgreeOnEveryBoleto)
{
    for (const CasoBoleto& b : kBoletos) {
        // EXPECT checks go on after a failure, so the trace tells which code of the table failed.
        SCOPED_TRACE(b.codigo);
        EXPECT_EQ(LinhaDigitavelParaCodigoBarra(b.linha), b.codigo);
        EXPECT_EQ(CodigoBarraParaLinhaDigitavel(b.codigo), b.linha);
        EXPECT_TRUE(CodigoBarraBoletoConfere(b.codigo));
        EXPECT_TRUE(LinhaDigitavelConfere(b.linha));
    }
}

TEST(CodigoBarraBoleto, AWrongDigitAnywhereOrAWrongLengthIsRefused)
{
    const QString linha = kBoletos[2].linha;
    const QString codigo = kBoletos[2].codigo;
    // Each field digit, the general digit (position 33, which the field checks never read) and a
    // digit of the amount, which only the general digit guards.
    for (int posicao : {10, 21, 32, 33, 40}) {
        // Adds one and wraps 9 to 0, so the new digit differs from the old whatever the row holds:
        // position 33 goes from 8 to 9.
        const QChar outro = linha.at(posicao - 1) == u'9' ? u'0' : QChar(linha.at(posicao - 1).unicode() + 1);
        EXPECT_FALSE(LinhaDigitavelConfere(TrocaDigito(linha, posicao, outro))) << posicao;
    }
    EXPECT_FALSE(CodigoBarraBoletoConfere(TrocaDigito(codigo, 5, u'0')));
    // One digit short, one too many, a letter inside the first field, and no text: the check says
    // false and the conversion gives an empty text instead of raising.
    for (const QString& errado : {linha.left(46), linha + u'0', TrocaDigito(linha, 7, u'x'), QString()}) {
        EXPECT_FALSE(LinhaDigitavelConfere(errado)) << errado.toStdString();
        EXPECT_TRUE(LinhaDigitavelParaCodigoBarra(errado).isEmpty());
    }
    for (const QString& errado : {codigo.left(43), codigo + u'1', TrocaDigito(codigo, 20, u' ')}) {
        EXPECT_FALSE(CodigoBarraBoletoConfere(errado)) << errado.toStdString();
        EXPECT_TRUE(CodigoBarraParaLinhaDigitavel(errado).isEmpty());
    }
}

// A collection document: 44 digits as a barcode, 48 as a typed line. The third digit of the code
// chooses modulo; valor is in currency units, and vencimento is text as year, month, day.
struct CasoArrecadacao {
    const char* codigo;
    const char* linha;
    int modulo;
    double valor;
    const char* vencimento;
};
// Collection documents of segments 2, 6, 1 and 5 with value identifiers 6, 7 (modulo 10), 8 and 9
// (modulo 11); segment 6 carries its date four positions later.
const CasoArrecadacao kArrecadacoes[] = {
    {"82650000001599000012027113035068604905661375", "826500000011599000012022711303506861049056613752", 10, 159.90, "20271130"},
    {"86890000025007500010001202712311013239123453", "868900000252007500010002120271231107132391234530", 11, 2500.75, "20271231"},
    {"81770000000432100012027113029601991680492121", "817700000000432100012025711302960192916804921218", 10, 43.21, "20271130"},
    {"86600000009870000010001202712311688795764473", "866000000095870000010005120271231165887957644735", 10, 987.00, "20271231"},
    {"85910000012000000012027113020763941302615605", "859100000127000000012025711302076395413026156056", 11, 1200.00, "20271130"},
};

TEST(CodigoBarraArrecadacao, BlocksDigitsAmountAndDateOfEverySegment)
{
    for (const CasoArrecadacao& a : kArrecadacoes) {
        SCOPED_TRACE(a.codigo);
        EXPECT_EQ(ModuloArrecadacao(a.codigo), a.modulo);
        EXPECT_TRUE(CodigoBarraArrecadacaoConfere(a.codigo));
        EXPECT_EQ(CodigoBarraArrecadacaoParaLinhaDigitavel(a.codigo), a.linha);
        EXPECT_EQ(LinhaDigitavelArrecadacaoParaCodigoBarra(a.linha), a.codigo);
        EXPECT_TRUE(LinhaDigitavelArrecadacaoConfere(a.linha));
        // The line is four blocks of 11 code digits plus a check digit, so block 0 is positions
        // 1-12 and block 3 is 37-48. In the first row 82650000001 carries digit 1.
        for (int bloco = 0; bloco < 4; ++bloco)
            EXPECT_TRUE(BlocoArrecadacaoConfere(QString(a.linha).mid(bloco * 12, 12), a.modulo)) << bloco;
        // The amount is digits 5-15, in cents: 00000015990 reads as 159.90.
        EXPECT_DOUBLE_EQ(ValorArrecadacao(a.codigo), a.valor);
        // The date starts at position 20, or at 24 for segment 6, as in the second row.
        EXPECT_EQ(VencimentoArrecadacao(a.codigo), a.vencimento);
    }
}

TEST(CodigoBarraArrecadacao, AWrongDigitOrLengthIsRefusedAndTheOtherModulusFails)
{
    const QString codigo = kArrecadacoes[0].codigo;
    const QString linha = kArrecadacoes[0].linha;
    EXPECT_FALSE(CodigoBarraArrecadacaoConfere(TrocaDigito(codigo, 4, u'0')));
    // Position 30 lies past the amount and the date. The choice between 1 and 2 makes sure that
    // the digit changes; here 0 becomes 1.
    EXPECT_FALSE(CodigoBarraArrecadacaoConfere(TrocaDigito(codigo, 30, codigo.at(29) == u'1' ? u'2' : u'1')));
    // The first block checked with the modulus its identifier does not choose.
    EXPECT_FALSE(BlocoArrecadacaoConfere(linha.left(12), 11));
    // Without its check digit a block is refused even under its own modulus.
    EXPECT_FALSE(BlocoArrecadacaoConfere(linha.left(11), 10));
    // A block digit wrong, and a line whose blocks are right but whose general digit is not.
    EXPECT_FALSE(LinhaDigitavelArrecadacaoConfere(TrocaDigito(linha, 24, linha.at(23) == u'9' ? u'0' : u'9')));
    // Changing position 4 in the typed line would also upset the first block's digit. Converting a
    // changed barcode gives blocks that agree with it, which leaves the general digit as the
    // reason to refuse.
    const QString outroGeral = CodigoBarraArrecadacaoParaLinhaDigitavel(TrocaDigito(codigo, 4, u'0'));
    EXPECT_FALSE(LinhaDigitavelArrecadacaoConfere(outroGeral));
    for (const QString& errado : {linha.left(47), linha + u'0', TrocaDigito(linha, 3, u'a')})
        EXPECT_TRUE(LinhaDigitavelArrecadacaoParaCodigoBarra(errado).isEmpty()) << errado.toStdString();
    EXPECT_TRUE(CodigoBarraArrecadacaoParaLinhaDigitavel(codigo.left(43)).isEmpty());
    // Position 6 is inside the amount, and an amount that cannot be read gives 0, so callers
    // cannot tell it from a document with no value.
    EXPECT_EQ(ValorArrecadacao(TrocaDigito(codigo, 6, u'x')), 0);
}

// Each entry is a column name, a start counted from 1 and a length. The six columns follow one
// another without gaps and end at 20 + 25 - 1 = 44.
const QList<TSegmentoLayout> kLayoutBarra = {
    {"CODIGO_BANCO", 1, 3}, {"MOEDA", 4, 1}, {"DIGITO_CODIGO_BARRA", 5, 1},
    {"FATOR_VENCIMENTO", 6, 4}, {"VALOR_DOCUMENTO", 10, 10}, {"CAMPO_LIVRE", 20, 25},
};

// Keeps name and value in the order of the division, so one comparison checks the content and the
// order of the columns.
QList<std::pair<QString, QString>> CamposDe(const TDivisaoCodigo& d)
{
    QList<std::pair<QString, QString>> out;
    for (const TCampoCodigo& c : d.Campos)
        out.append({c.NomeCampo, c.Valor});
    return out;
}

TEST(DivisaoCodigo, ABarcodeIsCutIntoTheLayoutsColumns)
{
    const QString livre = "1234567890123456789012345";
    const TDivisaoCodigo d = DivideCodigoPorLayout("23791" "7000" "0000012345" + livre, kLayoutBarra);
    EXPECT_TRUE(d.Cabe);
    EXPECT_EQ(d.PosicaoMaxima, 44);
    // The amount column alone is reformatted, from 0000012345 cents to 123,45; the others keep
    // their digits as cut.
    EXPECT_EQ(CamposDe(d), (QList<std::pair<QString, QString>>{{"CODIGO_BANCO", "237"}, {"MOEDA", "9"},
                                                             {"DIGITO_CODIGO_BARRA", "1"}, {"FATOR_VENCIMENTO", "7000"},
                                                             {"VALOR_DOCUMENTO", "123,45"}, {"CAMPO_LIVRE", livre}}));
}

TEST(DivisaoCodigo, AShortCodeOrAnUnreadableAmountCutsNothingAndRepeatedColumnsJoin)
{
    const QString codigo = QString("23791" "7000" "0000012345") + QString(25, u'7');
    // One character short drops even the columns that would fit, while PosicaoMaxima still reports
    // the length the layout needs.
    const TDivisaoCodigo curto = DivideCodigoPorLayout(codigo.left(43), kLayoutBarra);
    EXPECT_FALSE(curto.Cabe);
    EXPECT_EQ(curto.PosicaoMaxima, 44);
    EXPECT_TRUE(curto.Campos.isEmpty());
    // The length is right here, but position 12 falls in the amount (10-19), and one bad amount
    // empties the whole division.
    const TDivisaoCodigo valorRuim = DivideCodigoPorLayout(TrocaDigito(codigo, 12, u'x'), kLayoutBarra);
    EXPECT_FALSE(valorRuim.Cabe);
    EXPECT_TRUE(valorRuim.Campos.isEmpty());
    const TDivisaoCodigo juntos = DivideCodigoPorLayout(
        "0123456789012345678901234567890123", {{"NOSSO_NUMERO", 20, 11}, {"CODIGO_BANCO", 1, 3}, {"NOSSO_NUMERO", 32, 2}});
    // Positions 20-30 give 90123456789 and 32-33 give 12. The second piece is appended to the
    // first, and the column keeps the place where it first appeared, ahead of CODIGO_BANCO.
    EXPECT_EQ(CamposDe(juntos), (QList<std::pair<QString, QString>>{{"NOSSO_NUMERO", "9012345678912"},
                                                                  {"CODIGO_BANCO", "012"}}));
    EXPECT_TRUE(DivideCodigoPorLayout(codigo, {}).Campos.isEmpty());
}

} // namespace
} // namespace codigos
