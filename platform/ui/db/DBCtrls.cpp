/*
 * Ties standard controls to dataset fields, each through a link_ with three callbacks:
 * OnDataChange carries the field's value into the control, OnUpdateData writes the control's value
 * back, and OnEditingChange lets the control accept or refuse input. User input is reported
 * through userModified, ahead of any write to the field. The lookup control differs: it has a
 * second link, list_, for its choices, and it writes a picked key to the field at once. The
 * OnUpdateData callbacks use Field() unchecked, so they may run only while a field is bound.
 */
#include "platform/ui/db/DBCtrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

namespace ui {

namespace {

// Text is centred vertically in each case; an alignment that is neither right nor centre falls
// back to left.
Qt::Alignment qtAlignment(db::TAlignment a)
{
    switch (a) {
    case db::taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case db::taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// "S;s" matches "S" and "s"; the comparison ignores case, as the platform's does.
bool valueMatches(const QString& values, const QString& text)
{
    // Entries are compared whole and are not trimmed: "S; s" would look for " s" with its space.
    for (const QString& v : values.split(QLatin1Char(';')))
        if (v.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A number field takes only what can be part of a number: other keys are refused as they are
// typed, as the platform's data-aware edit does, rather than failing the conversion on leaving.
class NumberKeys : public QObject {
public:
    // The parent edit owns the filter. The link is held by reference and asked for its field at
    // each key, so a change of field is followed.
    NumberKeys(QObject* parent, const TFieldDataLink& link) : QObject(parent), link_(link) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Backspace, Enter and the like carry no printable character, and Ctrl or Alt marks a
        // shortcut; these go on to the edit unchecked.
        if (text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const db::TField* f = link_.Field();
        const bool numero = dynamic_cast<const db::TFloatField*>(f) || dynamic_cast<const db::TIntegerField*>(f);
        const QChar c = text.at(0);
        // The test is per character, not on the whole text: "12,5", "12.5" and "1E-3" can all be
        // typed, and the order of the characters is left to the field's conversion. With no field,
        // or one of another type, nothing is refused.
        const bool refused = numero && !(c.isDigit() || QStringLiteral("+-,.Ee").contains(c));
        if (refused)
            QApplication::beep();
        // True ends the event here, so the edit never receives the refused key.
        return refused;
    }
private:
    const TFieldDataLink& link_;
};

} // namespace

// ---- TDBEdit ----------------------------------------------------------------------------------

TDBEdit::TDBEdit(TComponent* owner) : TDataAware(owner)
{
    QLineEdit* edit = lineEdit();
    link_.OnDataChange = [this] {
        // The same text again (a list reopened on the same row, an open and then its first scroll)
        // is left as it stands: laying out every edit of a window again is much of a search's cost.
        const QString text = link_.FieldText();
        // A masked edit skips the comparison and is set every time.
        if (IsMasked() || text != GetText())
            SetText(text);
        if (const db::TField* f = link_.Field())
            lineEdit()->setAlignment(qtAlignment(f->Alignment));
    };
    link_.OnUpdateData = [this] { link_.Field()->SetText(GetText()); };
    link_.OnEditingChange = [this] { lineEdit()->setReadOnly(!link_.CanModify()); };
    // textEdited comes from the user's typing alone, so text loaded by OnDataChange does not count
    // as a modification. textChanged comes for both.
    QObject::connect(edit, &QLineEdit::textEdited, [this] { userModified(); });
    QObject::connect(edit, &QLineEdit::textChanged, [this] { link_.ValueSetElsewhere(); });
    link_.WatchKeys(edit);
    // An update may wait while the edit is hidden only as long as nobody listens to OnChange; a
    // handler expects to hear of each new value.
    link_.WaitWhileHidden(edit, edit, [this] { return !OnChange; });
    // Qt runs the filter installed last first, so a refused key is gone before any earlier filter
    // on this edit sees it.
    edit->installEventFilter(new NumberKeys(edit, link_));
    link_.Refresh();
    link_.OnEditingChange();
}

void TDBEdit::SetReadOnly(bool readOnly)
{
    TCustomMaskEdit::SetReadOnly(readOnly);
    link_.SetReadOnly(readOnly);
    // Comes last so that the edit's state ends as CanModify gives it, whatever the base class set
    // from the flag alone.
    link_.OnEditingChange();
}

// ---- TDBText ----------------------------------------------------------------------------------

TDBText::TDBText(TComponent* owner) : TCustomLabel(owner)
{
    SetAutoSize(false);
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        const QString text = f ? f->DisplayText() : QString();
        if (text != Caption())
            SetText(text);
    };
    // Not on screen, the label formats its field's text as it is shown or read, not at every
    // close, open and scroll of its list.
    link_.WaitWhileHidden(Widget(), nullptr, nullptr);
}

QString TDBText::GetText() const
{
    // Brings in an update that was put off while the label was hidden, so the reader gets the
    // present field's text. Settle changes the link, hence the cast.
    const_cast<TFieldDataLink&>(link_).Settle();
    return TCustomLabel::GetText();
}

void TDBText::SetText(const QString& text)
{
    // Settled first, or a postponed update could later overwrite the text set here. OnDataChange
    // also sets its text through this method, so Settle is reached again during an update.
    link_.Settle();
    TCustomLabel::SetText(text);
}

// ---- TDBMemo ----------------------------------------------------------------------------------

TDBMemo::TDBMemo(TComponent* owner) : TDataAware(owner)
{
    // Null when the widget is of another kind; the signals, key watching and read-only state are
    // then left out.
    auto* plain = qobject_cast<QPlainTextEdit*>(Widget());
    link_.OnDataChange = [this] {
        // The text it already shows is left alone, unless the window hears of each setting.
        const QString text = link_.FieldText();
        if (OnChange || text != GetText())
            SetText(text);
    };
    link_.OnUpdateData = [this] { link_.Field()->SetAsString(GetText()); };
    link_.OnEditingChange = [this, plain] {
        if (plain)
            plain->setReadOnly(!link_.CanModify());
    };
    if (plain) {
        // QPlainTextEdit has no signal for typing alone: textChanged also comes when OnDataChange
        // loads a text, so both calls run then too.
        QObject::connect(plain, &QPlainTextEdit::textChanged, [this] {
            link_.ValueSetElsewhere();
            userModified();
        });
        link_.WatchKeys(plain, false);
        link_.WaitWhileHidden(plain, plain, [this] { return !OnChange; });
        // Closed to typing until the link reports through OnEditingChange that the field can be
        // modified.
        plain->setReadOnly(true);
    }
}

void TDBMemo::SetReadOnly(bool readOnly)
{
    TCustomMemo::SetReadOnly(readOnly);
    link_.SetReadOnly(readOnly);
    link_.OnEditingChange();
}

// ---- TDBCheckBox ------------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(TComponent* owner) : TDataAware(owner)
{
    link_.OnDataChange = [this] { SetState(fieldState()); };
    // Grayed is stored as null and a boolean field takes the state directly. Other fields get the
    // first entry of the matching list: with "S;s" a checked box writes "S", though "s" is also
    // read as checked.
    link_.OnUpdateData = [this] {
        db::TField* f = link_.Field();
        if (State() == cbGrayed)
            f->Clear();
        else if (f->DataType() == db::ftBoolean)
            f->SetAsBoolean(State() == cbChecked);
        else
            f->SetText((State() == cbChecked ? valueChecked_ : valueUnchecked_).section(QLatin1Char(';'), 0, 0));
    };
    // A box that may not change ignores the mouse; a key that still toggles it is undone by the link.
    link_.OnEditingChange = [this] {
        Widget()->setAttribute(Qt::WA_TransparentForMouseEvents, !link_.CanModify());
    };
    link_.Refresh();
    link_.OnEditingChange();
}

void TDBCheckBox::SetValueChecked(const QString& values)
{
    valueChecked_ = values;
    // The field's text may mean another state under the new list, so the box is worked out again.
    link_.Refresh();
}

void TDBCheckBox::SetValueUnchecked(const QString& values)
{
    valueUnchecked_ = values;
    link_.Refresh();
}

// A null or missing field, or a text found in neither list, gives the unknown state: grayed if the
// box allows it, otherwise unchecked. Boolean fields ignore the lists, and a text in both lists
// counts as checked.
TCheckBoxState TDBCheckBox::fieldState() const
{
    const db::TField* f = link_.Field();
    const TCheckBoxState unknown = AllowGrayed() ? cbGrayed : cbUnchecked;
    if (!f || f->IsNull())
        return unknown;
    if (f->DataType() == db::ftBoolean)
        return f->AsBoolean() ? cbChecked : cbUnchecked;
    const QString text = f->Text();
    if (valueMatches(valueChecked_, text))
        return cbChecked;
    if (valueMatches(valueUnchecked_, text))
        return cbUnchecked;
    return unknown;
}

void TDBCheckBox::Click()
{
    // The record goes into edit before the box's own handler runs, as windows test "while editing".
    userModified();
    TCustomCheckBox::Click();
}

// ---- TDBComboBox ------------------------------------------------------------------------------

TDBComboBox::TDBComboBox(TComponent* owner) : TDataAware(owner)
{
    link_.OnDataChange = [this] {
        const QString text = link_.FieldText();
        // A drop-down list can show only its own items, so the text is looked up; the other styles
        // take any text.
        if (Style() == csDropDownList)
            SetItemIndex(Items()->IndexOf(text));
        else
            SetText(text);
    };
    link_.OnUpdateData = [this] { link_.Field()->SetText(GetText()); };
    link_.OnEditingChange = [this] {
        const bool canModify = link_.CanModify();
        // A combo box that is not editable has no line edit, so blocking the mouse is what applies
        // there.
        if (QLineEdit* e = combo()->lineEdit())
            e->setReadOnly(!canModify);
        combo()->setAttribute(Qt::WA_TransparentForMouseEvents, !canModify);
    };
    // activated is sent for the user's choice, not for an index set by code, so OnDataChange does
    // not mark the record as modified.
    QObject::connect(combo(), qOverload<int>(&QComboBox::activated), [this](int) { userModified(); });
    if (QLineEdit* e = combo()->lineEdit()) {
        QObject::connect(e, &QLineEdit::textEdited, [this] { userModified(); });
        link_.WatchKeys(e);
    }
    link_.Refresh();
    link_.OnEditingChange();
}

// ---- TDBRadioGroup ----------------------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(TComponent* owner) : TDataAware(owner)
{
    // Picks the first button whose value equals the field's text, or none (-1) without a field or
    // a match. The change check follows, so moving to a record with another value also fires
    // OnChange.
    link_.OnDataChange = [this] {
        const db::TField* f = link_.Field();
        const QString text = f ? f->Text() : QString();
        int found = -1;
        for (int i = 0; f && i < Items()->Count(); ++i)
            if (buttonValue(i) == text) {
                found = i;
                break;
            }
        SetItemIndex(found);
        valueMayHaveChanged();
    };
    link_.OnUpdateData = [this] { link_.Field()->SetText(Value()); };
    // New values can make another button match the same field text.
    values_.OnChange = [this](core::TStringList&) { link_.Refresh(); };
}

// A button stands for its entry in values_, or for its caption where that entry is missing or
// empty: captions "Open" and "Closed" with the single value "O" give "O" and "Closed".
QString TDBRadioGroup::buttonValue(int index)
{
    if (index < values_.Count() && !values_[index].isEmpty())
        return values_[index];
    return index < Items()->Count() ? (*Items())[index] : QString();
}

QString TDBRadioGroup::Value() const
{
    auto* self = const_cast<TDBRadioGroup*>(this);
    return ItemIndex() >= 0 ? self->buttonValue(ItemIndex()) : QString();
}

void TDBRadioGroup::Click()
{
    // Reported before the base class runs the click handler, which may test whether the record is
    // being edited.
    userModified();
    TCustomRadioGroup::Click();
    valueMayHaveChanged();
}

void TDBRadioGroup::valueMayHaveChanged()
{
    const QString value = Value();
    if (value == notifiedValue_)
        return;
    // Stored before firing, so a handler that leads back here with the same value does not fire
    // OnChange again.
    notifiedValue_ = value;
    if (OnChange)
        Fire([this] { OnChange(this); });
}

// ---- TDBLookupControl -------------------------------------------------------------------------

TDBLookupControl::TDBLookupControl(TComponent* owner) : TDataAware(owner)
{
    auto* box = new QComboBox;
    box->setFocusPolicy(Qt::StrongFocus);
    box->setEditable(false);
    InitWidget(box);
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
    list_.OnListChange = [this] { loadList(); };
    link_.OnDataChange = [this] {
        // Unbound, the box keeps the key it was given (entering it must not clear the choice).
        if (link_.FieldName().isEmpty())
            return;
        const db::TField* f = link_.Field();
        SetKeyValue(f ? f->Value() : QVariant());
    };
    link_.OnUpdateData = [this] { link_.Field()->SetValue(keyValue_); };
    link_.OnEditingChange = [this] {
        // Unbound, the box only chooses KeyValue; bound, it follows the field's editability.
        const bool canModify = link_.FieldName().isEmpty() ? !link_.ReadOnly() : link_.CanModify();
        combo()->setAttribute(Qt::WA_TransparentForMouseEvents, !canModify);
    };
    // Qt sends activated even when the item already shown is picked again, so OnCloseUp fires then
    // too, after SelectItem has done its work.
    QObject::connect(box, qOverload<int>(&QComboBox::activated), [this](int index) {
        SelectItem(index);
        Fire([this] { if (OnCloseUp) OnCloseUp(this); });
    });
}

TDBLookupControl::~TDBLookupControl()
{
    // Unhooked first, so that list_ cannot call loadList on a control already being destroyed.
    list_.OnListChange = nullptr;
}

QComboBox* TDBLookupControl::combo() const
{
    return static_cast<QComboBox*>(Widget());
}

// The items go in the order of list_, so an index in the box is also an index in the list;
// SelectItem and showKey rely on this. Qt selects the first item added to an empty box by itself,
// which showKey then replaces with the item of the current key.
void TDBLookupControl::loadList()
{
    combo()->clear();
    for (const TLookupList::Item& item : list_.Items())
        combo()->addItem(item.text);
    showKey();
}

void TDBLookupControl::showKey()
{
    combo()->setCurrentIndex(list_.IndexOf(keyValue_));
}

// Moves the box and the list to a key without writing the field. A key not yet in the list is
// still kept, so it can be shown once loadList brings its item.
void TDBLookupControl::SetKeyValue(const QVariant& value)
{
    keyValue_ = value;
    showKey();
    list_.Locate(value);
}

QString TDBLookupControl::GetText() const
{
    return combo()->currentIndex() >= 0 ? combo()->currentText() : QString();
}

void TDBLookupControl::SelectItem(int index)
{
    if (index < 0 || index >= ItemCount())
        return;
    // Copied, because the handlers and the field update below may reload the list.
    const QVariant key = list_.Items()[std::size_t(index)].key;
    Fire([this, key] {
        // Unbound, the choice goes straight to SetKeyValue. Bound, the link must first accept the
        // modification; if it does not, the key and the field stay as they were and OnClick is not
        // fired.
        if (!link_.FieldName().isEmpty()) {
            link_.Modified();
            if (!link_.IsModified())
                return;   // the field may not change: the box shows it again
            // Set before UpdateRecord, since OnUpdateData writes keyValue_ to the field; the other
            // way round the old key would be stored.
            keyValue_ = key;
            link_.UpdateRecord();
        }
        SetKeyValue(key);
        if (OnClick)
            OnClick(this);
    });
}

} // namespace ui
