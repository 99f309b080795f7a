#pragma once
// Interleaved 2 of 5, the barcode of boletos: its elements and bars, kept apart from the report
// engine so that the boleto model (and its fuzz programs) use it without the engine.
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

} // namespace rpt
