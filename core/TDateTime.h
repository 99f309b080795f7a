#pragma once
// Date-times as day numbers: days since 30/12/1899 with the time of day as fraction, so that
// "date + 0.125" is three hours later, as the system's arithmetic assumes.
#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace core {

struct TDateTime {
    double value = 0.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : value(days) {}

    static TDateTime fromQDateTime(const QDateTime& dt);
    static TDateTime fromDate(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int msec = 0);
    QDateTime toQDateTime() const;
    QDate date() const;
    TDateTime dateOnly() const;             // the day at midnight

    friend bool operator==(TDateTime a, TDateTime b) { return a.value == b.value; }
    friend auto operator<=>(TDateTime a, TDateTime b) { return a.value <=> b.value; }
};

// The workstation's clock. Everything reads "now" through here so that tests can set it.
TDateTime Now();
TDateTime Date();
void setClockForTesting(const QDateTime& fixed);   // an invalid QDateTime restores the real clock
void shiftClockForTesting(double days);             // the real clock plus an offset

// The workstation's regional settings: a Brazilian desktop.
struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QChar dateSeparator = QLatin1Char('/');
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
};
FormatSettings& formatSettings();

QString DateToStr(TDateTime d);                      // short date format
QString DateTimeToStr(TDateTime d);                  // short date, and the time when not midnight
QString FormatDateTime(const QString& format, TDateTime d);  // dd mm yyyy hh nn ss zzz
TDateTime StrToDate(const QString& text);            // raises EConvertError on a bad date
bool TryStrToDate(const QString& text, TDateTime& out);
QString FloatToStr(double v);                        // shortest text, workstation separator
double StrToFloat(const QString& text);              // raises EConvertError
bool TryStrToFloat(const QString& text, double& out);

} // namespace core

Q_DECLARE_METATYPE(core::TDateTime)
