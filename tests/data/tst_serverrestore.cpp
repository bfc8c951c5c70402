// A backup of a server database restored on the server with the command the README gives, on the live database
// with workstations connected and one left behind by a crash, and on a fresh one.

#include "../support/dataenv.h"
#include "../support/workstation.h"

#include "common/error.h"
#include "data/connection.h"
#include "data/databasefile.h"
#include "document/notehistory.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {
// The README's restore command, word by word.
QStringList ReadmeRestore()
{
    QFile readme(QStringLiteral(PELLORA_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("sudo -u postgres pg_restore ")))
            return line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return {};
}

// Runs the README's command on the test server as its superuser, on database and file in place of the README's
// "pellora" and "pellora.dump"; pg_restore's exit code, its messages in the log.
int Restore(const QString &database, const QString &file)
{
    QStringList words = ReadmeRestore();
    if (words.size() < 4)
        return -1;
    // "sudo -u postgres": the test server's superuser is named by the environment.
    words = words.mid(3);
    for (QString &word : words) {
        if (word == QLatin1String("--dbname=pellora"))
            word = QStringLiteral("--dbname=") + database;
        else if (word == QLatin1String("pellora.dump"))
            word = file;
    }
    const ServerChoice server = TestServerDatabase::server();
    QProcess restore;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGHOST"), server.host);
    environment.insert(QStringLiteral("PGPORT"), QString::number(server.port));
    environment.insert(QStringLiteral("PGUSER"), server.user);
    restore.setProcessEnvironment(environment);
    restore.setProcessChannelMode(QProcess::MergedChannels);
    restore.start(words.takeFirst(), words);
    if (!restore.waitForFinished(120000))
        return -1;
    const QByteArray said = restore.readAll();
    if (!said.isEmpty())
        qInfo("pg_restore: %s", said.constData());
    return restore.exitStatus() == QProcess::NormalExit ? restore.exitCode() : -1;
}

NoteLine Line(const QString &number, const QString &product)
{
    NoteLine line;
    line.djh = number;
    line.khmc = QStringLiteral("仁和大药房");
    line.drq = QDate::currentDate();
    line.spmc = product;
    line.xhgg = QStringLiteral("10g");
    line.dw = QStringLiteral("盒");
    line.sccj = QStringLiteral("华北制药");
    line.dj = 2;
    line.sl = 3;
    line.je = 6;
    line.djlx = QStringLiteral("出库单");
    return line;
}

NoteArchive::Header HeaderOf(const QString &number)
{
    NoteArchive::Header header;
    header.djh = number;
    header.khmc = QStringLiteral("仁和大药房");
    header.drq = QDate::currentDate();
    header.djlx = QStringLiteral("出库单");
    return header;
}

QString Count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<%1>").arg(q.lastError().text());
}
} // namespace

class TestServerRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DataEnv::ServerOnly();
        QVERIFY2(ReadmeRestore().size() >= 4, "the README gives no restore command");
    }

    void restoreOnTheLiveDatabaseKeepsTheWorkstationsWork()
    {
        DataEnv env;
        env.open();
        TDemoDM &dm = *env.dm;
        Workstation keying(dm, 1, 7);
        const QString before = keying.KeyAndSaveNew();
        const QString file = ServerBackupFileIn(env.dir.path(), dm.server());
        QCOMPARE(BackupDatabase(dm, file), BackupOutcome::BackedUp);
        const QString after = keying.KeyAndSaveNew();

        // A workstation that crashed leaves its schema and tables behind, with a line in them.
        {
            Connection crashed(QStringLiteral("crashed"));
            crashed.openServer(env.server->choice(), QString());
            QSqlQuery(crashed.database()).exec(QStringLiteral("insert into x_djmxlsb(djh,spmc) values('1','甲')"));
            TestServerDatabase::admin(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where "
                                                     "datname='%1' and application_name='Pellora' and pid<>%2")
                                          .arg(env.server->name, env.column(QStringLiteral("select pg_backend_pid()")).value(0)));
        }
        QCOMPARE(env.column(QStringLiteral("select count(*) from pellora_ws_2.x_djmxlsb")), QStringList{"1"});

        // The note being keyed here when the restore runs.
        const QString number = NewDocumentNumber(dm);
        WorkingNote(dm).AddLine(Line(number, QStringLiteral("板蓝根")), QString());
        QCOMPARE(Restore(env.server->name, file), 0);
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_djhzb where djh in ('%1','%2')").arg(before, after)),
                 QStringList{"1"});

        // The next action is refused with the reason, and what was keyed is still there.
        try {
            WorkingNote(dm).AddLine(Line(number, QStringLiteral("维生素C")), QString());
            QFAIL("an action after the restore went through unnoticed");
        } catch (const PelloraError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("服务器上的数据库已经从备份恢复")), qPrintable(e.message()));
        }
        QCOMPARE(env.column(QStringLiteral("select spmc from x_djmxlsb")), QStringList{"板蓝根"});
        // Then the workstation keys on and saves: its lines never meet a number given before the restore.
        WorkingNote(dm).AddLine(Line(number, QStringLiteral("维生素C")), QString());
        const QString saved = NoteArchive(dm).Save(HeaderOf(number), -1, false, true);
        QCOMPARE(env.column(QStringLiteral("select spmc from x_djmxb where djh='%1' order by iid").arg(saved)),
                 (QStringList{"板蓝根", "维生素C"}));
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_djmxb where iid in (select iid from x_djmxb group by "
                                           "iid having count(*)>1)")),
                 QStringList{"0"});
        // And once more: the restore runs as often as it is needed.
        QCOMPARE(Restore(env.server->name, file), 0);

        // A workstation that ends cleanly takes its schema with it.
        dm.democnn.close();
        {
            const QSqlDatabase plain = TestServerDatabase::connect(QStringLiteral("plain"), env.server->name);
            QCOMPARE(Count(plain, QStringLiteral("select string_agg(nspname, ',' order by nspname) from pg_namespace "
                                                 "where nspname like 'pellora%'")),
                     QStringLiteral("pellora_ids,pellora_ws_2"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    }

    void restoreOnAFreshDatabase()
    {
        const QTemporaryDir folder;
        QString file, saved;
        {
            DataEnv source;
            source.open();
            saved = Workstation(*source.dm, 1, 11).KeyAndSaveNew();
            NoteHistory(*source.dm).RecordSetting(QStringLiteral("单据保存年限"), QStringLiteral("5"), QStringLiteral("6"));
            file = ServerBackupFileIn(folder.path(), source.dm->server());
            QCOMPARE(BackupDatabase(*source.dm, file), BackupOutcome::BackedUp);
        }

        // The database made as the README makes it, empty.
        TestServerDatabase fresh(false);
        QCOMPARE(Restore(fresh.name, file), 0);
        DataEnv env;
        env.dm->setServer(fresh.choice());
        env.open();
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_djhzb where djh='%1'").arg(saved)), QStringList{"1"});
        // The change history came along whole: the database check finds nothing.
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_xgjl")), QStringList{"2"});
        QCOMPARE(NoteHistory(*env.dm).Problems(), QStringList{});
        // A workstation keys and saves a note on it; its lines go on past the restored ones, its entry on the chain.
        Workstation(*env.dm, 2, 13).KeyAndSaveNew();
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_xgjl")), QStringList{"3"});
        QCOMPARE(NoteHistory(*env.dm).Problems(), QStringList{});
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_djhzb")), QStringList{"2"});
        QCOMPARE(env.column(QStringLiteral("select count(distinct iid) = count(*) from x_djmxb")), QStringList{"true"});
    }
};

QTEST_MAIN(TestServerRestore)
#include "tst_serverrestore.moc"
