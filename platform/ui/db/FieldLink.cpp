#include "platform/ui/db/FieldLink.h"

#include <QKeyEvent>
#include <QWidget>

#include "platform/data/TDataSet.h"
#include "platform/ui/Controls.h"

namespace ui {

namespace {

template <class T> struct Flag {
    explicit Flag(T& f) : f_(f), saved_(f) { f_ = true; }
    ~Flag() { f_ = saved_; }
    T& f_;
    T saved_;
};

// Esc gives the field's value back; Enter writes the typed value. Both only reach the editor when
// the form did not use the key itself (a shortcut, Enter-as-Tab).
class KeyWatcher : public QObject {
public:
    KeyWatcher(TFieldDataLink* link, bool writeOnEnter) : link_(link), writeOnEnter_(writeOnEnter) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (key->key() == Qt::Key_Escape && link_->IsModified()) {
            Dispatch([this] { link_->Reset(); });
            return true;
        }
        if (writeOnEnter_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            Dispatch([this] { link_->UpdateRecord(); });
        return false;
    }
private:
    TFieldDataLink* link_;
    bool writeOnEnter_;
};

// What brings a waiting control in front of the user or under the user's hands: it catches up first.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(TFieldDataLink* link) : link_(link) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            link_->Settle();
            break;
        default:
            break;
        }
        return false;
    }
private:
    TFieldDataLink* link_;
};

} // namespace

TFieldDataLink::~TFieldDataLink()
{
    // The control is going away: nothing may call back into it while the link unregisters.
    OnDataChange = nullptr;
    OnUpdateData = nullptr;
    OnEditingChange = nullptr;
    delete keyWatcher_;
    delete showWatcher_;
}

void TFieldDataLink::SetFieldName(const QString& name)
{
    if (fieldName_ == name)
        return;
    fieldName_ = name;
    dataChange();
    editingChange();
}

db::TField* TFieldDataLink::Field() const
{
    if (fieldName_.isEmpty() || !Active())
        return nullptr;
    return DataSet()->FindField(fieldName_);
}

void TFieldDataLink::SetReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    editingChange();
}

bool TFieldDataLink::CanModify() const
{
    if (settlingEditing_)
        return waitingCanModify_;
    const db::TField* f = Field();
    if (readOnly_ || !f || f->ReadOnly || f->FieldKind() != db::fkData)
        return false;
    return Editing() || (DataSource()->AutoEdit && DataSource()->State() == db::dsBrowse);
}

QString TFieldDataLink::FieldText() const
{
    const db::TField* f = Field();
    if (!f)
        return QString();
    return focused_ && CanModify() ? f->Text() : f->DisplayText();
}

void TFieldDataLink::Modified()
{
    if (loading_)
        return;
    // The control changed on its own: a reload waiting for it to be shown would undo the change.
    dataWaiting_ = false;
    if (!modified_) {
        bool editing = false;
        try {
            Flag<bool> flag(editing_);
            editing = CanModify() && Edit();
        } catch (...) {
            dataChange();
            throw;
        }
        if (!editing) {
            dataChange();   // nothing may change here: show the field again
            return;
        }
    }
    modified_ = true;
}

void TFieldDataLink::UpdateRecord()
{
    if (!modified_)
        return;
    if (Field() && OnUpdateData)
        OnUpdateData();
    modified_ = false;
}

void TFieldDataLink::Reset()
{
    modified_ = false;
    dataChange();
}

void TFieldDataLink::Enter()
{
    focused_ = true;
    if (!modified_)
        dataChange();
}

void TFieldDataLink::Exit()
{
    UpdateRecord();
    focused_ = false;
    dataChange();
}

void TFieldDataLink::WatchKeys(QWidget* editor, bool writeOnEnter)
{
    if (!keyWatcher_)
        keyWatcher_ = new KeyWatcher(this, writeOnEnter);
    editor->installEventFilter(keyWatcher_);
}

void TFieldDataLink::WaitWhileHidden(QWidget* widget, QWidget* editor, std::function<bool()> quiet)
{
    hiddenWidget_ = widget;
    knownHidden_ = false;
    quiet_ = std::move(quiet);
    if (!showWatcher_)
        showWatcher_ = new ShowWatcher(this);
    widget->installEventFilter(showWatcher_);
    if (editor && editor != widget)
        editor->installEventFilter(showWatcher_);
}

bool TFieldDataLink::mayWait() const
{
    if (focused_)
        return false;
    // Once found hidden, the control stays so until an event of its watcher settles it: a search
    // that notifies some fifty hidden controls then reads no widget of theirs.
    if (!knownHidden_) {
        if (!hiddenWidget_ || hiddenWidget_->isVisible())
            return false;
        knownHidden_ = true;
    }
    return !quiet_ || quiet_();
}

void TFieldDataLink::Settle()
{
    knownHidden_ = false;
    if (dataWaiting_) {
        dataWaiting_ = false;
        if (OnDataChange) {
            Flag<bool> flag(loading_);
            OnDataChange();
        }
    }
    if (editingWaiting_) {
        // The look the last notice would have given: what the field allowed then, not now (a
        // field made read-only since, without a notice, changes nothing here either).
        editingWaiting_ = false;
        if (OnEditingChange) {
            Flag<bool> flag(settlingEditing_);
            OnEditingChange();
        }
    }
}

void TFieldDataLink::ValueSetElsewhere()
{
    if (!loading_)
        dataWaiting_ = false;
}

void TFieldDataLink::ActiveChanged()
{
    dataChange();
    editingChange();
}

void TFieldDataLink::StateChanged()
{
    editingChange();
}

void TFieldDataLink::DataSetChanged()
{
    dataChange();
    editingChange();
}

void TFieldDataLink::DataSetScrolled(int)
{
    dataChange();
}

void TFieldDataLink::RecordChanged(db::TField* field)
{
    if (editing_)
        return;
    if (!field || field == Field())
        dataChange();
}

void TFieldDataLink::UpdateData()
{
    UpdateRecord();
}

void TFieldDataLink::dataChange()
{
    modified_ = false;
    if (!OnDataChange)
        return;
    if (mayWait()) {
        dataWaiting_ = true;
        return;
    }
    dataWaiting_ = false;
    Flag<bool> flag(loading_);
    OnDataChange();
}

void TFieldDataLink::editingChange()
{
    if (!OnEditingChange)
        return;
    if (mayWait()) {
        editingWaiting_ = true;
        waitingCanModify_ = CanModify();
        return;
    }
    editingWaiting_ = false;
    OnEditingChange();
}

} // namespace ui
