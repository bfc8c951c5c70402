#include "document/workingnote.h"

#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/masterdataupkeep.h"
#include "document/noteline.h"
#include "document/tracecodes.h"

namespace {
const QString WorkingLines = QStringLiteral("select * from x_djmxlsb order by iid ");

QString UpdateStatement()
{
    QStringList assignments;
    for (const QString &column : NoteLine::ChangedColumns)
        assignments << column + QStringLiteral("= :") + column;
    return QStringLiteral("update x_djmxlsb set %1 where iid= :iid ").arg(assignments.join(QLatin1Char(',')));
}
} // namespace

void WorkingNote::AddLine(const NoteLine &line, const QString &bz)
{
    InTransaction(m_dm.democnn, [&] {
        Query &in = Prepare(m_dm.qin, InsertLineStatement());
        BindLine(in, line);
        in.send();
        MasterDataUpkeep(m_dm).Keep(line, bz);
    });
}

void WorkingNote::ChangeLine(qint64 iid, const NoteLine &line)
{
    Query &in = Prepare(m_dm.qin, UpdateStatement());
    BindLine(in, line, NoteLine::ChangedColumns);
    in.bindInteger(QStringLiteral("iid"), iid);
    in.send();
}

void WorkingNote::DeleteLine(qint64 iid)
{
    InTransaction(m_dm.democnn, [&] {
        TraceCodes(m_dm).removeWorkingLine(iid);
        Query &up = Prepare(m_dm.qup, QStringLiteral("delete from x_djmxlsb where iid= :iid "));
        up.bindInteger(QStringLiteral("iid"), iid);
        up.send();
    });
}

void WorkingNote::Clear()
{
    InTransaction(m_dm.democnn, [&] {
        TraceCodes(m_dm).clearWorking();
        Prepare(m_dm.qup, QStringLiteral("delete from x_djmxlsb ")).send();
    });
}

WorkingNote::Loaded WorkingNote::Load(const QString &number)
{
    Loaded loaded;
    loaded.number = number;
    Query &lines = m_dm.qsplsb;
    try {
        InTransaction(m_dm.democnn, [&] {
            Clear();
            Query &in = Prepare(m_dm.qin, QStringLiteral(" insert into x_djmxlsb select * from x_djmxb where djh= :djh "));
            in.bindText(QStringLiteral("djh"), number);
            in.send();
            TraceCodes(m_dm).loadSaved(number);
            OpenLines();
            SavedHeader(number, loaded.header);
        });
    } catch (...) {
        // The grid shows what the table holds after the rollback.
        ReloadLines();
        throw;
    }
    ReadLine(lines, loaded);
    return loaded;
}

void WorkingNote::ReadLine(const Query &line, Loaded &into)
{
    auto text = [&line](const char *field) { return line.text(QLatin1String(field)); };
    into.drq = text("drq");
    into.khmc = text("khmc");
    into.khdh = text("khdh");
    into.khdz = text("khdz");
    into.jsr = text("jsr");
    into.ywy = text("ywy");
    into.ylk = text("ylk");
    into.sccj = text("sccj");
    into.jx = text("jx");
    into.ph = text("ph");
    into.yxrq = text("yxrq");
    into.zl = text("zl");
    into.djlx = text("djlx");
}

bool WorkingNote::SavedHeader(const QString &number, Loaded::Header &header)
{
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select * from x_djhzb where djh= :djh "));
    q.bindText(QStringLiteral("djh"), number);
    q.open();
    auto text = [&q](const char *field) { return q.text(QLatin1String(field)); };
    header = {text("dflxr"), text("jsr"), text("ywy"), text("ylk"), text("sgdh"), text("djzs"), text("zpzs"),
              text("psfs"), text("dbfs")};
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

void WorkingNote::OpenLines()
{
    Reopen(m_dm.qsplsb, WorkingLines);
}

void WorkingNote::ReloadLines()
{
    OpenLines();
    m_dm.qsplsb.last();
}

void WorkingNote::ReloadLinesAt(qint64 iid)
{
    OpenLines();
    m_dm.qsplsb.locate(QStringLiteral("iid"), iid);
}

WorkingNote::Totals WorkingNote::totals()
{
    Query &q = Prepare(m_dm.qsum, QStringLiteral("select sum(sl) as expr1001 ,sum(je) as expr1002 from x_djmxlsb "));
    q.open();
    const Totals totals{q.number(QStringLiteral("expr1001")), q.number(QStringLiteral("expr1002"))};
    q.close();
    return totals;
}

double WorkingNote::packageCount()
{
    Query &q = Prepare(m_dm.qsum, QStringLiteral("select sum(js) as expr1001 from x_djmxlsb "));
    q.open();
    const double count = q.number(QStringLiteral("expr1001"));
    q.close();
    return count;
}

QString WorkingNote::greatestNumber(const QString &prefix)
{
    Query &q = Prepare(m_dm.qmax, QStringLiteral("select max(djh) as expr1001 from x_djmxlsb where djh like :djh "));
    q.bindText(QStringLiteral("djh"), prefix + QLatin1Char('%'));
    q.open();
    const QString greatest = q.text(QStringLiteral("expr1001"));
    q.close();
    return greatest;
}
