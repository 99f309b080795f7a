/*
 * Decodes the engine's stored decimal bytes on demand, to text or a double, and wraps them in a
 * QVariant that converts to either.
 */
#include "server/WideNumber.h"
#include "server/functions/Decimal.h"

namespace server {

QString WideNumber::toString() const
{
    functions::Decimal d;
    if (!functions::Decimal::fromStored(stored.constData(), int(stored.size()), d))
        return QString();
    QString text = d.toText(QLatin1Char('.'));
    // ".5" becomes "0.5", and "-.5" becomes "-0.5".
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    else if (text.startsWith(QLatin1String("-.")))
        text.insert(1, u'0');
    return text;
}

double WideNumber::toDouble() const
{
    functions::Decimal d;
    // Undecodable bytes give 0.0 here but a null string in toString().
    return functions::Decimal::fromStored(stored.constData(), int(stored.size()), d) ? d.toDouble() : 0.0;
}

QVariant wideNumberValue(const QByteArray& stored)
{
    // The static runs this once, even across threads; Qt refuses a second converter for the same
    // types.
    static const bool registered = [] {
        QMetaType::registerConverter<WideNumber, QString>(&WideNumber::toString);
        QMetaType::registerConverter<WideNumber, double>(&WideNumber::toDouble);
        return true;
    }();
    (void)registered;
    return QVariant::fromValue(WideNumber{stored});
}

} // namespace server
