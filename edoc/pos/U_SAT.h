#pragma once
// The CF-e SAT client's text routines that the manager's coupon operations share.
#include <QString>

namespace edoc {

// Accented letters as plain ones (á à â ã → a, ç → c, and the capitals likewise), º and ª as ".";
// every other character stays.
QString ReplaceCaracteres(const QString& value);

} // namespace edoc
