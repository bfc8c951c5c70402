#include "document/mastersearch.h"

#include "data/datamod.h"
#include "data/statements.h"

namespace {
// Opens q on a search whose named parameters all take the typed text as a prefix.
void Search(Query &q, std::initializer_list<QString> statement, const QStringList &parameters, const QString &typed)
{
    Prepare(q, statement);
    const QString pattern = typed + QLatin1Char('%');
    for (const QString &parameter : parameters)
        q.bindText(parameter, pattern);
    q.open();
}

QStringList ListOf(TDemoDM &dm, const QString &statement, const QString &field)
{
    Query &q = Prepare(dm.qcx, statement);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.text(field);
    q.close();
    return values;
}
} // namespace

void SearchCustomers(Query &q, const QString &typed, bool byName)
{
    Search(q, {QStringLiteral("select * from x_khmcb where khmc like :khmc or pyzjh like :pyzjh "),
               byName ? QStringLiteral("order by khmc ") : QString()},
           {QStringLiteral("khmc"), QStringLiteral("pyzjh")}, typed);
}

void SearchProducts(Query &q, const QString &typed)
{
    Search(q, {QStringLiteral("select * from x_spmcb   "),
               QStringLiteral("  where  (x_spmcb.spmc like :spmc or x_spmcb.pyzjh like :pyzjh or x_spmcb.xhgg like :xhgg) ")},
           {QStringLiteral("spmc"), QStringLiteral("pyzjh"), QStringLiteral("xhgg")}, typed);
}

void SearchManufacturers(Query &q, const QString &typed)
{
    Search(q, {QStringLiteral("select * from x_sccjb where sccj like :sccj or pyzjh like :pyzjh order by iid ")},
           {QStringLiteral("sccj"), QStringLiteral("pyzjh")}, typed);
}

QStringList EmployeeNames(TDemoDM &dm)
{
    return ListOf(dm, QStringLiteral("select  * from zgxxb "), QStringLiteral("zgxm"));
}

QStringList UnitNames(TDemoDM &dm)
{
    return ListOf(dm, QStringLiteral("select  distinct dw from x_spmcb "), QStringLiteral("dw"));
}

QStringList ApprovalNumbers(TDemoDM &dm)
{
    return ListOf(dm, QStringLiteral("select * from x_pzwjb order by iid "), QStringLiteral("pzwjm"));
}

QStringList WarehouseNames(TDemoDM &dm)
{
    return ListOf(dm, QStringLiteral("select * from x_ckmcb order by iid "), QStringLiteral("ckmc"));
}
