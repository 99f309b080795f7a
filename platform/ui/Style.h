#pragma once
// The look of every window: a light desktop theme of the platform's era (Fusion, button-face grey,
// white edits, an 8-point sans font) and the stock icons of toolbar buttons that have no picture.
#include <QIcon>
#include <QString>

namespace ui {

void ApplyLookAndFeel();
// A stock icon for a toolbar caption such as "&Novo", "&Grava", "&Sair"; null when none fits.
QIcon StandardIconFor(const QString& caption);
// The small black triangle of drop-down buttons.
QIcon DropDownIcon();

} // namespace ui
