/*
 * Converts TColor numbers to and from QColor and text, and turns a TFont into a QFont. One name
 * table serves both text directions, searched by name when parsing and by value when writing.
 * Parsing tries a name first, then a number, and throws if neither fits. System colours carry an
 * index in their low byte, which is looked up in a fixed light theme and not asked of the desktop.
 */
#include "platform/ui/Graphics.h"

#include "core/Exceptions.h"

namespace ui {

namespace {

struct NamedColor { TColor color; const char* name; };
// Order matters where two names share a value, because ColorToString takes the first match:
// 0xC0C0C0 is written as clSilver, not clLtGray, and 0x808080 as clGray, not clDkGray. Parsing
// accepts both names.
const NamedColor namedColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clLtGray, "clLtGray"}, {clDkGray, "clDkGray"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clNone, "clNone"}, {clDefault, "clDefault"},
};

// The workstation's system colours: a light desktop theme.
QColor systemColor(int index)
{
    // The index is the low byte of a system constant: clHighlight is 0xFF00000D, so it arrives
    // here as 13.
    switch (index) {
    case 0: return QColor(200, 200, 200);        // scroll bar
    case 1: return QColor(0, 78, 152);           // desktop
    case 2: return QColor(153, 180, 209);        // active caption
    case 3: return QColor(191, 205, 219);        // inactive caption
    case 4: return QColor(240, 240, 240);        // menu
    case 5: return QColor(255, 255, 255);        // window
    case 6: return QColor(100, 100, 100);        // window frame
    // Text on menus, windows, captions, buttons and tooltips, in that order.
    case 7: case 8: case 9: case 18: case 23: return QColor(0, 0, 0);
    case 10: return QColor(180, 180, 180);
    case 11: return QColor(244, 247, 252);
    case 12: return QColor(171, 171, 171);       // application workspace
    case 13: return QColor(0, 120, 215);         // highlight
    case 14: return QColor(255, 255, 255);       // highlight text
    case 15: return QColor(240, 240, 240);       // button face
    case 16: return QColor(160, 160, 160);       // button shadow
    case 17: return QColor(109, 109, 109);       // grey text
    case 19: return QColor(0, 0, 0);
    case 20: return QColor(255, 255, 255);       // button highlight
    case 21: return QColor(105, 105, 105);
    case 22: return QColor(227, 227, 227);
    case 24: return QColor(255, 255, 225);       // tooltip background
    default: return QColor(240, 240, 240);
    }
}

} // namespace

QColor ColorToQColor(TColor color)
{
    // Must come before the top-byte test: both values have high bits set and would otherwise be
    // looked up as system colours 255 and 0. The empty QColor returned is invalid, which callers
    // can test with isValid().
    if (color == clNone || color == clDefault)
        return {};
    if (unsigned(color) & 0xFF000000u)
        return systemColor(color & 0xFF);
    // Red sits in the lowest byte: clSkyBlue, 0xF0CAA6, gives red 166, green 202 and blue 240.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& c)
{
    // Alpha is dropped, and an invalid QColor gives 0, so clNone and system constants do not
    // survive a round trip through QColor.
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

bool IdentToColor(const QString& ident, TColor& color)
{
    // The output argument stays untouched when no name matches.
    for (const auto& n : namedColors)
        if (ident.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            color = n.color;
            return true;
        }
    return false;
}

TColor StringToColor(const QString& text)
{
    const QString t = text.trimmed();
    TColor color = 0;
    if (IdentToColor(t, color))
        return color;
    bool ok = false;
    // Read as 64 bits because $FF00000D is 4278190093, too large for an int. The cast through
    // quint32 below then yields the negative number that clHighlight is, the same as for the
    // decimal text -16777203.
    qlonglong v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    if (!ok || t.isEmpty())
        throw core::EConvertError(QStringLiteral("'%1' is not a valid color value").arg(text));
    return TColor(quint32(v));
}

QString ColorToString(TColor color)
{
    for (const auto& n : namedColors)
        if (n.color == color)
            return QLatin1String(n.name);
    // Going through quint32 avoids a minus sign for system colours, and padding to eight digits
    // writes 0x123456 as $00123456.
    return QLatin1Char('$') + QStringLiteral("%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

void TFont::Assign(const TFont& other)
{
    // The touched flag is copied, not set, so assigning an untouched font leaves this one
    // untouched. OnChange is not copied: this font keeps its own listener, told once after all the
    // fields are in place.
    name_ = other.name_;
    size_ = other.size_;
    color_ = other.color_;
    style_ = other.style_;
    touched_ = other.touched_;
    if (OnChange) OnChange();
}

QFont TFont::toQFont(const QFont& base) const
{
    QFont f = base;
    // An empty name or a size of 0 keeps the base font's value. The four style flags are written
    // in every case, so a bold base with style_ 0 comes out regular.
    if (!name_.isEmpty()) f.setFamily(name_);
    if (size_ > 0) f.setPointSize(size_);
    f.setBold(style_ & fsBold);
    f.setItalic(style_ & fsItalic);
    f.setUnderline(style_ & fsUnderline);
    f.setStrikeOut(style_ & fsStrikeOut);
    return f;
}

} // namespace ui
