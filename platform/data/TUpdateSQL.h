#pragma once
// The update object of a cached-updates dataset: one statement per kind of change, its parameters
// filled from the record being applied (a field's name for its new value, OLD_ and the name for
// the value as it was read).
#include "platform/data/TQuery.h"

namespace db {

class TUpdateSQL : public core::TComponent {
    NORIX_CLASS(TUpdateSQL, core::TComponent)
public:
    explicit TUpdateSQL(core::TComponent* owner = nullptr);
    ~TUpdateSQL() override;

    core::TStringList& InsertSQL;
    core::TStringList& ModifySQL;
    core::TStringList& DeleteSQL;
    core::TStringList& SQL(TUpdateKind kind) { return Query(kind)->SQL; }
    TQuery* Query(TUpdateKind kind) const { return queries_[kind]; }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

    void SetParams(TUpdateKind kind);
    // Runs the statement on the dataset's database; a statement that should change one row and
    // changes none or several raises "Update failed", so a lost update is never taken as done.
    void ExecSQL(TUpdateKind kind);
    void Apply(TUpdateKind kind);

    // Told of every record applied through an update object, with the record as the dataset's
    // fields read it: the test programs check there that no field a window changed is left out of
    // the statement that writes it. Null in the program.
    static inline std::function<void(const TUpdateSQL&, TUpdateKind)> OnApply;

    void dataSetDestroyed(TDataSet* dataSet);

private:
    bool changesOneRow(TUpdateKind kind);

    TQuery* queries_[3];
    // Whether each statement text changes one row, worked out once per text.
    struct RowCountRule {
        QString text;
        bool oneRow = false;
    };
    RowCountRule rowCountRules_[3];
    TDataSet* dataSet_ = nullptr;
};

} // namespace db
