/*
 * Turns amounts, dates and texts into the fixed-width fields of a boleto, and works out its check
 * digits, typed line and bars. Amounts pass through Currency::Cents, which settles the rounding,
 * before they are printed or laid into a field. Texts pass through Ajuste, one fitting routine
 * whose callers differ in where the characters land: a QString, a TextoCurto or a caller's buffer.
 * A thread-local pointer lets a living TextosCortados collect the cuts made there. The check-digit
 * routines read characters through DigitoDe, so a non-digit they reach raises EConvertError, and
 * TgbCobCodBar builds its typed line on them.
 */
#include "boletos/gbRotinas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "globals/RotinasCodigoBarra.h"
#include "core/Exceptions.h"
#include "platform/report/Barcodes.h"

namespace boletos {

namespace {

// 07/10/1997, the base date of the due-date factor.
constexpr int dataBaseFator = 35710;
// 22/02/2025, when the factor passed 9999 and restarted at 1000 (and every 9,000 days after).
constexpr int primeiroReinicio = 10000;
// The length of a full cycle, 1000 to 9999. Factors below 1000 occur in the first cycle alone.
constexpr int cicloFator = 9000;

// Expects a letter already in upper case: the accented lower-case range is not mapped, so callers
// raise it first. Whatever has no entry, U+00C5 and '?' included, becomes one blank, which keeps
// the text's length.
QChar letraSemAcento(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 0xC0 && u <= 0xC4) return QLatin1Char('A');
    if (u == 0xC7) return QLatin1Char('C');
    if (u >= 0xC8 && u <= 0xCB) return QLatin1Char('E');
    if (u >= 0xCC && u <= 0xCF) return QLatin1Char('I');
    if (u == 0xD1) return QLatin1Char('N');
    if (u >= 0xD2 && u <= 0xD6) return QLatin1Char('O');
    if (u >= 0xD9 && u <= 0xDC) return QLatin1Char('U');
    return QLatin1Char(' ');
}

bool asciiLetraOuDigito(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Integer division truncates toward zero, so half the divisor is added to the magnitude and the
// sign put back after. With divisor 100, 12350 gives 124 and -12350 gives -124; adding 50 to the
// negative value directly would give -123.
std::int64_t arredondaDivisao(std::int64_t valor, std::int64_t divisor)
{
    const std::int64_t metade = divisor / 2;
    return valor >= 0 ? (valor + metade) / divisor : -((-valor + metade) / divisor);
}

} // namespace

// ---- Currency ---------------------------------------------------------------------------------

Currency Currency::FromDouble(double value) { return FromRaw(std::llround(value * 10000.0)); }

namespace {
// TryParse's rule on a trimmed text of either kind of characters.
template <class Texto>
bool lerValor(Texto t, Currency& out)
{
    // `out` is written on success alone, so after a false the caller still has its earlier value.
    if (t.isEmpty())
        return false;
    bool negativo = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negativo = t.startsWith(QLatin1Char('-'));
        t = t.sliced(1);
    }
    // The later of the first point and the first comma parts the decimals (the other, if any, is
    // then a character that is no digit).
    qsizetype ponto = -1, virgula = -1;
    for (qsizetype i = 0; i < t.size() && (ponto < 0 || virgula < 0); ++i) {
        const char16_t c = QChar(t[i]).unicode();
        if (c == u'.' && ponto < 0)
            ponto = i;
        else if (c == u',' && virgula < 0)
            virgula = i;
    }
    // -1 stands for absent, so the maximum is the later separator, or -1 when there is none. In
    // "1.234,56" the comma wins, and the point left among the integer digits makes the text fail:
    // thousands separators are not accepted.
    ponto = std::max(ponto, virgula);
    const qsizetype inteiros = ponto < 0 ? t.size() : ponto;
    const qsizetype decimais = ponto < 0 ? 0 : t.size() - ponto - 1;
    // One side of the separator may be empty (",5" and "5," are read), but not both, which also
    // refuses a lone sign. Fourteen integer digits and four decimals make at most 18 digits, which
    // fit an int64, so the accumulation below needs no overflow check.
    if ((inteiros == 0 && decimais == 0) || decimais > 4 || inteiros > 14)
        return false;
    std::int64_t raw = 0;
    const auto digito = [&](char16_t c) {
        if (c < u'0' || c > u'9')
            return false;
        raw = raw * 10 + (c - u'0');
        return true;
    };
    for (qsizetype i = 0; i < inteiros; ++i)
        if (!digito(QChar(t[i]).unicode()))
            return false;
    // Four turns whatever the text holds, missing decimals counting as zeros, so that `raw` ends
    // up scaled by 10,000: "12,5" becomes 125000.
    for (qsizetype i = 0; i < 4; ++i)
        if (!digito(i < decimais ? QChar(t[ponto + 1 + i]).unicode() : u'0'))
            return false;
    out = Currency::FromRaw(negativo ? -raw : raw);
    return true;
}
} // namespace

bool Currency::TryParse(const QString& text, Currency& out) { return lerValor(QStringView(text).trimmed(), out); }

bool Currency::TryParse(QLatin1StringView text, Currency& out) { return lerValor(text.trimmed(), out); }

std::int64_t Currency::Cents() const { return arredondaDivisao(raw_, 100); }

QString FormatarValor(Currency valor)
{
    // The sign is taken from the rounded cents and not from the raw amount, so a raw -49 prints as
    // "0,00" without a minus.
    const std::int64_t cents = valor.Cents();
    const std::int64_t abs = cents < 0 ? -cents : cents;
    QString inteira = QString::number(abs / 100);
    // Going from right to left keeps the positions still to come valid after each insertion:
    // "1234567" becomes "1234.567", then "1.234.567".
    for (int i = inteira.size() - 3; i > 0; i -= 3)
        inteira.insert(i, QLatin1Char('.'));
    return (cents < 0 ? QStringLiteral("-") : QString()) + inteira + QLatin1Char(',')
           + QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
}

QString ValorEmCentavos(Currency valor, int largura)
{
    QString r;
    AcrescentarCentavos(r, valor, largura);
    return r;
}

// `largura` is a minimum that includes the sign: -5 cents in width 4 gives "-005", while 12345 in
// width 3 stays "12345". An amount too long is not cut here, so a caller that needs an exact width
// must check the length.
void AcrescentarCentavos(QString& destino, Currency valor, int largura)
{
    const std::int64_t cents = valor.Cents();
    // Wider fields could overrun the 40-character buffer below, so they are padded by QString. Up
    // to 32 the buffer is enough, as the cents of an int64 amount take at most 17 digits and a
    // sign.
    if (largura > 32) {
        if (cents < 0)
            destino += QLatin1Char('-') + QString::number(-cents).rightJustified(largura - 1, QLatin1Char('0'));
        else
            destino += QString::number(cents).rightJustified(largura, QLatin1Char('0'));
        return;
    }
    // The digits right to left, zero-filled; the sign, if any, before them.
    char16_t texto[40];
    char16_t* const fim = texto + std::size(texto);
    char16_t* p = fim;
    // Negating in unsigned arithmetic is defined for every int64 value, where negating the signed
    // minimum would overflow.
    std::uint64_t resto = cents < 0 ? 0 - std::uint64_t(cents) : std::uint64_t(cents);
    // The test comes last so that zero still yields one digit, even with a width of 0.
    do {
        *--p = char16_t(u'0' + resto % 10);
        resto /= 10;
    } while (resto != 0);
    const int digitos = std::max(cents < 0 ? largura - 1 : largura, 0);
    while (fim - p < digitos)
        *--p = u'0';
    if (cents < 0)
        *--p = u'-';
    destino.append(reinterpret_cast<const QChar*>(p), fim - p);
}

// ---- text routines ----------------------------------------------------------------------------

QString AjustarTexto(const QString& texto, int largura, bool alinharEsquerda, QChar preenchimento)
{
    // A text that already is the field (its width, no spaces around it, nothing to raise or
    // replace) is given back shared rather than copied: most codes and numbers are.
    if (largura > 0 && texto.size() == largura && texto.front() != QLatin1Char(' ') && texto.back() != QLatin1Char(' ')
        && std::all_of(texto.begin(), texto.end(), [](QChar c) {
               const char16_t u = c.unicode();
               return u == ' ' || (u >= 0x21 && u <= 0x7E && u != '?' && !(u >= 'a' && u <= 'z'));
           }))
        return texto;
    QString r;
    r.reserve(std::max(largura, 0));
    AcrescentarAjustado(r, texto, largura, alinharEsquerda, preenchimento);
    return r;
}

namespace {
// The innermost living collector of this thread, or null when cuts are not being noted.
thread_local TextosCortados* textosCortados = nullptr;
}

// Collectors nest as a stack: each one remembers the one it displaces and its destructor puts that
// back. They must therefore end in reverse order of creation, on the thread that created them; an
// inner one takes the notes while it lives.
TextosCortados::TextosCortados() : anterior_(textosCortados) { textosCortados = this; }
TextosCortados::~TextosCortados() { textosCortados = anterior_; }

// The fitting of a text to its width, for a QString and a TextoCurto alike: `lugar(k)` adds k
// characters at the end of the destination and gives where they go. `original` is the text as
// given, kept where a cut is noted.
struct Ajuste {
    // Each path that returns calls `lugar` once, with the final length, and then fills all of that
    // space, because the destination may hold uninitialised characters. The shortcuts must give
    // the same characters as the general path at the end, so a change to the fitting rules has to
    // be made in each of them.
    template <class Lugar>
    static void acrescenta(Lugar&& lugar, QStringView texto, const QString* original, int largura, bool alinharEsquerda,
                           QChar preenchimento)
    {
        // The most usual field first: digits that fit, zeros on the left.
        if (!alinharEsquerda && preenchimento == QLatin1Char('0') && texto.size() <= largura) {
            // A field is a few characters: plain loops, zeros four at a time, the digits in one move.
            const char16_t* d = reinterpret_cast<const char16_t*>(texto.data());
            const qsizetype n = texto.size();
            qsizetype i = 0;
            // The subtraction is cut to 16 bits, so characters below '0' wrap to large values and
            // one comparison tests both ends of the range.
            while (i < n && char16_t(d[i] - u'0') <= 9)
                ++i;
            if (i == n) {
                // Offsets are in bytes from here on, two per character. For "123" in width 10
                // there are 7 zeros: one block of four, three single ones, then the digits at byte
                // 14. An empty text gives a field of zeros.
                char* out = reinterpret_cast<char*>(lugar(largura));
                const qsizetype zeros = largura - n;
                static constexpr char16_t quatroZeros[4] = {u'0', u'0', u'0', u'0'};
                qsizetype k = 0;
                for (; k + 4 <= zeros; k += 4)
                    std::memcpy(out + 2 * k, quatroZeros, 8);
                for (; k < zeros; ++k)
                    std::memcpy(out + 2 * k, quatroZeros, 2);
                // An empty view may have a null data pointer, which memcpy must not be given even
                // for zero bytes.
                if (n > 0)
                    std::memcpy(out + 2 * zeros, d, std::size_t(n) * 2);
                return;
            }
        }
        // A fill other than an ASCII letter or digit is replaced by a blank, so '*' pads with
        // spaces. The paths below rely on this when they raise the fill by subtracting 32.
        if (!asciiLetraOuDigito(preenchimento))
            preenchimento = QLatin1Char(' ');
        // A text that starts and ends with a printable ASCII character has nothing to trim.
        const auto imprimivel = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; };
        const QStringView aparado = texto.isEmpty() || (imprimivel(texto.front()) && imprimivel(texto.back())) ? texto : texto.trimmed();
        // Left alignment loses the tail and right alignment the head. Losing nothing but fill is
        // not a cut: "0001234" right-aligned in width 4 with fill '0' drops "000" and leaves no
        // note, whereas "51234" drops the 5 and is noted. The width test keeps a negative width
        // away from the slicing.
        if (textosCortados && largura >= 0 && aparado.size() > largura) {
            const QStringView perdido = alinharEsquerda ? aparado.mid(largura) : aparado.first(aparado.size() - largura);
            if (std::any_of(perdido.begin(), perdido.end(), [&](QChar c) { return c.toUpper() != preenchimento.toUpper(); }))
                textosCortados->cortes_.push_back({original ? *original : texto.toString(), largura});
        }
        // Digits that fit, zeros or blanks on the left, the most usual field: copied as they are.
        if (!alinharEsquerda && aparado.size() <= largura
            && std::all_of(aparado.begin(), aparado.end(), [](QChar c) { return char16_t(c.unicode() - u'0') <= 9; })) {
            // Reached by digits with another fill, or with spaces around them that the first
            // shortcut refused. The fill is raised to upper case, as on the other paths.
            const char16_t f = preenchimento.unicode();
            const qsizetype brancos = largura - aparado.size();
            QChar* out = lugar(largura);
            std::fill_n(out, brancos, QChar(f >= u'a' && f <= u'z' ? char16_t(f - 32) : f));
            std::copy(aparado.begin(), aparado.end(), out + brancos);
            return;
        }
        // Latin-1, the usual case, in one pass straight into the destination: there upper case maps
        // one letter to one, but for the sharp s.
        if (largura >= 0 && std::all_of(aparado.begin(), aparado.end(), [](QChar c) { return c.unicode() < 0x100 && c.unicode() != 0xDF; })) {
            const int n = int(aparado.size());
            // One character in, one out: an ASCII letter is raised, an accented one is raised and
            // then stripped, and what remains unprintable, or is '?', turns blank. So U+00E7
            // becomes U+00C7 and then 'C'. U+00F7 is left out because it is a division sign, not a
            // letter with an upper case 0x20 below.
            const auto campo = [](QChar c) {
                ushort u = c.unicode();
                if (u >= 'a' && u <= 'z')
                    return QChar(u - 32);
                if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
                    u -= 0x20;
                return u == ' ' || (u >= 0x21 && u <= 0x7E && u != '?') ? QChar(u) : letraSemAcento(QChar(u));
            };
            // The fill is a blank, a digit or an ASCII letter: its upper case is at hand.
            const char16_t f = preenchimento.unicode();
            const QChar cheio(f >= u'a' && f <= u'z' ? char16_t(f - 32) : f);
            QChar* out = lugar(largura);
            // When the text is too long, left alignment keeps its start and right alignment its
            // end: "12345" in width 3 gives "123" or "345".
            if (alinharEsquerda) {
                const int usados = std::min(n, largura);
                std::transform(aparado.begin(), aparado.begin() + usados, out, campo);
                std::fill(out + usados, out + largura, cheio);
            } else if (n >= largura) {
                std::transform(aparado.end() - largura, aparado.end(), out, campo);
            } else {
                std::fill(out, out + (largura - n), cheio);
                std::transform(aparado.begin(), aparado.end(), out + (largura - n), campo);
            }
            return;
        }
        // The general path, for characters beyond Latin-1, the sharp s or a negative width. Upper
        // case may lengthen the text here (the sharp s becomes "SS"), so lengths are taken from
        // `t` and no longer from the trimmed view.
        QString t = texto.toString().toUpper().trimmed();
        for (QChar& c : t) {
            const ushort u = c.unicode();
            const bool simbolo = u >= 0x21 && u <= 0x7E && u != '?';
            if (u == ' ' || simbolo)
                continue;
            c = letraSemAcento(c);
        }
        QString r;
        if (alinharEsquerda)
            r = t.left(largura).leftJustified(largura, preenchimento);
        else
            r = t.rightJustified(std::max<int>(largura, int(t.size())), preenchimento).right(largura);
        // The text is upper case by now; this raises the fill, which is a blank or an ASCII letter
        // or digit, so the length stays.
        r = r.toUpper();
        std::copy_n(r.constData(), r.size(), lugar(r.size()));
    }
};

void AcrescentarAjustado(QString& destino, const QString& texto, int largura, bool alinharEsquerda, QChar preenchimento)
{
    // The offset is read before the resize so that the field lands after what `destino` already
    // holds. The pointer is good only until the string next changes.
    const auto lugar = [&](qsizetype k) {
        const qsizetype inicio = destino.size();
        destino.resize(inicio + k);
        return destino.data() + inicio;
    };
    Ajuste::acrescenta(lugar, texto, &texto, largura, alinharEsquerda, preenchimento);
}

TextoCurto& TextoCurto::Ajustado(QStringView texto, int largura, bool alinharEsquerda, QChar preenchimento)
{
    // With no QString at hand, null is passed and a noted cut makes its own copy of the text.
    Ajuste::acrescenta([this](qsizetype k) { return Acrescimo(k); }, texto, nullptr, largura, alinharEsquerda, preenchimento);
    return *this;
}

void EscreverAjustado(QChar* destino, QStringView texto, int largura, bool alinharEsquerda, QChar preenchimento)
{
    // The requested length is ignored, so `destino` must already have room for `largura`
    // characters.
    Ajuste::acrescenta([destino](qsizetype) { return destino; }, texto, nullptr, largura, alinharEsquerda, preenchimento);
}

// Takes over once the text outgrows the inline buffer. With 60 characters held and 10 asked for,
// the 60 are copied to `longo_`, it is resized to 70 and the pointer to position 60 is returned.
// Later growth stays in `longo_`, and may move it, so a pointer from an earlier call must not be
// kept.
QChar* TextoCurto::AcrescimoLongo(qsizetype k)
{
    if (!grande_) {
        longo_ = QString(reinterpret_cast<const QChar*>(curto_), n_);
        grande_ = true;
    }
    longo_.resize(n_ + k);
    QChar* p = longo_.data() + n_;
    n_ += k;
    return p;
}

// Reads the mask as format;unused part;blank character, and lays the text into the format's slots.
// "00.000-0" has six slots, so "123456" gives "12.345-6". A slot's letter does not restrict what
// it takes: a digit slot accepts any character.
QString AplicarMascara(const QString& mascara, const QString& texto)
{
    const QStringList partes = mascara.split(QLatin1Char(';'));
    const QString formato = partes.value(0);
    const QChar branco = partes.size() > 2 && !partes[2].isEmpty() ? partes[2][0] : QLatin1Char(' ');
    struct Posicao { bool vaga; QChar literal; };
    std::vector<Posicao> posicoes;
    bool direita = false;
    for (int i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        // '!' pads the data on the left rather than the right: in the mask above, "1234" gives "
        // .123-4" with it and "12.34 - " without.
        if (c == QLatin1Char('!')) { direita = true; continue; }
        if (c == QLatin1Char('>') || c == QLatin1Char('<')) continue;
        // A backslash makes the next character a literal, even one that would be a slot or a
        // control. At the very end of the format it is a literal itself.
        if (c == QLatin1Char('\\') && i + 1 < formato.size()) { posicoes.push_back({false, formato[++i]}); continue; }
        if (QStringLiteral("09#AaLlCc").contains(c)) { posicoes.push_back({true, {}}); continue; }
        posicoes.push_back({false, c});
    }
    const int vagas = int(std::count_if(posicoes.begin(), posicoes.end(), [](const Posicao& p) { return p.vaga; }));
    // Cut and then padded to exactly the number of slots, which is what keeps `dados[k++]` within
    // bounds below.
    QString dados = texto.left(vagas);
    dados = direita ? dados.rightJustified(vagas, branco) : dados.leftJustified(vagas, branco);
    QString r;
    int k = 0;
    for (const Posicao& p : posicoes)
        r += p.vaga ? dados[k++] : p.literal;
    return r;
}

QString RemoverZerosEsquerda(const QString& texto)
{
    // Starts the result at the first minus or digit from 1 to 9, dropping everything before it,
    // not zeros alone. "00120" gives "120"; a text of zeros gives an empty string.
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == QLatin1Char('-') || (c >= QLatin1Char('1') && c <= QLatin1Char('9')))
            return texto.mid(i);
    }
    return {};
}

namespace {
int fatorVencimento(core::TDateTime data)
{
    if (data.value == 0)
        return 0;
    // The time of day is dropped. Day 45709 is 9999 days from the base and keeps that factor; day
    // 45710 is 10000 and becomes 1000; 19000 days give 1000 again. Dates before the base give a
    // negative factor.
    const int dias = int(std::trunc(data.value)) - dataBaseFator;
    return dias < primeiroReinicio ? dias : (dias - primeiroReinicio) % cicloFator + 1000;
}
} // namespace

QString FatorVencimento(core::TDateTime data) { return QString::number(fatorVencimento(data)); }

void AcrescentarFatorVencimento(QString& destino, core::TDateTime data)
{
    const int fator = fatorVencimento(data);
    // In practice the negative factor of a date before the base, since fatorVencimento returns at
    // most 9999.
    if (fator < 0 || fator > 9999) {
        AcrescentarAjustado(destino, QString::number(fator), 4, false, QLatin1Char('0'));
        return;
    }
    const char16_t digitos[4] = {char16_t(u'0' + fator / 1000), char16_t(u'0' + fator / 100 % 10),
                                 char16_t(u'0' + fator / 10 % 10), char16_t(u'0' + fator % 10)};
    destino.append(reinterpret_cast<const QChar*>(digitos), 4);
}

// Fills exactly 14 characters and adds no terminator. Both values are checked before the first
// write, so after a false the caller can use the same place for another form.
bool EscreverFatorEValor(char16_t* destino, core::TDateTime vencimento, Currency valor)
{
    const int fator = fatorVencimento(vencimento);
    const std::int64_t cents = valor.Cents();
    if (fator < 0 || fator > 9999 || cents < 0 || cents > 9999999999)
        return false;
    // Two digits at a time, from a table of the hundred pairs.
    static constexpr std::array<char16_t, 200> pares = [] {
        // Built at compile time: the pair for v sits at 2v and 2v + 1, so 56 is read from
        // positions 112 and 113.
        std::array<char16_t, 200> t{};
        for (int i = 0; i < 100; ++i) {
            t[std::size_t(2 * i)] = char16_t(u'0' + i / 10);
            t[std::size_t(2 * i + 1)] = char16_t(u'0' + i % 10);
        }
        return t;
    }();
    const auto par = [&](char16_t* d, unsigned v) {
        d[0] = pares[2 * v];
        d[1] = pares[2 * v + 1];
    };
    par(destino, unsigned(fator / 100));
    par(destino + 2, unsigned(fator % 100));
    auto resto = std::uint64_t(cents);
    // Five pairs from the right, ending at position 4, just after the factor. 123456 cents put 56
    // at 12, 34 at 10, 12 at 8 and 00 at 6 and 4, which reads "0000123456".
    for (int i = 12; i >= 4; i -= 2, resto /= 100)
        par(destino + i, unsigned(resto % 100));
    return true;
}

std::pair<core::TDateTime, core::TDateTime> IntervaloFatorVencimento()
{
    // Days 36710 and 54709. The second is 18999 days from the base and has factor 9999, the last
    // before the next restart.
    return {core::TDateTime(dataBaseFator + 1000), core::TDateTime(dataBaseFator + primeiroReinicio + cicloFator - 1)};
}

QString DataTexto(core::TDateTime data)
{
    return data.value == 0 ? QString() : core::DateToStr(data);
}

// ---- check digits -----------------------------------------------------------------------------

QString DigitoTexto(int d)
{
    switch (d) {
    case 0: return QStringLiteral("0");
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("2");
    case 3: return QStringLiteral("3");
    case 4: return QStringLiteral("4");
    case 5: return QStringLiteral("5");
    case 6: return QStringLiteral("6");
    case 7: return QStringLiteral("7");
    case 8: return QStringLiteral("8");
    case 9: return QStringLiteral("9");
    case 10: return QStringLiteral("10");
    default: return QString::number(d);
    }
}

void RecusaNaoDigito(QStringView numero)
{
    throw core::EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(numero.toString()));
}

QString DigitoModulo10(QStringView numero)
{
    // Weights 2 and 1 from the right, the two digits of each product summed: a doubled digit's
    // sum from a table, two digits a turn.
    static constexpr int dobrado[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    // For "12345": 5 doubled is 10 and counts 1, plus 4; 3 counts 6, plus 2; the 1 left over by
    // the odd length counts 2. The sum is 15 and the digit 5.
    int soma = 0;
    qsizetype i = numero.size() - 1;
    for (; i >= 1; i -= 2)
        soma += dobrado[DigitoDe(numero[i], numero)] + DigitoDe(numero[i - 1], numero);
    if (i == 0)
        soma += dobrado[DigitoDe(numero[0], numero)];
    // A sum that is a multiple of ten gives 10 here, which is turned into 0 to stay a single
    // digit. An empty number also gives 0.
    const int d = 10 - soma % 10;
    return DigitoTexto(d == 10 ? 0 : d);
}

namespace {
// Weights run from 2 up to `base`, starting at the rightmost digit, and then begin again at 2. For
// "12345" with base 9 the sum is 10 + 12 + 12 + 10 + 6 = 50, and the remainder 6.
int restoModulo11(QStringView numero, int base)
{
    int soma = 0, peso = 2;
    for (int i = int(numero.size()) - 1; i >= 0; --i) {
        soma += DigitoDe(numero[i], numero) * peso;
        peso = peso >= base ? 2 : peso + 1;
    }
    return soma % 11;
}
} // namespace

QString DigitoModulo11Base(QStringView numero, int base, bool resto)
{
    const int r = restoModulo11(numero, base);
    if (resto)
        return DigitoTexto(r);
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0; the
    // remainder 6 of "12345" gives 5. With `resto` the raw remainder is returned instead, and may
    // be the two characters "10".
    return DigitoTexto(r <= 1 ? 0 : 11 - r);
}

QString DigitoModulo11(QStringView numero) { return DigitoModulo11Base(numero, 9, false); }

QString DigitoModulo11Alternativo(QStringView numero, int base, bool resto)
{
    const int r = restoModulo11(numero, base);
    if (resto)
        return DigitoTexto(r);
    // Differs from DigitoModulo11Base in remainder 0 alone, which gives 1 here and 0 there.
    return DigitoTexto(r == 0 ? 1 : r == 1 ? 0 : 11 - r);
}

// Weights are matched from the left, so leading zeros and the number's length matter. The first
// digit weighs 0 and characters past the 21st are neither counted nor checked. "1234" sums 0 + 2 +
// 27 + 28 = 57 and gives 7, the last digit of the sum itself and not its complement to ten.
QString DigitoModulo10Pesos1973(QStringView numero)
{
    static const QString pesos = QStringLiteral("019731973197319731973");
    int soma = 0;
    for (int i = 0; i < numero.size() && i < pesos.size(); ++i)
        soma += DigitoDe(numero[i], numero) * (pesos[i].unicode() - '0');
    return DigitoTexto(soma % 10);
}

// ---- the barcode ------------------------------------------------------------------------------

QString TgbCobCodBar::LinhaDigitavel() const
{
    const QString& c = Codigo;
    // A barcode of 44 digits, as every barcode is, is written by the one routine of the system's
    // codes; anything else keeps the lenient reading below.
    if (QString linha = Rotinas::LinhaDigitavelImpressa(c); !linha.isEmpty())
        return linha;
    // Three fields, each closed by its own modulo 10 digit, come from positions 0-3 with 19-23,
    // then 24-33 and 34-43. Position 4 and the 14 characters from position 5 follow with no digit
    // of their own. A short code gives short fields, as mid() stops at the end, but a non-digit
    // within the three fields raises EConvertError.
    const QString campo1 = c.mid(0, 4) + c.mid(19, 5);
    const QString d1 = campo1 + DigitoModulo10(campo1);
    const QString campo2 = c.mid(24, 10);
    const QString d2 = campo2 + DigitoModulo10(campo2);
    const QString campo3 = c.mid(34, 10);
    const QString d3 = campo3 + DigitoModulo10(campo3);
    return d1.left(5) + QLatin1Char('.') + d1.mid(5) + QLatin1Char(' ') + d2.left(5) + QLatin1Char('.')
           + d2.mid(5) + QLatin1Char(' ') + d3.left(5) + QLatin1Char('.') + d3.mid(5) + QLatin1Char(' ')
           + c.mid(4, 1) + QLatin1Char(' ') + c.mid(5, 14);
}

QString TgbCobCodBar::PadraoBarras() const
{
    const QString padrao = rpt::Interleaved2of5Pattern(Codigo);
    // The test is for null and not for empty, so an empty but non-null pattern is returned as it
    // is.
    return padrao.isNull() ? QStringLiteral("Erro") : padrao;
}

std::vector<std::pair<int, int>> TgbCobCodBar::Barras(int& largura) const
{
    return rpt::Interleaved2of5Bars(Codigo, largura);
}

} // namespace boletos
