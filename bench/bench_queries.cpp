// The query pages' statements on a database of about a million saved lines, each beside raw SQLite's C API
// running the same statement on the same file in the same process; then the memory the whole-table detail query
// holds, how long the user-interface thread waits at most meanwhile, and locating a line in it.
// Usage: bench_queries big.mdb   (made by pellora-bigdb; see the README)

#include "benchtable.h"

#include "widgets/dbgrid.h"
#include "widgets/queryprogress.h"
#include "data/backgroundread.h"
#include "data/datamod.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <malloc.h>

namespace {

const int Rounds = 3;
const int ShortRounds = 11;
const double ShortMs = 200;

struct Period
{
    const char *name;
    QString from, to; // empty: the date fields emptied, all dates match
};

struct Statement
{
    QString page;
    QString sql;
    bench::Params params;
};

// The statements as the pages build them with their conditions panel empty but for the dates.
QList<Statement> PageStatements(const Period &p)
{
    const bench::Params anyCustomer = {{":khmc", QStringLiteral("%")}, {":khzjh", QStringLiteral("%")}};
    QString dates;
    bench::Params dated;
    if (!p.from.isEmpty()) {
        dates += QStringLiteral(" and drq>= :rq0 ");
        dated.push_back({":rq0", p.from});
    }
    if (!p.to.isEmpty()) {
        dates += QStringLiteral(" and drq<= :rq1 ");
        dated.push_back({":rq1", p.to});
    }
    bench::Params pageParams = anyCustomer;
    pageParams.insert(pageParams.end(), dated.begin(), dated.end());
    pageParams.push_back({":djlx", QStringLiteral("出库单")});
    const QString customer = QStringLiteral("where (khmc like :khmc or khzjh like :khzjh ) ");
    const QString outbound = QStringLiteral(" and djlx= :djlx ");

    QList<Statement> list = {
        {QStringLiteral("detail query list"),
         QStringLiteral("select * from x_djmxb ") + customer + dates + outbound + QStringLiteral(" order by djh "), pageParams},
        {QStringLiteral("detail query totals"),
         QStringLiteral("select sum(sl) as expr1001,sum(je) as expr1002 from x_djmxb ") + customer + dates + outbound,
         pageParams},
        {QStringLiteral("summary list"),
         QStringLiteral("select * from x_djhzb ") + customer + dates + outbound + QStringLiteral(" order by djh "), pageParams},
        {QStringLiteral("summary totals"),
         QStringLiteral("select sum(zsl) as expr1001,sum(zje) as expr1002 from x_djhzb ") + customer + dates + outbound,
         pageParams},
    };
    // The analysis requires both dates.
    const bench::Params range = {{":rq0", p.from.isEmpty() ? QStringLiteral("2021-01-01") : p.from},
                                 {":rq1", p.to.isEmpty() ? QStringLiteral("2024-12-31") : p.to}};
    bench::Params rangeOutbound = range;
    rangeOutbound.push_back({":djlx", QStringLiteral("出库单")});
    const QString inRange = QStringLiteral("from x_djmxb where drq>= :rq0 and drq<= :rq1 ");
    list += {
        {QStringLiteral("analysis by customer"),
         QStringLiteral("select khmc, sum(sl) as expr1001,sum(je) as expr1002 ") + inRange
             + QStringLiteral("and djlx= :djlx group by khmc order by khmc "),
         rangeOutbound},
        {QStringLiteral("analysis by customer, totals"),
         QStringLiteral("select  sum(sl) as expr1001,sum(je) as expr1002 ") + inRange + QStringLiteral("and djlx= :djlx "),
         rangeOutbound},
        {QStringLiteral("analysis by name"),
         QStringLiteral("select spmc, sum(sl) as expr1001,sum(je) as expr1002 ") + inRange
             + QStringLiteral("group by spmc order by spmc "),
         range},
        {QStringLiteral("analysis by name, totals"),
         QStringLiteral("select  sum(sl) as expr1001,sum(je) as expr1002 ") + inRange, range},
    };
    return list;
}

void Prepare(Query &q, const Statement &s)
{
    q.close();
    q.clear();
    q.add(s.sql);
    for (const auto &[name, value] : s.params)
        q.bindText(QString::fromLatin1(name + 1), value.toString());
}

// Opens the query and lets its grid show the rows: what the operator waits for after "查询".
void OpenToGrid(Query &q, DbGrid &grid, const Statement &s)
{
    Prepare(q, s);
    q.open();
    grid.viewport()->repaint();
}

// The medians of Pellora's and raw SQLite's times, run in turn so that both meet the same load on a busy machine;
// short statements, whose times scatter most, get more rounds.
std::pair<double, double> PairedMedians(const std::function<void()> &pellora, const std::function<void()> &raw)
{
    std::vector<double> ours, theirs;
    for (int round = 0; round < (theirs.empty() || theirs.front() < ShortMs ? ShortRounds : Rounds); ++round) {
        theirs.push_back(bench::medianMs(1, raw));
        ours.push_back(bench::medianMs(1, pellora));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    return {ours[ours.size() / 2], theirs[theirs.size() / 2]};
}

void Release(Query &q)
{
    q.close();
    QCoreApplication::processEvents();
    malloc_trim(0);
}

} // namespace

int main(int argc, char **argv)
{
    bench::drawOffscreen();
    QApplication app(argc, argv);
    bench::failOnMessageBoxes();
    const QString file = bench::databaseArgument(app.arguments(), "bench_queries");
    TDemoDM dm;
    DemoDM = &dm;
    dm.setDatabaseFile(file);
    dm.OpenConnection();
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);

    Query &q = dm.qdjcx;
    DbGrid grid;
    grid.resize(1200, 700);
    grid.setQuery(&q);
    grid.show();

    bench::header();
    const Period periods[] = {{"one month", QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30")},
                              {"one year", QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")},
                              {"all dates", {}, {}}};
    for (const Period &period : periods) {
        for (const Statement &s : PageStatements(period)) {
            qint64 rows = 0;
            const auto [ms, rawMs] = PairedMedians([&] { OpenToGrid(q, grid, s); },
                                                  [&] { rows = bench::rawRead(raw, s.sql, s.params); });
            if (q.recordCount() != rows) {
                std::fprintf(stderr, "%s: %d rows, raw %lld\n", qPrintable(s.page), q.recordCount(), rows);
                return 1;
            }
            bench::row(QStringLiteral("%1, %2 (%L3 rows), grid ready").arg(s.page, QLatin1String(period.name)).arg(rows),
                       ms, rawMs);
            Release(q);
        }
    }

    // The units list of the entry page.
    const Statement units{QStringLiteral("units list"), QStringLiteral("select  distinct dw from x_spmcb "), {}};
    const auto [unitsMs, unitsRaw] = PairedMedians([&] { OpenToGrid(q, grid, units); },
                                                  [&] { bench::rawRead(raw, units.sql, units.params); });
    bench::row(QStringLiteral("units list (select distinct dw)"), unitsMs, unitsRaw);
    Release(q);

    // The whole-table detail query with the program's progress display: memory held and the longest time the
    // user-interface thread went without handling its events.
    const Statement all = PageStatements(periods[2]).first();
    BackgroundRead::setWaiter([&grid](BackgroundRead &read) { QueryProgress::wait(read, &grid); });
    qint64 longestPause = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, sinceTick.restart());
    });
    const qint64 before = bench::residentBytes();
    tick.start(10);
    sinceTick.start();
    QElapsedTimer t;
    t.start();
    OpenToGrid(q, grid, all);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    tick.stop();
    BackgroundRead::setWaiter({});
    const qint64 held = bench::residentBytes() - before;
    std::printf("\nAll-dates detail query with progress shown: %d rows in %.0f ms; memory held %.1f MiB (%.0f bytes a "
                "row); the user-interface thread handled its events at least every %lld ms.\n",
                q.recordCount(), ms, double(held) / (1 << 20), double(held) / q.recordCount(), longestPause);

    // Locating lines spread over the whole result by their iid, as the page does with the last clicked line.
    std::vector<qint64> ids;
    for (int row = q.recordCount() - 1; row >= 0; row -= q.recordCount() / 1000)
        ids.push_back(q.recordCount() ? (q.setRow(row), q.integer(QStringLiteral("iid"))) : 0);
    QElapsedTimer locate;
    locate.start();
    int found = 0;
    for (qint64 id : ids)
        found += q.locate(QStringLiteral("iid"), id);
    const double perLocate = double(locate.nsecsElapsed()) / 1e3 / double(ids.size());
    std::printf("Locate a line by iid in the %d-row result: %.1f µs each (%d of %zu found).\n", q.recordCount(),
                perLocate, found, ids.size());
    sqlite3_close(raw);
    return 0;
}
