#pragma once

#include <QByteArrayView>

#include <functional>
#include <span>

// One cell of a result as it is stored, for work that walks many rows (an export): no Qt value is made for it, and
// a text is a view of its UTF-8 bytes, valid only until the walk moves to the next row.
struct StoredCell
{
    enum class Kind : quint8 { Null, Integer, Real, Text };

    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text;
};

// Given a row's number and its cells, in the order their columns were asked for.
using StoredRowReader = std::function<void(int row, std::span<const StoredCell> cells)>;
