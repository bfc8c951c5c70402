#include "data/serverstatement.h"

#include "common/error.h"
#include "data/connection.h"
#include "data/serverlink.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlError>

#include <QElapsedTimer>
#include <QThreadPool>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// The type numbers of the server's built-in types that are read as numbers.
enum Type : unsigned {
    Bool = 16,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    ObjectId = 26,
    Float4 = 700,
    Float8 = 701,
    Numeric = 1700,
};

struct ResultClear
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A value as the server reads a parameter's text; numbers in their shortest exact form.
QByteArray TextOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate).toLatin1();
    default:
        return value.toString().toUtf8();
    }
}

[[noreturn]] void Failed(const QSqlDatabase &db, PGconn *conn, const PGresult *result)
{
    const QString code = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    const char *message = result && *PQresultErrorMessage(result) ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    Connection::Fail(db, QSqlError(QStringLiteral("QPSQL: Unable to create query"), QString::fromUtf8(message).trimmed(),
                                   QSqlError::StatementError, code));
}

bool Answered(const PGresult *result, ExecStatusType expected)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == expected || (expected == PGRES_COMMAND_OK && status == PGRES_TUPLES_OK);
}

PGconn *Open(const QSqlDatabase &db)
{
    PGconn *conn = ServerLink::HandleOf(db);
    if (!conn)
        throw PelloraError(QStringLiteral("数据库没有打开"));
    // A read whose answer is still coming holds the connection (the window handles its events meanwhile): a
    // statement started now would break into it.
    if (PQpipelineStatus(conn) == PQ_PIPELINE_OFF && PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        throw PelloraError(QStringLiteral("正在查询，请等查询结束后再操作。"));
    return conn;
}

// A statement's parameters in the server's text form, alive as long as the object.
struct Parameters
{
    explicit Parameters(const ServerStatement::Numbered &numbered)
    {
        texts.reserve(std::size_t(numbered.parameters.size()));
        for (const auto &parameter : numbered.parameters) {
            if (parameter.second.isNull()) {
                values.push_back(nullptr);
                continue;
            }
            texts.push_back(TextOf(parameter.second));
            values.push_back(texts.back().constData());
        }
    }
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
};

// Puts the statement into the open pipeline without waiting for its answer. Every parameter's type is left to
// the server, which infers it from where the parameter stands, as it does for a statement Qt's driver prepares.
void Queue(const QSqlDatabase &db, PGconn *conn, const QString &sql, const Bindings &bindings)
{
    const ServerStatement::Numbered numbered = ServerStatement::Number(sql, bindings);
    const Parameters parameters(numbered);
    if (!PQsendQueryParams(conn, numbered.text.constData(), int(parameters.values.size()), nullptr,
                           parameters.values.data(), nullptr, nullptr, 0))
        Failed(db, conn, nullptr);
}

// A statement's answer that takes longer than this shows the operator a wait with 取消.
constexpr int AnswerPatienceMs = 1000;
// A server that has not answered a cancel within this time is not waited for: the connection is given up.
constexpr int CancelPatienceMs = 2000;

// Asks the server to stop the statement under way. The request may itself wait on a silent network: it goes out on
// a thread of its own.
void SendCancel(PGconn *conn)
{
    PGcancel *request = PQgetCancel(conn);
    if (!request)
        return;
    std::thread([request] {
        char error[256];
        PQcancel(request, error, int(sizeof error));
        PQfreeCancel(request);
    }).detach();
}

// Waits until libpq holds the next part of the answer to what was sent, or the connection is gone. After a second
// the operator sees a wait with 取消 (when db is given); a cancel asks the server to stop the statement and gives the
// connection up, since a server that does not answer would not answer the cancel either. The action then fails and
// its transaction is undone; the next action connects again.
void Await(const QSqlDatabase *db, PGconn *conn)
{
    const auto answered = [conn] { return !PQconsumeInput(conn) || !PQisBusy(conn); };
    QElapsedTimer clock;
    clock.start();
    while (!answered()) {
        const qint64 left = AnswerPatienceMs - clock.elapsed();
        if (left <= 0 && db) {
            if (Connection::WaitForAnswer(answered))
                return;
            SendCancel(conn);
            ::shutdown(PQsocket(conn), SHUT_RDWR);
            Connection::Abandoned(*db);
        }
        pollfd socket{PQsocket(conn), POLLIN, 0};
        poll(&socket, 1, left > 0 ? int(left) : 100);
    }
}

// Every result of what was sent, waited for as above: the last one, or the first failure.
Result Collect(const QSqlDatabase &db, PGconn *conn)
{
    Result kept;
    for (;;) {
        Await(&db, conn);
        PGresult *answer = PQgetResult(conn);
        if (!answer)
            return kept;
        if (!kept || Answered(kept.get(), PGRES_COMMAND_OK))
            kept.reset(answer);
        else
            PQclear(answer);
    }
}

// Ends the open pipeline: every statement in it is answered in this one round trip. Keeps the last answer and the
// first failure (the statements after a failure are skipped by the server). Waits as Await() does, with the
// operator's 取消 when db is given.
void Drain(const QSqlDatabase *db, PGconn *conn, Result &last, Result &failure)
{
    if (PQpipelineSync(conn)) {
        for (int ends = 0; ends < 2;) {
            Await(db, conn);
            PGresult *answer = PQgetResult(conn);
            if (!answer) {
                // The end of one statement's answer; two in a row: nothing more comes (a connection gone).
                ++ends;
                if (PQstatus(conn) == CONNECTION_BAD)
                    break;
                continue;
            }
            ends = 0;
            Result result(answer);
            const ExecStatusType status = PQresultStatus(answer);
            if (status == PGRES_PIPELINE_SYNC)
                break;
            if (status == PGRES_PIPELINE_ABORTED)
                continue;
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !failure)
                failure = std::move(result);
            else
                last = std::move(result);
        }
    }
    PQexitPipelineMode(conn);
}

Result Run(const QSqlDatabase &db, const QString &sql, const Bindings &bindings, ExecStatusType expected)
{
    PGconn *conn = Open(db);
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF) {
        // The statements sent ahead are answered together with this one.
        Queue(db, conn, sql, bindings);
        Result last, failure;
        Drain(&db, conn, last, failure);
        if (failure || !last || !Answered(last.get(), expected))
            Failed(db, conn, failure ? failure.get() : last.get());
        return last;
    }
    const ServerStatement::Numbered numbered = ServerStatement::Number(sql, bindings);
    const Parameters parameters(numbered);
    if (!PQsendQueryParams(conn, numbered.text.constData(), int(parameters.values.size()), nullptr,
                           parameters.values.data(), nullptr, nullptr, 0))
        Failed(db, conn, nullptr);
    Result result = Collect(db, conn);
    if (!result || !Answered(result.get(), expected))
        Failed(db, conn, result.get());
    return result;
}

// A store for the rows of the answer, with the type of every column.
ResultStore EmptyStore(const PGresult *r, std::vector<unsigned> &types)
{
    const int columns = PQnfields(r);
    QStringList fields;
    types.clear();
    for (int c = 0; c < columns; ++c) {
        fields << QString::fromUtf8(PQfname(r, c));
        types.push_back(PQftype(r, c));
    }
    return ResultStore(fields);
}

// Row i of the answer into the store, each column as Qt's driver reads it.
void CopyRow(const PGresult *r, int i, const std::vector<unsigned> &types, ResultStore &store)
{
    const int row = store.nextRow();
    for (int c = 0; c < int(types.size()); ++c) {
        StoredColumn &column = store.column(c);
        if (PQgetisnull(r, i, c)) {
            column.addNull(row);
            continue;
        }
        const char *value = PQgetvalue(r, i, c);
        const int length = PQgetlength(r, i, c);
        switch (types[std::size_t(c)]) {
        case Int2:
        case Int4:
        case Int8:
        case ObjectId:
            column.addInteger(row, QByteArray::fromRawData(value, length).toLongLong());
            break;
        case Float4:
        case Float8:
        case Numeric:
            column.addReal(row, QByteArray::fromRawData(value, length).toDouble());
            break;
        case Bool:
            column.addText(row, value[0] == 't' ? "true" : "false", value[0] == 't' ? 4 : 5);
            break;
        default:
            column.addText(row, value, length);
            break;
        }
    }
    store.endRow();
}

} // namespace

ServerStatement::Numbered ServerStatement::Number(const QString &sql, const Bindings &bindings)
{
    Numbered numbered;
    QString text;
    text.reserve(sql.size() + 16);
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A doubled quote inside quotes is the quote itself and closes nothing.
            if (c == quote)
                quote = QChar();
            text += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            text += c;
            continue;
        }
        const bool cast = (i > 0 && sql[i - 1] == QLatin1Char(':'))
                          || (i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':'));
        if (c != QLatin1Char(':') || cast || i + 1 >= sql.size() || !IsNameStart(sql[i + 1])) {
            text += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && IsNamePart(sql[end]))
            ++end;
        const QString name = sql.mid(i + 1, end - i - 1);
        qsizetype number = -1;
        for (qsizetype p = 0; p < numbered.parameters.size(); ++p) {
            if (numbered.parameters[p].first == name) {
                number = p;
                break;
            }
        }
        if (number < 0) {
            QVariant value;
            for (const auto &[bound, boundValue] : bindings) {
                if (bound == name)
                    value = boundValue;
            }
            numbered.parameters.append({name, value});
            number = numbered.parameters.size() - 1;
        }
        text += QLatin1Char('$') + QString::number(number + 1);
        i = end - 1;
    }
    numbered.text = text.toUtf8();
    return numbered;
}

ResultStore ServerStatement::Read(const QSqlDatabase &db, const QString &sql, const Bindings &bindings)
{
    const Result result = Run(db, sql, bindings, PGRES_TUPLES_OK);
    std::vector<unsigned> types;
    ResultStore store = EmptyStore(result.get(), types);
    const int rows = PQntuples(result.get());
    for (int i = 0; i < rows; ++i)
        CopyRow(result.get(), i, types, store);
    store.squeeze();
    return store;
}

int ServerStatement::Execute(const QSqlDatabase &db, const QString &sql, const Bindings &bindings)
{
    const Result result = Run(db, sql, bindings, PGRES_COMMAND_OK);
    return QByteArray(PQcmdTuples(result.get())).toInt();
}

QStringList ServerStatement::LastRow(const QSqlDatabase &db, const QString &statements)
{
    PGconn *conn = Open(db);
    if (!PQsendQuery(conn, statements.toUtf8().constData()))
        Failed(db, conn, nullptr);
    const Result result = Collect(db, conn);
    if (!result || !Answered(result.get(), PGRES_TUPLES_OK))
        Failed(db, conn, result.get());
    QStringList row;
    for (int c = 0; PQntuples(result.get()) > 0 && c < PQnfields(result.get()); ++c)
        row << QString::fromUtf8(PQgetvalue(result.get(), 0, c));
    return row;
}

void ServerStatement::Send(const QSqlDatabase &db, const QString &sql, const Bindings &bindings)
{
    PGconn *conn = Open(db);
    if (PQpipelineStatus(conn) == PQ_PIPELINE_OFF && !PQenterPipelineMode(conn))
        Failed(db, conn, nullptr);
    Queue(db, conn, sql, bindings);
}

void ServerStatement::Commit(const QSqlDatabase &db)
{
    const Result result = Run(db, QStringLiteral("COMMIT"), {}, PGRES_COMMAND_OK);
    // A transaction a failed statement had doomed ends undone.
    if (qstrcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0)
        Connection::Fail(db, QSqlError(QStringLiteral("QPSQL: Could not commit transaction"), QString(),
                                       QSqlError::TransactionError));
}

void ServerStatement::Discard(const QSqlDatabase &db)
{
    PGconn *conn = ServerLink::HandleOf(db);
    if (!conn || PQpipelineStatus(conn) == PQ_PIPELINE_OFF)
        return;
    Result last, failure;
    Drain(nullptr, conn, last, failure);
}

void ServerRead::ResultClear::operator()(PGresult *result) const
{
    PQclear(result);
}

ServerRead::ServerRead(const QSqlDatabase &db, const QString &sql, const Bindings &bindings)
    : m_db(db), m_conn(Open(db))
{
    const ServerStatement::Numbered numbered = ServerStatement::Number(sql, bindings);
    const Parameters parameters(numbered);
    if (!PQsendQueryParams(m_conn, numbered.text.constData(), int(parameters.values.size()), nullptr,
                           parameters.values.data(), nullptr, nullptr, 0))
        Failed(db, m_conn, nullptr);
}

ServerRead::~ServerRead()
{
    if (m_answered || PQstatus(m_conn) == CONNECTION_BAD)
        return;
    if (!m_cancelled)
        cancel();
    drain();
}

void ServerRead::cancel()
{
    m_cancelled = true;
    if (m_answered)
        return;
    // The server stops the statement and answers it with an error, which the read then takes in as it would rows.
    m_sinceCancel.start();
    SendCancel(m_conn);
}

bool ServerRead::cancelUnanswered() const
{
    return m_cancelled && m_sinceCancel.isValid() && m_sinceCancel.elapsed() > CancelPatienceMs;
}

void ServerRead::drain()
{
    // A server that does not answer the cancel is not waited for.
    while (PQconsumeInput(m_conn) && PQisBusy(m_conn)) {
        if (cancelUnanswered()) {
            ::shutdown(PQsocket(m_conn), SHUT_RDWR);
            break;
        }
        pollfd socket{PQsocket(m_conn), POLLIN, 0};
        poll(&socket, 1, 100);
    }
    while (PGresult *answer = PQgetResult(m_conn))
        PQclear(answer);
    m_answered = true;
}

bool ServerRead::receive(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (cancelUnanswered()) {
            // The operator cancelled and the server answers nothing: the connection is given up.
            ::shutdown(PQsocket(m_conn), SHUT_RDWR);
            m_answered = true;
            Connection::Abandoned(m_db);
        }
        if (!PQconsumeInput(m_conn))
            Failed(m_db, m_conn, nullptr);
        while (!PQisBusy(m_conn)) {
            PGresult *answer = PQgetResult(m_conn);
            if (!answer) {
                m_answered = true;
                return true;
            }
            if (m_result)
                PQclear(answer);
            else
                m_result.reset(answer);
        }
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd socket{PQsocket(m_conn), POLLIN, 0};
        poll(&socket, 1, int(left));
    }
}

bool ServerRead::advance(int ms)
{
    QElapsedTimer clock;
    clock.start();
    if (!m_answered) {
        if (!receive(ms))
            return false;
        if (!m_cancelled && (!m_result || !Answered(m_result.get(), PGRES_TUPLES_OK)))
            Failed(m_db, m_conn, m_result.get());
        if (!m_cancelled)
            m_store = EmptyStore(m_result.get(), m_types);
    }
    if (m_cancelled) {
        m_result.reset();
        m_store = ResultStore();
        return true;
    }
    if (m_result) {
        const int rows = PQntuples(m_result.get());
        while (m_row < rows) {
            CopyRow(m_result.get(), m_row, m_types, m_store);
            if ((++m_row & 1023) == 0 && clock.elapsed() >= ms)
                return false;
        }
        // A large answer takes a while to free: a pooled thread does it while the window goes on.
        QThreadPool::globalInstance()->start([answer = m_result.release()] { PQclear(answer); });
    }
    // Giving back what the growing left unused copies each column once: one column at a time, between the events.
    while (m_squeezed < m_store.columnCount()) {
        m_store.column(m_squeezed++).squeeze();
        if (clock.elapsed() >= ms)
            return false;
    }
    return true;
}
