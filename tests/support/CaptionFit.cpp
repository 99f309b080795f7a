#include "tests/support/CaptionFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"

namespace support {

namespace {

// The caption as drawn: "&Grava" shows "Grava", "&&" one ampersand.
QString shownText(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption.at(i);
    }
    return out;
}

int widest(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// What the control needs to show its whole caption, or 0 when it shows none or is no captioned kind.
int needed(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            return 0;
        return widest(label->fontMetrics(), label->text()) + 2 * label->margin() + 2 * label->frameWidth();
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        return b->text().isEmpty() ? 0 : b->sizeHint().width();
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        if (b->text().isEmpty())
            return 0;
        QStyleOptionButton o;
        o.initFrom(b);
        const int margem = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &o, b);
        const int icone = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return widest(b->fontMetrics(), shownText(b->text())) + icone + margem;
    }
    if (auto* b = qobject_cast<QToolButton*>(w)) {
        if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return 0;
        const int texto = widest(b->fontMetrics(), shownText(b->text()));
        const bool ao_lado = b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b->icon().isNull();
        return texto + (ao_lado ? b->iconSize().width() + 4 : 0) + 4;
    }
    return 0;
}

// Shown as far as the user can bring it up: hidden controls do not count, pages of a page
// control all do (another tab shows them).
bool shown(const ui::TControl* c)
{
    for (; c && !dynamic_cast<const ui::TForm*>(c); c = c->Parent())
        if (!c->Visible() && !dynamic_cast<const ui::TTabSheet*>(c))
            return false;
    return true;
}

void walk(const ui::TForm& form, const ui::TWinControl& parent, QStringList& faults)
{
    const QString janela = form.Name().isEmpty() ? form.ClassName() : form.Name();
    // An unnamed control (a radio group's button) goes by its parent's name.
    const auto nome = [&](const ui::TControl* c) {
        return janela + QLatin1Char('.')
               + (c->Name().isEmpty() ? parent.Name() + QLatin1Char('.') + c->ClassName() : c->Name());
    };
    std::vector<const ui::TControl*> labels;
    for (ui::TControl* c : parent.ControlList()) {
        if (!shown(c) || !c->Widget())
            continue;
        QWidget* w = c->Widget();
        const int precisa = needed(w);
        if (precisa > w->width())
            faults << QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                          .arg(nome(c), shownText(c->Caption()).replace(QLatin1Char('\n'), QLatin1Char(' ')))
                          .arg(precisa)
                          .arg(w->width());
        if (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->text().isEmpty())
            labels.push_back(c);
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            QTabBar* bar = tabs->tabBar();
            const int folga = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i))
                    continue;
                const int texto = bar->fontMetrics().horizontalAdvance(shownText(bar->tabText(i))) + folga;
                if (texto > bar->tabRect(i).width())
                    faults << QStringLiteral("%1 tab \"%2\" needs %3 px, has %4")
                                  .arg(nome(c), shownText(bar->tabText(i)))
                                  .arg(texto)
                                  .arg(bar->tabRect(i).width());
            }
        }
        if (auto* win = dynamic_cast<ui::TWinControl*>(c))
            walk(form, *win, faults);
    }
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (labels[i]->Widget()->geometry().intersects(labels[j]->Widget()->geometry()))
                faults << nome(labels[i]) + QStringLiteral(" overlaps ") + labels[j]->Name();
}

} // namespace

QStringList CaptionFaults(const ui::TForm& form)
{
    QStringList faults;
    walk(form, form, faults);
    return faults;
}

} // namespace support
