#pragma once

#include <QStringList>

// The pairs of neighbouring characters of a name, each once, Latin letters in lower case as the databases compare
// names ("维生素C片": 维生, 生素, 素c, c片). A name holds a text of two characters or more only if it holds every pair
// of the text, so a table of the names' pairs narrows a search for a part of a name to the few names worth comparing
// whole. A name of fewer than two characters has none.
QStringList CharacterPairs(const QString &name);
