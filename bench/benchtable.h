#pragma once

// What the benchmark programs share: the raw SQLite anchor (reads, and the writes of a save and of a deletion),
// timing by the median of a few rounds, the process's resident memory, and the printed table of figures beside
// their anchors.

#include "data/query.h"
#include "widgets/messages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

// Screens are drawn off-screen unless a platform is chosen; call before the application object is made.
inline void drawOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A benchmark never waits for a person: a message box the program would show ends the run with its text instead.
inline void failOnMessageBoxes()
{
    Messages::setResponder([](Messages::Kind, const QString &caption, const QString &text) -> bool {
        std::fprintf(stderr, "a message box stopped the benchmark: %s %s\n", qPrintable(caption), qPrintable(text));
        std::exit(1);
    });
}

// The database named on the command line; ends the program with its usage when there is none.
inline QString databaseArgument(const QStringList &args, const char *program)
{
    if (args.size() < 2 || !QFile::exists(args[1])) {
        std::fprintf(stderr, "usage: %s big.mdb   (a database made by pellora-bigdb)\n", program);
        std::exit(1);
    }
    return args[1];
}

using Params = std::vector<std::pair<const char *, QVariant>>;

// Milliseconds of the median of rounds runs.
inline double medianMs(int rounds, const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Resident memory of the process in bytes.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

inline void bind(sqlite3_stmt *s, const Params &params)
{
    for (const auto &[name, value] : params) {
        const int i = sqlite3_bind_parameter_index(s, name);
        if (value.typeId() == QMetaType::Double)
            sqlite3_bind_double(s, i, value.toDouble());
        else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            sqlite3_bind_int64(s, i, value.toLongLong());
        else
            sqlite3_bind_text(s, i, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
}

// The anchor: the statement prepared, bound and stepped through the C API, every column of every row read.
inline qint64 rawRead(sqlite3 *db, const QString &sql, const Params &params)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    bind(s, params);
    qint64 rows = 0, bytes = 0;
    const int columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                bytes += sqlite3_column_int64(s, c) & 1;
                break;
            case SQLITE_FLOAT:
                bytes += sqlite3_column_double(s, c) > 0;
                break;
            case SQLITE_NULL:
                break;
            default:
                sqlite3_column_text(s, c);
                bytes += sqlite3_column_bytes(s, c);
            }
        }
    }
    sqlite3_finalize(s);
    return rows + (bytes & 0);
}

// The anchor of a read through a query object: its own statement text and bound values through the C API.
inline qint64 rawRead(sqlite3 *db, const Query &q)
{
    std::vector<QByteArray> names;
    names.reserve(std::size_t(q.bindings().size()));
    Params params;
    for (const auto &[name, value] : q.bindings()) {
        names.push_back(':' + name.toUtf8());
        params.push_back({names.back().constData(), value});
    }
    return rawRead(db, q.sql(), params);
}

// Runs a statement through the C API, its rows read and dropped.
inline void exec(sqlite3 *db, const QString &sql, const Params &params = {})
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    bind(s, params);
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    sqlite3_finalize(s);
}

// Moves every ledger row of each saved line of number by sign times the line's quantity and amount, and the line's
// batch by its quantity.
inline void rawMoveStock(sqlite3 *db, const QString &number, double sign)
{
    sqlite3_stmt *up = nullptr;
    sqlite3_prepare_v2(db, "update x_jxcb set sl=sl+ ?,je=je+ ? where spmc= ? and xhgg= ? and dw= ? and jx= ?", -1, &up,
                       nullptr);
    sqlite3_stmt *lines = nullptr;
    sqlite3_prepare_v2(db, "select sl,je,spmc,xhgg,dw,jx from x_djmxb where djh= ?", -1, &lines, nullptr);
    sqlite3_bind_text(lines, 1, number.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(lines) == SQLITE_ROW) {
        sqlite3_bind_double(up, 1, sign * sqlite3_column_double(lines, 0));
        sqlite3_bind_double(up, 2, sign * sqlite3_column_double(lines, 1));
        for (int c = 2; c < 6; ++c)
            sqlite3_bind_text(up, c + 1, reinterpret_cast<const char *>(sqlite3_column_text(lines, c)), -1,
                              SQLITE_TRANSIENT);
        sqlite3_step(up);
        sqlite3_reset(up);
    }
    sqlite3_finalize(lines);
    sqlite3_finalize(up);
    // The batches of the lines with a batch number, one at a time.
    sqlite3_stmt *batch = nullptr;
    sqlite3_prepare_v2(db, "insert into x_phkcb(spmc,xhgg,dw,jx,ph,yxrq,sl) values(?,?,?,?,?,?,?) on conflict"
                       "(spmc,xhgg,dw,jx,ph,yxrq) do update set sl=sl+excluded.sl", -1, &batch, nullptr);
    sqlite3_prepare_v2(db, "select spmc,xhgg,dw,jx,ph,coalesce(yxrq,''),sl from x_djmxb where djh= ? and ph<>''", -1,
                       &lines, nullptr);
    sqlite3_bind_text(lines, 1, number.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(lines) == SQLITE_ROW) {
        for (int c = 0; c < 6; ++c)
            sqlite3_bind_text(batch, c + 1, reinterpret_cast<const char *>(sqlite3_column_text(lines, c)), -1,
                              SQLITE_TRANSIENT);
        sqlite3_bind_double(batch, 7, sign * sqlite3_column_double(lines, 6));
        sqlite3_step(batch);
        sqlite3_reset(batch);
    }
    sqlite3_finalize(lines);
    sqlite3_finalize(batch);
}

// The saved note number's stock effect undone and its codes, lines and header removed.
inline void rawRemoveSaved(sqlite3 *db, const QString &number)
{
    rawMoveStock(db, number, 1);
    exec(db, QStringLiteral("delete from x_zsmb where djh= :djh "), {{":djh", number}});
    exec(db, QStringLiteral("delete from x_djmxb where djh= :djh "), {{":djh", number}});
    exec(db, QStringLiteral("delete from x_djhzb where djh= :djh "), {{":djh", number}});
}

// The statement that looks for a working code another saved note took out.
inline const QString CodesOut = QStringLiteral(
    "select w.zsm as zsm, s.djh as djh, h.khmc as khmc from x_zsmlsb w join x_zsmb s on s.xh= "
    "(select t.xh from x_zsmb t where t.zsm= w.zsm and t.djh<> :djh order by t.drq desc, t.xh desc limit 1) "
    "left join x_djhzb h on h.djh= s.djh where s.djlx= '出库单' order by w.xh limit 1 ");

// The writes of a save in one transaction: the codes checked, the earlier version removed, the lines, codes and
// the header stored, the stock lowered, the working tables emptied.
inline void rawSave(sqlite3 *db, const QString &number)
{
    exec(db, QStringLiteral("begin"));
    exec(db, CodesOut, {{":djh", number}});
    rawRemoveSaved(db, number);
    exec(db, QStringLiteral("insert into x_djmxb select * from x_djmxlsb "));
    exec(db, QStringLiteral("insert into x_zsmb(djh,iid,drq,djlx,zsm,xs,dys,zx,cpm,ph,yxrq) select :djh,iid,"
                            "'2024-12-31','出库单',zsm,xs,dys,zx,cpm,ph,yxrq from x_zsmlsb order by xh "),
         {{":djh", number}});
    exec(db, QStringLiteral("delete from x_zsmlsb"));
    rawMoveStock(db, number, -1);
    exec(db,
         QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,khdh,khdz,drq,jsr,zsl,zje,ylk,ywy,djlx,zl,sgdh,dflxr,zjs,zpzs,"
                        "djzs,psfs,dbfs) select djh,khmc,khzjh,khdh,khdz,drq,jsr,sum(sl),sum(je),'','',djlx,'','','',1,"
                        "count(*),'1','','' from x_djmxlsb group by djh"));
    exec(db, QStringLiteral("delete from x_djmxlsb"));
    exec(db, QStringLiteral("commit"));
}

// The working table holds a keyed note of the given number of lines under the given number, as line confirmation
// leaves it.
inline void keyNote(sqlite3 *db, int lines, const QString &number)
{
    exec(db, QStringLiteral("delete from x_djmxlsb"));
    exec(db,
         QStringLiteral("insert into x_djmxlsb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,"
                        "sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc,zdjh) "
                        "select :djh,khmc,khzjh,khdh,khdz,'2024-12-31',jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,"
                        "sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc,'' from x_djmxb where djlx='出库单' "
                        "limit %1 offset 500000")
             .arg(lines),
         {{":djh", number}});
}

// The writes of a deletion in one transaction: the note removed, the working tables emptied.
inline void rawDelete(sqlite3 *db, const QString &number)
{
    exec(db, QStringLiteral("begin"));
    rawRemoveSaved(db, number);
    exec(db, QStringLiteral("delete from x_zsmlsb"));
    exec(db, QStringLiteral("delete from x_djmxlsb"));
    exec(db, QStringLiteral("commit"));
}

inline void header(const char *anchor = "raw SQLite")
{
    std::printf("| figure | Pellora | %s | ratio |\n|---|---|---|---|\n", anchor);
    std::fflush(stdout);
}

inline void row(const QString &figure, double pellora, double raw, const QString &extra = {})
{
    std::printf("| %s | %.1f ms%s | %.1f ms | %.2f× |\n", qPrintable(figure), pellora, qPrintable(extra), raw,
                pellora / raw);
    std::fflush(stdout);
}

} // namespace bench
