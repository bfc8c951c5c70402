// Traceability codes on a database that holds millions of them (pellora-bigdb with codes per line): the check of
// one scanned code, and the save of a note of 50 lines with 20 codes each, each beside the same statements run raw
// through the SQLite C library on the same file in the same process. Writes into the database given.
// Usage: bench_tracecodes big.mdb   (made by pellora-bigdb ... SEED 10; see the README)

#include "benchtable.h"

#include "common/global.h"
#include "common/tracecode.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "document/notearchive.h"
#include "document/tracecodes.h"
#include "document/workingnote.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

const int Scans = 400;
const int Rounds = 15;
const int Lines = 50;
const int CodesPerLine = 20;

// The working table holds a keyed note of 50 lines under the given number, each with 20 codes none has seen.
void KeyNote(sqlite3 *db, const QString &number, int round)
{
    bench::exec(db, QStringLiteral("delete from x_zsmlsb"));
    bench::exec(db, QStringLiteral("delete from x_djmxlsb"));
    bench::exec(db,
                QStringLiteral("insert into x_djmxlsb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,"
                               "sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc,zdjh) "
                               "select :djh,khmc,khzjh,khdh,khdz,'2024-12-31',jsr,spmc,spzjh,xhgg,dw,dj,%2,je,ylk,ywy,"
                               "sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc,'' from x_djmxb where djlx='出库单' "
                               "limit %1 offset 500000")
                    .arg(Lines)
                    .arg(CodesPerLine),
                {{":djh", number}});
    // Codes of a prefix the generator never uses, a fresh serial range for every round and note.
    bench::exec(db,
                QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i< %1) "
                               "insert into x_zsmlsb(iid,zsm,xs,dys,zx,cpm) select l.iid, "
                               "'7999999' || substr('0000000000000' || (:base + l.iid * %2 + n.i), -13), '国家码', 1, 0, "
                               "'7999999' from x_djmxlsb l, n")
                    .arg(CodesPerLine - 1)
                    .arg(CodesPerLine),
                {{":base", qint64(round) * 100000000 + (number.endsWith(QLatin1Char('2')) ? 50000000 : 0)}});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString file = bench::databaseArgument(app.arguments(), "bench_tracecodes");
    QTemporaryDir dir;
    TGlobal global(dir.filePath(QStringLiteral("pellora.ini")));
    Global = &global;
    TDemoDM dm;
    DemoDM = &dm;
    dm.setDatabaseFile(file);
    dm.OpenConnection();
    sqlite3 *raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    sqlite3_busy_timeout(raw, 5000);

    QString stored;
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(raw, "select count(*) from x_zsmb", -1, &s, nullptr);
        sqlite3_step(s);
        stored = QString::number(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    std::printf("%s codes stored\n\n", qPrintable(stored));
    bench::header();

    // A scan: the line it goes on is a working line of a product; the codes are stored ones, spread over the table,
    // which every check finds out with a note (the slower answer), and unknown ones.
    const QString pelloraNumber = QStringLiteral("20241231900001");
    const QString rawNumber = QStringLiteral("20241231900002");
    KeyNote(raw, pelloraNumber, 0);
    WorkingNote(dm).OpenLines();
    const TraceCodes::Line line = TraceCodes::LineOf(dm.qsplsb);
    QStringList codes;
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(raw, "select zsm from x_zsmb where xh % 25013 = 7 limit 400", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            codes << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    while (codes.size() < Scans)
        codes << QStringLiteral("7999998%1").arg(codes.size(), 13, 10, QLatin1Char('0'));
    TraceCodes traceCodes(dm);
    int next = 0;
    const double scan = bench::medianMs(Scans, [&] {
        static_cast<void>(traceCodes.check(line, *ReadTraceCode(codes[next++ % Scans]).code));
    });
    next = 0;
    const double rawScan = bench::medianMs(Scans, [&] {
        const QString code = codes[next++ % Scans];
        bench::rawRead(raw, QStringLiteral("select c.iid as iid, l.spmc as spmc from x_zsmlsb c left join x_djmxlsb l "
                                           "on l.iid= c.iid where c.zsm= :zsm "),
                       {{":zsm", code}});
        bench::rawRead(raw, QStringLiteral("select s.djh as djh, h.khmc as khmc, s.drq as drq from x_zsmb s left join "
                                           "x_djhzb h on h.djh= s.djh where s.djlx= '出库单' and s.xh= (select t.xh "
                                           "from x_zsmb t where t.zsm= :zsm and t.djh<> :djh order by t.drq desc, "
                                           "t.xh desc limit 1)"),
                       {{":zsm", code}, {":djh", line.djh}});
        bench::rawRead(raw, QStringLiteral("select spmc, xhgg, sccj, dw from x_zsmcpb where cpm= :cpm "),
                       {{":cpm", code.left(7)}});
    });
    bench::row(QStringLiteral("check of one scanned code (read, refusals, tie) against %1 stored codes").arg(stored),
               scan, rawScan);

    std::vector<double> save, anchor;
    for (int round = 1; round <= Rounds; ++round) {
        KeyNote(raw, pelloraNumber, round);
        WorkingNote(dm).OpenLines();
        NoteArchive::Header header;
        header.djh = pelloraNumber;
        header.drq = QDate(2024, 12, 31);
        header.djlx = QStringLiteral("出库单");
        save.push_back(bench::medianMs(1, [&] { NoteArchive(dm).Save(header, -1, true, true); }));

        KeyNote(raw, rawNumber, round);
        anchor.push_back(bench::medianMs(1, [&] { bench::rawSave(raw, rawNumber); }));
    }
    std::sort(save.begin(), save.end());
    std::sort(anchor.begin(), anchor.end());
    bench::row(QStringLiteral("save of a %1-line note with %2 codes a line (one transaction)").arg(Lines).arg(CodesPerLine),
               save[save.size() / 2], anchor[anchor.size() / 2]);
    sqlite3_close(raw);
    return 0;
}
