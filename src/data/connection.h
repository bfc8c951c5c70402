#pragma once

#include <QSqlDatabase>
#include <QString>

// The one database connection of the program, opened on the database file in the program's folder.
class Connection
{
public:
    explicit Connection(const QString &name);
    ~Connection();

    QString name() const { return m_name; }
    // Opens the given database file; raises PelloraError when the file is missing or is no database.
    void open(const QString &file);
    void close();
    bool isOpen() const;
    QString file() const { return m_file; }
    QSqlDatabase database() const;

    // Transactions nest: only the outermost one commits or rolls back.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

private:
    QString m_name;
    QString m_file;
    int m_depth = 0;
    bool m_failed = false;
};
