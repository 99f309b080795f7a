/*
 * Holds a result's rows as packed records, reads them in batches as the cursor needs them, and
 * lets fields read and write the current one. Open binds columns to field slots before the first
 * fetch, since records are laid out by slot. Editing works on an unpacked copy, editValues_, which
 * Post packs back into the row. With cached updates the values as read are kept in changes_ with
 * an order number; ApplyUpdates sends the changes in that order, and CommitUpdates or
 * CancelUpdates then settles them. override_ and calcValues_ redirect field reads while events
 * run, and notify tells the linked sources.
 */
#include "platform/data/TDataSet.h"
#include "core/Exceptions.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TUpdateSQL.h"
#include "server/WideNumber.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace db {

namespace {

// Holds the active record on another row while an event or an update reads it through the fields.
template <class T>
class Hold {
public:
    // saved_ is copied in the initialiser list, before the body overwrites the slot. The
    // destructor also runs when an exception unwinds, and nested holds on one slot come off in
    // reverse order, so the outer value returns.
    Hold(T& slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
    ~Hold() { slot_ = saved_; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
private:
    T& slot_;
    T saved_;
};

// "ID;;NAME; CODE" gives ID, NAME and CODE: empty parts are dropped and blanks around a name are
// cut.
QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.append(n.trimmed());
    return out;
}

} // namespace

TDataSet::TDataSet(core::TComponent* owner) : core::TComponent(owner) {}

TDataSet::~TDataSet()
{
    if (updateObject_)
        updateObject_->dataSetDestroyed(this);
    for (TDataSource* s : sources_)
        s->dataSetDestroyed();
    // Fields are owned components, freed after this destructor: they must not call back.
    for (TField* f : fields_)
        f->dataSet_ = nullptr;
    // Kept fields are still owned components although they are no longer in fields_, so they need
    // the same detaching as the others.
    for (TField* f : keptFields_)
        f->dataSet_ = nullptr;
    fields_.clear();
    keptFields_.clear();
}

// ---------------------------------------------------------------- fields

void TDataSet::fieldAdded(TField* f)
{
    // Open binds its fields before the state becomes dsBrowse, so the fields it makes meet this
    // check with the dataset still closed.
    if (Active() && f->persistent_)
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"), this);
    // index_ is the field's place in fields_ and also its slot in packed records and in
    // editValues_, so the two must stay equal whenever the list changes.
    f->index_ = int(fields_.size());
    fields_.push_back(f);
    // Keys are upper case. Inserting a name that is already there replaces the entry, so the index
    // leads to the latest field of that name.
    fieldIndex_.insert(f->FieldName().toUpper(), f);
    if (f->FieldKind() == fkCalculated)
        hasCalcFields_ = true;
}

void TDataSet::fieldRemoved(TField* f)
{
    // A field the dataset already let go of (its default fields, dropped together) leaves nothing.
    if (f->index_ < 0 || f->index_ >= int(fields_.size()) || fields_[std::size_t(f->index_)] != f)
        return;
    fields_.erase(std::remove(fields_.begin(), fields_.end(), f), fields_.end());
    // The entry may belong to another field of the same name by now; only the field's own entry is
    // taken out.
    if (fieldIndex_.value(f->FieldName().toUpper()) == f)
        fieldIndex_.remove(f->FieldName().toUpper());
    for (int i = 0; i < int(fields_.size()); ++i)
        fields_[i]->index_ = i;
}

void TDataSet::noSuchField(int index) const
{
    DatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index), this);
}

TField* TDataSet::FindField(const QString& name) const
{
    // Names come written as the index keeps them nearly always: no copy for those, found or not.
    if (TField* f = fieldIndex_.value(name, nullptr))
        return f;
    // A key holds trimmed, upper-case text, so a plain upper-case ASCII name that missed above
    // cannot be found by respelling it. "ID_9" therefore ends here without a copy, while "id" or "
    // ID" is trimmed, raised and sought again. Any character from 0x80 up also takes the second
    // search, as its case is not judged here.
    const bool otherSpelling = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u <= u' ' || (u >= u'a' && u <= u'z') || u >= 0x80;
    });
    return otherSpelling ? fieldIndex_.value(name.trimmed().toUpper(), nullptr) : nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(name), this);
    return f;
}

namespace {
TField* createDefaultField(TDataSet* ds, const TColumnDef& c)
{
    switch (c.type) {
    case ftFloat: case ftCurrency: case ftBCD: return new TFloatField(ds, c.name);
    case ftInteger: case ftSmallint: return new TIntegerField(ds, c.name);
    case ftDate: case ftDateTime: return new TDateTimeField(ds, c.name);
    case ftMemo: return new TMemoField(ds, c.name);
    case ftBlob: return new TBlobField(ds, c.name);
    default: return new TStringField(ds, c.name, c.size);
    }
}

// The conversion follows the bound field's type, not the column's: an integer field over a
// floating column makes the rows store integers. Types without a conversion keep the value as it
// was fetched.
TDataSet::Conversion conversionFor(const TField* f)
{
    using C = TDataSet::Conversion;
    switch (f->DataType()) {
    case ftFloat: case ftCurrency: case ftBCD: return C::ToDouble;
    case ftInteger: case ftSmallint: return C::ToInteger;
    case ftDate: case ftDateTime: return C::ToDateTime;
    case ftString: case ftMemo: return C::ToString;
    default: return C::None;
    }
}
} // namespace

namespace {
// The kind of field createDefaultField makes for a column.
TFieldType defaultFieldType(TFieldType column)
{
    // This must agree with createDefaultField. reuseKeptFields compares the result with a kept
    // field's own type, so a currency column has to answer ftFloat here because a TFloatField is
    // made for it; a disagreement would discard the kept fields at every open.
    switch (column) {
    case ftFloat: case ftCurrency: case ftBCD: return ftFloat;
    case ftInteger: case ftSmallint: return ftInteger;
    case ftDate: case ftDateTime: return ftDateTime;
    case ftMemo: return ftMemo;
    case ftBlob: return ftBlob;
    default: return ftString;
    }
}
} // namespace

// Takes the kept fields back only if they match the new columns position by position, in count,
// type, exact name and, for strings, size. Otherwise they are freed and bindFields makes new ones.
// A result with two ID columns does not match, since its second field was named ID_1. True means
// the slot maps are filled as well.
bool TDataSet::reuseKeptFields(const std::vector<TColumnDef>& columns)
{
    if (keptFields_.empty())
        return false;
    bool same = fields_.empty() && keptFields_.size() == columns.size();
    for (std::size_t c = 0; same && c < columns.size(); ++c) {
        const TField* f = keptFields_[c];
        const TFieldType type = defaultFieldType(columns[c].type);
        same = f->DataType() == type && (type != ftString || f->Size == columns[c].size)
               && f->FieldName() == columns[c].name;
    }
    if (!same) {
        freeKeptFields();
        return false;
    }
    fields_ = std::move(keptFields_);
    fieldIndex_ = std::move(keptFieldIndex_);
    // A moved-from container is valid but its content is unspecified, so both are emptied
    // explicitly.
    keptFields_.clear();
    keptFieldIndex_.clear();
    const int count = int(fields_.size());
    columnToSlot_.resize(count);
    slotToColumn_.resize(count);
    conversions_.resize(count);
    for (int i = 0; i < count; ++i) {
        TField* f = fields_[i];
        f->resetAsDefault(columns[i].size);
        // The lists matched in order, so column i feeds slot i and the maps are the identity. This
        // holds only because no persistent field stands among them.
        f->index_ = f->column_ = columnToSlot_[i] = slotToColumn_[i] = i;
        conversions_[i] = conversionFor(f);
    }
    return true;
}

void TDataSet::freeKeptFields()
{
    // The list is taken out of the member first, so code that runs while a field is being freed
    // finds no kept fields here.
    std::vector<TField*> kept = std::move(keptFields_);
    keptFields_.clear();
    keptFieldIndex_.clear();
    for (TField* f : kept) {
        f->dataSet_ = nullptr;   // no longer among the fields
        f->Free();
    }
}

// Pairs each column with a field by name, makes default fields for columns that have none, and
// fills the maps between columns and slots. A name lookup decides the pairing, so persistent
// fields may stand in another order than the columns.
void TDataSet::bindFields(const std::vector<TColumnDef>& columns)
{
    if (reuseKeptFields(columns))
        return;
    // From here on, column_ at 0 or above means that an earlier column of this same result has
    // taken the field.
    for (TField* f : fields_)
        f->column_ = -1;
    columnToSlot_.assign(columns.size(), -1);
    conversions_.assign(columns.size(), Conversion::None);
    for (int c = 0; c < int(columns.size()); ++c) {
        TField* f = FindField(columns[c].name);
        // A column named like a field of another kind, such as a calculated one, gets no slot: its
        // entry stays -1 and RowWriter::value drops what arrives for it.
        if (f && f->FieldKind() != fkData)
            continue;
        if (!f || f->column_ >= 0) {
            // A repeated column name gets a field named as the platform names it: ID_1, ID_2 ...
            TColumnDef def = columns[c];
            // For columns ID, ID, ID the second finds ID taken and becomes ID_1; the third passes
            // over ID_1 and becomes ID_2. When no field had the name at all, f is null, the loop
            // does not run and the column's name is used unchanged.
            for (int n = 1; f && FindField(def.name); ++n)
                def.name = columns[c].name + QLatin1Char('_') + QString::number(n);
            f = createDefaultField(this, def);
            // This mark is what lets destroyDefaultFields drop the field, and keepDefaultFields
            // hold it for the next open.
            f->persistent_ = false;
        }
        f->column_ = c;
    }
    // Sized only now, because the loop above may have added fields. Slots of calculated fields
    // keep -1.
    slotToColumn_.assign(fields_.size(), -1);
    for (int slot = 0; slot < int(fields_.size()); ++slot) {
        TField* f = fields_[slot];
        // A data field that no column fed would have nothing to read, so the open fails here;
        // Open's handler then closes the result and drops the default fields already made.
        if (f->FieldKind() == fkData && f->column_ < 0)
            DatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()), this);
        if (f->column_ >= 0) {
            columnToSlot_[f->column_] = slot;
            slotToColumn_[slot] = f->column_;
            conversions_[f->column_] = conversionFor(f);
        }
    }
}

void TDataSet::destroyDefaultFields()
{
    std::vector<TField*> defaults;
    std::vector<TField*> kept;
    for (TField* f : fields_)
        (f->persistent_ ? kept : defaults).push_back(f);
    if (defaults.empty())
        return;
    // Let go of them together: one by one, each would search and renumber all the others.
    fields_ = std::move(kept);
    fieldIndex_.clear();
    for (int i = 0; i < int(fields_.size()); ++i) {
        fields_[std::size_t(i)]->index_ = i;
        fieldIndex_.insert(fields_[std::size_t(i)]->FieldName().toUpper(), fields_[std::size_t(i)]);
    }
    for (TField* f : defaults) {
        // With index_ at -1, fieldRemoved returns at once if the dying field reports itself, and
        // the lists rebuilt above stay as they are.
        f->index_ = -1;
        f->Free();
    }
}

void TDataSet::keepDefaultFields()
{
    // One set of fields is kept at a time, so an earlier set goes before this one can take its
    // place.
    freeKeptFields();
    // A dataset whose fields are all its result's own keeps them for its next open: a list closed
    // and opened again on the same statement finds its fields as they were made, without making
    // them again. Closed, it has none.
    const bool allDefault = std::none_of(fields_.begin(), fields_.end(), [](const TField* f) { return f->persistent_; });
    if (!allDefault || fields_.empty()) {
        destroyDefaultFields();
        return;
    }
    keptFields_ = std::move(fields_);
    keptFieldIndex_ = std::move(fieldIndex_);
    fields_.clear();
    fieldIndex_.clear();
}

void TDataSet::StoreValue(QVariant& slot, QVariant&& v, Conversion conversion)
{
    // An invalid QVariant is how null is held. It passes through unconverted, so null stays
    // distinct from 0 and from an empty string.
    if (!v.isValid() || conversion == Conversion::None) {
        slot = std::move(v);
        return;
    }
    const int id = v.typeId();
    // After this, a slot's values share the type its field works with, so the readers need not ask
    // what type the engine delivered. A value already of the right type is moved instead of being
    // converted again.
    switch (conversion) {
    case Conversion::ToDouble:
        // A NUMBER past a double's digits stays exact.
        slot = id == QMetaType::Double || id == qMetaTypeId<server::WideNumber>() ? std::move(v) : QVariant(v.toDouble());
        return;
    case Conversion::ToDateTime:
        slot = QVariant::fromValue(core::TDateTime(v.toDouble()));
        return;
    case Conversion::ToString:
        slot = id == QMetaType::QString ? std::move(v) : QVariant(v.toString());
        return;
    case Conversion::ToInteger:
        slot = QVariant(int(v.toLongLong()));
        return;
    default:
        slot = std::move(v);
    }
}

// ---------------------------------------------------------------- open and close

void TDataSet::checkActive() const
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    std::vector<TColumnDef> columns;
    // Both calls run with the state still inactive. If either throws, InternalClose is called even
    // when InternalOpen itself was what failed, so an implementation must accept closing a result
    // it only half opened.
    try {
        InternalOpen(columns);
        bindFields(columns);
    } catch (...) {
        InternalClose();
        destroyDefaultFields();
        throw;
    }
    rows_.clear();
    deleted_.clear();
    changes_.clear();
    forgetRecords();
    changeCounter_ = 0;
    fetchedAll_ = false;
    modified_ = false;
    // One row past the first: a one-row result (a parameters row, a lookup) then ends its read at
    // once, and its cursor no longer holds the database's read snapshot, which would refuse this
    // session's next write once another session has committed.
    fetchRows(2);
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    // The state changes after the first rows are in and the cursor is placed, so sources told of
    // the opening find a current record.
    setState(dsBrowse);
    if (AfterOpen)
        AfterOpen(*this);
    if (!IsEmpty() && AfterScroll)
        AfterScroll(*this);
}

void TDataSet::Close()
{
    // Closing does not post: a record in edit and changes still in the cache are dropped below. A
    // caller that wants them kept must post and apply first.
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    setState(dsInactive);
    InternalClose();
    rows_.clear();
    deleted_.clear();
    changes_.clear();
    editValues_.clear();
    forgetRecords();
    cur_ = -1;
    bof_ = eof_ = true;
    // Marks the closed dataset as having nothing left to read, so fetchRows returns 0 without
    // calling InternalFetch. IsEmpty and FetchMore can then be called on it.
    fetchedAll_ = true;
    modified_ = false;
    keepDefaultFields();
    if (AfterClose)
        AfterClose(*this);
}

// Call this only when rows_, deleted_ and changes_ have been cleared, as Open and Close do: their
// records were packed into arena_, which is emptied here. The reader and the writer's base row go
// first because they refer to such records.
void TDataSet::forgetRecords()
{
    reader_.reset();
    fetchedRecords_.clear();
    fetchedRows_ = 0;
    fetchWriter_.forgetBase();
    arena_.clear();
    calcArena_.clear();
}

// A row with calculated fields is read into a scratch arena, then packed with what OnCalcFields
// gives; any other row is packed where it stays, its texts sharing what they can with a recent
// row's.
TDataSet::RowWriter::RowWriter(TDataSet& dataSet)
    : ds_(dataSet), writer_(dataSet.fetchWriter_), arena_(dataSet.hasCalcFields_ ? dataSet.calcArena_ : dataSet.arena_),
      shared_(!dataSet.hasCalcFields_), count_(int(dataSet.fields_.size())), slots_(dataSet.columnToSlot_.data()),
      columns_(dataSet.slotToColumn_.data()), conversions_(dataSet.conversions_.data()), reads_(dataSet.fetchReads_)
{
    // Lists the columns that feed a slot, in slot order, with their conversions; calculated fields
    // have column -1 and are left out. The writer keeps raw pointers into the slot maps, so fields
    // must not be bound again while it lives.
    reads_.clear();
    for (int slot = 0; slot < count_; ++slot)
        if (const int column = columns_[slot]; column >= 0)
            reads_.push_back({column, slot, conversions_[column]});
    start();
}

void TDataSet::RowWriter::value(int column, const QVariant& v)
{
    const int slot = slots_[column];
    // The column has no field to hold it, as bindFields decided, so its value is ignored.
    if (slot < 0)
        return;
    QVariant stored;
    StoreValue(stored, QVariant(v), conversions_[column]);
    writer_.set(slot, stored);
}

void TDataSet::RowWriter::endRow()
{
    // The finished row joins the list before the next is started, because the next row's place
    // among the written values is worked out from the size of rows_.
    ds_.appendFetched();
    start();
}

void TDataSet::appendFetched()
{
    Row row;
    row.id = ++nextId_;
    if (hasCalcFields_) {
        // The scratch record must be unpacked before calcArena_ is cleared. Clearing it for every
        // row keeps the scratch space at one row's size however long the result is; only the
        // record with its calculated values goes into arena_.
        std::vector<QVariant> values = fetchWriter_.finish().unpack();
        calcArena_.clear();
        calculate(values);
        row.values = PackedRecord::pack(values, arena_);
    } else {
        row.values = fetchWriter_.finish();
        // rows_ has not grown yet, so the difference is this row's place in the current fetch. An
        // empty record is stored when the written values cannot be relied on, which keeps later
        // rows at their own positions while readRecord finds no match for this one.
        if (rows_.size() - fetchedFirst_ < fetchedRows_)
            fetchedRecords_.push_back(fetchWriter_.writtenIntact() ? row.values : PackedRecord());
    }
    // A large result skips the middle sizes, each of which would be fresh memory to fault in and
    // a copy of every row: past a few thousand rows the list grows into a large block at once.
    constexpr std::size_t kFewRows = 4096;
    // Two mebibytes' worth of rows: if a Row took 32 bytes, this would be 65,536 of them.
    constexpr std::size_t kLargeBlockRows = 2 * 1024 * 1024 / sizeof(Row);
    // Acts only when the next push_back would have to reallocate anyway. The growth moves the
    // rows, so a Row pointer or reference must not be held across a fetch.
    if (rows_.size() == rows_.capacity() && rows_.size() >= kFewRows && rows_.size() < kLargeBlockRows)
        rows_.reserve(kLargeBlockRows);
    rows_.push_back(row);
}

// Gives the place where the next row's values are kept unpacked, or null past the rows kept for
// this fetch. If the fetch began at 34 rows and rows_ now has 40, the slot is 6, and with 5 fields
// its values start at entry 30.
RecordReader::Value* TDataSet::writtenValuesOfNextRow() const
{
    const std::size_t slot = rows_.size() - fetchedFirst_;
    return slot < fetchedRows_ && !fields_.empty() ? fetchedValues_.data() + slot * fields_.size() : nullptr;
}

void TDataSet::readRecord(int row) const
{
    const PackedRecord& record = rows_[size_t(row)].values;
    // For a row older than the last fetch this unsigned subtraction wraps to a huge number, so the
    // test on fetchedFirst_ below must come before slot is used.
    const std::size_t slot = size_t(row) - fetchedFirst_;
    // Rows inserted, deleted or posted since the fetch shift or replace records. Comparing with
    // the remembered record tells whether the unpacked values still belong to this row; if not,
    // the packed record is read.
    if (size_t(row) >= fetchedFirst_ && slot < fetchedRecords_.size() && fetchedRecords_[slot] == record)
        reader_.use(record, fetchedValues_.data() + slot * fields_.size());
    else
        reader_.use(record);
}

int TDataSet::fetchRows(int count) const
{
    if (fetchedAll_ || count <= 0)
        return 0;
    auto* self = const_cast<TDataSet*>(this);
    constexpr int kWrittenRowsKept = 256;
    // The reader may be reading a record from the values this fetch writes over.
    reader_.reset();
    fetchedFirst_ = rows_.size();
    // A fetch of everything passes the largest int, so the unpacked values are limited to the
    // first 256 rows of a fetch; the rest are read from their packed records.
    fetchedRows_ = size_t(std::min(count, kWrittenRowsKept));
    fetchedRecords_.clear();
    fetchedValues_.resize(fetchedRows_ * fields_.size());
    RowWriter writer(*self);
    const int read = self->InternalFetch(writer, count);
    // A short read is the sign of the end, so InternalFetch must return the full count while rows
    // remain. A result of exactly two rows fills a fetch of 2 and is known to be complete only
    // when the next fetch returns 0.
    if (read < count)
        fetchedAll_ = true;
    return read;
}

void TDataSet::FetchAll() const
{
    fetchRows(std::numeric_limits<int>::max());
}

void TDataSet::ReleaseRead()
{
    // When InternalReleaseRead answers true there is nothing more to do. Otherwise the remaining
    // rows are read into memory so that the cursor can end, and sources are told that the row
    // count may have grown.
    if (!Active() || fetchedAll_ || InternalReleaseRead())
        return;
    FetchAll();
    notify(Event::RowsLoaded);
}

bool TDataSet::FetchMore(int count) const
{
    fetchRows(count);
    // Tells whether more rows may remain, not whether this call brought any; after a full batch it
    // can be true and the next call still finds none.
    return !fetchedAll_;
}

TBookmark TDataSet::RowBookmark(int row) const
{
    if (row < 0 || row >= int(rows_.size()))
        return {};
    // A bookmark is the row's id, not its index, so it still finds the row after others are
    // inserted or deleted before it.
    return TBookmark{rows_[row].id};
}

QString TDataSet::RowDisplayText(int row, const TField* field) const
{
    if (row < 0 || row >= int(rows_.size()))
        return QString();
    QString text;
    ReadRow(row, [&] { text = field->DisplayText(); });
    return text;
}

void TDataSet::ReadRow(int row, const std::function<void()>& read) const
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    // The current row is read without a hold because override_ takes precedence over editValues_:
    // holding it would show the stored record instead of what is being typed.
    if (row == cur_) {
        read();
        return;
    }
    // The hold points into rows_, so the callback must not add or remove rows or cause a fetch.
    Hold<const Row*> hold(const_cast<TDataSet*>(this)->override_, &rows_[row]);
    read();
}

void TDataSet::recalculate(Row& row)
{
    if (!hasCalcFields_)
        return;
    std::vector<QVariant> values = row.values.unpack();
    calculate(values);
    row.values = PackedRecord::pack(values, arena_);
}

void TDataSet::calculate(std::vector<QVariant>& values)
{
    if (!hasCalcFields_)
        return;
    // Calculated slots are emptied first, so a field the handler leaves unset becomes null instead
    // of keeping the result of the previous calculation.
    for (int i = 0; i < int(fields_.size()); ++i)
        if (fields_[i]->FieldKind() == fkCalculated)
            values[i] = QVariant();
    if (!OnCalcFields)
        return;
    const TDataSetState saved = state_;
    // While calcValues_ is set, fieldValue reads from these values and setFieldValue writes
    // calculated fields into them, so one handler serves rows being fetched, edited or reread
    // without moving the cursor.
    Hold<std::vector<QVariant>*> hold(calcValues_, &values);
    // Assigned directly, not through setState, so sources are not notified for every row
    // calculated. The saved state, which may still be dsInactive during an open, is put back on
    // both ways out.
    state_ = dsCalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        state_ = saved;
        throw;
    }
    state_ = saved;
}

// ---------------------------------------------------------------- notifications

void TDataSet::setState(TDataSetState s, bool notifyLinks)
{
    if (state_ == s)
        return;
    // True when exactly one of the two states is inactive: from dsInactive to dsBrowse it is, from
    // dsBrowse to dsEdit it is not. The change of activity is announced before the change of
    // state.
    const bool activeChanged = (state_ == dsInactive) != (s == dsInactive);
    state_ = s;
    if (!notifyLinks)
        return;
    if (activeChanged)
        notify(Event::DataSetChange, nullptr, 1);
    notify(Event::StateChange);
}

void TDataSet::notify(Event e, TField* field, int info)
{
    // While controls are disabled, events are reduced to two flags: that something happened, and
    // that the dataset was opened or closed. EnableControls makes up for them with whole-dataset
    // notices, not with the separate events.
    if (disableCount_ > 0) {
        eventsWhileDisabled_ = true;
        if (e == Event::DataSetChange && info == 1)
            reopenedWhileDisabled_ = true;
        return;
    }
    // Iterates over a copy, because a source's reaction may attach or detach sources and change
    // the list.
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) {
        switch (e) {
        case Event::FieldChange: s->deliver(TDataSource::Notice::RecordChanged, field); break;
        case Event::RecordChange: s->deliver(TDataSource::Notice::RecordChanged, nullptr); break;
        case Event::DataSetChange:
            s->deliver(info == 1 ? TDataSource::Notice::ActiveChanged : TDataSource::Notice::DataSetChanged);
            break;
        case Event::Scroll: s->deliver(TDataSource::Notice::Scrolled, nullptr, info); break;
        case Event::StateChange: s->deliver(TDataSource::Notice::StateChanged); break;
        case Event::UpdateData: s->deliver(TDataSource::Notice::UpdateData); break;
        case Event::RowsLoaded: s->deliver(TDataSource::Notice::RowsLoaded); break;
        }
    }
}

void TDataSet::DisableControls()
{
    // Calls nest: only the outermost one clears the flags and records the state, and only its
    // matching EnableControls sends the notices.
    if (disableCount_++ == 0) {
        eventsWhileDisabled_ = false;
        reopenedWhileDisabled_ = false;
        stateWhenDisabled_ = state_;
        for (TDataSource* s : std::vector<TDataSource*>(sources_))
            s->deliver(TDataSource::Notice::ControlsDisabled);
    }
}

void TDataSet::EnableControls()
{
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->deliver(TDataSource::Notice::ControlsEnabled);
    const bool activeChanged = (stateWhenDisabled_ == dsInactive) != (state_ == dsInactive);
    // If the dataset was closed when controls were disabled and is browsing now, sources get the
    // activity change, the state change and then a plain refresh. If it was browsing both times,
    // with a reopen in between, the states are equal and only reopenedWhileDisabled_ shows that
    // the fields may differ.
    if (stateWhenDisabled_ != state_) {
        if (activeChanged)
            notify(Event::DataSetChange, nullptr, 1);
        notify(Event::StateChange);
    }
    // Closed and opened again meanwhile: the fields may be new ones, which the controls take as
    // at an open.
    if (!activeChanged && reopenedWhileDisabled_ && state_ != dsInactive)
        notify(Event::DataSetChange, nullptr, 1);
    else if (eventsWhileDisabled_)
        notify(Event::DataSetChange);
}

// ---------------------------------------------------------------- navigation

bool TDataSet::IsEmpty() const
{
    // With no row in memory this tries to read one, so although const it can advance the engine's
    // cursor.
    return rows_.empty() && !fetchOne();
}

int TDataSet::RecNo() const
{
    return Active() && cur_ >= 0 ? cur_ + 1 : 0;
}

int TDataSet::RecordCount() const
{
    checkActive();
    // The count is that of rows in memory after reading the whole result. It includes rows
    // inserted but not applied and leaves out rows deleted in the cache.
    FetchAll();
    return int(rows_.size());
}

void TDataSet::moveTo(int index)
{
    const int before = cur_;
    cur_ = index;
    // Sources receive the distance in rows, so going from index 4 to index 0 sends -4. The scroll
    // events are left to the callers.
    notify(Event::Scroll, nullptr, cur_ - before);
}

void TDataSet::First()
{
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(*this);
    moveTo(IsEmpty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
    if (AfterScroll)
        AfterScroll(*this);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(*this);
    FetchAll();
    moveTo(int(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.empty();
    if (AfterScroll)
        AfterScroll(*this);
}

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(*this);
    if ((distance > 0 && eof_) || (distance < 0 && bof_) || distance == 0)
        return 0;
    int target = cur_;
    bof_ = eof_ = false;
    if (distance > 0) {
        // Rows are read from the engine a few at a time: a walk pays the call chain once per batch.
        constexpr int kReadAhead = 32;
        // With the cursor at index 5, a distance of 10, 8 rows in memory and none left to read,
        // target reaches 7, the fetch returns 0, eof_ is set and 2 is returned. A move that lands
        // exactly on the last row leaves eof_ false; it takes a step beyond to set it.
        while (target < cur_ + distance) {
            if (target + 1 < int(rows_.size()) || fetchRows(kReadAhead) > 0)
                ++target;
            else {
                eof_ = true;
                break;
            }
        }
    } else {
        // From index 2, a distance of -5 would lead to -3, so the cursor stops at 0, bof_ is set
        // and -2 is returned. Reaching index 0 exactly leaves bof_ false.
        target = std::max(cur_ + distance, 0);
        if (cur_ + distance < 0)
            bof_ = true;
    }
    const int moved = target - cur_;
    moveTo(target);
    if (AfterScroll)
        AfterScroll(*this);
    return moved;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    const int index = recNo - 1;
    // Rows are read one at a time up to the number asked for. A number outside the result, or the
    // current record's own, then leaves the cursor alone and runs no scroll events.
    while (index >= int(rows_.size()) && fetchOne()) {
    }
    if (index < 0 || index >= int(rows_.size()) || index == cur_)
        return;
    if (BeforeScroll)
        BeforeScroll(*this);
    bof_ = eof_ = false;
    moveTo(index);
    if (AfterScroll)
        AfterScroll(*this);
}

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || cur_ < 0 || cur_ >= int(rows_.size()))
        return {};
    return TBookmark{rows_[cur_].id};
}

bool TDataSet::BookmarkValid(TBookmark b) const
{
    return b.isValid() && std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == b.id; });
}

void TDataSet::GotoBookmark(TBookmark b)
{
    CheckBrowseMode();
    // Sought after CheckBrowseMode, since a post or cancel there can remove rows and shift
    // indexes. Only rows already read are searched, which suffices because bookmarks are handed
    // out for rows in memory.
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == b.id; });
    if (!b.isValid() || it == rows_.end())
        DatabaseError(QStringLiteral("Record not found"), this);
    if (BeforeScroll)
        BeforeScroll(*this);
    bof_ = eof_ = false;
    moveTo(int(it - rows_.begin()));
    if (AfterScroll)
        AfterScroll(*this);
}

// ---------------------------------------------------------------- Locate and Lookup

bool TDataSet::matches(const Row& row, const std::vector<TField*>& keys, const QVariantList& values,
                       TLocateOptions options) const
{
    for (size_t k = 0; k < keys.size(); ++k) {
        const QVariant have = row.values.value(keys[k]->Index());
        const QVariant want = values.value(int(k));
        // Null matches only null. A missing entry in a key list that is too short also arrives as
        // an invalid value and so asks for null.
        if (!have.isValid() || !want.isValid()) {
            if (have.isValid() != want.isValid())
                return false;
            continue;
        }
        switch (keys[k]->DataType()) {
        case ftString: case ftMemo: {
            const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString h = have.toString(), w = want.toString();
            // With loPartialKey the stored text must begin with the wanted one: "ANA" finds
            // "ANABELA", not "MARIANA".
            if ((options & loPartialKey) ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
            break;
        }
        case ftDate: case ftDateTime:
            if (have.value<core::TDateTime>() != keys[k]->convert(want).value<core::TDateTime>())
                return false;
            break;
        case ftBlob:
            if (have.toByteArray() != want.toByteArray())
                return false;
            break;
        // Other types are compared as doubles after the field has converted the wanted value; one
        // that does not become a number matches nothing.
        default: {
            bool ok = false;
            const double w = keys[k]->convert(want).toDouble(&ok);
            if (!ok || have.toDouble() != w)
                return false;
        }
        }
    }
    return true;
}

int TDataSet::findRecord(const QString& keyFields, const QVariant& keyValues, TLocateOptions options,
                         std::vector<TField*>* keysOut)
{
    checkActive();
    CheckBrowseMode();
    std::vector<TField*> keys;
    for (const QString& n : splitNames(keyFields))
        keys.push_back(FieldByName(n));
    QVariantList values;
    // A single key takes keyValues whole, even when it is a list. Several keys expect a
    // QVariantList in the order of their names.
    if (keys.size() == 1 || keyValues.typeId() != QMetaType::QVariantList)
        values.append(keyValues);
    else
        values = keyValues.toList();
    // Searches from the first row whatever the cursor's position, reading further rows as it goes;
    // a miss therefore ends with the whole result in memory.
    for (int i = 0;; ++i) {
        if (i >= int(rows_.size()) && !fetchOne())
            return -1;
        if (matches(rows_[i], keys, values, options))
            return i;
    }
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    const int found = findRecord(keyFields, keyValues, options);
    // A miss returns before the scroll events and leaves the cursor where it was.
    if (found < 0)
        return false;
    if (BeforeScroll)
        BeforeScroll(*this);
    bof_ = eof_ = false;
    moveTo(found);
    if (AfterScroll)
        AfterScroll(*this);
    return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    const int found = findRecord(keyFields, keyValues, 0);
    if (found < 0)
        return QVariant();
    const QStringList names = splitNames(resultFields);
    // One result field gives its bare value and several give a list in the order of the names. No
    // match gives an invalid QVariant. The cursor does not move in either case.
    if (names.size() == 1)
        return rows_[found].values.value(FieldByName(names.first())->Index());
    QVariantList out;
    for (const QString& n : names)
        out.append(rows_[found].values.value(FieldByName(n)->Index()));
    return out;
}

QVariant TDataSet::RowValue(int row, const TField* field) const
{
    // The current row's values under edit are in editValues_ until they are posted, and its stored
    // record would show the old ones.
    if (row == cur_ && (state_ == dsEdit || state_ == dsInsert))
        return editValues_[field->Index()];
    if (row < 0 || row >= int(rows_.size()))
        return QVariant();
    // Through the reader, which goes through the record once: a grid reading a row's every column
    // would otherwise walk the record from its start for each one.
    const PackedRecord& record = rows_[size_t(row)].values;
    if (record.empty())
        return QVariant();
    if (!reader_.holds(record))
        readRecord(row);
    return reader_.value(field->Index());
}

// ---------------------------------------------------------------- field values

QVariant TDataSet::fieldValue(const TField* f) const
{
    const int i = f->Index();
    // The order decides which values a field shows: those being calculated, then a held row, then
    // the edit copy, then the stored record. The held row must precede the edit copy, because Post
    // applies a row while the state is still dsEdit or dsInsert.
    if (calcValues_)
        return (*calcValues_)[i];
    if (!override_ && (state_ == dsEdit || state_ == dsInsert))
        return editValues_[i];
    if (const RecordReader* record = storedRecord())
        return record->value(i);
    return QVariant();
}

const RecordReader* TDataSet::otherStoredRecord() const
{
    if (calcValues_ || state_ == dsInactive)
        return nullptr;
    const PackedRecord* record = override_ ? &override_->values
                                 : state_ == dsEdit || state_ == dsInsert ? nullptr
                                 : cur_ >= 0 && cur_ < int(rows_.size()) ? &rows_[cur_].values
                                                                          : nullptr;
    if (!record || record->empty())
        return nullptr;
    // One reader serves the whole dataset, so the returned pointer stands for this record only
    // until the reader is next used or reset.
    reader_.use(*record);
    return &reader_;
}

QVariant TDataSet::fieldOldValue(const TField* f) const
{
    const Row* row = override_ ? override_ : cur_ >= 0 && cur_ < int(rows_.size()) ? &rows_[cur_] : nullptr;
    if (!row || row->status == usInserted)
        return QVariant();
    // A changed row answers with its record from before the first change; an unchanged one with
    // its current record. Post uses this by placing the old record in changes_ while it writes a
    // row at once.
    const auto change = changes_.find(row->id);
    const bool changed = change != changes_.end() && !change->second.original.empty();
    return (changed ? change->second.original : row->values).value(f->Index());
}

void TDataSet::setFieldValue(TField* f, const QVariant& raw)
{
    // Inside OnCalcFields only calculated fields can be written; the state is then dsCalcFields,
    // so a write to a data field is refused below.
    const bool calcWrite = calcValues_ && f->FieldKind() == fkCalculated;
    if (state_ != dsEdit && state_ != dsInsert && !calcWrite)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    if (f->ReadOnly && !calcWrite)
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f->DisplayName()), this);
    std::vector<QVariant>& values = calcWrite ? *calcValues_ : editValues_;
    const int i = f->Index();
    QVariant value = f->convert(raw);
    if (calcWrite) {
        values[i] = std::move(value);
        return;
    }
    // The new value is in place before OnValidate runs, so a handler that reads the field sees it.
    // If the handler throws, the previous value returns and nothing is marked or announced.
    QVariant previous = std::move(values[i]);
    values[i] = std::move(value);
    if (f->OnValidate) {
        try {
            f->OnValidate(*f);
        } catch (...) {
            values[i] = std::move(previous);
            throw;
        }
    }
    // Only data fields count as a change: writing a calculated field does not make CheckBrowseMode
    // post the record.
    if (f->FieldKind() == fkData)
        modified_ = true;
    if (AutoCalcFields && f->FieldKind() == fkData)
        calculate(values);
    notify(Event::FieldChange, f);
    if (f->OnChange)
        f->OnChange(*f);
}

// ---------------------------------------------------------------- editing

void TDataSet::CheckBrowseMode()
{
    checkActive();
    if (state_ == dsEdit || state_ == dsInsert) {
        // Controls hand over their pending text here, which may set modified_; only after that can
        // it be decided whether to post or cancel.
        notify(Event::UpdateData);
        if (modified_)
            Post();
        else
            Cancel();
    }
    // A handler of that post may have put the record back in edit (entry windows do, to keep the
    // user typing): with nothing changed in it yet, that edit ends here, so that the move or
    // insert that follows never carries one record's values onto another.
    if ((state_ == dsEdit || state_ == dsInsert) && !modified_)
        Cancel();
}

void TDataSet::UpdateRecord()
{
    checkActive();
    if (state_ == dsEdit || state_ == dsInsert)
        notify(Event::UpdateData);
}

void TDataSet::beginInsert(bool append)
{
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    if (BeforeScroll)
        BeforeScroll(*this);
    if (append)
        FetchAll();
    // Insert takes the current row's place: at index 3, the new row becomes 3 and the old one 4.
    // Append goes after the last row, which is why everything is fetched first.
    const int at = append || rows_.empty() ? int(rows_.size()) : std::max(cur_, 0);
    Row row;
    row.id = ++nextId_;
    row.status = usInserted;
    rows_.insert(rows_.begin() + at, std::move(row));
    editValues_.assign(fields_.size(), QVariant());
    cur_ = at;
    bof_ = eof_ = false;
    // Sources are told only after OnNewRecord has filled in the defaults, so they do not see a
    // half-made record, nor one that the handler below takes out again.
    setState(dsInsert, false);
    try {
        calculate(editValues_);
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        rows_.erase(rows_.begin() + at);
        // After a failed append to 5 rows, at is 5 and the cursor goes to index 4; with no rows
        // left it is -1.
        cur_ = rows_.empty() ? -1 : std::min(at, int(rows_.size()) - 1);
        setState(dsBrowse, false);
        editValues_.clear();
        throw;
    }
    // Defaults set by OnNewRecord do not count as the user's changes, so a new record left
    // untouched is cancelled, not posted, when the cursor moves.
    modified_ = false;
    notify(Event::StateChange);
    notify(Event::DataSetChange);
    if (AfterInsert)
        AfterInsert(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void TDataSet::Insert() { beginInsert(false); }
void TDataSet::Append() { beginInsert(true); }

void TDataSet::Edit()
{
    checkActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    // The edit works on this copy and the stored record stays as it is, so Cancel only has to
    // discard the copy and fieldOldValue can still read the old values.
    editValues_ = rows_[cur_].values.unpack();
    modified_ = false;
    setState(dsEdit);
    notify(Event::RecordChange);
    if (AfterEdit)
        AfterEdit(*this);
}

void TDataSet::Post()
{
    checkActive();
    // Sent before the state is tested, because a control's update can itself end or change the
    // edit.
    notify(Event::UpdateData);
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    if (BeforePost)
        BeforePost(*this);
    // Runs after BeforePost, which may still fill in values, and before anything is written. A
    // failure leaves the record in edit with its values. Read-only required fields are not checked
    // here.
    for (TField* f : fields_)
        if (f->Required && !f->ReadOnly && f->FieldKind() == fkData && !editValues_[f->Index()].isValid())
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));

    Row& target = rows_[cur_];
    const bool inserting = state_ == dsInsert;
    PackedRecord posted = PackedRecord::pack(editValues_, arena_);
    if (!CachedUpdates) {
        if (updateObject_ || OnUpdateRecord) {
            // Written at once: the row changes only once the server took it.
            // The old values are where the statements' OLD_ parameters read them, for this apply.
            Row pending;
            pending.id = target.id;
            pending.status = inserting ? usInserted : usModified;
            pending.values = posted;
            // Must be asked before the next line, since indexing changes_ creates a missing entry.
            const bool hadChange = changes_.count(target.id) > 0;
            const PackedRecord keptOriginal = changes_[target.id].original;
            changes_[target.id].original = target.values;
            // Puts the log back as it was on both success and failure, so a record written at once
            // leaves no trace among the cached changes.
            const auto restore = [&] {
                if (hadChange)
                    changes_[target.id].original = keptOriginal;
                else
                    changes_.erase(target.id);
            };
            try {
                applyRowNow(inserting ? ukInsert : ukModify, pending);
            } catch (...) {
                restore();
                throw;
            }
            restore();
            posted = pending.values;
        }
        // The row now counts as what the table holds, so UpdatesPending and ApplyUpdates pass over
        // it.
        target.status = usUnmodified;
    } else if (inserting) {
        changes_[target.id].order = ++changeCounter_;
    } else if (target.status == usUnmodified) {
        // Only the first edit records the original. A later edit of a modified or inserted row
        // takes neither branch, so the original remains the record as read, the order stays that
        // of the first change, and an inserted row is still sent as one insert with its latest
        // values.
        RowChange& change = changes_[target.id];
        change.original = target.values;
        change.order = ++changeCounter_;
        target.status = usModified;
    }
    target.values = posted;
    editValues_.clear();
    modified_ = false;
    // With AutoCalcFields, setFieldValue has kept the calculated values current at every change;
    // otherwise they are computed here from the posted record.
    if (!AutoCalcFields)
        recalculate(target);
    setState(dsBrowse);
    notify(Event::DataSetChange);
    if (AfterPost)
        AfterPost(*this);
}

void TDataSet::Cancel()
{
    checkActive();
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    if (state_ == dsInsert) {
        // The record that followed the cancelled insert comes back under the cursor. If the insert
        // was last, the cursor steps back to the new last row, or to -1 when none is left.
        rows_.erase(rows_.begin() + cur_);
        if (cur_ >= int(rows_.size()))
            cur_ = int(rows_.size()) - 1;
        eof_ = bof_ = rows_.empty();
    }
    editValues_.clear();
    modified_ = false;
    setState(dsBrowse);
    notify(Event::DataSetChange);
    if (AfterCancel)
        AfterCancel(*this);
}

void TDataSet::Delete()
{
    checkActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"), this);
    CheckBrowseMode();
    if (BeforeDelete)
        BeforeDelete(*this);
    if (BeforeScroll)
        BeforeScroll(*this);
    Row& row = rows_[cur_];
    if (!CachedUpdates) {
        // The table is changed before the list: if the update throws, the row is still in place.
        if (updateObject_ || OnUpdateRecord)
            applyRowNow(ukDelete, row);
    } else if (row.status != usInserted) {
        RowChange& change = changes_[row.id];
        // The index is kept so that CancelUpdates can put the row back. An original recorded by an
        // earlier edit stays in the same entry, while the order becomes that of the deletion.
        change.deletedAt = cur_;
        change.order = ++changeCounter_;
        Row gone = row;
        gone.status = usDeleted;
        deleted_.push_back(gone);
    } else {
        changes_.erase(row.id);   // inserted and deleted in the cache: nothing to apply
    }
    rows_.erase(rows_.begin() + cur_);
    // The cursor keeps its index, which now holds the following row. After deleting index 3 of 4
    // rows it stays at 3 if another row can be read, and otherwise goes to 2.
    if (cur_ >= int(rows_.size()) && !fetchOne())
        cur_ = int(rows_.size()) - 1;
    bof_ = eof_ = rows_.empty();
    notify(Event::DataSetChange);
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// ---------------------------------------------------------------- cached updates

ERecordChanged::ERecordChanged(const QString& record, TUpdateSQL* source, TUpdateKind kind)
    : core::EDatabaseError(QStringLiteral("O registro foi alterado por outro usuário. Os dados serão relidos.\n") + record),
      record_(record), source_(source), kind_(kind)
{
}

void TDataSet::SetUpdateObject(TUpdateSQL* updateObject)
{
    if (updateObject_ == updateObject)
        return;
    if (updateObject_)
        updateObject_->SetDataSet(nullptr);
    updateObject_ = updateObject;
    if (updateObject_)
        updateObject_->SetDataSet(this);
}

bool TDataSet::UpdatesPending() const
{
    // Cached deletions have left rows_, so they are looked for separately.
    if (!deleted_.empty())
        return true;
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.status != usUnmodified; });
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    const Row* row = override_ ? override_ : cur_ >= 0 && cur_ < int(rows_.size()) ? &rows_[cur_] : nullptr;
    return row ? TUpdateStatus(row->status) : usUnmodified;
}

void TDataSet::runUpdate(TUpdateKind kind)
{
    TUpdateAction action = uaFail;
    for (;;) {
        try {
            if (OnUpdateRecord) {
                // A handler that leaves the action alone reports failure, so a row it did not deal
                // with is not taken as applied. Set again on each turn, so a retry does not
                // inherit the previous answer.
                action = uaFail;
                OnUpdateRecord(*this, kind, action);
                if (action == uaRetry)
                    continue;
                if (action == uaFail)
                    DatabaseError(QStringLiteral("Update failed"), this);
            } else if (updateObject_) {
                updateObject_->Apply(kind);
                action = uaApplied;
            }
        } catch (const ERecordChanged&) {
            throw;   // no handler mends another session's change: retrying or skipping would lose one
        } catch (core::EDatabaseError& e) {
            if (!OnUpdateError)
                throw;
            // OnUpdateError starts from uaFail as well, so an error it does not answer is thrown
            // on to the caller.
            action = uaFail;
            OnUpdateError(*this, e, kind, action);
            if (action == uaRetry)
                continue;
            if (action == uaFail)
                throw;
        }
        break;
    }
    // Checked outside the try block, so the abort does not pass through the update error handlers.
    // Other outcomes return normally, and ApplyUpdates goes on to the next row.
    if (action == uaAbort)
        core::Abort();
}

void TDataSet::applyRow(TUpdateKind kind, Row& row)
{
    // The held row is what the fields show during the update, so statements and handlers read its
    // values and its old values without moving the cursor.
    Hold<const Row*> hold(override_, &row);
    runUpdate(kind);
}

int TDataSet::changeOrder(const Row& row) const
{
    const auto change = changes_.find(row.id);
    return change == changes_.end() ? 0 : change->second.order;
}

void TDataSet::applyRowNow(TUpdateKind kind, Row& row)
{
    TDatabase* database = UpdateDatabase();
    if (!database) {
        applyRow(kind, row);
        return;
    }
    // Kept in an optional so that it can be ended inside the handler, ahead of rereading. On
    // success release must be called; any other exception leaves the scope to end by unwinding.
    std::optional<TDatabase::ApplyScope> scope(std::in_place, *database);
    try {
        applyRow(kind, row);
    } catch (const ERecordChanged& refused) {
        scope.reset();   // undone before the row is read again
        rereadRow(refused, row);
        throw;
    }
    scope->release();
}

void TDataSet::rereadRow(const ERecordChanged& refused, Row& row)
{
    std::optional<QHash<QString, QVariant>> now;
    if (refused.kind_ != ukDelete) {
        // The held row supplies the field values while the record is read again; the braces end
        // the hold before the lists are changed.
        Hold<const Row*> hold(override_, &row);
        now = refused.source_->ReadRecord(refused.kind_);
    }
    // Copied first, because row may itself be an element of deleted_, which erase_if shifts or
    // removes below.
    const quint64 id = row.id;
    if (refused.kind_ == ukDelete) {
        // Deleted already: nothing is left to apply.
        std::erase_if(deleted_, [&](const Row& r) { return r.id == id; });
        changes_.erase(id);
        notify(Event::DataSetChange);
        return;
    }
    // The record as read, with what the database holds now in the columns the statement writes; a
    // row gone keeps its values as read, so a detail window over it never moves to another record.
    Row* shown = &row;
    // Post applies a temporary copy, so the row in the list is sought by its id. For a row from
    // ApplyUpdates the search finds that same row.
    const auto stored = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == row.id; });
    if (stored != rows_.end())
        shown = &*stored;
    const auto change = changes_.find(row.id);
    // Starts from the record as read when one was kept, so the user's cached changes do not
    // survive into the refreshed row. Columns that were not read again keep those earlier values.
    std::vector<QVariant> values = (change != changes_.end() && !change->second.original.empty()
                                        ? change->second.original : shown->values).unpack();
    if (now)
        for (TField* f : fields_)
            if (f->FieldKind() == fkData)
                if (const auto v = now->constFind(f->FieldName().toUpper()); v != now->constEnd())
                    values[f->Index()] = f->convert(*v);
    calculate(values);
    shown->values = PackedRecord::pack(values, arena_);
    shown->status = usUnmodified;
    changes_.erase(row.id);
    if (state_ == dsEdit && cur_ >= 0 && size_t(cur_) < rows_.size() && shown == &rows_[size_t(cur_)]) {
        // A record posted at once: what the user typed over the old values goes with the edit.
        editValues_.clear();
        modified_ = false;
        setState(dsBrowse);
    }
    notify(Event::DataSetChange);
}

void TDataSet::ApplyUpdates()
{
    checkActive();
    if (state_ == dsEdit || state_ == dsInsert)
        Post();
    if (!updateObject_ && !OnUpdateRecord) {
        // Reporting success while nothing reaches the table would lose the user's work.
        if (!UpdatesStayInMemory && UpdatesPending())
            DatabaseError(QStringLiteral("%1: changes cannot be applied, the dataset has no update statements")
                              .arg(Name().isEmpty() ? ClassName() : Name()));
        return;
    }
    // Pointers into deleted_ and rows_ are collected, so neither list may grow or shrink until the
    // applying is over.
    std::vector<std::pair<int, Row*>> log;
    for (Row& r : deleted_)
        log.emplace_back(changeOrder(r), &r);
    for (Row& r : rows_)
        if (r.status != usUnmodified)
            log.emplace_back(changeOrder(r), &r);
    if (log.empty())
        return;
    // The order of the user's changes matters to the database: when a row with code 5 is deleted
    // and another with code 5 inserted afterwards, sending the insert first could violate a unique
    // key.
    std::sort(log.begin(), log.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TDatabase* database = UpdateDatabase();
    std::unique_ptr<TDatabase::ApplyScope> scope;
    if (database)
        scope = std::make_unique<TDatabase::ApplyScope>(*database);
    for (auto& [order, row] : log) {
        const TUpdateKind kind = row->status == usDeleted ? ukDelete
                                 : row->status == usInserted ? ukInsert : ukModify;
        try {
            applyRow(kind, *row);
        } catch (const ERecordChanged& refused) {
            scope.reset();   // the apply undone first; the other rows' changes stay in the cache
            rereadRow(refused, *row);
            throw;
        }
    }
    // Success leaves the statuses and changes_ as they are; CommitUpdates clears them. A caller
    // can thus commit the database in between, and still has the changes if that commit fails.
    if (scope)
        scope->release();
}

void TDataSet::CommitUpdates()
{
    checkActive();
    // Nothing is sent here: the rows are declared equal to the table and the means of undoing them
    // is dropped. Call it only after the changes have been applied.
    for (Row& r : rows_)
        r.status = usUnmodified;
    deleted_.clear();
    changes_.clear();
}

void TDataSet::CancelUpdates()
{
    checkActive();
    if (state_ == dsEdit || state_ == dsInsert)
        Cancel();
    // Inserts and deletes are undone newest first, so that each deleted row goes back to the
    // place it was deleted from, counted among the rows that were there at that moment.
    struct Undo {
        int order;
        quint64 inserted;          // the id of an inserted row to take out; 0 for a deleted row
        Row* deleted;
    };
    std::vector<Undo> undo;
    for (const Row& r : rows_)
        if (r.status == usInserted)
            undo.push_back(Undo{changeOrder(r), r.id, nullptr});
    for (Row& r : deleted_)
        undo.push_back(Undo{changeOrder(r), 0, &r});
    // With rows A, B, C, deleting A and then B records index 0 for both. Putting B back first and
    // then A gives A, B, C; the other order would give B, A, C.
    std::sort(undo.begin(), undo.end(), [](const Undo& a, const Undo& b) { return a.order > b.order; });
    for (const Undo& u : undo) {
        if (u.inserted) {
            const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == u.inserted; });
            if (it != rows_.end())
                rows_.erase(it);
            continue;
        }
        Row& r = *u.deleted;
        const RowChange& change = changes_[r.id];
        // A row edited before it was deleted returns with its record as read, not with the edited
        // one.
        if (!change.original.empty())
            r.values = change.original;
        r.status = usUnmodified;
        recalculate(r);
        const int at = std::clamp(change.deletedAt, 0, int(rows_.size()));
        rows_.insert(rows_.begin() + at, r);
    }
    for (Row& r : rows_)
        if (r.status == usModified) {
            // Edits do not move rows, so they are undone after the inserts and deletes, in any
            // order.
            r.values = changes_[r.id].original;
            r.status = usUnmodified;
            recalculate(r);
        }
    deleted_.clear();
    changes_.clear();
    // The cursor keeps its index within the new bounds, so it may now stand on a different record.
    cur_ = rows_.empty() ? -1 : std::clamp(cur_, 0, int(rows_.size()) - 1);
    bof_ = eof_ = rows_.empty();
    notify(Event::DataSetChange);
}

void TDataSet::CommitRecord()
{
    checkActive();
    if (state_ == dsEdit || state_ == dsInsert)
        Post();
    if (cur_ < 0 || cur_ >= int(rows_.size()))
        return;
    Row& r = rows_[cur_];
    // Accepts only the current record as settled, without sending anything; the changes of other
    // rows stay in the cache.
    changes_.erase(r.id);
    r.status = usUnmodified;
}

void TDataSet::RevertRecord()
{
    checkActive();
    if (state_ == dsEdit || state_ == dsInsert)
        Cancel();
    if (cur_ < 0 || cur_ >= int(rows_.size()))
        return;
    Row& r = rows_[cur_];
    // An inserted row has no earlier values to return to, so reverting it takes it out of the
    // list.
    if (r.status == usInserted) {
        changes_.erase(r.id);
        rows_.erase(rows_.begin() + cur_);
        if (cur_ >= int(rows_.size()))
            cur_ = int(rows_.size()) - 1;
        bof_ = eof_ = rows_.empty();
    } else if (r.status == usModified) {
        // The original is taken before its entry is erased, and the calculated fields are worked
        // out again from it.
        r.values = changes_[r.id].original;
        changes_.erase(r.id);
        r.status = usUnmodified;
        recalculate(r);
    }
    notify(Event::DataSetChange);
}

} // namespace db
