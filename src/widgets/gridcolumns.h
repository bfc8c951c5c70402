#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <QPair>

class Query;

// Picks a grid's columns out of its query, in the grid's order and under the grid's titles.
class GridColumns : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit GridColumns(QObject *parent = nullptr);

    void setColumns(const QList<QPair<QString, QString>> &columns);
    void setQuery(Query *query);
    QStringList fields() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int sourceColumn(int column) const;
    void findSourceColumns();

    Query *m_query = nullptr;
    QList<QPair<QString, QString>> m_columns;
    // The query's column under each of the grid's (-1: the query has no such field), found once for each result
    // instead of by name for every cell drawn.
    QList<int> m_sourceColumns;
};
