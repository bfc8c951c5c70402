#pragma once

// What a grid shows, for the tests of the pages with grids.

#include "widgets/dbgrid.h"

#include <QAbstractItemModel>
#include <QStringList>

// Every row a grid shows, the given columns joined by "|".
inline QStringList GridRows(const DbGrid *grid, const QList<int> &columns)
{
    QStringList rows;
    const QAbstractItemModel *model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList values;
        for (int column : columns)
            values << model->index(row, column).data().toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}
