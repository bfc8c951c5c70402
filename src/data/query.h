#pragma once

#include "data/bindings.h"
#include "data/storedcell.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>
#include <QVariant>

#include <memory>

class ResultRows;

// A named query of the data module, run the one way every screen runs statements: close, clear, add the
// statement in pieces, bind each named parameter by name with a typed value, then open or execute.
// An opened query holds all its rows in compact form (bytes per row, not Qt values), so the exact record count
// is known and the rows can be walked, located and shown in grids; it is the model of the grids that show it.
// A long statement runs off the user-interface thread; when the operator cancels it, the query keeps the rows it
// had before and open() raises ActionCancelled.
class Query : public QAbstractTableModel
{
    Q_OBJECT

public:
    Query(const QString &name, const QString &connectionName, QObject *parent = nullptr);

    QString name() const { return objectName(); }

    void close();
    void clear();
    void add(const QString &piece);
    QString sql() const { return m_sql; }
    const Bindings &bindings() const { return m_bindings; }

    void bindText(const QString &name, const QString &value);
    void bindNumber(const QString &name, double value);
    void bindInteger(const QString &name, qint64 value);
    void bindDate(const QString &name, const QDate &value);
    // A date field's text stored as typed: empty text stores no date, a readable date its yyyy-MM-dd form.
    void bindDateText(const QString &name, const QString &text);

    // Runs a statement that returns rows and keeps them; the first row is current.
    void open();
    // Runs an insert, update or delete; returns the number of rows it changed.
    int execute();
    // Runs an insert, update or delete whose count nobody reads. Inside a transaction on a server it goes out
    // without waiting for its answer, which comes back with the next statement that waits or the commit, in that
    // one round trip; a failure then fails that statement, and with it the transaction.
    void send();

    bool isActive() const { return m_active; }
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    // An open query with at least one row: what grid commands require before they act.
    bool hasRows() const { return m_active && recordCount() > 0; }

    // Walking the rows from the first to the end.
    void first();
    void next();
    void last();
    bool eof() const { return m_eof; }
    int row() const { return m_row; }
    void setRow(int row);
    // Moves to the first row whose field holds value; false, and the cursor unchanged, when there is none.
    // Takes constant or logarithmic time (whole rows of a table are found through the table's index).
    bool locate(const QString &field, const QVariant &value);

    // The current row's columns; a null reads as "" or 0; numbers read as text in the general format.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    double number(const QString &field) const;
    qint64 integer(const QString &field) const;
    QStringList fieldNames() const;
    // Hands the named fields of count rows from first on to onRow, row by row, as they are stored: for work over
    // many rows, which neither moves the current row nor makes a Qt value per cell.
    void readRows(int first, int count, const QStringList &fields, const StoredRowReader &onRow) const;
    int fieldIndex(const QString &field) const;

    // The model of the grids.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString displayText(const QVariant &value);

signals:
    void currentRowChanged(int row);

private:
    // The column of a field; raises PelloraError when the result has none of that name.
    int existingField(const QString &field) const;
    QVariant cell(const QString &field) const;
    std::shared_ptr<const ResultRows> readRows(std::shared_ptr<const ResultRows> previous, int previousRow);
    void show(std::shared_ptr<const ResultRows> rows, int row);

    QString m_connectionName;
    QString m_sql;
    Bindings m_bindings;
    std::shared_ptr<const ResultRows> m_rows;
    bool m_active = false;
    int m_row = -1;
    bool m_eof = true;
    // The rows close() just took away, kept until the event loop next runs: an open() that follows at once and
    // is cancelled puts them back, so the operator keeps seeing the last result.
    std::shared_ptr<const ResultRows> m_closedRows;
    int m_closedRow = -1;
    quint64 m_closings = 0;
};
