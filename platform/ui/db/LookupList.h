#pragma once
// The list of a lookup box (TDBLookupComboBox, TcxDBLookupComboBox): the rows of its list source
// as key and shown text, read again whenever the list dataset opens or changes. The list's current
// row follows the chosen key, as windows read the chosen row from the list query.
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "platform/data/TDataSource.h"

namespace ui {

// Whether two values are the same key or value (1 and 1.0 are; "01" and 1 are not; dates by day).
bool SameValue(const QVariant& a, const QVariant& b);

class TLookupList : public db::TDataLink {
public:
    struct Item {
        QVariant key;
        QString text;
    };

    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString& name);
    // Several fields ("RAZAO_SOCIAL;CODIGO") show the first.
    QString ListField() const { return listField_; }
    void SetListField(const QString& names);

    const std::vector<Item>& Items() const { return items_; }
    int IndexOf(const QVariant& key) const;       // -1 when absent or NULL
    // Makes the row of `key` the list dataset's current one.
    void Locate(const QVariant& key);

    std::function<void()> OnListChange;

    void ActiveChanged() override { load(); }
    void DataSetChanged() override { load(); }

private:
    void load();
    QString keyField_;
    QString listField_;
    std::vector<Item> items_;
};

} // namespace ui
