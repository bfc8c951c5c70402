#pragma once

#include <QDate>
#include <QString>

class Query;

// What the detail query and the summary look for in the saved outbound notes. Each text matches as the start of
// the value ("%" and "_" act as wildcards), an empty text matches everything; a null date sets no bound, both
// bounds are included.
struct NoteCriteria
{
    // The customer's name or mnemonic code.
    QString customer;
    QString number;
    // The drug's name or mnemonic code; the summary has no such condition.
    QString product;
    QDate from, to;
    // Only the notes not reviewed yet; the detail query has no such condition.
    bool unreviewed = false;
};

// The saved lines of the detail query page and of the summary's selected note.
class SavedLinesQuery
{
public:
    // Opens lines on the outbound lines that meet the criteria, by note number, and prepares totals on the same
    // lines: quantity as expr1001, amount as expr1002. With a note number the dates play no part.
    static Query &Open(Query &lines, Query &totals, const NoteCriteria &criteria);
    // Opens lines on every line of one note.
    static Query &OpenNote(Query &lines, const QString &number);
};

// The saved outbound notes of the summary page, one row a note, by note number, each with its reviewer (fhr) and the
// time of its review (fhsj), empty when it was not reviewed; totals prepared as above.
class NoteSummaryQuery
{
public:
    static Query &Open(Query &notes, Query &totals, const NoteCriteria &criteria);
};

// The sales analysis over a date range: quantity and amount summed by customer (outbound notes only) or by drug
// name (every note), by name; totals prepared on the same lines.
class SalesAnalysisQuery
{
public:
    enum class By { Customer, Drug };
    // With netOfReturns, the outbound lines less the customers' returns (the inbound notes of customers codes went
    // out to) by customer or by drug name, a supplier's inbound notes left out.
    static Query &Open(Query &result, Query &totals, By by, const QDate &from, const QDate &to,
                       bool netOfReturns = false);

    // The column grouped by, and the statement of the groups with their sums (expr1001, expr1002), unordered, whose
    // values Bind gives: for the chart of the largest, which counts the same lines.
    static QString Column(By by);
    static QString Grouped(By by, bool netOfReturns);
    static void Bind(Query &q, By by, const QDate &from, const QDate &to, bool netOfReturns);
};
