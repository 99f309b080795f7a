/*
 * Converts payment codes between barcode and typed line, confirms their check digits and cuts a
 * code into record columns. The conversions and checks test length and digits before computing
 * anything, because the boleto validators of RotinasDigitos raise on a non-digit and
 * DigitoVerificador skips it. Both boleto formatters share EscreveDigitosLinha, and both
 * typed-line checks end by rebuilding the barcode, where the general digit is verified. No state
 * is kept between calls.
 */
#include "globals/RotinasCodigoBarra.h"

#include "globals/RotinasDigitos.h"
#include "core/TDateTime.h"

#include <algorithm>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Rotinas {

namespace {

QChar Digito(int d) { return QChar(u'0' + d); }

} // namespace

bool SoDigitos(QStringView texto)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(texto.data());
    const char16_t* const fim = p + texto.size();
#if defined(__SSE2__)
    // Eight characters at a time: less '0', anything but a digit stays above 9 unsigned.
    const __m128i zero = _mm_set1_epi16(u'0'), nove = _mm_set1_epi16(9);
    // The load needs no alignment, and the bound of eight remaining characters keeps it inside the
    // text.
    for (; fim - p >= 8; p += 8) {
        const __m128i v = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
        // Subtracting 9 with saturation leaves zero only where the value was 0 to 9, so 0xFFFF
        // means all eight lanes passed. For '/', just below '0', the earlier subtraction wraps to
        // 65535, which leaves 65526 and fails.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, nove), _mm_setzero_si128())) != 0xFFFF)
            return false;
    }
#endif
    // Handles the last seven characters at most, or the whole text without SSE2. An empty text
    // passes, so callers that need a code test its size too.
    return std::all_of(p, fim, [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

QString LinhaDigitavelParaCodigoBarra(const QString& linha)
{
    if (linha.size() != 47 || !SoDigitos(linha))
        return {};
    // The pieces add up to 4 + 1 + 14 + 5 + 10 + 10 = 44. Indexes 9, 20 and 31 hold the field
    // digits and are dropped without being checked here.
    QString codigo;
    codigo.reserve(44);
    codigo += QStringView(linha).mid(0, 4);
    codigo += linha.at(32);
    codigo += QStringView(linha).mid(33, 14);
    codigo += QStringView(linha).mid(4, 5);
    codigo += QStringView(linha).mid(10, 10);
    codigo += QStringView(linha).mid(21, 10);
    return codigo;
}

namespace {

// N characters, N being known: copied in a few moves rather than by a call.
template <int N>
[[gnu::always_inline]] inline void Copia(char16_t* destino, const char16_t* origem)
{
    std::memcpy(destino, origem, N * sizeof(char16_t));
}

// The 47 digits of the boleto's typed line of the 44-digit barcode at `code`, in one pass: three
// fields of the code, each with its modulo-10 digit, the code's own digit, its factor and its amount.
void EscreveDigitosLinha(const char16_t* code, char16_t* d)
{
    Copia<4>(d, code);
    Copia<5>(d + 4, code + 19);
    // Each field digit is computed from the output buffer, so its field must already be copied
    // there. The first field has nine digits, four of them from the start of the code, and the
    // other two have ten.
    d[9] = DigitoModulo10De<9>(d);
    Copia<10>(d + 10, code + 24);
    d[20] = DigitoModulo10De<10>(d + 10);
    Copia<10>(d + 21, code + 34);
    d[31] = DigitoModulo10De<10>(d + 21);
    d[32] = code[4];
    Copia<14>(d + 33, code + 5);
}

} // namespace

bool EscreveLinhaDigitavelImpressa(QStringView codigo, char16_t* l)
{
    if (codigo.size() != 44 || !SoDigitos(codigo))
        return false;
    // The packed line is built first, so the printed form only has to spread it out around its
    // separators.
    char16_t d[47];
    EscreveDigitosLinha(reinterpret_cast<const char16_t*>(codigo.data()), d);
    // "AAAAA.AAAAa BBBBB.BBBBBb CCCCC.CCCCCc K FFFFVVVVVVVVVV"
    Copia<5>(l, d);
    l[5] = u'.';
    Copia<5>(l + 6, d + 5);
    l[11] = u' ';
    Copia<5>(l + 12, d + 10);
    l[17] = u'.';
    // Six characters, because the second half of this field carries its check digit, d[20], as its
    // last one; the third field does the same with d[31].
    Copia<6>(l + 18, d + 15);
    l[24] = u' ';
    Copia<5>(l + 25, d + 21);
    l[30] = u'.';
    Copia<6>(l + 31, d + 26);
    l[37] = u' ';
    l[38] = d[32];
    l[39] = u' ';
    Copia<14>(l + 40, d + 33);
    return true;
}

QString CodigoBarraParaLinhaDigitavel(const QString& codigo)
{
    if (codigo.size() != 44 || !SoDigitos(codigo))
        return {};
    char16_t d[47];
    EscreveDigitosLinha(reinterpret_cast<const char16_t*>(codigo.constData()), d);
    // The length is passed because the buffer has no terminator.
    return QString(reinterpret_cast<const QChar*>(d), 47);
}

QString LinhaDigitavelImpressa(const QString& codigo)
{
    // Left uninitialized because the writer either fills all 54 characters or returns false, and
    // then this text is discarded.
    QString linha(54, Qt::Uninitialized);
    if (!EscreveLinhaDigitavelImpressa(codigo, reinterpret_cast<char16_t*>(linha.data())))
        return {};
    return linha;
}

bool CodigoBarraBoletoConfere(const QString& codigo)
{
    // The order matters: ValidaCodigoBarrasBoleto raises on a non-digit, so SoDigitos has to stop
    // such a code first.
    return codigo.size() == 44 && SoDigitos(codigo) && ValidaCodigoBarrasBoleto(codigo);
}

bool LinhaDigitavelConfere(const QString& linha)
{
    if (linha.size() != 47 || !SoDigitos(linha) || !ValidaLinhaDigitavel(linha))
        return false;
    return ValidaCodigoBarrasBoleto(LinhaDigitavelParaCodigoBarra(linha));
}

int ModuloArrecadacao(const QString& codigo)
{
    // The third character falls in the first block in both forms, so a barcode and its typed line
    // give the same modulus. A shorter text falls back to 11.
    const QChar identificador = codigo.size() >= 3 ? codigo.at(2) : QChar();
    return identificador == u'6' || identificador == u'7' ? 10 : 11;
}

bool CodigoBarraArrecadacaoConfere(const QString& codigo)
{
    if (codigo.size() != 44 || !SoDigitos(codigo))
        return false;
    // The general digit sits at index 3 and is taken out before the sum, which therefore runs over
    // the other 43 digits.
    const QString semDigito = codigo.left(3) + codigo.mid(4);
    return DigitoVerificador(semDigito, ModuloArrecadacao(codigo)) == codigo.at(3).unicode() - u'0';
}

QString CodigoBarraArrecadacaoParaLinhaDigitavel(const QString& codigo)
{
    if (codigo.size() != 44 || !SoDigitos(codigo))
        return {};
    const int modulo = ModuloArrecadacao(codigo);
    QString linha;
    linha.reserve(48);
    for (int bloco = 0; bloco < 4; ++bloco) {
        // Block 2, for example, is read from index 22 of the code and lands at index 24 of the
        // line, after two check digits. A block "00000000001" gets 8 under modulo 10 and 9 under
        // modulo 11.
        const QString parte = codigo.mid(bloco * 11, 11);
        linha += parte;
        linha += Digito(DigitoVerificador(parte, modulo));
    }
    return linha;
}

QString LinhaDigitavelArrecadacaoParaCodigoBarra(const QString& linha)
{
    if (linha.size() != 48 || !SoDigitos(linha))
        return {};
    QString codigo;
    codigo.reserve(44);
    for (int bloco = 0; bloco < 4; ++bloco)
        codigo += QStringView(linha).mid(bloco * 12, 11);
    return codigo;
}

bool BlocoArrecadacaoConfere(const QString& bloco, int modulo)
{
    return bloco.size() == 12 && SoDigitos(bloco)
           && DigitoVerificador(bloco.left(11), modulo) == bloco.at(11).unicode() - u'0';
}

bool LinhaDigitavelArrecadacaoConfere(const QString& linha)
{
    if (linha.size() != 48 || !SoDigitos(linha))
        return false;
    const int modulo = ModuloArrecadacao(linha);
    for (int bloco = 0; bloco < 4; ++bloco)
        if (!BlocoArrecadacaoConfere(linha.mid(bloco * 12, 12), modulo))
            return false;
    // Right blocks do not prove the general digit, which is itself one of the digits of the first
    // block, so the barcode is rebuilt and checked as well.
    return CodigoBarraArrecadacaoConfere(LinhaDigitavelArrecadacaoParaCodigoBarra(linha));
}

double ValorArrecadacao(const QString& codigo)
{
    // A code that is too short yields fewer than 11 characters here and so gives 0. "00000012345"
    // gives 123.45.
    const QString centavos = codigo.mid(4, 11);
    if (centavos.size() != 11 || !SoDigitos(centavos))
        return 0;
    return centavos.toLongLong() / 100.0;
}

QString VencimentoArrecadacao(const QString& codigo)
{
    // Zero-based starts. The digits are not examined, and a short code gives a shorter or empty
    // text.
    const int inicio = codigo.size() >= 2 && codigo.at(1) == u'6' ? 23 : 19;
    return codigo.mid(inicio, 8);
}

TDivisaoCodigo DivideCodigoPorLayout(const QString& codigo, const QList<TSegmentoLayout>& layout)
{
    TDivisaoCodigo divisao;
    // A row at position 5 with length 3 reaches character 7. The furthest end is found before
    // cutting, so a short code is refused whole rather than cut in part.
    for (const TSegmentoLayout& s : layout)
        divisao.PosicaoMaxima = std::max(divisao.PosicaoMaxima, s.Posicao + s.Tamanho - 1);
    if (layout.isEmpty())
        return divisao;
    if (codigo.size() < divisao.PosicaoMaxima) {
        divisao.Cabe = false;
        return divisao;
    }
    for (const TSegmentoLayout& s : layout) {
        // The clamps matter: a position below 1 reads from the start, and a negative length would
        // make mid() return the rest of the code.
        const QString segmento = codigo.mid(std::max(0, s.Posicao - 1), std::max(0, s.Tamanho));
        // Looked up before the amount test, so only the first VALOR_DOCUMENTO segment is
        // converted; later segments of a column are joined as plain text.
        auto campo = std::find_if(divisao.Campos.begin(), divisao.Campos.end(),
                                  [&](const TCampoCodigo& c) { return c.NomeCampo == s.NomeCampo; });
        if (campo != divisao.Campos.end()) {
            campo->Valor += segmento;
            continue;
        }
        if (s.NomeCampo == QLatin1String("VALOR_DOCUMENTO")) {
            // The amount in cents: checked here, before any column is written.
            if (segmento.isEmpty() || !SoDigitos(segmento)) {
                // Columns already gathered are dropped too. PosicaoMaxima stays set, so a caller
                // can tell this case from a code that is too short.
                divisao.Cabe = false;
                divisao.Campos.clear();
                return divisao;
            }
            divisao.Campos.append({s.NomeCampo, core::FloatToStr(segmento.toLongLong() / 100.0)});
            continue;
        }
        divisao.Campos.append({s.NomeCampo, segmento});
    }
    return divisao;
}

} // namespace Rotinas
