/*
 * Binds a date edit and a number edit to a dataset field through callbacks on the inherited link_.
 * OnDataChange brings the field's value to the screen, OnUpdateData takes the edit's content back,
 * and OnEditingChange locks or unlocks typing. Each constructor sets the callbacks first and calls
 * OnEditingChange last, so the edit starts in the right state.
 */
#include "platform/ui/db/RxDBCtrls.h"

#include <QLineEdit>

namespace ui {

TDBDateEdit::TDBDateEdit(TComponent* owner) : TDataAware(owner)
{
    link_.OnDataChange = [this] {
        // As the edit's: the date it already shows is left alone.
        const db::TField* f = link_.Field();
        const core::TDateTime date = f && !f->IsNull() ? f->AsDateTime() : core::TDateTime(0);
        // A NULL field, no field and a stored date of 0 all show as empty.
        const QString text = date.value == 0 ? QString() : core::DateToStr(date);
        if (text.isEmpty() || text != GetText())
            SetText(text);
    };
    // The typed text goes through the field, so an impossible date is refused there.
    link_.OnUpdateData = [this] {
        const QString text = GetText().trimmed();
        // An untouched date mask trims down to its two slashes and counts as no date.
        link_.Field()->SetText(text == QLatin1String("/  /") ? QString() : text);
    };
    link_.OnEditingChange = [this] { lineEdit()->setReadOnly(!link_.CanModify()); };
    // Qt emits textEdited for the user's typing only, textChanged for changes made by code as
    // well.
    QObject::connect(lineEdit(), &QLineEdit::textEdited, [this] { userModified(); });
    QObject::connect(lineEdit(), &QLineEdit::textChanged, [this] { link_.ValueSetElsewhere(); });
    link_.WatchKeys(lineEdit());
    link_.WaitWhileHidden(Widget(), lineEdit(), [this] { return !OnChange; });
    link_.OnEditingChange();
}

// OnEditingChange comes last because the link's CanModify has the final say over the line edit.
void TDBDateEdit::SetReadOnly(bool readOnly)
{
    TCustomDateEdit::SetReadOnly(readOnly);
    link_.SetReadOnly(readOnly);
    link_.OnEditingChange();
}

TRxDBCalcEdit::TRxDBCalcEdit(TComponent* owner) : TDataAware(owner)
{
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        const double value = f ? f->AsFloat() : 0.0;
        // As the edit's: the value it already shows, untouched since, is left alone.
        if (shown_ && !Focused() && shown_->field == value && shown_->value == Value() && shown_->text == GetText())
            return;
        SetValue(value);
        // The value is read back after SetValue because the edit may have rounded it; the next
        // load compares against what is really shown.
        shown_ = Shown{value, Value(), GetText()};
    };
    link_.OnUpdateData = [this] {
        // An emptied edit stores NULL, not 0.
        if (GetText().trimmed().isEmpty())
            link_.Field()->Clear();
        else
            link_.Field()->SetAsFloat(Value());
    };
    link_.OnEditingChange = [this] { lineEdit()->setReadOnly(!link_.CanModify()); };
    QObject::connect(lineEdit(), &QLineEdit::textEdited, [this] { userModified(); });
    link_.WatchKeys(lineEdit());
    link_.OnEditingChange();
}

void TRxDBCalcEdit::SetReadOnly(bool readOnly)
{
    TCustomNumEdit::SetReadOnly(readOnly);
    link_.SetReadOnly(readOnly);
    link_.OnEditingChange();
}

} // namespace ui
