#pragma once
// The embedded engine with every statement a window sends written down, its binds and the rows it
// read, so that a benchmark can replay the same work straight on the engine's cursor as its baseline.
#include "platform/data/Connection.h"
#include "server/Session.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <tuple>
#include <vector>

namespace bench {

struct RecordedStatement {
    QString sql;
    std::vector<std::tuple<QString, QVariant, server::BindDirection, server::OracleType>> binds;
    int rows = 0;   // rows the window read
};

class RecordingCursor final : public server::Cursor {
public:
    // `recording` is the connection's: a cursor prepared before the recording began records too.
    RecordingCursor(std::unique_ptr<server::Cursor> inner, std::vector<RecordedStatement>* const* recording, QString sql)
        : inner_(std::move(inner)), recording_(recording), sql_(std::move(sql))
    {
    }
    QStringList parameterNames() const override { return inner_->parameterNames(); }
    void bind(const QString& name, const QVariant& value, server::BindDirection direction, server::OracleType type) override
    {
        // A bind holds until bound again: a statement kept and run many times binds each name anew.
        auto same = std::find_if(binds_.begin(), binds_.end(), [&](const auto& b) {
            return std::get<0>(b).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same != binds_.end())
            *same = {name, value, direction, type};
        else
            binds_.emplace_back(name, value, direction, type);
        inner_->bind(name, value, direction, type);
    }
    void clearBindings() override
    {
        binds_.clear();
        inner_->clearBindings();
    }
    void execute() override
    {
        recorded_ = *recording_;
        current_ = -1;
        if (recorded_) {
            recorded_->push_back({sql_, binds_, 0});
            current_ = int(recorded_->size()) - 1;
        }
        inner_->execute();
    }
    bool next() override
    {
        const bool more = inner_->next();
        if (more && recorded_ && current_ >= 0)
            ++(*recorded_)[std::size_t(current_)].rows;
        return more;
    }
    int columnCount() const override { return inner_->columnCount(); }
    const server::ColumnInfo& column(int index) const override { return inner_->column(index); }
    QVariant value(int index) const override { return inner_->value(index); }
    int fetch(server::RowSink& sink, int maxRows) override
    {
        const int read = inner_->fetch(sink, maxRows);
        if (recorded_ && current_ >= 0)
            (*recorded_)[std::size_t(current_)].rows += read;
        return read;
    }
    long long rowsAffected() const override { return inner_->rowsAffected(); }
    QVariant outValue(const QString& name) const override { return inner_->outValue(name); }
    bool isQuery() const override { return inner_->isQuery(); }

private:
    std::unique_ptr<server::Cursor> inner_;
    std::vector<RecordedStatement>* const* recording_;
    std::vector<RecordedStatement>* recorded_ = nullptr;   // where its last execution went
    QString sql_;
    std::vector<std::tuple<QString, QVariant, server::BindDirection, server::OracleType>> binds_;
    int current_ = -1;
};

// Writes down every statement while `recording` is set.
class RecordingConnection final : public db::Connection {
public:
    explicit RecordingConnection(server::Session& session) : inner_(db::embeddedConnection(session)) {}
    std::vector<RecordedStatement>* recording = nullptr;
    std::unique_ptr<server::Cursor> prepare(const QString& sql) override
    {
        return std::make_unique<RecordingCursor>(inner_->prepare(sql), &recording, sql);
    }
    std::optional<db::RoutineSignature> describeRoutine(const QString& name) override { return inner_->describeRoutine(name); }
    QString callStatement(const QString& name, const QStringList& arguments, const QString& result) const override
    {
        return inner_->callStatement(name, arguments, result);
    }
    void commit() override { inner_->commit(); }
    void rollback() override { inner_->rollback(); }
    bool inTransaction() const override { return inner_->inTransaction(); }
    void savepoint(const QString& name) override { inner_->savepoint(name); }
    void rollbackToSavepoint(const QString& name) override { inner_->rollbackToSavepoint(name); }
    void releaseSavepoint(const QString& name) override { inner_->releaseSavepoint(name); }
    std::unique_ptr<db::Connection> openSibling(const QString& user, const QString& password) const override
    {
        return inner_->openSibling(user, password);
    }
    server::Session* embeddedSession() const override { return inner_->embeddedSession(); }

private:
    std::unique_ptr<db::Connection> inner_;
};

// The recorded statements sent again straight on the session's cursor, each reading the rows the
// window read; returns the rows read.
inline int replay(server::Session& session, const std::vector<RecordedStatement>& statements)
{
    int rows = 0;
    for (const RecordedStatement& s : statements) {
        auto cursor = session.prepare(s.sql);
        for (const auto& [name, value, direction, type] : s.binds)
            cursor->bind(name, value, direction, type);
        cursor->execute();
        for (int row = 0; row < s.rows && cursor->next(); ++row, ++rows)
            for (int column = 0; column < cursor->columnCount(); ++column)
                benchmark::DoNotOptimize(cursor->value(column));
    }
    return rows;
}

} // namespace bench
