#include "tests/support/CaptionFit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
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
    for (const ui::TControl* p = c; p && !dynamic_cast<const ui::TForm*>(p); p = p->Parent()) {
        if (!p->Visible() && !dynamic_cast<const ui::TTabSheet*>(p))
            return false;
        // A container folded to nothing (a panel given no height) shows nothing of what it holds.
        if (p != c && p->Widget() && p->Widget()->size().isEmpty())
            return false;
    }
    return true;
}

// A shown label, with where it and its neighbours sit in the form and the page that holds them.
struct Placed {
    const ui::TControl* control;
    QRect rect;
    const ui::TTabSheet* page;
    bool label;
};

const ui::TTabSheet* pageOf(const ui::TControl* c)
{
    for (c = c->Parent(); c; c = c->Parent())
        if (const auto* page = dynamic_cast<const ui::TTabSheet*>(c))
            return page;
    return nullptr;
}

// A caption belongs to what it sits over or beside: a control just below it, a field on its row,
// a label just above it (the caption of the value it shows, or the line before), or a label or a
// control with a caption of its own (the buttons of a row) just beside it.
bool belongsToSomething(const Placed& l, const std::vector<Placed>& all)
{
    const QRect r = l.rect;
    for (const Placed& o : all) {
        if (o.control == l.control || o.page != l.page || o.rect.contains(r))
            continue;
        const QRect k = o.rect;
        // An empty value (a label with no text yet) is as wide as nothing but still there.
        const bool across = k.left() < r.left() + r.width() && k.left() + std::max(1, k.width()) > r.left();
        const bool below = across && k.top() >= r.bottom() - 4 && k.top() <= r.bottom() + 24;
        const bool above = o.label && across && k.bottom() <= r.top() + 4 && k.bottom() >= r.top() - 24;
        const bool onItsRow = k.center().y() >= r.top() - 6 && k.center().y() <= r.bottom() + 6;
        const QWidget* w = o.control->Widget();
        const bool namedByItself = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w);
        const bool close = std::max(k.left() - r.right(), r.left() - k.right()) <= 40;
        const bool beside = (o.label || namedByItself) ? close : true;
        if (below || above || (onItsRow && beside))
            return true;
    }
    return false;
}

// The titles of a grid's shown columns: none wider than its column, none spelt out letter by letter.
void gridTitles(const QString& nome, QTableView* view, QStringList& faults)
{
    static const QRegularExpression spelt(QStringLiteral("^(\\S )+\\S$"));
    QHeaderView* titles = view->horizontalHeader();
    const int margem = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    for (int i = 0; i < titles->count(); ++i) {
        if (titles->isSectionHidden(i) || titles->sectionSize(i) == 0)
            continue;
        const QString titulo = view->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const int precisa = widest(titles->fontMetrics(), titulo) + 2 * margem;
        if (precisa > titles->sectionSize(i))
            faults << QStringLiteral("%1 column \"%2\" needs %3 px, has %4").arg(nome, titulo).arg(precisa).arg(titles->sectionSize(i));
        if (spelt.match(titulo.trimmed()).hasMatch())
            faults << QStringLiteral("%1 column \"%2\" is spaced out").arg(nome, titulo);
    }
}

void walk(const ui::TForm& form, const ui::TWinControl& parent, QStringList& faults, std::vector<Placed>& placed)
{
    const QString janela = form.Name().isEmpty() ? form.ClassName() : form.Name();
    // An unnamed control (a radio group's button) goes by its parent's name.
    const auto nome = [&](const ui::TControl* c) {
        return janela + QLatin1Char('.')
               + (c->Name().isEmpty() ? parent.Name() + QLatin1Char('.') + c->ClassName() : c->Name());
    };
    std::vector<const ui::TControl*> labels, fields;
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
        auto* label = qobject_cast<QLabel*>(w);
        if (label && !label->text().isEmpty())
            labels.push_back(c);
        else if (!label && !w->size().isEmpty() && !dynamic_cast<const ui::TTabSheet*>(c))
            fields.push_back(c);
        placed.push_back({c, QRect(w->mapTo(form.Widget(), QPoint(0, 0)), w->size()), pageOf(c), label != nullptr});
        // A grid's view is its widget or, with a frame of its own around it, inside that.
        for (QTableView* grade : w->findChildren<QTableView*>())
            if (ui::TControl::FromWidget(grade) == c && grade->isVisibleTo(w))
                gridTitles(nome(c), grade, faults);
        if (auto* grade = qobject_cast<QTableView*>(w))
            gridTitles(nome(c), grade, faults);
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
            walk(form, *win, faults, placed);
    }
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (labels[i]->Widget()->geometry().intersects(labels[j]->Widget()->geometry()))
                faults << nome(labels[i]) + QStringLiteral(" overlaps ") + labels[j]->Name();
    // Controls side by side, not one over another (a group over a field hides it).
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            if (fields[i]->Widget()->geometry().intersects(fields[j]->Widget()->geometry()))
                faults << nome(fields[i]) + QStringLiteral(" covers ") + fields[j]->Name();
}

} // namespace

QStringList CaptionFaults(const ui::TForm& form)
{
    QStringList faults;
    std::vector<Placed> placed;
    walk(form, form, faults, placed);
    const QString janela = form.Name().isEmpty() ? form.ClassName() : form.Name();
    for (const Placed& p : placed) {
        const auto* label = qobject_cast<const QLabel*>(p.control->Widget());
        if (!label || label->wordWrap() || !label->pixmap().isNull())
            continue;
        // A value shown ("-", "0,00") is no caption: only text with letters names a field.
        const QString texto = label->text();
        if (std::any_of(texto.begin(), texto.end(), [](QChar ch) { return ch.isLetter(); }) && !belongsToSomething(p, placed))
            faults << QStringLiteral("%1.%2 \"%3\" labels nothing").arg(janela, p.control->Name(), label->text());
    }
    return faults;
}

} // namespace support
