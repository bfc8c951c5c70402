/*
 * Qt Test suite for the maintenance features: backing up and restoring the database file through
 * TFormxtbf, clearing documents in a date range through TFormqcsj, and the check and dialog
 * buttons of MaintenancePanel. Each test gets a fresh TestEnv in init and drops it in cleanup,
 * which also resets the file dialog responder and calendar override. The helpers in the anonymous
 * namespace open their own named SQLite connections to build, alter, damage or dump files apart
 * from the program's connection. Dump turns a file into comparable text, used to prove a file
 * unchanged or two files equal. The texts the environment records as shown are compared as whole
 * lists, so an extra or missing message fails a test.
 */
#include "../support/program.h"

#include "common/datafolder.h"
#include "common/error.h"
#include "common/global.h"
#include "common/today.h"
#include "data/databasefile.h"
#include "data/schemaupgrade.h"
#include "data/statements.h"
#include "maint/formqcsj.h"
#include "maint/formxtbf.h"
#include "maint/maintenancepanel.h"
#include "widgets/filedialogs.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {
// Every table of a database file with its rows, read through a connection of its own.
QStringList Dump(const QString &file)
{
    // A fixed connection name is reused on every call; the inner block destroys the QSqlDatabase
    // handle before removeDatabase, since Qt warns about removing a connection still held.
    const QString name = QStringLiteral("dump");
    QStringList all;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only so dumping never writes to the file, which matters where a test also compares
        // the raw bytes of the same file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A file that cannot be opened dumps as an empty list, so a missing backup and an
        // unreadable one compare equal to each other.
        if (db.open()) {
            QSqlQuery q(db);
            // Ordering by name keeps the dump the same whatever order sqlite_master holds the
            // tables in.
            q.exec(QStringLiteral("select name from sqlite_master where type='table' order by name"));
            QStringList tables;
            while (q.next())
                tables << q.value(0).toString();
            for (const QString &table : tables) {
                // The table's name goes in before its rows, so equal rows in different tables
                // still give different dumps.
                all << table;
                QSqlQuery rows(db);
                // Rowid order gives a stable row order. Each row's values are joined by '|': a
                // warehouse row with values 一号库 and 1 becomes "一号库|1", as the backup test looks
                // for.
                rows.exec(QStringLiteral("select * from %1 order by rowid").arg(table));
                while (rows.next()) {
                    QStringList values;
                    for (int i = 0; i < rows.record().count(); ++i)
                        values << rows.value(i).toString();
                    all << values.join(QLatin1Char('|'));
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return all;
}

// Opens, or creates, the file and runs a single statement on it; the result is not checked, so
// callers rely on their own later assertions. Used both to build a foreign database and to alter a
// copy of the live one.
void MakeDatabase(const QString &file, const QString &statement)
{
    const QString name = QStringLiteral("make");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Write-only opening truncates any earlier content; the file is closed when f goes out of scope.
void WriteFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Returns an empty array if the file cannot be opened.
QByteArray ReadFile(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Damages a table's first page as a failing disk would: its count of cells becomes impossible. SQLite still opens
// the file; its checks and every read of the table fail.
void Damage(const QString &file, const QString &table)
{
    const QString name = QStringLiteral("damage");
    qint64 pageSize = 0, root = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // The page size is needed to turn a page number into a byte offset.
        q.exec(QStringLiteral("pragma page_size"));
        q.next();
        pageSize = q.value(0).toLongLong();
        // The table's root page is the first page of its b-tree.
        q.exec(QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(table));
        q.next();
        root = q.value(0).toLongLong();
        // finish releases the active statement so the connection can close before the file is
        // written directly.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Page 1 begins with the 100-byte file header and holds the schema, so only a root above 1
    // puts the b-tree page header at the start of its page.
    QVERIFY(pageSize > 0 && root > 1);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Page n starts at (n - 1) * pageSize, and bytes 3 and 4 of a b-tree page header hold its cell
    // count; with 4096-byte pages and root page 3 the write lands at offset 8195.
    QVERIFY(f.seek((root - 1) * pageSize + 3));
    // 0xFFFF claims 65535 cells, more than any page can hold.
    f.write("\xFF\xFF");
}

// Files named like the backup anywhere under a folder.
QStringList BackupFiles(const QString &folder)
{
    QStringList found;
    // Hidden files and subfolders are included, so a copy anywhere under the test folder is found.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The comparison ignores case, so VRNDEMO.MDB counts too; the live database has this name
        // as well, which is why callers expect it in the list.
        if (QFileInfo(file).fileName().compare(QLatin1String("vrndemo.mdb"), Qt::CaseInsensitive) == 0)
            found << file;
    }
    return found;
}

// Uses the real current date, not the calendar set by SetCalendar, and pads month and day to two
// digits: Day(-30) is the date thirty days before today.
QString Day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// Exact texts the dialogs show, compared verbatim: the restore confirmation, the wrong-file
// refusal, and the clearing confirmation.
const QString RestoreQuestion =
    QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!");
const QString WrongFile = QStringLiteral("以前备份的路径或文件不对，不能备份！");
const QString ClearQuestion = QStringLiteral("您确定要清除本日期段的数据吗？");
} // namespace

// Qt Test runs each private slot as a test, calling init before and cleanup after each one; slots
// with a _data partner run once per data row.
class TestMaintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Paths resolve inside the test's own temporary folder, so nothing outside it is created.
    QString path(const QString &name) const { return env->dir.filePath(name); }
    // The file the program's connection has open.
    QString live() const { return env->databaseFile(); }

    // The connection of the program is open and answers a statement.
    bool connectionWorks() const
    {
        // The program's shared query is closed and cleared first so a statement left over from the
        // code under test cannot answer in its place.
        Query &q = DemoDM->qcx;
        q.close();
        q.clear();
        q.add(QStringLiteral("select count(*) as expr1001 from zgxxb "));
        q.open();
        // zgxxb must hold at least one row for this to be true; a dead or emptied connection gives
        // false.
        const bool works = q.integer(QStringLiteral("expr1001")) > 0;
        q.close();
        // The query runs before the open state is read, so a connection that opens but cannot read
        // still fails the check.
        return env->dm->democnn.isOpen() && works;
    }

    // The warehouses as the pages read a statement: on a reading connection of its own, kept between reads.
    QStringList warehousesRead() const
    {
        Query &q = DemoDM->qcx;
        // Goes through Prepare like the program's pages, unlike connectionWorks, so the restore
        // test can tell whether a reading connection still sees the file it replaced.
        Prepare(q, QStringLiteral("select ckmc from x_ckmcb order by ckmc"));
        q.open();
        QStringList names;
        // Reads every row from first to eof, in warehouse-name order.
        for (q.first(); !q.eof(); q.next())
            names << q.text(QStringLiteral("ckmc"));
        q.close();
        return names;
    }

    // Saved documents of five dates around the default range, two lines each, and rows the clearing must keep.
    void fillDocuments()
    {
        // D1 to D5 are dated 40 and 30 days back, 10 days back, today and tomorrow, so the default
        // range Day(-30) to Day(0) holds D2, D3 and D4.
        const int offsets[] = {-40, -30, -10, 0, 1};
        for (int i = 0; i < 5; ++i) {
            const QString djh = QStringLiteral("D%1").arg(i + 1);
            const QString drq = Day(offsets[i]);
            QVERIFY(env->exec(QStringLiteral("insert into x_djhzb(djh,khmc,drq,zsl,zje,djlx) values('%1','甲','%2',2,20,'出库单')")
                                  .arg(djh, drq)));
            // iid is i * 2 + line, unique across all ten lines: D1 gets 1 and 2, D5 gets 9 and 10.
            for (int line = 1; line <= 2; ++line)
                QVERIFY(env->exec(QStringLiteral("insert into x_djmxb(djh,khmc,drq,spmc,sl,je,djlx,iid) values('%1','甲','%2','药',1,10,'出库单',%3)")
                                      .arg(djh, drq)
                                      .arg(i * 2 + line)));
        }
        // A row in x_djmxlsb dated inside the range, and a stock row with negative quantity -9,
        // which the clearing must leave as they are.
        QVERIFY(env->exec(QStringLiteral("insert into x_djmxlsb(djh,khmc,drq,spmc,sl,je,djlx) values('W1','乙','%1','药',1,10,'出库单')")
                              .arg(Day(-10))));
        QVERIFY(env->exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values('药','','盒','',-9,-90)")));
    }

    // Counts of six tables plus the stock quantities; equal lists before and after show the
    // clearing touched only the documents and their lines.
    QStringList untouchedTables() const
    {
        QStringList all;
        for (const char *table : {"x_djmxlsb", "x_jxcb", "x_jyb", "x_khmcb", "x_spmcb", "zgxxb"})
            all << env->column(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        all << env->column(QStringLiteral("select sl from x_jxcb"));
        return all;
    }

private slots:
    void init()
    {
        // A new environment per test, so no test sees another's data or connection.
        env = std::make_unique<TestEnv>();
        env->open();
        // Operator 001 is not the super-user, so restore controls stay hidden unless a test sets
        // 005.
        CurrentOperatorNo = QStringLiteral("001");
    }

    void cleanup()
    {
        // The responders capture test locals by reference; clearing them here keeps a later test
        // from calling into a finished one's stack.
        FileDialogs::setResponder({});
        // Back to the real calendar before the environment goes away.
        SetCalendar({});
        env.reset();
    }

    // Notes are cleared once kept the retention period: the clearing tests run years after the notes' dates.
    static void yearsLater()
    {
        // With the calendar five years ahead and a five-year retention, Day(0) is the latest date
        // that may be cleared and Day(1) is still kept.
        SetCalendar([] { return QDate::currentDate().addYears(5); });
    }

    void backupCopiesTheDatabaseIntoTheDefaultFolder()
    {
        // A row that only the backup can carry, so the dump comparison proves real content was
        // copied.
        QVERIFY(env->exec(QStringLiteral("insert into x_ckmcb(ckmc) values('一号库')")));
        TFormxtbf dialog(*env->dm);
        dialog.show();
        // The default-path choice is preselected and its field is read-only, showing the backup
        // folder under the test folder.
        QVERIFY(dialog.RadioButton1->isChecked());
        QVERIFY(!dialog.Edit1->isEnabled());
        QCOMPARE(dialog.Edit1->text(), QDir::toNativeSeparators(path(QStringLiteral("backup"))));
        dialog.spb1->click();
        // One message only, naming the folder in native separators and the fixed file name.
        QCOMPARE(env->texts(), QStringList{QStringLiteral("数据备份完毕\n文件夹：%1\n文件：vrndemo.mdb")
                                               .arg(QDir::toNativeSeparators(path(QStringLiteral("backup"))))});
        QCOMPARE(env->shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QString backup = path(QStringLiteral("backup/vrndemo.mdb"));
        QVERIFY(Dump(backup).contains(QStringLiteral("一号库|1")));
        // Whole-file equality: every table and row of the backup matches the live database.
        QCOMPARE(Dump(backup), Dump(live()));
        // The backup must leave the program's connection open and answering.
        QVERIFY(connectionWorks());

        // A second backup into the same folder replaces the first and leaves nothing else there.
        QVERIFY(env->exec(QStringLiteral("insert into x_ckmcb(ckmc) values('二号库')")));
        TFormxtbf again(*env->dm);
        again.show();
        again.spb1->click();
        // Exactly one file afterwards, so no temporary or older copy is left beside the backup.
        QCOMPARE(QDir(path(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("vrndemo.mdb")});
        QCOMPARE(Dump(backup), Dump(live()));
    }

    void backupIntoAChosenFolder()
    {
        const QString chosen = path(QStringLiteral("chosen"));
        QVERIFY(QDir().mkdir(chosen));
        QList<FileDialogs::Kind> asked;
        // Records each dialog kind asked for and always answers with the chosen folder.
        FileDialogs::setResponder([&](FileDialogs::Kind kind, const QString &, const QString &) {
            asked << kind;
            return chosen;
        });
        TFormxtbf dialog(*env->dm);
        dialog.show();
        dialog.RadioButton2->click();
        QVERIFY(dialog.Edit1->isEnabled() && dialog.BitBtn4->isEnabled());
        dialog.BitBtn4->click();
        // Browsing asks once, and for a folder, not a file.
        QCOMPARE(asked, QList<FileDialogs::Kind>{FileDialogs::Kind::Folder});
        QCOMPARE(dialog.Edit1->text(), QDir::toNativeSeparators(chosen));
        // Going back to the default path forgets the chosen one.
        dialog.RadioButton1->click();
        // The field shows the default again and is disabled with its browse button.
        QCOMPARE(dialog.Edit1->text(), dialog.DefaultBackupFolder());
        QVERIFY(!dialog.Edit1->isEnabled() && !dialog.BitBtn4->isEnabled());
        dialog.RadioButton2->click();
        // Browsing again is needed because the earlier choice was dropped; the responder gives the
        // same folder.
        dialog.BitBtn4->click();
        dialog.spb1->click();
        QStringList files = BackupFiles(env->dir.path());
        // Sorted so the comparison does not depend on the order the iterator walks the folders;
        // the list also shows nothing was written to the default folder.
        files.sort();
        QCOMPARE(files, (QStringList{chosen + QStringLiteral("/vrndemo.mdb"), live()}));
        QCOMPARE(Dump(chosen + QStringLiteral("/vrndemo.mdb")), Dump(live()));
    }

    void backupRefusals_data()
    {
        // folder is relative to the test folder unless blank; restoreMode selects the restore
        // option before backing up; message is the only text expected.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("restoreMode");
        QTest::addColumn<QString>("message");
        QTest::newRow("data folder") << "dat" << false << "备份路径不对，不能备份！";
        // The data folder is refused whatever the case of its name.
        QTest::newRow("data folder, other case") << "DAT" << false << "备份路径不对，不能备份！";
        QTest::newRow("program folder") << "." << false << "备份路径不对，不能备份！";
        // A path two levels deep that does not exist is refused rather than created.
        QTest::newRow("two levels missing") << "missing/deeper" << false << "路径不存在，不能备份！";
        QTest::newRow("path emptied") << "" << false << "路径不存在，不能备份！";
        QTest::newRow("path of blanks") << "  " << false << "路径不存在，不能备份！";
        // With restore selected, the backup button refuses and asks for a backup path first.
        QTest::newRow("restore selected") << "backup" << true << "请您先选择备份路径！";
    }

    void backupRefusals()
    {
        QFETCH(QString, folder);
        QFETCH(bool, restoreMode);
        QFETCH(QString, message);
        // Super-user so the restore option exists for the last row.
        CurrentOperatorNo = QStringLiteral("005");
        const QStringList before = Dump(live());
        TFormxtbf dialog(*env->dm);
        dialog.show();
        dialog.RadioButton2->click();
        // Blank paths go in as they are; the others become absolute native paths inside the test
        // folder.
        dialog.Edit1->setText(folder.trimmed().isEmpty() ? folder : QDir::toNativeSeparators(path(folder)));
        if (restoreMode)
            dialog.rb3->click();
        dialog.spb1->click();
        QCOMPARE(env->texts(), QStringList{message});
        // A refusal leaves the dialog open.
        QVERIFY(dialog.isVisible());
        // No folder was created anywhere in the test folder, including the missing path of the
        // two-levels row.
        QCOMPARE(QDir(env->dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
        // The live database is still the only file of the backup's name.
        QCOMPARE(BackupFiles(env->dir.path()), QStringList{live()});
        QCOMPARE(Dump(live()), before);
        QVERIFY(connectionWorks());
    }

    void failedBackupReopensTheConnection()
    {
        // The backup file's name is taken by a folder: the copy cannot be written.
        QVERIFY(QDir().mkpath(path(QStringLiteral("backup/vrndemo.mdb"))));
        TFormxtbf dialog(*env->dm);
        dialog.show();
        dialog.spb1->click();
        // The only message is the backup error; the dialog stays open and the connection is usable
        // again.
        QCOMPARE(env->texts(), QStringList{QStringLiteral("数据备份出错，请确定退出了所有应用程序！")});
        QVERIFY(dialog.isVisible());
        QVERIFY(connectionWorks());
        // The directory is untouched and nothing else, such as a temporary copy, was left in the
        // folder.
        QCOMPARE(QDir(path(QStringLiteral("backup"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("vrndemo.mdb")});
    }

    void failedCopyLeavesTheOlderFileWhole()
    {
        // Reading this file fails after the copy has begun.
        const QString unreadable = QStringLiteral("/proc/self/mem");
        // Skipped on systems without this file.
        if (!QFileInfo::exists(unreadable))
            QSKIP("no file here fails while it is read");
        const QString target = path(QStringLiteral("old/vrndemo.mdb"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("old"))));
        WriteFile(target, "the older backup");
        // CopyFileWhole reports the failed read by throwing PelloraError.
        QVERIFY_THROWS_EXCEPTION(PelloraError, CopyFileWhole(unreadable, target));
        // The older file's content survives a copy that failed partway.
        QCOMPARE(ReadFile(target), QByteArray("the older backup"));
        // No partial or temporary file is left beside it.
        QCOMPARE(QDir(path(QStringLiteral("old"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("vrndemo.mdb")});
    }

    void pathFieldTakesLettersAndDigitsOnly()
    {
        TFormxtbf dialog(*env->dm);
        dialog.show();
        // The window must be active for focus and key events to reach the field.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.RadioButton2->click();
        // Choosing a custom path moves focus into the field.
        QCOMPARE(QApplication::focusWidget(), dialog.Edit1);
        const QString start = dialog.Edit1->text();
        dialog.Edit1->end(false);
        // Of the typed characters only b, 2, x and Y are kept; colon, slashes, blank, dot and dash
        // are dropped.
        QTest::keyClicks(dialog.Edit1, QStringLiteral("b2:/\\ x.Y-"));
        QCOMPARE(dialog.Edit1->text(), start + QStringLiteral("b2xY"));
        // Backspace still removes the last character, here Y.
        QTest::keyClick(dialog.Edit1, Qt::Key_Backspace);
        QCOMPARE(dialog.Edit1->text(), start + QStringLiteral("b2x"));
        QGuiApplication::clipboard()->setText(QStringLiteral("/etc"));
        // A pasted "/etc" is rejected whole rather than filtered to its letters, and committed
        // input-method text is rejected as well, so the text stays at b2x.
        QTest::keySequence(dialog.Edit1, QKeySequence::Paste);
        QInputMethodEvent input;
        input.setCommitString(QStringLiteral("备份"));
        QApplication::sendEvent(dialog.Edit1, &input);
        QCOMPARE(dialog.Edit1->text(), start + QStringLiteral("b2x"));
        // Delete and Tab are no typing: they still work.
        QTest::keyClick(dialog.Edit1, Qt::Key_Left);
        QTest::keyClick(dialog.Edit1, Qt::Key_Delete);
        QCOMPARE(dialog.Edit1->text(), start + QStringLiteral("b2"));
        // Tab leaves the field, so focus handling is not swallowed by the filter.
        QTest::keyClick(dialog.Edit1, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != dialog.Edit1);
    }

    void restoreBringsBackTheBackup()
    {
        // Only operator 005 sees the restore controls.
        CurrentOperatorNo = QStringLiteral("005");
        QVERIFY(env->exec(QStringLiteral("insert into x_ckmcb(ckmc) values('一号库')")));
        QVERIFY(QDir().mkdir(path(QStringLiteral("backup"))));
        const QString backup = path(QStringLiteral("backup/vrndemo.mdb"));
        // The backup is made directly, without the dialog, and holds the 一号库 row.
        QCOMPARE(BackupDatabase(*env->dm, backup), BackupOutcome::BackedUp);
        const QStringList backedUp = Dump(live());
        QVERIFY(env->exec(QStringLiteral("delete from x_ckmcb")));
        QVERIFY(env->exec(QStringLiteral("insert into x_ckmcb(ckmc) values('二号库')")));
        QVERIFY(Dump(live()) != backedUp);
        // Reading here primes the kept reading connection with the replaced content, 二号库, before
        // the restore.
        QCOMPARE(warehousesRead(), QStringList{QStringLiteral("二号库")});

        QString filter;
        // Records the filter the file dialog is given and answers only open-file requests with the
        // backup.
        FileDialogs::setResponder([&](FileDialogs::Kind kind, const QString &, const QString &f) {
            filter = f;
            return kind == FileDialogs::Kind::OpenFile ? backup : QString();
        });
        TFormxtbf dialog(*env->dm);
        dialog.show();
        QVERIFY(!dialog.spb2->isHidden() && !dialog.rb3->isHidden() && !dialog.Edit2->isHidden());
        // The source field stays disabled until restore is selected; selecting it also disables
        // the backup path field.
        QVERIFY(!dialog.Edit2->isEnabled());
        dialog.rb3->click();
        QVERIFY(dialog.Edit2->isEnabled() && !dialog.Edit1->isEnabled());
        // The browse handler is called directly to fill the source field.
        dialog.BitBtn5Click();
        QVERIFY(filter.contains(QLatin1String("*.mdb")));
        QCOMPARE(dialog.Edit2->text(), QDir::toNativeSeparators(backup));
        dialog.spb2->click();

        // First the confirmation question, answered yes by the environment, then the success
        // message.
        QCOMPARE(env->texts(), (QStringList{RestoreQuestion, QStringLiteral("数据已经恢复!")}));
        QCOMPARE(env->shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The live file now dumps exactly as it did when the backup was made.
        QCOMPARE(Dump(live()), backedUp);
        QVERIFY(connectionWorks());
        QCOMPARE(env->column(QStringLiteral("select ckmc from x_ckmcb")), QStringList{QStringLiteral("一号库")});
        // Reads after the restore see the restored file, not the replaced one through a connection kept idle.
        QCOMPARE(warehousesRead(), QStringList{QStringLiteral("一号库")});
        // The restored database still accepts writes.
        QVERIFY(env->exec(QStringLiteral("insert into x_ckmcb(ckmc) values('三号库')")));
        // No working files of the restore are left in the test folder.
        QCOMPARE(QDir(env->dir.path()).entryList({QStringLiteral("*.restore*")}, QDir::Files | QDir::Hidden),
                 QStringList{});
        // The backup itself is not changed by restoring from it.
        QCOMPARE(Dump(backup), backedUp);
    }

    // Backups and databases of an earlier version lack the note type of the print staging and two indexes: such a
    // backup is restored, and the restored file, like an old database opened, gets what it lacks and prints.
    void anEarlierVersionsBackupIsRestoredAndUpgraded()
    {
        // A copy of the live database is turned into an earlier layout: a column and two indexes
        // removed, and a row added to tell it apart.
        const QString old = path(QStringLiteral("old.mdb"));
        QVERIFY(QFile::copy(live(), old));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(old);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Unlike the restoreRefusals rows that drop an index or change a column, this file
            // also carries version mark 0, and it is accepted.
            QVERIFY(q.exec(QStringLiteral("alter table tb_khb drop column djlx")));
            QVERIFY(q.exec(QStringLiteral("drop index x_spmcb_dw")));
            QVERIFY(q.exec(QStringLiteral("drop index x_djmxb_iid")));
            // Earlier versions left their files unmarked.
            QVERIFY(q.exec(QStringLiteral("pragma user_version = 0")));
            QVERIFY(q.exec(QStringLiteral("insert into x_ckmcb(ckmc) values('旧库')")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        // RestoreDatabase is called directly, without the dialog.
        QCOMPARE(RestoreDatabase(*env->dm, old), RestoreOutcome::Restored);
        QCOMPARE(env->column(QStringLiteral("select ckmc from x_ckmcb")), QStringList{QStringLiteral("旧库")});
        // The removed column is back after the restore.
        QCOMPARE(env->column(QStringLiteral("select count(*) from pragma_table_info('tb_khb') where name='djlx'")),
                 QStringList{QStringLiteral("1")});
        // Both dropped indexes are recreated.
        QCOMPARE(env->column(QStringLiteral("select count(*) from sqlite_master where name in "
                                            "('x_spmcb_dw','x_djmxb_iid')")),
                 QStringList{QStringLiteral("2")});
        // The restored file is marked with the current schema version.
        QCOMPARE(env->column(QStringLiteral("pragma user_version")), QStringList{QString::number(SchemaVersion)});
        // A row using the restored column can be written.
        QVERIFY(env->exec(QStringLiteral("insert into tb_khb(zdjh,djlx) values('1','出库单')")));
    }

    void restoreIsForTheSuperUserOnly_data()
    {
        // operatorNo is set as the current operator; allowed tells whether the restore controls
        // should show.
        QTest::addColumn<QString>("operatorNo");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("005") << "005" << true;
        // The match is exact: surrounding or trailing blanks and longer numbers containing 005 are
        // refused.
        QTest::newRow("005 with blanks") << " 005 " << false;
        QTest::newRow("005 with a trailing blank") << "005 " << false;
        QTest::newRow("another operator") << "001" << false;
        QTest::newRow("005 within a longer number") << "0050" << false;
    }

    void restoreIsForTheSuperUserOnly()
    {
        QFETCH(QString, operatorNo);
        QFETCH(bool, allowed);
        CurrentOperatorNo = operatorNo;
        TFormxtbf dialog(*env->dm);
        dialog.show();
        for (QWidget *control : {static_cast<QWidget *>(dialog.spb2), static_cast<QWidget *>(dialog.rb3),
                                 static_cast<QWidget *>(dialog.Edit2)})
            QCOMPARE(!control->isHidden(), allowed);
        // The backup button is shown for every operator.
        QVERIFY(!dialog.spb1->isHidden());
        if (allowed)
            return;

        // The restore itself refuses, however it is reached.
        const QString backup = path(QStringLiteral("copy.mdb"));
        // A valid source, so only the operator check can refuse.
        CopyFileWhole(live(), backup);
        QVERIFY(env->exec(QStringLiteral("insert into x_ckmcb(ckmc) values('一号库')")));
        const QStringList before = Dump(live());
        // The hidden controls are set directly and the handler called, bypassing the hidden
        // button.
        dialog.rb3->setChecked(true);
        dialog.Edit2->setText(backup);
        dialog.spb2Click();
        // The refusal is the dialog's own label text, and nothing is restored.
        QCOMPARE(env->texts(), QStringList{dialog.Label2->text()});
        QCOMPARE(Dump(live()), before);
    }

    void restoreRefusals_data()
    {
        // source names how the file is made in restoreRefusals, or is a statement run on a copy;
        // selected chooses restore first; answer replies to the question; texts are all expected
        // messages.
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("texts");
        const QString choose = QStringLiteral("请您先选择需恢复的源数据路径！");
        // Without restore selected, or without a source, the dialog asks for a source before any
        // question.
        QTest::newRow("restore not selected") << "backup" << false << true << QStringList{choose};
        QTest::newRow("no source") << "" << true << true << QStringList{choose};
        // Blanks, a missing file and every wrong file are only checked after the question is
        // answered yes.
        QTest::newRow("blanks as source") << "blanks" << true << true
                                          << QStringList{RestoreQuestion, QStringLiteral("以前备份的路径或文件找不到,不能恢复！")};
        // Answering No stops with nothing more shown.
        QTest::newRow("answered No") << "backup" << true << false << QStringList{RestoreQuestion};
        QTest::newRow("missing file") << "missing" << true << true
                                      << QStringList{RestoreQuestion, QStringLiteral("以前备份的路径或文件找不到,不能恢复！")};
        // The live database itself is refused as a source.
        QTest::newRow("the database itself") << "live" << true << true << QStringList{RestoreQuestion, WrongFile};
        QTest::newRow("not a database") << "garbage" << true << true << QStringList{RestoreQuestion, WrongFile};
        QTest::newRow("empty file") << "empty" << true << true << QStringList{RestoreQuestion, WrongFile};
        // A file whose only table has a program table's name but a different column is refused.
        QTest::newRow("another program's database") << "foreign" << true << true << QStringList{RestoreQuestion, WrongFile};
        // A copy with one program table renamed is refused.
        QTest::newRow("a table missing") << "renamed" << true << true << QStringList{RestoreQuestion, WrongFile};
        // Files that match table by table but would harm: a trigger that deletes earlier lines at the next save,
        // no super-user (nobody could restore again), schema changes SQLite would carry along.
        const QStringList wrong{RestoreQuestion, WrongFile};
        QTest::newRow("a trigger") << "create trigger t after insert on x_djmxb begin delete from x_djmxb where iid<new.iid; end"
                                   << true << true << wrong;
        QTest::newRow("a view") << "create view v as select * from x_djmxb" << true << true << wrong;
        QTest::newRow("an index dropped") << "drop index x_djhzb_djh" << true << true << wrong;
        QTest::newRow("an index added") << "create index x on x_djmxb(ph)" << true << true << wrong;
        QTest::newRow("a column added") << "alter table x_ckmcb add column bz text" << true << true << wrong;
        QTest::newRow("no super-user") << "delete from zgxxb where py='005'" << true << true << wrong;
        // A newer program's backup would not open once in place.
        QTest::newRow("a newer version's backup") << QStringLiteral("pragma user_version = %1").arg(SchemaVersion + 1)
                                                  << true << true
                                                  << QStringList{RestoreQuestion, QStringLiteral("这个备份文件由较新版本的 Pellora 建立，本程序不能恢复它！")};
        QTest::newRow("damaged") << "damaged" << true << true
                                 << QStringList{RestoreQuestion, QStringLiteral("这个备份文件已经损坏（数据库检查没有通过），不能恢复！")};
    }

    void restoreRefusals()
    {
        QFETCH(QString, source);
        QFETCH(bool, selected);
        QFETCH(bool, answer);
        QFETCH(QStringList, texts);
        CurrentOperatorNo = QStringLiteral("005");
        QString file;
        // The renamed case starts from a real copy and renames one table.
        if (source == QLatin1String("backup") || source == QLatin1String("renamed")) {
            file = path(QStringLiteral("copy.mdb"));
            CopyFileWhole(live(), file);
            if (source == QLatin1String("renamed"))
                MakeDatabase(file, QStringLiteral("alter table x_pzwjb rename to x_pzwj"));
        } else if (source == QLatin1String("blanks")) {
            // Blanks are passed as they are, not as a path in the test folder.
            file = QStringLiteral("   ");
        } else if (source == QLatin1String("missing")) {
            file = path(QStringLiteral("none.mdb"));
        } else if (source == QLatin1String("live")) {
            file = live();
        } else if (source == QLatin1String("garbage")) {
            file = path(QStringLiteral("garbage.mdb"));
            // 4096 bytes of text that is not a database.
            WriteFile(file, QByteArray(4096, 'x'));
        } else if (source == QLatin1String("empty")) {
            file = path(QStringLiteral("empty.mdb"));
            WriteFile(file, {});
        } else if (source == QLatin1String("foreign")) {
            file = path(QStringLiteral("foreign.mdb"));
            MakeDatabase(file, QStringLiteral("create table x_djmxlsb(a)"));
        } else if (!source.isEmpty()) {
            file = path(QStringLiteral("copy.mdb"));
            CopyFileWhole(live(), file);
            if (source == QLatin1String("damaged"))
                Damage(file, QStringLiteral("x_ckmcb"));
            else
                MakeDatabase(file, source);
        }
        // What a restore would bring back differs from what is there.
        QVERIFY(env->exec(QStringLiteral("insert into x_ckmcb(ckmc) values('一号库')")));
        const QStringList before = Dump(live());
        // Raw bytes too, so a refusal must not even rewrite the live file.
        const QByteArray bytes = ReadFile(live());
        // The reply to the confirmation question.
        env->answer = answer;

        TFormxtbf dialog(*env->dm);
        dialog.show();
        if (selected)
            dialog.rb3->click();
        dialog.Edit2->setText(file);
        dialog.spb2->click();

        // Every text shown, in order, must match.
        QCOMPARE(env->texts(), texts);
        QVERIFY(dialog.isVisible());
        // Neither the bytes nor the content of the live file changed, and the connection still
        // works.
        QCOMPARE(ReadFile(live()), bytes);
        QCOMPARE(Dump(live()), before);
        QVERIFY(connectionWorks());
        // No working files of a refused restore are left behind.
        QCOMPARE(QDir(env->dir.path()).entryList({QStringLiteral("*.restore*")}, QDir::Files | QDir::Hidden),
                 QStringList{});
    }

    void clearingRemovesTheDocumentsOfTheRange_data()
    {
        // from and to are typed into the two date fields; kept lists the documents that must
        // survive.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("kept");
        // D2, D3 and D4 go; D1 lies before the range and D5 after it.
        QTest::newRow("30 days, both ends included") << Day(-30) << Day(0) << QStringList{"D1", "D5"};
        // A one-day range clears only D3.
        QTest::newRow("one day") << Day(-10) << Day(-10) << QStringList{"D1", "D2", "D4", "D5"};
        // Removes leading zeros from the typed first date, for example 2024-03-05 becomes
        // 2024-3-5; the range is D1's day alone, so only D1 goes.
        QTest::newRow("dates typed with one digit") << Day(-40).replace(QLatin1String("-0"), QLatin1String("-"))
                                                    << Day(-40) << QStringList{"D2", "D3", "D4", "D5"};
        // A reversed range clears nothing but still reports success.
        QTest::newRow("first date after the last") << Day(0) << Day(-40) << QStringList{"D1", "D2", "D3", "D4", "D5"};
        // A range with no documents also reports success.
        QTest::newRow("no documents in the range") << "2001-01-01" << "2001-12-31"
                                                   << QStringList{"D1", "D2", "D3", "D4", "D5"};
    }

    void clearingRemovesTheDocumentsOfTheRange()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, kept);
        fillDocuments();
        // Five years later, so the whole default range is past the retention period.
        yearsLater();
        const QStringList others = untouchedTables();
        TFormqcsj dialog(*env->dm, *env->global);
        dialog.show();
        dialog.Edit1->setText(from);
        dialog.Edit2->setText(to);
        dialog.BitBtn1->click();
        QCOMPARE(env->texts(), (QStringList{ClearQuestion, QStringLiteral("数据清除成功！")}));
        // One reason for the range, kept in the history.
        QCOMPARE(env->asked.size(), 1);
        // The history row's two fields joined give the expected text.
        QCOMPARE(env->column(QStringLiteral("select dz || yy from x_xgjl")), QStringList{"清除更正笔误"});
        // The first message is the confirmation, with its question caption.
        QCOMPARE(env->shown.first().caption, QStringLiteral("询问"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(env->column(QStringLiteral("select djh from x_djhzb order by djh")), kept);
        QStringList keptLines;
        // Each kept document has two lines, so its number appears twice.
        for (const QString &djh : kept)
            keptLines << djh << djh;
        QCOMPARE(env->column(QStringLiteral("select djh from x_djmxb order by djh")), keptLines);
        QCOMPARE(untouchedTables(), others);
    }

    void clearingStopsOnItsChecks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("texts");
        // Empty dates are refused before the confirmation question; every other check below comes
        // after it.
        const QString empty = QStringLiteral("日期不能为空！");
        // Five years after the notes' dates: the last day that may be cleared is Day(0).
        const QString kept = QStringLiteral("单据保存年限为 5 年，%1 以后的单据还在保存期内，不能清除；清除日期最晚只能到 %1。")
                                 .arg(Day(0));
        // Day(1) lies inside the retention period, so the range is refused with the last clearable
        // date, Day(0).
        QTest::newRow("a day within the retention period") << Day(-30) << Day(1) << true
                                                           << QStringList{ClearQuestion, kept};
        // With no reason given, the clearing stops after the question with nothing more shown.
        QTest::newRow("no reason given") << Day(-30) << Day(0) << true << QStringList{ClearQuestion};
        QTest::newRow("first date empty") << "" << Day(0) << true << QStringList{empty};
        QTest::newRow("last date empty") << Day(-30) << "" << true << QStringList{empty};
        QTest::newRow("answered No") << Day(-30) << Day(0) << false << QStringList{ClearQuestion};
        // Month 13 is not a date; the message quotes the text as typed.
        QTest::newRow("no date") << "2024-13-01" << Day(0) << true
                                 << QStringList{ClearQuestion, "“2024-13-01”不是有效的日期（年-月-日）"};
        QTest::newRow("last date no date") << Day(-30) << "today" << true
                                           << QStringList{ClearQuestion, "“today”不是有效的日期（年-月-日）"};
    }

    void clearingStopsOnItsChecks()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, answer);
        QFETCH(QStringList, texts);
        fillDocuments();
        yearsLater();
        // Only this row removes the reason the environment supplies.
        if (QTest::currentDataTag() == QLatin1String("no reason given"))
            env->reason.reset();
        const QStringList before = Dump(live());
        env->answer = answer;
        TFormqcsj dialog(*env->dm, *env->global);
        dialog.show();
        dialog.Edit1->setText(from);
        dialog.Edit2->setText(to);
        dialog.BitBtn1->click();
        QCOMPARE(env->texts(), texts);
        // A stopped clearing leaves the dialog open and the database unchanged.
        QVERIFY(dialog.isVisible());
        QCOMPARE(Dump(live()), before);
    }

    void clearingIsOneTransaction()
    {
        fillDocuments();
        // The headers cannot be deleted: the lines deleted just before must come back.
        QVERIFY(env->exec(QStringLiteral(
            "create trigger keep_headers before delete on x_djhzb begin select raise(abort, 'headers locked'); end")));
        yearsLater();
        const QStringList before = Dump(live());
        TFormqcsj dialog(*env->dm, *env->global);
        dialog.show();
        dialog.Edit1->setText(Day(-30));
        dialog.Edit2->setText(Day(0));
        dialog.BitBtn1->click();
        // The confirmation, then an error carrying the trigger's message.
        QCOMPARE(env->texts().size(), 2);
        QVERIFY(env->texts().last().contains(QLatin1String("headers locked")));
        // Every deleted line is back, so the whole clearing was rolled back.
        QCOMPARE(Dump(live()), before);
        // No transaction is left open on the program's connection.
        QVERIFY(!env->dm->democnn.inTransaction());
    }

    void clearDialogResetsItsDatesOnEveryShowing()
    {
        TFormqcsj dialog(*env->dm, *env->global);
        // Two showings of one dialog: each starts from Day(-30) to Day(0), whatever was typed
        // before hiding.
        for (int showing = 0; showing < 2; ++showing) {
            dialog.show();
            QCOMPARE(dialog.Edit1->text(), Day(-30));
            QCOMPARE(dialog.Edit2->text(), Day(0));
            dialog.Edit1->setText(QStringLiteral("2001-01-01"));
            dialog.Edit2->setText(QStringLiteral("2001-01-31"));
            dialog.hide();
        }
    }

    // A damaged database is told on demand and is not backed up over the last sound backup.
    void aDamagedDatabaseIsFoundAndNotBackedUp()
    {
        MaintenancePanel panel(*env->dm, *env->global);
        // A sound database first reports no problem.
        panel.CheckButton->click();
        QCOMPARE(env->texts(), QStringList{QStringLiteral("数据库检查完毕，没有发现问题。")});
        // The recorded messages are cleared so the next check is counted alone.
        env->shown.clear();

        const QString older = path(QStringLiteral("backup/vrndemo.mdb"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("backup"))));
        WriteFile(older, "the older backup");
        QVERIFY(env->exec(QStringLiteral("insert into x_ckmcb(ckmc) values('一号库')")));
        // The program's connection is closed while the file is damaged and opened again
        // afterwards.
        env->dm->democnn.close();
        Damage(live(), QStringLiteral("x_ckmcb"));
        env->open();

        panel.CheckButton->click();
        // One message, beginning with the damage notice; anything after it may vary.
        QCOMPARE(env->shown.size(), 1);
        QVERIFY2(env->texts().first().startsWith(QStringLiteral("数据库文件已经损坏，请用最近的备份恢复数据。")),
                 qPrintable(env->texts().first()));
        env->shown.clear();

        TFormxtbf dialog(*env->dm);
        dialog.show();
        dialog.spb1->click();
        // The backup is refused with one message, and the older backup keeps its bytes.
        QCOMPARE(env->texts(), QStringList{QStringLiteral("数据库文件已经损坏（数据库检查没有通过），没有备份，原有的备份文件保持不变。"
                                                          "请用最近的备份恢复数据。")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(ReadFile(older), QByteArray("the older backup"));
        // The connection still works because only x_ckmcb was damaged, not zgxxb.
        QVERIFY(connectionWorks());
    }

    void panelButtonsOpenTheirDialogs_data()
    {
        // button is the object name, caption its text, dialogClass the class of the dialog it
        // opens.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("数据备份") << "SpeedButton36" << "数据备份" << "TFormxtbf";
        QTest::newRow("清除单据数据") << "SpeedButton1" << "清除单据数据" << "TFormqcsj";
        QTest::newRow("在线帮助") << "SupportButton" << "在线帮助" << "SupportDialog";
    }

    void panelButtonsOpenTheirDialogs()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, dialogClass);
        MaintenancePanel panel(*env->dm, *env->global);
        panel.show();
        auto *pushButton = panel.findChild<QPushButton *>(button);
        QVERIFY(pushButton);
        QCOMPARE(pushButton->text(), caption);
        QString opened;
        QStringList labels;
        // Called with the modal dialog once it shows: records its class and label texts and
        // rejects it so the click returns.
        WhenModal([&](QWidget *modal) {
            opened = QLatin1String(modal->metaObject()->className());
            for (const QLabel *label : modal->findChildren<QLabel *>())
                labels << label->text();
            static_cast<QDialog *>(modal)->reject();
        });
        pushButton->click();
        QCOMPARE(opened, dialogClass);
        // No modal dialog is left open.
        QVERIFY(!QApplication::activeModalWidget());
        // The support dialog also tells the version and where the data are.
        if (dialogClass == QLatin1String("SupportDialog")) {
            const QString shown = labels.join(QLatin1Char('\n'));
            QVERIFY(shown.contains(TGlobal::SupplierTelephone));
            // PELLORA_VERSION is joined to the literal when compiled.
            QVERIFY2(shown.contains(QStringLiteral("版本：" PELLORA_VERSION)), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("数据文件夹：") + QDir::toNativeSeparators(DataFolder::Path())),
                     qPrintable(shown));
        }
    }
};

// Creates the application and runs every private slot of the class; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
