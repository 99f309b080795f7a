/*
 * Connects each editor to its field through the callbacks of the inherited link_. OnDataChange
 * passes the field's value to load(), which also remembers it as the reference for spotting the
 * user's changes; OnUpdateData writes the editor's value back, mostly through store(), which turns
 * an empty editor into NULL. The constructors end with OnEditingChange, set by the base class, to
 * apply the initial read-only state.
 */
#include "platform/ui/db/cxDBEdits.h"

#include "platform/data/TDataSet.h"

namespace ui {

TcxDBTextEdit::TcxDBTextEdit(TComponent* owner) : TcxDataAware(owner)
{
    link_.OnDataChange = [this] { load(link_.FieldText()); };
    link_.OnUpdateData = [this] { link_.Field()->SetText(GetText()); };
    link_.WatchKeys(lineEdit());
    link_.OnEditingChange();
}

TcxDBDateEdit::TcxDBDateEdit(TComponent* owner) : TcxDataAware(owner)
{
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        load(f ? f->Value() : QVariant());
    };
    link_.OnUpdateData = [this] { store(); };
    link_.WatchKeys(lineEdit());
    // The condition holds only while neither handler is assigned, since either one would expect to
    // hear of a change at once.
    link_.WaitWhileHidden(Widget(), lineEdit(), [this] {
        return !Properties()->OnChange && !Properties()->OnEditValueChanged;
    });
    link_.OnEditingChange();
}

TcxDBCalcEdit::TcxDBCalcEdit(TComponent* owner) : TcxDataAware(owner)
{
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        // NULL leaves this editor empty, whereas the spin edit below shows 0 for it.
        load(f && !f->IsNull() ? QVariant(f->AsFloat()) : QVariant());
    };
    link_.OnUpdateData = [this] { store(); };
    link_.WatchKeys(lineEdit());
    link_.OnEditingChange();
}

TcxDBSpinEdit::TcxDBSpinEdit(TComponent* owner) : TcxDataAware(owner)
{
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        load(f && !f->IsNull() ? QVariant(f->AsFloat()) : QVariant(0.0));
    };
    link_.OnUpdateData = [this] { store(); };
    link_.WatchKeys(lineEdit());
    link_.OnEditingChange();
}

TcxDBMemo::TcxDBMemo(TComponent* owner) : TcxDataAware(owner)
{
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        load(f ? f->AsString() : QString());
    };
    link_.OnUpdateData = [this] { link_.Field()->SetAsString(GetText()); };
    link_.WatchKeys(InnerMemo()->Widget(), false);
    link_.OnEditingChange();
}

TcxDBCheckBox::TcxDBCheckBox(TComponent* owner) : TcxDataAware(owner)
{
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        // NULL or no field is unticked. A boolean field is compared as a boolean; for other types
        // ValueChecked first goes through the field's own conversion, so both sides are compared
        // in the field's terms.
        const bool checked = f && !f->IsNull()
                             && (f->DataType() == db::ftBoolean ? f->AsBoolean() == ValueChecked.toBool()
                                                                : SameValue(f->Value(), f->convert(ValueChecked)));
        load(checked);
    };
    link_.OnUpdateData = [this] {
        db::TField* f = link_.Field();
        f->SetValue(Checked() ? ValueChecked : ValueUnchecked);
    };
    link_.OnEditingChange();
}

TcxDBRadioGroup::TcxDBRadioGroup(TComponent* owner) : TcxDataAware(owner)
{
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        load(f ? f->Value() : QVariant());
    };
    link_.OnUpdateData = [this] { store(); };
    link_.OnEditingChange();
}

TcxDBLookupComboBox::TcxDBLookupComboBox(TComponent* owner) : TcxDataAware(owner)
{
    list_.OnListChange = [this] {
        // The key is saved before the items are cleared and loaded again afterwards, so a
        // refreshed list keeps the choice.
        const QVariant key = EditValue();
        ClearItems();
        for (const TLookupList::Item& item : list_.Items())
            AddItem(item.key, item.text);
        load(key);
    };
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        load(f ? f->Value() : QVariant());
        // Moves the list dataset to the row of the value just loaded, so whatever reads its
        // current row sees the chosen one.
        list_.Locate(loaded_);
    };
    link_.OnUpdateData = [this] {
        store();
        list_.Locate(EditValue());
    };
    link_.OnEditingChange();
}

TcxDBLookupComboBox::~TcxDBLookupComboBox()
{
    // list_ is destroyed only after this body, so a notice during its destruction must no longer
    // reach the editor.
    list_.OnListChange = nullptr;
}

} // namespace ui
