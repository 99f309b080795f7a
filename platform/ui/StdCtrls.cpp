/*
 * Wraps Qt's labels, edits, memos, buttons, combos and lists in controls that behave as the
 * platform's do. The constructors make the Qt widget, register it and connect its signals, and
 * accessors such as combo() cast Widget() back, so a control must keep the kind of widget it was
 * built with. Signals reach the handlers through Fire, Dispatch or Click. Memo lines and list
 * items live in string lists whose OnChange copies them to the widget; signal blockers or a
 * syncing_ flag keep these copies from looping back or passing for user input.
 */
#include "platform/ui/StdCtrls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "platform/ui/Private.h"
#include "platform/ui/TForm.h"

namespace ui {

namespace {
// The platform shows "&Nome" with an underlined N; a plain label shows it without the marker.
QString withoutAccelerator(const QString& caption)
{
    // The character after a '&' is copied whatever it is: "&Nome" gives "Nome" and "A && B" gives
    // "A & B". A single '&' at the very end stays.
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return out;
}
} // namespace

// ---- TCustomLabel ---------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner)
{
    auto* l = new QLabel;
    // Left to itself, QLabel guesses the format and would draw a caption containing "<b>" as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    InitWidget(l);
    SetBounds(0, 0, 40, 13);
}

QLabel* TCustomLabel::label() const
{
    return static_cast<QLabel*>(Widget());
}

void TCustomLabel::SetText(const QString& text)
{
    caption_ = text;
    // A carriage return breaks the line, alone or before a line feed, as the desktop draws it.
    QString shown = withoutAccelerator(text);
    // The pair is replaced first; otherwise the '\r' of "\r\n" would become a second line break.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    label()->setText(shown);
    adjustSize();
}

void TCustomLabel::SetBounds(int left, int top, int width, int height)
{
    TGraphicControl::SetBounds(left, top, width, height);
    // An auto-sized label takes the new position, but its height, and without word wrap its width
    // too, is worked out again from the text.
    adjustSize();
}

void TCustomLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    adjustSize();
}

void TCustomLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Qt::Alignment a = alignment == taRightJustify ? Qt::AlignRight
                      : alignment == taCenter    ? Qt::AlignHCenter
                                                 : Qt::AlignLeft;
    label()->setAlignment(a | Qt::AlignTop);
}

void TCustomLabel::SetWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    label()->setWordWrap(wrap);
    adjustSize();
}

void TCustomLabel::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    Widget()->setAutoFillBackground(!transparent);
}

void TCustomLabel::ApplyFont()
{
    TGraphicControl::ApplyFont();
    adjustSize();
}

void TCustomLabel::adjustSize()
{
    // An aligned label gets its size from the alignment, so the text must not change it.
    if (!autoSize_ || Align() != alNone)
        return;
    // Below, the Qt widget is resized directly: SetBounds ends in adjustSize and would call it
    // again without end.
    const QFontMetrics fm(Widget()->font());
    if (wordWrap_) {
        // When wrapping, the width is given and only the height follows the text; 10000 just
        // leaves plenty of room to measure in.
        const QRect r = fm.boundingRect(QRect(0, 0, Width(), 10000), Qt::TextWordWrap,
                                        label()->text());
        Widget()->resize(Width(), r.height());
    } else {
        const int w = fm.horizontalAdvance(label()->text());
        // The right edge is noted before the width changes: a label at 100 that is 40 wide and
        // needs 60 moves to 80, and its right edge stays at 140.
        const int right = Left() + Width();
        Widget()->resize(w, fm.height());
        // Right-aligned auto-size labels grow to the left, as the platform's do.
        if (alignment_ == taRightJustify)
            Widget()->move(right - w, Top());
    }
}

// ---- TCustomEdit ----------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomEdit(owner, new QLineEdit) {}

TCustomEdit::TCustomEdit(TComponent* owner, QLineEdit* edit, bool innerOfEditor)
    : TWinControl(owner), edit_(edit)
{
    SetTabStop(!innerOfEditor);
    // The memo passes nullptr and brings a widget of its own, which is why the methods below test
    // edit_ before they use it.
    if (!edit)
        return;
    edit->setFocusPolicy(Qt::StrongFocus);
    if (innerOfEditor) {
        InitInnerWidget(edit);
    } else {
        InitWidget(edit);
        SetBounds(0, 0, 121, 21);
    }
    connectEdit();
}

void TCustomEdit::connectEdit()
{
    // textChanged comes for text set by the program as well, so SetText raises OnChange too;
    // textEdited below comes for the user's edits only.
    QObject::connect(edit_, &QLineEdit::textChanged, [this](const QString&) {
        Fire([this] { if (OnChange) OnChange(this); });
    });
    QObject::connect(edit_, &QLineEdit::textEdited, [this](const QString& text) {
        if (charCase_ == ecNormal)
            return;
        const QString cased = charCase_ == ecUpperCase ? text.toUpper() : text.toLower();
        if (cased != text) {
            // setText moves the cursor to the end, so typing in the middle of a word needs its
            // position put back. It does not emit textEdited, so this handler is not entered
            // again.
            const int pos = edit_->cursorPosition();
            edit_->setText(cased);
            edit_->setCursorPosition(pos);
        }
    });
}

QString TCustomEdit::GetText() const
{
    return edit_ ? edit_->text() : QString();
}

void TCustomEdit::SetText(const QString& text)
{
    if (edit_)
        edit_->setText(text);
}

void TCustomEdit::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (edit_)
        edit_->setReadOnly(readOnly);
}

void TCustomEdit::SetMaxLength(int length)
{
    maxLength_ = length;
    // A length of 0 or less means no limit; 32767 is QLineEdit's own default.
    if (edit_)
        edit_->setMaxLength(length > 0 ? length : 32767);
}

void TCustomEdit::SetCharCase(TEditCharCase charCase)
{
    charCase_ = charCase;
    // Text already in the edit is converted at once; going back to ecNormal leaves it as it is.
    if (charCase != ecNormal)
        SetText(charCase == ecUpperCase ? GetText().toUpper() : GetText().toLower());
}

void TCustomEdit::SetPasswordChar(QChar c)
{
    passwordChar_ = c;
    // Only whether the character is null matters to the widget: in password mode Qt draws the
    // style's character, not this one.
    if (edit_)
        edit_->setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TCustomEdit::SelectAll()
{
    if (edit_)
        edit_->selectAll();
}

int TCustomEdit::SelStart() const
{
    if (!edit_)
        return 0;
    // With a selection the cursor may stand at its far end, so the start is asked of the selection
    // itself.
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

void TCustomEdit::SetSelStart(int start)
{
    if (edit_)
        edit_->setCursorPosition(start);
}

int TCustomEdit::SelLength() const
{
    return edit_ ? int(edit_->selectedText().size()) : 0;
}

void TCustomEdit::SetSelLength(int length)
{
    // The selection begins at the cursor, so the start is set first: SetSelStart(2) and then
    // SetSelLength(3) select positions 2 to 4.
    if (edit_)
        edit_->setSelection(edit_->cursorPosition(), length);
}

QString TCustomEdit::SelText() const
{
    return edit_ ? edit_->selectedText() : QString();
}

// ---- TCustomMemo ----------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomMemo(owner, new QPlainTextEdit) {}

TCustomMemo::TCustomMemo(TComponent* owner, QWidget* textWidget, bool innerOfEditor)
    : TCustomEdit(owner, nullptr)
{
    textWidget->setFocusPolicy(Qt::StrongFocus);
    if (innerOfEditor) {
        InitInnerWidget(textWidget);
        SetTabStop(false);
    } else {
        InitWidget(textWidget);
        SetBounds(0, 0, 185, 89);
    }
    // Only a QPlainTextEdit is connected here; nothing in this constructor reports the changes of
    // another kind of text widget.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(textWidget)) {
        plain->setTabChangesFocus(true);
        QObject::connect(plain, &QPlainTextEdit::textChanged, [this] { widgetTextChanged(); });
    }
    lines_.OnChange = [this](core::TStringList&) { linesChanged(); };
    SetScrollBars(ssNone);
}

QString TCustomMemo::widgetText() const
{
    return static_cast<QPlainTextEdit*>(Widget())->toPlainText();
}

void TCustomMemo::setWidgetText(const QString& text)
{
    static_cast<QPlainTextEdit*>(Widget())->setPlainText(text);
}

void TCustomMemo::widgetTextChanged()
{
    // Typing arrives with syncing_ false and is copied to the lines, and the flag makes the
    // linesChanged this sets off return at once. For a change that began in the lines the copy is
    // skipped, but OnChange is still fired.
    if (!syncing_) {
        syncing_ = true;
        lines_.SetText(widgetText());
        syncing_ = false;
    }
    Fire([this] { if (OnChange) OnChange(this); });
}

void TCustomMemo::linesChanged()
{
    if (syncing_)
        return;
    syncing_ = true;
    QString text = lines_.Text();
    // Lines.Text ends its last line with a break, which the widget would show as one more empty
    // line. One break, "\n" or "\r\n", is cut: "a\r\nb\r\n" is passed on as "a\r\nb".
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    setWidgetText(text);
    syncing_ = false;
}

QString TCustomMemo::GetText() const
{
    // The memo's text is the window's: no line break after the last line (Lines.Text has one).
    return widgetText();
}

void TCustomMemo::SetText(const QString& text)
{
    // The widget is filled by linesChanged, which runs as the lines' OnChange.
    lines_.SetText(text);
}

void TCustomMemo::SetReadOnly(bool readOnly)
{
    TCustomEdit::SetReadOnly(readOnly);
    // Other widgets are reached through the Qt property name, which QTextEdit has as well.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(Widget()))
        plain->setReadOnly(readOnly);
    else
        Widget()->setProperty("readOnly", readOnly);
}

void TCustomMemo::SetMaxLength(int length)
{
    TCustomEdit::SetMaxLength(length);
}

void TCustomMemo::SelectAll()
{
    // Called by name because QPlainTextEdit and QTextEdit both have this slot but share no base
    // class that declares it.
    QMetaObject::invokeMethod(Widget(), "selectAll");
}

void TCustomMemo::SetSelStart(int start)
{
    // The view follows the cursor, as a log moved to its end shows its last line.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(Widget())) {
        QTextCursor cursor = plain->textCursor();
        // characterCount includes the closing paragraph mark: "abc" counts 4, so the start is held
        // within 0 to 3. QTextCursor refuses a position outside the document and would stay where
        // it was.
        cursor.setPosition(std::clamp(start, 0, int(plain->document()->characterCount()) - 1));
        plain->setTextCursor(cursor);
        plain->ensureCursorVisible();
    } else if (auto* rich = qobject_cast<QTextEdit*>(Widget())) {
        QTextCursor cursor = rich->textCursor();
        cursor.setPosition(std::clamp(start, 0, int(rich->document()->characterCount()) - 1));
        rich->setTextCursor(cursor);
        rich->ensureCursorVisible();
    }
}

void TCustomMemo::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    auto* area = qobject_cast<QAbstractScrollArea*>(Widget());
    if (!area)
        return;
    // The two directions differ when not asked for: the vertical bar still appears once the text
    // outgrows the view, the horizontal one stays hidden.
    area->setVerticalScrollBarPolicy(style == ssVertical || style == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                            : Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(style == ssHorizontal || style == ssBoth
                                           ? Qt::ScrollBarAlwaysOn
                                           : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SetWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(Widget()))
        plain->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// ---- TButton --------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TButtonControl(owner)
{
    auto* b = new QPushButton;
    b->setFocusPolicy(Qt::StrongFocus);
    // In a dialog Qt would otherwise let the button answer Enter by itself; here DialogKey decides
    // that.
    b->setAutoDefault(false);
    InitWidget(b);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
    QObject::connect(b, &QPushButton::clicked, [this] { Click(); });
}

QPushButton* TButton::button() const
{
    return static_cast<QPushButton*>(Widget());
}

QString TButton::GetText() const
{
    return button()->text();
}

void TButton::SetText(const QString& text)
{
    // Qt makes a shortcut from the '&' letter at each setText, so the clearing has to come after
    // it.
    button()->setText(text);
    button()->setShortcut(QKeySequence());   // the form answers Alt with the key (TForm::ClickAccelerator)
}

void TButton::SetDefault(bool value)
{
    default_ = value;
    button()->setDefault(value);
}

void TButton::Click()
{
    if (EventsBlocked())
        return;
    Dispatch([this] {
        // Set before OnClick runs, so a handler that sets a modal result of its own has the last
        // word.
        if (TForm* form = Form(); form && modalResult_ != mrNone)
            form->SetModalResult(modalResult_);
        if (OnClick)
            OnClick(this);
    });
}

bool TButton::DialogKey(int vk)
{
    TForm* form = Form();
    const bool focusOnButton = form && dynamic_cast<TButton*>(form->ActiveControl());
    // Enter belongs to the focused button, and to the default one only while no TButton has the
    // focus: with the focus on another button, Enter presses that one. Escape goes to the cancel
    // button wherever the focus is.
    const bool active = Focused() || (default_ && !focusOnButton);
    if (((vk == VK_RETURN && active) || (vk == VK_ESCAPE && cancel_)) && CanFocus()) {
        Click();
        return true;
    }
    return false;
}

// ---- TCustomCheckBox, TRadioButton ----------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner)
{
    auto* b = new QCheckBox;
    b->setFocusPolicy(Qt::StrongFocus);
    InitWidget(b);
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
    // stateChanged also comes when the program changes the state, so SetChecked and SetState run
    // Click as the user does; setting the state it already has does nothing.
    QObject::connect(b, &QCheckBox::stateChanged, [this](int) { Click(); });
}

QCheckBox* TCustomCheckBox::box() const
{
    return static_cast<QCheckBox*>(Widget());
}

QString TCustomCheckBox::GetText() const { return box()->text(); }
void TCustomCheckBox::SetText(const QString& text)
{
    box()->setText(text);
    box()->setShortcut(QKeySequence());   // the form answers Alt with the key (TForm::ClickAccelerator)
}
// A grayed box counts as not checked; State tells the two apart.
bool TCustomCheckBox::Checked() const { return box()->checkState() == Qt::Checked; }
void TCustomCheckBox::SetChecked(bool checked) { box()->setCheckState(checked ? Qt::Checked : Qt::Unchecked); }

TCheckBoxState TCustomCheckBox::State() const
{
    switch (box()->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TCustomCheckBox::SetState(TCheckBoxState state)
{
    // Setting the partial state also makes a QCheckBox tristate, so AllowGrayed reads true
    // afterwards.
    box()->setCheckState(state == cbChecked ? Qt::Checked
                         : state == cbGrayed ? Qt::PartiallyChecked
                                             : Qt::Unchecked);
}

bool TCustomCheckBox::AllowGrayed() const { return box()->isTristate(); }
void TCustomCheckBox::SetAllowGrayed(bool allow) { box()->setTristate(allow); }

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner)
{
    auto* b = new QRadioButton;
    b->setFocusPolicy(Qt::StrongFocus);
    InitWidget(b);
    SetTabStop(true);
    SetBounds(0, 0, 113, 17);
    // Choosing one button of a group clears another, and both emit toggled; only the one switched
    // on counts as clicked.
    QObject::connect(b, &QRadioButton::toggled, [this](bool on) {
        if (on)
            Click();
    });
}

QRadioButton* TRadioButton::radio() const
{
    return static_cast<QRadioButton*>(Widget());
}

QString TRadioButton::GetText() const { return radio()->text(); }
void TRadioButton::SetText(const QString& text)
{
    radio()->setText(text);
    radio()->setShortcut(QKeySequence());   // the form answers Alt with the key (TForm::ClickAccelerator)
}
bool TRadioButton::Checked() const { return radio()->isChecked(); }
void TRadioButton::SetChecked(bool checked)
{
    // An exclusive button refuses to be cleared by itself; a group may show none chosen.
    QRadioButton* r = radio();
    const bool exclusivo = r->autoExclusive();
    if (!checked && exclusivo)
        r->setAutoExclusive(false);
    r->setChecked(checked);
    // Exclusivity goes back once the button is cleared, so the next choice clears its neighbours
    // again.
    r->setAutoExclusive(exclusivo);
}

// ---- TCustomComboBox ------------------------------------------------------------------------

namespace {

// The combo's widget tells when its list closes. Qt closes the list before it makes a picked item
// the current one, and reports the pick (`activated`) right after: the close is told once the pick
// is applied, or on the next turn of the event loop when the list closed without one.
class ComboWidget : public QComboBox {
public:
    std::function<void()> closed;
    void hidePopup() override
    {
        // Qt also calls this when the combo is hidden or disabled with its list closed.
        const bool wasOpen = view() && view()->window()->isVisible();
        QComboBox::hidePopup();
        if (wasOpen && closed) {
            // The flag lets the close be told once. After a pick, `activated` calls tellClosed
            // first and the timer then finds the flag cleared; without a pick the timer tells it.
            // With the combo as its context, the timer's call is dropped if the combo is deleted
            // meanwhile.
            closePending_ = true;
            QTimer::singleShot(0, this, [this] { tellClosed(); });
        }
    }
    void tellClosed()
    {
        if (!closePending_)
            return;
        // Cleared before the call, so a handler that opens and closes the list again starts a new
        // round.
        closePending_ = false;
        closed();
    }
private:
    bool closePending_ = false;
};

class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    // The combo does not own its delegate: the widget is its parent.
    OwnerDrawDelegate(TCustomComboBox* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (owner_->Style() != csOwnerDrawFixed || !owner_->OnDrawItem) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        TOwnerDrawState state = 0;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= odFocused;
        TColor font = clWindowText, brush = clWindow;
        // The handler chooses only the colours; the background and the text are drawn here.
        owner_->ItemColors(index.row(), state, font, brush);
        // The view uses the same painter for its other items, so the pen must be restored.
        painter->save();
        painter->fillRect(option.rect, ColorToQColor(brush));
        painter->setPen(ColorToQColor(font));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
private:
    TCustomComboBox* owner_;
};

} // namespace

void TCustomComboBox::ItemColors(int index, TOwnerDrawState state, TColor& fontColor, TColor& brushColor)
{
    fontColor = state & odSelected ? clHighlightText : clWindowText;
    brushColor = state & odSelected ? clHighlight : clWindow;
    // The standard colours are set beforehand and passed by reference, so a handler that changes
    // neither leaves the usual look.
    if (style_ == csOwnerDrawFixed && OnDrawItem)
        OnDrawItem(this, index, state, fontColor, brushColor);
}

void TCustomComboBox::PickFromList(int index)
{
    if (Widget()->isVisible() && index >= 0 && index < combo()->count()) {
        // Through the open list, as Qt handles a pick: the highlighted item and Enter.
        combo()->showPopup();
        QAbstractItemView* list = combo()->view();
        list->setCurrentIndex(combo()->model()->index(index, combo()->modelColumn()));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &press);
        return;
    }
    // A combo that is not visible, or an index outside the list, is handled without the list. The
    // comparison must come before SetItemIndex; OnCloseUp is fired either way, OnChange and
    // OnSelect only when the index differs.
    const bool other = index != ItemIndex();
    SetItemIndex(index);
    Fire([this] { if (OnCloseUp) OnCloseUp(this); });
    if (other)
        Fire([this] {
            if (OnChange) OnChange(this);
            if (OnSelect) OnSelect(this);
        });
}

TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner)
{
    auto* c = new ComboWidget;
    c->closed = [this] { Fire([this] { if (OnCloseUp) OnCloseUp(this); }); };
    c->setItemDelegate(new OwnerDrawDelegate(this, c));
    c->setFocusPolicy(Qt::StrongFocus);
    c->setEditable(true);
    // Otherwise Enter would add the typed text to the widget's list, which would then no longer
    // match items_.
    c->setInsertPolicy(QComboBox::NoInsert);
    InitWidget(c);
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
    items_.OnChange = [this](core::TStringList&) { itemsChanged(); };
    QObject::connect(c, qOverload<int>(&QComboBox::activated), [this, c](int) {
        // Told before the other events, so OnCloseUp comes ahead of OnChange and OnSelect and
        // already finds the picked item current.
        c->tellClosed();
        Fire([this] {
            if (OnChange) OnChange(this);
            if (OnSelect) OnSelect(this);
        });
    });
    connectTyping();
}

void TCustomComboBox::connectTyping()
{
    // Each editable state brings a new line edit: connect it once.
    QLineEdit* edit = combo()->lineEdit();
    if (!edit || edit == typingEdit_)
        return;
    typingEdit_ = edit;
    QObject::connect(edit, &QLineEdit::textEdited, [this](const QString&) {
        Fire([this] { if (OnChange) OnChange(this); });
    });
}

QComboBox* TCustomComboBox::combo() const
{
    return static_cast<QComboBox*>(Widget());
}

void TCustomComboBox::itemsChanged()
{
    // Taken first, because clear() empties the text as well. An editable combo gets it back after
    // the new list is in. Another one ends with nothing selected, undoing Qt's choice of the first
    // item added to an empty combo.
    const QString text = GetText();
    const QSignalBlocker block(combo());
    combo()->clear();
    combo()->addItems(items_.toQStringList());
    if (!combo()->isEditable())
        combo()->setCurrentIndex(-1);
    else
        combo()->setEditText(text);
}

int TCustomComboBox::ItemIndex() const
{
    if (combo()->isEditable()) {
        // Typed text that is no item leaves no item selected.
        const int i = combo()->currentIndex();
        // If "Rio" was picked and the user types on to "Rio 2", Qt keeps the old index; the texts
        // differ, so the result is -1.
        return (i >= 0 && combo()->itemText(i) == combo()->currentText()) ? i : -1;
    }
    return combo()->currentIndex();
}

void TCustomComboBox::SetItemIndex(int index)
{
    const QSignalBlocker block(combo());
    combo()->setCurrentIndex(index);
    // When the index already was -1 Qt changes nothing, and typed text would stay without this.
    if (index < 0 && combo()->isEditable())
        combo()->setEditText(QString());
}

QString TCustomComboBox::GetText() const
{
    return combo()->currentText();
}

void TCustomComboBox::SetText(const QString& text)
{
    const QSignalBlocker block(combo());
    if (!combo()->isEditable()) {
        // findText gives -1 for text that is no item, which leaves nothing selected.
        combo()->setCurrentIndex(combo()->findText(text));
    } else {
        const int i = combo()->findText(text);
        if (i >= 0)
            combo()->setCurrentIndex(i);
        // Without a matching item the index stays where it was and only the text changes;
        // ItemIndex then compares the two and does not report the old item.
        combo()->setEditText(text);
    }
}

void TCustomComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    const QSignalBlocker block(combo());
    // The list-only and owner-drawn styles allow no typing. Turning editing on gives the combo a
    // new line edit, which connectTyping must hook up for OnChange.
    combo()->setEditable(style != csDropDownList && style != csOwnerDrawFixed);
    connectTyping();
}

// ---- TCustomListBox, TCheckListBox ----------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner)
{
    auto* l = new QListWidget;
    l->setFocusPolicy(Qt::StrongFocus);
    InitWidget(l);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    items_.OnChange = [this](core::TStringList&) { itemsChanged(); };
    QObject::connect(l, &QListWidget::itemClicked, [this](QListWidgetItem*) { Click(); });
}

QListWidget* TCustomListBox::list() const
{
    return static_cast<QListWidget*>(Widget());
}

void TCustomListBox::itemsChanged()
{
    const QSignalBlocker block(list());
    // The rows are built anew, so a selection does not survive a change of the items.
    list()->clear();
    list()->addItems(items_.toQStringList());
}

int TCustomListBox::ItemIndex() const { return list()->currentRow(); }

void TCustomListBox::SetItemIndex(int index)
{
    const QSignalBlocker block(list());
    list()->setCurrentRow(index);
}

void TCustomListBox::SetMultiSelect(bool multi)
{
    multiSelect_ = multi;
    list()->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
}

bool TCustomListBox::Selected(int index) const
{
    // item() returns nullptr for an index outside the list, which reads as not selected here and
    // is ignored by SetSelected.
    QListWidgetItem* item = list()->item(index);
    return item && item->isSelected();
}

void TCustomListBox::SetSelected(int index, bool selected)
{
    if (QListWidgetItem* item = list()->item(index))
        item->setSelected(selected);
}

int TCustomListBox::SelCount() const
{
    return int(list()->selectedItems().size());
}

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner)
{
    QObject::connect(list(), &QListWidget::itemChanged, [this](QListWidgetItem*) {
        if (!syncing_)
            Fire([this] { if (OnClickCheck) OnClickCheck(this); });
    });
}

void TCheckListBox::itemsChanged()
{
    // The base class blocks signals only during its own part. The flags and check states set in
    // the loop emit itemChanged, which must not pass for clicks by the user. All boxes end up
    // unchecked, whatever they were before.
    syncing_ = true;
    TCustomListBox::itemsChanged();
    for (int i = 0; i < list()->count(); ++i) {
        QListWidgetItem* item = list()->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    syncing_ = false;
}

bool TCheckListBox::Checked(int index) const
{
    QListWidgetItem* item = list()->item(index);
    return item && item->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked)
{
    if (QListWidgetItem* item = list()->item(index)) {
        // Unlike a check box set by the program, a change made here raises no event: the flag
        // holds OnClickCheck back.
        syncing_ = true;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        syncing_ = false;
    }
}

// ---- TCustomGroupBox ------------------------------------------------------------------------

QString WithoutAccelerator(const QString& caption)
{
    // "&Dados" gives "Dados", while "A && B" stays as it is: the first '&' of a pair is added
    // inside the branch and the second after it. A single '&' at the end is kept too.
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            if (caption.at(i + 1) != QLatin1Char('&'))
                continue;
            out += caption.at(i++);
        }
        out += caption.at(i);
    }
    return out;
}

void GroupBoxWidget::setCaption(const QString& caption)
{
    caption_ = caption;
    setTitle(WithoutAccelerator(caption));   // the caption itself is drawn in its place
    update();
}

void GroupBoxWidget::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The style gets the caption with its '&' and can underline the letter, while the title Qt
    // knows has no marked letter to make a shortcut from.
    option.text = caption_;
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner)
{
    auto* g = new GroupBoxWidget;
    g->setContentsMargins(4, 14, 4, 4);
    InitWidget(g);
    SetBounds(0, 0, 185, 105);
}

QGroupBox* TCustomGroupBox::group() const
{
    return static_cast<QGroupBox*>(Widget());
}

// The cast holds because the constructor makes a GroupBoxWidget. The caption is returned with its
// '&', which title() no longer has.
QString TCustomGroupBox::GetText() const { return static_cast<GroupBoxWidget*>(group())->caption(); }
void TCustomGroupBox::SetText(const QString& text) { static_cast<GroupBoxWidget*>(group())->setCaption(text); }

} // namespace ui
