#include "widgets/dbgrid.h"

#include "data/query.h"
#include "widgets/gridcells.h"
#include "widgets/gridcolumns.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QScrollBar>

namespace {

// A grid's header that measures a title once: the row numbers' header measures its first and last hundred
// sections each time the rows change, and a title's size depends only on its text in the header's font and style.
class GridHeader : public QHeaderView
{
public:
    GridHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
    {
        // As the view's own headers.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QString text = model()->headerData(logicalIndex, orientation()).toString();
        auto size = m_sizes.constFind(text);
        if (size == m_sizes.cend())
            size = m_sizes.insert(text, QHeaderView::sectionSizeFromContents(logicalIndex));
        return *size;
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_sizes.clear();
        QHeaderView::changeEvent(event);
    }

private:
    mutable QHash<QString, QSize> m_sizes;
};

} // namespace

DbGrid::DbGrid(QWidget *parent) : QTableView(parent), m_columns(new GridColumns(this))
{
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setTabKeyNavigation(false);
    setModel(m_columns);
    setItemDelegate(new GridCells(this));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (m_sizing || column >= m_widths.size())
            return;
        m_widths[column] = width;
        m_sizedByHand[column] = true;
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DbGrid::widenToRowsInView);
}

void DbGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // A taller grid shows more rows. A new result resizes the grid as its columns come, and is measured after.
    if (!m_sizing)
        widenToRowsInView();
}

void DbGrid::widenToRowsInView()
{
    const int columns = m_columns->columnCount();
    if (m_widths.size() != columns)
        return;
    // Only the rows in view are measured, so that a grid of a million rows sizes as fast as one of ten.
    const int rows = m_columns->rowCount();
    int first = -1, last = -1;
    if (rows > 0) {
        first = qMax(0, rowAt(0));
        last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = qMin(rows - 1, first + viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()));
    }
    const int gridLine = showGrid() ? 1 : 0;
    const QFontMetrics metrics(font());
    // The grid's own cells measure a text with the layout they then draw it from.
    const auto *cells = qobject_cast<const GridCells *>(itemDelegate());
    m_sizing = true;
    for (int c = 0; c < columns; ++c) {
        if (m_sizedByHand[c] || isColumnHidden(c))
            continue;
        int needed = horizontalHeader()->sectionSizeHint(c);
        // The cells differ only in their text: the widest text is found by its width alone, and only its cell is
        // laid out as the grid draws it, which costs many times more.
        int widest = -1, widestText = -1;
        for (int r = first; r >= 0 && r <= last; ++r) {
            const QString shown = m_columns->index(r, c).data().toString();
            const int text = cells ? cells->textWidth(shown, font()) : metrics.horizontalAdvance(shown);
            if (text > widestText) {
                widest = r;
                widestText = text;
            }
        }
        if (widest >= 0)
            needed = qMax(needed, sizeHintForIndex(m_columns->index(widest, c)).width() + gridLine);
        if (needed > m_widths[c]) {
            m_widths[c] = needed;
            setColumnWidth(c, needed);
        }
    }
    m_sizing = false;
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
    // A reset puts every column back to the default width: the widths are carried over it, and widened to the
    // new rows in view. Another column layout starts from its titles.
    connect(query, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_sizing = true; });
    connect(query, &QAbstractItemModel::modelReset, this, &DbGrid::takeResult);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_syncing && m_query && current.isValid())
                    m_query->setRow(current.row());
            });
    // A query opened before it came here (a lookup's) is a result too.
    takeResult();
}

void DbGrid::takeResult()
{
    const QStringList fields = visibleFields();
    // A closed query shows no columns; the widths wait for its next result.
    if (!fields.isEmpty() && (fields != m_widthFields || m_widths.size() != m_columns->columnCount())) {
        m_widthFields = fields;
        m_widths = QList<int>(m_columns->columnCount(), 0);
        m_sizedByHand = QList<bool>(m_widths.size(), false);
    }
    m_sizing = true;
    for (int c = 0; c < m_widths.size(); ++c) {
        if (m_widths[c] > 0)
            setColumnWidth(c, m_widths[c]);
    }
    m_sizing = false;
    widenToRowsInView();
    followQuery(m_query->row());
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
