#include "widgets/dbgrid.h"

#include "data/query.h"
#include "widgets/gridcolumns.h"

#include <QHeaderView>

int SelectedLineId = 0;

DbGrid::DbGrid(QWidget *parent) : QTableView(parent), m_columns(new GridColumns(this))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setModel(m_columns);
}

void DbGrid::setColumns(const QList<QPair<QString, QString>> &columns)
{
    m_columns->setColumns(columns);
}

QStringList DbGrid::visibleFields() const
{
    return m_columns->fields();
}

void DbGrid::setQuery(Query *query)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    m_columns->setQuery(query);
    connect(query, &Query::currentRowChanged, this, &DbGrid::followQuery);
    // A reset puts every column back to the default width: the widths are carried over it, and sized to the
    // contents only on the first rows of a column layout, so that reloading never recomputes them.
    connect(query, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (!m_widths.isEmpty() && m_widthFields == visibleFields()) {
            for (int c = 0; c < m_widths.size(); ++c)
                m_widths[c] = columnWidth(c);
        }
    });
    connect(query, &QAbstractItemModel::modelReset, this, [this] {
        const QStringList fields = visibleFields();
        if (!m_widths.isEmpty() && fields == m_widthFields) {
            for (int c = 0; c < m_widths.size(); ++c)
                setColumnWidth(c, m_widths[c]);
        } else if (!fields.isEmpty() && m_columns->rowCount() > 0) {
            resizeColumnsToContents();
            m_widthFields = fields;
            m_widths.clear();
            for (int c = 0; c < fields.size(); ++c)
                m_widths.append(columnWidth(c));
        }
        followQuery(m_query->row());
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_syncing && m_query && current.isValid())
                    m_query->setRow(current.row());
            });
    followQuery(query->row());
}

void DbGrid::followQuery(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (row >= 0 && row < m_columns->rowCount()) {
        const QModelIndex index = m_columns->index(row, qMax(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}
