// Copies a Pellora database file onto an empty server database, the one the settings file's section "Server"
// chooses, and checks the copy.
// Usage: pellora-copytoserver vrnDemo.mdb pellora.ini
// The password comes from PostgreSQL's password file (~/.pgpass), its service file or PGPASSWORD, never from here.

#include "common/error.h"
#include "data/servercopy.h"
#include "data/serverchoice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>

static int fail(const QString &why)
{
    std::fprintf(stderr, "pellora-copytoserver: %s\n", qPrintable(why));
    return 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: pellora-copytoserver vrnDemo.mdb pellora.ini"));
    if (!QFileInfo(args[2]).isFile())
        return fail(QStringLiteral("找不到设置文件 %1。").arg(args[2]));
    const ServerChoice server = ServerChoice::FromSettings(args[2]);
    if (!server.chosen())
        return fail(QStringLiteral("设置文件 %1 的 [%2] 节没有选择服务器数据库（database=…）。").arg(args[2], ServerChoice::Section));

    int status = 0;
    {
        // A plain connection: the copy writes the shared tables, never a workstation's own ones.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("copytoserver"));
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(server.database);
        db.setUserName(server.user);
        if (!server.service.isEmpty())
            db.setConnectOptions(QStringLiteral("service=") + server.service);
        if (!db.open()) {
            status = fail(QStringLiteral("%1 打不开：%2").arg(server.describe(), db.lastError().text()));
        } else {
            try {
                const ServerCopyReport report = CopyToServer(args[1], db);
                for (const auto &table : report.rows)
                    std::printf("%-10s %lld\n", qPrintable(table.first), static_cast<long long>(table.second));
                std::printf("x_jxcb sl %.15g je %.15g\n", report.ledgerQuantity, report.ledgerValue);
                std::printf("%s\n", qPrintable(QStringLiteral("已复制到%1，行数和库存合计已核对。").arg(server.describe())));
            } catch (const PelloraError &e) {
                status = fail(e.message());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copytoserver"));
    return status;
}
