/*
 * Puts speed buttons and bitmap buttons over Qt's own buttons, which hold the text, icon and
 * pressed state themselves. A change of text, glyph, layout or size of a speed button ends in
 * updateStyle, which decides how icon and caption share the room. TBitBtn::SetKind fills in
 * caption, icon and modal result from one table.
 */
#include "platform/ui/Buttons.h"

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "platform/ui/Style.h"

namespace ui {

namespace {
// Runs `resized` after each size change of the widget it watches.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QObject* parent, std::function<void()> resized) : QObject(parent), resized_(std::move(resized)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            resized_();
        // False lets the resize go on to the button itself.
        return false;
    }

private:
    std::function<void()> resized_;
};
} // namespace

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner)
{
    auto* b = new QToolButton;
    b->setFocusPolicy(Qt::NoFocus);
    InitWidget(b);
    SetBounds(0, 0, 23, 22);
    QObject::connect(b, &QToolButton::clicked, [this] { Click(); });
    // Whether the glyph fits over the caption depends on the height.
    b->installEventFilter(new ResizeWatcher(b, [this] { updateStyle(); }));
    updateStyle();
}

QToolButton* TSpeedButton::button() const
{
    return static_cast<QToolButton*>(Widget());
}

QString TSpeedButton::GetText() const
{
    return button()->text();
}

void TSpeedButton::SetText(const QString& text)
{
    button()->setText(text);
    // Has to follow setText, which gives the button a new shortcut from the letter marked with &.
    button()->setShortcut(QKeySequence());   // the form answers Alt with the key (TForm::ClickAccelerator)
    // A glyph set by the program is kept when the caption changes. Setting a null glyph lets the
    // next caption choose a stock icon again.
    if (!hasGlyph_)
        button()->setIcon(StandardIconFor(text));
    updateStyle();
}

void TSpeedButton::SetFlat(bool flat)
{
    flat_ = flat;
    button()->setAutoRaise(flat);
}

void TSpeedButton::SetGlyph(const QIcon& glyph)
{
    hasGlyph_ = !glyph.isNull();
    button()->setIcon(glyph);
    updateStyle();
}

void TSpeedButton::SetLayout(TButtonLayout layout)
{
    layout_ = layout;
    updateStyle();
}

// With a 16-pixel icon and a 15-pixel font the caption goes under the icon from 16 + 15 + 6 = 37
// pixels of height; a button 22 high gets it beside the icon. Qt has no style with the icon below,
// so blGlyphBottom shares that of blGlyphTop.
void TSpeedButton::updateStyle()
{
    QToolButton* b = button();
    if (b->icon().isNull())
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else if (b->text().isEmpty())
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else {
        // A glyph over the caption only where both fit: a bar's short button would cut the caption.
        const bool cabe = b->height() >= b->iconSize().height() + b->fontMetrics().height() + 6;
        b->setToolButtonStyle((layout_ == blGlyphTop || layout_ == blGlyphBottom) && cabe
                                  ? Qt::ToolButtonTextUnderIcon
                                  : Qt::ToolButtonTextBesideIcon);
    }
}


bool TSpeedButton::Down() const
{
    return button()->isChecked();
}

void TSpeedButton::SetDown(bool down)
{
    // Checkable comes first, because Qt ignores setChecked(true) on a button that is not. Outside
    // a group, a button let up becomes a plain one again.
    button()->setCheckable(down || GroupIndex != 0);
    button()->setChecked(down);
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetGlyph(const QIcon& glyph)
{
    button()->setIcon(glyph);
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    kind_ = kind;
    struct KindInfo { const char* caption; TModalResult result; QStyle::StandardPixmap icon; };
    // Indexed by the kind's value, so the rows must keep the order of TBitBtnKind: bkCancel is 2
    // and finds "Cancelar".
    static const KindInfo info[] = {
        {"", mrNone, QStyle::SP_CustomBase},
        {"OK", mrOk, QStyle::SP_DialogOkButton},
        {"Cancelar", mrCancel, QStyle::SP_DialogCancelButton},
        {"Aj&uda", mrNone, QStyle::SP_DialogHelpButton},
        {"&Sim", mrYes, QStyle::SP_DialogYesButton},
        {"&Não", mrNo, QStyle::SP_DialogNoButton},
        {"&Fechar", mrNone, QStyle::SP_DialogCloseButton},
        {"Abortar", mrAbort, QStyle::SP_MessageBoxCritical},
        {"&Repetir", mrRetry, QStyle::SP_BrowserReload},
        {"&Ignorar", mrIgnore, QStyle::SP_DialogDiscardButton},
        {"&Todos", mrAll, QStyle::SP_DialogApplyButton},
    };
    // A custom button keeps the caption, icon and result it has.
    if (kind == bkCustom)
        return;
    const KindInfo& k = info[kind];
    // The captions are UTF-8, as "&Não" needs.
    SetCaption(QString::fromUtf8(k.caption));
    SetModalResult(k.result);
    SetGlyph(QApplication::style()->standardIcon(k.icon));
    if (kind == bkOK || kind == bkYes)
        SetDefault(true);
    if (kind == bkCancel || kind == bkNo)
        SetCancel(true);
}

} // namespace ui
