#pragma once
// The update object of a cached-updates dataset: one statement per kind of change, its parameters
// filled from the record being applied (a field's name for its new value, OLD_ and the name for
// the value as it was read).
//
// Two sessions may change one row between a read and an apply. Unless the dataset writes blind
// (UpdateMode upWhereKeyOnly), an UPDATE of the form "UPDATE table SET col = expr, ... WHERE cond"
// is applied as the classic "where changed" rule has it: it writes only the assignments that
// change something (an assignment whose binds are all fields left as read is left out, so it
// cannot put an old value back over another session's), and first locks the row and reads the
// columns it changes: one that no longer holds the value read is refused with ERecordChanged
// (CLOB and BLOB columns, and fields without pfInWhere, are not compared). A row gone raises it
// too, for an UPDATE and for a DELETE.
#include "platform/data/TQuery.h"

#include <QSet>
#include <optional>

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
    // changes none or several raises "Update failed" (ERecordChanged where the dataset checks
    // for other sessions' changes), so a lost update is never taken as done.
    void ExecSQL(TUpdateKind kind);
    void Apply(TUpdateKind kind);

    // The columns an UPDATE of `kind` writes that are fields of the dataset, as its table holds
    // them now for the record being applied (field name -> value); nullopt when the row is gone
    // or the statement is not a plain UPDATE.
    std::optional<QHash<QString, QVariant>> ReadRecord(TUpdateKind kind);

    // Told of every record applied through an update object, with the record as the dataset's
    // fields read it: the test programs check there that no field a window changed is left out of
    // the statement that writes it. Null in the program.
    static inline std::function<void(const TUpdateSQL&, TUpdateKind)> OnApply;

    void dataSetDestroyed(TDataSet* dataSet);

    // An UPDATE or DELETE read into its parts (offsets into the statement's text).
    struct Assignment {
        QString column;          // upper case, without qualifier
        int begin = 0, end = 0;  // "col = expr"
        int valueBegin = 0;      // expr
        QStringList binds;       // upper case, without the colon
    };
    struct Shape {
        QString text;            // the lines as written ("::" kept)
        bool oneRow = false;     // INSERT, UPDATE or DELETE: one row per applied record
        bool parsed = false;     // an UPDATE or DELETE read into the parts below
        bool isUpdate = false;
        int headEnd = 0;         // "UPDATE t SET" or "DELETE FROM t"
        QString table;           // as written, alias included
        std::vector<Assignment> assignments;
        int conditionBegin = -1, conditionEnd = -1;   // after WHERE
        QStringList conditionBinds;
        QStringList conditionColumns;   // the column each bind is compared with ("SEQ = :OLD_CHAVE"), else the bind
    };

private:
    const Shape& shape(TUpdateKind kind);
    QString writtenChanges(TUpdateKind kind);
    QSet<QString> fieldsReadWithDefault();
    TQuery* statementFor(TUpdateKind kind, const QString& text);   // the statement sent instead
    [[noreturn]] void recordChanged(TUpdateKind kind);

    TQuery* queries_[3];
    Shape shapes_[3];
    struct {
        QString text;            // of the dataset's query
        QSet<QString> fields;
    } readWithDefault_;
    TQuery* rewritten_ = nullptr;
    TDataSet* dataSet_ = nullptr;
};

} // namespace db
