#include "data/connection.h"

#include "common/error.h"
#include "data/databaseerror.h"
#include "data/readingconnection.h"
#include "data/schemaupgrade.h"
#include "data/serverchoice.h"
#include "data/serverschema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString SqliteDriver = QStringLiteral("QSQLITE");
const QString ServerDriver = QStringLiteral("QPSQL");

// libpq's words when the server asks for a password it did not get or did not accept.
bool AsksForPassword(const QString &why)
{
    return why.contains(QLatin1String("no password supplied")) || why.contains(QLatin1String("password authentication failed"));
}
} // namespace

Connection::Connection(const QString &name) : m_name(name)
{
    QSqlDatabase::addDatabase(SqliteDriver, m_name);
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
}

void Connection::openServer(const ServerChoice &server, const QString &password)
{
    close();
    useDriver(ServerDriver);
    QSqlDatabase db = database();
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    db.setPassword(password);
    QString options = QStringLiteral("connect_timeout=10;application_name=Pellora");
    if (!server.service.isEmpty())
        options += QStringLiteral(";service=") + server.service;
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString why = db.lastError().text();
        if (AsksForPassword(why))
            throw PasswordRequired(why);
        throw PelloraError(why);
    }
    QSqlQuery q(db);
    const auto fail = [&](const QString &why) {
        q.finish();
        db.close();
        throw PelloraError(why);
    };
    if (!q.exec(QStringLiteral("select count(*) from pg_tables where schemaname='public' and tablename='x_djmxlsb'"))
        || !q.next())
        fail(q.lastError().text());
    if (q.value(0).toInt() != 1) {
        q.finish();
        db.close();
        throw ServerRefused(QStringLiteral("数据库 %1 中没有 Pellora 的数据表。").arg(server.database));
    }
    q.finish();
    try {
        UpgradeServerSchema(db);
    } catch (const PelloraError &) {
        db.close();
        throw;
    }
    for (const QString &statement : ServerSchema::SessionStatements()) {
        if (!q.exec(statement))
            fail(q.lastError().text());
    }
    q.finish();
    try {
        requireOwnTables();
    } catch (const PelloraError &) {
        db.close();
        throw;
    }
    m_file.clear();
    m_server = true;
}

void Connection::requireOwnTables()
{
    QSqlQuery q(database());
    // Each name resolved as an unqualified statement resolves it: the tables that land outside the session's
    // temporary schema.
    if (!q.exec(QStringLiteral("select string_agg(tbl, ', ' order by n) from unnest(array['%1']) with ordinality as t(tbl, n) "
                               "where coalesce((select relnamespace from pg_class where oid=to_regclass(tbl)), 0::oid) "
                               "<> pg_my_temp_schema()")
                    .arg(ServerSchema::SessionTables().join(QStringLiteral("','"))))
        || !q.next())
        throw PelloraError(q.lastError().text());
    const QString shared = q.value(0).toString();
    q.finish();
    if (!shared.isEmpty())
        throw ServerRefused(QStringLiteral("本工作站的单据工作表（%1）指向了各工作站共用的表，几个工作站会互相改写对方的单据明细，"
                                           "程序不能在这个数据库上工作。请数据库管理员检查服务器上的 search_path 设置。")
                                .arg(shared));
}

void Connection::close()
{
    // The background reads' idle connection goes with it, so that none reads a file copied or replaced now.
    ReadingConnection::closeIdle();
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    m_depth = 0;
    m_failed = false;
}

bool Connection::isOpen() const
{
    return database().isOpen();
}

void Connection::beginTransaction()
{
    if (m_depth++ > 0)
        return;
    m_failed = false;
    QSqlDatabase db = database();
    if (m_server) {
        if (!db.transaction()) {
            m_depth = 0;
            throw PelloraError(DatabaseErrorText(db.lastError()));
        }
        return;
    }
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("begin immediate"))) {
        m_depth = 0;
        throw PelloraError(begin.lastError().text());
    }
}

void Connection::waitForTurn(Turn turn)
{
    if (!m_server)
        return;
    if (m_depth == 0)
        throw PelloraError(QStringLiteral("waitForTurn outside a transaction"));
    QSqlQuery q(database());
    // The first key tells Pellora's locks from any other program's on the same server.
    q.prepare(QStringLiteral("select pg_advisory_xact_lock(7301, ?)"));
    q.addBindValue(int(turn));
    if (!q.exec())
        throw PelloraError(q.lastError().text());
}

void Connection::commit()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0)
        return;
    QSqlDatabase db = database();
    if (m_failed) {
        db.rollback();
        throw PelloraError(QStringLiteral("操作没有完成，它所做的修改已全部撤销。"));
    }
    if (!db.commit()) {
        const QString why = DatabaseErrorText(db.lastError());
        db.rollback();
        throw PelloraError(why);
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
    database().rollback();
    m_failed = false;
}
