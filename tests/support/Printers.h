/*
 * Overloads that gtest finds by argument lookup, hence their place in the global namespace beside
 * the Qt types.
 */
#pragma once
// Test messages show Qt texts as text.
#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

#include <QVariant>

// Shows the type too: int(1) against QString(1).
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    if (!value.isValid())
        *os << "NULL";
    else
        *os << value.typeName() << "(" << value.toString().toStdString() << ")";
}
