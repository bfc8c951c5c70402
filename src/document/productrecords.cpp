#include "document/productrecords.h"

#include "common/error.h"
#include "common/hzspell.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/batchstock.h"
#include "document/licences.h"
#include "document/listrows.h"
#include "document/namepairrecords.h"
#include "document/noteline.h"

namespace {
const QString Products = QStringLiteral("x_spmcb");
const QString Outbound = QStringLiteral("出库单");
const QString ByKey = QStringLiteral(" where spmc= :spmc and xhgg= :xhgg and sccj= :sccj and dw= :dw ");

// Binds the ledger's key: name, specification, unit and dosage form.
void BindForm(Query &q, const QString &spmc, const QString &xhgg, const QString &dw, const QString &jx)
{
    q.bindText(QStringLiteral("spmc"), spmc);
    q.bindText(QStringLiteral("xhgg"), xhgg);
    q.bindText(QStringLiteral("dw"), dw);
    q.bindText(QStringLiteral("jx"), jx);
}

void BindKey(Query &q, const ProductRecord &product)
{
    q.bindText(QStringLiteral("spmc"), product.spmc);
    q.bindText(QStringLiteral("xhgg"), product.xhgg);
    q.bindText(QStringLiteral("sccj"), product.sccj);
    q.bindText(QStringLiteral("dw"), product.dw);
}
} // namespace

void ProductRecords::Reload()
{
    ReloadList(m_dm.qsp, Products);
}

void ProductRecords::Save(const ProductRecord &product)
{
    InTransaction(m_dm.democnn, [&] {
        // Another workstation adding the same product waits, so that it is not there twice.
        m_dm.democnn.waitForTurn(Connection::Turn::MasterData);
        Query &stored = Prepare(m_dm.qcx, {QStringLiteral("select jx from x_spmcb "), ByKey});
        BindKey(stored, product);
        stored.open();
        const bool hadForm = !stored.isEmpty();
        const QString storedForm = stored.text(QStringLiteral("jx"));
        stored.close();
        // An empty packaging field keeps the packaging the lines gave the product.
        Query &up = Prepare(m_dm.qup, {QStringLiteral("update x_spmcb set dj= :dj,pyzjh= :pyzjh,cyzjh= :cyzjh,jx= :jx,"
                                                      "bz= case when :bz= '' then bz else :bz end "),
                                       ByKey});
        BindKey(up, product);
        up.bindText(QStringLiteral("bz"), product.bz);
        up.bindNumber(QStringLiteral("dj"), product.dj);
        up.bindText(QStringLiteral("pyzjh"), PinyinInitials(product.spmc));
        up.bindText(QStringLiteral("cyzjh"), WordInitials(product.spmc));
        up.bindText(QStringLiteral("jx"), product.jx);
        if (up.execute() == 0)
            Insert(product, QStringLiteral("0"));
        if (hadForm && storedForm.compare(product.jx, Qt::CaseInsensitive) != 0)
            CarryLedgerRow(product, storedForm);
        AddLedgerRow(product);
        LicenceRecords(m_dm).SetProductCategory(product.spmc, product.xhgg, product.sccj, product.dw, product.jylb);
    });
}

void ProductRecords::CarryLedgerRow(const ProductRecord &product, const QString &from)
{
    const auto bindForm = [&product](Query &q, const QString &jx) { BindForm(q, product.spmc, product.xhgg, product.dw, jx); };
    const QString form = QStringLiteral(" where spmc= :spmc and xhgg= :xhgg and dw= :dw and jx= :jx ");
    // Another manufacturer's product of the old form still moves the old row: it stays theirs.
    Query &count = Prepare(m_dm.qcx, {QStringLiteral("select count(*) as expr1001 from x_spmcb "), form});
    bindForm(count, from);
    if (CountOf(count) > 0)
        return;
    Prepare(count, {QStringLiteral("select count(*) as expr1001 from x_jxcb "), form});
    bindForm(count, product.jx);
    QStringList statements;
    if (CountOf(count) == 0) {
        statements << QStringLiteral("update x_jxcb set jx= :jx where spmc= :spmc and xhgg= :xhgg and dw= :dw and jx= :old ");
    } else {
        // The new form's row takes the old row's stock, and the old row goes.
        statements << QStringLiteral("update x_jxcb set sl=x_jxcb.sl+o.sl,je=x_jxcb.je+o.je from (select sum(sl) as sl,"
                                     "sum(je) as je from x_jxcb where spmc= :spmc and xhgg= :xhgg and dw= :dw and "
                                     "jx= :old having count(*)> 0) as o")
                          + form
                   << QStringLiteral("delete from x_jxcb where spmc= :spmc and xhgg= :xhgg and dw= :dw and jx= :old ");
    }
    for (const QString &statement : statements) {
        Query &up = Prepare(m_dm.qup, statement);
        bindForm(up, product.jx);
        up.bindText(QStringLiteral("old"), from);
        up.send();
    }
    BatchStock(m_dm).CarryForm({product.spmc, product.xhgg, product.dw, from}, product.jx);
}

void ProductRecords::Replace(const ProductRecord &product, const QString &priceText, bool withCategory)
{
    RemoveNamePairs(m_dm.qup, ProductNames, ByKey, [&product](Query &q) { BindKey(q, product); });
    Query &del = Prepare(m_dm.qup, {QStringLiteral("delete from x_spmcb "), ByKey});
    BindKey(del, product);
    del.execute();
    if (product.spmc.isEmpty() || product.xhgg.isEmpty())
        return;
    Insert(product, priceText);
    // A sheet brings no stock: its products get a row only where their form has none.
    AddLedgerRow(product);
    if (withCategory)
        LicenceRecords(m_dm).SetProductCategory(product.spmc, product.xhgg, product.sccj, product.dw, product.jylb);
}

void ProductRecords::Keep(const NoteLine &line, const QString &bz)
{
    // The product's price is what it sells for: an inbound line's price is a purchase price and leaves it.
    const bool sold = line.djlx == Outbound;
    // The rows the update changed tell whether the product was known, as counting first would.
    Query &in = Prepare(m_dm.qin, {QStringLiteral(" update x_spmcb set "), sold ? QStringLiteral("dj= :dj,") : QString(),
                                   QStringLiteral("pzwj= :pzwj,bz= :bz,ckdj= :ckdj "
                                                  "where spmc= :spmc and xhgg= :xhgg and sccj= :sccj and dw= :dw  ")});
    const auto bindProduct = [&line, &bz](Query &q, bool withPrice) {
        q.bindText(QStringLiteral("spmc"), line.spmc);
        q.bindText(QStringLiteral("xhgg"), line.xhgg);
        q.bindText(QStringLiteral("dw"), line.dw);
        if (withPrice)
            q.bindNumber(QStringLiteral("dj"), line.dj);
        q.bindText(QStringLiteral("pzwj"), line.pzwj);
        q.bindText(QStringLiteral("bz"), bz);
        q.bindText(QStringLiteral("sccj"), line.sccj);
        q.bindText(QStringLiteral("ckdj"), line.ckdj);
    };
    bindProduct(in, sold);
    if (in.execute() > 0) {
        // A known product that imports of earlier builds left without a ledger row gets the (0,0) row of the form
        // it is stored with, in one statement that adds nothing where the row is there.
        Prepare(in, {QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) select distinct spmc,xhgg,dw,jx,0,0 "
                                    "from x_spmcb "),
                     ByKey,
                     QStringLiteral("and not exists (select 1 from x_jxcb l where l.spmc=x_spmcb.spmc and "
                                    "l.xhgg=x_spmcb.xhgg and l.dw=x_spmcb.dw and l.jx=x_spmcb.jx) ")});
        BindKey(in, {line.spmc, line.xhgg, line.dw, line.jx, line.sccj, line.dj, bz, QString()});
        in.send();
        return;
    }
    Prepare(in, QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,cyzjh,jx,pzwj,bz,sccj,ckdj) "
                               "values(:spmc,:xhgg,:dw,:dj,:pyzjh,:cyzjh,:jx,:pzwj,:bz,:sccj,:ckdj)"));
    bindProduct(in, true);
    in.bindText(QStringLiteral("pyzjh"), PinyinInitials(line.spmc));
    in.bindText(QStringLiteral("cyzjh"), WordInitials(line.spmc));
    in.bindText(QStringLiteral("jx"), line.jx);
    in.send();
    const ProductRecord added{line.spmc, line.xhgg, line.dw, line.jx, line.sccj, line.dj, bz, QString()};
    AddNamePairs(in, ProductNames, line.spmc, ByKey, [&added](Query &q) { BindKey(q, added); });
    AddLedgerRow(added);
}

std::optional<ProductRecord> ProductRecords::NearProduct(const NoteLine &line)
{
    // The line's own product, where it is known, comes first; the unit compares as the product's key does.
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select case when dw= :dw then 1 else 0 end as same,dw,jx,dj from x_spmcb "
                                                "where spmc= :spmc and xhgg= :xhgg and sccj= :sccj order by same desc,iid "));
    q.bindText(QStringLiteral("dw"), line.dw);
    q.bindText(QStringLiteral("spmc"), line.spmc);
    q.bindText(QStringLiteral("xhgg"), line.xhgg);
    q.bindText(QStringLiteral("sccj"), line.sccj);
    q.open();
    std::optional<ProductRecord> near;
    if (!q.isEmpty() && q.integer(QStringLiteral("same")) == 0) {
        near = ProductRecord();
        near->spmc = line.spmc;
        near->xhgg = line.xhgg;
        near->dw = q.text(QStringLiteral("dw"));
        near->jx = q.text(QStringLiteral("jx"));
        near->sccj = line.sccj;
        near->dj = q.number(QStringLiteral("dj"));
    }
    q.close();
    return near;
}

void ProductRecords::DeleteCurrent()
{
    Query &sp = m_dm.qsp;
    if (!sp.hasRows())
        return;
    const qint64 iid = sp.integer(QStringLiteral("iid"));
    const QString spmc = sp.text(QStringLiteral("spmc")), xhgg = sp.text(QStringLiteral("xhgg")),
                  dw = sp.text(QStringLiteral("dw")), jx = sp.text(QStringLiteral("jx"));
    InTransaction(m_dm.democnn, [&] {
        m_dm.democnn.waitForTurn(Connection::Turn::MasterData);
        // The last product of its form takes the ledger row along: only while it holds no stock, so that a
        // deleted note of it never brings back stock to a row that started again at nothing.
        Query &stock = Prepare(m_dm.qcx, QStringLiteral("select sl from x_jxcb where spmc= :spmc and xhgg= :xhgg "
                                                        "and jx= :jx and dw= :dw and sl<> 0 and not exists (select 1 "
                                                        "from x_spmcb where spmc= :spmc and xhgg= :xhgg and jx= :jx "
                                                        "and dw= :dw and iid<> :iid) "));
        BindForm(stock, spmc, xhgg, dw, jx);
        stock.bindInteger(QStringLiteral("iid"), iid);
        stock.open();
        if (!stock.isEmpty()) {
            const QString refusal = QStringLiteral("该药品还有库存 %1，不能删除。").arg(stock.text(QStringLiteral("sl")));
            stock.close();
            throw PelloraError(refusal);
        }
        stock.close();
        const QString byRow = QStringLiteral(" where iid= :iid ");
        const auto bindRow = [iid](Query &q) { q.bindInteger(QStringLiteral("iid"), iid); };
        RemoveNamePairs(m_dm.qup, ProductNames, byRow, bindRow);
        Query &del = Prepare(m_dm.qup, {QStringLiteral("delete from x_spmcb "), byRow});
        bindRow(del);
        del.execute();
        Prepare(del, QStringLiteral("delete from x_jxcb where spmc= :spmc and xhgg= :xhgg and jx= :jx and dw= :dw "
                                    "and not exists (select 1 from x_spmcb where spmc= :spmc and xhgg= :xhgg "
                                    "and jx= :jx and dw= :dw) "));
        BindForm(del, spmc, xhgg, dw, jx);
        del.execute();
        BatchStock(m_dm).DropFormWithoutLedger({spmc, xhgg, dw, jx});
    });
    Reload();
}

void ProductRecords::Insert(const ProductRecord &product, const QString &ckdj)
{
    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,cyzjh,jx,ckdj,sccj,bz) "
                                                 "values(:spmc,:xhgg,:dw,:dj,:pyzjh,:cyzjh,:jx,:ckdj,:sccj,:bz)"));
    BindKey(in, product);
    in.bindText(QStringLiteral("bz"), product.bz);
    in.bindNumber(QStringLiteral("dj"), product.dj);
    in.bindText(QStringLiteral("pyzjh"), PinyinInitials(product.spmc));
    in.bindText(QStringLiteral("cyzjh"), WordInitials(product.spmc));
    in.bindText(QStringLiteral("jx"), product.jx);
    in.bindText(QStringLiteral("ckdj"), ckdj);
    in.send();
    AddNamePairs(in, ProductNames, product.spmc, ByKey, [&product](Query &q) { BindKey(q, product); });
}

void ProductRecords::AddLedgerRow(const ProductRecord &product)
{
    // The row carries the dosage form that saving a note matches stock movements on; one row per form, whichever
    // manufacturer's products share it, so that a line moves the stock once.
    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) select :spmc,:xhgg,"
                                                 ":dw,:jx,0,0 where not exists (select 1 from x_jxcb where "
                                                 "spmc= :spmc and xhgg= :xhgg and dw= :dw and jx= :jx) "));
    BindForm(in, product.spmc, product.xhgg, product.dw, product.jx);
    in.send();
}
