/*
 * Builds toolbars, tabbed pages, status and progress bars and a rich text log on Qt widgets. A
 * toolbar lays out its children itself, and its buttons redraw from the bar's settings through
 * UpdateLook. TPageControl keeps its page list in the same order as Qt's tabs, and both must
 * change together. A page change by the user passes through Qt's click and change signals; one by
 * the program blocks the change signal, and pageChanged then brings visibility and the show and
 * hide events into line. The rich edit remembers the lines it shows, so that it can append new
 * ones without redrawing the rest.
 */
#include "platform/ui/ComCtrls.h"

#include <QProgressBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

#include "platform/ui/Private.h"
#include "platform/ui/Style.h"

namespace ui {

// An index out of range gives a null icon, which TToolButton::UpdateLook takes as a sign to look
// for a stock one.
QIcon TImageList::Icon(int index) const
{
    return index >= 0 && index < Count() ? icons_[std::size_t(index)] : QIcon();
}

// ---- TToolBar -------------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner)
{
    auto* w = new QWidget;
    InitWidget(w);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

// The buttons read this setting from the bar, so each has to be told to look again.
void TToolBar::SetShowCaptions(bool show)
{
    showCaptions_ = show;
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->UpdateLook();
    Realign();
}

void TToolBar::SetFlat(bool flat)
{
    flat_ = flat;
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->UpdateLook();
}

void TToolBar::SetImages(TImageList* images)
{
    images_ = images;
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->UpdateLook();
}

// Separators count, being tool buttons too; other controls on the bar do not. Buttons() numbers
// the same sequence.
int TToolBar::ButtonCount() const
{
    int n = 0;
    for (TControl* c : InsertionOrder())
        if (dynamic_cast<TToolButton*>(c))
            ++n;
    return n;
}

// The index goes down only at a tool button, since && stops before it for other controls. With an
// edit, A and B on the bar, Buttons(1) passes the edit, takes the index to 0 at A and returns B. A
// negative or too large index gives null.
TToolButton* TToolBar::Buttons(int index) const
{
    for (TControl* c : InsertionOrder())
        if (auto* b = dynamic_cast<TToolButton*>(c); b && index-- == 0)
            return b;
    return nullptr;
}

// Places the visible children from left to right in the order they were added; a hidden one takes
// no room. With indent 0, buttons 23 wide and a separator of 8, a button, the separator and a
// button start at 0, 23 and 31. Controls that are not tool buttons keep their own size.
void TToolBar::Realign()
{
    int x = indent_;
    const int top = 2;
    for (TControl* c : InsertionOrder()) {
        if (!c->Visible() || !c->Widget())
            continue;
        int w = c->Width();
        int h = c->Height();
        if (auto* b = dynamic_cast<TToolButton*>(c)) {
            w = b->IsSeparator() ? b->SeparatorWidth() : buttonWidth_;
            h = buttonHeight_;
        }
        c->Widget()->setGeometry(x, top, w, h);
        x += w;
    }
}

// ---- TToolButton ----------------------------------------------------------------------------

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner)
{
    auto* b = new QToolButton;
    // A click leaves the focus on the control that has it.
    b->setFocusPolicy(Qt::NoFocus);
    InitWidget(b);
    SetBounds(0, 0, 23, 22);
    QObject::connect(b, &QToolButton::clicked, [this] { Click(); });
}

QToolButton* TToolButton::button() const
{
    return static_cast<QToolButton*>(Widget());
}

// Images, flatness and captions come from the bar, so a new parent means a new look.
void TToolButton::SetParent(TWinControl* parent)
{
    TGraphicControl::SetParent(parent);
    UpdateLook();
}

// The caption is kept here because the widget's own text is empty while the bar hides captions.
void TToolButton::SetText(const QString& text)
{
    caption_ = text;
    UpdateLook();
}

void TToolButton::SetStyle(TToolButtonStyle style)
{
    style_ = style;
    UpdateLook();
    // A separator has a width of its own and other buttons the bar's, so the neighbours may have
    // to move.
    if (Parent())
        Parent()->Realign();
}

// Realign gives a separator this width and ignores that of other buttons. The style must be set
// first: a width given while the button is not yet a separator is not kept as one.
void TToolButton::SetBounds(int left, int top, int width, int height)
{
    if (IsSeparator())
        separatorWidth_ = width;
    TGraphicControl::SetBounds(left, top, width, height);
}

void TToolButton::SetImageIndex(int index)
{
    imageIndex_ = index;
    UpdateLook();
}

bool TToolButton::Down() const
{
    return button()->isChecked();
}

void TToolButton::SetDown(bool down)
{
    button()->setCheckable(true);
    button()->setChecked(down);
}

// Sets the look afresh from the stored caption, image index and style and from the bar, so any
// setter can call it in any order. Without a bar the button is flat and shows its caption.
void TToolButton::UpdateLook()
{
    QToolButton* b = button();
    auto* bar = dynamic_cast<TToolBar*>(Parent());
    if (IsSeparator()) {
        b->setText(QString());
        b->setIcon(QIcon());
        b->setEnabled(false);
        b->setAutoRaise(true);
        return;
    }
    b->setCheckable(style_ == tbsCheck);
    b->setAutoRaise(bar ? bar->Flat() : true);
    // The bar's image comes first, then a stock icon found by the caption; if neither exists, the
    // button shows text alone.
    QIcon icon = bar && bar->Images() ? bar->Images()->Icon(imageIndex_) : QIcon();
    if (icon.isNull())
        icon = StandardIconFor(caption_);
    const bool captions = !bar || bar->ShowCaptions();
    b->setText(captions ? caption_ : QString());
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    if (icon.isNull())
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else if (!captions || caption_.isEmpty())
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Only the part of the hint before the bar character goes in the tooltip: "Salvar|Grava o
    // registro" shows "Salvar".
    b->setToolTip(Hint().section(QLatin1Char('|'), 0, 0));
}

// ---- TTabSheet, TPageControl ----------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    InitWidget(new QWidget);
    // A page counts as hidden until pageChanged finds it active.
    SetVisibleFlag(false);
}

TTabSheet::~TTabSheet()
{
    // Leave the page list before the widget goes: its removal makes the tab widget change pages.
    if (pageControl_)
        pageControl_->removePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pageControl)
{
    SetParent(pageControl);
}

// The old control is left before the parent changes, because removePage finds the page through
// pageControl_. A parent that is not a page control leaves the page outside any list, with a
// PageIndex of -1.
void TTabSheet::SetParent(TWinControl* parent)
{
    if (pageControl_)
        pageControl_->removePage(this);
    TWinControl::SetParent(parent);
    pageControl_ = dynamic_cast<TPageControl*>(parent);
    if (pageControl_)
        pageControl_->insertPage(this);
}

void TTabSheet::SetText(const QString& text)
{
    caption_ = text;
    if (pageControl_)
        pageControl_->setTabCaption(PageIndex(), text);
}

void TTabSheet::SetTabVisible(bool visible)
{
    tabVisible_ = visible;
    // Qt's tab bar forgets a pending layout when told a tab's visibility it already has: a tab
    // shown while the window was closed would then open with no room in the bar.
    if (pageControl_ && pageControl_->tabs()->isTabVisible(PageIndex()) != visible)
        pageControl_->tabs()->setTabVisible(PageIndex(), visible);
}

// Counts pages with hidden tabs as well, which makes it the index Qt's tab widget uses; TabIndex
// leaves them out.
int TTabSheet::PageIndex() const
{
    if (!pageControl_)
        return -1;
    const auto& pages = pageControl_->pages_;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// Moves the page in the list and in Qt's bar alike. With A, B, C, moving A to 5 is cut to 2: the
// list becomes B, C, A and the bar moves tab 0 to 2.
void TTabSheet::SetPageIndex(int index)
{
    if (!pageControl_)
        return;
    auto& pages = pageControl_->pages_;
    // Read before the erase, while the page can still be found in the list.
    const int from = PageIndex();
    index = std::clamp(index, 0, int(pages.size()) - 1);
    pages.erase(pages.begin() + from);
    pages.insert(pages.begin() + index, this);
    pageControl_->tabs()->tabBar()->moveTab(from, index);
}

// The position among visible tabs only. With A, a hidden B and C, C has TabIndex 1 but PageIndex
// 2, and B has -1.
int TTabSheet::TabIndex() const
{
    if (!pageControl_ || !tabVisible_)
        return -1;
    int n = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this)
            return n;
        if (p->tabVisible_)
            ++n;
    }
    return -1;
}

namespace {

// Tabs whose captions keep their marked letter underlined while the key is the window's to answer
// (TForm::ClickAccelerator): Qt's tab bar would take Alt with the letter for itself. Each tab's
// caption is its data; Qt is given it without the mark.
class TabBar : public QTabBar {
protected:
    void initStyleOption(QStyleOptionTab* option, int index) const override
    {
        QTabBar::initStyleOption(option, index);
        option->text = tabData(index).toString();
    }
};

class TabWidget : public QTabWidget {
public:
    // QTabWidget lets only a subclass replace its bar, and that has to happen before the first tab
    // is added.
    TabWidget() { setTabBar(new TabBar); }
};

} // namespace

// Text and data must change together: for "&Dados" Qt gets "Dados" as the text, and the bar draws
// from "&Dados" in the data.
void TPageControl::setTabCaption(int index, const QString& caption)
{
    tabs()->setTabText(index, WithoutAccelerator(caption));
    tabs()->tabBar()->setTabData(index, caption);
}

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner)
{
    auto* t = new TabWidget;
    t->setFocusPolicy(Qt::TabFocus);
    t->setDocumentMode(false);
    // A tab shows its whole caption, as on the desktop: tabs that do not fit scroll instead.
    t->setElideMode(Qt::ElideNone);
    t->setUsesScrollButtons(true);
    InitWidget(t);
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
    // Qt reports the click before it changes the tab, so OnChanging is asked while the old page is
    // still current. Its answer cannot stop Qt: a refusal only notes the tab to go back to, and
    // the change handler below returns there.
    QObject::connect(t->tabBar(), &QTabBar::tabBarClicked, [this](int index) {
        // The index is -1 for a click beside the tabs; a click on the current tab changes nothing.
        if (index < 0 || index == tabs()->currentIndex())
            return;
        bool allow = true;
        userChange_ = true;
        if (OnChanging)
            Fire([this, &allow] { OnChanging(this, allow); });
        if (!allow)
            revertTo_ = tabs()->currentIndex();
    });
    QObject::connect(t, &QTabWidget::currentChanged, [this](int) {
        // Undoes a refused change. The page events are skipped because shown_ still names the old
        // page, which never stopped being the active one for the program.
        if (revertTo_ >= 0) {
            const int back = revertTo_;
            revertTo_ = -1;
            userChange_ = false;
            // Keeps this handler from being called again. Only the tab widget's signals are
            // blocked, so its bar still makes it switch the page.
            const QSignalBlocker block(tabs());
            tabs()->setCurrentIndex(back);
            return;
        }
        // Runs first, so OnHide and OnShow come before OnChange.
        pageChanged();
        if (userChange_) {
            // Cleared before the event, so a page change made by the OnChange handler is not taken
            // for the user's.
            userChange_ = false;
            Fire([this] { if (OnChange) OnChange(this); });
        }
    });
}

// The pages forget the control first; otherwise a page destroyed later would call removePage on
// one that no longer exists.
TPageControl::~TPageControl()
{
    for (TTabSheet* p : pages_)
        p->pageControl_ = nullptr;
    pages_.clear();
    shown_ = nullptr;
}

QTabWidget* TPageControl::tabs() const
{
    return static_cast<QTabWidget*>(Widget());
}

QWidget* TPageControl::ClientWidget() const
{
    return Widget();
}

// The signals stay blocked until list, tab and caption agree. Qt makes the first tab current by
// itself, and the pageChanged at the end then shows that page and fires its OnShow.
void TPageControl::insertPage(TTabSheet* page)
{
    pages_.push_back(page);
    const QSignalBlocker block(tabs());
    tabs()->addTab(page->Widget(), QString());
    setTabCaption(int(pages_.size()) - 1, page->caption_);
    if (!page->tabVisible_)   // told what it is, Qt's bar would forget the layout the new tab needs
        tabs()->setTabVisible(int(pages_.size()) - 1, false);
    pageChanged();
}

void TPageControl::removePage(TTabSheet* page)
{
    // Must be read while the page still knows its control and stands in the list.
    const int i = page->PageIndex();
    if (i < 0)
        return;
    pages_.erase(pages_.begin() + i);
    const QSignalBlocker block(tabs());
    tabs()->removeTab(i);
    page->pageControl_ = nullptr;
    // Cleared before pageChanged, so the page that leaves gets no OnHide; the one that takes its
    // place gets OnShow.
    if (shown_ == page)
        shown_ = nullptr;
    if (!Destroying())
        pageChanged();
}

// Brings the pages into line with Qt's current tab. It may be called after any change, since the
// events fire only if the active page differs from shown_.
void TPageControl::pageChanged()
{
    TTabSheet* now = ActivePage();
    for (TTabSheet* p : pages_)
        p->SetVisibleFlag(p == now);
    if (now == shown_)
        return;
    TTabSheet* old = shown_;
    // Set before the events, so that a handler which changes pages itself starts from the right
    // page and does not fire the same events again.
    shown_ = now;
    if (old && old->OnHide)
        old->Fire([old] { old->OnHide(old); });
    if (now && now->OnShow)
        now->Fire([now] { now->OnShow(now); });
}

TTabSheet* TPageControl::ActivePage() const
{
    const int i = tabs()->currentIndex();
    // Qt's index is -1 without tabs, and while a page is being removed it can lie past the end of
    // the shorter list.
    return i >= 0 && i < PageCount() ? pages_[std::size_t(i)] : nullptr;
}

// Null or a page without a control becomes -1, which Qt ignores: the active page stays.
void TPageControl::SetActivePage(TTabSheet* page)
{
    SetActivePageIndex(page ? page->PageIndex() : -1);
}

int TPageControl::ActivePageIndex() const
{
    return tabs()->currentIndex();
}

// A change by the program: with the signal blocked neither OnChanging nor OnChange runs, but
// pageChanged still fires OnHide and OnShow.
void TPageControl::SetActivePageIndex(int index)
{
    {
        const QSignalBlocker block(tabs());
        tabs()->setCurrentIndex(index);
    }
    pageChanged();
}

// Steps round the pages and skips hidden tabs. With three pages, forward from 2 gives (2 + 1) % 3
// = 0 and back from 0 gives (0 - 1 + 3) % 3 = 2. At most n steps are taken, so it ends when no tab
// is visible, and an empty control never reaches the division.
void TPageControl::SelectNextPage(bool forward)
{
    const int n = PageCount();
    int i = ActivePageIndex();
    for (int step = 0; step < n; ++step) {
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        if (pages_[std::size_t(i)]->TabVisible()) {
            ClickTab(pages_[std::size_t(i)]);
            return;
        }
    }
}

// Repeats the two steps of a mouse click, the click signal and then the change, so OnChanging can
// refuse and OnChange follows as it does for the user.
void TPageControl::ClickTab(TTabSheet* page)
{
    const int index = page->PageIndex();
    if (index < 0 || !page->TabVisible())
        return;
    emit tabs()->tabBar()->tabBarClicked(index);
    tabs()->setCurrentIndex(index);
    // Qt signals no change if the tab was already current; marks left standing would then be
    // applied to a later change.
    userChange_ = false;
    revertTo_ = -1;
}

// ---- TStatusBar -----------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner)
{
    auto* w = new PaintedWidget;
    w->paint = [this](QPainter& p) { Paint(p); };
    InitWidget(w);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

// The repaint is only scheduled here, so an alignment set at once on the returned panel is still
// drawn.
TStatusPanel& TStatusBar::AddPanel(const QString& text, int width)
{
    panels_.push_back({text, width, taLeftJustify});
    Widget()->update();
    return panels_.back();
}

// An index out of range throws from at(), a negative one too, as it turns into a huge unsigned
// number.
void TStatusBar::SetPanelText(int index, const QString& text)
{
    panels_.at(std::size_t(index)).Text = text;
    Widget()->update();
}

void TStatusBar::SetSimplePanel(bool simple) { simplePanel_ = simple; Widget()->update(); }
void TStatusBar::SetSimpleText(const QString& text) { simpleText_ = text; Widget()->update(); }

void TStatusBar::Paint(QPainter& p)
{
    const QRect all = Widget()->rect();
    p.setPen(Widget()->palette().color(QPalette::WindowText));
    p.setFont(Widget()->font());
    auto cell = [&](QRect r, const QString& text, TAlignment a) {
        DrawEdge(p, r.adjusted(0, 1, -1, -1), false);
        // The pen is set again after DrawEdge, which may leave its own colour in the painter.
        p.setPen(Widget()->palette().color(QPalette::WindowText));
        const int flags = (a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft)
                          | Qt::AlignVCenter;
        p.drawText(r.adjusted(3, 0, -3, 0), flags, text);
    };
    if (simplePanel_ || panels_.empty()) {
        cell(all, simpleText_, taLeftJustify);
        return;
    }
    int x = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        // The last panel takes the rest of the bar whatever its own width: in a bar of 300 with
        // panels of 100, 80 and 50, it starts at 180 and gets 120.
        const int w = last ? all.width() - x : panels_[i].Width;
        cell(QRect(x, 0, w - 2, all.height()), panels_[i].Text, panels_[i].Alignment);
        x += w;
    }
}

// ---- TProgressBar ---------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner)
{
    auto* b = new QProgressBar;
    b->setTextVisible(false);
    b->setRange(0, 100);
    b->setValue(0);
    InitWidget(b);
    SetBounds(0, 0, 150, 17);
}

QProgressBar* TProgressBar::bar() const { return static_cast<QProgressBar*>(Widget()); }
int TProgressBar::Min() const { return bar()->minimum(); }
void TProgressBar::SetMin(int v) { bar()->setMinimum(v); }
int TProgressBar::Max() const { return bar()->maximum(); }
void TProgressBar::SetMax(int v) { bar()->setMaximum(v); }
int TProgressBar::Position() const { return bar()->value(); }
// QProgressBar ignores a value outside its range, so without the clamp 120 of 100 would leave the
// bar where it was instead of full.
void TProgressBar::SetPosition(int v) { bar()->setValue(std::clamp(v, Min(), Max())); }

// ---- TCustomRichEdit ------------------------------------------------------------------------

TCustomRichEdit::TCustomRichEdit(TComponent* owner) : TCustomMemo(owner, new QTextEdit)
{
    // Holds for what the user pastes; the colours set in setWidgetText go through a cursor and are
    // not affected.
    textEdit()->setAcceptRichText(false);
    QObject::connect(textEdit(), &QTextEdit::textChanged, [this] { widgetTextChanged(); });
}

QTextEdit* TCustomRichEdit::textEdit() const
{
    return static_cast<QTextEdit*>(Widget());
}

QString TCustomRichEdit::widgetText() const
{
    return textEdit()->toPlainText();
}

QString TCustomRichEdit::PlainText() const
{
    return textEdit()->toPlainText();
}

QString TCustomRichEdit::Html() const
{
    return textEdit()->toHtml();
}

void TCustomRichEdit::CopyFrom(const TCustomRichEdit& source)
{
    // What is shown first, so that the change the copy announces reads as nothing new to write.
    shown_ = source.shown_;
    // The copy drops an empty last line, and the lines read back from it hold none: what is shown
    // is what they hold, so the lines added next are appended in their own colours instead of
    // the whole log being redrawn in the default one.
    if (!shown_.isEmpty() && shown_.last().isEmpty())
        shown_.removeLast();
    textEdit()->clear();
    QTextCursor cursor(textEdit()->document());
    // The fragment carries the formats along, so the copy keeps the colours that plain text would
    // lose.
    cursor.insertFragment(QTextDocumentFragment(source.textEdit()->document()));
}

// Compares the new text with the lines shown. If these are unchanged at its start and more follow,
// only the rest is added, in selAttributes_; anything else, even the same text again, is redrawn
// whole in defAttributes_. With a, b shown, a, b, c adds only c.
void TCustomRichEdit::setWidgetText(const QString& text)
{
    // Splitting an empty text would give one empty line; it has to count as none, so that the next
    // text is taken as added from its first line.
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    QTextEdit* edit = textEdit();
    // A size of 0 or an empty name leaves that property to the widget's own font.
    auto format = [](const TTextAttributes& a) {
        QTextCharFormat f;
        f.setForeground(ColorToQColor(a.Color == clWindowText ? clBlack : a.Color));
        f.setFontWeight(a.Style & fsBold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(a.Style & fsItalic);
        f.setFontUnderline(a.Style & fsUnderline);
        if (a.Size > 0)
            f.setFontPointSize(a.Size);
        if (!a.Name.isEmpty())
            f.setFontFamilies({a.Name});
        return f;
    };
    // The size test comes first because std::equal reads as many entries from `lines` as shown_
    // has.
    const bool appended = lines.size() > shown_.size()
                          && std::equal(shown_.begin(), shown_.end(), lines.begin());
    QTextCursor cursor(edit->document());
    if (appended) {
        // Lines added at the end take the attributes set for them (a coloured log).
        cursor.movePosition(QTextCursor::End);
        for (qsizetype i = shown_.size(); i < lines.size(); ++i) {
            // The first line uses the block an empty document already has; a new one would leave a
            // blank line on top.
            if (i > 0)
                cursor.insertBlock();
            cursor.insertText(lines[i], format(selAttributes_));
        }
        // An added line moves the caret after it, so a log shows its newest line.
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    } else {
        edit->clear();
        cursor = QTextCursor(edit->document());
        cursor.insertText(text, format(defAttributes_));
    }
    // Replaced only at the end, as the comparison and the append loop above need the old lines.
    shown_ = lines;
}

} // namespace ui
