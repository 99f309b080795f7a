/*
 * Supplies panels, bevels, radio groups, timers, images and splitters on top of the base controls
 * from StdCtrls. Panels are windowed controls, while bevels, images and splitters derive from
 * TGraphicControl. The getters read fields of the object itself, so those fields hold the state
 * that setters must keep current. An image holds its picture by value, and the picture reports
 * changes through a single callback. A radio group keeps a text list, a vector of button pointers
 * and a selected index, which have to agree with one another.
 */
#pragma once
// Panels, bevels, radio groups, timers, images and splitters.
#include <QByteArray>
#include <QPixmap>

#include "core/TStringList.h"
#include "platform/ui/StdCtrls.h"

// A forward declaration is enough because TTimer holds only a pointer; code that calls into the
// QTimer must include its header.
class QTimer;

namespace ui {

// A windowed control that paints itself (the base of panels, grids and the component library's
// controls).
class TCustomControl : public TWinControl {
    NORIX_CLASS(TCustomControl, TWinControl)
public:
    using TWinControl::TWinControl;
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
    NORIX_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* owner);
    // Answers from caption_ and does not ask the widget, so SetText has to keep that field
    // current.
    QString GetText() const override { return caption_; }
    void SetText(const QString& text) override;
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    void Paint(class QPainter& painter);
private:
    void updateMargins();
    QString caption_;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};

class TPanel : public TCustomPanel {
    NORIX_CLASS(TPanel, TCustomPanel)
public:
    using TCustomPanel::TCustomPanel;
};

// Both bevel enums are unscoped, so their enumerators land directly in namespace ui and a new one
// must not reuse a name from either.
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
    NORIX_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);
    void Paint(class QPainter& painter);
private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// Declared ahead because the button's constructor takes a group pointer, while the group below
// stores pointers to its buttons.
class TCustomRadioGroup;

// One button of a radio group; the group owns and lays them out.
class TGroupButton : public TRadioButton {
    NORIX_CLASS(TGroupButton, TRadioButton)
public:
    TGroupButton(TCustomRadioGroup* group, int index);
    int Index() const { return index_; }
private:
    int index_;
};

class TCustomRadioGroup : public TCustomGroupBox {
    NORIX_CLASS(TCustomRadioGroup, TCustomGroupBox)
public:
    explicit TCustomRadioGroup(TComponent* owner);
    // Hands out the group's own list, not a copy: the caller must not delete it or keep it after
    // the group is gone.
    core::TStringList* Items() { return &items_; }
    // Setting ItemIndex (also from code) runs OnClick, as the platform does.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    // at() checks the range. A negative index becomes a huge std::size_t, so passing an ItemIndex
    // of -1 throws std::out_of_range, just as an index past the end does.
    TGroupButton* Buttons(int index) const { return buttons_.at(std::size_t(index)); }
    void SetEnabled(bool enabled) override;
    void Realign() override;
protected:
    friend class TGroupButton;
    void buttonChecked(int index);
    void rebuild();
    void arrange();
private:
    core::TStringList items_;
    std::vector<TGroupButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
    NORIX_CLASS(TRadioGroup, TCustomRadioGroup)
public:
    using TCustomRadioGroup::TCustomRadioGroup;
};

class TTimer : public TComponent {
    NORIX_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer;
    // What the timer does when it fires (tests call it instead of waiting).
    void Timer();
private:
    void restart();
    QTimer* timer_;
    // Milliseconds, as in SetInterval; the starting values describe an enabled timer with a period
    // of one second.
    int interval_ = 1000;
    bool enabled_ = true;
};

// Holds one pixmap and tells one listener about changes. Copying a TPicture copies OnChange as
// well, so the copy would call the same listener.
class TPicture {
public:
    void LoadFromFile(const QString& fileName);   // EInvalidGraphic-like core::Exception on failure
    void LoadFromBytes(const QByteArray& bytes);
    // A default QPixmap is null, so afterwards Empty() is true and both dimensions are 0. The
    // callback runs even if the picture was already empty.
    void Clear() { pixmap_ = QPixmap(); if (OnChange) OnChange(); }
    bool Empty() const { return pixmap_.isNull(); }
    int Width() const { return pixmap_.width(); }
    int Height() const { return pixmap_.height(); }
    // The reference shows later changes and dies with the picture. Copy the QPixmap to keep the
    // present image; Qt shares the pixel data, so that is cheap.
    const QPixmap& Pixmap() const { return pixmap_; }
    // The pixmap is stored before the callback, so a listener reading Width() or Pixmap() sees the
    // new image. Setting the same image again still notifies.
    void SetPixmap(const QPixmap& pixmap) { pixmap_ = pixmap; if (OnChange) OnChange(); }
    std::function<void()> OnChange;
private:
    QPixmap pixmap_;
};

class TImage : public TGraphicControl {
    NORIX_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* owner);
    // Points into this object: loading through it changes the image's own picture, and the pointer
    // ends with the image.
    TPicture* Picture() { return &picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool proportional);
    void Paint(class QPainter& painter);
private:
    TPicture picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
};

// A bar the user drags to resize the aligned control before it.
class TSplitter : public TGraphicControl {
    NORIX_CLASS(TSplitter, TGraphicControl)
public:
    explicit TSplitter(TComponent* owner);
    int MinSize = 30;
    TNotifyEvent OnMoved;
    void DragBy(int delta);   // what a drag of `delta` pixels does
private:
    TControl* resizedControl() const;
};

} // namespace ui
