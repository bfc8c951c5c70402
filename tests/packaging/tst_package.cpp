/*
 * Builds the Debian package and the portable tarball with cpack once, in initTestCase, and unpacks
 * the package into a root folder that every later test reads through the shared members. The tests
 * check the package's files and control fields, the menu entry and lintian's verdict. They then
 * start the unpacked program on the offscreen platform with a throwaway HOME. Started runs one
 * instance and kills it when it leaves scope, so each start sits in braces before its files are
 * compared. Snapshot records paths, sizes and times, so two equal snapshots show that nothing
 * under a folder was written.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The packages as a user gets them: made by cpack from this build tree (the same install rules as
// tools/package.sh's Release build, with the programs of the test build), unpacked, and started.
namespace {
// The expected package and tarball names and the control field Version are all built from this one
// value.
const QString Version = QStringLiteral(PELLORA_VERSION);

// One finished command. status is -1 after a crash and the exit code otherwise; output holds
// stdout and stderr merged in the order they were written.
struct Run
{
    int status = -1;
    QString output;
};

// Runs a program to its end with no timeout, optionally in a working folder, so a slow packaging
// run is never cut off; one readAll after the finish collects both channels.
Run Command(const QString &program, const QStringList &arguments, const QString &folder = QString())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// Every file and folder under a root with its size and time of change: what "nothing was written" compares.
QStringList Snapshot(const QString &root)
{
    QStringList entries;
    // Hidden and System entries are included so that dot files, such as a settings folder or a
    // lock, count in the comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Each entry is "relative path, size, milliseconds", and paths are relative so snapshots
        // taken at different times compare line by line; the sort below makes the iterator's
        // arbitrary order irrelevant.
        entries << QStringLiteral("%1 %2 %3").arg(QDir(root).relativeFilePath(info.filePath())).arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

// A missing or unreadable file reads as an empty array, which lets holdsTheDatabase poll a lock
// that does not exist yet.
QByteArray Contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program started as from the menu, in a home of its own, on the offscreen platform.
class Started
{
public:
    // HOME points at the test's own folder and the XDG data and config variables are removed, so
    // the standard paths Qt gives the program fall under that HOME and not under the user's. The
    // working directory is the home too, so a relative path the program writes also lands there.
    Started(const QString &program, const QString &home, const QString &lockFile) : m_lockFile(lockFile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(home);
        m_process.start(program);
    }
    // Kills rather than asks: the program waits for an operator and would not end on its own. The
    // wait makes sure the database and lock are released before the test reads them.
    ~Started()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // The program holds its database: the lock beside it names this process. It then waits for the operator.
    bool holdsTheDatabase()
    {
        // Polls every 100 ms for up to 600 rounds, about 60 seconds, and gives up at once if the
        // program has exited.
        for (int i = 0; i < 600 && m_process.state() != QProcess::NotRunning; ++i) {
            // The lock's first line must equal this process's id, so a lock left by an earlier,
            // killed run does not count.
            if (Contents(m_lockFile).split('\n').value(0) == QByteArray::number(m_process.processId()))
                return true;
            QTest::qWait(100);
        }
        qWarning("%s", m_process.readAllStandardError().constData());
        return false;
    }

private:
    QProcess m_process;
    QString m_lockFile;
};
} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    // Absent tools skip the whole class rather than fail it. cpack runs in the build tree with its
    // generated config and writes both packages into m_out, which lives as long as the test
    // object.
    void initTestCase()
    {
        if (!QFileInfo::exists(QStringLiteral(PELLORA_CPACK)) || QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
            QSKIP("cpack, dpkg-deb or dpkg-shlibdeps is missing: tools/install-deps.sh installs them");
        QVERIFY(m_out.isValid());
        const Run made = Command(QStringLiteral(PELLORA_CPACK),
                                 {QStringLiteral("-G"), QStringLiteral("DEB;TGZ"), QStringLiteral("-B"), m_out.path(),
                                  QStringLiteral("--config"), QStringLiteral(PELLORA_BINARY_DIR "/CPackConfig.cmake")},
                                 QStringLiteral(PELLORA_BINARY_DIR));
        QVERIFY2(made.status == 0, qPrintable(made.output));
        m_deb = m_out.filePath(QStringLiteral("pellora_%1_amd64.deb").arg(Version));
        m_tarball = m_out.filePath(QStringLiteral("pellora-%1-portable.tar.gz").arg(Version));
        QVERIFY2(QFileInfo::exists(m_deb), qPrintable(made.output));
        QVERIFY2(QFileInfo::exists(m_tarball), qPrintable(made.output));
        m_root = m_out.filePath(QStringLiteral("root"));
        // dpkg-deb -x unpacks the data part without installing it, so m_root holds the tree as it
        // would land under the root folder.
        const Run unpacked = Command(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
        QVERIFY2(unpacked.status == 0, qPrintable(unpacked.output));
    }

    void theDebianPackageHoldsTheProgramAndItsDeliveredFiles()
    {
        // Cutting each entry at its first blank drops size and time, leaving only the relative
        // paths.
        const QStringList files = Snapshot(m_root).replaceInStrings(QRegularExpression(QStringLiteral(" .*")), QString());
        for (const char *wanted :
             {"usr/bin/pellora", "usr/bin/pellora-copytoserver", "usr/share/pellora/vrnDemo.mdb",
              "usr/share/pellora/report/sdgr4.rmf", "usr/share/pellora/report/sdgr.rmf",
              "usr/share/pellora/report/sdgr1.rmf", "usr/share/pellora/产品信息.xls", "usr/share/pellora/客户信息.xls",
              "usr/share/applications/pellora.desktop", "usr/share/icons/hicolor/scalable/apps/pellora.svg",
              "usr/share/man/man1/pellora.1.gz", "usr/share/man/man1/pellora-copytoserver.1.gz",
              "usr/share/doc/pellora/copyright", "usr/share/doc/pellora/changelog.gz"})
            QVERIFY2(files.contains(QString::fromUtf8(wanted)), wanted);
        // Nothing of a user's data: no settings file, no lock, no backup.
        QCOMPARE(files.filter(QRegularExpression(QStringLiteral("\\.ini$|\\.lock$|backup"))), QStringList());

        // dpkg-deb -f prints one control field per line; matching the trailing newline makes each
        // value exact, so a longer package name or version would not pass.
        const Run fields = Command(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb});
        QVERIFY(fields.output.contains(QStringLiteral("Package: pellora\n")));
        QVERIFY(fields.output.contains(QStringLiteral("Version: %1\n").arg(Version)));
        QVERIFY(fields.output.contains(QStringLiteral("Architecture: amd64\n")));
        // Qt, its plugins, translations and the typeface come from Debian, by their package names.
        const QString depends = fields.output.section(QStringLiteral("Depends: "), 1).section(QLatin1Char('\n'), 0, 0);
        // The dependency list is the text after the first "Depends: " up to its line end, and it
        // must name each of these packages.
        for (const char *package : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6sql6-sqlite",
                                    "libqt6sql6-psql", "qt6-qpa-plugins", "qt6-translations-l10n", "fonts-arphic-uming",
                                    "libsodium23"})
            QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(depends));
        // The workbooks are written by the program itself.
        QVERIFY2(!depends.contains(QLatin1String("libxlsxwriter")), qPrintable(depends));
        // No Qt library, shared object, translation or font may ship inside the package, since the
        // dependencies above provide them.
        QCOMPARE(files.filter(QRegularExpression(QStringLiteral("libQt|\\.so|\\.qm$|\\.ttf$"))), QStringList());
    }

    void theMenuEntryStartsPellora()
    {
        // The keys are matched with their surrounding newlines, so Exec must be exactly pellora
        // with no arguments and Icon exactly the name of the installed svg.
        const QString entry = QDir(m_root).filePath(QStringLiteral("usr/share/applications/pellora.desktop"));
        const QString text = QString::fromUtf8(Contents(entry));
        QVERIFY(text.contains(QStringLiteral("\nCategories=Office;")));
        QVERIFY(text.contains(QStringLiteral("\nExec=pellora\n")));
        QVERIFY(text.contains(QStringLiteral("\nIcon=pellora\n")));
        QVERIFY(Contents(QDir(m_root).filePath(QStringLiteral("usr/share/icons/hicolor/scalable/apps/pellora.svg")))
                    .contains("<svg"));
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QSKIP("desktop-file-validate is missing: tools/install-deps.sh installs it");
        // Both a zero status and no output are required, so a warning fails the test as surely as
        // an error.
        const Run validated = Command(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validated.status == 0 && validated.output.trimmed().isEmpty(), qPrintable(validated.output));
    }

    void lintianFindsNoError()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
            QSKIP("lintian is missing: tools/install-deps.sh installs it");
        // --fail-on error makes the status nonzero only for errors; the output is also searched
        // for error tags, so one reported without changing the status still fails.
        const Run checked = Command(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), m_deb});
        QVERIFY2(checked.status == 0 && !checked.output.contains(QStringLiteral("\nE: ")), qPrintable(checked.output));
    }

    // Installed, the program folder is the package manager's: the data go to the user's home, filled from the
    // delivered files on the first start and kept from then on.
    void theInstalledProgramKeepsItsDataInTheUsersHome()
    {
        const QDir bin(QDir(m_root).filePath(QStringLiteral("usr/bin")));
        // The unpacked bin folder loses write permission for everyone, so the program cannot
        // create anything beside itself and has to use the home.
        QVERIFY(QFile::setPermissions(bin.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                      | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
        // Taken before any start and compared at the end, proving that two runs left the package
        // tree untouched.
        const QStringList before = Snapshot(m_root);
        QTemporaryDir home;
        const QDir data(home.filePath(QStringLiteral(".local/share/Pellora")));
        const QString database = data.filePath(QStringLiteral("vrnDemo.mdb"));
        const QString lock = database + QStringLiteral(".lock");
        {
            // The first start must fill the home from the delivered files; the braces end the
            // program before the copies are compared.
            Started program(bin.filePath(QStringLiteral("pellora")), home.path(), lock);
            QVERIFY(program.holdsTheDatabase());
        }
        const QDir delivered(QDir(m_root).filePath(QStringLiteral("usr/share/pellora")));
        for (const char *file : {"vrnDemo.mdb", "report/sdgr4.rmf", "report/sdgr.rmf", "report/sdgr1.rmf",
                                 "产品信息.xls", "客户信息.xls"}) {
            const QString name = QString::fromUtf8(file);
            // Each file must be copied byte for byte and left writable, although its original
            // under usr/share belongs to the package.
            QVERIFY2(Contents(data.filePath(name)) == Contents(delivered.filePath(name)), file);
            QVERIFY(QFileInfo(data.filePath(name)).isWritable());
        }

        // A note saved in the user's database and a changed template stay over the next start.
        {
            // A named connection of its own, so the default connection is not touched. The braces
            // drop the QSqlDatabase handle before removeDatabase, which Qt needs to close the
            // connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("user"));
            db.setDatabaseName(database);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("insert into x_djhzb(djh, khmc, zje) values('20261214000001', '保存的客户', 12.5)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("user"));
        QFile edited(data.filePath(QStringLiteral("report/sdgr.rmf")));
        QVERIFY(edited.open(QIODevice::Append));
        // One appended newline makes the template differ from the delivered one. After the second
        // start it must still differ, which shows that the program does not refresh the home's
        // copies.
        edited.write("\n");
        edited.close();
        const QByteArray editedTemplate = Contents(edited.fileName());
        {
            Started program(bin.filePath(QStringLiteral("pellora")), home.path(), lock);
            QVERIFY(program.holdsTheDatabase());
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("user"));
            db.setDatabaseName(database);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select khmc from x_djhzb where djh='20261214000001'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("保存的客户"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("user"));
        QCOMPARE(Contents(edited.fileName()), editedTemplate);
        // The whole package tree, by path, size and time, must equal the snapshot taken before the
        // first start.
        QCOMPARE(Snapshot(m_root), before);
    }

    // The portable folder keeps working where it is: the data beside the executable, nothing in the home.
    void thePortableFolderWritesBesideItself()
    {
        QTemporaryDir unpacked;
        // The tarball unpacks into a fresh folder holding one top folder named after the version.
        const Run untarred = Command(QStringLiteral("tar"), {QStringLiteral("-xzf"), m_tarball, QStringLiteral("-C"), unpacked.path()});
        QVERIFY2(untarred.status == 0, qPrintable(untarred.output));
        const QDir folder(unpacked.filePath(QStringLiteral("pellora-%1-portable").arg(Version)));
        for (const char *file : {"pellora", "pellora-copytoserver", "vrnDemo.mdb", "report/sdgr4.rmf", "report/sdgr.rmf",
                                 "report/sdgr1.rmf", "产品信息.xls", "客户信息.xls"})
            QVERIFY2(QFileInfo::exists(folder.filePath(QString::fromUtf8(file))), file);
        QTemporaryDir home;
        {
            // The lock is expected beside the executable, because the portable program keeps its
            // database in its own folder.
            Started program(folder.filePath(QStringLiteral("pellora")), home.path(),
                            folder.filePath(QStringLiteral("vrnDemo.mdb.lock")));
            QVERIFY(program.holdsTheDatabase());
        }
        // The home must end empty, hidden entries included: no data and no settings.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

private:
    // Kept for the whole run so the packages built once stay available to every test; m_root is
    // the unpacked Debian tree.
    QTemporaryDir m_out;
    QString m_deb, m_tarball, m_root;
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
