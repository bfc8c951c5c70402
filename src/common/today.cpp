/*
 * Lets a replaceable calendar stand in for the system date, and tracks whether a date field still
 * holds its computed default so that it can follow the day.
 */
#include "common/today.h"

#include "common/convert.h"

#include <utility>

namespace {
std::function<QDate()> &Calendar()
{
    static std::function<QDate()> calendar;
    return calendar;
}
} // namespace

QDate CurrentDay()
{
    return Calendar() ? Calendar()() : QDate::currentDate();
}

QDateTime CurrentMoment()
{
    // Only the day comes from the calendar; the time of day is always the system's.
    return QDateTime(CurrentDay(), QTime::currentTime());
}

void SetCalendar(std::function<QDate()> calendar)
{
    Calendar() = std::move(calendar);
}

QString DateDefault::start(int daysFromToday)
{
    m_days = daysFromToday;
    m_text = DateToStr(CurrentDay().addDays(daysFromToday));
    m_untouched = true;
    return m_text;
}

void DateDefault::changed(const QString &text)
{
    if (text != m_text)
        m_untouched = false;
}

std::optional<QString> DateDefault::moved()
{
    if (!m_untouched)
        return std::nullopt;
    const QString today = DateToStr(CurrentDay().addDays(m_days));
    // Nothing is returned while the day is unchanged.
    if (today == m_text)
        return std::nullopt;
    m_text = today;
    return today;
}
