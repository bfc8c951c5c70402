#pragma once

#include <QString>

struct sqlite3;

// A connection of its own to the database file, lent to one background read and given back after it. The last
// one given back is kept idle for the next read, so that a short read pays neither the opening of a connection
// nor a cold schema and page cache. An idle connection runs no statement and so holds no lock: it sees every
// commit of the program's connection, rolls back a journal a crash left behind as a fresh one would, and never
// stands in the way of a writer.
class ReadingConnection
{
public:
    // The idle connection when it is on this file, else a new one; handle() is null when the file cannot be opened.
    explicit ReadingConnection(const QString &file);
    // Gives the connection back to be kept idle, unless the idle one was closed while it was lent.
    ~ReadingConnection();
    ReadingConnection(const ReadingConnection &) = delete;
    ReadingConnection &operator=(const ReadingConnection &) = delete;

    sqlite3 *handle() const { return m_db; }
    // Why the file could not be opened, in the user's words.
    QString error() const { return m_error; }

    // Closes the idle connection. The program's connection does so whenever it closes: before the database file
    // is copied or replaced by a restore, and at shutdown.
    static void closeIdle();

private:
    QString m_file;
    sqlite3 *m_db = nullptr;
    quint64 m_generation = 0;
    QString m_error;
};
