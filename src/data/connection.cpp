#include "data/connection.h"

#include "common/error.h"
#include "data/databaseerror.h"
#include "data/exactsum.h"
#include "data/readingconnection.h"
#include "data/schemaupgrade.h"
#include "data/serverchoice.h"
#include "data/serverlink.h"
#include "data/serverschema.h"
#include "data/serverstatement.h"
#include "data/sqlitereader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <future>

namespace {

const QString SqliteDriver = QStringLiteral("QSQLITE");
const QString ServerDriver = QStringLiteral("QPSQL");

// A connection the server refused, in the operator's words, for the causes an administrator can mend: a password
// (PasswordRequired, whose message says why the one given was refused, empty when none was given), this computer
// or a missing right (ServerRefused). Every other failure is left to the caller.
void RaiseRefusal(const QString &why, const ServerChoice &choice, bool typed)
{
    if (why.contains(QLatin1String("no password supplied")))
        throw PasswordRequired(QString());
    if (why.contains(QLatin1String("password authentication failed"))) {
        // libpq names the password file a refused password came from.
        static const QRegularExpression fromFile(QStringLiteral("password retrieved from file \"([^\"]*)\""));
        const QRegularExpressionMatch file = fromFile.match(why);
        if (!typed && file.hasMatch())
            throw PasswordRequired(QStringLiteral("服务器没有接受密码文件 %1 中的密码。").arg(file.captured(1)));
        throw PasswordRequired(QStringLiteral("服务器没有接受这个密码。"));
    }
    if (why.contains(QLatin1String("pg_hba.conf")))
        throw ServerRefused(QStringLiteral("服务器拒绝了这台计算机的连接：服务器的 pg_hba.conf 没有准许它。请管理员按 README 的"
                                           "“Several workstations on a PostgreSQL server”一节设置服务器。"));
    static const QRegularExpression noConnect(QStringLiteral("permission denied for database \"([^\"]*)\""));
    const QRegularExpressionMatch database = noConnect.match(why);
    if (database.hasMatch()) {
        const QString user = choice.user.isEmpty() ? QStringLiteral("（本工作站的数据库用户）") : choice.user;
        throw ServerRefused(QStringLiteral("数据库用户 %1 没有连接数据库 %2 的权限（CONNECT）。数据库的所有者或管理员 postgres "
                                           "可以授予它：grant connect on database %2 to %1;")
                                .arg(user, database.captured(1)));
    }
}

// The first key of Pellora's locks, telling them from any other program's on the same server; the second one
// of a workstation's session lock is its slot.
constexpr int LockKey = 7301;
constexpr int SlotKey = 7302;
// The second key of the lock under which a workstation moves the line numbers; the turns take 1 and 2.
constexpr int LineNumbersKey = 3;
// What tells the shared tables made by a restore from those the session found: their version table's identity.
const QString TablesMark = QStringLiteral("coalesce(to_regclass('public.pellora_schema')::oid::text, '')");
// A lost session the server still runs is ended and waited for this long.
constexpr int SessionEndMs = 10000;
constexpr int FirstPauseMs = 250;
constexpr int LongestPauseMs = 2000;

QHash<QString, Connection *> &Connections()
{
    static QHash<QString, Connection *> connections;
    return connections;
}

Connection::WaitFactory &TheWaitFactory()
{
    static Connection::WaitFactory factory;
    return factory;
}

Connection::WaitFactory &TheAnswerWait()
{
    static Connection::WaitFactory factory;
    return factory;
}

// Without the program's dialog the time passes on the calling thread.
class PlainWait : public ReconnectWait
{
public:
    bool pass(int ms, const std::function<bool()> &ready) override
    {
        QElapsedTimer clock;
        clock.start();
        while (!ready() && clock.elapsed() < ms)
            QThread::msleep(20);
        return true;
    }
};

// The wait of the reconnection under way (one at a time, on the window's thread), and what ends it when the
// operator cancels it while a lost session is being ended.
ReconnectWait *TheReconnection = nullptr;
struct ReconnectCancelled
{
};

// Passes ms while a lost session ends: on the reconnection's wait when there is one, which takes the operator's
// cancel meanwhile.
void PauseReconnecting(int ms)
{
    if (!TheReconnection) {
        QThread::msleep(ms);
        return;
    }
    if (!TheReconnection->pass(ms, [] { return false; }))
        throw ReconnectCancelled();
}

QString LostText()
{
    return QStringLiteral("与服务器的连接断开了。");
}

QString GoneFileText(const QString &file)
{
    return QStringLiteral("数据库文件“%1”不见了（U盘被拔出，或者网络共享断开了）。请把它接好后再操作；刚才的操作没有保存。")
        .arg(QDir::toNativeSeparators(file));
}
} // namespace

Connection::Connection(const QString &name) : m_name(name)
{
    QSqlDatabase::addDatabase(SqliteDriver, m_name);
    Connections().insert(m_name, this);
}

Connection *Connection::named(const QString &name)
{
    return Connections().value(name);
}

void Connection::setReconnectWait(WaitFactory factory)
{
    TheWaitFactory() = std::move(factory);
}

void Connection::setAnswerWait(WaitFactory factory)
{
    TheAnswerWait() = std::move(factory);
}

bool Connection::WaitForAnswer(const std::function<bool()> &answered)
{
    const std::unique_ptr<ReconnectWait> wait = TheAnswerWait() ? TheAnswerWait()() : std::make_unique<PlainWait>();
    while (!answered()) {
        if (!wait->pass(LongestPauseMs, answered))
            return false;
    }
    return true;
}

void Connection::Abandoned(const QSqlDatabase &db)
{
    if (Connection *connection = named(db.connectionName())) {
        connection->m_lost = true;
        connection->m_failed = connection->m_depth > 0;
    }
    // The operator's own choice ends the action quietly, the form as it was; a read cancelled ends so too.
    throw ActionCancelled();
}

void Connection::useDriver(const QString &driver)
{
    if (database().driverName() == driver)
        return;
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase::addDatabase(driver, m_name);
}

Connection::~Connection()
{
    close();
    Connections().remove(m_name);
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::open(const QString &file)
{
    close();
    // SQLite would create an empty database for a missing file; the program never creates one.
    if (!QFileInfo(file).isFile())
        throw PelloraError(QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(file)));
    useDriver(SqliteDriver);
    QSqlDatabase db = database();
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw PelloraError(DatabaseErrorText(db.lastError()));
    InstallExactSum(SqliteReader::handleOf(db));
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("select count(*) from sqlite_master where name='x_djmxlsb'")) || !check.next()
        || check.value(0).toInt() != 1) {
        const QString why = check.lastError().isValid()
                                ? DatabaseErrorText(check.lastError())
                                : QStringLiteral("“%1”不是本系统的数据库文件。").arg(QDir::toNativeSeparators(file));
        check.finish();
        db.close();
        throw PelloraError(why);
    }
    check.finish();
    try {
        UpgradeSchema(db);
    } catch (const PelloraError &) {
        db.close();
        throw;
    }
    m_file = file;
    m_server = false;
    m_lost = false;
}

void Connection::openServer(const ServerChoice &server, const QString &password)
{
    close();
    m_choice = server;
    m_password = password;
    openSession(false);
}

void Connection::exec(const QString &statement)
{
    QSqlQuery q(database());
    if (!q.exec(statement))
        fail(q.lastError());
}

void Connection::openSession(bool again)
{
    useDriver(ServerDriver);
    QSqlDatabase db = database();
    db.setHostName(m_choice.host);
    db.setPort(m_choice.port);
    db.setDatabaseName(m_choice.database);
    db.setUserName(m_choice.user);
    db.setPassword(m_password);
    db.setConnectOptions(ServerLink::ConnectOptions(m_choice));
    if (!db.open()) {
        const QString why = db.lastError().text();
        RaiseRefusal(why, m_choice, !m_password.isEmpty());
        throw PelloraError(why);
    }
    m_server = true;
    m_file.clear();
    m_watch = std::make_unique<StatementWatch>(ServerLink::ProbeInfo(m_choice, m_password));
    try {
        Busy busy(*this);
        QSqlQuery q(db);
        const auto value = [&](const QString &statement) {
            if (!q.exec(statement) || !q.next())
                fail(q.lastError());
            return q.value(0);
        };
        if (!again) {
            if (value(QStringLiteral("select count(*) from pg_tables where schemaname='public' and tablename='x_djmxlsb'"))
                    .toInt()
                != 1)
                throw ServerRefused(QStringLiteral("数据库 %1 中没有 Pellora 的数据表。").arg(m_choice.database));
            q.finish();
            UpgradeServerSchema(db);
            // The first free slot; a slot stays taken for as long as its session runs.
            for (m_slot = 1; !value(QStringLiteral("select pg_try_advisory_lock(%1, %2)").arg(SlotKey).arg(m_slot)).toBool();)
                ++m_slot;
        } else {
            endLostSession();
            QElapsedTimer clock;
            clock.start();
            while (!value(QStringLiteral("select pg_try_advisory_lock(%1, %2)").arg(SlotKey).arg(m_slot)).toBool()) {
                if (clock.elapsed() > SessionEndMs)
                    throw PelloraError(QStringLiteral("断开前的连接还占着本工作站的位置。"));
                PauseReconnecting(100);
            }
        }
        const QString schema = ServerSchema::WorkstationSchema(m_slot);
        for (const QString &statement : ServerSchema::SessionStatements(schema))
            exec(statement);
        if (!again) {
            if (!q.exec(QStringLiteral("create schema if not exists %1").arg(schema))) {
                if (q.lastError().nativeErrorCode() == QLatin1String("42501"))
                    throw ServerRefused(QStringLiteral("数据库用户 %1 没有在数据库 %2 中建立模式的权限（CREATE），本工作站不能建立自己的"
                                                       "单据工作表。数据库的所有者或管理员 postgres 可以授予它：grant create on "
                                                       "database %2 to %1;")
                                            .arg(value(QStringLiteral("select current_user")).toString(),
                                                 value(QStringLiteral("select current_database()")).toString()));
                fail(q.lastError());
            }
            // Made afresh at every start, so that they always have the columns of the shared tables.
            for (const QString &statement : ServerSchema::SessionTableStatements(schema))
                exec(statement);
            prepareLineNumbers();
        }
        requireOwnTables();
        const QSqlRecord session = [&] {
            if (!q.exec(QStringLiteral("select pid::text, backend_start::text, %1 from pg_stat_activity where pid=pg_backend_pid()")
                            .arg(TablesMark))
                || !q.next())
                fail(q.lastError());
            return q.record();
        }();
        m_backendPid = session.value(0).toString();
        m_backendStart = session.value(1).toString();
        if (!again)
            m_tablesMark = session.value(2).toString();
        q.finish();
    } catch (...) {
        closeLink();
        throw;
    }
}

void Connection::prepareLineNumbers()
{
    // One workstation at a time, so that two starting together neither make the schema twice nor set the sequence
    // back past a line the other just numbered.
    exec(QStringLiteral("begin"));
    try {
        exec(QStringLiteral("select pg_advisory_xact_lock(%1, %2)").arg(LockKey).arg(LineNumbersKey));
        for (const QString &statement : ServerSchema::LineNumberStatements())
            exec(statement);
        QStringList untie;
        {
            QSqlQuery q(database());
            if (!q.exec(ServerSchema::UntieQuery()))
                fail(q.lastError());
            while (q.next())
                untie << q.value(0).toString();
        }
        for (const QString &statement : untie)
            exec(statement);
        exec(QStringLiteral("commit"));
    } catch (const ConnectionLost &) {
        throw;
    } catch (const PelloraError &) {
        QSqlQuery(database()).exec(QStringLiteral("rollback"));
        throw;
    }
}

void Connection::requireOwnTables()
{
    QSqlQuery q(database());
    // Each name resolved as an unqualified statement resolves it: the tables that land outside the workstation's
    // schema.
    if (!q.exec(QStringLiteral("select string_agg(tbl, ', ' order by n) from unnest(array['%1']) with ordinality as t(tbl, n) "
                               "where coalesce((select relnamespace from pg_class where oid=to_regclass(tbl)), 0::oid) "
                               "<> coalesce((select oid from pg_namespace where nspname='%2'), 0::oid)")
                    .arg(ServerSchema::SessionTables().join(QStringLiteral("','")), ServerSchema::WorkstationSchema(m_slot)))
        || !q.next())
        fail(q.lastError());
    const QString shared = q.value(0).toString();
    q.finish();
    if (!shared.isEmpty())
        throw ServerRefused(QStringLiteral("本工作站的单据工作表（%1）指向了各工作站共用的表，几个工作站会互相改写对方的单据明细，"
                                           "程序不能在这个数据库上工作。请数据库管理员检查服务器上的 search_path 设置。")
                                .arg(shared));
}

void Connection::endLostSession()
{
    // The server may not have noticed yet that the lost session's workstation is gone (a silent network); it is
    // ended now, and its open transaction rolled back, before the new session takes over its slot and looks at
    // what was committed.
    QSqlQuery q(database());
    const QString alive = QStringLiteral("from pg_stat_activity where pid=%1 and backend_start::text='%2'")
                              .arg(m_backendPid.toLongLong())
                              .arg(QString(m_backendStart).replace(QLatin1Char('\''), QStringLiteral("''")));
    if (!q.exec(QStringLiteral("select pg_terminate_backend(pid) ") + alive))
        fail(q.lastError());
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!q.exec(QStringLiteral("select count(*) ") + alive) || !q.next())
            fail(q.lastError());
        if (q.value(0).toInt() == 0 || clock.elapsed() > SessionEndMs)
            break;
        PauseReconnecting(50);
    }
}

void Connection::closeLink()
{
    // The background reads' idle connection goes with it, so that none reads a file copied or replaced now.
    ReadingConnection::closeIdle();
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    m_watch.reset();
    m_depth = 0;
    m_failed = false;
}

void Connection::close()
{
    // A workstation that ends cleanly leaves no working tables behind; what the server cannot be told now, the
    // next workstation in the slot makes afresh.
    if (m_server && !m_lost && isOpen() && m_slot > 0) {
        Busy busy(*this);
        if (m_depth > 0)
            database().rollback();
        QSqlQuery(database()).exec(QStringLiteral("drop schema if exists %1 cascade").arg(ServerSchema::WorkstationSchema(m_slot)));
    }
    closeLink();
    m_lost = false;
    m_pendingXid.reset();
}

bool Connection::isOpen() const
{
    return database().isOpen();
}

void Connection::beginTransaction()
{
    if (m_depth > 0) {
        ++m_depth;
        return;
    }
    ensureConnected();
    m_failed = false;
    m_pendingXid.reset();
    QSqlDatabase db = database();
    if (m_server) {
        // The transaction's id, taken as it begins and in the same round trip, tells after a lost answer whether
        // its commit was stored.
        Busy busy(*this);
        const QStringList begun =
            ServerStatement::LastRow(db, QStringLiteral("begin; select pg_current_xact_id()::text, %1").arg(TablesMark));
        m_pendingXid = begun.value(0);
        m_depth = 1;
        if (begun.value(1) != m_tablesMark)
            tablesReplaced(begun.value(1));
        return;
    }
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("begin immediate")))
        fail(begin.lastError());
    m_depth = 1;
}

void Connection::tablesReplaced(const QString &mark)
{
    // The shared tables were dropped and made again since the last action: a backup was restored on the server,
    // or is being restored. The action is not done; what was keyed here stays in the workstation's own tables.
    database().rollback();
    m_depth = 0;
    m_pendingXid.reset();
    if (mark.isEmpty())
        throw PelloraError(QStringLiteral("服务器上的数据库正在从备份恢复，刚才的操作没有做。已录入的内容都还在，请等恢复完成后再操作。"));
    QSqlDatabase db = database();
    UpgradeServerSchema(db);
    prepareLineNumbers();
    m_tablesMark = mark;
    throw PelloraError(QStringLiteral("服务器上的数据库已经从备份恢复，刚才的操作没有做。本工作站已录入的内容都还在；"
                                      "备份之后保存的单据不在恢复后的数据库里，请核对单据号后再操作。"));
}

void Connection::waitForTurn(Turn turn)
{
    if (!m_server)
        return;
    if (m_depth == 0)
        throw PelloraError(QStringLiteral("waitForTurn outside a transaction"));
    // Sent ahead: the server runs nothing after it until the turn is had, and nothing here needs its answer.
    ServerStatement::Send(database(), QStringLiteral("select pg_advisory_xact_lock(%1, %2)").arg(LockKey).arg(int(turn)), {});
}

void Connection::commit()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0)
        return;
    QSqlDatabase db = database();
    if (m_failed) {
        Busy busy(*this);
        ServerStatement::Discard(db);
        db.rollback();
        m_pendingXid.reset();
        // A lost connection took the transaction with it, whoever caught the error on the way.
        if (m_lost)
            throw ConnectionLost(LostText());
        throw PelloraError(QStringLiteral("操作没有完成，它所做的修改已全部撤销。"));
    }
    Busy busy(*this);
    if (m_server) {
        try {
            ServerStatement::Commit(db);
        } catch (const ConnectionLost &) {
            throw;
        } catch (const ActionCancelled &) {
            // The commit went out and its answer was given up: the next action looks it up by its id.
            throw;
        } catch (const PelloraError &) {
            // A statement sent ahead failed, or the commit did: nothing of the transaction is stored.
            m_pendingXid.reset();
            db.rollback();
            throw;
        }
        m_pendingXid.reset();
        return;
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        if (linkGone())
            fail(error);
        db.rollback();
        throw PelloraError(DatabaseErrorText(error));
    }
}

void Connection::rollback()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        // An inner failure dooms the outer transaction.
        m_failed = true;
        return;
    }
    // What was sent ahead is answered before the rollback undoes it; a network gone silent ends that wait too.
    Busy busy(*this);
    ServerStatement::Discard(database());
    database().rollback();
    m_failed = false;
    m_pendingXid.reset();
}

void Connection::transactOnce(const std::function<void()> &steps)
{
    beginTransaction();
    try {
        steps();
    } catch (...) {
        rollback();
        throw;
    }
    commit();
}

void Connection::runTransaction(const std::function<void()> &steps)
{
    if (m_depth > 0) {
        transactOnce(steps);
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            transactOnce(steps);
            return;
        } catch (const ConnectionLost &) {
            reconnect();
            if (pendingCommitStored())
                return;
            if (attempt == 2)
                throw PelloraError(QStringLiteral("与服务器的连接又断开了，刚才的操作没有完成。已录入的内容都还在，请稍后再做一次。"));
        }
    }
}

void Connection::runRead(const std::function<void()> &reading)
{
    if (m_depth > 0) {
        Busy busy(*this);
        reading();
        return;
    }
    ensureConnected();
    try {
        Busy busy(*this);
        reading();
    } catch (const ConnectionLost &) {
        reconnect();
        Busy busy(*this);
        reading();
    }
}

void Connection::ensureConnected()
{
    // Inside a transaction a lost connection fails every statement up to the outermost level, which connects.
    if (m_depth > 0)
        return;
    // A database file that went away is noticed before anything is written to it: the engine would go on
    // writing to a removed file as if nothing had happened.
    if (!m_lost && !m_server && !m_file.isEmpty() && !QFileInfo(m_file).isFile() && isOpen())
        m_lost = true;
    if (!m_lost)
        return;
    reconnect();
    if (pendingCommitStored())
        throw PelloraError(QStringLiteral("与服务器的连接已经恢复。连接断开前的那次保存或删除已经完成，请核对单据后再继续。"));
}

bool Connection::linkGone() const
{
    if (m_server)
        return ServerLink::IsGone(database());
    return !m_file.isEmpty() && !QFileInfo(m_file).isFile();
}

void Connection::lose()
{
    // A transaction under way is doomed: every statement up to its outermost level fails, and that level learns
    // why.
    m_lost = true;
    m_failed = m_depth > 0;
    throw ConnectionLost(m_server ? LostText() : GoneFileText(m_file));
}

void Connection::fail(const QSqlError &error)
{
    if (linkGone()) {
        // The engine's words stay in the log; the user is told what happened in the program's.
        qInfo("database connection lost: %s", qPrintable(error.text()));
        lose();
    }
    throw PelloraError(DatabaseErrorText(error));
}

void Connection::Fail(const QSqlDatabase &db, const QSqlError &error)
{
    if (Connection *connection = named(db.connectionName()))
        connection->fail(error);
    throw PelloraError(DatabaseErrorText(error));
}

Connection::Busy::Busy(Connection &connection) : m_watch(connection.m_watch.get())
{
    if (m_watch)
        m_watch->begin(ServerLink::SocketOf(connection.database()));
}

Connection::Busy::~Busy()
{
    if (m_watch)
        m_watch->end();
}

void Connection::reconnect()
{
    m_lost = true;
    if (!m_server) {
        closeLink();
        if (m_file.isEmpty() || !QFileInfo(m_file).isFile())
            throw PelloraError(GoneFileText(m_file));
        open(m_file);
        return;
    }
    closeLink();
    const QString unreachable =
        QStringLiteral("连不上%1。请检查网络，或请管理员检查数据库服务器。已录入的内容都还在，稍后再操作时程序会再连接。")
            .arg(m_choice.describe());
    std::unique_ptr<ReconnectWait> wait = TheWaitFactory() ? TheWaitFactory()() : std::make_unique<PlainWait>();
    // A lost session the server still runs (its process stopped) may take seconds to end: the wait shows
    // meanwhile too, and takes the operator's cancel.
    TheReconnection = wait.get();
    const auto stopWaiting = qScopeGuard([] { TheReconnection = nullptr; });
    const QByteArray probeInfo = ServerLink::ProbeInfo(m_choice, m_password);
    QElapsedTimer clock;
    clock.start();
    for (int pause = FirstPauseMs;; pause = std::min(2 * pause, LongestPauseMs)) {
        // The probe runs on a thread of its own, so that the wait takes the operator's cancel meanwhile.
        std::future<bool> probe = std::async(std::launch::async, [&probeInfo] { return ServerLink::Answers(probeInfo); });
        const auto probed = [&probe] { return probe.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        bool cancelled = false;
        while (!cancelled && !probed())
            cancelled = !wait->pass(LongestPauseMs, probed);
        if (cancelled) {
            wait.reset();
            probe.wait();
            throw PelloraError(unreachable);
        }
        if (probe.get()) {
            try {
                openSession(true);
                m_lost = false;
                qInfo("connected to the server again after %lld ms", clock.elapsed());
                return;
            } catch (const ReconnectCancelled &) {
                throw PelloraError(unreachable);
            } catch (const PelloraError &e) {
                qInfo("reconnecting: %s", qPrintable(e.message()));
            }
        }
        if (clock.elapsed() + pause > ReconnectSeconds * 1000 || !wait->pass(pause, [] { return false; }))
            throw PelloraError(unreachable);
    }
}

bool Connection::pendingCommitStored()
{
    const std::optional<QString> xid = std::exchange(m_pendingXid, std::nullopt);
    if (!xid)
        return false;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("select pg_xact_status(?::xid8)"));
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        q.addBindValue(*xid);
        if (!q.exec() || !q.next()) {
            m_pendingXid = xid;
            fail(q.lastError());
        }
        const QString status = q.value(0).toString();
        if (status != QLatin1String("in progress"))
            return status == QLatin1String("committed");
        // Still running in a session the server has not let go of: only its end tells.
        if (clock.elapsed() > ReconnectSeconds * 1000) {
            m_pendingXid = xid;
            throw PelloraError(QStringLiteral("服务器还没有结束断开前的那次操作，暂时不能确定它是否已完成。请稍后再操作，不要重复录入。"));
        }
        QThread::msleep(100);
    }
}
