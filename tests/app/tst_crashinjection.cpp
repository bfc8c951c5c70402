// Every action that writes more than one row, run in a child process that is killed at each of its statements (as
// a statement starts and as it ends), inside statements, and at random moments. After each kill the database is
// checked as the next start would find it: SQLite's integrity check passes, no document has a header without lines
// or lines without a header, headers total their lines, every stock ledger row equals its start minus the outbound
// plus the inbound lines, and the data are wholly as before the action or wholly as after it.
// On the test server, a workstation is killed at random moments of a 30-line save: the server holds the note wholly
// or not at all, and the ledger is its start less the saved lines.


#include "../support/testserver.h"

#include "common/global.h"
#include "common/today.h"
#include "widgets/filedialogs.h"
#include "widgets/messages.h"
#include "data/databasefile.h"
#include "data/datamod.h"
#include "data/query.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/notereview.h"
#include "document/openingstock.h"
#include "document/tracecodes.h"
#include "document/workingnote.h"
#include "maint/formqcsj.h"
#include "master/formdyzl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

const QString DatabaseName = QStringLiteral("vrnDemo.mdb");
const QString RestoreSource = QStringLiteral("backup.mdb");
constexpr int RandomKills = 6;
constexpr int ServerKills = 16;
constexpr int ServerLines = 30;
constexpr double ServerAmoxicillinStart = 1000;

// ---- The child: one action on the database of a folder, killed where it is told.

// Events are the statements' starts and ends on every connection the action opens; progress calls come every few
// virtual machine steps inside statements. Counting starts when the action does.
bool Armed = false;
int Events = 0, KillAtEvent = 0;
int Progress = 0, KillAtProgress = 0;

int OnStatement(unsigned, void *, void *, void *)
{
    if (Armed && ++Events == KillAtEvent)
        std::raise(SIGKILL);
    return 0;
}

int OnProgress(void *)
{
    if (Armed && ++Progress == KillAtProgress)
        std::raise(SIGKILL);
    return 0;
}

// Run for every connection SQLite opens in the child, the program's own and those of its checks.
int Hook(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, OnStatement, nullptr);
    sqlite3_progress_handler(db, 20, OnProgress, nullptr);
    return SQLITE_OK;
}

struct Action
{
    QString name;
    std::function<void(const QDir &folder)> run;
    // What the user did before: not killed, part of the state before the action.
    std::function<void()> prepare = [] {};
    // Documents cleared by date leave the stock as it was.
    bool stockFollowsDocuments = true;
};

const QString NewNote = QStringLiteral("20240120000001");
const QString SavedNote = QStringLiteral("20240105000001");
// The return that took back the saved note's first code, and the note that shipped that code again.
const QString ReturnNote = QStringLiteral("20240110000001");
const QString ReshippedNote = QStringLiteral("20240112000001");

// A line of the fixture's customer; a drug the fixture does not know brings a new product, ledger row,
// manufacturer and batch record with it.
NoteLine Line(const QString &number, const QString &drug, double quantity)
{
    const bool known = drug == QStringLiteral("阿莫西林胶囊");
    NoteLine line;
    line.djh = number;
    line.khmc = QStringLiteral("仁和大药房");
    line.khdh = QStringLiteral("0571-1");
    line.khdz = QStringLiteral("杭州");
    line.drq = number == SavedNote ? QDate(2024, 1, 5) : QDate(2024, 1, 20);
    line.jsr = QStringLiteral("张经理");
    line.spmc = drug;
    line.xhgg = known ? QStringLiteral("0.25g*24粒") : QStringLiteral("10g*20袋");
    line.dw = known ? QStringLiteral("盒") : QStringLiteral("袋");
    line.dj = known ? 12.5 : 8;
    line.sl = quantity;
    line.je = line.dj * quantity;
    line.sccj = known ? QStringLiteral("华康制药") : QStringLiteral("新兴药业");
    line.jx = known ? QStringLiteral("胶囊剂") : QStringLiteral("颗粒剂");
    line.ph = QStringLiteral("B2401");
    line.zl = QStringLiteral("合格");
    line.yxrq = QStringLiteral("2026-01-31");
    line.djlx = QStringLiteral("出库单");
    line.pzwj = QStringLiteral("国药准字Z1");
    line.ckmc = QStringLiteral("一号库");
    return line;
}


// Scans two codes onto the working line at row (0-based).
void ScanTwoCodes(int row, const QString &first, const QString &second)
{
    WorkingNote(*DemoDM).OpenLines();
    DemoDM->qsplsb.setRow(row);
    const TraceCodes::Line line = TraceCodes::LineOf(DemoDM->qsplsb);
    for (const QString &code : {first, second})
        TraceCodes(*DemoDM).add(line, *ReadTraceCode(code).code);
}

// Saves the working lines as a note of their type, the header totalling them as the entry page does, and empties
// the working table with it as a save without a print does; replacing when the note was loaded.
void SaveWorkingNote(bool replacing)
{
    WorkingNote working(*DemoDM);
    working.OpenLines();
    const Query &lines = DemoDM->qsplsb;
    const WorkingNote::Totals totals = working.totals();
    NoteArchive::Header header;
    header.djh = lines.text(QStringLiteral("djh"));
    header.khmc = lines.text(QStringLiteral("khmc"));
    header.khdh = lines.text(QStringLiteral("khdh"));
    header.khdz = lines.text(QStringLiteral("khdz"));
    header.drq = QDate::fromString(lines.text(QStringLiteral("drq")), Qt::ISODate);
    header.jsr = lines.text(QStringLiteral("jsr"));
    header.zsl = totals.quantity;
    header.zje = totals.amount;
    header.djlx = lines.text(QStringLiteral("djlx"));
    // The saved notes are of an earlier day: changing one takes a reason.
    NoteArchive(*DemoDM).Save(header, header.djlx == QStringLiteral("入库单") ? 1 : -1, replacing, true,
                              QStringLiteral("客户更正"));
}

QString SampleSheet(const QString &name)
{
    return QStringLiteral(PELLORA_SOURCE_DIR "/samples/") + name;
}

void ImportSheet(const QString &sheet, void (TFormdyzl::*button)())
{
    FileDialogs::setResponder([sheet](FileDialogs::Kind, const QString &, const QString &) { return sheet; });
    TFormdyzl dialog(*DemoDM);
    (dialog.*button)();
}

const QList<Action> &Actions()
{
    static const QList<Action> actions = {
        {QStringLiteral("confirm-line"),
         [](const QDir &) { WorkingNote(*DemoDM).AddLine(Line(NewNote, QStringLiteral("板蓝根颗粒"), 3), QStringLiteral("20袋/箱")); }},
        // A new note of a known drug and one the fixture does not know.
        {QStringLiteral("save"), [](const QDir &) { SaveWorkingNote(false); },
         [] {
             WorkingNote working(*DemoDM);
             working.AddLine(Line(NewNote, QStringLiteral("阿莫西林胶囊"), 4), QStringLiteral("24盒/箱"));
             working.AddLine(Line(NewNote, QStringLiteral("板蓝根颗粒"), 3), QStringLiteral("20袋/箱"));
             ScanTwoCodes(1, QStringLiteral("87654320000000000003"), QStringLiteral("87654320000000000004"));
         }},
        // The saved outbound note loaded, its line changed and a line added: the old stock movement undone and the
        // new one made.
        {QStringLiteral("re-save"), [](const QDir &) { SaveWorkingNote(true); },
         [] {
             WorkingNote working(*DemoDM);
             working.Load(SavedNote);
             working.ChangeLine(DemoDM->qsplsb.integer(QStringLiteral("iid")), Line(SavedNote, QStringLiteral("阿莫西林胶囊"), 15));
             working.AddLine(Line(SavedNote, QStringLiteral("板蓝根颗粒"), 3), QStringLiteral("20袋/箱"));
         }},
        {QStringLiteral("delete"), [](const QDir &) { NoteArchive(*DemoDM).Delete(SavedNote, true, QStringLiteral("作废")); }},
        // The saved outbound note reviewed: the review and its entry in the change history.
        {QStringLiteral("review"),
         [](const QDir &) {
             NoteReview(*DemoDM).Give(SavedNote, QStringLiteral("005"), QStringLiteral("123"), NoteReview::Passed);
         }},
        // The saved note corrected after its first code came back and went out again: its codes keep their place.
        {QStringLiteral("re-save-after-return"), [](const QDir &) { SaveWorkingNote(true); },
         [] {
             WorkingNote working(*DemoDM);
             working.Load(SavedNote);
             working.ChangeLine(DemoDM->qsplsb.integer(QStringLiteral("iid")), Line(SavedNote, QStringLiteral("阿莫西林胶囊"), 8));
         }},
        // The return saved again unchanged, and the note that shipped its code again deleted.
        {QStringLiteral("re-save-return"), [](const QDir &) { SaveWorkingNote(true); },
         [] { WorkingNote(*DemoDM).Load(ReturnNote); }},
        {QStringLiteral("delete-reshipped"), [](const QDir &) { NoteArchive(*DemoDM).Delete(ReshippedNote, true, QStringLiteral("作废")); },
         [] { WorkingNote(*DemoDM).Load(ReshippedNote); }},
        {QStringLiteral("import-products"),
         [](const QDir &) { ImportSheet(SampleSheet(QStringLiteral("产品信息.xls")), &TFormdyzl::spSkinButton1Click); }},
        {QStringLiteral("import-customers"),
         [](const QDir &) { ImportSheet(SampleSheet(QStringLiteral("客户信息.xls")), &TFormdyzl::spSkinButton2Click); }},
        {QStringLiteral("clear"),
         [](const QDir &) {
             // Years on, when the notes have been kept their time.
             SetCalendar([] { return QDate(2030, 1, 1); });
             TFormqcsj dialog(*DemoDM, *Global);
             dialog.Edit1->setText(QStringLiteral("2024-01-01"));
             dialog.Edit2->setText(QStringLiteral("2024-01-31"));
             dialog.BitBtn1Click();
         },
         [] {}, false},
        {QStringLiteral("restore"),
         [](const QDir &folder) {
             if (RestoreDatabase(*DemoDM, folder.filePath(RestoreSource)) != RestoreOutcome::Restored)
                 std::exit(3);
         }},
        // Opening stock of a product the fixture knows: an inbound note of its own that raises the ledger row.
        {QStringLiteral("opening-stock"),
         [](const QDir &) {
             OpeningStock{.spmc = QStringLiteral("复方甘草片"), .xhgg = QStringLiteral("100片"), .dw = QStringLiteral("瓶"),
                          .jx = QStringLiteral("片剂"), .sl = 20, .je = 60, .drq = QDate(2024, 1, 20),
                          .jsr = QStringLiteral("张经理")}
                 .Book(*DemoDM);
         }},
    };
    return actions;
}

// The server's action: a note of 30 lines, a known drug and a new one by turns, keyed and then saved. The working
// lines live in the workstation's session, so the same child keys them before it is armed.
const Action ServerSave{QStringLiteral("server-save"), [](const QDir &) { SaveWorkingNote(false); },
                        [] {
                            WorkingNote working(*DemoDM);
                            for (int i = 1; i <= ServerLines; ++i)
                                working.AddLine(Line(NewNote, i % 2 ? QStringLiteral("阿莫西林胶囊") : QStringLiteral("板蓝根颗粒"), i),
                                                QString());
                        }};

const Action *FindAction(const QString &name)
{
    if (name == ServerSave.name)
        return &ServerSave;
    const auto action = std::find_if(Actions().cbegin(), Actions().cend(), [&](const Action &a) { return a.name == name; });
    return action == Actions().cend() ? nullptr : &*action;
}

// --child ACTION FOLDER (prepare | count | event N | progress N | none) [--server DATABASE]
int RunChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QDir folder(args.value(3));
    const QString mode = args.value(4);
    const int at = args.value(5).toInt();
    if (mode == QLatin1String("event"))
        KillAtEvent = at;
    else if (mode == QLatin1String("progress"))
        KillAtProgress = at;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(Hook));

    TGlobal global(folder.filePath(QStringLiteral("pellora.ini")));
    Global = &global;
    TDemoDM dm;
    dm.setDatabaseFile(folder.filePath(DatabaseName));
    if (const qsizetype server = args.indexOf(QStringLiteral("--server")); server > 0) {
        ServerChoice choice = TestServerDatabase::server();
        choice.database = args.value(server + 1);
        dm.setServer(choice);
    }
    DemoDM = &dm;
    dm.OpenConnection();
    CurrentOperatorNo = QStringLiteral("005");
    Messages::setResponder([](Messages::Kind kind, const QString &, const QString &text) {
        if (kind == Messages::Kind::Error) {
            std::fprintf(stderr, "error: %s\n", qPrintable(text));
            std::exit(2);
        }
        return true;
    });
    Messages::setTextResponder([](const QString &, const QString &) { return std::optional<QString>(QStringLiteral("到期清理")); });

    const Action *action = FindAction(args.value(2));
    if (!action)
        return 4;
    action->prepare();
    if (mode == QLatin1String("prepare"))
        return 0;
    std::printf("armed\n");
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    Armed = true;
    action->run(folder);
    Armed = false;
    std::printf("%d %d %lld\n", Events, Progress, static_cast<long long>(timer.nsecsElapsed() / 1000));
    std::fflush(stdout);
    return 0;
}

// ---- The parent: the fixture, the kills and the checks.

// Every row of the tables the actions touch, and the counters: what "wholly before or wholly after" compares.
QStringList Dump(const QSqlDatabase &db)
{
    QStringList all;
    for (const char *table : {"x_djmxlsb", "x_djmxb", "x_djhzb", "x_jxcb", "x_jyb", "x_khmcb", "x_spmcb", "x_sccjb",
                              "x_ckmcb", "x_pzwjb", "zgxxb", "x_zsmlsb", "x_zsmb", "x_zsmqcb", "x_phkcb", "sqlite_sequence"}) {
        all << QLatin1String(table);
        QSqlQuery rows(db);
        rows.exec(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << rows.value(i).toString();
            all << values.join(QLatin1Char('|'));
        }
    }
    // The change history and the reviews, written with their action or not at all; the times (a review's among the
    // changes of its entry too) and the chain digest over them differ from run to run.
    static const QRegularExpression moment(QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}"));
    for (const char *statement :
         {"select czyh||'|'||dz||'|'||djh||'|'||yy||'|'||coalesce(nr,'')||'|'||djzy from x_xgjl order by id",
          "select djh||'|'||fhr||'|'||fhrbh||'|'||zlzk from x_ckfhb order by rowid"}) {
        all << QLatin1String(statement);
        QSqlQuery rows(db);
        rows.exec(QLatin1String(statement));
        while (rows.next())
            all << rows.value(0).toString().replace(moment, QStringLiteral("(time)"));
    }
    return all;
}

// Runs f on a connection of its own to the file.
template<typename F>
auto WithDatabase(const QString &file, F &&f)
{
    const QString name = QStringLiteral("check");
    struct Remove
    {
        QString name;
        ~Remove() { QSqlDatabase::removeDatabase(name); }
    } remove{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.open();
    return f(db);
}

QStringList Column(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.exec(sql);
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// The stock each ledger row had before any document: its quantity less the inbound plus the outbound lines.
QStringList LedgerStarts(const QSqlDatabase &db)
{
    return Column(db, QStringLiteral(
        "select j.spmc||'|'||j.xhgg||'|'||j.dw||'|'||j.jx||'|'||round(j.sl"
        " + coalesce((select sum(case when m.djlx='出库单' then m.sl else -m.sl end) from x_djmxb m"
        "   where m.spmc=j.spmc and m.xhgg=j.xhgg and m.dw=j.dw and m.jx=j.jx), 0), 6) from x_jxcb j order by 1"));
}

// Adds what, with what the statement finds, to problems when it finds anything.
void ExpectNone(QStringList &problems, const QSqlDatabase &db, const QString &what, const QString &sql)
{
    const QStringList found = Column(db, sql);
    if (!found.isEmpty())
        problems << what + QStringLiteral(": ") + found.join(QLatin1Char(','));
}

// What is wrong with the saved notes, on the file or on the server.
QStringList NoteProblems(const QSqlDatabase &db)
{
    QStringList problems;
    ExpectNone(problems, db, QStringLiteral("header without lines"),
               QStringLiteral("select djh from x_djhzb h where not exists (select 1 from x_djmxb m where m.djh=h.djh)"));
    ExpectNone(problems, db, QStringLiteral("lines without header"),
               QStringLiteral("select distinct djh from x_djmxb m where not exists (select 1 from x_djhzb h where h.djh=m.djh)"));
    ExpectNone(problems, db, QStringLiteral("totals unlike the lines"),
               QStringLiteral("select djh from x_djhzb h where abs(zsl-(select sum(sl) from x_djmxb m where m.djh=h.djh))>1e-6"
                              " or abs(zje-(select sum(je) from x_djmxb m where m.djh=h.djh))>1e-6"));
    return problems;
}

// What is wrong with the database as the next start finds it; empty when nothing is.
QStringList Problems(const QSqlDatabase &db, const QStringList &starts, const QStringList &fixedLedger)
{
    QStringList problems = DatabaseProblems(db, CheckDepth::Full) + NoteProblems(db);
    const auto none = [&](const QString &what, const QString &sql) { ExpectNone(problems, db, what, sql); };
    none(QStringLiteral("codes without their saved line"),
         QStringLiteral("select zsm from x_zsmb s where not exists (select 1 from x_djmxb m where m.djh=s.djh and m.iid=s.iid)"));
    none(QStringLiteral("working codes without their line"),
         QStringLiteral("select zsm from x_zsmlsb c where not exists (select 1 from x_djmxlsb l where l.iid=c.iid)"));
    // The notes that moved a code alternate: no code goes out twice in a row, kept movements of cleared notes included.
    none(QStringLiteral("a code out twice in a row"),
         QStringLiteral("select zsm from (select zsm, djlx, lag(djlx) over (partition by zsm order by xh) as before from "
                        "(select zsm, djlx, xh from x_zsmb union all select zsm, djlx, xh from x_zsmqcb)) "
                        "where djlx='出库单' and before='出库单'"));
    // A review goes with its entry in the change history (nothing in the fixture withdraws one).
    none(QStringLiteral("a review without its entry"),
         QStringLiteral("select djh from x_ckfhb r where not exists (select 1 from x_xgjl h where h.dz='复核' and "
                        "h.djh=r.djh)"));
    none(QStringLiteral("a review entry without its review"),
         QStringLiteral("select djh from x_xgjl h where h.dz='复核' and not exists (select 1 from x_ckfhb r where "
                        "r.djh=h.djh)"));
    // Both notes that carry codes keep their two codes while they are saved.
    none(QStringLiteral("a saved note lost its codes"),
         QStringLiteral("select djh from x_djhzb h where h.djh in ('%1','%2') and (select count(*) from x_zsmb s "
                        "where s.djh=h.djh) <> 2").arg(SavedNote, NewNote));
    // A ledger row new since the fixture started at nothing (SQLite writes the rounded real as 0.0).
    QStringList ledger = LedgerStarts(db);
    QStringList expected;
    for (const QString &row : ledger) {
        const QString key = row.section(QLatin1Char('|'), 0, 3);
        const auto known = std::find_if(starts.cbegin(), starts.cend(), [&](const QString &s) { return s.startsWith(key + QLatin1Char('|')); });
        expected << (known == starts.cend() ? key + QStringLiteral("|0.0") : *known);
    }
    if (fixedLedger.isEmpty() ? ledger != expected
                              : Column(db, QStringLiteral("select spmc||'|'||sl from x_jxcb order by rowid")) != fixedLedger)
        problems << QStringLiteral("ledger unlike start - outbound + inbound");
    return problems;
}

// What is wrong with the server's database after a killed 30-line save: a note not whole, or a ledger row that is
// not its start less the saved lines (the known drug started at ServerAmoxicillinStart, the new one at nothing).
QStringList ServerProblems(const QSqlDatabase &db)
{
    QStringList problems = NoteProblems(db);
    ExpectNone(problems, db, QStringLiteral("a note not whole"),
               QStringLiteral("select djh from x_djmxb group by djh having count(*) <> %1").arg(ServerLines));
    ExpectNone(problems, db, QStringLiteral("ledger unlike start - saved lines"),
               QStringLiteral("select j.spmc from x_jxcb j where abs(j.sl - (case when j.spmc='阿莫西林胶囊' then %1 else 0 end"
                              " - coalesce((select sum(m.sl) from x_djmxb m where m.spmc=j.spmc and m.xhgg=j.xhgg"
                              " and m.dw=j.dw and m.jx=j.jx), 0))) > 1e-6")
                   .arg(ServerAmoxicillinStart));
    return problems;
}

// Waits until the server has ended every session of the database but the checker's own: a killed workstation's
// session goes once the server notices, its open transaction rolled back or its commit done.
bool SessionsGone(const QSqlDatabase &db)
{
    for (int i = 0; i < 200; ++i) {
        if (Column(db, QStringLiteral("select count(*) from pg_stat_activity where datname=current_database() "
                                      "and pid<>pg_backend_pid()")).value(0) == QLatin1String("0"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

class TestCrashInjection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_fixture;

    struct Run
    {
        bool killed = false;
        // The action ran to its end (a kill may still have come after it).
        bool completed = false;
        int events = 0, progress = 0;
        qint64 micros = 0;
        QString error;
    };

    // Runs an action in a child on a fresh copy of the fixture in folder; kills it at random within micros when
    // that is given.
    Run child(const QString &action, const QString &folder, const QStringList &mode, qint64 randomWithin = 0,
              const QString &serverDatabase = QString())
    {
        QDir().mkpath(folder);
        const QDir dir(folder);
        QFile::remove(dir.filePath(DatabaseName));
        QFile::copy(QDir(m_fixture).filePath(DatabaseName), dir.filePath(DatabaseName));
        QFile::copy(QDir(m_fixture).filePath(RestoreSource), dir.filePath(RestoreSource));
        for (const QString &file : {dir.filePath(DatabaseName), dir.filePath(RestoreSource)})
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        QStringList arguments = QStringList{QStringLiteral("--child"), action, folder} + mode;
        if (!serverDatabase.isEmpty())
            arguments << QStringLiteral("--server") << serverDatabase;
        process.start(QCoreApplication::applicationFilePath(), arguments);
        Run run;
        if (randomWithin > 0) {
            // The kill falls within the action, never in the start-up or the preparation before it: the child is
            // still starting right after start(), and says when it is armed.
            process.waitForStarted();
            while (process.state() == QProcess::Running && !process.canReadLine())
                process.waitForReadyRead(100);
            QThread::usleep(QRandomGenerator::global()->bounded(randomWithin));
            process.kill();
        }
        process.waitForFinished(60000);
        run.killed = process.exitStatus() == QProcess::CrashExit;
        const QStringList out = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        const QStringList figures = out.value(1).split(QLatin1Char(' '));
        run.events = figures.value(0).toInt();
        run.progress = figures.value(1).toInt();
        run.micros = figures.value(2).toLongLong();
        run.completed = !out.value(1).isEmpty();
        if (!run.killed && process.exitCode() != 0)
            run.error = QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(QString::fromLocal8Bit(process.readAllStandardError()));
        return run;
    }

    void buildFixture()
    {
        m_fixture = m_dir.filePath(QStringLiteral("fixture"));
        QDir().mkpath(m_fixture);
        const QString db = QDir(m_fixture).filePath(DatabaseName);
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_DELIVERED_DB), db));
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Products with their ledger rows and saved documents of January that moved them: one out with two codes, one in,
// the return of the first code and a note that shipped it again.
        WithDatabase(db, [](QSqlDatabase &d) {
            QSqlQuery q(d);
            for (const char *sql : {
                     "insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj,pzwj,bz) values"
                     "('阿莫西林胶囊','0.25g*24粒','盒',12.5,'amxljn','胶囊剂','15','华康制药','',''),"
                     "('复方甘草片','100片','瓶',3,'ffgcp','片剂','4','东方药业','','')",
                     "insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values('阿莫西林胶囊','0.25g*24粒','盒','胶囊剂',90,1125),"
                     "('复方甘草片','100片','瓶','片剂',55,165)",
                     "insert into x_khmcb(khmc,khdh,khdz,pyzjh) values('仁和大药房','0571-1','杭州','rhdyf')",
                     "insert into x_djhzb(djh,khmc,drq,jsr,zsl,zje,djlx) values"
                     "('20240105000001','仁和大药房','2024-01-05','张经理',10,125,'出库单'),"
                     "('20240106000001','仁和大药房','2024-01-06','张经理',5,15,'入库单'),"
                     "('20240110000001','仁和大药房','2024-01-10','张经理',1,12.5,'入库单'),"
                     "('20240112000001','仁和大药房','2024-01-12','张经理',1,12.5,'出库单')",
                     "insert into x_djmxb(djh,khmc,drq,jsr,spmc,xhgg,dw,jx,dj,sl,je,djlx,iid) values"
                     "('20240105000001','仁和大药房','2024-01-05','张经理','阿莫西林胶囊','0.25g*24粒','盒','胶囊剂',12.5,10,125,'出库单',1),"
                     "('20240106000001','仁和大药房','2024-01-06','张经理','复方甘草片','100片','瓶','片剂',3,5,15,'入库单',2),"
                     "('20240110000001','仁和大药房','2024-01-10','张经理','阿莫西林胶囊','0.25g*24粒','盒','胶囊剂',12.5,1,12.5,'入库单',3),"
                     "('20240112000001','仁和大药房','2024-01-12','张经理','阿莫西林胶囊','0.25g*24粒','盒','胶囊剂',12.5,1,12.5,'出库单',4)",
                     "insert into x_zsmb(djh,iid,drq,djlx,zsm,xs,dys,zx,cpm) values"
                     "('20240105000001',1,'2024-01-05','出库单','81234560000000000001','国家码',1,0,'8123456'),"
                     "('20240105000001',1,'2024-01-05','出库单','81234560000000000002','国家码',1,0,'8123456'),"
                     "('20240110000001',3,'2024-01-10','入库单','81234560000000000001','国家码',1,0,'8123456'),"
                     "('20240112000001',4,'2024-01-12','出库单','81234560000000000001','国家码',1,0,'8123456')",
                 }) {
                QVERIFY2(q.exec(QString::fromUtf8(sql)), sql);
            }
        });
        // The backup a restore brings back: the delivered database with one warehouse more.
        const QString backup = QDir(m_fixture).filePath(RestoreSource);
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_DELIVERED_DB), backup));
        QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        WithDatabase(backup, [](QSqlDatabase &d) { QSqlQuery(d).exec(QStringLiteral("insert into x_ckmcb(ckmc) values('一号库')")); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        buildFixture();
    }

    void actionsAreWhollyDoneOrNotAtAll_data()
    {
        QTest::addColumn<QString>("action");
        for (const Action &a : Actions())
            QTest::newRow(qPrintable(a.name)) << a.name;
    }

    void actionsAreWhollyDoneOrNotAtAll()
    {
        QFETCH(QString, action);
        const Action &a = *std::find_if(Actions().cbegin(), Actions().cend(), [&](const Action &x) { return x.name == action; });
        const QString fixtureDb = QDir(m_fixture).filePath(DatabaseName);
        // What the user did before the action is part of the state before it.
        const QString prepared = m_dir.filePath(action + QStringLiteral("-before"));
        const Run preparing = child(action, prepared, {QStringLiteral("prepare")});
        QVERIFY2(!preparing.killed && preparing.error.isEmpty(), qPrintable(preparing.error));
        const QStringList before = WithDatabase(QDir(prepared).filePath(DatabaseName), [](QSqlDatabase &d) { return Dump(d); });
        const QStringList starts = WithDatabase(fixtureDb, [](QSqlDatabase &d) { return LedgerStarts(d); });
        const QStringList fixedLedger = a.stockFollowsDocuments
            ? QStringList()
            : WithDatabase(fixtureDb, [](QSqlDatabase &d) { return Column(d, QStringLiteral("select spmc||'|'||sl from x_jxcb order by rowid")); });

        // A whole run: what the action leaves, how many statements it runs and how long it takes.
        const QString clean = m_dir.filePath(action + QStringLiteral("-clean"));
        const Run whole = child(action, clean, {QStringLiteral("count")});
        QVERIFY2(!whole.killed && whole.error.isEmpty() && whole.events > 0, qPrintable(whole.error));
        const QString cleanDb = QDir(clean).filePath(DatabaseName);
        const QStringList after = WithDatabase(cleanDb, [](QSqlDatabase &d) { return Dump(d); });
        QVERIFY(after != before);
        QCOMPARE(WithDatabase(cleanDb, [&](QSqlDatabase &d) { return Problems(d, starts, fixedLedger); }), QStringList());

        const auto check = [&](const QString &folder, const QString &where) {
            const QString db = QDir(folder).filePath(DatabaseName);
            const QStringList now = WithDatabase(db, [](QSqlDatabase &d) { return Dump(d); });
            QVERIFY2(now == before || now == after, qPrintable(where + QStringLiteral(": neither before nor after")));
            const QStringList problems = WithDatabase(db, [&](QSqlDatabase &d) { return Problems(d, starts, fixedLedger); });
            QVERIFY2(problems.isEmpty(), qPrintable(where + QStringLiteral(": ") + problems.join(QLatin1String("; "))));
            // The next start clears what the killed action left beside the database.
            RemoveRestoreLeftovers(db);
            QCOMPARE(QDir(folder).entryList({QStringLiteral("*.restore*")}, QDir::Files | QDir::Hidden), QStringList());
        };

        int killed = 0;
        const QString folder = m_dir.filePath(action);
        for (int event = 1; event <= whole.events; ++event) {
            const Run run = child(action, folder, {QStringLiteral("event"), QString::number(event)});
            QVERIFY2(run.killed, qPrintable(QStringLiteral("statement event %1 of %2: %3").arg(event).arg(whole.events).arg(run.error)));
            check(folder, QStringLiteral("statement event %1").arg(event));
            ++killed;
        }
        // Inside statements: at most twenty points spread over the run.
        const int inside = qMin(whole.progress, 20);
        for (int i = 1; i <= inside; ++i) {
            const int at = int(qint64(whole.progress) * i / (inside + 1)) + 1;
            const Run run = child(action, folder, {QStringLiteral("progress"), QString::number(at)});
            QVERIFY2(run.killed, qPrintable(QStringLiteral("progress %1 of %2: %3").arg(at).arg(whole.progress).arg(run.error)));
            check(folder, QStringLiteral("progress %1").arg(at));
            ++killed;
        }
        // At random moments of the run, the copying of files and the commits' writes among them.
        int randomKills = 0;
        for (int i = 0; i < RandomKills; ++i) {
            const Run run = child(action, folder, {QStringLiteral("none")}, qMax<qint64>(1, whole.micros * 12 / 10));
            QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
            check(folder, QStringLiteral("random kill %1").arg(i));
            randomKills += run.killed && !run.completed ? 1 : 0;
        }
        qInfo("%s: %d statement events, %d points inside statements, %d of %d random kills landed; %d kill points",
              qPrintable(action), whole.events, inside, randomKills, RandomKills, killed + randomKills);
    }

    void serverSaveIsWhollyDoneOrNotAtAll()
    {
        if (!TestServerDatabase::available())
            QSKIP("PELLORA_TEST_SERVER is not set: the server's crash injection is left out (./test.sh starts a server)");
        TestServerDatabase database;
        const QString checker = QStringLiteral("servercheck");
        struct Remove
        {
            QString name;
            ~Remove() { QSqlDatabase::removeDatabase(name); }
        } remove{checker};
        QSqlDatabase db = TestServerDatabase::connect(checker, database.name);
        // The known drug with its stock; the other one comes new with the first line.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj,pzwj,bz) values"
                                                  "('阿莫西林胶囊','0.25g*24粒','盒',12.5,'amxljn','胶囊剂','15','华康制药','','')")));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values"
                                                  "('阿莫西林胶囊','0.25g*24粒','盒','胶囊剂',%1,0)").arg(ServerAmoxicillinStart)));
        const auto notes = [&] {
            return Column(db, QStringLiteral("select count(*) from x_djhzb")).value(0).toInt();
        };
        const QString folder = m_dir.filePath(QStringLiteral("server"));

        // Whole runs: a note of every line each, and how long the save takes once the server is warm.
        Run whole;
        for (int i = 1; i <= 2; ++i) {
            whole = child(ServerSave.name, folder, {QStringLiteral("count")}, 0, database.name);
            QVERIFY2(!whole.killed && whole.error.isEmpty() && whole.completed, qPrintable(whole.error));
            QVERIFY(SessionsGone(db));
            QCOMPARE(notes(), i);
        }
        QVERIFY2(ServerProblems(db).isEmpty(), qPrintable(ServerProblems(db).join(QLatin1String("; "))));

        int landed = 0;
        for (int i = 0; i < ServerKills; ++i) {
            const int before = notes();
            const Run run = child(ServerSave.name, folder, {QStringLiteral("none")}, qMax<qint64>(1, whole.micros),
                                  database.name);
            QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
            QVERIFY2(SessionsGone(db), "the killed workstation's session stays on the server");
            const QStringList problems = ServerProblems(db);
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("kill %1: ").arg(i) + problems.join(QLatin1String("; "))));
            // A kill after the commit and before the child said so leaves the note saved.
            const int added = notes() - before;
            QVERIFY(added == 1 || (added == 0 && !run.completed));
            landed += run.killed && !run.completed ? 1 : 0;
        }
        qInfo("server save of %d lines: %lld us; %d of %d random kills landed within it, %d notes saved in all",
              ServerLines, static_cast<long long>(whole.micros), landed, ServerKills, notes());
    }
};

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv);
    QApplication app(argc, argv);
    TestCrashInjection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashinjection.moc"
