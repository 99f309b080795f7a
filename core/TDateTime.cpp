#include "core/TDateTime.h"
#include "core/Exceptions.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace core {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;

QDateTime fixedClock;
double clockShiftDays = 0.0;
} // namespace

void Abort() { throw EAbort(); }

namespace {
TDateTime fromDateAndTime(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return TDateTime(0.0);
    const qint64 days = kEpoch.daysTo(date);
    const double frac = time.msecsSinceStartOfDay() / kMsecPerDay;
    // Negative day numbers keep the time as a positive fraction of the day they name.
    return TDateTime(days >= 0 ? days + frac : days - frac);
}
} // namespace

TDateTime TDateTime::fromQDateTime(const QDateTime& dt) { return fromDateAndTime(dt.date(), dt.time()); }

TDateTime TDateTime::fromDate(int year, int month, int day, int hour, int minute, int second,
                              int msec)
{
    // Counted from the parts: a local QDateTime would consult the time zone (a file check) for
    // every date, and move a midnight that a daylight-saving change skips.
    return fromDateAndTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

QDateTime TDateTime::toQDateTime() const
{
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 ms = std::llround(frac * kMsecPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= static_cast<qint64>(kMsecPerDay)) {  // rounding reached the next day
        ms -= static_cast<qint64>(kMsecPerDay);
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDate TDateTime::date() const
{
    // Counted here rather than through a local QDateTime, which consults the time zone (a file
    // check) on every call: writers of long files ask for thousands of dates.
    const double whole = std::trunc(value);
    qint64 days = static_cast<qint64>(whole);
    if (std::llround(std::fabs(value - whole) * kMsecPerDay) >= static_cast<qint64>(kMsecPerDay))
        days += value >= 0 ? 1 : -1;
    return kEpoch.addDays(days);
}

TDateTime TDateTime::dateOnly() const { return TDateTime(std::trunc(value)); }

TDateTime Now()
{
    if (fixedClock.isValid())
        return TDateTime::fromQDateTime(fixedClock);
    return TDateTime(TDateTime::fromQDateTime(QDateTime::currentDateTime()).value + clockShiftDays);
}

TDateTime Date() { return Now().dateOnly(); }

void setClockForTesting(const QDateTime& fixed)
{
    fixedClock = fixed;
    clockShiftDays = 0.0;
}

void shiftClockForTesting(double days)
{
    fixedClock = QDateTime();
    clockShiftDays = days;
}

FormatSettings& formatSettings()
{
    static FormatSettings settings;
    return settings;
}

QString FormatDateTime(const QString& format, TDateTime d)
{
    const QDateTime dt = d.toQDateTime();
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        int n = 1;
        while (i + n < format.size() && format.at(i + n).toLower() == c)
            ++n;
        auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, '0'); };
        if (c == 'd') {
            out += n >= 2 ? pad(dt.date().day(), 2) : QString::number(dt.date().day());
        } else if (c == 'm') {
            out += n >= 2 ? pad(dt.date().month(), 2) : QString::number(dt.date().month());
        } else if (c == 'y') {
            out += n >= 3 ? pad(dt.date().year(), 4) : pad(dt.date().year() % 100, 2);
        } else if (c == 'h') {
            out += n >= 2 ? pad(dt.time().hour(), 2) : QString::number(dt.time().hour());
        } else if (c == 'n') {
            out += n >= 2 ? pad(dt.time().minute(), 2) : QString::number(dt.time().minute());
        } else if (c == 's') {
            out += n >= 2 ? pad(dt.time().second(), 2) : QString::number(dt.time().second());
        } else if (c == 'z') {
            out += n >= 3 ? pad(dt.time().msec(), 3) : QString::number(dt.time().msec());
        } else if (c == '/') {
            out += QString(n, formatSettings().dateSeparator);
        } else {
            out += format.mid(i, n);
        }
        i += n;
    }
    return out;
}

QString DateToStr(TDateTime d) { return FormatDateTime(formatSettings().shortDateFormat, d); }

QString DateTimeToStr(TDateTime d)
{
    const QString date = DateToStr(d);
    if (d.toQDateTime().time().msecsSinceStartOfDay() == 0)
        return date;
    return date + ' ' + FormatDateTime(formatSettings().longTimeFormat, d);
}

bool TryStrToDate(const QString& text, TDateTime& out)
{
    // Day, month and year in the order of the short date format "dd/mm/yyyy"; a two-digit year
    // lies in the window 1950..2049.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})"
                       "(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (!m.captured(4).isEmpty()) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return false;
    }
    out = fromDateAndTime(date, time);
    return true;
}

TDateTime StrToDate(const QString& text)
{
    TDateTime d;
    if (!TryStrToDate(text, d))
        throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(text));
    return d;
}

QString FloatToStr(double v)
{
    // The digits of 'g' with 15 without the bignum work of that mode: a dataset's rows turn
    // thousands of numbers into text. A number whose shortest exact text has at most 15
    // significant digits rounds to those very digits; longer ones, and exponent forms, take the
    // long way.
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    if (std::abs(v) >= 1e-4 && std::abs(v) < 1e15) {
        char digitos[40];
        const auto [fim, erro] = std::to_chars(digitos, digitos + sizeof digitos, v, std::chars_format::fixed);
        if (erro == std::errc()) {
            int significativos = 0;
            bool inicio = true;
            for (const char* c = digitos; c != fim; ++c) {
                if (*c < '0' || *c > '9' || (inicio && *c == '0'))
                    continue;
                inicio = false;
                ++significativos;
            }
            if (significativos <= 15) {
                QString s = QString::fromLatin1(digitos, fim - digitos);
                s.replace(u'.', formatSettings().decimalSeparator);
                return s;
            }
        }
    }
    QString s = QString::number(v, 'g', 15);
    if (s.contains('e')) {
        s = QString::number(v, 'f', 15);
        while (s.contains('.') && (s.endsWith('0') || s.endsWith('.')))
            s.chop(1);
    }
    s.replace('.', formatSettings().decimalSeparator);
    return s;
}

bool TryStrToFloat(const QString& text, double& out)
{
    QString s = text.trimmed();
    s.replace(formatSettings().decimalSeparator, '.');
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

double StrToFloat(const QString& text)
{
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

} // namespace core
