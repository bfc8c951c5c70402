#pragma once

// Counts what a connection sends to its database while the counter lives, seen by the database library itself
// rather than by the program's own statement helpers: on a database file every statement SQLite starts (its
// statement trace, transaction statements included), on a server every round trip libpq makes (its protocol
// trace).

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

class StatementCount
{
public:
    explicit StatementCount(const QSqlDatabase &db)
    {
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            m_sqlite = *static_cast<sqlite3 *const *>(handle.data());
            sqlite3_trace_v2(m_sqlite, SQLITE_TRACE_STMT, OnStatement, this);
        } else if (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0) {
            m_server = *static_cast<PGconn *const *>(handle.data());
            m_trace = open_memstream(&m_traceText, &m_traceSize);
            PQtrace(m_server, m_trace);
            PQsetTraceFlags(m_server, PQTRACE_SUPPRESS_TIMESTAMPS);
        } else {
            qFatal("StatementCount: unknown database handle %s", handle.typeName());
        }
    }

    ~StatementCount()
    {
        if (m_sqlite)
            sqlite3_trace_v2(m_sqlite, 0, nullptr, nullptr);
        if (m_server) {
            PQuntrace(m_server);
            std::fclose(m_trace);
            std::free(m_traceText);
        }
    }

    StatementCount(const StatementCount &) = delete;
    StatementCount &operator=(const StatementCount &) = delete;

    // What was sent since the last reset, one entry a statement, in order.
    QStringList statements()
    {
        if (m_sqlite)
            return m_statements;
        std::fflush(m_trace);
        QStringList sent;
        // Lines "F<TAB>length<TAB>message<TAB>..." are what the client sent. A round trip is a query message of
        // its own, or the parse, bind and execute messages of statements with parameters (one, or several sent
        // ahead in a pipeline), ended by a sync.
        QStringList parsed;
        for (const QString &line : QString::fromUtf8(m_traceText, qsizetype(m_traceSize)).split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() < 3 || fields[0] != QLatin1String("F"))
                continue;
            if (fields[2] == QLatin1String("Query") || fields[2] == QLatin1String("Parse"))
                parsed << fields.mid(3).join(QLatin1Char('\t'));
            if (fields[2] == QLatin1String("Query") || fields[2] == QLatin1String("Sync"))
                sent << std::exchange(parsed, {}).join(QStringLiteral(" + "));
        }
        return sent.mid(m_serverSkipped);
    }

    int count() { return int(statements().size()); }

    void reset()
    {
        m_statements.clear();
        if (m_server)
            m_serverSkipped += int(statements().size());
    }

private:
    static int OnStatement(unsigned, void *context, void *, void *text)
    {
        // Statements inside a trigger are reported with a leading comment: they are no statement of their own.
        const char *sql = static_cast<const char *>(text);
        if (qstrncmp(sql, "--", 2) != 0)
            static_cast<StatementCount *>(context)->m_statements << QString::fromUtf8(sql);
        return 0;
    }

    sqlite3 *m_sqlite = nullptr;
    QStringList m_statements;
    PGconn *m_server = nullptr;
    FILE *m_trace = nullptr;
    char *m_traceText = nullptr;
    size_t m_traceSize = 0;
    int m_serverSkipped = 0;
};
