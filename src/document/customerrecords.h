#pragma once

#include <QString>

class TDemoDM;

// A customer, known by its name.
struct CustomerRecord
{
    QString khmc, khdh, khdz, pyzjh;
};

// Every write of a customer (x_khmcb).
class CustomerRecords
{
public:
    explicit CustomerRecords(TDemoDM &dm) : m_dm(dm) {}

    // The master-data page's list (qkh2) read again.
    void Reload();

    // The one rule of the master-data page's "保存" and of a confirmed line: a known customer keeps its mnemonic
    // code and its place in the list and takes the phone and address given (the page has no phone field and
    // gives none); a new one is added with the code given (the page's, which the operator may correct, or the
    // name's initials for a line).
    void Save(const CustomerRecord &customer);

    // One row of an imported sheet: it replaces the customer of its name (a fresh row at the end of the list, the
    // phone empty, the code from the name), as the import's question warns. A row without a name adds nothing.
    // Runs inside the caller's transaction.
    void Replace(const QString &khmc, const QString &khdz);

    // The master-data page's "删除" on the list's current row.
    void DeleteCurrent();

private:
    TDemoDM &m_dm;
};
