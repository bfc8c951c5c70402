#include "document/productrecords.h"

#include "common/hzspell.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/listrows.h"
#include "document/noteline.h"

namespace {
const QString Products = QStringLiteral("x_spmcb");
const QString ByKey = QStringLiteral(" where spmc= :spmc and xhgg= :xhgg and sccj= :sccj and dw= :dw ");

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
        Query &up = Prepare(m_dm.qup, {QStringLiteral("update x_spmcb set dj= :dj,pyzjh= :pyzjh,jx= :jx "), ByKey});
        BindKey(up, product);
        up.bindNumber(QStringLiteral("dj"), product.dj);
        up.bindText(QStringLiteral("pyzjh"), PinyinInitials(product.spmc));
        up.bindText(QStringLiteral("jx"), product.jx);
        const bool known = up.execute() > 0;
        if (!known)
            Insert(product, QStringLiteral("0"));
        AddLedgerRow(product, known);
    });
}

void ProductRecords::Replace(const ProductRecord &product, const QString &priceText)
{
    Query &del = Prepare(m_dm.qup, {QStringLiteral("delete from x_spmcb "), ByKey});
    BindKey(del, product);
    del.execute();
    if (product.spmc.isEmpty() || product.xhgg.isEmpty())
        return;
    Insert(product, priceText);
    // A sheet brings no stock: its products get a row only where their form has none, also a product new to the
    // program, whose (0,0) row beside another manufacturer's would only repeat that row's movements.
    AddLedgerRow(product, true);
}

void ProductRecords::Keep(const NoteLine &line, const QString &bz)
{
    // The rows the update changed tell whether the product was known, as counting first would.
    Query &in = Prepare(m_dm.qin, QStringLiteral(" update x_spmcb set dj= :dj,pzwj= :pzwj,bz= :bz,ckdj= :ckdj "
                                                 "where spmc= :spmc and xhgg= :xhgg and sccj= :sccj and dw= :dw  "));
    const auto bindProduct = [&line, &bz](Query &q) {
        q.bindText(QStringLiteral("spmc"), line.spmc);
        q.bindText(QStringLiteral("xhgg"), line.xhgg);
        q.bindText(QStringLiteral("dw"), line.dw);
        q.bindNumber(QStringLiteral("dj"), line.dj);
        q.bindText(QStringLiteral("pzwj"), line.pzwj);
        q.bindText(QStringLiteral("bz"), bz);
        q.bindText(QStringLiteral("sccj"), line.sccj);
        q.bindText(QStringLiteral("ckdj"), line.ckdj);
    };
    bindProduct(in);
    if (in.execute() > 0) {
        // A known product that imports of earlier builds left without a ledger row gets the (0,0) row of the form
        // it is stored with, in one statement that adds nothing where the row is there.
        Prepare(in, {QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) select distinct spmc,xhgg,dw,jx,0,0 "
                                    "from x_spmcb "),
                     ByKey,
                     QStringLiteral("and not exists (select 1 from x_jxcb l where l.spmc=x_spmcb.spmc and "
                                    "l.xhgg=x_spmcb.xhgg and l.dw=x_spmcb.dw and l.jx=x_spmcb.jx) ")});
        BindKey(in, {line.spmc, line.xhgg, line.dw, line.jx, line.sccj, line.dj});
        in.send();
        return;
    }
    Prepare(in, QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,pzwj,bz,sccj,ckdj) "
                               "values(:spmc,:xhgg,:dw,:dj,:pyzjh,:jx,:pzwj,:bz,:sccj,:ckdj)"));
    bindProduct(in);
    in.bindText(QStringLiteral("pyzjh"), PinyinInitials(line.spmc));
    in.bindText(QStringLiteral("jx"), line.jx);
    in.send();
    AddLedgerRow({line.spmc, line.xhgg, line.dw, line.jx, line.sccj, line.dj}, false);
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
        Query &del = Prepare(m_dm.qup, QStringLiteral("delete from x_spmcb where iid= :iid "));
        del.bindInteger(QStringLiteral("iid"), iid);
        del.execute();
        Prepare(del, QStringLiteral("delete from x_jxcb where spmc= :spmc and xhgg= :xhgg and jx= :jx and dw= :dw "
                                    "and not exists (select 1 from x_spmcb where spmc= :spmc and xhgg= :xhgg "
                                    "and jx= :jx and dw= :dw) "));
        del.bindText(QStringLiteral("spmc"), spmc);
        del.bindText(QStringLiteral("xhgg"), xhgg);
        del.bindText(QStringLiteral("jx"), jx);
        del.bindText(QStringLiteral("dw"), dw);
        del.execute();
    });
    Reload();
}

void ProductRecords::Insert(const ProductRecord &product, const QString &ckdj)
{
    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) "
                                                 "values(:spmc,:xhgg,:dw,:dj,:pyzjh,:jx,:ckdj,:sccj)"));
    BindKey(in, product);
    in.bindNumber(QStringLiteral("dj"), product.dj);
    in.bindText(QStringLiteral("pyzjh"), PinyinInitials(product.spmc));
    in.bindText(QStringLiteral("jx"), product.jx);
    in.bindText(QStringLiteral("ckdj"), ckdj);
    in.send();
}

void ProductRecords::AddLedgerRow(const ProductRecord &product, bool onlyWhenMissing)
{
    // The row carries the dosage form that saving a note matches stock movements on.
    Query &in = Prepare(m_dm.qin, onlyWhenMissing
                                      ? QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) select :spmc,:xhgg,"
                                                       ":dw,:jx,0,0 where not exists (select 1 from x_jxcb where "
                                                       "spmc= :spmc and xhgg= :xhgg and dw= :dw and jx= :jx) ")
                                      : QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) "
                                                       "values(:spmc,:xhgg,:dw,:jx,0,0)"));
    in.bindText(QStringLiteral("spmc"), product.spmc);
    in.bindText(QStringLiteral("xhgg"), product.xhgg);
    in.bindText(QStringLiteral("dw"), product.dw);
    in.bindText(QStringLiteral("jx"), product.jx);
    in.send();
}
