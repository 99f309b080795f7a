#include "platform/ui/db/RxDBCtrls.h"

#include <QLineEdit>

namespace ui {

TDBDateEdit::TDBDateEdit(TComponent* owner) : TDataAware(owner)
{
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        if (f && !f->IsNull())
            SetDate(f->AsDateTime());
        else
            SetText(QString());
    };
    // The typed text goes through the field, so an impossible date is refused there.
    link_.OnUpdateData = [this] {
        const QString text = GetText().trimmed();
        link_.Field()->SetText(text == QLatin1String("/  /") ? QString() : text);
    };
    link_.OnEditingChange = [this] { lineEdit()->setReadOnly(!link_.CanModify()); };
    QObject::connect(lineEdit(), &QLineEdit::textEdited, [this] { userModified(); });
    QObject::connect(lineEdit(), &QLineEdit::textChanged, [this] { link_.ValueSetElsewhere(); });
    link_.WatchKeys(lineEdit());
    link_.WaitWhileHidden(Widget(), lineEdit(), [this] { return !OnChange; });
    link_.OnEditingChange();
}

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
        SetValue(f ? f->AsFloat() : 0.0);
    };
    link_.OnUpdateData = [this] {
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
