/*
 * Keeps a list of text lines in two forms, the split lines and the joined text, each with a flag
 * saying whether it is current. Reading goes through lines(), which splits a pending text on
 * demand; Text() joins the lines and keeps the result. Edits change the lines and then call
 * changed(), which drops the joined text and notifies OnChange unless a TStringListUpdate is
 * holding notifications back. At least one form must be current at any time, or the content is
 * lost.
 */
#include "core/TStringList.h"
#include "core/Exceptions.h"

namespace core {

// Takes over the other list's lines but keeps this list's own sort setting, duplicate rule and
// OnChange, so a sorted target sorts what it receives.
TStringList& TStringList::operator=(const TStringList& other)
{
    if (this != &other) {
        lines_ = other.lines();
        linesKnown_ = true;
        if (sorted_)
            lines_.sort(Qt::CaseInsensitive);
        changed();
    }
    return *this;
}

TStringListUpdate::~TStringListUpdate()
{
    // Updates may nest: the counter lets just the outermost one notify, and it does so even if no
    // line was changed meanwhile.
    if (--list_.updating_ == 0)
        list_.changed();
}

void TStringList::changed()
{
    // After SetText inside an update the content may exist as text_ alone, so dropping the text
    // before splitting it would empty the list.
    lines();   // the text is let go: the lines must hold it first
    textKnown_ = false;
    if (updating_ == 0 && OnChange)
        OnChange(*this);
}

// Raises on an index outside 0..Count()-1. The reference points into the list's own storage, so
// don't hold it across a change.
const QString& TStringList::Strings(int index) const
{
    const QStringList& l = lines();
    if (index < 0 || index >= l.size())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return l.at(index);
}

void TStringList::SetStrings(int index, const QString& value)
{
    // Called for its bounds check alone, so that a bad index raises before anything is altered.
    Strings(index);
    changingLines()[index] = value;
    changed();
}

// Binary search, which relies on the lines being in case-insensitive order. Returns the first
// position whose line is not less than the given one: for "B" in "a", "c" that is 1 with found
// false, the place to insert it.
int TStringList::findSorted(const QString& line, bool& found) const
{
    const QStringList& l = lines();
    const auto it = std::lower_bound(l.begin(), l.end(), line, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    found = it != l.end() && it->compare(line, Qt::CaseInsensitive) == 0;
    return int(it - l.begin());
}

// Duplicates are looked for in a sorted list only; an unsorted one appends. With dupIgnore the
// index of the line already there is returned, and nothing changes or is notified; dupAccept
// inserts ahead of its equals.
int TStringList::Add(const QString& line)
{
    int index = Count();
    if (sorted_) {
        bool found = false;
        index = findSorted(line, found);
        if (found && duplicates_ == TDuplicates::dupIgnore)
            return index;
        if (found && duplicates_ == TDuplicates::dupError)
            throw Exception(QStringLiteral("String list does not allow duplicates"));
    }
    changingLines().insert(index, line);
    changed();
    return index;
}

void TStringList::Insert(int index, const QString& line)
{
    // A position chosen by the caller could break the order findSorted depends on.
    if (sorted_)
        throw Exception(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index > Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    changingLines().insert(index, line);
    changed();
}

void TStringList::Delete(int index)
{
    Strings(index);
    changingLines().removeAt(index);
    changed();
}

void TStringList::Clear()
{
    // Clearing an empty list sends no notification.
    if (Count() == 0)
        return;
    lines_.clear();
    linesKnown_ = true;
    changed();
}

void TStringList::Assign(const QStringList& lines)
{
    lines_ = lines;
    linesKnown_ = true;
    if (sorted_)
        lines_.sort(Qt::CaseInsensitive);
    changed();
}

void TStringList::AddStrings(const QStringList& lines)
{
    // Add would notify for every line; the update turns that into one notification when it goes
    // out of scope.
    TStringListUpdate update(*this);
    for (const QString& l : lines)
        Add(l);
}

// The joined text is cached until the next change. "a" and "b" give "a\nb\n", an empty list gives
// an empty text.
QString TStringList::Text() const
{
    if (textKnown_)
        return text_;
    QString out;
    for (const QString& l : lines()) {
        out += l;
        out += QLatin1Char('\n');
    }
    text_ = out;
    textKnown_ = true;
    return out;
}

void TStringList::SetText(const QString& text)
{
    // Sorting needs the lines at once, and a carriage return would break the form splitText
    // expects, so both cases split here.
    if (sorted_ || text.contains(QLatin1Char('\r'))) {
        QStringList lines;
        int start = 0;
        const int n = int(text.size());
        for (int i = 0; i < n; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                lines.append(text.mid(start, i - start));
                // CR followed by LF counts as one break; without this step "a\r\nb" would gain an
                // empty line in the middle.
                if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                start = i + 1;
            }
        }
        // Text after the last break is a line of its own, but a closing break adds no empty line.
        if (start < n)
            lines.append(text.mid(start));
        lines_ = std::move(lines);
        linesKnown_ = true;
        if (sorted_)
            lines_.sort(Qt::CaseInsensitive);
        textKnown_ = false;
    } else {
        // Text whose lines all end in a plain line break is the list's text already; the lines are
        // split from it when one is asked for.
        text_ = text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
        textKnown_ = true;
        // From here lines_ means nothing until splitText fills it again.
        lines_.clear();
        linesKnown_ = false;
    }
    // Notifies directly instead of through changed(), which would split the text and throw it
    // away, undoing the deferral.
    if (updating_ == 0 && OnChange)
        OnChange(*this);
}

void TStringList::splitText() const
{
    // text_ holds no carriage return and ends in a line break unless it is empty.
    QStringList lines;
    const QStringView text(text_);
    qsizetype start = 0;
    // Every line ends at a break, so "a\n\nb\n" yields "a", "" and "b", with nothing after the
    // final break.
    for (qsizetype end; (end = text.indexOf(QLatin1Char('\n'), start)) >= 0; start = end + 1)
        lines.append(text.sliced(start, end - start).toString());
    lines_ = std::move(lines);
    linesKnown_ = true;
}

QString TStringList::DelimitedText(QChar delimiter, QChar quote) const
{
    QStringList items;
    const QStringList& all = lines();
    for (const QString& l : all) {
        // A single empty line is written as a pair of quotes, since otherwise it would look the
        // same as an empty list.
        bool needsQuote = l.isEmpty() && all.size() == 1;
        for (QChar c : l)
            if (c == delimiter || c == quote || c.isSpace() || c.unicode() < 32)
                needsQuote = true;
        if (needsQuote) {
            QString q = l;
            // Quotes inside the item are doubled, which SetDelimitedText turns back into one.
            q.replace(quote, QString(2, quote));
            items.append(quote + q + quote);
        } else {
            items.append(l);
        }
    }
    return items.join(delimiter);
}

void TStringList::SetDelimitedText(const QString& text, QChar delimiter, QChar quote)
{
    // The platform's rule: items are split at the delimiter and, for the comma text, at blanks;
    // a quoted item keeps its delimiters and blanks, a doubled quote inside it is one quote.
    QStringList items;
    const int n = int(text.size());
    int i = 0;
    // Blanks here are all characters up to code 32, so tabs and line breaks are skipped too.
    auto skipBlanks = [&] { while (i < n && text.at(i).unicode() <= 32) ++i; };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text.at(i) == quote) {
            ++i;
            // Reads up to the closing quote; if there is none, the item runs to the end of the
            // text.
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            // With a comma as delimiter "a b" becomes two items; with a semicolon it stays one.
            while (i < n && text.at(i) != delimiter && !(delimiter == QLatin1Char(',') && text.at(i).unicode() <= 32))
                item += text.at(i++);
        }
        items.append(item);
        skipBlanks();
        if (i < n && text.at(i) == delimiter) {
            ++i;
            skipBlanks();
            // A delimiter at the very end announces one more, empty item: "a," gives "a" and "".
            if (i >= n)
                items.append(QString());
        }
    }
    Assign(items);
}

QString TStringList::CommaText() const { return DelimitedText(); }
void TStringList::SetCommaText(const QString& text) { SetDelimitedText(text); }

QString TStringList::Names(int index) const
{
    const QString& l = Strings(index);
    const int eq = int(l.indexOf(QLatin1Char('=')));
    return eq < 0 ? QString() : l.left(eq);
}

// Splits at the first equals sign, so "a=b=c" has the value "b=c"; a line without one gives an
// empty value.
QString TStringList::ValueFromIndex(int index) const
{
    const QString& l = Strings(index);
    const int eq = int(l.indexOf(QLatin1Char('=')));
    return eq < 0 ? QString() : l.mid(eq + 1);
}

int TStringList::IndexOfName(const QString& name) const
{
    const QStringList& all = lines();
    for (int i = 0; i < all.size(); ++i) {
        const QString& l = all.at(i);
        const int eq = int(l.indexOf(QLatin1Char('=')));
        // Lines without an equals sign are passed over, and the first match wins.
        if (eq >= 0 && QStringView(l).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValue(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(name + QLatin1Char('=') + value);
    } else {
        // The whole line is rewritten, so the name takes the caller's spelling.
        SetStrings(i, name + QLatin1Char('=') + value);
    }
}

int TStringList::IndexOf(const QString& line) const
{
    const QStringList& all = lines();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).compare(line, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Turning sorting on reorders the lines and notifies; turning it off leaves them in their present
// order, silently.
void TStringList::SetSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    sorted_ = sorted;
    if (sorted_) {
        changingLines().sort(Qt::CaseInsensitive);
        changed();
    }
}

} // namespace core
