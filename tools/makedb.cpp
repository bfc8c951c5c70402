// Builds the delivered database: the tables of the schema file and the operator rows, passwords hashed.
// Usage: pellora-makedb schema.sql operators.txt output.mdb

#include "common/password.h"
#include "data/schemaupgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

static int fail(const QString &why)
{
    std::fprintf(stderr, "pellora-makedb: %s\n", qPrintable(why));
    return 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: pellora-makedb schema.sql operators.txt output.mdb"));

    QFile schemaFile(args[1]), operatorsFile(args[2]);
    if (!schemaFile.open(QIODevice::ReadOnly) || !operatorsFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the schema or the operators"));

    const QString output = args[3];
    // Work goes into output plus ".part" (for example "out.mdb.part"), and any leftover partial
    // file from an earlier run is removed first, so the output itself is replaced only after every
    // step succeeded.
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    int status = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("makedb"));
        db.setDatabaseName(partial);
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery q(db);
        // Schema statements, operator rows and the version mark all go into this one transaction,
        // committed together below.
        db.transaction();
        // Statements are separated by ";" at the end of a line; comments start with "--".
        QString statement;
        const QStringList lines = QString::fromUtf8(schemaFile.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            QString code = line;
            // Everything from the first "--" on a line is dropped, so "create table t(a int); --
            // note" becomes "create table t(a int); ", which still ends the statement.
            const qsizetype comment = code.indexOf(QLatin1String("--"));
            if (comment >= 0)
                code.truncate(comment);
            // Lines keep their newline and accumulate, so one statement may span several lines
            // until a line whose code ends with ";".
            statement += code + QLatin1Char('\n');
            if (code.trimmed().endsWith(QLatin1Char(';'))) {
                if (!q.exec(statement))
                    status = fail(q.lastError().text() + QStringLiteral(" in ") + statement);
                statement.clear();
            }
        }
        QTextStream in(&operatorsFile);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // Only a "#" in the first column marks a comment line; blank lines are skipped too.
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Each line holds py|zgxm|bz|mm, for example "zs|张三||1234", which gives four fields
            // with an empty bz; the password field is stored hashed.
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.size() != 4) {
                status = fail(QStringLiteral("bad operator line: ") + line);
                continue;
            }
            q.prepare(QStringLiteral("insert into zgxxb(py,zgxm,bz,mm) values(?,?,?,?)"));
            q.addBindValue(f[0]);
            q.addBindValue(f[1]);
            q.addBindValue(f[2]);
            q.addBindValue(HashPassword(f[3]));
            if (!q.exec())
                status = fail(q.lastError().text());
        }
        q.finish();
        // Marked with the version of its tables, as every database the program opens.
        UpgradeSchema(db);
        db.commit();
        db.close();
    }
    // The connection can be removed only after the block has destroyed its last handle.
    QSqlDatabase::removeDatabase(QStringLiteral("makedb"));
    if (status != 0) {
        QFile::remove(partial);
        return status;
    }
    // QFile::rename does not overwrite an existing file, so the old output is deleted first.
    QFile::remove(output);
    if (!QFile::rename(partial, output))
        return fail(QStringLiteral("cannot write ") + output);
    return 0;
}
