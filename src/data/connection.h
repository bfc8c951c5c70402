#pragma once

#include "common/error.h"

#include <QSqlDatabase>
#include <QString>

struct ServerChoice;

// Opening a server database failed because the server wants a password that neither PostgreSQL's password file
// nor its service file gave, or the one given was wrong.
class PasswordRequired : public PelloraError
{
public:
    using PelloraError::PelloraError;
};

// The server database opened, but the program must not work on it; the message says why, in the operator's words.
class ServerRefused : public PelloraError
{
public:
    using PelloraError::PelloraError;
};

// The one database connection of the program: on the database file in the program's folder, or on the server
// database that several workstations share.
class Connection
{
public:
    explicit Connection(const QString &name);
    ~Connection();

    QString name() const { return m_name; }
    // Opens the given database file; raises PelloraError when the file is missing or is no database.
    void open(const QString &file);
    // Opens the server database and this workstation's own working and staging tables; raises PasswordRequired
    // when the server wants a password it did not get, ServerRefused when the database holds no tables of the
    // program or the workstation's own tables are not its own, PelloraError for every other failure.
    void openServer(const ServerChoice &server, const QString &password);
    // On a server: raises ServerRefused unless the working and staging tables that the statements name are this
    // workstation's temporary ones.
    void requireOwnTables();
    void close();
    bool isOpen() const;
    bool isServer() const { return m_server; }
    QString file() const { return m_file; }
    QSqlDatabase database() const;

    // Transactions nest: only the outermost one commits or rolls back. On the database file a transaction takes the
    // file's write lock at once, so that two connections never both read and then both wait to write.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // The steps that several workstations must take one after another: saving or deleting a note (its number and
    // the stock effect of its earlier version), and keeping the master data of a confirmed line.
    enum class Turn { Notes = 1, MasterData = 2 };
    // Inside a transaction, waits until no other workstation holds the turn, and holds it until the transaction
    // ends. On the database file every write transaction already runs alone.
    void waitForTurn(Turn turn);

private:
    void useDriver(const QString &driver);

    QString m_name;
    QString m_file;
    bool m_server = false;
    int m_depth = 0;
    bool m_failed = false;
};
