#pragma once
// Oracle number format models for TO_CHAR and TO_NUMBER: 9, 0, D, G, ',', '.', FM, S, MI, $.
// D and G take the session's separators; '.' and ',' are always themselves.
#include "server/Nls.h"
#include "server/functions/Decimal.h"

#include <memory>
#include <vector>

namespace server::functions {

struct NumberMask {
    enum class Position { Nine, Zero, NlsGroup, Comma };
    enum class Sign { Default, LeadingS, TrailingS, TrailingMI };

    bool fill = false;                  // FM: no padding, trailing fraction zeros of 9s dropped
    bool dollar = false;
    Sign sign = Sign::Default;
    std::vector<Position> integer;      // left of the decimal character
    bool hasDecimal = false;
    bool nlsDecimal = false;            // D rather than '.'
    std::vector<Position> fraction;     // Nine or Zero only

    int integerDigits() const;
    int width() const;                  // characters of the unfilled output, sign slot included
};

// Parsed once per text and cached; nullptr when the text is no number format model (a mask that
// names date elements, for instance), so that TO_CHAR can tell the two apart.
std::shared_ptr<const NumberMask> numberMask(const QString& mask);

// Overflow gives Oracle's row of '#'.
QString formatNumber(Decimal value, const NumberMask& mask, const NlsSettings& nls);
// TO_NUMBER(text, mask): ORA-01722 when the text does not fit the mask.
Decimal parseNumber(const QString& text, const NumberMask& mask, const NlsSettings& nls);

} // namespace server::functions
