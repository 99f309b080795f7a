#pragma once
// A list of text lines as the system uses it: SQL held as lines, name=value parameter lists,
// comma texts of the filter dialog.
#include <QStringList>
#include <functional>

namespace core {

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;
    TStringList(const QStringList& lines) : lines_(lines) {}   // NOLINT: converts like the platform's Assign
    TStringList(const TStringList& other) : lines_(other.lines()) {}
    TStringList& operator=(const TStringList& other);

    int Count() const { return int(lines().size()); }
    const QString& Strings(int index) const;
    const QString& operator[](int index) const { return Strings(index); }
    void SetStrings(int index, const QString& value);

    int Add(const QString& line);
    void Insert(int index, const QString& line);
    void Delete(int index);
    void Clear();
    void Assign(const QStringList& lines);
    void AddStrings(const QStringList& lines);

    // Lines joined by line breaks, each line followed by one (as the platform writes it);
    // setting splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString& text);

    // Items separated by commas; an item holding a blank, comma or quote is double-quoted.
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QString DelimitedText(QChar delimiter = QLatin1Char(','), QChar quote = QLatin1Char('"')) const;
    void SetDelimitedText(const QString& text, QChar delimiter = QLatin1Char(','),
                          QChar quote = QLatin1Char('"'));

    // name=value lines; names are matched without regard to case.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;          // empty when there is no such name
    void SetValue(const QString& name, const QString& value);  // empty value removes the line

    int IndexOf(const QString& line) const;             // without regard to case; -1 when absent
    int IndexOfName(const QString& name) const;

    // A sorted list keeps its lines in order (case-insensitive) and Add inserts in place.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }

    std::function<void(TStringList&)> OnChange;

    const QStringList& toQStringList() const { return lines(); }
    operator QStringList() const { return lines(); }    // NOLINT: as convenient as the platform's

private:
    void changed();
    int findSorted(const QString& line, bool& found) const;
    // A text set whole is split into lines only when a line is asked for: a statement's text is
    // mostly set, rewritten and read back whole.
    const QStringList& lines() const
    {
        if (!linesKnown_)
            splitText();
        return lines_;
    }
    QStringList& changingLines()
    {
        lines();
        return lines_;
    }
    void splitText() const;

    mutable QStringList lines_;         // while linesKnown_
    mutable bool linesKnown_ = true;
    mutable QString text_;              // Text(), while textKnown_
    mutable bool textKnown_ = false;
    bool sorted_ = false;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
    int updating_ = 0;
    friend class TStringListUpdate;
};

// Holds change notifications back while a list is rebuilt; one notification at the end.
class TStringListUpdate {
public:
    explicit TStringListUpdate(TStringList& list) : list_(list) { ++list_.updating_; }
    ~TStringListUpdate();
    TStringListUpdate(const TStringListUpdate&) = delete;
    TStringListUpdate& operator=(const TStringListUpdate&) = delete;
private:
    TStringList& list_;
};

} // namespace core
