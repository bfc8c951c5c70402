/*
 * Maps a grid's columns onto its query's columns. setColumns supplies field name and title pairs,
 * setQuery the source, and findSourceColumns turns each name into the query's column index once
 * per reset. An empty column list shows every query column in the query's own order. Every change
 * of columns or query, and every reset of the query, is wrapped in a model reset, so views never
 * see the lookup out of step with the source.
 */
#include "widgets/gridcolumns.h"

#include "data/query.h"

GridColumns::GridColumns(QObject *parent) : QAbstractProxyModel(parent) {}

void GridColumns::setColumns(const QList<QPair<QString, QString>> &columns)
{
    beginResetModel();
    m_columns = columns;
    findSourceColumns();
    endResetModel();
}

void GridColumns::setQuery(Query *query)
{
    beginResetModel();
    // Drops the lambdas connected to the previous query, so its resets no longer reset this model.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    setSourceModel(query);
    // The query only ever changes as a whole (open, close), so a reset follows it.
    connect(query, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(query, &QAbstractItemModel::modelReset, this, [this] {
        findSourceColumns();
        endResetModel();
    });
    findSourceColumns();
    endResetModel();
}

QStringList GridColumns::fields() const
{
    QStringList names;
    // With no columns given, the names are the query's own; with columns, they are the columns'
    // field names, even those the query lacks.
    if (m_columns.isEmpty() && m_query)
        return m_query->fieldNames();
    for (const auto &c : m_columns)
        names << c.first;
    return names;
}

void GridColumns::findSourceColumns()
{
    m_sourceColumns.clear();
    if (!m_query)
        return;
    if (m_columns.isEmpty()) {
        for (int c = 0; c < m_query->fieldNames().size(); ++c)
            m_sourceColumns.append(c);
        return;
    }
    for (const auto &c : m_columns)
        m_sourceColumns.append(m_query->fieldIndex(c.first));
}

int GridColumns::sourceColumn(int column) const
{
    return column >= 0 && column < m_sourceColumns.size() ? m_sourceColumns[column] : -1;
}

QModelIndex GridColumns::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridColumns::parent(const QModelIndex &) const
{
    return {};
}

int GridColumns::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query ? 0 : m_query->rowCount();
}

int GridColumns::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query)
        return 0;
    return m_columns.isEmpty() ? m_query->columnCount() : m_columns.size();
}

QModelIndex GridColumns::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !m_query)
        return {};
    const int column = sourceColumn(proxyIndex.column());
    return column < 0 ? QModelIndex() : m_query->index(proxyIndex.row(), column);
}

QModelIndex GridColumns::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // A linear search; when one source column sits under several grid columns, the first of them
    // wins.
    for (int c = 0; c < columnCount(); ++c) {
        if (sourceColumn(c) == sourceIndex.column())
            return index(sourceIndex.row(), c);
    }
    return {};
}

QVariant GridColumns::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        // Every horizontal header is centred; other roles and the vertical header fall to the base
        // class.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        if (role == Qt::DisplayRole) {
            if (!m_columns.isEmpty())
                return section < m_columns.size() ? QVariant(m_columns[section].second) : QVariant();
            return m_query ? m_query->headerData(section, orientation, role) : QVariant();
        }
    }
    return QAbstractProxyModel::headerData(section, orientation, role);
}
