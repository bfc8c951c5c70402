#pragma once

#include "widgets/gridcells.h"

#include <functional>

// Paints the rows a grid must draw the eye to (negative stock, expired batches) in red on a light red ground.
class RowMarker : public GridCells
{
    Q_OBJECT

public:
    // marked tells from any cell of a row whether the row is marked.
    RowMarker(std::function<bool(const QModelIndex &)> marked, QObject *parent);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<bool(const QModelIndex &)> m_marked;
};
