/*
 * Calls a stored routine through the connection: its signature is turned into typed parameters
 * when preparing, and each run binds them to a newly prepared call statement and reads the output
 * values back. ExecProc prepares by itself when needed, but a caller that sets parameters made
 * from the signature must call Prepare first, since they do not exist before.
 */
#include "platform/data/TStoredProc.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"

namespace db {

namespace {
TFieldType fieldTypeFor(server::OracleType t)
{
    switch (t) {
    case server::OracleType::Number: return ftFloat;
    case server::OracleType::Varchar2: return ftString;
    case server::OracleType::Date: return ftDateTime;
    case server::OracleType::Clob: return ftMemo;
    case server::OracleType::Blob: return ftBlob;
    default: return ftUnknown;
    }
}

// A direction that is neither Out nor InOut counts as input.
TParamType paramTypeFor(server::BindDirection d)
{
    switch (d) {
    case server::BindDirection::Out: return ptOutput;
    case server::BindDirection::InOut: return ptInputOutput;
    default: return ptInput;
    }
}
} // namespace

TStoredProc::TStoredProc(core::TComponent* owner) : core::TComponent(owner), params_(this) {}

TDatabase* TStoredProc::database() const
{
    TDatabase* database = database_ ? database_ : TDatabase::FindDatabase(DatabaseName);
    if (!database)
        DatabaseError(QStringLiteral("Unknown database: %1").arg(DatabaseName), this);
    return database;
}

void TStoredProc::Prepare()
{
    Connection& connection = database()->connection();
    const std::optional<RoutineSignature> routine
        = fromServer([&] { return connection.describeRoutine(StoredProcName.trimmed()); });
    if (!routine)
        throw core::EDatabaseError(QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier '%1' must be declared")
                                       .arg(StoredProcName.trimmed().toUpper()), 6550);
    isFunction_ = routine->returns.has_value();
    // Parameters already in the list stay as they are, so types and directions set beforehand win
    // over the signature; only an empty list is filled from it.
    if (params_.Count() == 0) {
        if (isFunction_)
            params_.CreateParam(fieldTypeFor(*routine->returns), QStringLiteral("Result"), ptResult);
        for (const server::RoutineParameter& rp : routine->parameters)
            params_.CreateParam(fieldTypeFor(rp.type), rp.name, paramTypeFor(rp.direction));
    }
    prepared_ = true;
}

void TStoredProc::ExecProc()
{
    if (!prepared_)
        Prepare();
    QString result;
    QStringList arguments;
    // The result goes to the call apart from the arguments, which keep the order of the list:
    // Result, A, B gives the arguments A, B and the result Result.
    for (int i = 0; i < params_.Count(); ++i) {
        const TParam* p = params_.Items(i);
        if (p->ParamType == ptResult)
            result = p->Name;
        else
            arguments.append(p->Name);
    }
    Connection& connection = database()->connection();
    // The cursor lives only for this call, so the output values must be read before the method
    // returns.
    auto cursor = fromServer([&] {
        return connection.prepare(connection.callStatement(StoredProcName.trimmed(), arguments, result));
    });
    bindParams(*cursor, params_, this);
    fromServer([&] { cursor->execute(); });
    readOutParams(*cursor, params_);
}

} // namespace db
