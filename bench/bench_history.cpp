// The change history's cost: a re-save of a note of 50 lines with one line changed, which writes its history entry,
// beside the same re-save without its history (the history's own steps, timed apart on the same note: the note
// read before and after, compared, the reason looked up and the entry appended); then the database check of the
// whole chain and of every saved note at about 1,000,000 lines, beside the reads it needs done raw. Writes into the
// database given: the first run gives every saved note its entry, as the notes saved with the program have one.
// Usage: bench_history big.mdb   (made by pellora-bigdb; see the README)

#include "benchtable.h"

#include "common/global.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/notearchive.h"
#include "document/notehistory.h"
#include "document/workingnote.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <ctime>

namespace {

const int Rounds = 15;
const int Lines = 50;

qint64 Count(TDemoDM &dm, const QString &sql)
{
    Query &q = dm.qcx;
    Reopen(q, sql);
    const qint64 n = q.integer(QStringLiteral("n"));
    q.close();
    return n;
}

// Every saved note that has no entry yet gets the one its save would have written, through the program, a few
// thousand notes a transaction.
void GiveEveryNoteItsEntry(TDemoDM &dm)
{
    Query &q = dm.qlscx;
    Reopen(q, QStringLiteral("select djh from x_djhzb where djh not in (select djh from x_xgjl where djh is not null) "
                             "order by djh"));
    QStringList numbers;
    for (q.first(); !q.eof(); q.next())
        numbers << q.text(QStringLiteral("djh"));
    q.close();
    if (numbers.isEmpty())
        return;
    std::fprintf(stderr, "writing the entries of %lld notes (once)...\n", qlonglong(numbers.size()));
    NoteHistory history(dm);
    for (qsizetype from = 0; from < numbers.size(); from += 5000) {
        InTransaction(dm.democnn, [&] {
            for (qsizetype i = from; i < std::min(numbers.size(), from + 5000); ++i) {
                const NoteHistory::NoteState state = history.Read(numbers[i]);
                history.Append(NoteHistory::Saved, numbers[i], {}, {}, state.digest);
            }
        });
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString file = bench::databaseArgument(app.arguments(), "bench_history");
    QTemporaryDir dir;
    TGlobal global(dir.filePath(QStringLiteral("pellora.ini")));
    Global = &global;
    TDemoDM dm;
    DemoDM = &dm;
    dm.setDatabaseFile(file);
    dm.OpenConnection();
    CurrentOperatorNo = QStringLiteral("001");
    CurrentOperatorName = QStringLiteral("张经理");

    sqlite3 *raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    sqlite3_busy_timeout(raw, 5000);
    const QString number = QStringLiteral("20241231900011");
    const QString rawNumber = QStringLiteral("20241231900012");

    // The note saved once, as a new note: its first entry.
    bench::rawDelete(raw, number);
    bench::keyNote(raw, Lines, number);
    NoteArchive::Header header;
    header.djh = number;
    header.drq = QDate(2024, 12, 31);
    header.djlx = QStringLiteral("出库单");
    NoteArchive(dm).Save(header, -1, false, true);

    const QString changeALine = QStringLiteral("update x_djmxlsb set sl=sl+1,je=je+dj where iid=(select min(iid) from "
                                               "x_djmxlsb)");
    std::vector<double> withHistory, historyAlone, anchor;
    for (int round = 0; round < Rounds; ++round) {
        // Untimed: the note loaded for correction and one line changed, as the page leaves it before "保存".
        WorkingNote(dm).Load(number);
        bench::exec(raw, changeALine);
        const qint64 entries = Count(dm, QStringLiteral("select count(*) as n from x_xgjl"));
        withHistory.push_back(bench::medianMs(1, [&] { NoteArchive(dm).Save(header, -1, true, true); }));
        if (Count(dm, QStringLiteral("select count(*) as n from x_xgjl")) != entries + 1) {
            std::fprintf(stderr, "the re-save wrote no entry\n");
            return 1;
        }

        // The history's own steps on the same note, timed inside a transaction, whose begin and commit the re-save
        // shares: what the re-save does beyond the writes of the note itself.
        InTransaction(dm.democnn, [&] {
            dm.democnn.waitForTurn(Connection::Turn::Notes);
            historyAlone.push_back(bench::medianMs(1, [&] {
                NoteHistory history(dm);
                const NoteHistory::NoteState before = history.Read(number);
                NoteHistory::NoteState after = history.Read(number);
                after.lines.begin()->second[after.lineColumns.indexOf(QStringLiteral("sl"))] += QLatin1Char('0');
                const QList<NoteHistory::Change> changes = NoteHistory::Compare(before, after);
                history.ReasonNeeded(number, before);
                history.Append(NoteHistory::Changed, number, {}, changes, before.digest);
            }));
        });

        bench::keyNote(raw, Lines, rawNumber);
        anchor.push_back(bench::medianMs(1, [&] { bench::rawSave(raw, rawNumber); }));
    }
    // The anchor's note was written outside the program: the check would rightly name it.
    bench::rawDelete(raw, rawNumber);
    for (std::vector<double> *times : {&withHistory, &historyAlone, &anchor})
        std::sort(times->begin(), times->end());
    const double with = withHistory[withHistory.size() / 2], alone = historyAlone[historyAlone.size() / 2];
    const double rawMs = anchor[anchor.size() / 2];
    bench::header("raw SQLite, the writes of the note without history");
    bench::row(QStringLiteral("re-save of a %1-line note, one line changed, with its history entry").arg(Lines), with,
               rawMs);
    bench::row(QStringLiteral("the same re-save without its history (the history's own steps, %1 ms, taken off)")
                   .arg(alone, 0, 'f', 1),
               with - alone, rawMs);
    std::printf("\nre-save with history / without: %.2f×\n\n", with / (with - alone));

    GiveEveryNoteItsEntry(dm);
    const qint64 lines = Count(dm, QStringLiteral("select count(*) as n from x_djmxb"));
    const qint64 entries = Count(dm, QStringLiteral("select count(*) as n from x_xgjl"));
    QStringList problems;
    // On a machine shared with other work the processor time tells what the check itself costs.
    std::vector<double> cpu;
    const double check = bench::medianMs(3, [&] {
        timespec start{}, end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        problems = NoteHistory(dm).Problems();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        cpu.push_back(double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6);
    });
    std::sort(cpu.begin(), cpu.end());
    if (!problems.isEmpty()) {
        std::fprintf(stderr, "the check found: %s\n", qPrintable(problems.first()));
        return 1;
    }
    const double rawCheck = bench::medianMs(3, [&] {
        bench::rawRead(raw, QStringLiteral("select id,sj,czyh,czy,dz,djh,yy,nr,djzy,zy from x_xgjl order by id "), {});
        bench::rawRead(raw, QStringLiteral("select x_djhzb.* from x_djhzb order by djh "), {});
        bench::rawRead(raw, QStringLiteral("select x_djmxb.* from x_djmxb order by djh, iid "), {});
    });
    bench::header("raw SQLite, the same rows read");
    bench::row(QStringLiteral("数据库检查 of the history: %L1 entries, %L2 saved lines").arg(entries).arg(lines), check,
               rawCheck, QStringLiteral(" (processor %1 ms)").arg(cpu[cpu.size() / 2], 0, 'f', 0));
    sqlite3_close(raw);
    return 0;
}
