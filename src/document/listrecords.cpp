#include "document/listrecords.h"

#include "common/hzspell.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "document/listrows.h"

namespace {
const QString Manufacturers = QStringLiteral("x_sccjb");
const QString Warehouses = QStringLiteral("x_ckmcb");
const QString ApprovalNumbers = QStringLiteral("x_pzwjb");

// Adds the one-column row unless its value is listed; false when it was. One statement, so that two workstations
// adding the same name cannot both pass a check made before.
bool AddName(Query &in, const QString &table, const QString &column, const QString &value)
{
    Prepare(in, QStringLiteral("insert into %1(%2) select :%2 where not exists (select 1 from %1 where %2= :%2) ")
                    .arg(table, column));
    in.bindText(column, value);
    return in.execute() > 0;
}

// Adds the manufacturer unless it is listed, in one statement for the same reason.
Query &AddManufacturer(Query &up, const QString &sccj, const QString &pyzjh)
{
    Prepare(up, QStringLiteral("insert into x_sccjb(sccj,pyzjh,cyzjh) select :sccj,:pyzjh,:cyzjh "
                               "where not exists (select 1 from x_sccjb where sccj= :sccj) "));
    up.bindText(QStringLiteral("sccj"), sccj);
    up.bindText(QStringLiteral("pyzjh"), pyzjh);
    // The operator may correct the first code; the second is always the name read word by word.
    up.bindText(QStringLiteral("cyzjh"), WordInitials(sccj));
    return up;
}
} // namespace

void ManufacturerRecords::Reload()
{
    ReloadList(m_dm.qcj, Manufacturers);
}

bool ManufacturerRecords::Add(const QString &sccj, const QString &pyzjh)
{
    return !sccj.isEmpty() && AddManufacturer(m_dm.qup, sccj, pyzjh).execute() > 0;
}

void ManufacturerRecords::Keep(const QString &sccj, const QString &pyzjh)
{
    if (!sccj.isEmpty())
        AddManufacturer(m_dm.qup, sccj, pyzjh).send();
}

void ManufacturerRecords::DeleteCurrent()
{
    DeleteCurrentRow(m_dm.qup, m_dm.qcj, Manufacturers);
}

void WarehouseRecords::Reload()
{
    ReloadList(m_dm.qck, Warehouses);
}

bool WarehouseRecords::Add(const QString &ckmc)
{
    return AddName(m_dm.qin, Warehouses, QStringLiteral("ckmc"), ckmc);
}

bool WarehouseRecords::DeleteCurrent()
{
    return DeleteCurrentRow(m_dm.qup, m_dm.qck, Warehouses);
}

void ApprovalNumberRecords::Reload()
{
    ReloadList(m_dm.qpz, ApprovalNumbers);
}

bool ApprovalNumberRecords::Add(const QString &pzwjm)
{
    return AddName(m_dm.qin, ApprovalNumbers, QStringLiteral("pzwjm"), pzwjm);
}

bool ApprovalNumberRecords::DeleteCurrent()
{
    return DeleteCurrentRow(m_dm.qup, m_dm.qpz, ApprovalNumbers);
}
