#pragma once
// A server procedure or function called by name, with its parameters and their directions as the
// database declares them; the call is the database connection's own statement for it.
#include "core/TComponent.h"
#include "platform/data/TParams.h"

namespace db {

class TDatabase;

class TStoredProc : public core::TComponent {
    NORIX_CLASS(TStoredProc, core::TComponent)
public:
    explicit TStoredProc(core::TComponent* owner = nullptr);

    QString StoredProcName;
    QString DatabaseName;
    void SetDatabase(TDatabase* database) { database_ = database; }

    TParams& Params() { return params_; }
    TParam* ParamByName(const QString& name) const { return params_.ParamByName(name); }

    // Creates the parameters from the routine's signature when none are declared (a function's
    // value comes first, as "Result"); raises when the server has no such routine.
    void Prepare();
    void UnPrepare() { prepared_ = false; }
    bool Prepared() const { return prepared_; }
    void ExecProc();

private:
    TDatabase* database() const;                   // raises "Unknown database: X"

    TParams params_;
    TDatabase* database_ = nullptr;
    bool prepared_ = false;
    bool isFunction_ = false;
};

} // namespace db
