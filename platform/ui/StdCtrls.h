#pragma once
// The standard controls: labels, edits, memos, buttons, check boxes, radio buttons, combo and list
// boxes, group boxes.
#include "core/TStringList.h"
#include "platform/ui/Controls.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QComboBox;
class QListWidget;
class QGroupBox;

namespace ui {

class TCustomLabel : public TGraphicControl {
    NORIX_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* owner);
    QString GetText() const override { return caption_; }
    void SetText(const QString& text) override;
    // An auto-size label (the default) is as large as its text whatever bounds it is given, as on
    // the desktop; a right-justified one keeps its right edge.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    void SetBounds(int left, int top, int width, int height) override;
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // The control focused when the label's accelerator (&Nome) is pressed.
    TWinControl* FocusControl = nullptr;
protected:
    void ApplyFont() override;
    void adjustSize();
    QLabel* label() const;
private:
    QString caption_;
    bool autoSize_ = true;
    TAlignment alignment_ = taLeftJustify;
    bool wordWrap_ = false;
    bool transparent_ = true;
};

class TLabel : public TCustomLabel {
    NORIX_CLASS(TLabel, TCustomLabel)
public:
    using TCustomLabel::TCustomLabel;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Single-line edits (and, through TCustomMemo, multi-line ones).
class TCustomEdit : public TWinControl {
    NORIX_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool readOnly);
    int MaxLength() const { return maxLength_; }
    virtual void SetMaxLength(int length);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);
    QChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar c);
    virtual void SelectAll();
    virtual void Clear() { SetText(QString()); }
    int SelStart() const;
    virtual void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;

    TNotifyEvent OnChange;

protected:
    // For descendants that bring their own line edit (mask, number and date edits).
    TCustomEdit(TComponent* owner, QLineEdit* edit, bool innerOfEditor = false);
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QLineEdit* lineEdit() const { return edit_; }
    void connectEdit();
private:
    QLineEdit* edit_ = nullptr;
    bool readOnly_ = false;
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    QChar passwordChar_;
};

class TEdit : public TCustomEdit {
    NORIX_CLASS(TEdit, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomMemo : public TCustomEdit {
    NORIX_CLASS(TCustomMemo, TCustomEdit)
public:
    explicit TCustomMemo(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    void SetReadOnly(bool readOnly) override;
    void SetMaxLength(int length) override;
    void SelectAll() override;
    // The caret, as a position in the text.
    void SetSelStart(int start) override;
    // The lines, live: changing the list changes the memo and typing changes the list.
    core::TStringList* Lines() { return &lines_; }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool want) { wantReturns_ = want; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool want) { wantTabs_ = want; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);

    TEnterKeyUse EnterKeyUse() override { return TEnterKeyUse::NewLine; }
    bool WantsReturns() const override { return wantReturns_; }
    bool WantsTabs() const override { return wantTabs_; }

protected:
    // A rich edit brings its own QTextEdit-based widget; an editor's inner memo leaves its widget
    // to the editor (see InitInnerWidget).
    TCustomMemo(TComponent* owner, QWidget* textWidget, bool innerOfEditor = false);
    virtual QString widgetText() const;
    virtual void setWidgetText(const QString& text);
    void widgetTextChanged();
    void linesChanged();
    bool syncing_ = false;
private:
    core::TStringList lines_;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
};

class TMemo : public TCustomMemo {
    NORIX_CLASS(TMemo, TCustomMemo)
public:
    using TCustomMemo::TCustomMemo;
};

class TButtonControl : public TWinControl {
    NORIX_CLASS(TButtonControl, TWinControl)
public:
    using TWinControl::TWinControl;
    bool ClicksOnMouseRelease() const override { return false; }
};

class TButton : public TButtonControl {
    NORIX_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    // Clicking the button sets its form's ModalResult first (closing a modal form with it).
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    void Click() override;
    bool DialogKey(int vk) override;
protected:
    QPushButton* button() const;
private:
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TButtonControl {
    NORIX_CLASS(TCustomCheckBox, TButtonControl)
public:
    explicit TCustomCheckBox(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    // Setting Checked from code runs OnClick too, as the platform does.
    bool Checked() const;
    void SetChecked(bool checked);
    TCheckBoxState State() const;
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const;
    void SetAllowGrayed(bool allow);
protected:
    QCheckBox* box() const;
};

class TCheckBox : public TCustomCheckBox {
    NORIX_CLASS(TCheckBox, TCustomCheckBox)
public:
    using TCustomCheckBox::TCustomCheckBox;
};

class TRadioButton : public TButtonControl {
    NORIX_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    bool Checked() const;
    void SetChecked(bool checked);
protected:
    QRadioButton* radio() const;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed };
enum TOwnerDrawStateFlag { odSelected = 1, odDisabled = 2, odFocused = 4 };
using TOwnerDrawState = int;
// An owner-drawn item: the handler chooses the item's text and background colours (they start as
// the usual ones for its state); the combo then draws the item's text with them.
using TDrawItemEvent = std::function<void(TObject* Control, int Index, TOwnerDrawState State,
                                          TColor& FontColor, TColor& BrushColor)>;

class TCustomComboBox : public TWinControl {
    NORIX_CLASS(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(TComponent* owner);
    core::TStringList* Items() { return &items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString GetText() const override;
    void SetText(const QString& text) override;
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    int DropDownCount = 8;
    // The user picked an item or typed: OnChange (not when code sets ItemIndex or Text).
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    // The drop-down list closed; a pick from it has made its item the current one already, and
    // its OnChange follows (the order the platform's combo notifies them).
    TNotifyEvent OnCloseUp;
    // Items of a csOwnerDrawFixed combo are drawn through it.
    TDrawItemEvent OnDrawItem;
    // What a user does picking `index` from the open list: the item becomes the selected one, the
    // list closes (OnCloseUp), then OnChange and OnSelect (a shown combo: through its Qt list, which
    // reports every pick; a hidden one: only when it is another item).
    void PickFromList(int index);
    // The colours an item is drawn with (after OnDrawItem) — what the user sees of it.
    void ItemColors(int index, TOwnerDrawState state, TColor& fontColor, TColor& brushColor);
protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QComboBox* combo() const;
private:
    void itemsChanged();
    void connectTyping();
    core::TStringList items_;
    TComboBoxStyle style_ = csDropDown;
    QPointer<QLineEdit> typingEdit_;
    bool syncing_ = false;
};

class TComboBox : public TCustomComboBox {
    NORIX_CLASS(TComboBox, TCustomComboBox)
public:
    using TCustomComboBox::TCustomComboBox;
};

class TCustomListBox : public TWinControl {
    NORIX_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* owner);
    core::TStringList* Items() { return &items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const { return items_.Count(); }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multi);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    bool Sorted() const { return items_.Sorted(); }
    void SetSorted(bool sorted) { items_.SetSorted(sorted); }
protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QListWidget* list() const;
    virtual void itemsChanged();
    core::TStringList items_;
    bool syncing_ = false;
private:
    bool multiSelect_ = false;
};

class TListBox : public TCustomListBox {
    NORIX_CLASS(TListBox, TCustomListBox)
public:
    using TCustomListBox::TCustomListBox;
};

class TCheckListBox : public TCustomListBox {
    NORIX_CLASS(TCheckListBox, TCustomListBox)
public:
    explicit TCheckListBox(TComponent* owner);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // The user ticked or unticked an item.
    TNotifyEvent OnClickCheck;
protected:
    void itemsChanged() override;
};

class TCustomGroupBox : public TWinControl {
    NORIX_CLASS(TCustomGroupBox, TWinControl)
public:
    explicit TCustomGroupBox(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    QWidget* ClientWidget() const override { return Widget(); }
protected:
    QGroupBox* group() const;
};

class TGroupBox : public TCustomGroupBox {
    NORIX_CLASS(TGroupBox, TCustomGroupBox)
public:
    using TCustomGroupBox::TCustomGroupBox;
};

} // namespace ui
