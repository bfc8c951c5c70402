#pragma once

#include <QString>

class TDemoDM;
struct NoteLine;

// The master data a confirmed line brings with it: the operator never keys customers, products, manufacturers or
// batches beforehand, the first line that uses one creates it and later lines keep it up to date.
class MasterDataUpkeep
{
public:
    explicit MasterDataUpkeep(TDemoDM &dm) : m_dm(dm) {}

    // The customer (same name, Latin letters in any case) gets the line's phone and address, or is added; the
    // product (name, specification, unit and manufacturer) its price, approval number, packaging bz and reference
    // price, or is added; either has an empty stock ledger row added where it has none; a new manufacturer is
    // added; the batch record is added unless it exists. Runs inside the caller's transaction.
    void Keep(const NoteLine &line, const QString &bz);

private:
    TDemoDM &m_dm;
};
