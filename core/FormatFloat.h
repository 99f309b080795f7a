#pragma once
// The platform's number masks ("#,##0.00", ",0.000", "0", "positive;negative;zero") with the
// workstation's separators.
#include <QString>

namespace core {

// '0' a digit always shown, '#' a digit shown when significant, the first '.' the decimal point,
// ',' anywhere in the integer part switches thousands grouping on, text in quotes and other
// characters before or after the digits are copied. Values are rounded half away from zero on their
// 15 significant digits, so 1,005 with two decimals gives 1,01.
QString FormatFloat(const QString& mask, double value);
// The same mask on every digit of plain decimal text ("-123.45"): a number past a double's.
QString FormatDecimal(const QString& mask, const QString& plainDecimal);

} // namespace core
