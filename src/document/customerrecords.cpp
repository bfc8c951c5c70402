#include "document/customerrecords.h"

#include "common/hzspell.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "document/listrows.h"

namespace {
const QString Customers = QStringLiteral("x_khmcb");

void Insert(Query &in, const CustomerRecord &customer)
{
    Prepare(in, QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh,cyzjh) "
                               "values(:khmc,:khdh,:khdz,:pyzjh,:cyzjh)"));
    in.bindText(QStringLiteral("khmc"), customer.khmc);
    in.bindText(QStringLiteral("khdh"), customer.khdh);
    in.bindText(QStringLiteral("khdz"), customer.khdz);
    in.bindText(QStringLiteral("pyzjh"), customer.pyzjh);
    // The operator may correct the first code; the second is always the name read word by word.
    in.bindText(QStringLiteral("cyzjh"), WordInitials(customer.khmc));
    in.send();
}
} // namespace

void CustomerRecords::Reload()
{
    ReloadList(m_dm.qkh2, Customers);
}

void CustomerRecords::Save(const CustomerRecord &customer)
{
    // The rows the update changed tell whether the customer was known, as counting first would.
    Query &in = Prepare(m_dm.qin, QStringLiteral(" update x_khmcb set khdh= :khdh,khdz= :khdz where khmc= :khmc "));
    in.bindText(QStringLiteral("khmc"), customer.khmc);
    in.bindText(QStringLiteral("khdh"), customer.khdh);
    in.bindText(QStringLiteral("khdz"), customer.khdz);
    if (in.execute() == 0)
        Insert(in, customer);
}

void CustomerRecords::Replace(const QString &khmc, const QString &khdz)
{
    Query &del = Prepare(m_dm.qdel, QStringLiteral("delete from x_khmcb where khmc= :khmc "));
    del.bindText(QStringLiteral("khmc"), khmc);
    del.send();
    if (!khmc.isEmpty())
        Insert(m_dm.qin, {khmc, QString(), khdz, PinyinInitials(khmc)});
}

void CustomerRecords::DeleteCurrent()
{
    DeleteCurrentRow(m_dm.qup, m_dm.qkh2, Customers);
}
