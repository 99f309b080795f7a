#pragma once
// The barcodes reports print, as black bars (start, width) in modules, the narrowest element:
// interleaved 2 of 5 (boletos) and Code 128 (a document's access key). Kept apart from the report
// engine so that the boleto model (and its fuzz programs) use them without the engine.
#include <QString>
#include <utility>
#include <vector>

namespace rpt {

// The narrow ('0') and wide ('1') elements of `digits`, start and stop included, an odd count read
// with a leading zero; a null text when `digits` holds a non-digit.
QString Interleaved2of5Pattern(const QString& digits);
// Its black bars as (start, width) in narrow modules, a wide element being 3; `modules` receives
// the whole width. None for a non-digit.
std::vector<std::pair<int, int>> Interleaved2of5Bars(const QString& digits, int& modules);

// Code 128 of `text` (printable ASCII): an even run of digits in set C, two to a symbol (the whole
// text when it is only digits, as an access key), the rest in set B, with its check symbol and
// stop. None for an empty text or one with any other character.
std::vector<int> Code128Symbols(const QString& text);
std::vector<std::pair<int, int>> Code128Bars(const QString& text, int& modules);

} // namespace rpt
