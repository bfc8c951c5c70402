#include "document/workingnote.h"

#include "common/error.h"

#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/masterdataupkeep.h"
#include "document/noteline.h"
#include "document/productrecords.h"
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

// Every column of the current row as text; none when there is no row.
WorkingNote::Texts TextsOf(const Query &row)
{
    WorkingNote::Texts texts;
    if (row.hasRows()) {
        for (const QString &column : row.fieldNames())
            texts.insert(column, row.text(column));
    }
    return texts;
}
} // namespace

QStringList WorkingNote::Doubts(const NoteLine &line)
{
    QStringList doubts;
    // Enter pressed through every field leaves the quantity at its "0".
    if (line.sl == 0)
        doubts << QStringLiteral("数量为0，确定要输入这一行吗？");
    // A mistyped unit would add a product, with a ledger row of its own that outlives the line.
    if (const std::optional<ProductRecord> near = ProductRecords(m_dm).NearProduct(line))
        doubts << QStringLiteral("新建商品 %1 %2 %3，单位%4，剂型%5？已有同名同规格同厂家的商品，单位%6，剂型%7。")
                      .arg(line.spmc, line.xhgg, line.sccj, line.dw, line.jx, near->dw, near->jx);
    return doubts;
}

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
    InTransaction(m_dm.democnn, [&] {
        Query &in = Prepare(m_dm.qin, UpdateStatement());
        BindLine(in, line, NoteLine::ChangedColumns);
        in.bindInteger(QStringLiteral("iid"), iid);
        in.send();
        // The codes were checked against the line's product: they must belong to the product it has now.
        TraceCodes(m_dm).refuseOtherProducts(iid);
    });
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
            SavedHeader(number, loaded.header);
            // Last, so that a wait cancelled before leaves the grid as it was.
            OpenLines();
        });
    } catch (const ActionCancelled &) {
        // The operator gave up on a server that does not answer: the transaction goes with the connection, and
        // the grid still shows the working lines as they were. The next action connects again.
        throw;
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
    into.line = TextsOf(line);
}

bool WorkingNote::SavedHeader(const QString &number, Texts &header)
{
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select * from x_djhzb where djh= :djh "));
    q.bindText(QStringLiteral("djh"), number);
    q.open();
    header = TextsOf(q);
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
    Query &q = Prepare(m_dm.qsum, QStringLiteral("select sum(cast(sl as numeric)) as expr1001 ,"
                                                 "sum(cast(je as numeric)) as expr1002 from x_djmxlsb "));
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
