#pragma once
// Captions as the user reads them: what a shown window cuts or runs together. A label, check box,
// radio button, button or page tab whose caption is wider than the control shows, and two labels
// of one parent that overlap.
#include <QString>
#include <QStringList>

#include "platform/ui/TForm.h"

namespace support {

// One line per fault: "<window>.<control> "<caption>" needs <n> px, has <m>" or
// "<window>.<label> overlaps <label>". Every page of a page control counts as shown; hidden
// controls and empty captions do not.
QStringList CaptionFaults(const ui::TForm& form);

} // namespace support
