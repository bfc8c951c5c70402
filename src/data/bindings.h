#pragma once

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// The named parameters of a statement, in the order they were bound: name (without the colon) and value.
using Bindings = QVector<QPair<QString, QVariant>>;
