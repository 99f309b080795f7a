#pragma once
// A query on a database named by alias: SQL held as lines, ":name" parameters parsed from the
// text, rows fetched from the database as the dataset is walked.
#include "core/TStringList.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TParams.h"

#include <utility>
#include <vector>

namespace server { class Cursor; }

namespace db {

class Connection;

class TQuery : public TDataSet {
    NORIX_CLASS(TQuery, TDataSet)
public:
    explicit TQuery(core::TComponent* owner = nullptr);
    ~TQuery() override;

    // Changing the lines closes the query and parses its parameters again; parameters whose name
    // stays keep their type and value.
    core::TStringList SQL;
    QString Text() const { return parsed_.text; }     // the text sent, "::" made one colon

    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& alias);
    // Binds the query to a connection object directly, as the other data-access library does.
    void SetDatabase(TDatabase* database);
    TDatabase* Database() const;                      // raises "Unknown database: X"
    bool RequestLive = false;                         // the cache and update object decide instead

    TParams& Params() { return params_; }
    int ParamCount() const { return params_.Count(); }
    TParam* ParamByName(const QString& name) const { return params_.ParamByName(name); }

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return prepared_; }
    void ExecSQL();
    long long RowsAffected() const { return rowsAffected_; }

    TDatabase* UpdateDatabase() const override { return Database(); }
    void DatabaseDisconnecting(bool databaseDestroyed) override;

protected:
    void InternalOpen(std::vector<TColumnDef>& columns) override;
    int InternalFetch(RowWriter& rows, int maxRows) override;
    void InternalClose() override;
    bool InternalReleaseRead() override;
    bool InternalReadReleased() const override { return released_; }

private:
    void sqlChanged();
    server::Cursor& cursor();                         // prepared on the database's connection
    void dropCursor();
    void readOn();                                    // runs a released result again up to where it was

    ParsedStatement parsed_;
    QString parsedFrom_;                  // the SQL text parsed_ was made from
    std::vector<std::pair<QString, ParsedStatement>> parsedBefore_;   // texts parsed lately, the last first
    TParams params_;
    QString databaseName_;
    TDatabase* database_ = nullptr;                   // set directly, else found by alias
    TDatabase* attachedTo_ = nullptr;
    std::unique_ptr<server::Cursor> cursor_;
    Connection* cursorConnection_ = nullptr;
    // The statement last prepared, kept while the lines go through other texts: a window that
    // writes its statement in steps before each search (blocks switched off, then on, a
    // criterion written in) comes back to it and runs it without preparing it again.
    struct KeptStatement {
        QString from;
        ParsedStatement parsed;
        std::unique_ptr<server::Cursor> cursor;
        Connection* connection = nullptr;
    };
    KeptStatement kept_;
    bool prepared_ = false;
    bool fetching_ = false;
    long long rowsAffected_ = -1;
    // A result half read that let go of the database: the parameters it was run with, how many
    // rows were read and the last of them, to find the place again.
    bool released_ = false;
    long long rowsRead_ = 0;
    std::vector<QVariant> lastRowRead_;
    std::unique_ptr<TParams> releasedParams_;
};

} // namespace db
