/*
 * Provides a number edit and a date edit over the masked edit. The number edit keeps its value
 * apart from its text: without the focus it shows the value formatted, DoEnter swaps in the plain
 * number, and DoExit parses what was typed back into the value. The date edit stores no date; Date
 * parses the masked text at each call, and the calendar writes its choice through SetDate.
 */
#include "platform/ui/RxControls.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QStyle>

#include "core/FormatFloat.h"
#include "platform/ui/Style.h"

namespace ui {

TCustomNumEdit::TCustomNumEdit(TComponent* owner) : TCustomComboEdit(owner)
{
    lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showValue();
}

double TCustomNumEdit::round(double v) const
{
    // Rounded as it is shown, so the value and the text never disagree.
    const QString mask = decimalPlaces_ > 0 ? QStringLiteral("0.") + QString(decimalPlaces_, QLatin1Char('0'))
                                            : QStringLiteral("0");
    // With two places the mask is "0.00", so 3.14159 is written as "3.14" and read back as 3.14.
    return core::StrToFloat(core::FormatFloat(mask, v));
}

double TCustomNumEdit::Value() const
{
    if (Focused()) {
        // While typing, the value is what the text says.
        double v = 0;
        QString t = GetText().trimmed();
        t.remove(core::formatSettings().thousandSeparator);
        // Text that does not parse reads as 0. The limits are not applied here; DoExit applies
        // them to the typed number.
        return core::TryStrToFloat(t, v) ? round(v) : 0.0;
    }
    return value_;
}

void TCustomNumEdit::SetValue(double value)
{
    // The limits count as a pair: with MinValue 0 and MaxValue 100, -5 becomes 0. std::clamp needs
    // MinValue to be no greater than MaxValue.
    if (MinValue != 0 || MaxValue != 0)
        value = std::clamp(value, MinValue, MaxValue);
    value_ = round(value);
    if (Focused())
        SetText(core::FloatToStr(value_));
    else
        showValue();
}

void TCustomNumEdit::SetDisplayFormat(const QString& format)
{
    displayFormat_ = format;
    if (!Focused())
        showValue();
}

void TCustomNumEdit::SetDecimalPlaces(int places)
{
    decimalPlaces_ = std::max(0, places);
    // Going through SetValue rounds the stored value to the new places: 1.239 becomes 1.24 when
    // three places are cut to two.
    SetValue(value_);
}

QString TCustomNumEdit::DisplayText() const
{
    // Two places give ",0.00", where the comma asks for thousand separators.
    const QString format = displayFormat_.isEmpty()
                               ? QStringLiteral(",0.") + QString(decimalPlaces_, QLatin1Char('0'))
                               : displayFormat_;
    return core::FormatFloat(format, value_);
}

void TCustomNumEdit::showValue()
{
    SetText(DisplayText());
}

void TCustomNumEdit::DoEnter()
{
    SetText(core::FloatToStr(value_));
    // With everything selected, the first key typed replaces the old number.
    SelectAll();
    TCustomComboEdit::DoEnter();
}

void TCustomNumEdit::DoExit()
{
    // The typed number becomes the value before OnExit runs, so the handler reads it.
    double v = 0;
    QString t = GetText().trimmed();
    t.remove(core::formatSettings().thousandSeparator);
    // An emptied edit means 0. Text that is no number leaves value_ alone, and showValue brings
    // the old number back.
    if (t.isEmpty())
        value_ = 0;
    else if (core::TryStrToFloat(t, v))
        value_ = round((MinValue != 0 || MaxValue != 0) ? std::clamp(v, MinValue, MaxValue) : v);
    showValue();
    TCustomComboEdit::DoExit();
}

TCurrencyEdit::TCurrencyEdit(TComponent* owner) : TCustomNumEdit(owner)
{
    SetDisplayFormat(QStringLiteral("#,##0.00"));
}

TCustomDateEdit::TCustomDateEdit(TComponent* owner) : TCustomComboEdit(owner)
{
    SetEditMask(QStringLiteral("!99/99/9999;1; "));
    QAction* calendar = lineEdit()->addAction(DropDownIcon(),
                                              QLineEdit::TrailingPosition);
    QObject::connect(calendar, &QAction::triggered, [this] {
        if (!ReadOnly())
            DropDown();
    });
}

core::TDateTime TCustomDateEdit::Date() const
{
    core::TDateTime d;
    const QString t = GetText().trimmed();
    // An untouched mask reads "  /  /    ", which trims to "/  /"; that is no date, just like text
    // that does not parse.
    if (t.isEmpty() || t == QLatin1String("/  /") || !core::TryStrToDate(t, d))
        return core::TDateTime(0);
    return d;
}

void TCustomDateEdit::SetDate(core::TDateTime date)
{
    SetText(date.value == 0 ? QString() : core::DateToStr(date));
}

void TCustomDateEdit::DropDown()
{
    auto* calendar = new QCalendarWidget;
    calendar->setWindowFlags(Qt::Popup);
    // The calendar has no parent, so deleting it on close is what frees it, whether a date was
    // picked or the user clicked elsewhere.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    if (Date().value != 0)
        calendar->setSelectedDate(Date().date());
    QObject::connect(calendar, &QCalendarWidget::clicked, [this, calendar](const QDate& date) {
        SetDate(core::TDateTime::fromDate(date.year(), date.month(), date.day()));
        calendar->close();
    });
    calendar->move(Widget()->mapToGlobal(QPoint(0, Height())));
    calendar->show();
}

} // namespace ui
