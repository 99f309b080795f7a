#pragma once
// Oracle date format models (TO_CHAR and TO_DATE masks such as 'DD/MM/RRRR HH24:MI:SS') and the
// calendar rules of TRUNC and ROUND on dates. Names of months and days are Portuguese, as a
// Brazilian session's NLS_DATE_LANGUAGE gives them; weeks start on Sunday (NLS_TERRITORY BRAZIL).
#include <QDate>
#include <QString>
#include <QTime>
#include <memory>
#include <vector>

namespace server::functions {

enum class DateField {
    Literal, Year4, Year3, Year2, Year1, RoundYear4, RoundYear2, Month, MonthAbbrev, MonthName,
    Day, DayOfYear, DayOfWeek, DayAbbrev, DayName, Hour12, Hour24, Minute, Second, SecondOfDay,
    Meridian, MeridianDots, Quarter, WeekOfYear, WeekOfMonth, IsoWeek, Julian
};

enum class TextCase { Upper, Capital, Lower };   // as the element is written: MON, Mon, mon

struct DateElement {
    DateField field = DateField::Literal;
    QString literal;            // the text of a literal
    bool quoted = false;        // "text" in the mask, matched as written when reading
    bool fill = false;          // FM in force: no padding
    TextCase textCase = TextCase::Upper;
};

struct DateMask {
    std::vector<DateElement> elements;
};

// A day number split into its calendar date and time of day, and back.
struct Moment {
    QDate date;
    QTime time;
};
Moment momentOf(double day);
double dayNumber(const QDate& date, const QTime& time = QTime(0, 0));

// Parsed once per text and cached; ORA-01821 for an unknown element.
std::shared_ptr<const DateMask> dateMask(const QString& mask);

QString formatDate(double day, const DateMask& mask);
// Oracle's lenient reading: any punctuation matches any punctuation, missing trailing elements
// keep their defaults (current year and month, day 1, midnight). Raises the ORA errors of TO_DATE.
double parseDate(const QString& text, const DateMask& mask);

// TRUNC(date, fmt) and ROUND(date, fmt); an empty format means the day. ORA-01821 for others.
double truncDate(double day, const QString& format);
double roundDate(double day, const QString& format);

} // namespace server::functions
