#pragma once
// The ":name" binds of a statement the system wrote, turned into the "?" markers of an ODBC
// driver. Literals ('...', q'[...]'), quoted names, comments and PL/SQL's ":=" are left as they
// are; everything else of the text is sent unchanged.
#include <QString>
#include <QStringList>

namespace odbc {

struct MarkedBinds {
    QString text;          // the statement with a "?" for each bind
    QStringList names;     // the bind at each "?", in order: upper case, without the colon
    bool block = false;    // an anonymous PL/SQL block (BEGIN or DECLARE first)
};

MarkedBinds markBinds(const QString& sql);

} // namespace odbc
