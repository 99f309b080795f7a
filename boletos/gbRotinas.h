#pragma once
// The text and check-digit routines that the boleto model and the bank classes share, the
// fixed-point amount of the model, and the barcode object with its typed line and bars.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/TDateTime.h"

namespace boletos {

// "Currency": an amount with four decimal places held exactly as amount x 10,000.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency FromRaw(std::int64_t raw) { Currency c; c.raw_ = raw; return c; }
    static constexpr Currency FromCents(std::int64_t cents) { return FromRaw(cents * 100); }
    // A money value read from the database (a double) to the nearest ten-thousandth.
    static Currency FromDouble(double value);
    // "1234.56", "-0,5", "10": an exact decimal text (point or comma); false when not a number.
    static bool TryParse(const QString& text, Currency& out);
    static bool TryParse(QLatin1StringView ascii, Currency& out);   // the same of an ASCII text

    constexpr std::int64_t Raw() const { return raw_; }
    // Whole cents, to the nearest (half away from zero), as barcodes and CNAB files carry them.
    std::int64_t Cents() const;
    double ToDouble() const { return double(raw_) / 10000.0; }

    friend constexpr Currency operator+(Currency a, Currency b) { return FromRaw(a.raw_ + b.raw_); }
    friend constexpr Currency operator-(Currency a, Currency b) { return FromRaw(a.raw_ - b.raw_); }
    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    std::int64_t raw_ = 0;
};

// The amount as "#,##0.00" with the Brazilian separators: 1.234,56.
QString FormatarValor(Currency valor);
// Whole cents zero-filled to `largura` digits (more digits when the amount needs them).
QString ValorEmCentavos(Currency valor, int largura);
void AcrescentarCentavos(QString& destino, Currency valor, int largura);   // the same, appended

QString AjustarTexto(const QString& texto, int largura, bool alinharEsquerda = false,
                     QChar preenchimento = QLatin1Char('0'));
// The same text appended to `destino`, for lines assembled field by field.
void AcrescentarAjustado(QString& destino, const QString& texto, int largura, bool alinharEsquerda,
                         QChar preenchimento);
QString AplicarMascara(const QString& mascara, const QString& texto);
QString RemoverZerosEsquerda(const QString& texto);
// The due-date factor of the barcode: days since 07/10/1997, restarting at 1000 on 22/02/2025
// and every 9,000 days after; a title without due date (0) has the factor 0.
QString FatorVencimento(core::TDateTime data);
// The due dates whose factor names one date: from 03/07/2000 (factor 1000) until the factor,
// having restarted once, would come back to dates of the first cycle.
std::pair<core::TDateTime, core::TDateTime> IntervaloFatorVencimento();
// The factor four wide, zeros on the left, appended: as the barcode carries it.
void AcrescentarFatorVencimento(QString& destino, core::TDateTime data);
// The factor (4 digits) and the amount in cents (10) as the barcode carries them, written at
// `destino`; false, nothing written, when either needs another width or a sign: the two routines
// above then write them.
bool EscreverFatorEValor(char16_t* destino, core::TDateTime vencimento, Currency valor);

// A short text assembled in place, its fields cut and padded as AjustarTexto does: a barcode's
// free field, the digits a check digit is worked out from. Up to 64 characters it takes no memory
// of its own, so that a title's barcode is built without a text per field.
class TextoCurto {
public:
    // Its characters are written before they are read: the buffer is neither cleared nor copied
    // past its length (a title's barcode makes several of these).
    TextoCurto() {}   // NOLINT: user-provided, so that TextoCurto() does not clear the buffer
    explicit TextoCurto(QStringView s) { *this << s; }
    TextoCurto(const TextoCurto& o) : n_(o.n_), grande_(o.grande_), longo_(o.longo_)
    {
        if (!grande_)
            std::copy_n(o.curto_, n_, curto_);
    }
    TextoCurto(TextoCurto&& o) noexcept : n_(o.n_), grande_(o.grande_), longo_(std::move(o.longo_))
    {
        if (!grande_)
            std::copy_n(o.curto_, n_, curto_);
    }
    TextoCurto& operator=(const TextoCurto& o)
    {
        if (this != &o) {
            n_ = o.n_;
            grande_ = o.grande_;
            longo_ = o.longo_;
            if (!grande_)
                std::copy_n(o.curto_, n_, curto_);
        }
        return *this;
    }
    TextoCurto& operator=(TextoCurto&& o) noexcept
    {
        if (this != &o) {
            n_ = o.n_;
            grande_ = o.grande_;
            longo_ = std::move(o.longo_);
            if (!grande_)
                std::copy_n(o.curto_, n_, curto_);
        }
        return *this;
    }
    TextoCurto& Ajustado(QStringView texto, int largura, bool alinharEsquerda, QChar preenchimento);
    TextoCurto& operator<<(QStringView s)
    {
        std::copy_n(reinterpret_cast<const char16_t*>(s.data()), s.size(), reinterpret_cast<char16_t*>(Acrescimo(s.size())));
        return *this;
    }
    TextoCurto& operator<<(const QString& s) { return *this << QStringView(s); }
    TextoCurto& operator<<(const TextoCurto& s) { return *this << s.Vista(); }
    qsizetype size() const { return n_; }
    QStringView Vista() const { return grande_ ? QStringView(longo_.constData(), n_) : QStringView(curto_, n_); }
    operator QStringView() const { return Vista(); }   // NOLINT: read where a text is
    operator QString() const { return Vista().toString(); }   // NOLINT: given where a text is kept
    // `k` more characters at the end, to be written where this points.
    QChar* Acrescimo(qsizetype k)
    {
        if (grande_ || n_ + k > Curto)
            return AcrescimoLongo(k);
        QChar* p = reinterpret_cast<QChar*>(curto_ + n_);
        n_ += k;
        return p;
    }

private:
    static constexpr qsizetype Curto = 64;
    QChar* AcrescimoLongo(qsizetype k);
    char16_t curto_[Curto];
    qsizetype n_ = 0;
    bool grande_ = false;
    QString longo_;   // past 64 characters
};

// `texto` fitted as TextoCurto::Ajustado fits it, written at `destino`: `largura` (>= 0) characters.
void EscreverAjustado(QChar* destino, QStringView texto, int largura, bool alinharEsquerda, QChar preenchimento);

// The usual field of a barcode, digits that fit, written at `destino` with zeros on the left to
// `largura`, as Ajustado(texto, largura, false, '0') writes it; false, with nothing written, for
// any other text (which only Ajustado fits, noting a cut).
inline bool EscreverDigitosAjustados(char16_t* destino, QStringView texto, int largura)
{
    const qsizetype n = texto.size();
    if (n > largura)
        return false;
    const char16_t* d = reinterpret_cast<const char16_t*>(texto.data());
    for (qsizetype i = 0; i < n; ++i)
        if (char16_t(d[i] - u'0') > 9)
            return false;
    const qsizetype zeros = largura - n;
    for (qsizetype i = 0; i < zeros; ++i)
        destino[i] = u'0';
    for (qsizetype i = 0; i < n; ++i)
        destino[zeros + i] = d[i];
    return true;
}

// While a TextosCortados lives, AjustarTexto on this thread notes every text it had to cut to
// its width, losing characters other than the fill: where a title's field is laid into a
// fixed-width place (the barcode's free field), that is a field too long for it.
class TextosCortados {
public:
    struct Corte {
        QString texto;
        int largura;
    };
    TextosCortados();
    ~TextosCortados();
    TextosCortados(const TextosCortados&) = delete;
    TextosCortados& operator=(const TextosCortados&) = delete;
    const std::vector<Corte>& Cortes() const { return cortes_; }

private:
    friend struct Ajuste;
    std::vector<Corte> cortes_;
    TextosCortados* anterior_;
};
// A check digit (or a remainder up to 10) as text: literals, so that a digit is neither a new
// string nor a count of references to keep.
QString DigitoTexto(int d);
QString DigitoModulo10(QStringView numero);
QString DigitoModulo11Base(QStringView numero, int base = 9, bool resto = false);
QString DigitoModulo11(QStringView numero);
QString DigitoModulo11Alternativo(QStringView numero, int base = 9, bool resto = false);
QString DigitoModulo10Pesos1973(QStringView numero);
// Raises EConvertError naming `numero`, which holds a non-digit.
[[noreturn]] void RecusaNaoDigito(QStringView numero);
// The digit value of each character; a non-digit raises EConvertError.
inline int DigitoDe(QChar c, QStringView numero)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        RecusaNaoDigito(numero);
    return c.unicode() - '0';
}

// "dd/mm/yyyy" for a set date, empty for 0.
QString DataTexto(core::TDateTime data);

// The 44-digit barcode of a boleto, its typed line and its interleaved 2 of 5 bars.
class TgbCobCodBar {
public:
    QString Codigo;
    // The 54-character typed line (47 digits with separators).
    QString LinhaDigitavel() const;
    // "0" narrow / "1" wide elements, start and stop included; "Erro" for a non-digit code.
    QString PadraoBarras() const;
    // The black bars of PadraoBarras as (start, width) in narrow elements, a wide one being 3;
    // `largura` receives the whole width. None for a non-digit code.
    std::vector<std::pair<int, int>> Barras(int& largura) const;
    // 1 pixel per narrow and 3 per wide element, 50 pixels high, without quiet zones.
    QImage Imagem() const;
};

} // namespace boletos
