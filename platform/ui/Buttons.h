#pragma once
// Speed buttons (flat toolbar buttons that never take the focus) and bitmap buttons.
#include <QIcon>

#include "platform/ui/StdCtrls.h"

class QToolButton;

namespace ui {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public TGraphicControl {
    NORIX_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* owner);
    QString GetText() const override;
    void SetText(const QString& text) override;
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    // A picture for the button; without one, toolbar captions get a stock icon.
    void SetGlyph(const QIcon& glyph);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    bool Down() const;
    void SetDown(bool down);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool ClicksOnMouseRelease() const override { return false; }
protected:
    QToolButton* button() const;
    void updateStyle();
private:
    bool flat_ = false;
    bool hasGlyph_ = false;
    TButtonLayout layout_ = blGlyphLeft;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
                   bkIgnore, bkAll };

class TBitBtn : public TButton {
    NORIX_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* owner);
    TBitBtnKind Kind() const { return kind_; }
    // A kind brings its caption, icon and modal result (bkOK: "OK", mrOk, Default ...).
    void SetKind(TBitBtnKind kind);
    void SetGlyph(const QIcon& glyph);
private:
    TBitBtnKind kind_ = bkCustom;
};

} // namespace ui
