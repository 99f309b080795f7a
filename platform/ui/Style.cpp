/*
 * Gives the application one Fusion-based look and supplies icons for its buttons. ApplyLookAndFeel
 * installs the style, wrapped in a proxy that adds focus frames, then the palette and the font,
 * and needs a live QApplication to have any effect. StandardIconFor turns a caption into a
 * standard pixmap and DropDownIcon paints a small arrow; both keep their results in one shared
 * cache. That cache is emptied when the application's style is no longer the one it was filled
 * under, so icons are fetched or drawn again after a style change.
 */
#include "platform/ui/Style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "platform/ui/Graphics.h"

namespace ui {

namespace {

// Fusion marks no focus on a closed drop-down list or on a page control's tabs, where the
// platform these windows come from draws its dotted frame: a user tabbing through a window must
// see where the focus went.
class FocusMarks : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // The base style paints first so that the frame lands on top of the finished combo.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        // An editable combo is left out, so only a closed list without a text field gets the
        // frame. The cast gives null when the option is not a combo's, hence the check before
        // editable is read.
        if (control == CC_ComboBox && combo && !combo->editable && (option->state & State_HasFocus))
            drawFocus(subControlRect(CC_ComboBox, option, SC_ComboBoxEditField, widget), option, painter);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        // The frame sits 3 pixels inside the label on each side: a 60 by 20 label gets a 54 by 14
        // frame.
        if (element == CE_TabBarTabLabel && (option->state & State_HasFocus))
            drawFocus(option->rect.adjusted(3, 3, -3, -3), option, painter);
    }

private:
    // The dotted frame, in the text's colour.
    static void drawFocus(const QRect& rect, const QStyleOption* option, QPainter* painter)
    {
        // The painter is the caller's, so its pen and brush are put back afterwards.
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and
        // height; taking one off each keeps the frame inside rect.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

void ApplyLookAndFeel()
{
    if (!qApp)
        return;
    // The proxy takes ownership of the Fusion style and the application takes ownership of the
    // proxy. If Fusion cannot be created, the current style stays.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new FocusMarks(fusion));
    QPalette p;
    p.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(246, 246, 246));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, ColorToQColor(clBtnFace));
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, ColorToQColor(clHighlight));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, ColorToQColor(clInfoBk));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, ColorToQColor(cl3DLight));
    p.setColor(QPalette::Mid, ColorToQColor(clBtnShadow));
    p.setColor(QPalette::Dark, ColorToQColor(clBtnShadow));
    p.setColor(QPalette::Shadow, ColorToQColor(cl3DDkShadow));
    p.setColor(QPalette::PlaceholderText, ColorToQColor(clGrayText));
    // The calls above set a role for all colour groups at once, so these disabled overrides must
    // come after them or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, ColorToQColor(clGrayText));
    p.setColor(QPalette::Disabled, QPalette::Text, ColorToQColor(clGrayText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, ColorToQColor(clGrayText));
    p.setColor(QPalette::Disabled, QPalette::Base, ColorToQColor(clBtnFace));
    QApplication::setPalette(p);

    const QStringList families = QFontDatabase::families();
    QString family = QStringLiteral("Sans Serif");
    // The first installed candidate wins, in this order; with none installed, the family stays
    // "Sans Serif".
    for (const char* candidate : {"Liberation Sans", "DejaVu Sans", "Arial"})
        if (families.contains(QLatin1String(candidate))) {
            family = QLatin1String(candidate);
            break;
        }
    QFont font(family);
    font.setPointSize(8);
    QApplication::setFont(font);
}

namespace {

// Each window's buttons ask for the same few icons: the style reads them from their image files
// once, not for every button of every window. They go with the application (a pixmap may not
// outlive it) and with the style they were drawn by.
struct IconCache {
    const QStyle* style = nullptr;
    QHash<int, QIcon> icons;
};
IconCache* iconCache()
{
    static IconCache* cache = nullptr;
    if (!cache) {
        cache = new IconCache;
        // Runs as the application object is destroyed. Resetting the pointer lets a later call
        // build a new cache and register its cleanup again.
        qAddPostRoutine([] {
            delete cache;
            cache = nullptr;
        });
    }
    if (cache->style != QApplication::style()) {
        cache->style = QApplication::style();
        cache->icons.clear();
    }
    return cache;
}

// A miss asks the current style once and stores the answer, so iconCache() must run first to drop
// icons of a previous style.
QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    IconCache* cache = iconCache();
    auto it = cache->icons.find(int(pixmap));
    if (it == cache->icons.end())
        it = cache->icons.insert(int(pixmap), QApplication::style()->standardIcon(pixmap));
    return *it;
}

} // namespace

QIcon StandardIconFor(const QString& caption)
{
    if (!qApp)
        return {};
    // Accelerator marks, outer spaces and case are removed before matching: "&Novo Cliente"
    // becomes "novo cliente", which starts with "novo" and gets SP_FileIcon.
    QString c = caption;
    c.remove(QLatin1Char('&'));
    c = c.trimmed().toLower();
    struct Entry { const char* word; QStyle::StandardPixmap pixmap; };
    static const Entry table[] = {
        {"novo", QStyle::SP_FileIcon},
        {"adiciona", QStyle::SP_FileIcon},
        {"altera", QStyle::SP_FileDialogDetailedView},
        {"modifica", QStyle::SP_FileDialogDetailedView},
        {"visualiza", QStyle::SP_FileDialogContentsView},
        {"exclui", QStyle::SP_TrashIcon},
        {"grava", QStyle::SP_DialogSaveButton},
        {"salva", QStyle::SP_DialogSaveButton},
        {"sair", QStyle::SP_DialogCloseButton},
        {"fechar", QStyle::SP_DialogCloseButton},
        {"filtro", QStyle::SP_FileDialogContentsView},
        {"pesquisa", QStyle::SP_FileDialogContentsView},
        {"localiza", QStyle::SP_FileDialogContentsView},
        {"imprime", QStyle::SP_FileDialogListView},
        {"ok", QStyle::SP_DialogOkButton},
        {"cancela", QStyle::SP_DialogCancelButton},
        {"atualiza", QStyle::SP_BrowserReload},
        {"ajuda", QStyle::SP_DialogHelpButton},
    };
    // Words match as prefixes, so "altera" also covers "Alterar". A caption that starts with none
    // of them, or an empty one, gets a null icon.
    for (const auto& e : table)
        if (c.startsWith(QLatin1String(e.word)))
            return standardIcon(e.pixmap);
    return {};
}

QIcon DropDownIcon()
{
    constexpr int kDropDownKey = -1;   // beside the standard pixmaps' keys
    IconCache* cache = iconCache();
    if (auto it = cache->icons.constFind(kDropDownKey); it != cache->icons.constEnd())
        return *it;
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // A downward triangle 7 units wide and 4 high, leaving a transparent margin in the 9 by 9
    // pixmap.
    const QPointF triangle[] = {{1.0, 3.0}, {8.0, 3.0}, {4.5, 7.0}};
    p.drawPolygon(triangle, 3);
    // Painting has to finish before the pixmap is handed to the icon, as the painter would
    // otherwise still be active on it.
    p.end();
    return *cache->icons.insert(kDropDownKey, QIcon(pixmap));
}

} // namespace ui
