#pragma once

#include "data/bindings.h"
#include "data/resultstore.h"

#include <QByteArray>
#include <QSqlDatabase>

// Runs one statement on a PostgreSQL server in a single round trip: the statement and its parameters go out in
// one message (libpq's PQexecParams), where Qt's driver prepares, runs and releases a statement in three. The
// parameters travel apart from the text, so no value can change the statement.
class ServerStatement
{
public:
    // The statement with its named parameters (":name") turned into numbered ones ($1, $2 ...) in the order they
    // first appear, each with its bound value (null when unbound); a name used twice is one parameter. Text in
    // quotes and casts ("::") are left alone.
    struct Numbered
    {
        QByteArray text;
        Bindings parameters;
    };
    static Numbered Number(const QString &sql, const Bindings &bindings);

    // Runs the statement and keeps every row, each column stored as Qt's driver reads it (whole numbers, real
    // numbers, and text: dates in ISO form). Raises through Connection::Fail as any failed statement does.
    static ResultStore Read(const QSqlDatabase &db, const QString &sql, const Bindings &bindings);
    // Runs an insert, update or delete; returns the number of rows it changed.
    static int Execute(const QSqlDatabase &db, const QString &sql, const Bindings &bindings);
    // Runs statements without parameters, separated by semicolons, in one round trip; the first value of the
    // last one's first row.
    static QString LastValue(const QSqlDatabase &db, const QString &statements);
};
