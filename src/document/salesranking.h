#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Query;

// The largest customers or drugs of a date range by amount, for the chart beside the sales analysis. The same
// lines count as in the analysis: by customer the outbound notes only, by drug name every note, or with
// netOfReturns the sales less the customers' returns.
class SalesRanking
{
public:
    struct Entry
    {
        QString name;
        double amount;
        bool operator==(const Entry &) const = default;
    };

    // At most count entries, the largest amount first (equal amounts by name); q is closed again.
    static QList<Entry> Top(Query &q, bool byCustomer, const QDate &from, const QDate &to, int count,
                            bool netOfReturns = false);
};
