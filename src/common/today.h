#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The day the program takes for today. Whatever asks which day it is asks here, so that a test can let a night pass
// without waiting for one.
QDate CurrentDay();
// The moment the program takes for now: the time of day on CurrentDay().
QDateTime CurrentMoment();
// Puts another calendar in place of the system's (tests); an empty function gives the system's back.
void SetCalendar(std::function<QDate()> calendar);

// The value a date field starts with: today moved by a number of days ("today", "today minus 30 days"). The field
// holds it untouched until it gets a date from elsewhere: typed, picked, or taken from a record. An untouched default
// is no date anybody gave (no expiry of a batch, for one), and it follows the calendar to the new day; a date given
// stays as it is.
class DateDefault
{
public:
    // The default's text today; the field starts with it, untouched.
    QString start(int daysFromToday);
    // The field's text changed: any text but the default's own ends the default.
    void changed(const QString &text);
    // The field got a date from elsewhere, also one that reads as the default does.
    void given() { m_untouched = false; }
    bool untouched() const { return m_untouched; }
    // The field's text as a date somebody gave: empty while the field holds its untouched default.
    QString dateGiven(const QString &fieldText) const { return m_untouched ? QString() : fieldText; }
    // An untouched default of an earlier day moves to today: the text the field is to show, or nothing to change.
    std::optional<QString> moved();

private:
    int m_days = 0;
    QString m_text;
    bool m_untouched = false;
};
