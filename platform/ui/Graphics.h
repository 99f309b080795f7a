#pragma once
// Colours and fonts as the platform writes them: TColor is a BGR number (clRed = $0000FF) or a
// system colour; colour names read from the database ("clRed", "$00FF0000", "255") go through
// StringToColor.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

namespace ui {

using TColor = int;
enum : TColor {
    clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
    clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
    clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
    clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
    clLtGray = 0xC0C0C0, clDkGray = 0x808080, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6,
    clCream = 0xF0FBFF, clMedGray = 0xA4A0A0,
    // System colours: resolved through the workstation's (our light) palette.
    clScrollBar = int(0xFF000000), clBackground = int(0xFF000001), clActiveCaption = int(0xFF000002),
    clInactiveCaption = int(0xFF000003), clMenu = int(0xFF000004), clWindow = int(0xFF000005),
    clWindowFrame = int(0xFF000006), clMenuText = int(0xFF000007), clWindowText = int(0xFF000008),
    clCaptionText = int(0xFF000009), clActiveBorder = int(0xFF00000A),
    clInactiveBorder = int(0xFF00000B), clAppWorkSpace = int(0xFF00000C),
    clHighlight = int(0xFF00000D), clHighlightText = int(0xFF00000E), clBtnFace = int(0xFF00000F),
    clBtnShadow = int(0xFF000010), clGrayText = int(0xFF000011), clBtnText = int(0xFF000012),
    clInactiveCaptionText = int(0xFF000013), clBtnHighlight = int(0xFF000014),
    cl3DDkShadow = int(0xFF000015), cl3DLight = int(0xFF000016), clInfoText = int(0xFF000017),
    clInfoBk = int(0xFF000018),
    clNone = 0x1FFFFFFF, clDefault = 0x20000000
};

QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);
// "clRed" (any case), "$00FF0000" (hex, BGR) or a decimal number; EConvertError otherwise.
TColor StringToColor(const QString& text);
bool IdentToColor(const QString& ident, TColor& color);
QString ColorToString(TColor color);   // the name when it has one, else "$00BBGGRR"

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

// A control's font. Changes reach the control at once through OnChange.
class TFont {
public:
    QString Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; changed(); }
    int Size() const { return size_; }
    void SetSize(int points) { size_ = points; changed(); }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; changed(); }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style) { style_ = style; changed(); }
    bool Bold() const { return style_ & fsBold; }
    void Assign(const TFont& other);

    QFont toQFont(const QFont& base) const;   // what was set, over the inherited font
    bool HasChanges() const { return touched_; }

    std::function<void()> OnChange;

private:
    void changed() { touched_ = true; if (OnChange) OnChange(); }
    QString name_;
    int size_ = 0;            // 0: inherited
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    bool touched_ = false;
};

} // namespace ui
