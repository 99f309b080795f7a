/*
 * Writes JSON strings and flat objects straight into byte buffers. The string writer converts
 * UTF-16 to escaped UTF-8 through a raw pointer with no bounds check, so its callers size the
 * buffer for the worst case first and truncate it to the returned end. The object keeps its pairs
 * sorted as they are inserted, and toJson walks them once, using the same string writer for text
 * values.
 */
#include "core/JsonTexto.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

char* EscreveTextoJson(char* out, QStringView texto)
{
    static constexpr char hexa[] = "0123456789abcdef";
    const auto escape = [&](char16_t u) {
        std::memcpy(out, "\\u", 2);
        out[2] = hexa[u >> 12];
        out[3] = hexa[(u >> 8) & 0xF];
        out[4] = hexa[(u >> 4) & 0xF];
        out[5] = hexa[u & 0xF];
        out += 6;
    };
    *out++ = '"';
    const char16_t* p = reinterpret_cast<const char16_t*>(texto.data());
    const char16_t* const fim = p + texto.size();
    for (; p != fim; ++p) {
#if defined(__SSE2__)
        // Eight printable ASCII characters at a time; signed, a character from 0x8000 up compares
        // below the space.
        const auto simples8 = [](const char16_t* c) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
            const __m128i fora = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7E))),
                                              _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\\'))));
            // The packed bytes are meaningful only when the first member is true. Packing v with
            // itself repeats the eight bytes, and the callers store just the low half.
            return std::pair{_mm_movemask_epi8(fora) == 0, _mm_packus_epi16(v, v)};
        };
        // Start of this pass's run. At least eight characters copied since here guarantee that the
        // eight bytes before out match the text one for one, which the overlapping store below
        // relies on.
        const char16_t* const corrida = p;
        for (; fim - p >= 8; p += 8, out += 8) {
            const auto [simples, bytes] = simples8(p);
            if (!simples)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
        }
        // Fewer than eight left after a run of eight or more: the last eight, overlapping those
        // the run just wrote as the same bytes, in one more step.
        if (const qsizetype resto = fim - p; resto > 0 && resto < 8 && p - corrida >= 8) {
            // With 19 plain characters, 16 are written and 3 remain: characters 11 to 18 are
            // stored at out - 5, and out moves on by 3.
            if (const auto [simples, bytes] = simples8(fim - 8); simples) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + resto - 8), bytes);
                out += resto;
                // Leaves the outer loop with p short of the end; only out is used from here.
                break;
            }
        }
#endif
        static constexpr auto simples = [] {   // printable ASCII but the quote and the backslash
            std::array<bool, 128> t{};
            for (int c = 0x20; c < 0x7F; ++c)
                t[std::size_t(c)] = c != '"' && c != '\\';
            return t;
        }();
        // The range test has to come before the lookup, as the table has 128 entries.
        while (p != fim && *p < 0x80 && simples[*p])   // the usual run: as its bytes
            *out++ = char(*p++);
        // Without this the loop's own increment would step past fim and never meet it.
        if (p == fim)
            break;
        const char16_t u = *p;
        // Only the quote, the backslash and 0x7F get here; the last is copied unescaped.
        if (u >= 0x20 && u < 0x80) {
            if (u == '"' || u == '\\')
                *out++ = '\\';
            *out++ = char(u);
        } else if (u < 0x20) {
            // The v only fills index 3, so that 0x0C finds f at index 4.
            static constexpr char curtos[] = "btnvfr";   // \b \t \n, then \f \r (no \v)
            if (u >= 0x08 && u <= 0x0D && u != 0x0B) {
                *out++ = '\\';
                *out++ = curtos[u - 0x08];
            } else {
                escape(u);
            }
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && p + 1 != fim && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (p[1] - 0xDC00);
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
            // Skips the low half; the loop's increment skips the high one.
            ++p;
        } else {
            escape(u);   // a surrogate without its pair
        }
    }
    *out++ = '"';
    return out;
}

void EscreveTextoJson(QByteArray& saida, QStringView texto)
{
    const qsizetype inicio = saida.size();
    // Resizing may move the buffer, so data() is taken only afterwards. The earlier content stays
    // in front.
    saida.resize(inicio + 6 * texto.size() + 2);
    saida.truncate(EscreveTextoJson(saida.data() + inicio, texto) - saida.constData());
}

ObjetoJson::ObjetoJson(std::initializer_list<std::pair<const char*, Valor>> pares)
{
    pares_.reserve(pares.size());
    for (const auto& [nome, valor] : pares)
        insert(nome, valor);
}

// Only the pointer to the name is stored, so the characters must outlive the object, as a string
// literal does.
void ObjetoJson::insert(const char* nome, Valor valor)
{
    // toJson copies names without escaping, so one that would need it is refused before the list
    // changes.
    for (const char* c = nome; *c; ++c)
        if (*c < 0x20 || *c > 0x7E || *c == '"' || *c == '\\')
            throw std::invalid_argument("a JSON name written as it is must be plain ASCII");
    const auto antes = [](const std::pair<const char*, Valor>& par, const char* n) { return std::strcmp(par.first, n) < 0; };
    // The binary search relies on the list being sorted by content and finds either the equal name
    // to overwrite or the place that keeps the order.
    const auto at = std::lower_bound(pares_.begin(), pares_.end(), nome, antes);
    if (at != pares_.end() && std::strcmp(at->first, nome) == 0)
        at->second = std::move(valor);
    else
        pares_.emplace(at, nome, std::move(valor));
}

QByteArray ObjetoJson::toJson() const
{
    // An upper bound: two braces, then for each pair the name, its quotes, colon and comma (4) and
    // the value. 20 is the length of the longest qint64, -9223372036854775808.
    qsizetype tamanho = 2;
    for (const auto& [nome, valor] : pares_)
        tamanho += qsizetype(std::strlen(nome)) + 4 + (valor.tipo_ == Valor::Tipo::Texto ? 6 * valor.texto_.size() + 2 : 20);
    QByteArray saida(tamanho, Qt::Uninitialized);
    char* out = saida.data();
    *out++ = '{';
    bool primeiro = true;
    for (const auto& [nome, valor] : pares_) {
        if (!std::exchange(primeiro, false))
            *out++ = ',';
        *out++ = '"';
        const std::size_t n = std::strlen(nome);
        std::memcpy(out, nome, n);
        out += n;
        *out++ = '"';
        *out++ = ':';
        switch (valor.tipo_) {
        case Valor::Tipo::Nulo: std::memcpy(out, "null", 4); out += 4; break;
        case Valor::Tipo::Verdadeiro: std::memcpy(out, "true", 4); out += 4; break;
        case Valor::Tipo::Falso: std::memcpy(out, "false", 5); out += 5; break;
        case Valor::Tipo::Inteiro: {
            const QByteArray numero = QByteArray::number(valor.inteiro_);
            std::memcpy(out, numero.constData(), std::size_t(numero.size()));
            out += numero.size();
            break;
        }
        case Valor::Tipo::Texto: out = EscreveTextoJson(out, valor.texto_); break;
        }
    }
    *out++ = '}';
    saida.truncate(out - saida.constData());
    return saida;
}

} // namespace core
