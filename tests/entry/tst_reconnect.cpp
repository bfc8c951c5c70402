// A workstation whose server connection is lost while a note is keyed: the session ended by an administrator, the
// server restarted or stopped for a few seconds, a network that stops answering, a commit or its answer lost. The
// note's lines stay, the program connects again by itself, and the note is saved once with the stock moved once.
// The tests stop and start a throwaway server of their own.

#include "../support/program.h"
#include "../support/relay.h"
#include "../support/testcluster.h"

#include "entry/entrypage.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <thread>

#include <csignal>

namespace {

enum class Break {
    SessionEnded,       // pg_terminate_backend of the workstation's session
    ServerRestarted,    // pg_ctl restart
    ServerStopped,      // stopped, started again a few seconds later
    LinkFrozen,         // the network stops answering
    CommitAnswerLost,   // the commit is stored, its answer never arrives
    CommitLost,         // the commit never reaches the server
};

// What the clerk does while the workstation's server session does not answer.
enum class Action {
    ConfirmLine, // Enter on "输入完一行确定"
    Lookup,      // the customer lookup
    Save,        // the save button
    Load,        // "前一张单据"
};
} // namespace

Q_DECLARE_METATYPE(Break)
Q_DECLARE_METATYPE(Action)

class TestReconnect : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestCluster> cluster;
    std::unique_ptr<Program> program;
    std::unique_ptr<Relay> relay;
    EntryPage *page = nullptr;
    int dialogs = 0;

    void confirmLine(const QString &quantity)
    {
        page->Edit3->setText(QStringLiteral("人民医院"));
        page->Edit6->setText(QStringLiteral("0.1g"));
        page->Edit7->setText(QStringLiteral("布洛芬片"));
        page->Edit32->setText(QStringLiteral("甲厂"));
        page->ComboBox1->setEditText(QStringLiteral("盒"));
        page->Edit56->setText(QStringLiteral("片剂"));
        page->Edit9->setText(quantity);
        page->Edit8->setText(QStringLiteral("2"));
        page->BitBtn5->click();
    }

    QStringList rows(const QString &sql) const { return program->rows(sql); }

    // The workstation's session as the server sees it.
    QString sessionPid() const { return rows(QStringLiteral("select pg_backend_pid()")).value(0); }

    // Counts the reconnection boxes that come up, and cancels the next one when asked to.
    QTimer boxes;
    QPointer<QWidget> lastBox;
    bool cancelNext = false;

    // Counts the boxes of a statement waiting for the server's answer, and cancels them when asked to.
    int waits = 0;
    bool cancelWaits = false;

    void lookForTheBox()
    {
        QWidget *box = QApplication::activeModalWidget();
        // Whatever the statement, a read or a write, the same box, saying that the server has not answered.
        if (box && box->objectName() == QLatin1String("WaitBox") && box != lastBox) {
            lastBox = box;
            ++waits;
            QCOMPARE(box->findChild<QLabel *>()->text(), QStringLiteral("正在等待服务器答复……"));
            if (cancelWaits)
                box->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            return;
        }
        if (!box || box->objectName() != QLatin1String("ReconnectDialog") || box == lastBox)
            return;
        lastBox = box;
        ++dialogs;
        QCOMPARE(box->findChild<QLabel *>()->text(), QStringLiteral("正在重新连接服务器……"));
        if (std::exchange(cancelNext, false))
            box->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    }

    // No message shows the engine's own words.
    void checkPlainMessages() const
    {
        for (const QString &text : program->env.texts()) {
            for (const char *engine : {"FATAL", "QPSQL", "server", "connection", "terminating", "ERROR"})
                QVERIFY2(!text.contains(QLatin1String(engine)), qPrintable(text));
        }
    }

private slots:
    void initTestCase()
    {
        DataEnv::ServerOnly();
        connect(&boxes, &QTimer::timeout, this, &TestReconnect::lookForTheBox);
        boxes.setInterval(20);
        cluster = std::make_unique<TestCluster>();
        qputenv("PELLORA_TEST_SERVER", cluster->connInfo().toLocal8Bit());
    }

    void cleanupTestCase() { cluster.reset(); }

    void init()
    {
        program = std::make_unique<Program>();
        page = program->main->entry;
        dialogs = 0;
        cancelNext = false;
        waits = 0;
        cancelWaits = false;
        boxes.start();
    }

    void cleanup()
    {
        boxes.stop();
        page = nullptr;
        program.reset();
        relay.reset();
    }

    void aBreakCostsNothingKeyed_data()
    {
        QTest::addColumn<Break>("what");
        QTest::addColumn<bool>("atSave");
        QTest::newRow("session ended between lines") << Break::SessionEnded << false;
        QTest::newRow("server restarted between lines") << Break::ServerRestarted << false;
        QTest::newRow("server stopped at the save") << Break::ServerStopped << true;
        QTest::newRow("link frozen at a line") << Break::LinkFrozen << false;
        QTest::newRow("commit answer lost") << Break::CommitAnswerLost << true;
        QTest::newRow("commit lost") << Break::CommitLost << true;
    }

    // Two lines keyed, the connection lost, a third line and the save: one note of three lines, the stock moved
    // once, nothing asked of the clerk but a short wait.
    void aBreakCostsNothingKeyed()
    {
        QFETCH(Break, what);
        QFETCH(bool, atSave);
        const bool relayed = what == Break::LinkFrozen || what == Break::CommitAnswerLost || what == Break::CommitLost;
        if (relayed) {
            relay = std::make_unique<Relay>(cluster->socket());
            ServerChoice server = DemoDM->server();
            server.host = QStringLiteral("127.0.0.1");
            server.port = relay->port();
            DemoDM->setServer(server);
            DemoDM->OpenConnection();
        }
        confirmLine(QStringLiteral("10"));
        QVERIFY(program->env.exec(QStringLiteral("update x_jxcb set sl=100, je=200 where spmc='布洛芬片'")));
        confirmLine(QStringLiteral("2"));
        const QString before = sessionPid();

        const auto interrupt = [&] {
            switch (what) {
            case Break::SessionEnded:
                TestServerDatabase::admin(QStringLiteral("select pg_terminate_backend(%1)").arg(before));
                break;
            case Break::ServerRestarted:
                cluster->restart();
                break;
            case Break::ServerStopped:
                cluster->stop();
                break;
            case Break::LinkFrozen:
                relay->setMode(Relay::Mode::Freeze);
                break;
            case Break::CommitAnswerLost:
                relay->setMode(Relay::Mode::LoseCommitAnswer);
                break;
            case Break::CommitLost:
                relay->setMode(Relay::Mode::LoseCommit);
                break;
            }
        };
        if (!atSave)
            interrupt();
        confirmLine(QStringLiteral("3"));
        std::thread restart;
        if (atSave) {
            interrupt();
            // The server comes back while the program waits for it.
            if (what == Break::ServerStopped)
                restart = std::thread([this] {
                    std::this_thread::sleep_for(std::chrono::seconds(3));
                    cluster->start();
                });
        }
        page->BitBtn2->click();
        if (restart.joinable())
            restart.join();

        QVERIFY2(program->env.shown.isEmpty(), qPrintable(program->env.texts().join(QLatin1Char('\n'))));
        QVERIFY(sessionPid() != before);
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{QStringLiteral("1")});
        QCOMPARE(rows(QStringLiteral("select sl from x_djmxb order by iid")),
                 (QStringList{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(rows(QStringLiteral("select sl from x_jxcb where spmc='布洛芬片'")), QStringList{QStringLiteral("85")});
        // The form moved on to a new note.
        QVERIFY(rows(QStringLiteral("select * from x_djmxlsb")).isEmpty());
        QCOMPARE(DemoDM->qsplsb.recordCount(), 0);
        if (what == Break::LinkFrozen)
            QVERIFY(relay->gaveUp()); // the program let go of the silent link, not the relay
    }

    void aSilentSessionShowsTheWait_data()
    {
        QTest::addColumn<Action>("action");
        QTest::newRow("a confirmed line") << Action::ConfirmLine;
        QTest::newRow("a lookup") << Action::Lookup;
        QTest::newRow("a save") << Action::Save;
        QTest::newRow("a load") << Action::Load;
    }

    // The workstation's server session stops answering (its process stopped) while the clerk acts: soon the wait
    // box shows with 取消, whatever the statement; 取消 ends the action at once, quietly, the form as it was, and the
    // next action goes on after connecting again.
    void aSilentSessionShowsTheWait()
    {
        QFETCH(Action, action);
        confirmLine(QStringLiteral("10"));
        // A note to load, the form left empty.
        if (action == Action::Load)
            page->BitBtn2->click();
        const QString number = page->Edit2->text();
        const QString customer = page->Edit3->text();
        const QStringList keyed = rows(QStringLiteral("select sl from x_djmxlsb order by iid"));
        const QString saved = rows(QStringLiteral("select max(djh) from x_djhzb")).value(0);
        const int shown = DemoDM->qsplsb.recordCount();
        const pid_t session = sessionPid().toInt();
        cancelWaits = true;
        QCOMPARE(::kill(session, SIGSTOP), 0);
        switch (action) {
        case Action::ConfirmLine:
            confirmLine(QStringLiteral("3"));
            break;
        case Action::Lookup:
            page->BitBtn7->click();
            break;
        case Action::Save:
            page->BitBtn2->click();
            break;
        case Action::Load:
            page->BitBtn10->click();
            break;
        }
        ::kill(session, SIGCONT);
        QCOMPARE(waits, 1);
        // The cancelled action tried no new connection: it ended with the cancel.
        QCOMPARE(dialogs, 0);
        QVERIFY2(program->env.texts().isEmpty(), qPrintable(program->env.texts().join(QLatin1Char('\n'))));
        QCOMPARE(DemoDM->qsplsb.recordCount(), shown);
        QCOMPARE(page->Edit2->text(), number);
        QCOMPARE(page->Edit3->text(), customer);
        QCOMPARE(page->Edit9->text(), action == Action::ConfirmLine ? QStringLiteral("3") : page->Edit9->text());

        // The next action connects again and finds the form's lines as they were.
        cancelWaits = false;
        program->env.shown.clear();
        confirmLine(QStringLiteral("5"));
        QVERIFY2(program->env.shown.isEmpty(), qPrintable(program->env.texts().join(QLatin1Char('\n'))));
        QCOMPARE(rows(QStringLiteral("select sl from x_djmxlsb order by iid")), keyed + QStringList{QStringLiteral("5")});
        QCOMPARE(rows(QStringLiteral("select max(djh) from x_djmxlsb")).value(0), number);
        QCOMPARE(rows(QStringLiteral("select max(djh) from x_djhzb")).value(0), saved);
        QVERIFY(sessionPid().toInt() != session);
    }

    // How many sessions of the program the server runs on the workstation's database.
    int programSessions() const
    {
        int sessions = 0;
        {
            QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("sessions"), QStringLiteral("postgres"));
            QSqlQuery q(db);
            q.exec(QStringLiteral("select count(*) from pg_stat_activity where application_name='Pellora' and datname='%1'")
                       .arg(DemoDM->server().database));
            if (q.next())
                sessions = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sessions"));
        return sessions;
    }

    // The session stays stopped after its wait was cancelled: the next action's reconnection waits for it to end,
    // in its box, which takes 取消 meanwhile; once the session goes on, the action after connects.
    void aStoppedSessionLeavesTheReconnectionCancellable()
    {
        confirmLine(QStringLiteral("10"));
        const pid_t session = sessionPid().toInt();
        cancelWaits = true;
        QCOMPARE(::kill(session, SIGSTOP), 0);
        confirmLine(QStringLiteral("3"));
        QCOMPARE(waits, 1);
        bool cancelled = false;
        QTimer attempt;
        connect(&attempt, &QTimer::timeout, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            // The new session is there, waiting for the stopped one to end.
            if (cancelled || !box || box->objectName() != QLatin1String("ReconnectDialog") || programSessions() < 2)
                return;
            cancelled = true;
            box->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        attempt.start(100);
        confirmLine(QStringLiteral("4"));
        attempt.stop();
        ::kill(session, SIGCONT);
        QVERIFY(cancelled);
        QCOMPARE(program->env.texts().size(), 1);
        QVERIFY(program->env.texts().first().startsWith(QStringLiteral("连不上") + DemoDM->server().describe()));
        QCOMPARE(DemoDM->qsplsb.recordCount(), 1);

        cancelWaits = false;
        program->env.shown.clear();
        confirmLine(QStringLiteral("5"));
        QVERIFY2(program->env.shown.isEmpty(), qPrintable(program->env.texts().join(QLatin1Char('\n'))));
        QCOMPARE(rows(QStringLiteral("select sl from x_djmxlsb order by iid")), (QStringList{QStringLiteral("10"), QStringLiteral("5")}));
    }

    // The operator cancels the wait: the program stays, says so in plain words, keeps the lines, and connects at
    // the next action.
    void cancelledWaitKeepsTheLines()
    {
        confirmLine(QStringLiteral("10"));
        confirmLine(QStringLiteral("2"));
        cluster->stop();
        cancelNext = true;
        confirmLine(QStringLiteral("3"));
        QCOMPARE(dialogs, 1);
        QCOMPARE(program->env.texts().size(), 1);
        QVERIFY(program->env.texts().first().startsWith(QStringLiteral("连不上") + DemoDM->server().describe()));
        checkPlainMessages();
        QCOMPARE(DemoDM->qsplsb.recordCount(), 2);
        cluster->start();
        program->env.shown.clear();
        confirmLine(QStringLiteral("3"));
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(rows(QStringLiteral("select sl from x_djmxlsb order by iid")),
                 (QStringList{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(DemoDM->qsplsb.recordCount(), 3);
    }
};

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
