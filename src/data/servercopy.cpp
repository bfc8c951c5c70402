#include "data/servercopy.h"

#include "common/error.h"
#include "data/schemaupgrade.h"
#include "data/serverschema.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace {
const QString SourceName = QStringLiteral("servercopy-source");

void Run(QSqlQuery &q, const QString &statement)
{
    if (!q.exec(statement))
        throw PelloraError(q.lastError().text() + QStringLiteral("\n") + statement);
}

double Scalar(QSqlDatabase db, const QString &statement)
{
    QSqlQuery q(db);
    Run(q, statement);
    return q.next() ? q.value(0).toDouble() : 0;
}

// Totals that two databases must share after a copy, differing at most by the rounding of summing in another order.
bool SameTotal(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

QStringList Columns(QSqlDatabase source, const QString &table)
{
    QSqlQuery q(source);
    Run(q, QStringLiteral("select name from pragma_table_info('%1') order by cid").arg(table));
    QStringList columns;
    while (q.next())
        columns << q.value(0).toString();
    return columns;
}

qint64 CopyTable(QSqlDatabase source, QSqlDatabase server, const QString &table)
{
    const QStringList columns = Columns(source, table);
    if (columns.isEmpty())
        throw PelloraError(QStringLiteral("数据库文件中没有数据表 %1。").arg(table));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString list = columns.join(QLatin1Char(','));
    QSqlQuery read(source);
    read.setForwardOnly(true);
    Run(read, QStringLiteral("select %1 from %2").arg(list, table));
    QSqlQuery write(server);
    // Counters are copied as they are; the server numbers only rows that come without one.
    if (!write.prepare(QStringLiteral("insert into public.%1(%2) values(%3)")
                           .arg(table, list, marks.join(QLatin1Char(',')))))
        throw PelloraError(write.lastError().text());
    qint64 rows = 0;
    while (read.next()) {
        for (int i = 0; i < columns.size(); ++i)
            write.bindValue(i, read.value(i));
        if (!write.exec())
            throw PelloraError(QStringLiteral("%1: %2").arg(table, write.lastError().text()));
        ++rows;
    }
    return rows;
}

// The greatest counter value the file ever handed out in a table: SQLite keeps it for AUTOINCREMENT tables even
// after the row that had it was deleted.
qint64 HandedOut(QSqlDatabase source, const QString &table)
{
    QSqlQuery q(source);
    if (!q.prepare(QStringLiteral("select seq from sqlite_sequence where name= :t")))
        return 0;
    q.bindValue(QStringLiteral(":t"), table);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

// Sets a table's counter so that the next row gets a value above every value the file handed out, and, for the
// working lines, above every line saved from them.
void SetCounter(QSqlDatabase source, QSqlDatabase server, const QString &table, const QString &counter)
{
    qint64 last = HandedOut(source, table);
    const QStringList tables = table == QLatin1String("x_djmxlsb") ? QStringList{table, QStringLiteral("x_djmxb")}
                                                                    : QStringList{table};
    for (const QString &t : tables)
        last = std::max(last, qint64(Scalar(server, QStringLiteral("select coalesce(max(%1),0) from public.%2").arg(counter, t))));
    if (last > 0) {
        QSqlQuery q(server);
        Run(q, QStringLiteral("select setval(pg_get_serial_sequence('public.%1','%2'), %3)").arg(table, counter).arg(last));
    }
}

ServerCopyReport Copy(QSqlDatabase source, QSqlDatabase server)
{
    // A file of a newer program has tables this one would copy only in part.
    const int version = int(Scalar(source, QStringLiteral("pragma user_version")));
    if (version > SchemaVersion)
        throw NewerDatabase(version);
    QSqlQuery q(server);
    Run(q, QStringLiteral("select count(*) from pg_tables where schemaname='public' and tablename in ('%1')")
               .arg(ServerSchema::Tables().join(QStringLiteral("','"))));
    if (q.next() && q.value(0).toInt() != 0)
        throw PelloraError(QStringLiteral("服务器数据库不是空的：其中已有 Pellora 的数据表。"));
    Run(q, QStringLiteral("select current_user, current_database()"));
    const QStringList who = q.next() ? QStringList{q.value(0).toString(), q.value(1).toString()} : QStringList();
    for (const QString &statement : ServerSchema::CreateStatements()) {
        if (q.exec(statement))
            continue;
        const QString why = q.lastError().text();
        if (!statement.startsWith(QLatin1String("create extension")))
            throw PelloraError(why + QStringLiteral("\n") + statement);
        // The one right a database user often lacks here: the administrator is told which.
        throw PelloraError(QStringLiteral("数据库用户 %1 没有在数据库 %2 中建立扩展 citext 的权限：须是这个数据库的所有者，"
                                          "或者由管理员 postgres 先在其中执行 create extension citext;。")
                               .arg(who.value(0), who.value(1))
                           + QLatin1Char('\n') + why);
    }

    ServerCopyReport report;
    // A file of a version before the traceability codes lacks their tables: on the server they start empty.
    const QStringList inFileTables = source.tables();
    for (const QString &table : ServerSchema::Tables()) {
        if (!inFileTables.contains(table)) {
            // The batch stock follows from the saved notes copied before it.
            if (table == QLatin1String("x_phkcb"))
                Run(q, BatchStockRecount(QStringLiteral("public.")));
            report.rows.append({table, qint64(Scalar(server, QStringLiteral("select count(*) from public.%1").arg(table)))});
            continue;
        }
        const qint64 copied = CopyTable(source, server, table);
        const qint64 inFile = qint64(Scalar(source, QStringLiteral("select count(*) from %1").arg(table)));
        const qint64 onServer = qint64(Scalar(server, QStringLiteral("select count(*) from public.%1").arg(table)));
        if (copied != inFile || onServer != inFile)
            throw PelloraError(QStringLiteral("数据表 %1 的行数不符：文件 %2 行，服务器 %3 行。").arg(table).arg(inFile).arg(onServer));
        report.rows.append({table, onServer});
    }
    // A file of a version before the word-by-word mnemonic codes brings its rows without them: they are made here.
    if (!Columns(source, QStringLiteral("x_spmcb")).contains(QLatin1String("cyzjh"))
        && !FillWordCodes(server, QStringLiteral("public.")))
        throw PelloraError(QStringLiteral("拼音助记符未能生成。"));
    // The names' character pairs follow from the names: made on the server, in statements of many rows each.
    if (!FillNamePairs(server, QStringLiteral("public.")))
        throw PelloraError(QStringLiteral("名称的字对未能生成。"));
    for (const QString &table : ServerSchema::Tables()) {
        // The traceability codes count their rows by xh (their iid names a line), the change history by id.
        const QStringList columns = Columns(source, table);
        const QString counter = columns.contains(QLatin1String("xh"))   ? QStringLiteral("xh")
                                : columns.contains(QLatin1String("id")) ? QStringLiteral("id")
                                                                        : QStringLiteral("iid");
        if (table != QLatin1String("x_djmxb") && columns.contains(counter))
            SetCounter(source, server, table, counter);
    }
    // Each total is compared for the stock ledger and for the saved lines that moved it.
    for (const QString &table : {QStringLiteral("x_jxcb"), QStringLiteral("x_djmxb")}) {
        for (const QString &column : {QStringLiteral("sl"), QStringLiteral("je")}) {
            const QString sum = QStringLiteral("select coalesce(sum(%1),0) from %2%3");
            const double inFile = Scalar(source, sum.arg(column, QString(), table));
            const double onServer = Scalar(server, sum.arg(column, QStringLiteral("public."), table));
            if (!SameTotal(inFile, onServer))
                throw PelloraError(QStringLiteral("%1.%2 的合计不符：文件 %3，服务器 %4。")
                                       .arg(table, column).arg(inFile, 0, 'g', 17).arg(onServer, 0, 'g', 17));
            if (table == QLatin1String("x_jxcb"))
                (column == QLatin1String("sl") ? report.ledgerQuantity : report.ledgerValue) = onServer;
        }
    }
    return report;
}
} // namespace

ServerCopyReport CopyToServer(const QString &sqliteFile, QSqlDatabase server)
{
    if (!QFileInfo(sqliteFile).isFile())
        throw PelloraError(QStringLiteral("找不到数据库文件 %1。").arg(sqliteFile));
    ServerCopyReport report;
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), SourceName);
        source.setDatabaseName(sqliteFile);
        source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const auto closeSource = [&] {
            source.close();
            source = QSqlDatabase();
            QSqlDatabase::removeDatabase(SourceName);
        };
        try {
            if (!source.open())
                throw PelloraError(source.lastError().text());
            if (!server.transaction())
                throw PelloraError(server.lastError().text());
            try {
                report = Copy(source, server);
            } catch (...) {
                server.rollback();
                throw;
            }
            if (!server.commit())
                throw PelloraError(server.lastError().text());
        } catch (...) {
            closeSource();
            throw;
        }
        closeSource();
    }
    return report;
}
