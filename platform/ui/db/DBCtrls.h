#pragma once
// The data-aware controls of the window library: each shows one field of the current record of its
// DataSource and writes it back through the shared TFieldDataLink (FieldLink.h).
#include <QVariant>

#include "core/TStringList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/db/DataAware.h"
#include "platform/ui/db/LookupList.h"

class QComboBox;

namespace ui {

class TDBEdit : public TDataAware<TCustomMaskEdit> {
    NORIX_CLASS(TDBEdit, TCustomMaskEdit)
public:
    explicit TDBEdit(TComponent* owner);
    void SetReadOnly(bool readOnly) override;
    QString EditText() const
    {
        settle();
        return TCustomMaskEdit::EditText();
    }
    bool IsBlank() const
    {
        settle();
        return TCustomMaskEdit::IsBlank();
    }
};

// A label showing a field's display text.
class TDBText : public TCustomLabel {
    NORIX_CLASS(TDBText, TCustomLabel)
public:
    explicit TDBText(TComponent* owner);
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    db::TField* Field() const { return link_.Field(); }
    // A text that waits while the label is hidden is given before the label is read or written.
    QString GetText() const override;
    void SetText(const QString& text) override;
private:
    TFieldDataLink link_;
};

class TDBMemo : public TDataAware<TCustomMemo> {
    NORIX_CLASS(TDBMemo, TCustomMemo)
public:
    explicit TDBMemo(TComponent* owner);
    void SetReadOnly(bool readOnly) override;
    core::TStringList* Lines()
    {
        settle();
        return TCustomMemo::Lines();
    }
};

// Checked when the field's text is one of ValueChecked ("S", "1", "S;s" ...), unchecked for one of
// ValueUnchecked; a Boolean field is read as such. A NULL (or unmatched) value is grayed when
// AllowGrayed, else unchecked. The first of the values is what a click writes.
class TDBCheckBox : public TDataAware<TCustomCheckBox> {
    NORIX_CLASS(TDBCheckBox, TCustomCheckBox)
public:
    explicit TDBCheckBox(TComponent* owner);
    QString ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const QString& values);
    QString ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const QString& values);
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    void Click() override;
private:
    TCheckBoxState fieldState() const;
    QString valueChecked_ = QStringLiteral("True");
    QString valueUnchecked_ = QStringLiteral("False");
};

class TDBComboBox : public TDataAware<TCustomComboBox> {
    NORIX_CLASS(TDBComboBox, TCustomComboBox)
public:
    explicit TDBComboBox(TComponent* owner);
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
};

// Items are the captions; Values, when given, what is stored for each (else the caption itself).
class TDBRadioGroup : public TDataAware<TCustomRadioGroup> {
    NORIX_CLASS(TDBRadioGroup, TCustomRadioGroup)
public:
    explicit TDBRadioGroup(TComponent* owner);
    core::TStringList* Values() { return &values_; }
    QString Value() const;              // what the chosen button stands for; empty when none
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    void Click() override;
    // Value became another: the record moved or changed, or the user chose a button.
    TNotifyEvent OnChange;
private:
    QString buttonValue(int index);
    void valueMayHaveChanged();
    core::TStringList values_;
    QString notifiedValue_;
};

// A drop-down list of the rows of ListSource: it shows ListField (the first of "A;B") and stands
// for KeyField. Bound to DataSource/DataField it edits that field with the chosen key; the list's
// current row follows the chosen key, as windows read the chosen row from the list query.
class TDBLookupControl : public TDataAware<TCustomControl> {
    NORIX_CLASS(TDBLookupControl, TCustomControl)
public:
    explicit TDBLookupControl(TComponent* owner);
    ~TDBLookupControl() override;
    db::TDataSource* ListSource() const { return list_.DataSource(); }
    void SetListSource(db::TDataSource* source) { list_.SetDataSource(source); }
    QString KeyField() const { return list_.KeyField(); }
    void SetKeyField(const QString& name) { list_.SetKeyField(name); }
    QString ListField() const { return list_.ListField(); }
    void SetListField(const QString& names) { list_.SetListField(names); }
    QVariant KeyValue() const { return keyValue_; }
    void SetKeyValue(const QVariant& value);
    QString GetText() const override;
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    // Picks the list row at `index` as the user would (writes the bound field, runs OnClick).
    void SelectItem(int index);
    int ItemCount() const { return int(list_.Items().size()); }

    TNotifyEvent OnCloseUp;

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QComboBox* combo() const;

private:
    void loadList();
    void showKey();
    TLookupList list_;
    QVariant keyValue_;
};

class TDBLookupComboBox : public TDBLookupControl {
    NORIX_CLASS(TDBLookupComboBox, TDBLookupControl)
public:
    using TDBLookupControl::TDBLookupControl;
};

} // namespace ui
