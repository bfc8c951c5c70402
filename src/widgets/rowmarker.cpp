/*
 * A grid delegate that lets the standard style fill the option first. For rows the predicate
 * marks, it then overrides the background, the text colour and the selection colours.
 */
#include "widgets/rowmarker.h"

#include <utility>

RowMarker::RowMarker(std::function<bool(const QModelIndex &)> marked, QObject *parent)
    : GridCells(parent), m_marked(std::move(marked))
{
}

void RowMarker::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_marked(index))
        return;
    option->backgroundBrush = QColor(255, 215, 215);
    option->palette.setColor(QPalette::Text, QColor(190, 0, 0));
    option->palette.setColor(QPalette::HighlightedText, QColor(255, 225, 225));
    option->palette.setColor(QPalette::Highlight, QColor(170, 20, 20));
}
