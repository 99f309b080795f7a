/*
 * Builds editors out of Qt widgets: a frame with a row layout holds the real input widget and, for
 * some, drop or spin buttons beside it. Properties and style objects store a setting and then call
 * their editor, which passes it on to the widget. Events come at two levels: changed() reports new
 * content, whether from the user or from code, and confirmed() reports a finished choice. Typing
 * only raises valueEdited_, and DoExit confirms it when the focus leaves, while picks and clicks
 * on check boxes or radio buttons confirm at once. Derived constructors count on the base having
 * made the frame and layout.
 */
#include "platform/ui/cxControls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include "core/FormatFloat.h"
#include "platform/ui/Private.h"

namespace ui {

// ---- properties and style -------------------------------------------------------------------

void TcxEditStyle::SetColor(TColor color)
{
    // Stored before the call, because ApplyStyleColor takes no argument and reads the colours back
    // from the style.
    color_ = color;
    edit_->ApplyStyleColor();
}

void TcxEditStyle::SetTextColor(TColor color)
{
    textColor_ = color;
    edit_->ApplyStyleColor();
}

void TcxCustomEditProperties::SetReadOnly(bool readOnly)
{
    // The flag is stored as well as passed on, since click handlers such as the drop buttons' ask
    // for it later.
    readOnly_ = readOnly;
    edit_->ApplyReadOnly(readOnly);
}

void TcxCustomEditProperties::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    edit_->ApplyAlignment();
}

// ---- TcxCustomEdit --------------------------------------------------------------------------

TcxCustomEdit::TcxCustomEdit(TComponent* owner) : TcxControl(owner)
{
    auto* frame = new QWidget;
    layout_ = new QHBoxLayout(frame);
    // Without margins and spacing the input fills the frame and the buttons sit directly against
    // it.
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    InitWidget(frame);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

// Base and Text are the palette roles an input field paints with. The change is made on a copy of
// the widget's palette, so its other roles keep their colours.
void TcxCustomEdit::ApplyStyleColor()
{
    QWidget* w = FocusWidget();
    QPalette p = w->palette();
    p.setColor(QPalette::Base, ColorToQColor(style_.Color()));
    p.setColor(QPalette::Text, ColorToQColor(style_.TextColor()));
    w->setPalette(p);
}

void TcxCustomEdit::changed()
{
    Fire([this] { if (properties_.OnChange) properties_.OnChange(this); });
}

void TcxCustomEdit::confirmed()
{
    // Cleared before the handler runs, so that DoExit does not report the same value a second
    // time.
    valueEdited_ = false;
    Fire([this] { if (properties_.OnEditValueChanged) properties_.OnEditValueChanged(this); });
}

void TcxCustomEdit::DoExit()
{
    // Leaving the editor confirms what was typed.
    if (valueEdited_) {
        // Cleared before the handler, so an exit caused by the handler itself does not confirm
        // again. It is cleared even while events are blocked, and that edit is then not reported
        // later.
        valueEdited_ = false;
        if (properties_.OnEditValueChanged && !EventsBlocked())
            properties_.OnEditValueChanged(this);
    }
    // The base class comes last, so a handler for the new value has run before the rest of the
    // exit handling.
    TcxControl::DoExit();
}

// ---- text editors ---------------------------------------------------------------------------

TcxCustomInnerTextEdit::TcxCustomInnerTextEdit(TcxCustomEdit* editor, QLineEdit* edit)
    : TCustomEdit(editor, edit, true)
{
}

// inner_ wraps the same QLineEdit that sits in the layout, so there is one text and no copying
// between the two. Both signals are needed: textChanged also comes from SetText, textEdited only
// from the user.
TcxCustomTextEdit::TcxCustomTextEdit(TComponent* owner) : TcxCustomEdit(owner), edit_(new QLineEdit)
{
    layout()->addWidget(edit_);
    inner_ = new TcxCustomInnerTextEdit(this, edit_);
    AdoptInnerControl(inner_);
    setFocusWidget(edit_);
    QObject::connect(edit_, &QLineEdit::textChanged, [this](const QString&) { changed(); });
    // Only what the user typed is confirmed on leaving; text set by code is not.
    QObject::connect(edit_, &QLineEdit::textEdited, [this](const QString&) { valueEdited_ = true; });
}

QString TcxCustomTextEdit::GetText() const { return edit_->text(); }
void TcxCustomTextEdit::SetText(const QString& text) { edit_->setText(text); }
void TcxCustomTextEdit::SelectAll() { edit_->selectAll(); }
int TcxCustomTextEdit::MaxLength() const { return edit_->maxLength(); }
// Zero or less means no special limit and restores QLineEdit's default of 32767, which MaxLength()
// then returns. A limit shorter than the current text cuts the text.
void TcxCustomTextEdit::SetMaxLength(int length) { edit_->setMaxLength(length > 0 ? length : 32767); }
void TcxCustomTextEdit::ApplyReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

void TcxCustomTextEdit::ApplyStyleColor()
{
    TcxCustomEdit::ApplyStyleColor();
}

void TcxCustomTextEdit::ApplyAlignment()
{
    const TAlignment a = Properties()->Alignment();
    // setAlignment replaces the whole value, so the vertical centring has to be given again with
    // each change.
    edit_->setAlignment((a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft)
                        | Qt::AlignVCenter);
}

// Appends a narrow button to the row, so buttons stand in the order they were added. The layout
// gives it the frame as parent.
QToolButton* TcxCustomTextEdit::addButton(Qt::ArrowType arrow)
{
    auto* b = new QToolButton;
    // A button that took the focus would make the editor lose it, and a click would then count as
    // leaving.
    b->setFocusPolicy(Qt::NoFocus);
    b->setArrowType(arrow);
    b->setFixedWidth(17);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout()->addWidget(b);
    return b;
}

// ---- TcxCustomDateEdit ----------------------------------------------------------------------

TcxCustomDateEdit::TcxCustomDateEdit(TComponent* owner) : TcxCustomDropDownEdit(owner)
{
    QToolButton* b = addButton(Qt::DownArrow);
    // The read-only state is read at each click, so the button needs no update when the property
    // changes.
    QObject::connect(b, &QToolButton::clicked, [this] {
        if (!Properties()->ReadOnly())
            DropDown();
    });
}

// The text is the only store of the date and is parsed at each call. Empty text and text that is
// no date both give NullDate, so callers compare with that before using the result.
core::TDateTime TcxCustomDateEdit::Date() const
{
    core::TDateTime d;
    if (GetText().trimmed().isEmpty() || !core::TryStrToDate(GetText().trimmed(), d))
        return core::TDateTime(NullDate);
    return d;
}

void TcxCustomDateEdit::SetDate(core::TDateTime date)
{
    SetText(date.value == NullDate ? QString() : core::DateToStr(date));
}

// Turns NullDate into a null variant, so an empty editor is distinct from a real date.
QVariant TcxCustomDateEdit::EditValue() const
{
    const core::TDateTime d = Date();
    return d.value == NullDate ? QVariant() : QVariant::fromValue(d);
}

// The branches go from the exact type to the loosest: a TDateTime is taken as it is, anything Qt
// can convert goes through QDateTime, and the rest is read as a number. A null value empties the
// editor.
void TcxCustomDateEdit::SetEditValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        SetDate(core::TDateTime(NullDate));
    else if (value.canConvert<core::TDateTime>() && value.userType() == qMetaTypeId<core::TDateTime>())
        SetDate(value.value<core::TDateTime>());
    else if (value.canConvert<QDateTime>() && value.typeId() != QMetaType::Double)
        SetDate(core::TDateTime::fromQDateTime(value.toDateTime()));
    else
        SetDate(core::TDateTime(value.toDouble()));
}

// Returns as soon as the calendar is on screen; the pick arrives later through the clicked signal.
void TcxCustomDateEdit::DropDown()
{
    auto* calendar = new QCalendarWidget;
    calendar->setWindowFlags(Qt::Popup);
    // The calendar has no parent, so closing it, by a pick or by a click outside, is what frees
    // it. Each call makes a new one.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    const core::TDateTime d = Date();
    if (d.value != NullDate)
        calendar->setSelectedDate(d.date());
    QObject::connect(calendar, &QCalendarWidget::clicked, [this, calendar](const QDate& date) {
        // The date is set first and confirmed last, so the handler finds the new date and a closed
        // calendar. Code after close() can still run because Qt defers the deletion.
        SetDate(core::TDateTime::fromDate(date.year(), date.month(), date.day()));
        calendar->close();
        confirmed();
    });
    calendar->move(Widget()->mapToGlobal(QPoint(0, Height())));
    calendar->show();
}

// ---- TcxCustomCalcEdit ----------------------------------------------------------------------

TcxCustomCalcEdit::TcxCustomCalcEdit(TComponent* owner) : TcxCustomDropDownEdit(owner)
{
    // Reaches ApplyAlignment at once, which works here because the base constructors have already
    // made the line edit.
    Properties()->SetAlignment(taRightJustify);
}

// While the editor has the focus the text is the truth, as value_ is only brought up to date in
// DoExit. Otherwise value_ is used, since the shown text may carry a display format. Null and
// unreadable text both count as 0; EditValue tells them from a real 0.
double TcxCustomCalcEdit::Value() const
{
    if (Focused()) {
        double v = 0;
        return core::TryStrToFloat(GetText().trimmed(), v) ? v : 0.0;
    }
    return null_ ? 0.0 : value_;
}

void TcxCustomCalcEdit::SetValue(double value)
{
    value_ = value;
    null_ = false;
    // A focused editor gets the plain number, the form that DoExit and Value() parse.
    if (Focused())
        SetText(core::FloatToStr(value));
    else
        showFormatted();
}

QVariant TcxCustomCalcEdit::EditValue() const
{
    if (Focused()) {
        double v = 0;
        return core::TryStrToFloat(GetText().trimmed(), v) ? QVariant(v) : QVariant();
    }
    return null_ ? QVariant() : QVariant(value_);
}

void TcxCustomCalcEdit::SetEditValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        // null_ is what marks the empty state; value_ is zeroed along with it so that no old
        // number stays behind.
        null_ = true;
        value_ = 0;
        SetText(QString());
    } else {
        SetValue(value.toDouble());
    }
}

// Null is tested first, otherwise an empty editor would show the 0 kept in value_.
void TcxCustomCalcEdit::showFormatted()
{
    if (null_) {
        SetText(QString());
        return;
    }
    SetText(DisplayFormat.isEmpty() ? core::FloatToStr(value_) : core::FormatFloat(DisplayFormat, value_));
}

void TcxCustomCalcEdit::DoEnter()
{
    // While typing the plain number shows, without grouping.
    SetText(null_ ? QString() : core::FloatToStr(value_));
    // Changing the text by code does not raise textEdited, so entering and leaving without typing
    // confirms nothing.
    TcxCustomDropDownEdit::DoEnter();
}

// Takes over the typed text, then shows it formatted, and only then lets the base confirm it.
// Empty text becomes null. Text that is no number leaves value_ and null_ alone, so the former
// value appears again: with 12 stored, typing "abc" and leaving brings back 12.
void TcxCustomCalcEdit::DoExit()
{
    const QString typed = GetText().trimmed();
    double v = 0;
    if (typed.isEmpty()) {
        null_ = true;
    } else if (core::TryStrToFloat(typed, v)) {
        value_ = v;
        null_ = false;
    }
    showFormatted();
    TcxCustomDropDownEdit::DoExit();
}

// ---- TcxCustomSpinEdit ----------------------------------------------------------------------

namespace {
// Up and Down in a spin editor spin it.
class SpinKeys : public QObject {
public:
    // The parent is the watched line edit, so Qt deletes the filter together with it.
    SpinKeys(TcxCustomSpinEdit* edit, QObject* parent) : QObject(parent), edit_(edit) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                edit_->Spin(key == Qt::Key_Up ? 1 : -1);
                // Returning true stops the key here, so the line edit does not see Up or Down,
                // even when Spin does nothing.
                return true;
            }
        }
        return false;
    }
private:
    TcxCustomSpinEdit* edit_;
};
} // namespace

TcxCustomSpinEdit::TcxCustomSpinEdit(TComponent* owner) : TcxCustomMaskEdit(owner)
{
    Properties()->SetAlignment(taRightJustify);
    QToolButton* up = addButton(Qt::UpArrow);
    QToolButton* down = addButton(Qt::DownArrow);
    QObject::connect(up, &QToolButton::clicked, [this] { Spin(1); });
    QObject::connect(down, &QToolButton::clicked, [this] { Spin(-1); });
    lineEdit()->installEventFilter(new SpinKeys(this, lineEdit()));
    // Gives the editor a number to start from instead of empty text.
    SetValue(0);
}

double TcxCustomSpinEdit::Value() const
{
    double v = 0;
    return core::TryStrToFloat(GetText().trimmed(), v) ? v : 0.0;
}

// Both limits at 0 mean no range; 0 to 10 does limit. MinValue must not be above MaxValue, as
// std::clamp requires. Decimals builds the format, so 2 gives "0.00"; with 0 the value is rounded,
// and 2.5 shows as 3.
void TcxCustomSpinEdit::SetValue(double value)
{
    if (MinValue != 0 || MaxValue != 0)
        value = std::clamp(value, MinValue, MaxValue);
    SetText(Decimals > 0 ? core::FormatFloat(QStringLiteral("0.") + QString(Decimals, QLatin1Char('0')), value)
                         : QString::number(qRound64(value)));
}

// Starts from the number in the text, so one just typed counts. With Increment 2 and a text of
// "5", one step down gives 3; unreadable text counts as 0.
void TcxCustomSpinEdit::Spin(int steps)
{
    if (Properties()->ReadOnly())
        return;
    SetValue(Value() + steps * Increment);
}

// ---- TcxCustomMemo --------------------------------------------------------------------------

TcxCustomInnerMemo::TcxCustomInnerMemo(TcxCustomEdit* editor, QWidget* textWidget)
    : TCustomMemo(editor, textWidget, true)
{
}

TcxCustomMemo::TcxCustomMemo(TComponent* owner) : TcxCustomEdit(owner)
{
    auto* text = new QPlainTextEdit;
    layout()->addWidget(text);
    inner_ = new TcxCustomInnerMemo(this, text);
    AdoptInnerControl(inner_);
    setFocusWidget(text);
    // This editor uses the inner memo's OnChange for itself; putting another handler there would
    // cut off changed(). The memo has no separate signal for typing, so a change made while it has
    // the focus counts as typed, and the flag stays up until confirmed.
    inner_->OnChange = [this](TObject*) {
        valueEdited_ = valueEdited_ || Focused();
        changed();
    };
    SetBounds(0, 0, 185, 89);
}

void TcxCustomMemo::ApplyReadOnly(bool readOnly) { inner_->SetReadOnly(readOnly); }
void TcxCustomMemo::ApplyStyleColor() { TcxCustomEdit::ApplyStyleColor(); }

// ---- TcxCustomCheckBox ----------------------------------------------------------------------

TcxCustomCheckBox::TcxCustomCheckBox(TComponent* owner) : TcxCustomEdit(owner), box_(new QCheckBox)
{
    layout()->addWidget(box_);
    setFocusWidget(box_);
    box_->setFocusPolicy(Qt::StrongFocus);
    SetBounds(0, 0, 121, 21);
    // Handles the user's toggles. Setting the box back raises toggled again, and reverting_ stops
    // that second call from undoing the undo or raising events.
    QObject::connect(box_, &QCheckBox::toggled, [this](bool on) {
        if (reverting_)
            return;
        if (Properties()->ReadOnly()) {
            // A read-only check box shows its value and does not change.
            reverting_ = true;
            box_->setChecked(!on);
            reverting_ = false;
            return;
        }
        changed();
        confirmed();
        Click();
    });
}

QString TcxCustomCheckBox::GetText() const { return box_->text(); }
// The order matters: setText makes a shortcut from the '&' in the text, so it has to be removed
// after each new text.
void TcxCustomCheckBox::SetText(const QString& text)
{
    box_->setText(text);
    box_->setShortcut(QKeySequence());   // Alt with its key is the form's (TForm::ClickAccelerator)
}
bool TcxCustomCheckBox::Checked() const { return box_->isChecked(); }

// With reverting_ up, the toggled handler stays out and the events are raised here, only if the
// state really changed. OnEditValueChanged is not raised, as confirmed() is left to the user's own
// clicks.
void TcxCustomCheckBox::SetChecked(bool checked)
{
    reverting_ = true;   // set by code: no read-only check
    const bool was = box_->isChecked();
    box_->setChecked(checked);
    reverting_ = false;
    if (was != checked) {
        changed();
        Click();
    }
}

// Nothing to pass on: the toggled handler asks for the read-only state at each click.
void TcxCustomCheckBox::ApplyReadOnly(bool) {}

// ---- TcxCustomRadioGroup --------------------------------------------------------------------

TcxCustomRadioGroup::TcxCustomRadioGroup(TComponent* owner) : TcxCustomEdit(owner), group_(new GroupBoxWidget)
{
    // The larger top margin leaves room for the caption. Realign places the buttons inside
    // contentsRect, which excludes these margins.
    group_->setContentsMargins(4, 14, 4, 4);
    layout()->addWidget(group_);
    SetBounds(0, 0, 185, 105);
}

QString TcxCustomRadioGroup::GetText() const { return static_cast<GroupBoxWidget*>(group_)->caption(); }
void TcxCustomRadioGroup::SetText(const QString& text) { static_cast<GroupBoxWidget*>(group_)->setCaption(text); }

void TcxCustomRadioGroup::AddItem(const QString& caption, const QVariant& value)
{
    items_.push_back({caption, value});
    rebuild();
}

// The index is reset before rebuild, which checks the button that matches it. No change event is
// raised.
void TcxCustomRadioGroup::ClearItems()
{
    items_.clear();
    itemIndex_ = -1;
    rebuild();
}

// Makes all the buttons anew from items_, so the index each handler captures always matches its
// item. The selection survives through itemIndex_.
void TcxCustomRadioGroup::rebuild()
{
    for (QRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    for (int i = 0; i < ItemCount(); ++i) {
        auto* b = new QRadioButton(items_[std::size_t(i)].Caption, group_);
        b->setShortcut(QKeySequence());   // Alt with its key is the form's, not Qt's
        b->setFocusPolicy(Qt::StrongFocus);
        // Checked before the signal is connected, so restoring the selection raises no events.
        b->setChecked(i == itemIndex_);
        // ApplyReadOnly reaches only buttons that exist when it is called, so new ones take the
        // state here.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, Properties()->ReadOnly());
        QObject::connect(b, &QRadioButton::toggled, [this, i](bool on) {
            // Moving the selection toggles two buttons, one off and one on. Only the one turned on
            // is handled, so a choice is reported once.
            if (on && !updating_ && i != itemIndex_) {
                itemIndex_ = i;
                changed();
                confirmed();
                Click();
            }
        });
        // A child added to a parent already on screen stays hidden until it is shown.
        b->show();
        buttons_.push_back(b);
    }
    if (!buttons_.empty())
        setFocusWidget(buttons_.front());
    Realign();
}

// Fills column by column. With 5 items in 2 columns, rows is (5 + 1) / 2 = 3, so items 0 to 2
// stand in the first column and items 3 and 4 in the second.
void TcxCustomRadioGroup::Realign()
{
    TcxCustomEdit::Realign();
    if (buttons_.empty())
        return;
    const QRect area = group_->contentsRect();
    const int cols = std::max(1, columns_);
    const int n = int(buttons_.size());
    const int rows = (n + cols - 1) / cols;
    const int colWidth = area.width() / cols;
    // At least 17 pixels a row, so many items run past the bottom edge rather than overlap.
    const int rowHeight = std::max(17, area.height() / std::max(1, rows));
    for (int i = 0; i < n; ++i)
        buttons_[std::size_t(i)]->setGeometry(area.left() + (i / rows) * colWidth + 4,
                                              area.top() + (i % rows) * rowHeight, colWidth - 8,
                                              std::min(rowHeight, 20));
}

void TcxCustomRadioGroup::SetColumns(int columns)
{
    columns_ = std::max(1, columns);
    Realign();
}

// An index out of range counts as -1, no selection. Setting the current index again does nothing;
// a real change raises changed() and Click() but not confirmed().
void TcxCustomRadioGroup::SetItemIndex(int index)
{
    if (index < -1 || index >= ItemCount())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    updating_ = true;
    for (int i = 0; i < int(buttons_.size()); ++i) {
        // Qt does not let the checked button of an exclusive group be unchecked, so -1 would have
        // no effect without lifting the rule for the moment.
        buttons_[std::size_t(i)]->setAutoExclusive(false);
        buttons_[std::size_t(i)]->setChecked(i == index);
        buttons_[std::size_t(i)]->setAutoExclusive(true);
    }
    updating_ = false;
    changed();
    Click();
}

// An item without a value of its own stands for its index, and SetEditValue reads it back the same
// way.
QVariant TcxCustomRadioGroup::EditValue() const
{
    if (itemIndex_ < 0)
        return {};
    const QVariant& v = items_[std::size_t(itemIndex_)].Value;
    return v.isValid() ? v : QVariant(itemIndex_);
}

void TcxCustomRadioGroup::SetEditValue(const QVariant& value)
{
    for (int i = 0; i < ItemCount(); ++i) {
        const QVariant& v = items_[std::size_t(i)].Value;
        // Values are compared as text, so the number 2 matches an item whose value is "2". The
        // first match wins.
        if ((v.isValid() && v.toString() == value.toString()) || (!v.isValid() && value.toInt() == i && value.isValid())) {
            SetItemIndex(i);
            return;
        }
    }
    SetItemIndex(-1);
}

void TcxCustomRadioGroup::ApplyReadOnly(bool readOnly)
{
    for (QRadioButton* b : buttons_)
        b->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
}

// ---- TcxCustomLookupComboBox ----------------------------------------------------------------

TcxCustomLookupComboBox::TcxCustomLookupComboBox(TComponent* owner) : TcxCustomDropDownEdit(owner)
{
    // The text comes from the list only, so it cannot drift from itemIndex_ by typing.
    lineEdit()->setReadOnly(true);
    QToolButton* b = addButton(Qt::DownArrow);
    QObject::connect(b, &QToolButton::clicked, [this] {
        if (!Properties()->ReadOnly())
            DropDown();
    });
}

void TcxCustomLookupComboBox::AddItem(const QVariant& key, const QString& text)
{
    items_.push_back({key, text});
}

void TcxCustomLookupComboBox::ClearItems()
{
    items_.clear();
    // Called after the list is empty, to drop the old index and clear the text with it.
    SetItemIndex(-1);
}

// The text is written even if the index stays the same. OnChange follows from the line edit's
// textChanged, so it comes only when the shown text differs.
void TcxCustomLookupComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= ItemCount())
        index = -1;
    itemIndex_ = index;
    SetText(index >= 0 ? items_[std::size_t(index)].Text : QString());
}

QVariant TcxCustomLookupComboBox::EditValue() const
{
    return itemIndex_ >= 0 ? items_[std::size_t(itemIndex_)].Key : QVariant();
}

// Keys are compared as variants, not as text as in the radio group. A value that is invalid or not
// in the list clears the selection.
void TcxCustomLookupComboBox::SetEditValue(const QVariant& value)
{
    for (int i = 0; i < ItemCount(); ++i)
        if (value.isValid() && items_[std::size_t(i)].Key == value) {
            SetItemIndex(i);
            return;
        }
    SetItemIndex(-1);
}

// The user's way of choosing, unlike SetItemIndex: it respects read-only and confirms after the
// new key is in place. Picking the current item confirms again.
void TcxCustomLookupComboBox::Pick(int index)
{
    if (Properties()->ReadOnly())
        return;
    SetItemIndex(index);
    confirmed();
}

void TcxCustomLookupComboBox::DropDown()
{
    QMenu menu;
    for (int i = 0; i < ItemCount(); ++i) {
        QAction* a = menu.addAction(items_[std::size_t(i)].Text);
        QObject::connect(a, &QAction::triggered, [this, i] { Pick(i); });
    }
    menu.setMinimumWidth(Width());
    // exec blocks until the menu closes, so the local menu outlives the actions' handlers, which
    // call Pick from within it.
    menu.exec(Widget()->mapToGlobal(QPoint(0, Height())));
}

// ---- TcxCustomLabel -------------------------------------------------------------------------

TcxCustomLabel::TcxCustomLabel(TComponent* owner) : TcxCustomEdit(owner), label_(new QLabel)
{
    layout()->addWidget(label_);
    // Undoes the tab stop the base constructor set, as a label takes no input.
    SetTabStop(false);
    Style()->SetColor(clNone);
}

QString TcxCustomLabel::GetText() const { return caption_; }

// caption_ keeps the text as given, for GetText, while the label shows it without the marks:
// "&Nome" is displayed as "Nome".
void TcxCustomLabel::SetText(const QString& text)
{
    caption_ = text;
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    label_->setText(shown);
}

// A label paints with WindowText and Window, not with the Text and Base roles the base method
// sets.
void TcxCustomLabel::ApplyStyleColor()
{
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, ColorToQColor(Style()->TextColor()));
    label_->setPalette(p);
    if (Style()->Color() != clNone) {
        p.setColor(QPalette::Window, ColorToQColor(Style()->Color()));
        label_->setPalette(p);
        // Without this Qt would not paint the Window colour behind the text.
        label_->setAutoFillBackground(true);
    }
}

void TcxCustomLabel::ApplyAlignment()
{
    const TAlignment a = Properties()->Alignment();
    label_->setAlignment((a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft)
                         | Qt::AlignVCenter);
}

} // namespace ui
