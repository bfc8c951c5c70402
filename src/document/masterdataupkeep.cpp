#include "document/masterdataupkeep.h"

#include "common/hzspell.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "document/noteline.h"

void MasterDataUpkeep::Keep(const NoteLine &line, const QString &bz)
{
    // Two workstations confirming the same new product look for it and add it one after the other: it is added once.
    m_dm.democnn.waitForTurn(Connection::Turn::MasterData);
    KeepCustomer(line);
    KeepProduct(line, bz);
    KeepManufacturer(line);
    KeepBatch(line);
}

// Each step sends what its rule needs and no more: a known customer or product is updated at once (the rows the
// update changed tell whether it was known, as counting first would), a manufacturer or batch is added by one
// statement that adds it only when absent.
void MasterDataUpkeep::KeepCustomer(const NoteLine &line)
{
    Query &in = Prepare(m_dm.qin, QStringLiteral(" update x_khmcb set khdh= :khdh,khdz= :khdz where khmc= :khmc "));
    const auto bindCustomer = [&line](Query &q) {
        q.bindText(QStringLiteral("khmc"), line.khmc);
        q.bindText(QStringLiteral("khdh"), line.khdh);
        q.bindText(QStringLiteral("khdz"), line.khdz);
    };
    bindCustomer(in);
    if (in.execute() > 0)
        return;
    Prepare(in, QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values(:khmc,:khdh,:khdz,:pyzjh)"));
    bindCustomer(in);
    in.bindText(QStringLiteral("pyzjh"), PinyinInitials(line.khmc));
    in.execute();
}

void MasterDataUpkeep::KeepProduct(const NoteLine &line, const QString &bz)
{
    // A known product follows the line's price; its dosage form and mnemonic code stay as stored.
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
    if (in.execute() > 0)
        return;
    Prepare(in, QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,pzwj,bz,sccj,ckdj) "
                               "values(:spmc,:xhgg,:dw,:dj,:pyzjh,:jx,:pzwj,:bz,:sccj,:ckdj)"));
    bindProduct(in);
    in.bindText(QStringLiteral("pyzjh"), PinyinInitials(line.spmc));
    in.bindText(QStringLiteral("jx"), line.jx);
    in.execute();

    // The new product's ledger row carries the dosage form that saving matches stock movements on.
    Prepare(in, QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values(:spmc,:xhgg,:dw,:jx,:sl,:je)"));
    in.bindText(QStringLiteral("spmc"), line.spmc);
    in.bindText(QStringLiteral("xhgg"), line.xhgg);
    in.bindText(QStringLiteral("dw"), line.dw);
    in.bindText(QStringLiteral("jx"), line.jx);
    in.bindInteger(QStringLiteral("sl"), 0);
    in.bindInteger(QStringLiteral("je"), 0);
    in.execute();
}

void MasterDataUpkeep::KeepManufacturer(const NoteLine &line)
{
    if (line.sccj.isEmpty())
        return;
    Query &up = Prepare(m_dm.qup, QStringLiteral("insert into x_sccjb(sccj,pyzjh) select :sccj,:pyzjh "
                                                 "where not exists (select 1 from x_sccjb where sccj= :sccj) "));
    up.bindText(QStringLiteral("sccj"), line.sccj);
    up.bindText(QStringLiteral("pyzjh"), PinyinInitials(line.sccj));
    up.execute();
}

void MasterDataUpkeep::KeepBatch(const NoteLine &line)
{
    // The expiry date is bound as the working line stores it, so one batch typed two ways is one record; an empty
    // date matches a record without one (also one stored as empty text by an earlier version).
    Query &in = Prepare(m_dm.qin, {QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) "
                                                  "select :spmc,:xhgg,:sccj,:ph,:pzwj,:yxrq "),
                                   QStringLiteral("where not exists (select 1 from x_jyb where spmc= :spmc and "
                                                  "xhgg= :xhgg and sccj= :sccj and ph= :ph and pzwj= :pzwj and "
                                                  "coalesce(yxrq,'')= coalesce(:yxrq,'')) ")});
    in.bindText(QStringLiteral("spmc"), line.spmc);
    in.bindText(QStringLiteral("xhgg"), line.xhgg);
    in.bindText(QStringLiteral("sccj"), line.sccj);
    in.bindText(QStringLiteral("ph"), line.ph);
    in.bindText(QStringLiteral("pzwj"), line.pzwj);
    in.bindDateText(QStringLiteral("yxrq"), line.yxrq);
    in.execute();
}
