#pragma once
// The one link between a data-aware control and the field it shows. Every data-aware edit (TDBEdit,
// TDBMemo, TDBCheckBox, the cx and RxLib ones ...) keeps a TFieldDataLink and tells it three things:
// the user changed the control (Modified), the focus arrived (Enter) or is leaving (Exit). The link
// does the rest the same way for all of them: it reloads the control when the dataset scrolls or the
// field changes, writes the control's value into the field on leaving, on Enter and before a post
// (putting the dataset into edit first when the data source allows it), reverts on Esc, and says
// whether the control may be changed at all (its own and the field's ReadOnly, a closed dataset).
//
// A control that is not on screen (its window hidden, its tab page not chosen) may let its
// refreshes wait: a search that closes and reopens a list would otherwise lay out every edit of
// the list's hidden detail window twice. What waits runs once, as the control is shown, gets the
// focus, a key or a click, or is read or written through its own methods (Settle).
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"

class QWidget;

namespace ui {

class TFieldDataLink : public db::TDataLink {
public:
    TFieldDataLink() = default;
    ~TFieldDataLink() override;

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    // The field while the dataset is open; nullptr otherwise (or for an unknown name).
    db::TField* Field() const;

    // The control's own ReadOnly.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // Whether the user may change the value now: an open dataset, a field that is not read-only,
    // a control that is not read-only, and a dataset that is editing or may be put into edit.
    bool CanModify() const;
    bool IsModified() const { return modified_; }
    bool Focused() const { return focused_; }
    // The control is being filled from its field, not changed by the user.
    bool Loading() const { return loading_; }

    // The text to show: the field's edit text while the control has the focus and may change it,
    // its display text otherwise (both through OnGetText); empty without a field.
    QString FieldText() const;

    // The control's value was changed by the user: puts the dataset into edit. While the link
    // itself loads the control, changes are not the user's and are ignored.
    void Modified();
    // Writes a pending change into the field (through OnUpdateData). A refused value (OnValidate
    // raising, a conversion error) raises and the change stays pending.
    void UpdateRecord();
    // Gives up a pending change and shows the field's value again (Esc).
    void Reset();
    // Focus arrives / leaves. Exit writes a pending change first and raises when it is refused,
    // so the focus stays in the control.
    void Enter();
    void Exit();
    // Reloads the control from the field now.
    void Refresh() { dataChange(); }

    // Lets the control's refreshes wait while `widget` is not visible; `editor` is the widget that
    // takes its keys when another. `quiet` says a refresh runs none of the window's handlers now (a
    // control whose OnChange is set refreshes at once, so its handler runs when it always did).
    void WaitWhileHidden(QWidget* widget, QWidget* editor, std::function<bool()> quiet);
    // Runs the refresh that is waiting, if any: before the control's value is read or changed.
    void Settle();
    // Something other than the link gave the control a value of its own: a waiting reload of
    // the field's value would overwrite it, and is dropped.
    void ValueSetElsewhere();

    // Watches the control's editor widget for Esc (revert) and, unless it is multi-line, Enter
    // (write) while it has the keys.
    void WatchKeys(QWidget* editor, bool writeOnEnter = true);

    // Set by the control.
    std::function<void()> OnDataChange;     // show the field's value (FieldText, Field()->Value())
    std::function<void()> OnUpdateData;     // write the control's value into Field()
    std::function<void()> OnEditingChange;  // CanModify may have changed: update the read-only look

    // db::TDataLink
    void ActiveChanged() override;
    void StateChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(db::TField* field) override;
    void UpdateData() override;

private:
    void dataChange();
    void editingChange();
    bool mayWait() const;

    QString fieldName_;
    bool readOnly_ = false;
    bool modified_ = false;
    bool focused_ = false;
    bool loading_ = false;   // the link is filling the control
    bool editing_ = false;   // the link is putting the dataset into edit
    QObject* keyWatcher_ = nullptr;
    QPointer<QWidget> hiddenWidget_;   // set by WaitWhileHidden
    std::function<bool()> quiet_;
    QObject* showWatcher_ = nullptr;
    mutable bool knownHidden_ = false;   // not visible since the last Settle
    bool dataWaiting_ = false;      // a reload waits for the control to be shown
    bool editingWaiting_ = false;   // so does its read-only look,
    bool waitingCanModify_ = false; // which is this
    bool settlingEditing_ = false;
};

} // namespace ui
