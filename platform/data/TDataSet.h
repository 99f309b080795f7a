#pragma once
// The dataset: a result held in a compact buffer that fills as it is walked, the platform's state
// machine and event order, editing with cached updates, navigation, Locate/Lookup and bookmarks.
// Concrete datasets (TQuery) supply the rows; everything else lives here.
#include "core/Exceptions.h"
#include "platform/data/PackedRecord.h"
#include "platform/data/TField.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

class TDatabase;
class TDataSource;
class TUpdateSQL;

// An applied change that found its row changed (or gone) by another session since it was read.
// The apply is undone and the record read again before this is raised, so the user sees what the
// database now holds and can make the change again on it.
class ERecordChanged : public core::EDatabaseError {
public:
    ERecordChanged(const QString& record, TUpdateSQL* source, TUpdateKind kind);
    const QString& record() const { return record_; }   // "TABLE (KEY = value)"
    const char* className() const override { return "ERecordChanged"; }
private:
    friend class TDataSet;
    QString record_;
    TUpdateSQL* source_;   // valid while the apply that raised it unwinds
    TUpdateKind kind_;
};

struct TBookmark {
    quint64 id = 0;
    bool isValid() const { return id != 0; }
    friend bool operator==(TBookmark a, TBookmark b) { return a.id == b.id; }
};

// What a concrete dataset reports about a result column when it opens.
struct TColumnDef {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
};

class TDataSet : public core::TComponent {
    NORIX_CLASS(TDataSet, core::TComponent)
public:
    explicit TDataSet(core::TComponent* owner = nullptr);
    ~TDataSet() override;

    // How a fetched value becomes a field's value; one per column, chosen at open, so fetching
    // stays a tight loop.
    enum class Conversion : unsigned char { None, ToDouble, ToDateTime, ToString, ToInteger };

    // What a concrete dataset hands its rows to (only the dataset makes one): a row of a query's
    // statement whole (read()), or the values of a row as QVariants (value(), in the order of the
    // record: value i from result column column(i), none when -1), then endRow(). Values go
    // straight into the packed record, converted to their field's kind. The common kinds are
    // stored as they come; any other pairing of value and field goes through value(), which
    // converts as StoreValue does.
    class RowWriter {
    public:
        int count() const { return count_; }
        int column(int index) const { return columns_[index]; }
        // Every value of a statement's row (server::StatementRow), each read straight into its
        // slot by a reader made for its field's conversion; the engine's kind of each value is
        // still looked at, as a column's kind may change from row to row.
        template <class StatementRow>
        void read(const StatementRow& row)
        {
            for (const Read *r = reads_.data(), *end = r + reads_.size(); r != end; ++r) {
                switch (r->conversion) {
                case Conversion::None: readInto<Conversion::None>(row, r->column, r->slot); break;
                case Conversion::ToDouble: readInto<Conversion::ToDouble>(row, r->column, r->slot); break;
                case Conversion::ToDateTime: readInto<Conversion::ToDateTime>(row, r->column, r->slot); break;
                case Conversion::ToString: readInto<Conversion::ToString>(row, r->column, r->slot); break;
                case Conversion::ToInteger: readInto<Conversion::ToInteger>(row, r->column, r->slot); break;
                }
            }
            endRow();
        }
        void value(int column, const QVariant& value);
        void endRow();
    private:
        friend class TDataSet;
        // Where each value of the record comes from, in the record's order: worked out once per
        // fetch, so that reading a row looks up nothing.
        struct Read {
            int column;
            int slot;
            Conversion conversion;
        };
        // The value of result column `column` into record value `slot`, as a field of conversion C keeps it.
        template <Conversion C>
        struct Slot {
            RowWriter& rows;
            const int slot;
            void null(int) {}
            [[gnu::always_inline]] void integer(int column, qint64 v)
            {
                if constexpr (C == Conversion::None)
                    rows.writer_.setLongLong(slot, v);
                else if constexpr (C == Conversion::ToDouble)
                    rows.writer_.setWholeDouble(slot, v);
                else if constexpr (C == Conversion::ToDateTime)
                    rows.writer_.setWholeDate(slot, v);
                else if constexpr (C == Conversion::ToInteger)
                    rows.writer_.setInt(slot, int(v));
                else
                    rows.value(column, QVariant(qlonglong(v)));
            }
            [[gnu::always_inline]] void real(int column, double v)
            {
                if constexpr (C == Conversion::None || C == Conversion::ToDouble)
                    rows.writer_.setDouble(slot, v);
                else if constexpr (C == Conversion::ToDateTime)
                    rows.writer_.setDate(slot, v);
                else
                    rows.value(column, QVariant(v));
            }
            void text(int column, const char* utf8, int size)
            {
                if constexpr (C == Conversion::None || C == Conversion::ToString)
                    rows.writer_.setText(slot, utf8, size);
                else
                    rows.value(column, QVariant(QString::fromUtf8(utf8, size)));
            }
            void blob(int column, const char* data, int size)
            {
                if constexpr (C == Conversion::None)
                    rows.writer_.setBytes(slot, data, size);
                else
                    rows.value(column, QVariant(QByteArray(data, size)));
            }
            void value(int column, const QVariant& v) { rows.value(column, v); }
        };
        template <Conversion C, class StatementRow>
        [[gnu::always_inline]] void readInto(const StatementRow& row, int column, int slot)
        {
            Slot<C> sink{*this, slot};
            row.read(column, sink);
        }
        explicit RowWriter(TDataSet& dataSet);
        void start() { writer_.start(arena_, count_, shared_, shared_ ? ds_.writtenValuesOfNextRow() : nullptr); }
        TDataSet& ds_;
        RecordWriter& writer_;
        RecordArena& arena_;
        const bool shared_;
        const int count_;
        const int* slots_;
        const int* columns_;
        const Conversion* conversions_;
        std::vector<Read>& reads_;
    };

    // --- opening and state
    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }

    // --- fields
    int FieldCount() const { return int(fields_.size()); }
    TField* Fields(int index) const
    {
        if (unsigned(index) >= fields_.size())
            noSuchField(index);
        return fields_[size_t(index)];
    }
    TField* FieldByName(const QString& name) const;     // raises "Field 'X' not found"
    TField* FindField(const QString& name) const;       // nullptr when absent
    QVariant FieldValues(const QString& name) const { return FieldByName(name)->Value(); }
    void SetFieldValues(const QString& name, const QVariant& v) { FieldByName(name)->SetValue(v); }

    // --- navigation
    void First();
    void Last();
    void Next()
    {
        // A step through rows already read, with no event to run and no control to tell: the
        // walk's inner loop, inline. Anything else goes the whole way.
        if (state_ == dsBrowse && !eof_ && size_t(cur_ + 1) < rows_.size() && sources_.empty() && disableCount_ == 0
            && !BeforeScroll && !AfterScroll) {
            ++cur_;
            bof_ = false;
            return;
        }
        MoveBy(1);
    }
    void Prior();
    int MoveBy(int distance);                           // the distance actually moved
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecNo() const;                                  // 1-based; 0 when empty
    void SetRecNo(int recNo);
    int RecordCount() const;                            // fetches the rest of the result
    void FetchAll() const;                              // reads the rest of the result now
    // Lets go of the database while the result is half read (the program calls it whenever it
    // waits for the user): the rest is read from there on when it is needed, or, where the
    // dataset cannot read on later, now (the controls are told of the rows added).
    void ReleaseRead();
    bool HoldsRead() const { return Active() && !fetchedAll_ && !InternalReadReleased(); }
    // Key fields separated by ";" ("A;B") with one value, or a QVariantList of values.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);
    // The value (or a QVariantList for "A;B") of resultFields in the first matching record,
    // without moving; NULL when there is none.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark bookmark);              // raises "Record not found" when gone
    bool BookmarkValid(TBookmark bookmark) const;
    void FreeBookmark(TBookmark) {}
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    // The fields' display changed (a format set after the open): the controls show them again.
    void LayoutChanged() { notify(Event::DataSetChange); }

    // --- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();                             // posts a modified row, cancels an untouched one
    void UpdateRecord();                                // the controls write what they hold unposted

    // --- cached updates
    bool CachedUpdates = false;
    // A list that lives in memory only (ticks, picks) and is never saved: applying its updates
    // keeps them in the cache. Any other dataset without statements refuses to apply changes.
    bool UpdatesStayInMemory = false;
    bool AutoCalcFields = true;
    TUpdateSQL* UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TUpdateSQL* updateObject);
    // Whether updates and deletes applied through an update object refuse a row another session
    // changed since it was read (ERecordChanged); upWhereKeyOnly for a dataset that writes blind.
    TUpdateMode UpdateMode = upWhereChanged;
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;                 // of the active record
    // Writes the cached changes through the update object or OnUpdateRecord, in the order they
    // were made. A failure undoes what this apply wrote (not the caller's earlier work) and leaves
    // the cache as it was, so nothing typed is lost.
    void ApplyUpdates();
    void CommitUpdates();                               // forgets the change log after an apply
    void CancelUpdates();                               // brings every row back as it was read
    void RevertRecord();                                // the same for the active record
    // Forgets the active record's cached change as an apply of it would: for a change the server
    // already holds, which a later apply must not write again.
    void CommitRecord();

    // --- events, in the platform's order
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll, OnCalcFields;
    std::function<void(TDataSet&, TUpdateKind, TUpdateAction&)> OnUpdateRecord;
    std::function<void(TDataSet&, core::EDatabaseError&, TUpdateKind, TUpdateAction&)> OnUpdateError;

    // The database that update objects and applies run on (none for a pure memory set).
    virtual TDatabase* UpdateDatabase() const { return nullptr; }
    // Called by the database before its session goes away (and before it is destroyed): drop
    // what was prepared on it.
    virtual void DatabaseDisconnecting(bool databaseDestroyed) {}

    // For data-aware grids: the value of a field in any loaded row (0-based), without scrolling.
    QVariant RowValue(int row, const TField* field) const;
    int LoadedRowCount() const { return int(rows_.size()); }
    // For grids that read rows on demand: reads up to `count` more rows without moving; false once
    // the whole result is loaded.
    bool FetchMore(int count) const;
    bool AllFetched() const { return fetchedAll_; }
    TBookmark RowBookmark(int row) const;               // of a loaded row; invalid when out of range
    // The display text of a field in any loaded row, through its formats and OnGetText, without
    // scrolling.
    QString RowDisplayText(int row, const TField* field) const;
    // Runs `read` with a loaded row as the record that fields read from, as a grid does while it
    // draws that row; the current record does not move and no event runs.
    void ReadRow(int row, const std::function<void()>& read) const;

protected:
    // Supplied by concrete datasets.
    virtual void InternalOpen(std::vector<TColumnDef>& columns) = 0;   // runs the statement
    // Reads up to `maxRows` more rows into `rows`; returns how many, fewer once the result is done.
    virtual int InternalFetch(RowWriter& rows, int maxRows) = 0;
    virtual void InternalClose() = 0;
    // Closes the statement of a result half read, to read on from where it stopped at the next
    // fetch; false when the dataset cannot.
    virtual bool InternalReleaseRead() { return false; }
    virtual bool InternalReadReleased() const { return false; }

private:
    friend class TField;
    friend class TDataSource;

    // Sixteen bytes a row: what only changed rows need is kept apart, in changes_.
    struct Row {
        PackedRecord values;
        quint64 id : 56 = 0;
        quint64 status : 8 = usUnmodified;    // a TUpdateStatus
    };
    struct RowChange {
        PackedRecord original;             // as read, kept once the row is changed (cached updates)
        int order = 0;                     // position in the change log
        int deletedAt = -1;                // where a deleted row stood
    };

    enum class Event { FieldChange, RecordChange, DataSetChange, Scroll, StateChange, UpdateData, RowsLoaded };

    // Field access for TField.
    QVariant fieldValue(const TField* f) const;
    // The stored record that fields read the active record from; nullptr while it is edited,
    // calculated or absent (fieldValue() then has the values).
    const RecordReader* storedRecord() const
    {
        // Browsing, the common case of a walk: inline, as every typed field read asks.
        if (state_ == dsBrowse && !override_ && !calcValues_ && cur_ >= 0 && size_t(cur_) < rows_.size()) {
            const PackedRecord& record = rows_[size_t(cur_)].values;
            if (record.empty())
                return nullptr;
            if (!reader_.holds(record))
                readRecord(cur_);
            return &reader_;
        }
        return otherStoredRecord();
    }
    const RecordReader* otherStoredRecord() const;
    void readRecord(int row) const;                      // into reader_
    RecordReader::Value* writtenValuesOfNextRow() const;
    QVariant fieldOldValue(const TField* f) const;
    void setFieldValue(TField* f, const QVariant& value);
    void fieldAdded(TField* f);
    void fieldRemoved(TField* f);

    [[noreturn]] void noSuchField(int index) const;
    void bindFields(const std::vector<TColumnDef>& columns);
    bool reuseKeptFields(const std::vector<TColumnDef>& columns);
    void destroyDefaultFields();
    void keepDefaultFields();
    void freeKeptFields();
    void forgetRecords();                                // before the arena is cleared
    static void StoreValue(QVariant& slot, QVariant&& value, Conversion conversion);
    int fetchRows(int count) const;                      // how many were read
    bool fetchOne() const { return fetchRows(1) == 1; }
    void appendFetched();
    void calculate(std::vector<QVariant>& values);
    void recalculate(Row& row);
    void setState(TDataSetState s, bool notify = true);
    void notify(Event e, TField* field = nullptr, int info = 0);
    void moveTo(int index);                              // scroll with the events
    void checkActive() const;
    bool matches(const Row& row, const std::vector<TField*>& keys, const QVariantList& values,
                 TLocateOptions options) const;
    int findRecord(const QString& keyFields, const QVariant& keyValues, TLocateOptions options,
                   std::vector<TField*>* keys = nullptr);
    void beginInsert(bool append);
    void applyRowNow(TUpdateKind kind, Row& row);        // non-cached dataset with an update object
    void applyRow(TUpdateKind kind, Row& row);
    // After a refused change of `row` (the apply undone): the row as the database now holds it.
    void rereadRow(const ERecordChanged& refused, Row& row);
    int changeOrder(const Row& row) const;
    void runUpdate(TUpdateKind kind);

    TDataSetState state_ = dsInactive;
    std::vector<TField*> fields_;
    QHash<QString, TField*> fieldIndex_;                 // by upper-case name
    // The fields of the latest open, made for its result, while closed: the next open of a result
    // with the same columns takes them back as new (see keepDefaultFields).
    std::vector<TField*> keptFields_;
    QHash<QString, TField*> keptFieldIndex_;
    std::vector<Conversion> conversions_;
    std::vector<int> columnToSlot_;
    std::vector<int> slotToColumn_;

    mutable RecordArena arena_;                          // holds every packed record until Close
    mutable std::vector<Row, LargeBlockAllocator<Row>> rows_;
    mutable bool fetchedAll_ = true;
    mutable quint64 nextId_ = 0;
    std::vector<Row> deleted_;
    std::unordered_map<quint64, RowChange> changes_;     // of changed and deleted rows, by id
    int changeCounter_ = 0;
    int cur_ = -1;
    bool bof_ = true, eof_ = true;
    bool modified_ = false;
    std::vector<QVariant> editValues_;                   // the record in edit or insert state
    mutable RecordWriter fetchWriter_;                   // of the row being read
    mutable std::vector<RowWriter::Read> fetchReads_;    // of the fetch under way
    // The first rows of the latest fetch with their values as they were written: a walk reads
    // each row right after fetching it, and takes them from here instead of going through it again.
    mutable std::vector<RecordReader::Value> fetchedValues_;
    mutable std::vector<PackedRecord> fetchedRecords_;   // those rows' records (none where moved)
    mutable std::size_t fetchedFirst_ = 0;               // the first of those rows
    mutable std::size_t fetchedRows_ = 0;                // how many of the fetch's rows there is room for
    mutable RecordArena calcArena_;                      // a fetched row before its calculated fields
    mutable RecordReader reader_;                        // of the record fields read from
    const Row* override_ = nullptr;                      // the row being applied or drawn
    std::vector<QVariant>* calcValues_ = nullptr;        // the values OnCalcFields is filling
    bool hasCalcFields_ = false;

    TUpdateSQL* updateObject_ = nullptr;
    std::vector<TDataSource*> sources_;
    int disableCount_ = 0;
    bool eventsWhileDisabled_ = false;
    bool reopenedWhileDisabled_ = false;   // closed or opened while disabled: the fields may be new
    TDataSetState stateWhenDisabled_ = dsInactive;
};

inline const RecordReader* TField::storedRecord() const
{
    return dataSet_ ? dataSet_->storedRecord() : nullptr;
}

// The typed reads of a browsed record are the inner loop of every walk: their fast path is inline,
// and what goes through a QVariant (edited, calculated or converted values) is out of line.
inline QString TField::AsString() const
{
    QString text;
    if (const RecordReader* r = textIsStored_ ? storedRecord() : nullptr; r && r->readText(index_, text)) [[likely]]
        return text;
    return textOfValue();
}

inline double TField::AsFloat() const
{
    double number;
    if (const RecordReader* r = storedRecord(); r && r->readNumber(index_, number)) [[likely]]
        return number;
    return floatOfValue();
}

inline core::TDateTime TField::AsDateTime() const
{
    double dayNumber;
    if (const RecordReader* r = storedRecord(); r && r->readNumber(index_, dayNumber)) [[likely]]
        return core::TDateTime(dayNumber);
    return dateTimeOfValue();
}

} // namespace db
