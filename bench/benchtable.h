#pragma once

// What the benchmark programs share: the raw SQLite anchor, timing by the median of a few rounds, the process's
// resident memory, and the printed table of figures beside their anchors.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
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

inline void header()
{
    std::printf("| figure | Pellora | raw SQLite | ratio |\n|---|---|---|---|\n");
    std::fflush(stdout);
}

inline void row(const QString &figure, double pellora, double raw, const QString &extra = {})
{
    std::printf("| %s | %.1f ms%s | %.1f ms | %.2f× |\n", qPrintable(figure), pellora, qPrintable(extra), raw,
                pellora / raw);
    std::fflush(stdout);
}

} // namespace bench
