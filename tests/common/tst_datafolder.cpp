#include "common/datafolder.h"
#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
void Write(const QString &file, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

QByteArray Contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

// Where the data live: beside a portable program, in the user's folder for an installed one or one on a folder it
// cannot write; and how that folder is filled.
class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void theRuleChoosesTheFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("inUserFolder");
        QTest::newRow("portable folder") << false << true << false;
        QTest::newRow("portable folder that cannot be written") << false << false << true;
        QTest::newRow("installed, folder writable (root)") << true << true << true;
        QTest::newRow("installed") << true << false << true;
    }

    void theRuleChoosesTheFolder()
    {
        QFETCH(bool, installed);
        QFETCH(bool, writable);
        QFETCH(bool, inUserFolder);
        if (!writable && !installed && geteuid() == 0)
            QSKIP("root writes into every folder");
        QTemporaryDir prefix;
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        const QString share = prefix.filePath(QStringLiteral("share/pellora"));
        const QString user = prefix.filePath(QStringLiteral("home/.local/share/Pellora"));
        QVERIFY(QDir().mkpath(bin));
        if (installed)
            Write(share + QStringLiteral("/vrnDemo.mdb"), "delivered");
        if (!writable)
            QVERIFY(QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QCOMPARE(DataFolder::Choose(bin, share, user), inUserFolder ? user : bin);
        QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The delivered database, templates and sample sheets are copied once; what the user has is never replaced,
    // and nothing else of the program's folder is copied.
    void fillingCopiesWhatIsMissingOnly()
    {
        QTemporaryDir delivered, data;
        const QDir from(delivered.path()), to(data.filePath(QStringLiteral("Pellora")));
        for (const char *name : {"vrnDemo.mdb", "report/sdgr4.rmf", "report/sdgr.rmf", "产品信息.xls", "pellora",
                                 "pellora.ini", "report/notes.txt"})
            Write(from.filePath(QString::fromUtf8(name)), QByteArray("delivered ") + name);
        // Installed files are read-only; the user's copies must not be.
        QFile::setPermissions(from.filePath(QStringLiteral("vrnDemo.mdb")), QFileDevice::ReadOwner | QFileDevice::ReadOther);
        Write(to.filePath(QStringLiteral("report/sdgr.rmf")), "edited by the user");

        DataFolder::Fill(to.path(), from.path());
        QCOMPARE(Contents(to.filePath(QStringLiteral("vrnDemo.mdb"))), QByteArray("delivered vrnDemo.mdb"));
        QVERIFY(QFileInfo(to.filePath(QStringLiteral("vrnDemo.mdb"))).permissions() & QFileDevice::WriteOwner);
        QCOMPARE(Contents(to.filePath(QStringLiteral("report/sdgr4.rmf"))), QByteArray("delivered report/sdgr4.rmf"));
        QCOMPARE(Contents(to.filePath(QStringLiteral("产品信息.xls"))), QByteArray("delivered 产品信息.xls"));
        QCOMPARE(Contents(to.filePath(QStringLiteral("report/sdgr.rmf"))), QByteArray("edited by the user"));
        for (const char *name : {"pellora", "pellora.ini", "report/notes.txt"})
            QVERIFY2(!QFileInfo::exists(to.filePath(QString::fromUtf8(name))), name);

        // A later start, or a newer package's delivered files, leave the user's database as it is.
        Write(to.filePath(QStringLiteral("vrnDemo.mdb")), "the user's notes");
        DataFolder::Fill(to.path(), from.path());
        QCOMPARE(Contents(to.filePath(QStringLiteral("vrnDemo.mdb"))), QByteArray("the user's notes"));
    }

    void aFolderThatCannotBeMadeIsNamed()
    {
        QTemporaryDir delivered, data;
        Write(delivered.filePath(QStringLiteral("vrnDemo.mdb")), "delivered");
        // A file where the data folder should be.
        const QString blocked = data.filePath(QStringLiteral("Pellora"));
        Write(blocked, "a file");
        try {
            DataFolder::Fill(blocked, delivered.path());
            QFAIL("filled a folder that is a file");
        } catch (const PelloraError &e) {
            QVERIFY2(e.message().contains(blocked), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
