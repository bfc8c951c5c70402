#pragma once

#include <QDate>
#include <QString>

class Query;

// Which batches are past or near their expiry date: the window runs from today through today plus the watched
// number of days, both included; a batch expires at the end of its expiry day.
class ExpiryWatch
{
public:
    enum class State { Clear, Near, Expired };

    ExpiryWatch(const QDate &today, int days);

    // The last day inside the window.
    QDate lastDay() const { return m_today.addDays(m_days); }
    // The state of an expiry date as typed; a text that is no date is clear (it is checked nowhere else either).
    State StateOf(const QString &expiryText) const;
    // Days from today to the expiry date as typed (negative once past; 0 for a text that is no date).
    int DaysLeft(const QString &expiryText) const;

    // Opens q on the batch records, and the batches of the saved traceability codes, with a batch number expiring by
    // the last day, soonest first, with "已过期" or "近效期" as zt.
    void Open(Query &q) const;

private:
    QDate m_today;
    int m_days;
};
