// Calendar functions on day numbers: ADD_MONTHS, LAST_DAY, MONTHS_BETWEEN; SESSIONTIMEZONE.
#include "server/functions/DateFormat.h"
#include "server/functions/FunctionCall.h"

#include "server/sql/InternalFunctions.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace server::functions {

namespace {

bool isLastDay(const QDate& d) { return d.day() == d.daysInMonth(); }

// Oracle keeps dates from 01/01/-4712 to 31/12/9999; date arithmetic past them is an error.
double inDateRange(double day)
{
    static const double first = double(QDate(-4712, 1, 1).toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    static const double end = double(QDate(9999, 12, 31).toJulianDay() - QDate(1899, 12, 30).toJulianDay() + 1);
    if (!(day >= first && day < end))
        raise(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    return day;
}

void dateInRange(Call& c)
{
    if (c.isNull(0))
        c.resultNull();
    else
        c.resultNumber(inDateRange(c.number(0)));
}

// The last day of a month stays the last day of the target month; a day the target month lacks
// becomes its last day (31/01 + 1 month is 28/02 or 29/02).
void addMonths(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    const Moment m = momentOf(c.date(0));
    const long long months = std::clamp<long long>(c.integer(1), -120000, 120000);
    const QDate first = QDate(m.date.year(), m.date.month(), 1).addMonths(int(months));
    const int day = isLastDay(m.date) ? first.daysInMonth() : std::min(m.date.day(), first.daysInMonth());
    c.resultNumber(inDateRange(dayNumber(QDate(first.year(), first.month(), day), m.time)));
}

void lastDay(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    const Moment m = momentOf(c.date(0));
    c.resultNumber(dayNumber(QDate(m.date.year(), m.date.month(), m.date.daysInMonth()), m.time));
}

// Whole months when the days of month match or both are month ends; otherwise the rest is counted
// in 31-day months, time of day included.
void monthsBetween(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    const Moment a = momentOf(c.date(0));
    const Moment b = momentOf(c.date(1));
    const int months = (a.date.year() - b.date.year()) * 12 + (a.date.month() - b.date.month());
    if (a.date.day() == b.date.day() || (isLastDay(a.date) && isLastDay(b.date))) {
        c.resultInteger(months);
        return;
    }
    constexpr double kMsecPerDay = 86400000.0;
    const double dayA = a.date.day() + a.time.msecsSinceStartOfDay() / kMsecPerDay;
    const double dayB = b.date.day() + b.time.msecsSinceStartOfDay() / kMsecPerDay;
    c.resultNumber(months + (dayA - dayB) / 31.0);
}

// The session's time zone as Oracle gives it when the client names an offset: "-03:00". The
// sessions take the workstation's zone; a day with daylight saving shows that day's offset.
void sessionTimeZone(Call& c)
{
    const int minutos = QDateTime::currentDateTime().offsetFromUtc() / 60;
    c.resultText(QChar(minutos < 0 ? u'-' : u'+')
                 + QStringLiteral("%1:%2")
                       .arg(std::abs(minutos) / 60, 2, 10, QLatin1Char('0'))
                       .arg(std::abs(minutos) % 60, 2, 10, QLatin1Char('0')));
}

} // namespace

void registerDateFunctions(sqlite3* db, const NlsSettings* nls)
{
    addScalar(db, "ADD_MONTHS", 2, &addMonths, nls);
    addScalar(db, sql::fn::DateInRange, 1, &dateInRange, nls);
    addScalar(db, "LAST_DAY", 1, &lastDay, nls);
    addScalar(db, "MONTHS_BETWEEN", 2, &monthsBetween, nls);
    addScalar(db, sql::fn::SessionTimeZone, 0, &sessionTimeZone, nls, false);
}

} // namespace server::functions
