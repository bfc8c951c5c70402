#pragma once

#include <QString>

class Query;

// The stock on hand: the ledger rows found by the start of a name, specification or mnemonic code, as the lookups
// find products, and their totals. It only reads; saving and deleting documents alone move the ledger.
class StockLedger
{
public:
    // Opens q on the ledger rows matching search (empty: every row), by name and specification.
    static void Open(Query &q, const QString &search);
    // Prepares q as the totals of the same rows: quantity as expr1001, stock value as expr1002.
    static void PrepareTotals(Query &q, const QString &search);
};
