#pragma once

#include "data/bindings.h"
#include "data/resultstore.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// Reads the rows of a statement through the Qt driver into a result store: the way for every engine that has
// no faster one.
class QtSqlReader
{
public:
    // Runs the statement with its parameters bound by name; raises PelloraError with the engine's text on failure.
    static QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const Bindings &bindings);
    // Runs the statement as exec() does and keeps every row.
    static ResultStore read(const QSqlDatabase &db, const QString &sql, const Bindings &bindings);
};
