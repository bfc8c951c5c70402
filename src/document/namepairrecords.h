#pragma once

#include <QString>

#include <functional>

class Query;

// The character pairs of customers' and products' names (x_khszb, x_spszb, see CharacterPairs), which the lookups
// find a part of a name through. The record classes write them beside the name's row, in the same transaction.

// A table of names and its table of pairs.
struct NamePairTable
{
    QString table, pairs;
};
extern const NamePairTable CustomerNames, ProductNames;

// Adds the pairs of name to the row of names.table that rows selects ("where ...", its values bound by bind).
// Sends nothing for a name without pairs.
void AddNamePairs(Query &q, const NamePairTable &names, const QString &name, const QString &rows,
                  const std::function<void(Query &)> &bind);
// Takes away the pairs of the rows of names.table that rows selects, before the rows go.
void RemoveNamePairs(Query &q, const NamePairTable &names, const QString &rows, const std::function<void(Query &)> &bind);
