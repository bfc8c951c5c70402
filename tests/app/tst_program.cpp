#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real program, started as the operator starts it: it must come up and wait at the login window.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void startsAndWaitsForTheLogin()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("pellora"));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_PROGRAM), program));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_DELIVERED_DB), dir.filePath(QStringLiteral("vrnDemo.mdb"))));
        QFile::setPermissions(dir.filePath(QStringLiteral("vrnDemo.mdb")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program);
        QVERIFY(process.waitForStarted());
        // Still running after the windows were built: it waits for the operator.
        QVERIFY2(!process.waitForFinished(3000), qPrintable(process.readAllStandardError()));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("vrnDemo.mdb.lock"))));
        process.kill();
        process.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
