#pragma once
// Stand-ins for RxLib's edits: the number edit that shows its value formatted ("#,##0.00") and
// takes plain numbers while typing, and the date edit over a "!99/99/9999" mask.
#include "core/TDateTime.h"
#include "platform/ui/Mask.h"

namespace ui {

// A masked edit with a button inside its frame (the calendar of the date edit).
class TCustomComboEdit : public TCustomMaskEdit {
    NORIX_CLASS(TCustomComboEdit, TCustomMaskEdit)
public:
    using TCustomMaskEdit::TCustomMaskEdit;
};

class TCustomNumEdit : public TCustomComboEdit {
    NORIX_CLASS(TCustomNumEdit, TCustomComboEdit)
public:
    explicit TCustomNumEdit(TComponent* owner);
    double Value() const;
    void SetValue(double value);
    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& format);
    int DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(int places);
    double MinValue = 0;
    double MaxValue = 0;   // both 0: no limits
    // The formatted text, as shown while the edit does not have the focus.
    QString DisplayText() const;
    void DoEnter() override;
    void DoExit() override;
private:
    void showValue();
    double round(double v) const;
    double value_ = 0;
    QString displayFormat_;
    int decimalPlaces_ = 2;
};

class TCurrencyEdit : public TCustomNumEdit {
    NORIX_CLASS(TCurrencyEdit, TCustomNumEdit)
public:
    explicit TCurrencyEdit(TComponent* owner);
};

class TCustomDateEdit : public TCustomComboEdit {
    NORIX_CLASS(TCustomDateEdit, TCustomComboEdit)
public:
    explicit TCustomDateEdit(TComponent* owner);
    // 0 (the empty date) when nothing or no valid date is typed.
    core::TDateTime Date() const;
    void SetDate(core::TDateTime date);
    void DropDown();
};

class TDateEdit : public TCustomDateEdit {
    NORIX_CLASS(TDateEdit, TCustomDateEdit)
public:
    using TCustomDateEdit::TCustomDateEdit;
};

} // namespace ui
