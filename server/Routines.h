#pragma once
// Stand-ins for the server's packages, procedures and functions, registered by qualified name
// ("NORIX.PKG_NORIX.GET_EMPRESA", "NORIX.SET_NLS_PARAMETERS"). Functions are callable from SQL and
// from blocks; procedures from blocks.
#include "server/OracleTypes.h"
#include "server/Session.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace server {

struct RoutineParameter {
    QString name;                           // upper case
    BindDirection direction = BindDirection::In;
    OracleType type = OracleType::Unknown;
    bool hasDefault = false;                // may be left out by the caller
    QVariant defaultValue;
};

// What a stand-in sees when it runs: the calling session and its arguments by position
// (OUT and IN OUT arguments are written back through the same vector).
struct RoutineCall {
    Session& session;
    std::vector<QVariant>& args;
    QVariant& arg(int i) const { return args.at(i); }
};

struct Routine {
    QString qualifiedName;                  // "SCHEMA.PACKAGE.NAME" or "SCHEMA.NAME", upper case
    std::vector<RoutineParameter> parameters;
    std::optional<OracleType> returns;      // set for functions
    std::function<QVariant(RoutineCall&)> body;  // a procedure returns an invalid QVariant
};

class Routines {
public:
    static Routines& instance();            // process-wide: stand-ins register once

    void add(Routine routine);
    const Routine* find(const QString& qualifiedName) const;  // any case
    std::vector<const Routine*> all() const;

    // The name under which a function is registered with SQLite ("NORIX__PKG_NORIX__GET_EMPRESA").
    static QString sqliteName(const QString& qualifiedName);

private:
    Routines() = default;
    std::vector<std::unique_ptr<Routine>> routines_;   // stable addresses: connections keep them
    QHash<QString, Routine*> byName_;                   // upper-case qualified name
};

// Raised by a stand-in as RAISE_APPLICATION_ERROR would: code -20000..-20999 and a text.
[[noreturn]] void raiseApplicationError(int code, const QString& text);

} // namespace server
