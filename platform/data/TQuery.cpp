#include "platform/data/TQuery.h"

#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "server/StatementRow.h"

#include <algorithm>

namespace db {

TQuery::TQuery(core::TComponent* owner) : TDataSet(owner), params_(this)
{
    SQL.OnChange = [this](core::TStringList&) { sqlChanged(); };
}

TQuery::~TQuery()
{
    cursor_.reset();
    kept_ = {};
    if (attachedTo_)
        attachedTo_->detachDataSet(this);
}

void TQuery::sqlChanged()
{
    Close();
    QString text = SQL.Text();
    // The same text again (a window puts its statement back before each search, a block is
    // switched off that was off): its parameters and its prepared statement still hold.
    if (text == parsedFrom_)
        return;
    QString previousFrom = std::move(parsedFrom_);
    ParsedStatement previous = std::move(parsed_);
    if (cursor_)
        kept_ = {previousFrom, previous, std::move(cursor_), cursorConnection_};
    cursorConnection_ = nullptr;
    fetching_ = false;
    prepared_ = false;
    // A window that switches blocks of its statement on and off goes through the same few texts at
    // every search: each is parsed once.
    constexpr std::size_t kTextsKept = 8;
    const auto known = std::find_if(parsedBefore_.begin(), parsedBefore_.end(),
                                    [&](const auto& before) { return before.first == text; });
    if (kept_.cursor && text == kept_.from) {
        parsed_ = std::move(kept_.parsed);
        cursor_ = std::move(kept_.cursor);
        cursorConnection_ = kept_.connection;
        kept_ = {};
    } else {
        parsed_ = known != parsedBefore_.end() ? known->second : parseParameters(text);
    }
    if (known != parsedBefore_.end())
        parsedBefore_.erase(known);
    if (!previousFrom.isEmpty()) {
        parsedBefore_.insert(parsedBefore_.begin(), {std::move(previousFrom), std::move(previous)});
        if (parsedBefore_.size() > kTextsKept)
            parsedBefore_.pop_back();
    }
    parsedFrom_ = std::move(text);
    params_.Rebuild(parsed_.parameters);
}

void TQuery::SetDatabaseName(const QString& alias)
{
    if (alias == databaseName_ && !database_)
        return;
    Close();
    dropCursor();
    database_ = nullptr;
    databaseName_ = alias;
}

void TQuery::SetDatabase(TDatabase* database)
{
    if (database == database_)
        return;
    Close();
    dropCursor();
    database_ = database;
    databaseName_ = database ? database->DatabaseName() : QString();
}

TDatabase* TQuery::Database() const
{
    if (database_)
        return database_;
    TDatabase* found = TDatabase::FindDatabase(databaseName_);
    if (!found)
        DatabaseError(QStringLiteral("Unknown database: %1").arg(databaseName_), this);
    return found;
}

void TQuery::dropCursor()
{
    cursor_.reset();
    kept_ = {};
    cursorConnection_ = nullptr;
    fetching_ = false;
}

void TQuery::DatabaseDisconnecting(bool databaseDestroyed)
{
    Close();
    dropCursor();
    prepared_ = false;
    if (databaseDestroyed) {
        if (attachedTo_ == database_)
            database_ = nullptr;
        attachedTo_ = nullptr;
    }
}

server::Cursor& TQuery::cursor()
{
    TDatabase* db = Database();
    Connection& connection = db->connection();
    if (attachedTo_ != db) {
        if (attachedTo_)
            attachedTo_->detachDataSet(this);
        db->attachDataSet(this);
        attachedTo_ = db;
    }
    if (!cursor_ || cursorConnection_ != &connection) {
        if (parsed_.text.trimmed().isEmpty())
            DatabaseError(QStringLiteral("No SQL statement available"), this);
        cursor_ = fromServer([&] { return connection.prepare(parsed_.text); });
        cursorConnection_ = &connection;
    }
    return *cursor_;
}

void TQuery::Prepare()
{
    cursor();
    prepared_ = true;
}

void TQuery::UnPrepare()
{
    Close();
    dropCursor();
    prepared_ = false;
}

void TQuery::ExecSQL()
{
    if (Active())
        Close();
    server::Cursor& c = cursor();
    bindParams(c, params_, this);
    fromServer([&] { c.execute(); });
    rowsAffected_ = c.rowsAffected();
    readOutParams(c, params_);
    if (c.isQuery())
        dropCursor();   // a query run for its effect must not keep its read open
}

void TQuery::InternalOpen(std::vector<TColumnDef>& columns)
{
    released_ = false;
    releasedParams_.reset();
    rowsRead_ = 0;
    lastRowRead_.clear();
    server::Cursor& c = cursor();
    bindParams(c, params_, this);
    fromServer([&] { c.execute(); });
    if (!c.isQuery())
        DatabaseError(QStringLiteral("Error creating cursor handle"), this);
    fetching_ = true;
    const int count = c.columnCount();
    columns.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const server::ColumnInfo& info = c.column(i);
        TColumnDef def;
        def.name = info.name;
        def.size = info.size;
        switch (info.type) {
        case server::OracleType::Number: def.type = ftFloat; break;
        case server::OracleType::Varchar2: def.type = ftString; break;
        case server::OracleType::Date: def.type = ftDateTime; break;
        case server::OracleType::Clob: def.type = ftMemo; break;
        case server::OracleType::Blob: def.type = ftBlob; break;
        default: def.type = ftUnknown; break;
        }
        columns.push_back(def);
    }
}

namespace {
// Rows read in bulk from the database go straight into the dataset's records.
class RowsFromServer final : public server::RowSink {
public:
    explicit RowsFromServer(TDataSet::RowWriter& rows) : rows_(rows) {}

    void row(const server::StatementRow& row, int) override { rows_.read(row); }

    // Other cursors (blocks, the server's) give a row's values in the order of the columns: they
    // are kept until the row ends, then handed over in the record's order.
    void null(int c) override { at(c) = QVariant(); }
    void integer(int c, qint64 v) override { at(c) = qlonglong(v); }
    void real(int c, double v) override { at(c) = v; }
    void text(int c, const char* p, int n) override { at(c) = QString::fromUtf8(p, n); }
    void blob(int c, const char* p, int n) override { at(c) = QByteArray(p, n); }
    void value(int c, const QVariant& v) override { at(c) = v; }
    void endRow() override
    {
        for (int i = 0, n = rows_.count(); i < n; ++i)
            if (const int column = rows_.column(i); column >= 0 && column < int(pending_.size()))
                rows_.value(column, pending_[size_t(column)]);
        rows_.endRow();
        pending_.clear();
    }

private:
    QVariant& at(int column)
    {
        if (pending_.size() <= size_t(column))
            pending_.resize(size_t(column) + 1);
        return pending_[size_t(column)];
    }
    TDataSet::RowWriter& rows_;
    std::vector<QVariant> pending_;
};
} // namespace

int TQuery::InternalFetch(RowWriter& rows, int maxRows)
{
    if (!fetching_)
        return 0;
    if (released_)
        readOn();
    RowsFromServer sink(rows);
    const int read = fromServer([&] { return cursor_->fetch(sink, maxRows); });
    rowsRead_ += read;
    if (read < maxRows)
        fetching_ = false;
    return read;
}

void TQuery::InternalClose()
{
    // A result left half read holds the database's read lock: let go of it with the cursor.
    if (fetching_)
        dropCursor();
    released_ = false;
    releasedParams_.reset();
}

bool TQuery::InternalReleaseRead()
{
    if (released_)
        return true;
    if (!fetching_ || !cursor_)
        return false;
    lastRowRead_.clear();
    if (rowsRead_ > 0)
        for (int i = 0; i < cursor_->columnCount(); ++i)
            lastRowRead_.push_back(cursor_->value(i));
    // Run again with the values it was opened with, whatever the window sets meanwhile.
    releasedParams_ = std::make_unique<TParams>(this);
    for (int i = 0; i < params_.Count(); ++i) {
        const TParam* p = params_.Items(i);
        releasedParams_->CreateParam(p->DataType, p->Name, p->ParamType)->Assign(*p);
    }
    cursor_.reset();   // the statement goes, and with it its hold on the database
    cursorConnection_ = nullptr;
    released_ = true;
    return true;
}

void TQuery::readOn()
{
    released_ = false;
    server::Cursor& c = cursor();
    bindParams(c, *releasedParams_, this);
    releasedParams_.reset();
    fromServer([&] { c.execute(); });
    if (rowsRead_ == 0)
        return;
    // The place is just after the row read last: where it still stands (which also tells apart
    // rows alike in every column), else wherever rows other sessions committed since moved it;
    // where that row is gone or changed, after as many rows as were read.
    const auto isLastRead = [&] {
        for (int i = 0; i < int(lastRowRead_.size()); ++i)
            if (c.value(i) != lastRowRead_[std::size_t(i)])
                return false;
        return true;
    };
    const auto skipRowsRead = [&] {
        long long skipped = 0;
        while (skipped < rowsRead_ && fromServer([&] { return c.next(); }))
            ++skipped;
        return skipped == rowsRead_;
    };
    if (skipRowsRead() && isLastRead())
        return;
    fromServer([&] { c.execute(); });
    while (fromServer([&] { return c.next(); }))
        if (isLastRead())
            return;
    fromServer([&] { c.execute(); });
    skipRowsRead();
}

} // namespace db
