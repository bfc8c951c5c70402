/*
 * Writes the employee table zgxxb through the data module's shared queries. Add inserts one row
 * with the password passed through HashPassword. DeleteCurrentByName removes rows by the name in
 * qzg's current row rather than by iid, keeps any row whose py is SuperUserNumber, and then
 * reopens qzg through ReloadList so the grid no longer shows the deleted rows.
 */
#include "document/employeerecords.h"

#include "common/password.h"
#include "data/datamod.h"
#include "data/employeenumbers.h"
#include "data/statements.h"
#include "document/listrows.h"

namespace {
const QString Employees = QStringLiteral("zgxxb");
} // namespace

void EmployeeRecords::Reload()
{
    ReloadList(m_dm.qzg, Employees);
}

void EmployeeRecords::Add(const QString &py, const QString &zgxm, const QString &bz, const QString &password)
{
    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into zgxxb(py,zgxm,bz,mm) values(:py,:zgxm,:bz,:mm)"));
    in.bindText(QStringLiteral("py"), py);
    in.bindText(QStringLiteral("zgxm"), zgxm);
    in.bindText(QStringLiteral("bz"), bz);
    in.bindText(QStringLiteral("mm"), HashPassword(password));
    in.execute();
}

bool EmployeeRecords::DeleteCurrentByName()
{
    Query &zg = m_dm.qzg;
    if (!zg.hasRows())
        return false;
    Query &del = Prepare(m_dm.qup, QStringLiteral("delete from zgxxb where zgxm= :zgxm and py<> :super "));
    del.bindText(QStringLiteral("zgxm"), zg.text(QStringLiteral("zgxm")));
    del.bindText(QStringLiteral("super"), SuperUserNumber);
    del.execute();
    Reload();
    return true;
}
