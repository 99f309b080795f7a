#pragma once
// A connection to an outside database through an ODBC data source (unixODBC): the few
// statements the system sends to databases that are not its own. Values always travel as bound
// parameters. Failures raise core::Exception with the driver's diagnostics.
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace odbc {

class Connection {
public:
    // Connects to the data source `dataSource` (its name as the ODBC configuration lists it),
    // with the data source's own login; statements run in one transaction until commit().
    explicit Connection(const QString& dataSource);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs `sql` with its '?' parameters bound in order (text, whole numbers, reals, dates);
    // answers how many rows it changed.
    qint64 execute(const QString& sql, const QVariantList& parameters = {});
    void commit();
    void rollback();

private:
    void* dbc_ = nullptr;
    bool pending_ = false;
};

} // namespace odbc
