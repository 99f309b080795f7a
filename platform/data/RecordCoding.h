#pragma once
// How the record store keeps numbers: whole numbers (zigzagged) in as few little-endian bytes as
// they take, and doubles that are an integer over a small power of ten as that integer. Inline,
// so that packing a row of numbers makes no call per value.
#include <QtGlobal>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <bit>
#include <cmath>
#include <cstring>

namespace db::coding {

inline quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
inline qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

// Whole numbers are kept little-endian in as few bytes as they take (none for 0), their width in
// the high half of their tag byte: written and read as 8 bytes, without a loop or a branch per byte.
inline int widthOf(quint64 v) { return (std::bit_width(v) + 7) / 8; }

inline char* putFixed(char* out, quint64 v, int width)   // `out` has 8 bytes of room
{
    std::memcpy(out, &v, 8);
    return out + width;
}

constexpr quint64 kWidthMask[9] = {0, 0xff, 0xffff, 0xffffff, 0xffffffff, 0xffffffffff, 0xffffffffffff,
                                   0xffffffffffffff, ~quint64(0)};

inline quint64 getFixed(const char* in, int width)   // 8 bytes at `in` are readable
{
    quint64 v;
    std::memcpy(&v, in, 8);
    return v & kWidthMask[width];
}

constexpr double kPowersOfTen[8] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

// 1: n / 10^k, divided as doubles, gives back `v` (n being v * 10^k rounded, `q` its
// magnitude); 0: no such n at this power; -1: none at this power nor at any greater. The check is
// the very division the reader makes, compared bit for bit (so -0 never passes for 0).
[[gnu::always_inline]] inline int atScale(double v, int k, quint64& q)
{
    constexpr double kExactLimit = 4503599627370496.0;   // 2^52: every integer below is exact
    const double magnitude = std::fabs(v);
    const double scaled = magnitude * kPowersOfTen[k];
    if (!(scaled < kExactLimit))   // also NaN and the infinities
        return -1;
#ifdef __SSE2__
    q = quint64(_mm_cvtsd_si64(_mm_set_sd(scaled)));   // to nearest
#else
    q = quint64(std::llround(scaled));
#endif
    const double back = double(q) / kPowersOfTen[k];
    return std::bit_cast<quint64>(v < 0 ? -back : back) == std::bit_cast<quint64>(v) ? 1 : 0;
}

// A double that is an integer over a power of ten of at most 7 (money, quantities, day numbers
// with hours) as that integer with the power in its low three bits; false when no such form
// gives back the very same bits. `scale`: the power the column's last values took, tried first
// (a column's values mostly share one) and kept up to date.
// n / 10^k (n of magnitude q) as its code: n zigzagged, with k in the low three bits.
inline quint64 decimalCodeOf(quint64 q, bool negative, int k)
{
    const quint64 zigzagged = negative ? 2 * q - 1 : 2 * q;   // zigzag(-q) and zigzag(q)
    return zigzagged << 3 | quint64(k);
}

bool decimalCodeAtAnyScale(double v, quint64& code, unsigned char& scale);

[[gnu::always_inline]] inline bool decimalCode(double v, quint64& code, unsigned char& scale)
{
    quint64 q;
    int k = scale;
    // Kept at the column's power even where a smaller one would do: n / 10^k and
    // (n / 10) / 10^(k - 1) give back the same double, and looking for trailing zeros would cost a
    // hard-to-predict branch per number.
    if (atScale(v, k, q) != 1) [[unlikely]]
        return decimalCodeAtAnyScale(v, code, scale);
    code = decimalCodeOf(q, v < 0, k);
    return true;
}

inline double fromDecimalCode(quint64 code)
{
    return double(unzigzag(code >> 3)) / kPowersOfTen[code & 7];
}

} // namespace db::coding
