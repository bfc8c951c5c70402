#pragma once

#include <QString>

class Query;

// The batch records of one product (name, specification and manufacturer), as the batch lookup offers them.
// Opens q on them in the order they were recorded.
void FindBatches(Query &q, const QString &spmc, const QString &xhgg, const QString &sccj);
// The current batch record's expiry date in the form the working line stores it, also for a record written as
// typed by an earlier version ("2027-6-5" reads "2027-06-05").
QString BatchExpiry(const Query &q);

class TDemoDM;
struct NoteLine;

// Every write of a batch record (x_jyb).
class BatchRecords
{
public:
    explicit BatchRecords(TDemoDM &dm) : m_dm(dm) {}

    // A confirmed line's batch (product, batch number, approval number and expiry date) is added unless it is
    // recorded. Runs inside the caller's transaction.
    void Keep(const NoteLine &line);

    // The batch lookup's "删除" on its current row (qdcjy); the lookup then shows the product's remaining records.
    // False, and nothing done, when it shows no row.
    bool DeleteCurrent();

private:
    TDemoDM &m_dm;
};
