#pragma once
// What the benchmarks that walk a window road on the demo database file share: the file in a
// folder of its own with every statement the windows send recorded, the process's processor time
// for the steps, and the benchmark's user answering in place of the dialogs.
#include "bench/StatementRecorder.h"
#include "host/DemoDatabase.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct RecordedDemo {
    // `fill` adds its rows (and commits) before the windows' connection is attached.
    explicit RecordedDemo(const std::function<void(server::Session&)>& fill)
    {
        session = host::openDemoDatabase(folder.filePath(QStringLiteral("demo.db")));
        fill(*session);
        connection = std::make_shared<RecordingConnection>(*session);
        database.reset(new db::TDatabase());
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(connection);
    }

    QTemporaryDir folder;
    std::unique_ptr<server::Session> session;
    std::shared_ptr<RecordingConnection> connection;
    core::Owned<db::TDatabase> database;
    std::vector<RecordedStatement> statements;   // of the last walk
};

// The benchmark's user answers while it lives.
struct ScopedInteraction {
    explicit ScopedInteraction(ui::TUserInteraction* user) : before(ui::Application->SetInteraction(user)) {}
    ~ScopedInteraction() { ui::Application->SetInteraction(before); }
    ui::TUserInteraction* before;
};

// The first page as a grid reads it: every column of the rows read, the current record left where
// it is (a walk would scroll the detail window the list feeds at every row).
inline int readFirstPage(int page, db::TDataSet& q)
{
    if (q.LoadedRowCount() < page)
        q.FetchMore(page - q.LoadedRowCount());
    const int rows = std::min(page, q.LoadedRowCount());
    for (int row = 0; row < rows; ++row)
        for (int f = 0; f < q.FieldCount(); ++f)
            benchmark::DoNotOptimize(q.RowValue(row, q.Fields(f)));
    return rows;
}

// A list's baseline: the statement `text` on the engine's cursor with the binds of the query that
// sent it, every column of its first `page` rows. Not inlined, so that a profile can find it.
[[gnu::noinline]] inline int readFirstPageOnCursor(server::Session& session, const QString& text, db::TQuery& q,
                                                   int page)
{
    auto cursor = session.prepare(text);
    for (int i = 0; i < q.ParamCount(); ++i)
        cursor->bind(q.Params().Items(i)->Name, q.Params().Items(i)->Value());
    cursor->execute();
    int rows = 0;
    for (; rows < page && cursor->next(); ++rows)
        for (int c = 0; c < cursor->columnCount(); ++c)
            benchmark::DoNotOptimize(cursor->value(c));
    return rows;
}

} // namespace bench
