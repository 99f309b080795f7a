/*
 * Converts between text and dates held as day numbers, doubles that count days from 30 December
 * 1899 with the time of day as the fraction. dateMask turns a mask into a list of elements through
 * a cache; formatDate walks that list to build text, and parseDate walks it while a Reader moves
 * through the input. truncDate and roundDate take a single unit name instead of a mask. Both
 * directions rest on momentOf and dayNumber, which split a day number into date and time and join
 * them again. Masks or input that do not fit are refused by raising Oracle's error numbers.
 */
#include "server/functions/DateFormat.h"
#include "server/functions/FunctionCall.h"

#include "core/TDateTime.h"

#include <cmath>

namespace server::functions {

namespace {

// Day numbers are converted here without QDateTime, whose local time zone could shift a time that
// falls in a daylight-saving gap. Negative days keep the time as a positive fraction, as TDateTime.
const QDate kEpoch(1899, 12, 30);
// A double, so that dividing whole milliseconds by it in dayNumber keeps the fraction instead of
// giving an integer zero.
constexpr double kMsecPerDay = 86400000.0;

// Kept in capitals because applyCase starts from upper-case text. The order matters both ways:
// formatDate indexes with month - 1, and parseDate takes the index found plus one as the month.
const char* const kMonthNames[12] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
                                     "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO",
                                     "DEZEMBRO"};
const char* const kMonthAbbrevs[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                       "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Sunday first, as Oracle's D counts them in Brazil.
const char* const kDayNames[7] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                                  "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
// Must keep the order of kDayNames, as both are indexed by sundayFirstDayOfWeek(d) - 1.
const char* const kDayAbbrevs[7] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};
// Oracle pads MONTH and DAY to the longest name of the language.
constexpr int kMonthNameWidth = 9;
// Counted in characters, not UTF-8 bytes: SEGUNDA-FEIRA has 13, so TERÇA-FEIRA with 11 gets two
// blanks.
constexpr int kDayNameWidth = 13;

// One spelling in a mask and the field it stands for. The text is compared as Latin-1, so it has
// to stay plain ASCII.
struct Token {
    const char* text;
    DateField field;
};
// Longest first, so that MONTH wins over MON and MM, HH24 over HH, DDD over DD over D.
const Token kTokens[] = {
    {"SSSSS", DateField::SecondOfDay}, {"MONTH", DateField::MonthName},
    {"YYYY", DateField::Year4},        {"RRRR", DateField::RoundYear4},
    {"HH24", DateField::Hour24},       {"HH12", DateField::Hour12},
    {"A.M.", DateField::MeridianDots}, {"P.M.", DateField::MeridianDots},
    {"YYY", DateField::Year3},         {"DDD", DateField::DayOfYear},
    {"MON", DateField::MonthAbbrev},   {"DAY", DateField::DayName},
    {"YY", DateField::Year2},          {"RR", DateField::RoundYear2},
    {"MM", DateField::Month},          {"DD", DateField::Day},
    {"DY", DateField::DayAbbrev},      {"HH", DateField::Hour12},
    {"MI", DateField::Minute},         {"SS", DateField::Second},
    {"AM", DateField::Meridian},       {"PM", DateField::Meridian},
    {"WW", DateField::WeekOfYear},     {"IW", DateField::IsoWeek},
    {"Y", DateField::Year1},           {"D", DateField::DayOfWeek},
    {"Q", DateField::Quarter},         {"W", DateField::WeekOfMonth},
    {"J", DateField::Julian},
};

// The first two characters decide: "month" gives Lower, "Month" Capital, "MONTH" Upper. A single
// capital such as "D" counts as Upper. The text must not be empty, since the first character is
// read unchecked.
TextCase caseOf(QStringView written)
{
    if (written[0].isLower())
        return TextCase::Lower;
    if (written.size() > 1 && written[1].isLower())
        return TextCase::Capital;
    return TextCase::Upper;
}

QString applyCase(const QString& upper, TextCase textCase)
{
    switch (textCase) {
    case TextCase::Upper: return upper;
    case TextCase::Lower: return upper.toLower();
    case TextCase::Capital: {
        QString out = upper.toLower();
        bool start = true;
        // A letter after any non-letter starts a new word, so SEGUNDA-FEIRA becomes Segunda-Feira.
        for (QChar& c : out) {
            if (start && c.isLetter())
                c = c.toUpper();
            start = !c.isLetter();
        }
        return out;
    }
    }
    return upper;
}

// Each pass of the loop consumes one quoted text, punctuation character, modifier or element and
// moves i past it. DD/MM/YYYY gives Day, "/", Month, "/", Year4. A mask that cannot be read to its
// end raises 1821, so no partial list is returned.
std::shared_ptr<const DateMask> parseDateMask(const QString& mask)
{
    auto parsed = std::make_shared<DateMask>();
    auto& elements = parsed->elements;
    bool fill = false;
    const int n = int(mask.size());
    int i = 0;
    while (i < n) {
        const QChar c = mask[i];
        // Quoted text is marked as such because parseDate demands it in the input, while plain
        // punctuation there matches loosely.
        if (c == u'"') {
            const int end = int(mask.indexOf(u'"', i + 1));
            if (end < 0)
                raise(1821, QStringLiteral("date format not recognized"));
            DateElement e;
            e.literal = mask.mid(i + 1, end - i - 1);
            e.quoted = true;
            elements.push_back(e);
            i = end + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            // Neighbouring punctuation joins into one literal, so ", " is a single element. Quoted
            // text is never extended, or the added characters would have to appear in the input
            // too. New literals leave the field at its default, which has to be Literal for this
            // test to work.
            if (!elements.empty() && elements.back().field == DateField::Literal
                && !elements.back().quoted) {
                elements.back().literal += c;
            } else {
                DateElement e;
                e.literal = c;
                elements.push_back(e);
            }
            ++i;
            continue;
        }
        const QStringView rest = QStringView(mask).mid(i);
        // FM is a switch, not an element: it affects what follows until the next FM. With fill set
        // the padding is dropped, so on 5 March FMDD/MM gives 5/3 and FMDD/FMMM gives 5/03.
        if (rest.startsWith(u"FM", Qt::CaseInsensitive)) {
            fill = !fill;
            i += 2;
            continue;
        }
        if (rest.startsWith(u"FX", Qt::CaseInsensitive)) {   // exact matching: we stay lenient
            i += 2;
            continue;
        }
        bool found = false;
        for (const Token& t : kTokens) {
            const int len = int(qstrlen(t.text));
            if (rest.startsWith(QLatin1String(t.text, len), Qt::CaseInsensitive)) {
                DateElement e;
                e.field = t.field;
                e.fill = fill;
                // The case comes from the mask as written, not from the table's spelling; this is
                // how Month and MONTH come to print differently.
                e.textCase = caseOf(rest.left(len));
                elements.push_back(e);
                i += len;
                found = true;
                break;
            }
        }
        // Digits end up here as well, since they are not punctuation and no element starts with
        // one. toChar relies on this 1821 to report a mask containing 0 or 9 as a bad number
        // model.
        if (!found)
            raise(1821, QStringLiteral("date format not recognized"));
    }
    return parsed;
}

MaskCache<DateMask>& dateMaskCache()
{
    // Created on the first call, so it does not depend on the order in which static objects of
    // different files are initialised.
    static MaskCache<DateMask> cache(&parseDateMask);
    return cache;
}

// A true fill means no padding: 5 with width 2 gives "5", otherwise "05". The width is a minimum,
// and longer numbers are not cut.
QString number(int value, int width, bool fill)
{
    return fill ? QString::number(value) : QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// A width of 0 means no padding, as for abbreviations and AM/PM. The UTF-8 bytes are decoded
// before padding, so that Ç counts as one character.
QString name(const char* upper, int width, const DateElement& e)
{
    QString text = applyCase(QString::fromUtf8(upper), e.textCase);
    if (!e.fill && width > 0)
        text = text.leftJustified(width, u' ');
    return text;
}

// Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 1, Monday into 2 and
// Saturday into 7.
int sundayFirstDayOfWeek(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

// The moment plus whole seconds, across midnight when it must.
double addSeconds(const QDate& d, const QTime& t, int seconds)
{
    // Milliseconds are dropped by the integer division. When roundDate passes 23:00 and 3600, the
    // total is 86400: one day is added and the time becomes 00:00. The seconds must not be
    // negative, as the remainder would then be too.
    const int total = t.msecsSinceStartOfDay() / 1000 + seconds;
    return dayNumber(d.addDays(total / 86400), QTime(0, 0).addSecs(total % 86400));
}

// The reading position in TO_DATE's input.
struct Reader {
    // A reference, so the string must outlive the Reader.
    const QString& text;
    int pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    void skipBlanks()
    {
        while (!atEnd() && text[pos].isSpace())
            ++pos;
    }
    // Moves past blanks even when the answer is false; the read that follows would skip them
    // anyway.
    bool atLetter()
    {
        skipBlanks();
        return !atEnd() && text[pos].isLetter();
    }
    // Stops after maxDigits even if more digits follow, which lets DDMMYY split 311224 into 31, 12
    // and 24. digitsRead tells the caller 24 from 0024, which have the same value. At least one
    // digit is required, and the limit must stay small enough for an int; the largest used here is
    // 7.
    int readNumber(int maxDigits, int* digitsRead = nullptr)
    {
        skipBlanks();
        int value = 0;
        int count = 0;
        while (!atEnd() && count < maxDigits && text[pos].isDigit()) {
            value = value * 10 + text[pos].digitValue();
            ++pos;
            ++count;
        }
        if (count == 0)
            raise(1858, QStringLiteral("a non-numeric character was found where a numeric was expected"));
        if (digitsRead)
            *digitsRead = count;
        return value;
    }
    // The index of the longest name that the input starts with, or -1.
    int readName(const char* const* names, int count)
    {
        skipBlanks();
        int best = -1;
        int bestLen = 0;
        const QStringView rest = QStringView(text).mid(pos);
        for (int k = 0; k < count; ++k) {
            const QString candidate = QString::fromUtf8(names[k]);
            if (candidate.size() > bestLen && rest.startsWith(candidate, Qt::CaseInsensitive)) {
                best = k;
                bestLen = int(candidate.size());
            }
        }
        // Without a match bestLen is 0 and the position stays put, so the caller can try a second
        // list at the same place.
        pos += bestLen;
        return best;
    }
};

// The current year's half of the century decides too. In 2024, 30 gives 2030 and 85 gives 1985; in
// 2060, 30 gives 2130 and 85 gives 2085.
int roundYear(int twoDigits, int currentYear)
{
    const int century = currentYear / 100 * 100;
    const bool currentLow = currentYear % 100 < 50;
    if (twoDigits < 50)
        return currentLow ? century + twoDigits : century + 100 + twoDigits;
    return currentLow ? century - 100 + twoDigits : century + twoDigits;
}

// The units truncDate and roundDate work in. The three week units differ only in the day a week
// starts on, which weekStart settles.
enum class Unit { Day, Month, Year, Quarter, Hour, Minute, SundayWeek, YearWeek, IsoWeek };

// The whole text must be one unit name, in any case and with blanks around it; YYYY-MM raises
// 1821. An empty format means the day. The names are separate from kTokens: RM, YEAR and SYYYY are
// accepted here but not in a mask.
Unit unitOf(const QString& format)
{
    const QString f = format.trimmed().toUpper();
    if (f.isEmpty() || f == u"DD" || f == u"DDD" || f == u"J")
        return Unit::Day;
    if (f == u"MM" || f == u"MON" || f == u"MONTH" || f == u"RM")
        return Unit::Month;
    if (f == u"YYYY" || f == u"YEAR" || f == u"YYY" || f == u"YY" || f == u"Y" || f == u"SYYYY"
        || f == u"SYEAR" || f == u"RRRR" || f == u"RR")
        return Unit::Year;
    if (f == u"Q")
        return Unit::Quarter;
    if (f == u"HH" || f == u"HH12" || f == u"HH24")
        return Unit::Hour;
    if (f == u"MI")
        return Unit::Minute;
    if (f == u"D" || f == u"DY" || f == u"DAY")
        return Unit::SundayWeek;
    if (f == u"WW")
        return Unit::YearWeek;
    if (f == u"IW")
        return Unit::IsoWeek;
    raise(1821, QStringLiteral("date format not recognized"));
}

// Counts the days to go back. A Wednesday (3 in Qt) goes back 3 days to Sunday or 2 to Monday; a
// Sunday (7) goes back 0 or 6. For WW, the 10th day of the year goes back 2, to the 8th. Any unit
// other than the first two is treated as WW, so callers must pass week units only.
QDate weekStart(const QDate& d, Unit unit)
{
    int back = 0;
    if (unit == Unit::SundayWeek)
        back = d.dayOfWeek() % 7;
    else if (unit == Unit::IsoWeek)
        back = d.dayOfWeek() - 1;
    else   // WW: weeks start on the weekday of 1 January
        back = (d.dayOfYear() - 1) % 7;
    return d.addDays(-back);
}

} // namespace

// The fraction moves away from zero on both sides: 31 December 1899 at 06:00 is 1.25, and 29
// December 1899 at 06:00 is -1.25. Simply adding it to a negative day would give -0.75, which
// momentOf reads as another date and time.
double dayNumber(const QDate& d, const QTime& t)
{
    const qint64 days = kEpoch.daysTo(d);
    const double frac = t.msecsSinceStartOfDay() / kMsecPerDay;
    return days >= 0 ? days + frac : days - frac;
}

Moment momentOf(double day)
{
    const double whole = std::trunc(day);
    // Rounded rather than cut, because most times have no exact binary fraction: 10:00 could
    // otherwise come back as 09:59:59.999.
    qint64 ms = std::llround(std::fabs(day - whole) * kMsecPerDay);
    qint64 days = static_cast<qint64>(whole);
    // Rounding can reach a full day, which QTime cannot hold. 1.9999999999 gives 86400000 ms and
    // becomes day 2 at 00:00.
    if (ms >= static_cast<qint64>(kMsecPerDay)) {
        ms -= static_cast<qint64>(kMsecPerDay);
        days += day >= 0 ? 1 : -1;
    }
    return {kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms))};
}

// The result shares ownership of the mask, so *dateMask(mask) may be passed straight into a call:
// the temporary pointer lives until that full expression ends. To use the mask for longer, keep
// the pointer, not a reference to what it points to.
std::shared_ptr<const DateMask> dateMask(const QString& mask) { return dateMaskCache().get(mask); }

QString formatDate(double day, const DateMask& mask)
{
    const Moment m = momentOf(day);
    const QDate d = m.date;
    const QTime t = m.time;
    QString out;
    for (const DateElement& e : mask.elements) {
        switch (e.field) {
        case DateField::Literal: out += e.literal; break;
        // RRRR and RR differ from YYYY and YY only when read by parseDate; written out they are
        // the same.
        case DateField::Year4:
        case DateField::RoundYear4: out += number(d.year(), 4, e.fill); break;
        case DateField::Year3: out += number(d.year() % 1000, 3, e.fill); break;
        case DateField::Year2:
        case DateField::RoundYear2: out += number(d.year() % 100, 2, e.fill); break;
        case DateField::Year1: out += number(d.year() % 10, 1, e.fill); break;
        case DateField::Month: out += number(d.month(), 2, e.fill); break;
        case DateField::MonthAbbrev: out += name(kMonthAbbrevs[d.month() - 1], 0, e); break;
        case DateField::MonthName: out += name(kMonthNames[d.month() - 1], kMonthNameWidth, e); break;
        case DateField::Day: out += number(d.day(), 2, e.fill); break;
        case DateField::DayOfYear: out += number(d.dayOfYear(), 3, e.fill); break;
        // D, Q and W have a single digit, so there is no padding for FM to remove.
        case DateField::DayOfWeek: out += QString::number(sundayFirstDayOfWeek(d)); break;
        case DateField::DayAbbrev: out += name(kDayAbbrevs[sundayFirstDayOfWeek(d) - 1], 0, e); break;
        case DateField::DayName:
            out += name(kDayNames[sundayFirstDayOfWeek(d) - 1], kDayNameWidth, e);
            break;
        // Hours 0 and 12 both print as 12, and 13 prints as 1.
        case DateField::Hour12: out += number(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, e.fill); break;
        case DateField::Hour24: out += number(t.hour(), 2, e.fill); break;
        case DateField::Minute: out += number(t.minute(), 2, e.fill); break;
        case DateField::Second: out += number(t.second(), 2, e.fill); break;
        case DateField::SecondOfDay: out += number(t.msecsSinceStartOfDay() / 1000, 5, e.fill); break;
        // The hour picks the mark, whichever of AM and PM the mask spells; the mask only sets the
        // case, so "am" prints "pm" at 14:00.
        case DateField::Meridian: out += name(t.hour() < 12 ? "AM" : "PM", 0, e); break;
        case DateField::MeridianDots: out += name(t.hour() < 12 ? "A.M." : "P.M.", 0, e); break;
        case DateField::Quarter: out += QString::number((d.month() - 1) / 3 + 1); break;
        // Weeks here are blocks of seven days from 1 January: day 7 is still in week 1 and day 8
        // opens week 2. W does the same from the first of the month, so the 31st falls in week 5.
        case DateField::WeekOfYear: out += number((d.dayOfYear() - 1) / 7 + 1, 2, e.fill); break;
        case DateField::WeekOfMonth: out += QString::number((d.day() - 1) / 7 + 1); break;
        // Qt's week number follows ISO 8601, whose weeks can belong to the neighbouring year: 1
        // January 2021 prints 53 while YYYY prints 2021.
        case DateField::IsoWeek: out += number(d.weekNumber(), 2, e.fill); break;
        case DateField::Julian: out += number(int(d.toJulianDay()), 7, e.fill); break;
        }
    }
    return out;
}

// Elements may come in any order, so the loop only collects values and checks each one's own
// range. Whatever depends on several of them, such as AM/PM with the hour or the day with the
// month's length, waits until the whole input is read.
double parseDate(const QString& text, const DateMask& mask)
{
    // Oracle takes a missing year or month, and the century of two-digit years, from now. The
    // clock is read only then: it is slow next to the parsing.
    QDate now;
    // Keeps the first reading, so year and month cannot come from two different days when midnight
    // passes during the call.
    const auto today = [&now] {
        if (!now.isValid())
            now = core::Now().date();
        return now;
    };
    // Zero marks a year, month or day of year that was not given. The day starts at 1 and the time
    // at midnight, so YYYY-MM alone yields the first of the month at 00:00.
    int year = 0;
    int month = 0;
    int day = 1;
    int dayOfYear = 0;
    int hour = 0, minute = 0, second = 0;
    int meridian = 0;   // 0 none, 1 AM, 2 PM
    bool twelveHour = false;

    Reader in{text};
    const auto& elements = mask.elements;
    for (size_t i = 0; i < elements.size(); ++i) {
        const DateElement& e = elements[i];
        // Digits of the next element straight after this one's (DDMMYY): this one keeps its width.
        const bool packed = i + 1 < elements.size() && elements[i + 1].field != DateField::Literal;
        if (e.field == DateField::Literal) {
            // Input may end before the mask does; literals left over then ask for nothing.
            if (in.atEnd())
                continue;
            if (e.quoted) {
                if (!QStringView(text).mid(in.pos).startsWith(e.literal, Qt::CaseInsensitive))
                    raise(1861, QStringLiteral("literal does not match format string"));
                in.pos += int(e.literal.size());
            } else {
                // Any run of punctuation matches; digits straight on are read by the next element.
                if (!in.atEnd() && in.text[in.pos].isLetter())
                    raise(1861, QStringLiteral("literal does not match format string"));
                // May take none, fewer or more characters than the mask has: both 0102 and 01--02
                // fit DD/MM. It also swallows a minus sign, which is why the year check below
                // looks back in the text.
                while (!in.atEnd() && !in.text[in.pos].isLetterOrNumber())
                    ++in.pos;
            }
            continue;
        }
        // Stands before the end-of-input test, so a mask with one of these is refused even when
        // the input is too short to reach it.
        if (e.field == DateField::Quarter || e.field == DateField::WeekOfYear
            || e.field == DateField::WeekOfMonth || e.field == DateField::IsoWeek)
            raise(1820, QStringLiteral("format code cannot appear in date input format"));
        in.skipBlanks();
        if (in.atEnd())
            continue;   // trailing elements keep their defaults
        int digits = 0;
        // A minus sign the separators let through before a year is a year before Christ, which
        // these masks cannot read: Oracle refuses it rather than taking the year as positive.
        const bool signedYear = in.pos >= 2 && in.text[in.pos - 1] == u'-' && !in.text[in.pos - 2].isLetterOrNumber();
        // In 01/-2024 the character before the minus is "/", so it is a sign; in 01-2024 it is a
        // digit, so the minus is an ordinary separator.
        if (signedYear && (e.field == DateField::Year4 || e.field == DateField::RoundYear4
                           || e.field == DateField::RoundYear2))
            raise(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
        switch (e.field) {
        case DateField::Year4:
            // Shorter years are taken as written: 24 under YYYY is the year 24. Zero has to be
            // refused here, as it would later pass for a missing year.
            year = in.readNumber(4);
            if (year == 0)
                raise(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
            break;
        // Where a year element does not take all the digits given, Oracle tries its four-digit
        // alternative: YY as YYYY, RR as RRRR.
        case DateField::RoundYear4:
        case DateField::RoundYear2:
        case DateField::Year2:
            // A packed YY or RR stops at two digits, so 241231 under YYMMDD leaves 12 and 31 for
            // the rest. The digit count, not the value, decides on the century: in 2024, 85
            // becomes 2085 under YY and 1985 under RR or RRRR, while 0085 stays the year 85.
            year = in.readNumber(e.field == DateField::RoundYear4 || !packed ? 4 : 2, &digits);
            if (digits <= 2)
                year = e.field == DateField::Year2 ? today().year() / 100 * 100 + year : roundYear(year, today().year());
            else if (year == 0)
                raise(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
            break;
        // YYY takes its millennium and Y its decade from today: in 2024, 023 gives 2023 and 5
        // gives 2025.
        case DateField::Year3: year = today().year() / 1000 * 1000 + in.readNumber(3); break;
        case DateField::Year1: year = today().year() / 10 * 10 + in.readNumber(1); break;
        // MM given a month's name or abbreviation reads it as MON and MONTH do, and those two
        // take either.
        case DateField::Month:
            // The break inside this block ends the whole case; only a letter falls through to the
            // names.
            if (!in.atLetter()) {
                month = in.readNumber(2);
                if (month < 1 || month > 12)
                    raise(1843, QStringLiteral("not a valid month"));
                break;
            }
            [[fallthrough]];
        case DateField::MonthAbbrev:
        case DateField::MonthName: {
            // Full names go first: trying MAR on "MARÇO" would succeed and leave "ÇO" in the
            // input.
            int k = in.readName(kMonthNames, 12);
            if (k < 0)
                k = in.readName(kMonthAbbrevs, 12);
            if (k < 0)
                raise(1843, QStringLiteral("not a valid month"));
            month = k + 1;
            break;
        }
        case DateField::Day:
            day = in.readNumber(2);
            // Only a rough limit, because the month and year may not have been read yet; the real
            // length of the month is checked after the loop.
            if (day < 1 || day > 31)
                raise(1847, QStringLiteral("day of month must be between 1 and last day of month"));
            break;
        case DateField::DayOfYear:
            dayOfYear = in.readNumber(3);
            if (dayOfYear < 1 || dayOfYear > 366)
                raise(1848, QStringLiteral("day of year must be between 1 and 365 (366 for leap year)"));
            break;
        // Read and checked for range, then dropped: the weekday neither sets the date nor is
        // compared with it. The same holds for weekday names below.
        case DateField::DayOfWeek: {
            const int d = in.readNumber(1);
            if (d < 1 || d > 7)
                raise(1846, QStringLiteral("not a valid day of the week"));
            break;
        }
        case DateField::DayAbbrev:
        case DateField::DayName:
            if (in.readName(kDayNames, 7) < 0 && in.readName(kDayAbbrevs, 7) < 0)
                raise(1846, QStringLiteral("not a valid day of the week"));
            break;
        case DateField::Hour12:
            hour = in.readNumber(2);
            // The hour is converted after the loop, since the AM/PM mark may still follow.
            twelveHour = true;
            if (hour < 1 || hour > 12)
                raise(1849, QStringLiteral("hour must be between 1 and 12"));
            break;
        case DateField::Hour24:
            hour = in.readNumber(2);
            if (hour > 23)
                raise(1850, QStringLiteral("hour must be between 0 and 23"));
            break;
        case DateField::Minute:
            minute = in.readNumber(2);
            if (minute > 59)
                raise(1851, QStringLiteral("minutes must be between 0 and 59"));
            break;
        case DateField::Second:
            second = in.readNumber(2);
            if (second > 59)
                raise(1852, QStringLiteral("seconds must be between 0 and 59"));
            break;
        case DateField::SecondOfDay: {
            const int s = in.readNumber(5);
            if (s > 86399)
                raise(1853, QStringLiteral("seconds in day must be between 0 and 86399"));
            // Replaces an hour, minute and second read earlier: 3661 gives 01:01:01.
            hour = s / 3600;
            minute = s / 60 % 60;
            second = s % 60;
            break;
        }
        case DateField::Meridian:
        case DateField::MeridianDots: {
            static const char* const marks[4] = {"A.M.", "P.M.", "AM", "PM"};
            const int k = in.readName(marks, 4);
            if (k < 0)
                raise(1855, QStringLiteral("AM/A.M. or PM/P.M. required"));
            // The morning marks sit at the even indexes of marks, so its order must not change.
            // Either spelling is accepted, with or without dots, whichever the mask has.
            meridian = k % 2 == 0 ? 1 : 2;
            break;
        }
        // Sets year, month and day at once; a date element later in the mask overwrites its part.
        case DateField::Julian: {
            const QDate d = QDate::fromJulianDay(in.readNumber(7));
            year = d.year();
            month = d.month();
            day = d.day();
            break;
        }
        default: break;   // literals and the elements refused above
        }
    }
    in.skipBlanks();
    if (!in.atEnd())
        raise(1830, QStringLiteral("date format picture ends before converting entire input string"));

    // A mask with only a time therefore gives the first day of the current month.
    if (year == 0)
        year = today().year();
    if (month == 0)
        month = today().month();
    // The remainder makes 12 AM hour 0 and 12 PM hour 12, and 3 PM becomes 15. Without a mark, a
    // twelve-hour 12 is read as midnight.
    if (twelveHour || meridian != 0)
        hour = hour % 12 + (meridian == 2 ? 12 : 0);
    QDate date;
    // A day of the year takes precedence, and any month and day read are ignored. Day 366 of 2023
    // lands on 1 January 2024, and the changed year reveals the error.
    if (dayOfYear > 0) {
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
        if (date.year() != year)
            raise(1848, QStringLiteral("day of year must be between 1 and 365 (366 for leap year)"));
    } else {
        // Checked before the date is built, as QDate would only turn invalid: 29 February passes
        // for 2024 and raises 1839 for 2023.
        if (day > QDate(year, month, 1).daysInMonth())
            raise(1839, QStringLiteral("date not valid for month specified"));
        date = QDate(year, month, day);
    }
    return dayNumber(date, QTime(hour, minute, second));
}

// Goes back to the start of the unit; apart from hours and minutes, the result is at midnight.
double truncDate(double day, const QString& format)
{
    const Unit unit = unitOf(format);
    const Moment m = momentOf(day);
    const QDate d = m.date;
    const QTime t = m.time;
    switch (unit) {
    case Unit::Day: return dayNumber(d);
    case Unit::Month: return dayNumber(QDate(d.year(), d.month(), 1));
    case Unit::Year: return dayNumber(QDate(d.year(), 1, 1));
    // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7.
    case Unit::Quarter: return dayNumber(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1));
    case Unit::Hour: return dayNumber(d, QTime(t.hour(), 0));
    case Unit::Minute: return dayNumber(d, QTime(t.hour(), t.minute()));
    case Unit::SundayWeek:
    case Unit::YearWeek:
    case Unit::IsoWeek: return dayNumber(weekStart(d, unit));
    }
    return day;
}

// From the middle of the unit on, the result is the start of the next one; before it, the start of
// the current one.
double roundDate(double day, const QString& format)
{
    const Unit unit = unitOf(format);
    const Moment m = momentOf(day);
    const QDate d = m.date;
    const QTime t = m.time;
    switch (unit) {
    case Unit::Day: return dayNumber(t.hour() >= 12 ? d.addDays(1) : d);
    case Unit::Month: {
        const QDate first(d.year(), d.month(), 1);
        // The 16th is the limit whatever the month's length, and the time plays no part. Adding
        // the month to the first avoids any clipping to a shorter month.
        return dayNumber(d.day() >= 16 ? first.addMonths(1) : first);
    }
    case Unit::Year: return dayNumber(QDate(d.month() >= 7 ? d.year() + 1 : d.year(), 1, 1));
    case Unit::Quarter: {
        const QDate first(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
        const int monthInQuarter = (d.month() - 1) % 3;
        // The middle is the 16th of the quarter's second month: 15 May goes back to 1 April, 16
        // May on to 1 July.
        const bool up = monthInQuarter == 2 || (monthInQuarter == 1 && d.day() >= 16);
        return dayNumber(up ? first.addMonths(3) : first);
    }
    // addSeconds carries over midnight, so 23:30 becomes 00:00 of the next day.
    case Unit::Hour: return addSeconds(d, QTime(t.hour(), 0), t.minute() >= 30 ? 3600 : 0);
    case Unit::Minute: return addSeconds(d, QTime(t.hour(), t.minute()), t.second() >= 30 ? 60 : 0);
    case Unit::SundayWeek:
    case Unit::YearWeek:
    case Unit::IsoWeek: {
        const double start = dayNumber(weekStart(d, unit));
        // Half a week is 3.5 days, so with IW a Thursday at noon moves on to the next Monday, and
        // a minute earlier it still goes back.
        return day - start >= 3.5 ? start + 7 : start;
    }
    }
    return day;
}

} // namespace server::functions
