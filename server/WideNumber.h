#pragma once
// A NUMBER with more digits than a double keeps exactly, as it crosses the engine's boundary in a
// QVariant: it converts to QString (its exact digits, '.' as the point) and to double, and binds
// back unchanged, so a value read and bound again (PL/SQL variables, OUT parameters) keeps them.
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace server {

struct WideNumber {
    QByteArray stored;   // the engine's stored form of the decimal
    QString toString() const;
    double toDouble() const;
    bool operator==(const WideNumber& other) const { return stored == other.stored; }
};

QVariant wideNumberValue(const QByteArray& stored);   // registers the conversions on first use

} // namespace server

Q_DECLARE_METATYPE(server::WideNumber)
