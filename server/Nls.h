#pragma once
// A session's national-language settings, as NORIX.SET_NLS_PARAMETERS leaves them: the formats of
// implicit date and number conversions.
#include <QString>

namespace server {

struct NlsSettings {
    QString dateFormat = QStringLiteral("DD/MM/RRRR");
    QChar decimalSeparator = QLatin1Char(',');
    QChar groupSeparator = QLatin1Char('.');
};

} // namespace server
