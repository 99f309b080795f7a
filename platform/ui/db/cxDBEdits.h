#pragma once
// The component library's data-aware editors. Each is its editor (cxControls.h) bound through
// DataBinding to a field, on the same TFieldDataLink as the window library's data-aware controls;
// the editor's Properties.ReadOnly is its own read-only, and the field's and the dataset's state
// come on top of it.
#include "platform/ui/cxControls.h"
#include "platform/ui/db/DataAware.h"
#include "platform/ui/db/LookupList.h"

namespace ui {

// `DataBinding->DataSource` and `DataBinding->DataField`, as the component library spells them.
class TcxDBEditDataBinding {
public:
    explicit TcxDBEditDataBinding(TFieldDataLink* link) : link_(link) {}
    db::TDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(db::TDataSource* source) { link_->SetDataSource(source); }
    QString DataField() const { return link_->FieldName(); }
    void SetDataField(const QString& name) { link_->SetFieldName(name); }
    db::TField* Field() const { return link_->Field(); }
private:
    TFieldDataLink* link_;
};

template <class Base> class TcxDataAware : public TDataAware<Base> {
public:
    explicit TcxDataAware(TComponent* owner) : TDataAware<Base>(owner)
    {
        this->link_.OnEditingChange = [this] { ApplyReadOnly(this->Properties()->ReadOnly()); };
    }
    TcxDBEditDataBinding* DataBinding() { return &binding_; }

    void ApplyReadOnly(bool readOnly) override
    {
        this->link_.SetReadOnly(readOnly);
        Base::ApplyReadOnly(readOnly || !this->link_.CanModify());
    }

protected:
    // Any change that leaves the editor with another value than the one loaded is the user's:
    // reformatting on entering or leaving is not.
    void changed() override
    {
        this->link_.ValueSetElsewhere();
        if (!SameValue(this->EditValue(), loaded_))
            this->userModified();
        Base::changed();
    }
    // Shows a value and remembers it as the field's.
    void load(const QVariant& value)
    {
        this->SetEditValue(value);
        loaded_ = this->EditValue();
    }
    // The editor's value into the field: NULL for an empty editor.
    void store()
    {
        const QVariant v = this->EditValue();
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            this->link_.Field()->Clear();
        else
            this->link_.Field()->SetValue(v);
    }

    QVariant loaded_;
private:
    TcxDBEditDataBinding binding_{&this->link_};
};

class TcxDBTextEdit : public TcxDataAware<TcxCustomTextEdit> {
    NORIX_CLASS(TcxDBTextEdit, TcxCustomTextEdit)
public:
    explicit TcxDBTextEdit(TComponent* owner);
};

class TcxDBDateEdit : public TcxDataAware<TcxCustomDateEdit> {
    NORIX_CLASS(TcxDBDateEdit, TcxCustomDateEdit)
public:
    explicit TcxDBDateEdit(TComponent* owner);
    QVariant EditValue() const override
    {
        settle();
        return TcxCustomDateEdit::EditValue();
    }
    void SetEditValue(const QVariant& value) override
    {
        settle();
        TcxCustomDateEdit::SetEditValue(value);
    }
    core::TDateTime Date() const
    {
        settle();
        return TcxCustomDateEdit::Date();
    }
    void SetDate(core::TDateTime date)
    {
        settle();
        TcxCustomDateEdit::SetDate(date);
    }
};

class TcxDBCalcEdit : public TcxDataAware<TcxCustomCalcEdit> {
    NORIX_CLASS(TcxDBCalcEdit, TcxCustomCalcEdit)
public:
    explicit TcxDBCalcEdit(TComponent* owner);
};

class TcxDBSpinEdit : public TcxDataAware<TcxCustomSpinEdit> {
    NORIX_CLASS(TcxDBSpinEdit, TcxCustomSpinEdit)
public:
    explicit TcxDBSpinEdit(TComponent* owner);
};

class TcxDBMemo : public TcxDataAware<TcxCustomMemo> {
    NORIX_CLASS(TcxDBMemo, TcxCustomMemo)
public:
    explicit TcxDBMemo(TComponent* owner);
};

// Ticked when the field holds ValueChecked, cleared for ValueUnchecked (what a click writes).
class TcxDBCheckBox : public TcxDataAware<TcxCustomCheckBox> {
    NORIX_CLASS(TcxDBCheckBox, TcxCustomCheckBox)
public:
    explicit TcxDBCheckBox(TComponent* owner);
    QVariant ValueChecked = true;
    QVariant ValueUnchecked = false;
};

// The items' values (their indexes when they have none) are what the field holds.
class TcxDBRadioGroup : public TcxDataAware<TcxCustomRadioGroup> {
    NORIX_CLASS(TcxDBRadioGroup, TcxCustomRadioGroup)
public:
    explicit TcxDBRadioGroup(TComponent* owner);
};

// The list comes from ListSource (KeyFieldNames, ListFieldNames); the field holds the key.
class TcxDBLookupComboBox : public TcxDataAware<TcxCustomLookupComboBox> {
    NORIX_CLASS(TcxDBLookupComboBox, TcxCustomLookupComboBox)
public:
    explicit TcxDBLookupComboBox(TComponent* owner);
    ~TcxDBLookupComboBox() override;
    db::TDataSource* ListSource() const { return list_.DataSource(); }
    void SetListSource(db::TDataSource* source) { list_.SetDataSource(source); }
    QString KeyFieldNames() const { return list_.KeyField(); }
    void SetKeyFieldNames(const QString& names) { list_.SetKeyField(names); }
    QString ListFieldNames() const { return list_.ListField(); }
    void SetListFieldNames(const QString& names) { list_.SetListField(names); }
private:
    TLookupList list_;
};

} // namespace ui
