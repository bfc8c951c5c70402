// A long run of the note layer on a copy of the delivered database: 10,000 notes of three lines keyed and saved,
// then 5,000 of them deleted, one after the other. Each thousand is reported beside the same writes done raw
// through SQLite's C library in one transaction on the same file in the same process, with the resident memory
// after it: saving and deleting must keep their pace from the first thousand to the last, and the memory must not
// grow with the number of notes. At the end the notes left and every ledger row must be exactly what those notes
// make them. Each commit waits for the disk, so the run takes minutes and its figures follow the disk.
// Usage: bench_soak

#include "benchtable.h"

#include "../tests/support/dataenv.h"

#include "common/error.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/workingnote.h"

#include <QCoreApplication>

namespace {

constexpr int Saves = 10000;
constexpr int Deletes = 5000;
constexpr int Block = 1000;
constexpr int LinesPerNote = 3;

// Pellora's notes are numbered on the 1st of May, the anchor's on the 2nd.
QString NumberOf(int note, bool anchor = false)
{
    return QStringLiteral("2024050%1%2").arg(anchor ? 2 : 1).arg(note + 1, 6, 10, QLatin1Char('0'));
}

// Line k of note n: six drugs and twenty customers in turn, the master data of a small wholesaler.
NoteLine LineOf(int note, int k)
{
    static const char *const drugs[][4] = {
        {"阿莫西林胶囊", "0.25g*24粒", "华北制药股份有限公司", "胶囊剂"},
        {"头孢克肟分散片", "0.1g*6片", "石药集团欧意药业有限公司", "片剂"},
        {"布洛芬缓释胶囊", "0.3g*20粒", "中美天津史克制药有限公司", "胶囊剂"},
        {"复方甘草片", "100片", "北京双鹤药业股份有限公司", "片剂"},
        {"板蓝根颗粒", "10g*20袋", "广州白云山和记黄埔中药有限公司", "颗粒剂"},
        {"蒙脱石散", "3g*10袋", "博福-益普生(天津)制药有限公司", "散剂"},
    };
    const auto &drug = drugs[(note + k) % 6];
    NoteLine line;
    line.djh = NumberOf(note);
    line.khmc = QStringLiteral("仁和大药房第%1分店").arg(note % 20 + 1);
    line.khdh = QStringLiteral("0571-8888%1").arg(note % 20, 4, 10, QLatin1Char('0'));
    line.khdz = QStringLiteral("杭州市西湖区文三路%1号").arg(note % 20 + 1);
    line.drq = QDate(2024, 5, 1);
    line.jsr = QStringLiteral("张经理");
    line.spmc = QString::fromUtf8(drug[0]);
    line.xhgg = QString::fromUtf8(drug[1]);
    line.dw = QStringLiteral("盒");
    line.dj = 12.5;
    line.sl = (note + k) % 7 + 1;
    line.je = line.dj * line.sl;
    line.sccj = QString::fromUtf8(drug[2]);
    line.jx = QString::fromUtf8(drug[3]);
    line.ph = QStringLiteral("B24%1").arg(note % 50, 2, 10, QLatin1Char('0'));
    line.zl = QStringLiteral("合格");
    line.yxrq = QStringLiteral("2026-03-31");
    line.djlx = QStringLiteral("出库单");
    line.pzwj = QStringLiteral("国药准字H%1").arg((note + k) % 6 + 13023960);
    line.ckmc = QStringLiteral("一号库");
    return line;
}

// The anchor's working table holds a copy of Pellora's saved note under the anchor's number, untimed.
void KeyAnchorNote(sqlite3 *db, int note)
{
    bench::exec(db,
                QStringLiteral("insert into x_djmxlsb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,"
                               "sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc,zdjh) "
                               "select :djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,"
                               "sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc,zdjh from x_djmxb where djh= :from order by iid"),
                {{":djh", NumberOf(note, true)}, {":from", NumberOf(note)}});
}

double Ms(qint64 nanos, int count)
{
    return double(nanos) / 1e6 / count;
}

QString Mib(qint64 bytes)
{
    return QStringLiteral("%1 MiB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

void Row(const QString &figure, qint64 pellora, qint64 raw, const QString &extra = {})
{
    bench::row(figure, Ms(pellora, Block), Ms(raw, Block),
               QStringLiteral(" (%1 a second%2)").arg(Block * 1e9 / double(pellora), 0, 'f', 0).arg(extra));
}

// Saves, then deletes; 0 when the notes and the ledger at the end are what the notes left standing make them.
int Soak(DataEnv &env)
{
    WorkingNote working(*DemoDM);
    NoteArchive archive(*DemoDM);
    sqlite3 *raw = nullptr;
    sqlite3_open(env.databaseFile().toUtf8().constData(), &raw);
    sqlite3_busy_timeout(raw, 5000);
    const qint64 residentAtStart = bench::residentBytes();

    bench::header();
    // The save alone is what the operator waits for; the whole note adds confirming its lines and clearing the form.
    qint64 saveNanos = 0, noteNanos = 0, rawNanos = 0;
    QElapsedTimer timer, note;
    for (int n = 0; n < Saves; ++n) {
        note.start();
        for (int k = 0; k < LinesPerNote; ++k)
            working.AddLine(LineOf(n, k), QStringLiteral("50盒/箱"));
        working.OpenLines();
        const WorkingNote::Totals totals = working.totals();
        NoteArchive::Header header;
        header.djh = NumberOf(n);
        header.khmc = DemoDM->qsplsb.text(QStringLiteral("khmc"));
        header.drq = QDate(2024, 5, 1);
        header.jsr = QStringLiteral("张经理");
        header.zsl = totals.quantity;
        header.zje = totals.amount;
        header.djlx = QStringLiteral("出库单");
        timer.start();
        archive.Save(header, -1, false, true);
        saveNanos += timer.nsecsElapsed();
        // Back in the event loop between two notes, as the program is: closed queries drop their rows there.
        QCoreApplication::processEvents();
        noteNanos += note.nsecsElapsed();

        KeyAnchorNote(raw, n);
        timer.start();
        bench::rawSave(raw, NumberOf(n, true));
        rawNanos += timer.nsecsElapsed();

        if ((n + 1) % Block == 0) {
            Row(QStringLiteral("save, notes %1–%2").arg(n + 2 - Block).arg(n + 1), saveNanos, rawNanos,
                QStringLiteral("; whole note %1 ms; resident %2").arg(Ms(noteNanos, Block), 0, 'f', 1).arg(Mib(bench::residentBytes())));
            saveNanos = noteNanos = rawNanos = 0;
        }
    }
    const qint64 residentAfterSaves = bench::residentBytes();

    // Every other note deleted, the oldest first.
    qint64 deleteNanos = 0;
    rawNanos = 0;
    for (int n = 0; n < Deletes; ++n) {
        timer.start();
        archive.Delete(NumberOf(2 * n), true);
        QCoreApplication::processEvents();
        deleteNanos += timer.nsecsElapsed();
        timer.start();
        bench::rawDelete(raw, NumberOf(2 * n, true));
        rawNanos += timer.nsecsElapsed();
        if ((n + 1) % Block == 0) {
            Row(QStringLiteral("delete, deletions %1–%2").arg(n + 2 - Block).arg(n + 1), deleteNanos, rawNanos,
                QStringLiteral("; resident %1").arg(Mib(bench::residentBytes())));
            deleteNanos = rawNanos = 0;
        }
    }
    sqlite3_close(raw);
    std::printf("\nresident memory: %s at the start, %s after the saves, %s at the end\n",
                qPrintable(Mib(residentAtStart)), qPrintable(Mib(residentAfterSaves)),
                qPrintable(Mib(bench::residentBytes())));

    // Both sides' notes left, and no ledger row unlike its start (nothing) less the outbound lines left.
    const QString left = env.column(QStringLiteral(
        "select (select count(*) from x_djhzb) || ' ' || (select count(*) from x_djmxb) || ' ' ||"
        " (select count(*) from x_jxcb j where abs(j.sl + coalesce((select sum(m.sl) from x_djmxb m where"
        " m.spmc=j.spmc and m.xhgg=j.xhgg and m.dw=j.dw and m.jx=j.jx), 0)) > 1e-6)")).value(0);
    const QString expected = QStringLiteral("%1 %2 0").arg(2 * (Saves - Deletes)).arg(2 * (Saves - Deletes) * LinesPerNote);
    if (left != expected) {
        std::fprintf(stderr, "notes, lines and ledger rows unlike the notes left: %s, expected %s\n", qPrintable(left),
                     qPrintable(expected));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DataEnv env;
    try {
        env.open();
        return Soak(env);
    } catch (const PelloraError &e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.message()));
        return 1;
    }
}
