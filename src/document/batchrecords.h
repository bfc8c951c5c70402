#pragma once

#include <QString>

class Query;

// The batch records of one product (name, specification and manufacturer), as the batch lookup offers them.
// Opens q on them in the order they were recorded.
void FindBatches(Query &q, const QString &spmc, const QString &xhgg, const QString &sccj);
// The current batch record's expiry date in the form the working line stores it, also for a record written as
// typed by an earlier version ("2027-6-5" reads "2027-06-05").
QString BatchExpiry(const Query &q);
// Deletes one batch record; update is the query that runs it.
void RemoveBatchRecord(Query &update, qint64 iid);
