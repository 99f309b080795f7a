#pragma once
// Tool bars, page controls, status and progress bars, rich edits, image lists.
#include <QIcon>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

class QTabWidget;
class QToolButton;
class QProgressBar;
class QTextEdit;

namespace ui {

class TImageList : public TComponent {
    NORIX_CLASS(TImageList, TComponent)
public:
    using TComponent::TComponent;
    int Add(const QIcon& icon) { icons_.push_back(icon); return int(icons_.size()) - 1; }
    int Count() const { return int(icons_.size()); }
    QIcon Icon(int index) const;
private:
    std::vector<QIcon> icons_;
};

class TToolButton;

// Lays its controls out left to right in the order they were put in; tool buttons take the
// bar's button size.
class TToolBar : public TWinControl {
    NORIX_CLASS(TToolBar, TWinControl)
public:
    explicit TToolBar(TComponent* owner);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int width) { buttonWidth_ = width; Realign(); }
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int height) { buttonHeight_ = height; Realign(); }
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool show);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    int Indent() const { return indent_; }
    void SetIndent(int indent) { indent_ = indent; Realign(); }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
    void Realign() override;
private:
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool showCaptions_ = false;
    bool flat_ = true;
    int indent_ = 0;
    TImageList* images_ = nullptr;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TGraphicControl {
    NORIX_CLASS(TToolButton, TGraphicControl)
public:
    explicit TToolButton(TComponent* owner);
    QString GetText() const override { return caption_; }
    void SetText(const QString& text) override;
    void SetParent(TWinControl* parent) override;
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle style);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    bool Down() const;
    void SetDown(bool down);
    bool ClicksOnMouseRelease() const override { return false; }
    // Shows caption, picture and style as the bar asks.
    void UpdateLook();
    bool IsSeparator() const { return style_ == tbsSeparator || style_ == tbsDivider; }
    // A separator keeps its own width (8 unless set); buttons take the bar's button size.
    void SetBounds(int left, int top, int width, int height) override;
    int SeparatorWidth() const { return separatorWidth_; }
protected:
    QToolButton* button() const;
private:
    QString caption_;
    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    int separatorWidth_ = 8;
};

class TPageControl;

class TTabSheet : public TWinControl {
    NORIX_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    QString GetText() const override { return caption_; }
    void SetText(const QString& text) override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pageControl);
    void SetParent(TWinControl* parent) override;
    // A sheet whose tab is hidden can still be shown by code (ActivePage).
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    int PageIndex() const;
    void SetPageIndex(int index);
    int TabIndex() const;   // among the visible tabs; -1 when its tab is hidden
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
private:
    friend class TPageControl;
    QString caption_;
    bool tabVisible_ = true;
    TPageControl* pageControl_ = nullptr;
};

class TCustomTabControl : public TWinControl {
    NORIX_CLASS(TCustomTabControl, TWinControl)
public:
    using TWinControl::TWinControl;
};

class TPageControl : public TCustomTabControl {
    NORIX_CLASS(TPageControl, TCustomTabControl)
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(std::size_t(index)); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // Moves to the next (or previous) page whose tab is visible, as Ctrl+Tab does.
    void SelectNextPage(bool forward);
    // The user moves to another tab: OnChanging may refuse, then OnChange. Code that sets
    // ActivePage runs neither.
    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;
    QWidget* ClientWidget() const override;
    // What a click on the tab of `page` does.
    void ClickTab(TTabSheet* page);
protected:
    QTabWidget* tabs() const;
private:
    friend class TTabSheet;
    void insertPage(TTabSheet* page);
    void removePage(TTabSheet* page);
    void setTabCaption(int index, const QString& caption);
    void pageChanged();
    std::vector<TTabSheet*> pages_;
    TTabSheet* shown_ = nullptr;
    bool userChange_ = false;
    int revertTo_ = -1;
};

struct TStatusPanel {
    QString Text;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
};

class TStatusBar : public TWinControl {
    NORIX_CLASS(TStatusBar, TWinControl)
public:
    explicit TStatusBar(TComponent* owner);
    int PanelCount() const { return int(panels_.size()); }
    TStatusPanel& Panels(int index) { return panels_.at(std::size_t(index)); }
    TStatusPanel& AddPanel(const QString& text = {}, int width = 50);
    void SetPanelText(int index, const QString& text);
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool simple);
    QString SimpleText() const { return simpleText_; }
    void SetSimpleText(const QString& text);
    void Paint(QPainter& painter);
private:
    std::vector<TStatusPanel> panels_;
    bool simplePanel_ = false;
    QString simpleText_;
};

class TProgressBar : public TWinControl {
    NORIX_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* owner);
    int Min() const;
    void SetMin(int v);
    int Max() const;
    void SetMax(int v);
    int Position() const;
    void SetPosition(int v);
    int Step = 10;
    void StepIt() { SetPosition(Position() + Step); }
    void StepBy(int delta) { SetPosition(Position() + delta); }
protected:
    QProgressBar* bar() const;
};

// The attributes given to text added next (colour, style), as a coloured log sets them.
struct TTextAttributes {
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    int Size = 0;
    QString Name;
};

class TCustomRichEdit : public TCustomMemo {
    NORIX_CLASS(TCustomRichEdit, TCustomMemo)
public:
    explicit TCustomRichEdit(TComponent* owner);
    TTextAttributes* SelAttributes() { return &selAttributes_; }
    TTextAttributes* DefAttributes() { return &defAttributes_; }
    // Plain text of the whole log.
    QString PlainText() const;
    // The rich text as HTML, for what a user would see (colours included).
    QString Html() const;
    // Shows what `source` shows, each line with its own colour and style; later lines append.
    void CopyFrom(const TCustomRichEdit& source);
protected:
    QString widgetText() const override;
    void setWidgetText(const QString& text) override;
    QTextEdit* textEdit() const;
private:
    TTextAttributes selAttributes_;
    TTextAttributes defAttributes_;
    QStringList shown_;
};

class TRichEdit : public TCustomRichEdit {
    NORIX_CLASS(TRichEdit, TCustomRichEdit)
public:
    using TCustomRichEdit::TCustomRichEdit;
};

} // namespace ui
