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

void MasterDataUpkeep::KeepCustomer(const NoteLine &line)
{
    Query &count = Prepare(m_dm.qcx, QStringLiteral("select count(*) as expr1001 from x_khmcb where khmc= :khmc "));
    count.bindText(QStringLiteral("khmc"), line.khmc);
    Query &in = m_dm.qin;
    if (CountOf(count) > 0) {
        Prepare(in, QStringLiteral(" update x_khmcb set khdh= :khdh,khdz= :khdz where khmc= :khmc "));
    } else {
        Prepare(in, QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values(:khmc,:khdh,:khdz,:pyzjh)"));
        in.bindText(QStringLiteral("pyzjh"), PinyinInitials(line.khmc));
    }
    in.bindText(QStringLiteral("khmc"), line.khmc);
    in.bindText(QStringLiteral("khdh"), line.khdh);
    in.bindText(QStringLiteral("khdz"), line.khdz);
    in.execute();
}

void MasterDataUpkeep::KeepProduct(const NoteLine &line, const QString &bz)
{
    Query &count = Prepare(m_dm.qcx, QStringLiteral("select count(*) as expr1001 from x_spmcb where spmc= :spmc and "
                                                    "xhgg= :xhgg   and dw= :dw  and sccj= :sccj  "));
    count.bindText(QStringLiteral("spmc"), line.spmc);
    count.bindText(QStringLiteral("xhgg"), line.xhgg);
    count.bindText(QStringLiteral("dw"), line.dw);
    count.bindText(QStringLiteral("sccj"), line.sccj);
    const bool known = CountOf(count) > 0;

    // A known product follows the line's price; its dosage form and mnemonic code stay as stored.
    Query &in = m_dm.qin;
    if (known) {
        Prepare(in, QStringLiteral(" update x_spmcb set dj= :dj,pzwj= :pzwj,bz= :bz,ckdj= :ckdj where spmc= :spmc "
                                   "and xhgg= :xhgg and sccj= :sccj and dw= :dw  "));
    } else {
        Prepare(in, QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,pzwj,bz,sccj,ckdj) "
                                   "values(:spmc,:xhgg,:dw,:dj,:pyzjh,:jx,:pzwj,:bz,:sccj,:ckdj)"));
        in.bindText(QStringLiteral("pyzjh"), PinyinInitials(line.spmc));
        in.bindText(QStringLiteral("jx"), line.jx);
    }
    in.bindText(QStringLiteral("spmc"), line.spmc);
    in.bindText(QStringLiteral("xhgg"), line.xhgg);
    in.bindText(QStringLiteral("dw"), line.dw);
    in.bindNumber(QStringLiteral("dj"), line.dj);
    in.bindText(QStringLiteral("pzwj"), line.pzwj);
    in.bindText(QStringLiteral("bz"), bz);
    in.bindText(QStringLiteral("sccj"), line.sccj);
    in.bindText(QStringLiteral("ckdj"), line.ckdj);
    in.execute();
    if (known)
        return;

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
    Query &count = Prepare(m_dm.qcx, QStringLiteral("select count(*) as expr1001 from x_sccjb where sccj= :sccj "));
    count.bindText(QStringLiteral("sccj"), line.sccj);
    if (CountOf(count) > 0)
        return;
    Query &up = Prepare(m_dm.qup, QStringLiteral("insert into x_sccjb(sccj,pyzjh) values(:sccj,:pyzjh )"));
    up.bindText(QStringLiteral("sccj"), line.sccj);
    up.bindText(QStringLiteral("pyzjh"), PinyinInitials(line.sccj));
    up.execute();
}

void MasterDataUpkeep::KeepBatch(const NoteLine &line)
{
    // The expiry date is bound as the working line stores it, so one batch typed two ways is one record; an empty
    // date matches a record without one (also one stored as empty text by an earlier version).
    Query &count = Prepare(m_dm.qcx, QStringLiteral("select count(*) as expr1001 from x_jyb where spmc= :spmc and "
                                                    "xhgg= :xhgg and sccj= :sccj and ph= :ph and pzwj= :pzwj and "
                                                    "coalesce(yxrq,'')= coalesce(:yxrq,'') "));
    const auto bindBatch = [&line](Query &q) {
        q.bindText(QStringLiteral("spmc"), line.spmc);
        q.bindText(QStringLiteral("xhgg"), line.xhgg);
        q.bindText(QStringLiteral("sccj"), line.sccj);
        q.bindText(QStringLiteral("ph"), line.ph);
        q.bindText(QStringLiteral("pzwj"), line.pzwj);
        q.bindDateText(QStringLiteral("yxrq"), line.yxrq);
    };
    bindBatch(count);
    if (CountOf(count) > 0)
        return;
    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) "
                                                 "values(:spmc,:xhgg,:sccj,:ph,:pzwj,:yxrq)"));
    bindBatch(in);
    in.execute();
}
