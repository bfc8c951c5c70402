#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// What a copy to the server moved and checked: the rows of every table, and the stock ledger's totals.
struct ServerCopyReport
{
    QList<QPair<QString, qint64>> rows;
    double ledgerQuantity = 0;
    double ledgerValue = 0;
};

// Moves a Pellora database file onto an empty server database: creates the tables, copies every row of every
// table, sets the counters past every copied value, and compares the row counts and the stock ledger's totals with
// the file, all in one transaction: on any error or difference the server database stays empty. Raises
// PelloraError. The file is only read.
ServerCopyReport CopyToServer(const QString &sqliteFile, QSqlDatabase server);
