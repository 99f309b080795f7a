#pragma once
// Stand-ins for the component library's editors (the cx classes). As there, a text editor is a
// windowed control holding one inner edit control; ReadOnly lives in Properties and the colour
// in Style, not in the control's own ReadOnly and Color. The editor takes the focus and the keys
// (its OnEnter, OnExit, OnKeyDown); the inner edit has no tab stop of its own.
#include <QVariant>

#include "core/TDateTime.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

class QLineEdit;
class QToolButton;
class QHBoxLayout;

namespace ui {

class TcxControl : public TCustomControl {
    NORIX_CLASS(TcxControl, TCustomControl)
public:
    using TCustomControl::TCustomControl;
};

class TcxCustomEdit;

class TcxEditStyle {
public:
    explicit TcxEditStyle(TcxCustomEdit* edit) : edit_(edit) {}
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TColor TextColor() const { return textColor_; }
    void SetTextColor(TColor color);
private:
    TcxCustomEdit* edit_;
    TColor color_ = clWindow;
    TColor textColor_ = clWindowText;
};

class TcxCustomEditProperties {
public:
    explicit TcxCustomEditProperties(TcxCustomEdit* edit) : edit_(edit) {}
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    // The text or value changed (typed or set by code).
    TNotifyEvent OnChange;
    // The edit value was confirmed (the user left the editor or picked a value).
    TNotifyEvent OnEditValueChanged;
private:
    TcxCustomEdit* edit_;
    bool readOnly_ = false;
    TAlignment alignment_ = taLeftJustify;
};

class TcxCustomEdit : public TcxControl {
    NORIX_CLASS(TcxCustomEdit, TcxControl)
public:
    explicit TcxCustomEdit(TComponent* owner);
    TcxCustomEditProperties* Properties() { return &properties_; }
    TcxEditStyle* Style() { return &style_; }
    virtual QVariant EditValue() const { return GetText(); }
    virtual void SetEditValue(const QVariant& value) { SetText(value.toString()); }
    QWidget* FocusWidget() const override { return focusWidget_ ? focusWidget_ : Widget(); }
    void DoExit() override;
    // Applied by Properties and Style.
    virtual void ApplyReadOnly(bool readOnly) {}
    virtual void ApplyStyleColor();
    virtual void ApplyAlignment() {}
protected:
    QHBoxLayout* layout() const { return layout_; }
    void setFocusWidget(QWidget* w) { focusWidget_ = w; }
    virtual void changed();   // virtual: the data-aware editors see every change
    void confirmed();         // the user settled on a value: OnEditValueChanged
    bool valueEdited_ = false;
private:
    TcxCustomEditProperties properties_{this};
    TcxEditStyle style_{this};
    QHBoxLayout* layout_;
    QWidget* focusWidget_ = nullptr;
};

// The inner edit of the text editors.
class TcxCustomInnerTextEdit : public TCustomEdit {
    NORIX_CLASS(TcxCustomInnerTextEdit, TCustomEdit)
public:
    TcxCustomInnerTextEdit(TcxCustomEdit* editor, QLineEdit* edit);
};

class TcxCustomTextEdit : public TcxCustomEdit {
    NORIX_CLASS(TcxCustomTextEdit, TcxCustomEdit)
public:
    explicit TcxCustomTextEdit(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    TcxCustomInnerTextEdit* InnerEdit() const { return inner_; }
    void SelectAll();
    int MaxLength() const;
    void SetMaxLength(int length);
    void ApplyReadOnly(bool readOnly) override;
    void ApplyStyleColor() override;
    void ApplyAlignment() override;
protected:
    QLineEdit* lineEdit() const { return edit_; }
    // A button inside the editor's frame (the drop-down of date and lookup editors).
    QToolButton* addButton(Qt::ArrowType arrow);
private:
    QLineEdit* edit_;
    TcxCustomInnerTextEdit* inner_;
};

class TcxTextEdit : public TcxCustomTextEdit {
    NORIX_CLASS(TcxTextEdit, TcxCustomTextEdit)
public:
    using TcxCustomTextEdit::TcxCustomTextEdit;
};

class TcxCustomMaskEdit : public TcxCustomTextEdit {
    NORIX_CLASS(TcxCustomMaskEdit, TcxCustomTextEdit)
public:
    using TcxCustomTextEdit::TcxCustomTextEdit;
};

class TcxCustomDropDownEdit : public TcxCustomMaskEdit {
    NORIX_CLASS(TcxCustomDropDownEdit, TcxCustomMaskEdit)
public:
    using TcxCustomMaskEdit::TcxCustomMaskEdit;
};

// Dates as day numbers; an empty editor holds NullDate, its EditValue is null.
class TcxCustomDateEdit : public TcxCustomDropDownEdit {
    NORIX_CLASS(TcxCustomDateEdit, TcxCustomDropDownEdit)
public:
    static constexpr double NullDate = -700000.0;
    explicit TcxCustomDateEdit(TComponent* owner);
    core::TDateTime Date() const;
    void SetDate(core::TDateTime date);
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;
    // Opens the calendar (what the drop-down button does).
    void DropDown();
};

class TcxDateEdit : public TcxCustomDateEdit {
    NORIX_CLASS(TcxDateEdit, TcxCustomDateEdit)
public:
    using TcxCustomDateEdit::TcxCustomDateEdit;
};

// Numbers typed with the workstation's decimal separator; Value 0 when empty.
class TcxCustomCalcEdit : public TcxCustomDropDownEdit {
    NORIX_CLASS(TcxCustomCalcEdit, TcxCustomDropDownEdit)
public:
    explicit TcxCustomCalcEdit(TComponent* owner);
    double Value() const;
    void SetValue(double value);
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;
    // "#,##0.00" and the like, applied while the editor does not have the focus.
    QString DisplayFormat;
    int Precision = 15;
    void DoEnter() override;
    void DoExit() override;
private:
    void showFormatted();
    double value_ = 0;
    bool null_ = true;
};

class TcxCalcEdit : public TcxCustomCalcEdit {
    NORIX_CLASS(TcxCalcEdit, TcxCustomCalcEdit)
public:
    using TcxCustomCalcEdit::TcxCustomCalcEdit;
};

class TcxCustomSpinEdit : public TcxCustomMaskEdit {
    NORIX_CLASS(TcxCustomSpinEdit, TcxCustomMaskEdit)
public:
    explicit TcxCustomSpinEdit(TComponent* owner);
    double Value() const;
    void SetValue(double value);
    QVariant EditValue() const override { return Value(); }
    void SetEditValue(const QVariant& value) override { SetValue(value.toDouble()); }
    double MinValue = 0;
    double MaxValue = 0;   // MinValue = MaxValue = 0: no limits
    double Increment = 1;
    int Decimals = 0;
    void Spin(int steps);   // what the arrow buttons and the Up/Down keys do
};

class TcxSpinEdit : public TcxCustomSpinEdit {
    NORIX_CLASS(TcxSpinEdit, TcxCustomSpinEdit)
public:
    using TcxCustomSpinEdit::TcxCustomSpinEdit;
};

class TcxCustomInnerMemo : public TCustomMemo {
    NORIX_CLASS(TcxCustomInnerMemo, TCustomMemo)
public:
    TcxCustomInnerMemo(TcxCustomEdit* editor, QWidget* textWidget);
};

class TcxCustomMemo : public TcxCustomEdit {
    NORIX_CLASS(TcxCustomMemo, TcxCustomEdit)
public:
    explicit TcxCustomMemo(TComponent* owner);
    core::TStringList* Lines() { return inner_->Lines(); }
    QString GetText() const override { return inner_->GetText(); }
    void SetText(const QString& text) override { inner_->SetText(text); }
    TcxCustomInnerMemo* InnerMemo() const { return inner_; }
    TEnterKeyUse EnterKeyUse() override { return TEnterKeyUse::NewLine; }
    bool WantsReturns() const override { return true; }
    void ApplyReadOnly(bool readOnly) override;
    void ApplyStyleColor() override;
private:
    TcxCustomInnerMemo* inner_;
};

class TcxMemo : public TcxCustomMemo {
    NORIX_CLASS(TcxMemo, TcxCustomMemo)
public:
    using TcxCustomMemo::TcxCustomMemo;
};

class TcxCustomCheckBox : public TcxCustomEdit {
    NORIX_CLASS(TcxCustomCheckBox, TcxCustomEdit)
public:
    explicit TcxCustomCheckBox(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    bool Checked() const;
    void SetChecked(bool checked);
    QVariant EditValue() const override { return Checked(); }
    void SetEditValue(const QVariant& value) override { SetChecked(value.toBool()); }
    void ApplyReadOnly(bool readOnly) override;
    bool ClicksOnMouseRelease() const override { return false; }
private:
    class QCheckBox* box_;
    bool reverting_ = false;
};

class TcxCheckBox : public TcxCustomCheckBox {
    NORIX_CLASS(TcxCheckBox, TcxCustomCheckBox)
public:
    using TcxCustomCheckBox::TcxCustomCheckBox;
};

struct TcxRadioGroupItem {
    QString Caption;
    QVariant Value;
};

// The radio buttons are painted by the editor itself: it holds no controls.
class TcxCustomRadioGroup : public TcxCustomEdit {
    NORIX_CLASS(TcxCustomRadioGroup, TcxCustomEdit)
public:
    explicit TcxCustomRadioGroup(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    void AddItem(const QString& caption, const QVariant& value = {});
    void ClearItems();
    int ItemCount() const { return int(items_.size()); }
    const TcxRadioGroupItem& Items(int index) const { return items_.at(std::size_t(index)); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    // The chosen item's Value (its index when the items have no values).
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;
    void ApplyReadOnly(bool readOnly) override;
    void Realign() override;
private:
    void rebuild();
    class QGroupBox* group_;
    std::vector<TcxRadioGroupItem> items_;
    std::vector<class QRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class TcxRadioGroup : public TcxCustomRadioGroup {
    NORIX_CLASS(TcxRadioGroup, TcxCustomRadioGroup)
public:
    using TcxCustomRadioGroup::TcxCustomRadioGroup;
};

struct TcxLookupItem {
    QVariant Key;
    QString Text;
};

// For now the list comes from code (AddItem); the data-aware one fills it from a dataset.
class TcxCustomLookupComboBox : public TcxCustomDropDownEdit {
    NORIX_CLASS(TcxCustomLookupComboBox, TcxCustomDropDownEdit)
public:
    explicit TcxCustomLookupComboBox(TComponent* owner);
    void AddItem(const QVariant& key, const QString& text);
    void ClearItems();
    int ItemCount() const { return int(items_.size()); }
    const TcxLookupItem& Items(int index) const { return items_.at(std::size_t(index)); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;
    // Picks an item as the user would from the drop-down list.
    void Pick(int index);
    void DropDown();
private:
    std::vector<TcxLookupItem> items_;
    int itemIndex_ = -1;
};

class TcxLookupComboBox : public TcxCustomLookupComboBox {
    NORIX_CLASS(TcxLookupComboBox, TcxCustomLookupComboBox)
public:
    using TcxCustomLookupComboBox::TcxCustomLookupComboBox;
};

class TcxTabSheet : public TTabSheet {
    NORIX_CLASS(TcxTabSheet, TTabSheet)
public:
    using TTabSheet::TTabSheet;
};

class TcxPageControl : public TPageControl {
    NORIX_CLASS(TcxPageControl, TPageControl)
public:
    using TPageControl::TPageControl;
};

class TcxCustomButton : public TButton {
    NORIX_CLASS(TcxCustomButton, TButton)
public:
    using TButton::TButton;
};

class TcxButton : public TcxCustomButton {
    NORIX_CLASS(TcxButton, TcxCustomButton)
public:
    using TcxCustomButton::TcxCustomButton;
};

class TcxCustomLabel : public TcxCustomEdit {
    NORIX_CLASS(TcxCustomLabel, TcxCustomEdit)
public:
    explicit TcxCustomLabel(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    bool CanFocus() const override { return false; }
    void ApplyStyleColor() override;
    void ApplyAlignment() override;
private:
    class QLabel* label_;
    QString caption_;
};

class TcxLabel : public TcxCustomLabel {
    NORIX_CLASS(TcxLabel, TcxCustomLabel)
public:
    using TcxCustomLabel::TcxCustomLabel;
};

} // namespace ui
