#include "common/convert.h"

#include "common/error.h"
#include "common/today.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

double StrToFloat(const QString &text)
{
    // Plain decimal texts only, with surrounding blanks tolerated; no thousands separators, no hex.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$)"));
    // A number too large for a double ("1e999") is no number either; one too small for it reads as 0.
    const bool plain = number.match(text).hasMatch();
    const double value = plain ? text.trimmed().toDouble() : 0.0;
    if (!plain || !std::isfinite(value))
        throw PelloraError(QStringLiteral("“%1”不是有效的数字").arg(text));
    return value;
}

int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw PelloraError(QStringLiteral("“%1”不是有效的整数").arg(text));
    return value;
}

QDate StrToDate(const QString &text)
{
    // yyyy-MM-dd, with one-digit month and day accepted as typed. A year of one or two digits is read in the
    // century that puts it nearest today (from 50 years back to 49 ahead), as desktop date parsers do: "24-3-5" is
    // 2024-03-05, not a date of the year 24 that no date range would ever find. Three digits are no year.
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\d{1,2}|\d{4})-(\d{1,2})-(\d{1,2})\s*$)"));
    const auto m = form.match(text);
    if (m.hasMatch()) {
        int year = m.captured(1).toInt();
        if (m.capturedLength(1) <= 2) {
            const int pivot = CurrentDay().year() - 50;
            year += pivot / 100 * 100;
            if (year < pivot)
                year += 100;
        }
        const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
        if (date.isValid())
            return date;
    }
    throw PelloraError(QStringLiteral("“%1”不是有效的日期（年-月-日）").arg(text));
}

double FieldNumber(const QString &text, const QString &field)
{
    try {
        return StrToFloat(text);
    } catch (const PelloraError &) {
        throw PelloraError(QStringLiteral("%1必须是数字，例如 4.2").arg(field));
    }
}

QDate FieldDate(const QString &text, const QString &field)
{
    try {
        return StrToDate(text);
    } catch (const PelloraError &) {
        throw PelloraError(QStringLiteral("%1必须是年-月-日形式的日期，例如 2026-03-05").arg(field));
    }
}

QString ShownText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    default:
        return value.toString();
    }
}

QString FloatToStr(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // printf's %.15G (15 significant digits, no trailing zeros, an exponent only for very large or small values),
    // which to_chars writes in lower case and without the locale.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    for (char *c = buffer; c < written.ptr; ++c) {
        if (*c >= 'a' && *c <= 'z')
            *c = char(*c - 'a' + 'A');
    }
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

QString FormatMoney(double value)
{
    // Half away from zero, as on paper; the tiny offset keeps 2.675 (stored as 2.67499...) at 2.68. From 2^52 on
    // every double is whole: nothing to round, and a hundred times it could overflow.
    const double rounded = std::fabs(value) >= 4503599627370496.0
        ? value
        : std::round(value * 100.0 + (value >= 0 ? 1e-9 : -1e-9)) / 100.0;
    QString text = QString::number(rounded, 'f', 2);
    if (text == QStringLiteral("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

QString DateToStr(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TodayCompact()
{
    return CurrentDay().toString(QStringLiteral("yyyyMMdd"));
}

QString NormalisedDateText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    try {
        return DateToStr(StrToDate(text));
    } catch (const PelloraError &) {
        return text;
    }
}
