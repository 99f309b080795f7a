/*
 * Drives a query through its states over three known rows and checks which events fire, where the
 * cursor stands and what an aborted event leaves behind. EventLog hooks the dataset's event slots,
 * and two table-driven tests run actions against it and compare the outcome with the expected
 * values. Their edits stay in cached updates that are not applied, so the table keeps its three
 * rows. The remaining tests check navigation and a change of SQL without a log.
 */
#include "DataFixture.h"
#include "core/Exceptions.h"

using namespace db;

namespace {

// Records every dataset event by name, in the order they fire.
class EventLog {
public:
    explicit EventLog(TDataSet* ds)
    {
        const std::vector<std::pair<const char*, TDataSetNotifyEvent*>> hooks = {
            {"BeforeOpen", &ds->BeforeOpen}, {"AfterOpen", &ds->AfterOpen},
            {"BeforeClose", &ds->BeforeClose}, {"AfterClose", &ds->AfterClose},
            {"BeforeInsert", &ds->BeforeInsert}, {"AfterInsert", &ds->AfterInsert},
            {"OnNewRecord", &ds->OnNewRecord}, {"BeforeEdit", &ds->BeforeEdit},
            {"AfterEdit", &ds->AfterEdit}, {"BeforePost", &ds->BeforePost},
            {"AfterPost", &ds->AfterPost}, {"BeforeCancel", &ds->BeforeCancel},
            {"AfterCancel", &ds->AfterCancel}, {"BeforeDelete", &ds->BeforeDelete},
            {"AfterDelete", &ds->AfterDelete}, {"BeforeScroll", &ds->BeforeScroll},
            {"AfterScroll", &ds->AfterScroll},
        };
        // Assigning a slot replaces whatever handler it held, and the handlers capture this log,
        // so the log must be alive whenever the dataset fires an event.
        for (const auto& [name, slot] : hooks) {
            const QString n = QString::fromLatin1(name);
            *slot = [this, n](TDataSet&) {
                // Logged before the abort, so the event that stops an action is still in the list;
                // an empty abortIn matches no name and lets every event pass.
                events.append(n);
                if (n == abortIn)
                    core::Abort();
            };
            hooks_.insert(n, slot);
        }
    }
    QStringList take() { return std::exchange(events, {}); }
    QStringList events;
    QString abortIn;
private:
    QHash<QString, TDataSetNotifyEvent*> hooks_;
};

class DataSetStates : public datatest::DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        addItem(1, QStringLiteral("A"), 10);
        addItem(2, QStringLiteral("B"), 20);
        addItem(3, QStringLiteral("C"), 30);
    }
};

struct Step {
    const char* name;
    std::function<void(TDataSet&)> action;
    QStringList events;
    TDataSetState state;
};

TEST_F(DataSetStates, EventOrderOfEachAction)
{
    TQuery* q = cachedItems();
    EventLog log(q);
    auto set = [](TDataSet& ds, const char* v) { ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromLatin1(v)); };
    // The steps share one query and each starts where the one before left it, so their order
    // matters: "next" reaches row 2, "post" renames it to X, "scroll posts" ends on row 1, and
    // "scroll cancels" moves to row 2, which "delete" removes. In "last at eof" the second
    // BeforeScroll has no AfterScroll, because Next finds no row to move to.
    const std::vector<Step> steps = {
        {"open", [](TDataSet& ds) { ds.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}, dsBrowse},
        {"next", [](TDataSet& ds) { ds.Next(); }, {"BeforeScroll", "AfterScroll"}, dsBrowse},
        {"edit", [](TDataSet& ds) { ds.Edit(); }, {"BeforeEdit", "AfterEdit"}, dsEdit},
        {"post", [&](TDataSet& ds) { set(ds, "X"); ds.Post(); }, {"BeforePost", "AfterPost"}, dsBrowse},
        {"insert", [](TDataSet& ds) { ds.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}, dsInsert},
        {"cancel", [](TDataSet& ds) { ds.Cancel(); }, {"BeforeCancel", "AfterCancel"}, dsBrowse},
        {"append", [](TDataSet& ds) { ds.Append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}, dsInsert},
        // Scrolling away from a typed row posts it; from an untouched one cancels it.
        {"scroll posts", [&](TDataSet& ds) { ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(9); ds.First(); },
         {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}, dsBrowse},
        {"scroll cancels", [](TDataSet& ds) { ds.Edit(); ds.Next(); },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}, dsBrowse},
        {"delete", [](TDataSet& ds) { ds.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}, dsBrowse},
        {"last at eof", [](TDataSet& ds) { ds.Last(); ds.Next(); },
         {"BeforeScroll", "AfterScroll", "BeforeScroll"}, dsBrowse},
        {"close", [](TDataSet& ds) { ds.Close(); }, {"BeforeClose", "AfterClose"}, dsInactive},
    };
    for (const Step& s : steps) {
        s.action(*q);
        EXPECT_EQ(log.take(), s.events) << s.name;
        EXPECT_EQ(q->State(), s.state) << s.name;
    }
}

struct AbortCase {
    const char* event;
    std::function<void(TDataSet&)> action;
    TDataSetState state;   // where the dataset stays
    int records;
    const char* nome;      // NOME of the active record afterwards
};

TEST_F(DataSetStates, SilentAbortInABeforeEventStopsTheAction)
{
    // Each case is stopped on row 1, whose NOME is "A". A refused post leaves the typed "Z" in the
    // row being edited, and a refused cancel stays in edit too; an insert stopped in OnNewRecord
    // drops the new row, so the count is still 3.
    const std::vector<AbortCase> cases = {
        {"BeforeInsert", [](TDataSet& ds) { ds.Insert(); }, dsBrowse, 3, "A"},
        {"BeforeScroll", [](TDataSet& ds) { ds.Append(); }, dsBrowse, 3, "A"},
        {"OnNewRecord", [](TDataSet& ds) { ds.Insert(); }, dsBrowse, 3, "A"},
        {"BeforeEdit", [](TDataSet& ds) { ds.Edit(); }, dsBrowse, 3, "A"},
        {"BeforePost", [](TDataSet& ds) { ds.Edit(); ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Z")); ds.Post(); },
         dsEdit, 3, "Z"},
        {"BeforeCancel", [](TDataSet& ds) { ds.Edit(); ds.Cancel(); }, dsEdit, 3, "A"},
        {"BeforeDelete", [](TDataSet& ds) { ds.Delete(); }, dsBrowse, 3, "A"},
        {"BeforeScroll", [](TDataSet& ds) { ds.Next(); }, dsBrowse, 3, "A"},
        {"BeforeClose", [](TDataSet& ds) { ds.Close(); }, dsBrowse, 3, "A"},
    };
    for (const AbortCase& c : cases) {
        // A new query for each case, since some end in dsEdit; nothing was applied, so it reads
        // the same three rows again.
        TQuery* q = cachedItems();
        q->Open();
        EventLog log(q);
        log.abortIn = QString::fromLatin1(c.event);
        EXPECT_THROW(c.action(*q), core::EAbort) << c.event;
        EXPECT_EQ(q->State(), c.state) << c.event;
        EXPECT_EQ(q->RecordCount(), c.records) << c.event;
        EXPECT_EQ(q->RecNo(), 1) << c.event;
        EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QString::fromLatin1(c.nome)) << c.event;
        EXPECT_FALSE(q->UpdatesPending()) << c.event;
        // Disarmed first, so that an event fired while the query is freed cannot throw.
        log.abortIn.clear();
        q->Free();
    }
    // BeforeOpen needs its own run, because the loop above attaches the log to a query that is
    // already open.
    TQuery* q = cachedItems();
    EventLog log(q);
    log.abortIn = QStringLiteral("BeforeOpen");
    EXPECT_THROW(q->Open(), core::EAbort);
    EXPECT_FALSE(q->Active());
}

TEST_F(DataSetStates, NavigationFlagsAndCounts)
{
    TQuery* q = query(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM ORDER BY ID"));
    q->Open();
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    QList<int> seen;
    // The Next that sets Eof leaves the cursor on the last row, hence RecNo 3 after the loop.
    while (!q->Eof()) {
        seen << q->FieldByName(QStringLiteral("ID"))->AsInteger();
        q->Next();
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_EQ(q->RecNo(), 3);
    q->Prior();
    EXPECT_EQ(q->RecNo(), 2);
    // MoveBy returns the rows actually moved, with their sign: from row 2 of 3 a move of 5 gives
    // 1, and from row 3 a move of -10 gives -2.
    EXPECT_EQ(q->MoveBy(5), 1);
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->MoveBy(-10), -2);
    EXPECT_TRUE(q->Bof());
    q->SetRecNo(2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(q->RecordCount(), 3);

    // Deleting every row from the top leaves an empty set at Eof.
    q->CachedUpdates = true;
    q->First();
    // Delete brings the following row under the cursor, so the loop needs no Next; adding one
    // would skip rows.
    while (!q->Eof())
        q->Delete();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_EQ(q->RecNo(), 0);
    EXPECT_THROW(q->Delete(), core::EDatabaseError);

    q->Close();
    q->SQL.SetText(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM WHERE 1 = 2"));
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_TRUE(q->Eof() && q->Bof());
    q->Edit();   // editing an empty set inserts, as on the platform
    EXPECT_EQ(q->State(), dsInsert);
}

TEST_F(DataSetStates, ChangingTheSqlClosesTheQuery)
{
    TQuery* q = query(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM"));
    q->Open();
    // The added line closes the query at once, without a call to Close; the new text runs at the
    // next Open and keeps IDs 2 and 3.
    q->SQL.Add(QStringLiteral("WHERE ID > 1"));
    EXPECT_FALSE(q->Active());
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
}

} // namespace
