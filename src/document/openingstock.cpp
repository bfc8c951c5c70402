/*
 * Books a product form's opening stock as an inbound note carrying the fixed Customer name. A
 * shared helper selects the opening lines of the form and batch from x_djmxb. ReadCurrent sums
 * their quantity and amount. Book collects their note numbers and removes each through
 * NoteArchive, then saves one new line built by Line, all in one transaction under the notes'
 * turn.
 */
#include "document/openingstock.h"

#include "common/global.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "data/employeenumbers.h"
#include "document/notearchive.h"
#include "document/noteline.h"

#include <QStringList>

const QString OpeningStock::Customer = QStringLiteral("期初库存");

bool InboundAllowed(const TGlobal &settings, const QString &operatorNo)
{
    // The super-user number is let through whatever the setting holds.
    return operatorNo == SuperUserNumber || settings.strrkd == QLatin1String("Y");
}

namespace {
// The lines of the opening notes of the form's batch.
Query &PrepareOpeningLines(TDemoDM &dm, const OpeningStock &opening, const QString &columns)
{
    // coalesce makes a line with a null batch match an empty ph, so the opening stock without a
    // batch is found too.
    Query &q = Prepare(dm.qcx, QStringLiteral("select %1 from x_djmxb where khmc= :khmc and djlx= :djlx and spmc= :spmc "
                                              "and xhgg= :xhgg and dw= :dw and jx= :jx and coalesce(ph,'')= :ph ").arg(columns));
    q.bindText(QStringLiteral("khmc"), OpeningStock::Customer);
    q.bindText(QStringLiteral("djlx"), QStringLiteral("入库单"));
    q.bindText(QStringLiteral("spmc"), opening.spmc);
    q.bindText(QStringLiteral("xhgg"), opening.xhgg);
    q.bindText(QStringLiteral("dw"), opening.dw);
    q.bindText(QStringLiteral("jx"), opening.jx);
    q.bindText(QStringLiteral("ph"), opening.ph);
    return q;
}
} // namespace

void OpeningStock::ReadCurrent(TDemoDM &dm)
{
    Query &q = PrepareOpeningLines(dm, *this, QStringLiteral("sum(sl) as expr1001, sum(je) as expr1002"));
    q.open();
    sl = q.number(QStringLiteral("expr1001"));
    je = q.number(QStringLiteral("expr1002"));
    q.close();
}

QString OpeningStock::Book(TDemoDM &dm) const
{
    QString number;
    InTransaction(dm.democnn, [&] {
        dm.democnn.waitForTurn(Connection::Turn::Notes);
        Query &earlier = PrepareOpeningLines(dm, *this, QStringLiteral("distinct djh"));
        earlier.open();
        QStringList numbers;
        // The numbers are collected and the query closed before any removal, so no note is removed
        // while its rows are still being read.
        for (earlier.first(); !earlier.eof(); earlier.next())
            numbers << earlier.text(QStringLiteral("djh"));
        earlier.close();
        NoteArchive archive(dm);
        // The earlier opening notes go with an entry each that keeps them; the new one gets its own.
        for (const QString &replaced : numbers)
            archive.Remove(replaced, QStringLiteral("期初库存更正"));
        number = archive.SaveInboundLine(Line());
    });
    return number;
}

NoteLine OpeningStock::Line() const
{
    NoteLine line;
    line.khmc = Customer;
    line.drq = drq;
    line.jsr = jsr;
    line.spmc = spmc;
    line.xhgg = xhgg;
    line.dw = dw;
    line.jx = jx;
    line.ph = ph;
    line.yxrq = yxrq;
    line.sl = sl;
    line.je = je;
    // Example: sl 4 and je 10 give dj 2.5; sl 0 gives dj 0 instead of dividing by zero.
    line.dj = sl != 0 ? je / sl : 0;
    line.zl = QStringLiteral("合格");
    return line;
}
