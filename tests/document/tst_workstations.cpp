// Several workstations on one server database. The test starts itself again as four workstation processes that key,
// save, re-save and delete notes at once for a few seconds, then checks what they leave: every note a workstation
// saved is there whole and unmixed, no number belongs to two notes, the master data a line brings exists once, and
// every stock ledger row equals its start value minus the outbound and plus the inbound saved lines.

#include "../support/dataenv.h"
#include "../support/workstation.h"

#include "common/error.h"
#include "data/statements.h"
#include "document/notehistory.h"
#include "document/notereview.h"
#include "document/tracecodes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>

namespace {
const double Start = 1000;

// A line of 阿莫西林 of today's outbound note number for the customer.
NoteLine TodaysLine(const QString &number, const QString &customer, double quantity)
{
    NoteLine line;
    line.djh = number;
    line.khmc = customer;
    line.drq = QDate::currentDate();
    line.spmc = QStringLiteral("阿莫西林");
    line.sl = quantity;
    line.djlx = QStringLiteral("出库单");
    return line;
}

// The header of the note of that one line.
NoteArchive::Header HeaderOf(const NoteLine &line)
{
    NoteArchive::Header header;
    header.djh = line.djh;
    header.khmc = line.khmc;
    header.drq = line.drq;
    header.djlx = line.djlx;
    header.zsl = line.sl;
    return header;
}

// The workstation of one process: works for the given seconds, then prints every note it holds saved, one a line
// as "number|customer|lines|quantity|type". From the second product on, every workstation sells a product that
// is new at that second, so that the workstations confirm the same new product at the same moment.
int RunWorkstation(int id, const QString &database, int seconds)
{
    ServerChoice server = TestServerDatabase::server();
    server.database = database;
    TDemoDM dm;
    DemoDM = &dm;
    dm.setServer(server);
    try {
        dm.OpenConnection();
        Workstation station(dm, id, quint32(id) * 7919u);
        QRandomGenerator choose{quint32(id)};
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            const int action = choose.bounded(10);
            if (action < 6)
                station.KeyAndSaveNew(QStringLiteral("新药%1").arg(QDateTime::currentSecsSinceEpoch() % 1000));
            else if (action < 8)
                station.ResaveOne();
            else
                station.DeleteOne();
        }
        for (auto note = station.notes.cbegin(); note != station.notes.cend(); ++note)
            std::printf("%s|%s|%d|%g|%s\n", qPrintable(note.key()), qPrintable(note->khmc), note->lines,
                        note->quantity, qPrintable(note->djlx));
    } catch (const PelloraError &e) {
        std::fprintf(stderr, "workstation %d: %s\n", id, qPrintable(e.message()));
        return 1;
    }
    DemoDM = nullptr;
    return 0;
}

// A workstation that keys a note of one line with the traceability code every workstation scans, says "ready",
// saves when it reads a line, then prints "saved NUMBER" or "refused MESSAGE" and what its working tables hold.
int RunScanningWorkstation(int id, const QString &database)
{
    ServerChoice server = TestServerDatabase::server();
    server.database = database;
    TDemoDM dm;
    DemoDM = &dm;
    dm.setServer(server);
    dm.OpenConnection();
    const NoteLine line = TodaysLine(NewDocumentNumber(dm), QStringLiteral("客户%1").arg(id), 1);
    WorkingNote working(dm);
    working.AddLine(line, QString());
    working.OpenLines();
    TraceCodes(dm).add(TraceCodes::LineOf(dm.qsplsb), *ReadTraceCode(QStringLiteral("81234560000000000001")).code);
    std::printf("ready\n");
    std::fflush(stdout);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    in.readLine();
    try {
        std::printf("saved %s\n", qPrintable(NoteArchive(dm).Save(HeaderOf(line), -1, false, true)));
    } catch (const PelloraError &e) {
        std::printf("refused %s\n", qPrintable(e.message()));
    }
    QSqlQuery q(dm.democnn.database());
    q.exec(QStringLiteral("select (select count(*) from x_djmxlsb), (select count(*) from x_zsmlsb)"));
    q.next();
    std::printf("working %d %d\n", q.value(0).toInt(), q.value(1).toInt());
    DemoDM = nullptr;
    return 0;
}

// A workstation that keys a note of one line under the number given and saves it, then prints "saved NUMBER".
int RunSavingWorkstation(const QString &number, const QString &database)
{
    ServerChoice server = TestServerDatabase::server();
    server.database = database;
    TDemoDM dm;
    DemoDM = &dm;
    dm.setServer(server);
    try {
        dm.OpenConnection();
        const NoteLine line = TodaysLine(number, QStringLiteral("别的工作站"), 1);
        WorkingNote(dm).AddLine(line, QString());
        std::printf("saved %s\n", qPrintable(NoteArchive(dm).Save(HeaderOf(line), -1, false, true)));
    } catch (const PelloraError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    DemoDM = nullptr;
    return 0;
}

// A reviewer at a workstation of their own: says "ready", reviews the note when it reads a line, then prints
// "reviewed" or "refused MESSAGE".
int RunReviewingWorkstation(const QString &employee, const QString &number, const QString &database)
{
    ServerChoice server = TestServerDatabase::server();
    server.database = database;
    TDemoDM dm;
    DemoDM = &dm;
    dm.setServer(server);
    dm.OpenConnection();
    std::printf("ready\n");
    std::fflush(stdout);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    in.readLine();
    try {
        NoteReview(dm).Give(number, employee, QStringLiteral("123"), NoteReview::Passed);
        std::printf("reviewed\n");
    } catch (const PelloraError &e) {
        std::printf("refused %s\n", qPrintable(e.message()));
    }
    DemoDM = nullptr;
    return 0;
}

} // namespace

class TestWorkstations : public QObject
{
    Q_OBJECT

    // Starts a workstation process for each list of arguments and, once all of them said "ready", lets them go at
    // once; none when one of them did not get ready.
    QList<QProcess *> startAtOnce(const QList<QStringList> &arguments)
    {
        QList<QProcess *> stations;
        for (const QStringList &args : arguments) {
            auto *p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(), args);
            stations << p;
        }
        for (QProcess *p : stations) {
            p->waitForStarted();
            while (p->state() == QProcess::Running && !p->canReadLine())
                p->waitForReadyRead(100);
            if (p->readLine() != "ready\n") {
                qWarning("%s", p->readAllStandardError().constData());
                return {};
            }
        }
        for (QProcess *p : stations)
            p->write("go\n");
        return stations;
    }

    // Another workstation, a process of its own, keys a note under number and saves it.
    static void SaveElsewhere(const QString &number, const QString &database)
    {
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--saving-workstation"), number, database});
        QVERIFY(other.waitForFinished(60000));
        QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(other.readAllStandardOutput()).trimmed(), QStringLiteral("saved ") + number);
    }

private slots:
    void initTestCase() { DataEnv::ServerOnly(); }

    // A new note whose number another workstation saved meanwhile takes the next free number, sub-document
    // numbers included; a note loaded from the archive is replaced under its own number.
    void aNumberTakenMeanwhileGivesTheNextFreeOne()
    {
        DataEnv env;
        env.open();
        const QString taken = NewDocumentNumber(*env.dm);
        const NoteLine line = TodaysLine(taken, QStringLiteral("我"), 2);
        WorkingNote(*env.dm).AddLine(line, QString());
        QVERIFY(env.exec(QStringLiteral("update x_djmxlsb set zdjh='%1_1'").arg(taken)));
        // Another workstation saves the same number first.
        QVERIFY(env.exec(QStringLiteral("insert into x_djhzb(djh,khmc) values('%1','别人')").arg(taken)));
        QVERIFY(env.exec(QStringLiteral("insert into x_djmxb(djh,khmc,iid) values('%1','别人',1)").arg(taken)));
        NoteArchive::Header header = HeaderOf(line);
        const QString saved = NoteArchive(*env.dm).Save(header, -1, false, true);
        QCOMPARE(saved, StepDocumentNumber(taken, 1));
        QCOMPARE(env.column(QStringLiteral("select khmc from x_djmxb where djh='%1'").arg(taken)), QStringList{"别人"});
        QCOMPARE(env.column(QStringLiteral("select khmc from x_djhzb where djh='%1'").arg(taken)), QStringList{"别人"});
        QCOMPARE(env.column(QStringLiteral("select djh||' '||zdjh from x_djmxb where khmc='我'")),
                 QStringList{saved + QLatin1Char(' ') + saved + QStringLiteral("_1")});
        QCOMPARE(env.column(QStringLiteral("select khmc from x_djhzb where djh='%1'").arg(saved)), QStringList{"我"});

        // Loaded and saved again, the note keeps its number even though it is taken: by itself.
        WorkingNote(*env.dm).Load(saved);
        header.djh = saved;
        QCOMPARE(NoteArchive(*env.dm).Save(header, -1, true, true), saved);
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_djhzb")), QStringList{"2"});
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_djmxb")), QStringList{"2"});
    }

    // The number a new note is offered follows what the other workstations save; a note keyed under a number one
    // of them saved meanwhile is saved under the next free one.
    void theOfferedNumberFollowsTheOtherWorkstations()
    {
        DataEnv env;
        env.open();
        const QString first = NewDocumentNumber(*env.dm);
        SaveElsewhere(first, env.server->name);
        const QString second = NewDocumentNumber(*env.dm);
        QCOMPARE(second, StepDocumentNumber(first, 1));
        const NoteLine line = TodaysLine(second, QStringLiteral("我"), 2);
        WorkingNote(*env.dm).AddLine(line, QString());
        SaveElsewhere(second, env.server->name);
        QCOMPARE(NoteArchive(*env.dm).Save(HeaderOf(line), -1, false, true), StepDocumentNumber(second, 1));
        QCOMPARE(NewDocumentNumber(*env.dm), StepDocumentNumber(second, 2));
        QCOMPARE(env.column(QStringLiteral("select khmc from x_djhzb order by djh")),
                 (QStringList{QStringLiteral("别的工作站"), QStringLiteral("别的工作站"), QStringLiteral("我")}));
    }

    // A note keyed here under the number offered and never saved is discarded with "删除整张单据" after another
    // workstation saved its own note under that number: the other note stays whole, only the form empties.
    void discardingAnUnsavedNoteLeavesAnotherWorkstationsNote()
    {
        DataEnv env;
        env.open();
        const QString number = NewDocumentNumber(*env.dm);
        WorkingNote(*env.dm).AddLine(TodaysLine(number, QStringLiteral("我"), 3), QString());
        QVERIFY(env.exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        SaveElsewhere(number, env.server->name);
        QCOMPARE(env.column(QStringLiteral("select sl from x_jxcb")), QStringList{QStringLiteral("99")});

        NoteArchive(*env.dm).Delete(number, false); // the form never loaded nor saved it
        QCOMPARE(env.column(QStringLiteral("select khmc from x_djhzb where djh='%1'").arg(number)), QStringList{"别的工作站"});
        QCOMPARE(env.column(QStringLiteral("select khmc from x_djmxb where djh='%1'").arg(number)), QStringList{"别的工作站"});
        QCOMPARE(env.column(QStringLiteral("select sl from x_jxcb")), QStringList{QStringLiteral("99")});
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QStringLiteral("0")});
    }

    // Two workstations scan one code into two notes and save at once: one save takes it out, the other is refused
    // with that note and its customer, its note kept whole on its form.
    void twoWorkstationsRaceForOneCode()
    {
        DataEnv env;
        env.open();
        const QList<QProcess *> stations = startAtOnce({{QStringLiteral("--scanning-workstation"), QStringLiteral("1"),
                                                         env.server->name},
                                                        {QStringLiteral("--scanning-workstation"), QStringLiteral("2"),
                                                         env.server->name}});
        QCOMPARE(stations.size(), 2);
        QStringList saved, refused;
        for (QProcess *p : stations) {
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            const QStringList out = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(out.size(), 2);
            if (out[0].startsWith(QLatin1String("saved "))) {
                saved << out[0].mid(6);
                QCOMPARE(out[1], QStringLiteral("working 0 0"));
            } else {
                refused << out[0];
                QCOMPARE(out[1], QStringLiteral("working 1 1"));
            }
        }
        QCOMPARE(saved.size(), 1);
        QCOMPARE(refused.size(), 1);
        const QString customer = env.column(QStringLiteral("select khmc from x_djhzb where djh='%1'").arg(saved[0])).value(0);
        QVERIFY2(refused[0].contains(QStringLiteral("已随出库单 %1（客户：%2）").arg(saved[0], customer)), qPrintable(refused[0]));
        QCOMPARE(env.column(QStringLiteral("select djh from x_zsmb")), saved);
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_djhzb")), QStringList{QStringLiteral("1")});
    }

    // Two reviewers of one note at two workstations at once: one review is kept, and the later reviewer is told
    // who gave it.
    void twoReviewersOfOneNote()
    {
        DataEnv env;
        env.open();
        const NoteLine line = TodaysLine(NewDocumentNumber(*env.dm), QStringLiteral("人民医院"), 1);
        WorkingNote(*env.dm).AddLine(line, QString());
        const QString number = NoteArchive(*env.dm).Save(HeaderOf(line), -1, false, true);
        const QList<QProcess *> stations = startAtOnce(
            {{QStringLiteral("--reviewing-workstation"), QStringLiteral("001"), number, env.server->name},
             {QStringLiteral("--reviewing-workstation"), QStringLiteral("005"), number, env.server->name}});
        QCOMPARE(stations.size(), 2);
        QStringList answers;
        for (QProcess *p : stations) {
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            answers << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        }
        QCOMPARE(answers.count(QStringLiteral("reviewed")), 1);
        const QStringList kept = env.column(QStringLiteral("select fhr from x_ckfhb"));
        QCOMPARE(kept.size(), 1);
        const QString refused = answers.at(answers.indexOf(QStringLiteral("reviewed")) == 0 ? 1 : 0);
        QVERIFY2(refused.startsWith(QStringLiteral("refused 单据 %1 已由 %2 于 ").arg(number, kept.first())),
                 qPrintable(refused));
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_xgjl where dz='复核'")), QStringList{QStringLiteral("1")});
    }

    void fourWorkstationsAtOnce()
    {
        DataEnv env;
        env.open();
        // The products on sale, with their stock.
        for (const QString &product : Workstation::Products()) {
            QVERIFY(env.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,jx,sccj) values('%1','10g','盒','片剂','华北制药')")
                                 .arg(product)));
            QVERIFY(env.exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values('%1','10g','盒','片剂',%2,%3)")
                                 .arg(product).arg(Start).arg(Start * 2.5)));
        }
        QList<QProcess *> stations;
        for (int id = 1; id <= 4; ++id) {
            auto *p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--workstation"), QString::number(id), env.server->name, QStringLiteral("3")});
            stations << p;
        }
        QMap<QString, QStringList> saved; // number -> customer, lines, quantity, type
        for (QProcess *p : stations) {
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            for (const QString &row : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                QStringList fields = row.split(QLatin1Char('|'));
                const QString number = fields.takeFirst();
                QVERIFY2(!saved.contains(number), qPrintable(QStringLiteral("%1 belongs to two notes").arg(number)));
                saved.insert(number, fields);
            }
        }
        QVERIFY(saved.size() > 8);

        // Every saved note is there, whole and unmixed, and nothing else is.
        QCOMPARE(env.column(QStringLiteral("select djh from x_djhzb order by djh")), QStringList(saved.keys()));
        QCOMPARE(env.column(QStringLiteral("select distinct djh from x_djmxb order by djh")), QStringList(saved.keys()));
        for (auto note = saved.cbegin(); note != saved.cend(); ++note) {
            const QString where = QStringLiteral(" from x_djmxb where djh='%1'").arg(note.key());
            QCOMPARE(env.column(QStringLiteral("select distinct khmc") + where), QStringList{note->at(0)});
            QCOMPARE(env.column(QStringLiteral("select distinct djlx") + where), QStringList{note->at(3)});
            QCOMPARE(env.column(QStringLiteral("select count(*)") + where), QStringList{note->at(1)});
            QCOMPARE(env.column(QStringLiteral("select sum(sl)") + where), QStringList{note->at(2)});
            QCOMPARE(env.column(QStringLiteral("select khmc from x_djhzb where djh='%1'").arg(note.key())),
                     QStringList{note->at(0)});
        }

        // The four appended to one chain, which holds whole, with the saving of every note kept in it.
        QCOMPARE(NoteHistory(*env.dm).Problems(), QStringList{});
        for (auto note = saved.cbegin(); note != saved.cend(); ++note)
            QCOMPARE(env.column(QStringLiteral("select case when count(*)>0 then 'kept' end from x_xgjl where dz='保存' "
                                               "and djh='%1'").arg(note.key())),
                     QStringList{QStringLiteral("kept")});

        // The master data of the lines exists once.
        for (const QString &duplicates :
             {QStringLiteral("select khmc from x_khmcb group by khmc having count(*)>1"),
              QStringLiteral("select spmc from x_spmcb group by spmc,xhgg,sccj,dw having count(*)>1"),
              QStringLiteral("select spmc from x_jxcb group by spmc,xhgg,dw,jx having count(*)>1"),
              QStringLiteral("select sccj from x_sccjb group by sccj having count(*)>1"),
              QStringLiteral("select spmc from x_jyb group by spmc,xhgg,sccj,ph,pzwj,yxrq having count(*)>1")})
            QCOMPARE(env.column(duplicates), QStringList());
        QVERIFY(env.column(QStringLiteral("select count(*) from x_spmcb where spmc like '新药%'")).value(0).toInt() > 0);

        // Every ledger row: its start, minus outbound, plus inbound saved lines, in quantity and in value.
        const QString moved = QStringLiteral("coalesce((select sum(case when m.djlx='入库单' then m.%1 else -m.%1 end) "
                                             "from x_djmxb m where m.spmc=j.spmc and m.xhgg=j.xhgg and m.dw=j.dw "
                                             "and m.jx=j.jx), 0)");
        QSqlQuery q(env.dm->democnn.database());
        QVERIFY(q.exec(QStringLiteral("select j.spmc, j.sl, %1, j.je, %2 from x_jxcb j")
                           .arg(moved.arg(QStringLiteral("sl")), moved.arg(QStringLiteral("je")))));
        QStringList offBy;
        int rows = 0;
        while (q.next()) {
            ++rows;
            const bool seeded = Workstation::Products().contains(q.value(0).toString());
            const double sl = (seeded ? Start : 0) + q.value(2).toDouble();
            const double je = (seeded ? Start * 2.5 : 0) + q.value(4).toDouble();
            if (q.value(1).toDouble() != sl || q.value(3).toDouble() != je)
                offBy << QStringLiteral("%1: %2/%3 instead of %4/%5")
                             .arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(3).toDouble()).arg(sl).arg(je);
        }
        QVERIFY(rows > 3);
        QVERIFY2(offBy.isEmpty(), qPrintable(offBy.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--workstation") == 0) {
        QCoreApplication app(argc, argv);
        return RunWorkstation(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]),
                              QString::fromLocal8Bit(argv[4]).toInt());
    }
    if (argc == 4 && qstrcmp(argv[1], "--saving-workstation") == 0) {
        QCoreApplication app(argc, argv);
        return RunSavingWorkstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 5 && qstrcmp(argv[1], "--reviewing-workstation") == 0) {
        QCoreApplication app(argc, argv);
        return RunReviewingWorkstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                       QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 4 && qstrcmp(argv[1], "--scanning-workstation") == 0) {
        QCoreApplication app(argc, argv);
        return RunScanningWorkstation(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestWorkstations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workstations.moc"
