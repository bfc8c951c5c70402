/*
 * Decides whether a number format shows dates or times and writes a serial number as text to
 * match. kindOf judges a built-in format by its id alone, or scans a defined format code, and text
 * splits a serial number of days into a date and a time of day in the 1900 or 1904 calendar.
 */
#include "sheet/numberformat.h"

#include "common/convert.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

NumberFormat::Kind NumberFormat::kindOf(int id, const QString &code)
{
    // An empty code means the id names a built-in format, so only the id decides.
    if (code.isEmpty()) {
        // Built-in formats, including the ones Chinese and Japanese versions number 27 to 36 and 50 to 58.
        if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
            return Kind::Date;
        if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
            return Kind::Time;
        if (id == 22)
            return Kind::DateTime;
        return Kind::Number;
    }
    // Quoted texts, escaped characters and bracketed colours or locales say nothing about dates; [h] does.
    bool date = false;
    bool time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u'"') {
            // A quoted text is skipped up to its closing quote; an unclosed quote ends the scan.
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // Only a bracket made up of h, m and s letters, such as [h] or [mm], marks an elapsed
            // time; [Red] does not.
            if (!inside.isEmpty() && std::all_of(inside.cbegin(), inside.cend(), [](QChar ch) {
                    return ch == u'h' || ch == u'm' || ch == u's';
                }))
                time = true;
            i = close < 0 ? code.size() : close;
        } else if (c == u';') {
            // Only the first section of the code is judged.
            break;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        }
    }
    if (date)
        return time ? Kind::DateTime : Kind::Date;
    return time ? Kind::Time : Kind::Number;
}

QString NumberFormat::text(double value, Kind kind, bool date1904)
{
    // Serial numbers up to the year 9999.
    if (kind == Kind::Number || !std::isfinite(value) || value < 0 || value >= 2958466)
        return FloatToStr(value);
    // Rounds to whole seconds before splitting, so 1.5 gives 129600 seconds: day 1, 43200 seconds,
    // 12:00:00.
    qint64 seconds = qint64(std::llround(value * 86400.0));
    qint64 days = seconds / 86400;
    seconds %= 86400;
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 calendar counts a 29 February 1900 that never was: serial numbers before it are one day off.
    if (!date1904 && days < 61)
        base = QDate(1899, 12, 31);
    if (!date1904 && days == 60)
        days = 59;
    const QString date = base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss"));
    switch (kind) {
    case Kind::Date:
        return date;
    case Kind::Time:
        return time;
    default:
        // A DateTime with no time of day shows the date alone.
        return seconds == 0 ? date : date + QLatin1Char(' ') + time;
    }
}
