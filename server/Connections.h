#pragma once
// The SQLite connections behind sessions. Most of the cost of a fresh in-memory database is SQLite
// parsing the whole schema on a new connection, so the connection of a closed fresh database is kept
// and reset to the schema image for the next one, with its parsed schema still valid.
#include "server/Nls.h"

#include <QList>
#include <QString>
#include <memory>

struct sqlite3;

namespace server {

class Session;

// How long a statement waits for a database file another connection holds, and how its latest
// wait went (for the message of the error that ends it).
struct BusyWait {
    int limitMs = 0;
    int waitedMs = 0;       // in the latest wait
    bool gaveUp = false;    // the latest wait ran out; taken back by the error that tells it
};

struct Connection {
    sqlite3* db = nullptr;
    QString location;                // memory database name or file path
    bool memory = false;
    NlsSettings nls;                 // the session's; the function library reads it at each call
    Session* session = nullptr;      // the session using the connection now
    size_t routinesRegistered = 0;   // stand-ins already registered as SQLite functions
    bool functionsRegistered = false;
    int mainSchemaVersion = -1;      // right after a fresh database was made from the image;
    int tempSchemaVersion = -1;      // -1: the connection is not reusable
    QList<std::pair<QString, QString>> links;   // database links attached: name, file path
    BusyWait busy;
    ~Connection();
};

// Waits up to `limitMs` whenever a file the connection needs is held by another (in place of
// SQLite's own busy timeout, which keeps no account of the wait).
void waitWhenBusy(Connection& connection, int limitMs);

// A new connection to the database at `location` (a memory database name or a file path).
std::unique_ptr<Connection> openConnection(const QString& location, bool memory);
// A kept connection reset to `image`, or null when none is kept.
std::unique_ptr<Connection> takeKeptConnection(const QByteArray& image);
// Closes the connection, or keeps it when it holds a fresh database whose schema nobody changed
// and no other connection shares that database.
void releaseConnection(std::unique_ptr<Connection> connection, bool schemaUnchanged);

} // namespace server
