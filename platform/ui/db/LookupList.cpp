/*
 * Compares field values as keys and keeps a lookup's choices as a copy of its list dataset's rows.
 * Setting a field name or a notice from the dataset rebuilds the copy through load(), which calls
 * OnListChange last, so a listener finds the finished list. IndexOf searches the copy, while
 * Locate moves the dataset itself.
 */
#include "platform/ui/db/LookupList.h"

#include "core/TDateTime.h"
#include "platform/data/TDataSet.h"

namespace ui {

bool SameValue(const QVariant& a, const QVariant& b)
{
    // Two missing values are equal; a missing one never equals a present one, not even 0 or an
    // empty string.
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return (!a.isValid() || a.isNull()) && (!b.isValid() || b.isNull());
    const auto date = [](const QVariant& v) { return v.canConvert<core::TDateTime>() && v.typeId() == qMetaTypeId<core::TDateTime>(); };
    // One date is enough to choose this branch, so a date equals a plain number holding the same
    // serial value.
    if (date(a) || date(b)) {
        const double x = date(a) ? a.value<core::TDateTime>().value : a.toDouble();
        const double y = date(b) ? b.value<core::TDateTime>().value : b.toDouble();
        return x == y;
    }
    const auto numeric = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double
               || t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::Bool;
    };
    if (numeric(a) && numeric(b))
        return a.toDouble() == b.toDouble();
    // A number against text ends up here: 1 becomes "1", which differs from "01".
    return a.toString() == b.toString();
}

void TLookupList::SetKeyField(const QString& name)
{
    keyField_ = name;
    load();
}

void TLookupList::SetListField(const QString& names)
{
    listField_ = names;
    load();
}

int TLookupList::IndexOf(const QVariant& key) const
{
    // The first of duplicate keys wins. The validity test stops an invalid key from matching a row
    // whose key is NULL.
    for (int i = 0; i < int(items_.size()); ++i)
        if (SameValue(items_[std::size_t(i)].key, key) && key.isValid())
            return i;
    return -1;
}

void TLookupList::Locate(const QVariant& key)
{
    db::TDataSet* ds = DataSet();
    if (key.isValid() && Active() && !keyField_.isEmpty() && ds->FindField(keyField_))
        ds->Locate(keyField_, key);
}

void TLookupList::load()
{
    items_.clear();
    db::TDataSet* ds = DataSet();
    if (Active() && !keyField_.isEmpty()) {
        const db::TField* key = ds->FindField(keyField_);
        const QString shown = listField_.isEmpty() ? keyField_ : listField_.section(QLatin1Char(';'), 0, 0);
        const db::TField* text = ds->FindField(shown.trimmed());
        if (key && text) {
            ds->FetchAll();   // a list of choices is short; every row is an item
            for (int row = 0; row < ds->LoadedRowCount(); ++row)
                items_.push_back({ds->RowValue(row, key), ds->RowDisplayText(row, text)});
        }
    }
    // Called for an emptied list too, so the listener drops its old choices.
    if (OnListChange)
        OnListChange();
}

} // namespace ui
