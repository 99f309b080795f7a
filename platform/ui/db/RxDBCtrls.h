#pragma once
// RxLib's data-aware edits: the date edit and the number edit, bound like the window library's.
#include "platform/ui/RxControls.h"
#include "platform/ui/db/DataAware.h"

#include <optional>

namespace ui {

class TDBDateEdit : public TDataAware<TCustomDateEdit> {
    NORIX_CLASS(TDBDateEdit, TCustomDateEdit)
public:
    explicit TDBDateEdit(TComponent* owner);
    void SetReadOnly(bool readOnly) override;
    core::TDateTime Date() const
    {
        settle();
        return TCustomDateEdit::Date();
    }
    void SetDate(core::TDateTime date)
    {
        settle();
        TCustomDateEdit::SetDate(date);
    }
};

class TRxDBCalcEdit : public TDataAware<TCustomNumEdit> {
    NORIX_CLASS(TRxDBCalcEdit, TCustomNumEdit)
public:
    explicit TRxDBCalcEdit(TComponent* owner);
    void SetReadOnly(bool readOnly) override;
private:
    struct Shown {
        double field;    // the field's value
        double value;    // the edit's, rounded
        QString text;
    };
    std::optional<Shown> shown_;   // what the last load from the field left
};

} // namespace ui
