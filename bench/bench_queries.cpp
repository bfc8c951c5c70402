// The query pages' statements on a database of about a million saved lines, each run through the query object
// its page calls, beside raw SQLite's C API running the statement text and values that object built on the same
// file in the same process; then the memory the whole-table detail query holds, how long the user-interface thread
// waits at most meanwhile, and locating a line in it.
// On a server the same, beside libpq's PQexecParams running the statement as the program sends it (its parameters
// numbered) with the same values, on a connection of its own to the same database in the same process.
// Usage: bench_queries big.mdb   (made by pellora-bigdb; see the README)
//        bench_queries --server pellora.ini   (the server database that the file's section "Server" chooses,
//                                              a copy of big.mdb made by pellora-copytoserver)

#include "benchtable.h"

#include "widgets/dbgrid.h"
#include "widgets/queryprogress.h"
#include "data/backgroundread.h"
#include "data/datamod.h"
#include "data/serverchoice.h"
#include "data/serverlink.h"
#include "data/serverstatement.h"
#include "document/expirywatch.h"
#include "document/mastersearch.h"
#include "document/notequeries.h"
#include "document/stockledger.h"
#include "print/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <libpq-fe.h>
#include <malloc.h>

#include <map>
#include <memory>

namespace {

const int Rounds = 3;
const int ShortRounds = 11;
const double ShortMs = 200;

struct Period
{
    const char *name;
    QDate from, to; // null: the date fields emptied, all dates match
};

// One figure: what a page runs after "查询" through its query object, and the query that then holds the statement
// (its text and values are what the anchor runs; a list's totals are prepared by the list's figure just before).
struct Figure
{
    QString page;
    // What the figure waits for: the grid painted or the totals read.
    QString done;
    Query *query;
    // Pellora's side; returns the rows it read.
    std::function<int()> run;
};

// The grids that show the pages' lists, one for each query, as on the pages.
class Grids
{
public:
    DbGrid &of(Query &list)
    {
        std::unique_ptr<DbGrid> &grid = m_grids[&list];
        if (!grid) {
            grid = std::make_unique<DbGrid>();
            grid->resize(1200, 700);
            grid->setQuery(&list);
            grid->show();
        }
        return *grid;
    }

private:
    std::map<Query *, std::unique_ptr<DbGrid>> m_grids;
};

// A list opened through its query object until its grid shows the rows: what the operator waits for.
Figure List(const QString &page, Grids &grids, Query &list, std::function<void()> open)
{
    DbGrid &grid = grids.of(list);
    return {page, QStringLiteral("grid ready"), &list, [&grid, &list, open = std::move(open)] {
                open();
                grid.viewport()->repaint();
                return list.recordCount();
            }};
}

// Totals as the totals bar reads them, prepared before (by prepare, else by the list just measured): opened,
// read, closed again.
Figure Totals(const QString &page, Query &totals, std::function<void()> prepare = {})
{
    return {page, QStringLiteral("totals read"), &totals, [&totals, prepare = std::move(prepare)] {
                if (prepare)
                    prepare();
                totals.open();
                const int rows = totals.recordCount();
                totals.number(QStringLiteral("expr1001"));
                totals.number(QStringLiteral("expr1002"));
                totals.close();
                return rows;
            }};
}

// The query pages' figures with their conditions panel empty but for the dates.
QList<Figure> PageFigures(TDemoDM &dm, Grids &grids, const Period &p)
{
    NoteCriteria dated;
    dated.from = p.from;
    dated.to = p.to;
    // The analysis requires both dates.
    const QDate from = p.from.isValid() ? p.from : QDate(2021, 1, 1);
    const QDate to = p.to.isValid() ? p.to : QDate(2024, 12, 31);
    auto analysis = [&dm, &grids, from, to](const QString &page, SalesAnalysisQuery::By by) {
        return List(page, grids, dm.qfx, [&dm, by, from, to] { SalesAnalysisQuery::Open(dm.qfx, dm.qsum, by, from, to); });
    };
    return {
        List(QStringLiteral("detail query list"), grids, dm.qdjcx,
             [&dm, dated] { SavedLinesQuery::Open(dm.qdjcx, dm.qsum, dated); }),
        Totals(QStringLiteral("detail query totals"), dm.qsum),
        List(QStringLiteral("summary list"), grids, dm.qdjhz,
             [&dm, dated] { NoteSummaryQuery::Open(dm.qdjhz, dm.qsum, dated); }),
        Totals(QStringLiteral("summary totals"), dm.qsum),
        analysis(QStringLiteral("analysis by customer"), SalesAnalysisQuery::By::Customer),
        Totals(QStringLiteral("analysis by customer, totals"), dm.qsum),
        analysis(QStringLiteral("analysis by name"), SalesAnalysisQuery::By::Drug),
        Totals(QStringLiteral("analysis by name, totals"), dm.qsum),
    };
}

// The anchor on a server: the query's statement as the program sends it, through PQexecParams with the values in
// text form; every value is looked at, as the file's anchor reads each.
qint64 RawServerRead(PGconn *conn, const Query &q)
{
    const ServerStatement::Numbered numbered = ServerStatement::Number(q.sql(), q.bindings());
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    texts.reserve(std::size_t(numbered.parameters.size()));
    for (const auto &parameter : numbered.parameters) {
        texts.push_back(parameter.second.toString().toUtf8());
        values.push_back(parameter.second.isNull() ? nullptr : texts.back().constData());
    }
    PGresult *result = PQexecParams(conn, numbered.text.constData(), int(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(result));
        std::exit(1);
    }
    const int rows = PQntuples(result), columns = PQnfields(result);
    qint64 bytes = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            bytes += PQgetlength(result, row, column);
    }
    PQclear(result);
    return rows + (bytes & 0);
}

// The medians of Pellora's and raw SQLite's times, run in turn so that both meet the same load on a busy machine
// (Pellora's first: its query object builds the statement the anchor runs); short statements, whose times scatter
// most, get more rounds.
std::pair<double, double> PairedMedians(const std::function<void()> &pellora, const std::function<void()> &raw)
{
    std::vector<double> ours, theirs;
    for (int round = 0; round < (theirs.empty() || theirs.front() < ShortMs ? ShortRounds : Rounds); ++round) {
        ours.push_back(bench::medianMs(1, pellora));
        theirs.push_back(bench::medianMs(1, raw));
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
    // The grids draw in the program's font, as on every page.
    app.setFont(SongFont(9));
    bench::failOnMessageBoxes();
    const QStringList args = app.arguments();
    const bool onServer = args.size() == 3 && args[1] == QLatin1String("--server");
    TDemoDM dm;
    DemoDM = &dm;
    sqlite3 *raw = nullptr;
    PGconn *rawServer = nullptr;
    if (onServer) {
        const ServerChoice server = ServerChoice::FromSettings(args[2]);
        dm.setServer(server);
        dm.OpenConnection();
        rawServer = PQconnectdb(ServerLink::ProbeInfo(server, QString()).constData());
        if (PQstatus(rawServer) != CONNECTION_OK) {
            std::fprintf(stderr, "%s\n", PQerrorMessage(rawServer));
            return 1;
        }
    } else {
        const QString file = bench::databaseArgument(args, "bench_queries");
        dm.setDatabaseFile(file);
        dm.OpenConnection();
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    }
    const auto anchor = [&](const Query &q) { return onServer ? RawServerRead(rawServer, q) : bench::rawRead(raw, q); };

    Grids grids;
    // Every read waits as in the program: a long one shows its progress over the window.
    QWidget window;
    BackgroundRead::setWaiter([&window](BackgroundRead &read) { QueryProgress::wait(read, &window); });

    // Runs a figure beside its anchor and prints it; false when the two read different numbers of rows.
    auto measure = [&](const Figure &f, const QString &figure) {
        int rows = 0;
        qint64 rawRows = 0;
        const auto [ms, rawMs] = PairedMedians([&] { rows = f.run(); }, [&] { rawRows = anchor(*f.query); });
        if (rows != rawRows) {
            std::fprintf(stderr, "%s: %d rows, raw %lld\n", qPrintable(f.page), rows, rawRows);
            return false;
        }
        bench::row(figure.arg(rows), ms, rawMs);
        return true;
    };

    bench::header(onServer ? "raw libpq" : "raw SQLite");
    const Period periods[] = {{"one month", QDate(2024, 6, 1), QDate(2024, 6, 30)},
                              {"one year", QDate(2024, 1, 1), QDate(2024, 12, 31)},
                              {"all dates", {}, {}}};
    for (const Period &period : periods) {
        for (const Figure &f : PageFigures(dm, grids, period)) {
            if (!measure(f, f.page + QStringLiteral(", ") + QLatin1String(period.name) + QStringLiteral(" (%L1 rows), ")
                                + f.done))
                return 1;
            Release(*f.query);
        }
    }

    // The stock page: the ledger with its search emptied, its totals, and the expiry watch over the default days
    // from a fixed day, so that runs compare.
    const QList<Figure> stock = {
        List(QStringLiteral("stock list"), grids, dm.qkc, [&dm] { StockLedger::Open(dm.qkc, {}); }),
        Totals(QStringLiteral("stock totals"), dm.qsum, [&dm] { StockLedger::PrepareTotals(dm.qsum, {}); }),
        List(QStringLiteral("expiry watch, 180 days"), grids, dm.qxq,
             [&dm] { ExpiryWatch(QDate(2024, 6, 30), 180).Open(dm.qxq); }),
    };
    for (const Figure &f : stock) {
        if (!measure(f, f.page + QStringLiteral(" (%L1 rows), ") + f.done))
            return 1;
        Release(*f.query);
    }

    // The units list of the entry page, read into its drop-down list.
    const Figure units{QStringLiteral("units list"), {}, &dm.qcx, [&dm] { return int(UnitNames(dm).size()); }};
    if (!measure(units, QStringLiteral("units list (%L1 units)")))
        return 1;

    std::printf("\nReads that went on on a pooled thread: %llu.\n", BackgroundRead::readsOnThreads());

    // The whole-table detail query with the program's progress display: memory held and the longest time the
    // user-interface thread went without handling its events.
    const Figure all = PageFigures(dm, grids, periods[2]).first();
    Query &q = dm.qdjcx;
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
    all.run();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // A tick overdue since the last events were handled counts that wait too.
    QCoreApplication::processEvents();
    tick.stop();
    const qint64 held = bench::residentBytes() - before;
    std::printf("\nAll-dates detail query%s: %d rows in %.0f ms; memory held %.1f MiB (%.0f bytes a row); the "
                "user-interface thread handled its events at least every %lld ms.\n",
                onServer ? " on the server" : " with progress shown", q.recordCount(), ms, double(held) / (1 << 20),
                double(held) / q.recordCount(), longestPause);

    // Locating lines spread over the whole result by their iid, as the page does with the last clicked line.
    std::vector<qint64> ids;
    for (int row = q.recordCount() - 1; row >= 0; row -= std::max(1, q.recordCount() / 1000)) {
        q.setRow(row);
        ids.push_back(q.integer(QStringLiteral("iid")));
    }
    QElapsedTimer locate;
    locate.start();
    int found = 0;
    for (qint64 id : ids)
        found += q.locate(QStringLiteral("iid"), id);
    const double perLocate = double(locate.nsecsElapsed()) / 1e3 / double(ids.size());
    std::printf("Locate a line by iid in the %d-row result: %.1f µs each (%d of %zu found).\n", q.recordCount(),
                perLocate, found, ids.size());
    sqlite3_close(raw);
    PQfinish(rawServer);
    return 0;
}
