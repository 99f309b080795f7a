#pragma once
// RxLib's data-aware edits: the date edit and the number edit, bound like the window library's.
#include "platform/ui/RxControls.h"
#include "platform/ui/db/DataAware.h"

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
};

} // namespace ui
