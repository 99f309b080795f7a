/*
 * Checks how an open query moves over its rows and what it reports while it does: searches,
 * lookups, bookmarks, record numbers under cached edits, and the events a data source hands to its
 * controls. The tests first fill NORIX.TESTE_ITEM with consecutive ids and then open a query whose
 * rows come in ID order, so a record number equals the ID until a cached insert or delete shifts
 * it. Many expectations lean on that equality. RecordingLink turns the calls it gets into short
 * texts, which lets the last test compare both the events and their order.
 */
#include "DataFixture.h"
#include "core/Exceptions.h"
#include "platform/data/TDataSource.h"

using namespace db;

namespace {

class Navigation : public datatest::DataTest {
protected:
    TQuery* items()
    {
        // Rows 2 and 3 share VALOR 20, so a search on VALOR;NOME has to compare both fields to
        // tell them apart. The rows must be in the table before the query opens.
        addItem(1, QStringLiteral("Caneta"), 10);
        addItem(2, QStringLiteral("caderno"), 20);
        addItem(3, QStringLiteral("Lápis"), 20);
        TQuery* q = query(QStringLiteral("SELECT ID, NOME, VALOR FROM NORIX.TESTE_ITEM ORDER BY ID"));
        q->Open();
        return q;
    }
};

struct LocateCase {
    const char* keys;
    QVariant values;
    TLocateOptions options;
    // Zero can serve as a marker because items() gives out ids 1 to 3 only.
    int foundId;   // 0: not found
};

TEST_F(Navigation, LocateByOneOrSeveralFieldsWithOptions)
{
    TQuery* q = items();
    // With case ignored, the partial key "ca" fits both Caneta and caderno, and the first in ID
    // order is expected. The text "3" has to match a numeric ID, and a null value finds nothing
    // because no NOME here is null.
    const std::vector<LocateCase> cases = {
        {"ID", 2, 0, 2},
        {"id", QStringLiteral("3"), 0, 3},
        {"NOME", QStringLiteral("CADERNO"), 0, 0},
        {"NOME", QStringLiteral("CADERNO"), loCaseInsensitive, 2},
        {"NOME", QStringLiteral("Can"), loPartialKey, 1},
        {"NOME", QStringLiteral("ca"), loPartialKey | loCaseInsensitive, 1},
        {"VALOR;NOME", QVariantList{20, QStringLiteral("Lápis")}, 0, 3},
        {"VALOR;NOME", QVariantList{10, QStringLiteral("Lápis")}, 0, 0},
        {"NOME", QVariant(), 0, 0},
    };
    for (const LocateCase& c : cases) {
        // Back to record 1 before each case: the check after a failed search relies on this
        // starting point.
        q->First();
        const bool found = q->Locate(QString::fromLatin1(c.keys), c.values, c.options);
        EXPECT_EQ(found, c.foundId != 0) << c.keys;
        if (found)
            EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), c.foundId) << c.keys;
        else
            EXPECT_EQ(q->RecNo(), 1) << c.keys;   // a failed search does not move
    }
}

TEST_F(Navigation, LookupAnswersWithoutMoving)
{
    TQuery* q = items();
    // Record 2 is neither the first row nor one of the rows looked up below, so a stray move would
    // show in the RecNo check at the end.
    q->Next();
    EXPECT_EQ(q->Lookup(QStringLiteral("ID"), 3, QStringLiteral("NOME")).toString(), QStringLiteral("Lápis"));
    // Several result fields come back as one list, in the order they are named.
    const QVariantList both = q->Lookup(QStringLiteral("ID"), 1, QStringLiteral("NOME;VALOR")).toList();
    EXPECT_EQ(both, (QVariantList{QStringLiteral("Caneta"), 10.0}));
    EXPECT_FALSE(q->Lookup(QStringLiteral("ID"), 9, QStringLiteral("NOME")).isValid());
    EXPECT_EQ(q->RecNo(), 2);
}

TEST_F(Navigation, BookmarksSurviveInsertsAndDeletes)
{
    TQuery* q = items();
    // The insert and the delete stay in the dataset; this test applies nothing to the table.
    q->CachedUpdates = true;
    q->Last();
    const TBookmark mark = q->GetBookmark();
    q->First();
    // The new row goes in before record 1, so ID 3 moves from record 3 to record 4 and the
    // bookmark has to follow the row, not its number.
    q->Insert();
    q->FieldByName(QStringLiteral("ID"))->SetAsInteger(0);
    q->Post();
    q->GotoBookmark(mark);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_EQ(q->RecNo(), 4);
    q->Delete();
    EXPECT_FALSE(q->BookmarkValid(mark));
    EXPECT_THROW(q->GotoBookmark(mark), core::EDatabaseError);
}

// Past some 50,000 rows the row list and the packed records move to huge-page blocks: record
// numbers, bookmarks, cached edits and their cancelling must not notice.
TEST_F(Navigation, LargeResultKeepsRecordNumbersBookmarksAndCachedEdits)
{
    constexpr int kRows = 60000;
    addItem(1, QStringLiteral("Item 1"), 0.5);
    // Each pass copies the rows present so far with ID + have, so the ids stay consecutive: 1,
    // then 2, then 3 and 4, then 5 to 8.
    for (int have = 1; have < kRows; have *= 2)   // doubled up to 65,536, then cut
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME, VALOR) "
                            "SELECT ID + %1, 'Item ' || (ID + %1), (ID + %1) * 0.5 FROM NORIX.TESTE_ITEM").arg(have));
    exec(QStringLiteral("DELETE FROM NORIX.TESTE_ITEM WHERE ID > %1").arg(kRows));
    TQuery* q = cachedItems();
    q->Open();
    EXPECT_EQ(q->RecordCount(), kRows);
    q->SetRecNo(55000);
    const TBookmark mark = q->GetBookmark();
    q->First();
    q->Insert();
    q->FieldByName(QStringLiteral("ID"))->SetAsInteger(0);
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Novo"));
    q->Post();
    // The insert at the front pushed the ids up by one record, so record 30001 holds ID 30000.
    q->SetRecNo(30001);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 30000);
    q->Delete();
    // One insert and one delete ahead of the marked row cancel out, so ID 55000 is record 55000
    // again.
    q->GotoBookmark(mark);
    EXPECT_EQ(q->RecNo(), 55000);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Item 55000"));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("DOBRO"))->AsFloat(), 55000.0);
    q->Last();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), kRows);

    q->CancelUpdates();
    EXPECT_EQ(q->RecordCount(), kRows);
    q->SetRecNo(30000);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 30000);

    // ID 60000 is deleted, which leaves 59,999 both as the row count and as the highest ID.
    q->Last();
    q->Delete();
    database->StartTransaction();
    q->ApplyUpdates();
    database->Commit();
    const QList<QVariantList> left = rows(QStringLiteral("SELECT COUNT(*), MAX(ID) FROM NORIX.TESTE_ITEM"));
    EXPECT_EQ(left.value(0), (QVariantList{kRows - 1, kRows - 1}));
}

// Large blocks of a dataset that goes away serve the next large result, never one still open.
TEST_F(Navigation, LargeResultsReadRightInMemoryOfDatasetsGoneBefore)
{
    constexpr int kRows = 200000;
    addItem(1, QStringLiteral("Item 1"), 0.5);
    for (int have = 1; have < kRows; have *= 2)
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME, VALOR) "
                            "SELECT ID + %1, 'Item ' || (ID + %1), 0 FROM NORIX.TESTE_ITEM").arg(have));
    exec(QStringLiteral("DELETE FROM NORIX.TESTE_ITEM WHERE ID > %1").arg(kRows));
    const auto openAll = [] {
        // Held by a unique_ptr, not by the fixture's owner, so that a dataset can be destroyed at
        // a chosen moment.
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("data_base"));
        q->SQL.SetText(QStringLiteral("SELECT ID, NOME FROM NORIX.TESTE_ITEM ORDER BY ID"));
        q->Open();
        q->Last();
        return q;
    };
    auto first = openAll();
    auto second = openAll();
    // The order is the point: first dies while second is still open, and only then does third read
    // its rows. Both survivors must afterwards show the right names.
    first.reset();
    auto third = openAll();
    for (TQuery* q : {second.get(), third.get()})
        for (int recNo : {1, 65537, 150000, kRows}) {
            q->SetRecNo(recNo);
            EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("Item %1").arg(recNo));
        }
}

// What a data-aware control hears from its data source.
class RecordingLink : public TDataLink {
public:
    QStringList heard;
    void ActiveChanged() override { heard << QStringLiteral("active"); }
    // Without a dataset there is no state to ask for, so -1 is recorded.
    void StateChanged() override { heard << QStringLiteral("state:%1").arg(DataSet() ? DataSet()->State() : -1); }
    void DataSetChanged() override { heard << QStringLiteral("changed"); }
    void DataSetScrolled(int distance) override { heard << QStringLiteral("scrolled:%1").arg(distance); }
    void RecordChanged(TField* f) override { heard << QStringLiteral("record:%1").arg(f ? f->FieldName() : QStringLiteral("-")); }
    void ControlsDisabledChanged(bool disabled) override { heard << (disabled ? QStringLiteral("disabled") : QStringLiteral("enabled")); }
    void UpdateData() override { heard << QStringLiteral("update"); }
};

TEST_F(Navigation, DataSourceTellsItsControlsWhatChanged)
{
    addItem(1, QStringLiteral("A"), 1);
    addItem(2, QStringLiteral("B"), 2);
    TQuery* q = query(QStringLiteral("SELECT ID, NOME FROM NORIX.TESTE_ITEM ORDER BY ID"));
    q->CachedUpdates = true;
    auto* ds = new TDataSource(&owner);
    ds->SetDataSet(q);
    RecordingLink link;
    link.SetDataSource(ds);
    QStringList dataChanges;
    ds->OnDataChange = [&](TDataSource&, TField* f) { dataChanges << (f ? f->FieldName() : QStringLiteral("-")); };

    // Hands over the events heard since the last call and empties the list, so each expectation
    // covers one step only.
    auto take = [&] { return std::exchange(link.heard, {}); };
    take();
    q->Open();
    EXPECT_EQ(take(), (QStringList{"active", "state:1"}));
    q->Next();
    EXPECT_EQ(take(), (QStringList{"scrolled:1"}));
    EXPECT_TRUE(link.Edit());   // AutoEdit puts the dataset in edit state
    EXPECT_EQ(take(), (QStringList{"state:2", "record:-"}));
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Z"));
    EXPECT_EQ(take(), (QStringList{"record:NOME"}));
    q->Post();
    // The controls are asked for their pending input first, while the record is still being
    // edited.
    EXPECT_EQ(take(), (QStringList{"update", "state:1", "changed"}));
    // The two moves below are not reported one by one; a single "changed" follows once the
    // controls are enabled.
    q->DisableControls();
    q->First();
    q->Next();
    q->EnableControls();
    EXPECT_EQ(take(), (QStringList{"disabled", "enabled", "changed"}));
    EXPECT_TRUE(q->ControlsDisabled() == false);
    EXPECT_EQ(dataChanges.last(), QStringLiteral("-"));
    EXPECT_TRUE(dataChanges.contains(QStringLiteral("NOME")));

    // Read again meanwhile, by another statement: the controls take its fields as at an open.
    q->CancelUpdates();
    take();
    // Closing and opening while disabled shrinks to one "active" at the end, instead of "changed",
    // because the fields are different ones now.
    q->DisableControls();
    q->Close();
    q->SQL.SetText(QStringLiteral("SELECT NOME FROM NORIX.TESTE_ITEM ORDER BY ID"));
    q->Open();
    q->EnableControls();
    EXPECT_EQ(take(), (QStringList{"disabled", "enabled", "active"}));
    EXPECT_EQ(link.DataSet()->Fields(0)->FieldName(), QStringLiteral("NOME"));

    ds->AutoEdit = false;
    EXPECT_FALSE(link.Edit());
    // The source counts as inactive although its dataset is still open, and the Close below no
    // longer reaches the link.
    ds->SetEnabled(false);
    EXPECT_EQ(ds->State(), dsInactive);
    q->Close();
    EXPECT_EQ(take(), (QStringList{"active"}));   // only the switch-off itself
}

} // namespace
