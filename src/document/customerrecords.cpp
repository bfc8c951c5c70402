/*
 * Writes customer rows in x_khmcb together with their name pairs. Insert is the one place a row is
 * added: it stores the row, then adds the pairs for its name through the same query. Save and
 * DeleteCurrent wrap their steps in a transaction on democnn, while Replace runs in the caller's.
 * Removing a customer takes its name pairs away before the row itself.
 */
#include "document/customerrecords.h"

#include "common/hzspell.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/listrows.h"
#include "document/namepairrecords.h"

namespace {
const QString Customers = QStringLiteral("x_khmcb");
const QString ByName = QStringLiteral(" where khmc= :khmc ");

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
    // Runs once the row's insert has been sent, so the pairs are added after the row they belong
    // to.
    AddNamePairs(in, CustomerNames, customer.khmc, ByName,
                 [&customer](Query &q) { q.bindText(QStringLiteral("khmc"), customer.khmc); });
}
} // namespace

void CustomerRecords::Reload()
{
    ReloadList(m_dm.qkh2, Customers);
}

void CustomerRecords::Save(const CustomerRecord &customer)
{
    // A new customer's row and its name's pairs are written together.
    InTransaction(m_dm.democnn, [&] {
        // The rows the update changed tell whether the customer was known, as counting first would.
        Query &in = Prepare(m_dm.qin, {QStringLiteral(" update x_khmcb set khdh= :khdh,khdz= :khdz "), ByName});
        in.bindText(QStringLiteral("khmc"), customer.khmc);
        in.bindText(QStringLiteral("khdh"), customer.khdh);
        in.bindText(QStringLiteral("khdz"), customer.khdz);
        if (in.execute() == 0)
            Insert(in, customer);
    });
}

void CustomerRecords::Replace(const QString &khmc, const QString &khdz)
{
    const auto bindName = [&khmc](Query &q) { q.bindText(QStringLiteral("khmc"), khmc); };
    // The name pairs are removed while the row still exists, before its delete. An empty name
    // still deletes any rows stored with an empty name.
    RemoveNamePairs(m_dm.qdel, CustomerNames, ByName, bindName);
    Query &del = Prepare(m_dm.qdel, {QStringLiteral("delete from x_khmcb "), ByName});
    bindName(del);
    del.send();
    if (!khmc.isEmpty())
        Insert(m_dm.qin, {khmc, QString(), khdz, PinyinInitials(khmc)});
}

void CustomerRecords::DeleteCurrent()
{
    Query &list = m_dm.qkh2;
    if (!list.hasRows())
        return;
    // The row id is read from the list's current row before the transaction starts.
    const qint64 iid = list.integer(QStringLiteral("iid"));
    InTransaction(m_dm.democnn, [&] {
        const QString byRow = QStringLiteral(" where iid= :iid ");
        const auto bindRow = [iid](Query &q) { q.bindInteger(QStringLiteral("iid"), iid); };
        // The name pairs go before the row, as in Replace.
        RemoveNamePairs(m_dm.qup, CustomerNames, byRow, bindRow);
        Query &del = Prepare(m_dm.qup, {QStringLiteral("delete from x_khmcb "), byRow});
        bindRow(del);
        del.execute();
    });
    // Reloads after the transaction has finished, so the list no longer shows the deleted row.
    Reload();
}
