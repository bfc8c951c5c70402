// The batch stock on a database of about a million saved lines: the batches offered to a line (those with stock,
// nearest expiry first) until the dialog's grid has painted, for the product form with the most batches and for one
// with few, beside raw SQLite running the statement text and values the offer built; then the questions asked before
// a line of a batch ships, and the stock page's batch list.
// Usage: bench_batches big.mdb   (made by pellora-bigdb; see the README)

#include "benchtable.h"

#include "common/today.h"
#include "data/datamod.h"
#include "document/batchstock.h"
#include "document/docnumber.h"
#include "document/noteline.h"
#include "print/fonts.h"
#include "widgets/dbgrid.h"

#include <QApplication>
#include <QSqlQuery>

namespace {

// The form of the product with the most, or the fewest, batches in stock.
NoteLine FormWith(TDemoDM &dm, const char *order)
{
    QSqlQuery q(dm.democnn.database());
    q.exec(QStringLiteral("select spmc,xhgg,dw,jx,max(ph),max(yxrq) from x_phkcb where sl> 0 group by spmc,xhgg,dw,jx "
                          "order by count(*) %1 limit 1")
               .arg(QLatin1String(order)));
    NoteLine line;
    if (q.next()) {
        line.spmc = q.value(0).toString();
        line.xhgg = q.value(1).toString();
        line.dw = q.value(2).toString();
        line.jx = q.value(3).toString();
        line.ph = q.value(4).toString();
        line.yxrq = q.value(5).toString();
    }
    line.djh = NewDocumentNumber(dm);
    line.sl = 1;
    line.djlx = QStringLiteral("出库单");
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    bench::drawOffscreen();
    QApplication app(argc, argv);
    app.setFont(SongFont(9));
    bench::failOnMessageBoxes();
    const QString file = bench::databaseArgument(app.arguments(), "bench_batches");

    TDemoDM dm;
    DemoDM = &dm;
    dm.setDatabaseFile(file);
    dm.OpenConnection();
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    {
        QSqlQuery q(dm.democnn.database());
        q.exec(QStringLiteral("select (select count(*) from x_djmxb), (select count(*) from x_phkcb)"));
        q.next();
        std::printf("%lld saved lines, %lld batches\n\n", q.value(0).toLongLong(), q.value(1).toLongLong());
    }
    DbGrid grid;
    grid.resize(640, 400);
    grid.show();
    grid.setQuery(&dm.qdcjy);

    const NoteLine most = FormWith(dm, "desc"), fewest = FormWith(dm, "asc");
    bench::header();
    for (const auto &[what, line] : {std::pair{"the form with the most batches", most},
                                     std::pair{"a form with the fewest batches", fewest}}) {
        BatchStock(dm).OpenOffer(dm.qdcjy, line);
        grid.viewport()->repaint();
        int rows = 0;
        const double ms = bench::medianMs(21, [&] {
            BatchStock(dm).OpenOffer(dm.qdcjy, line);
            grid.viewport()->repaint();
            rows = dm.qdcjy.recordCount();
        });
        qint64 rawRows = 0;
        const double rawMs = bench::medianMs(21, [&] { rawRows = bench::rawRead(raw, dm.qdcjy); });
        if (rows != rawRows) {
            std::fprintf(stderr, "%s: %d rows, raw %lld\n", what, rows, rawRows);
            return 1;
        }
        bench::row(QStringLiteral("batch offer, %1 (%L2 batches), grid ready").arg(QLatin1String(what)).arg(rows), ms,
                   rawMs);
        dm.qdcjy.close();
    }

    BatchStock::Rules rules;
    rules.today = CurrentDay();
    QStringList doubts;
    const double asked = bench::medianMs(21, [&] { doubts = BatchStock(dm).Doubts(most, rules); });
    BatchStock::Open(dm.qphkc, {most.spmc, most.xhgg, most.dw, most.jx});
    const double listed =
        bench::medianMs(21, [&] { BatchStock::Open(dm.qphkc, {most.spmc, most.xhgg, most.dw, most.jx}); });
    const double rawListed = bench::medianMs(21, [&] { bench::rawRead(raw, dm.qphkc); });
    bench::row(QStringLiteral("stock page's batch list, the form with the most batches"), listed, rawListed);
    std::printf("\nQuestions before a line of a batch of the form with the most batches ships (%lld asked): %.2f ms\n",
                static_cast<long long>(doubts.size()), asked);
    sqlite3_close(raw);
    return 0;
}
