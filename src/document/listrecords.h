#pragma once

#include <QString>

class TDemoDM;

// Every write of the three small lists that feed the entry page, shown on the lists panel.

// Manufacturers (x_sccjb). One rule for the lists panel and a confirmed line: a manufacturer already listed is
// quietly not added again, since lines add them by themselves and the operator is not to be told off for one
// that a line brought in.
class ManufacturerRecords
{
public:
    explicit ManufacturerRecords(TDemoDM &dm) : m_dm(dm) {}
    // The panel's list (qcj) read again.
    void Reload();
    // Adds the manufacturer with its mnemonic code unless it is listed or the name is empty; false when not added.
    bool Add(const QString &sccj, const QString &pyzjh);
    // The same for a confirmed line, which does not ask whether it was added: inside a transaction on a server the
    // statement goes out without waiting for its answer.
    void Keep(const QString &sccj, const QString &pyzjh);
    // The list's current row goes and the list is read again.
    void DeleteCurrent();

private:
    TDemoDM &m_dm;
};

// Warehouses (x_ckmcb): only the operator adds them, and a name already listed is refused.
class WarehouseRecords
{
public:
    explicit WarehouseRecords(TDemoDM &dm) : m_dm(dm) {}
    // The panel's list (qck) read again.
    void Reload();
    // Adds the warehouse; false when it is listed already.
    bool Add(const QString &ckmc);
    // The list's current row goes and the list is read again; false when the list shows no row.
    bool DeleteCurrent();

private:
    TDemoDM &m_dm;
};

// Approval numbers (x_pzwjb): as warehouses.
class ApprovalNumberRecords
{
public:
    explicit ApprovalNumberRecords(TDemoDM &dm) : m_dm(dm) {}
    // The panel's list (qpz) read again.
    void Reload();
    // Adds the approval number; false when it is listed already.
    bool Add(const QString &pzwjm);
    // The list's current row goes and the list is read again; false when the list shows no row.
    bool DeleteCurrent();

private:
    TDemoDM &m_dm;
};
