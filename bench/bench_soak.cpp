#include "../tests/support/dataenv.h"

#include "common/error.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/workingnote.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

// A long day and more at the note layer: 10,000 notes keyed and saved, then 5,000 of them deleted, one after the
// other on one database. Saving and deleting must stay as fast at the end as at the start and the memory must not
// grow with the number of notes; the stock ledger must still equal what the remaining notes moved. Each commit
// waits for the disk, so the figures depend on it as much as on the program; the run takes minutes.

namespace {

constexpr int Saves = 10000;
constexpr int Deletes = 5000;
constexpr int Block = 1000;
constexpr int LinesPerNote = 3;

// The resident memory of the process in KiB, as /proc reports it.
qint64 ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QString NumberOf(int note)
{
    return QStringLiteral("20240501%1").arg(note + 1, 6, 10, QLatin1Char('0'));
}

// Line k of note n: six drugs and twenty customers in turn, so the master data stay those of a small wholesaler.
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

// One block's rate and the memory after it; cycleNanos, when given, is the time of the whole notes around the action.
void Report(const char *what, int from, int to, qint64 actionNanos, qint64 cycleNanos = 0)
{
    const int count = to - from + 1;
    const QString cycle = cycleNanos > 0 ? QStringLiteral(", whole note %1 ms").arg(double(cycleNanos) / 1e6 / count, 0, 'f', 2)
                                         : QString();
    qInfo("%s %5d-%5d: %6.0f a second (%.2f ms each)%s; resident %lld KiB", what, from, to,
          count * 1e9 / double(actionNanos), double(actionNanos) / 1e6 / count, qPrintable(cycle), ResidentKiB());
}

// Runs the saves and the deletes; 0 when every note, line and ledger row is as the notes left standing make it.
int Soak(DataEnv &env)
{
    WorkingNote working(*DemoDM);
    NoteArchive archive(*DemoDM);
    const qint64 residentAtStart = ResidentKiB();
    qInfo("resident at start: %lld KiB", residentAtStart);

    // The save alone is what the operator waits for; the whole note adds confirming its lines and clearing the form.
    qint64 saveNanos = 0, cycleNanos = 0;
    QElapsedTimer cycle, save;
    for (int note = 0; note < Saves; ++note) {
        cycle.start();
        for (int k = 0; k < LinesPerNote; ++k)
            working.AddLine(LineOf(note, k), QStringLiteral("50盒/箱"));
        working.OpenLines();
        const WorkingNote::Totals totals = working.totals();
        NoteArchive::Header header;
        header.djh = NumberOf(note);
        header.khmc = DemoDM->qsplsb.text(QStringLiteral("khmc"));
        header.drq = QDate(2024, 5, 1);
        header.jsr = QStringLiteral("张经理");
        header.zsl = totals.quantity;
        header.zje = totals.amount;
        header.djlx = QStringLiteral("出库单");
        save.start();
        archive.Save(header, -1);
        saveNanos += save.nsecsElapsed();
        working.Clear();
        cycleNanos += cycle.nsecsElapsed();
        if ((note + 1) % Block == 0) {
            Report("saves", note + 2 - Block, note + 1, saveNanos, cycleNanos);
            saveNanos = cycleNanos = 0;
        }
    }
    const qint64 residentAfterSaves = ResidentKiB();

    // Every other note deleted, the oldest first.
    qint64 deleteNanos = 0;
    QElapsedTimer remove;
    for (int n = 0; n < Deletes; ++n) {
        remove.start();
        archive.Delete(NumberOf(2 * n));
        deleteNanos += remove.nsecsElapsed();
        if ((n + 1) % Block == 0) {
            Report("deletes", n + 2 - Block, n + 1, deleteNanos);
            deleteNanos = 0;
        }
    }
    const qint64 residentAtEnd = ResidentKiB();
    qInfo("resident: %lld KiB at start, %lld KiB after the saves, %lld KiB at the end", residentAtStart,
          residentAfterSaves, residentAtEnd);

    // What is left is exactly the notes kept, and the ledger moved by them alone (every product started at nothing).
    const QStringList left = env.column(QStringLiteral(
        "select (select count(*) from x_djhzb) || ' ' || (select count(*) from x_djmxb) || ' ' ||"
        " (select count(*) from x_jxcb j where abs(j.sl + coalesce((select sum(m.sl) from x_djmxb m where"
        " m.spmc=j.spmc and m.xhgg=j.xhgg and m.dw=j.dw and m.jx=j.jx), 0)) > 1e-6)"));
    const QString expected = QStringLiteral("%1 %2 0").arg(Saves - Deletes).arg((Saves - Deletes) * LinesPerNote);
    if (left.value(0) != expected) {
        std::fprintf(stderr, "notes, lines and ledger rows unlike their notes: %s, expected %s\n",
                     qPrintable(left.value(0)), qPrintable(expected));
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
