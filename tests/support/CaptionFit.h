#pragma once
// Captions as the user reads them: what a shown window cuts, covers or runs together. A label,
// check box, radio button, button, page tab or grid title whose caption is wider than the control
// shows; a grid title spelt out letter by letter; two labels, or two other controls, of one parent
// that overlap; a caption that labels nothing (no field below it, on its row or beside it).
#include <QString>
#include <QStringList>

#include "platform/ui/TForm.h"

namespace support {

// One line per fault: "<window>.<control> "<caption>" needs <n> px, has <m>", "<window>.<grid>
// column "<title>" needs <n> px, has <m>" (or "is spaced out"), "<window>.<label> overlaps
// <label>", "<window>.<control> covers <control>" or "<window>.<label> "<caption>" labels nothing".
// Every page of a page control counts as shown; hidden controls and empty captions do not.
QStringList CaptionFaults(const ui::TForm& form);

} // namespace support
