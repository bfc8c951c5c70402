#include "common/namepairs.h"

#include <algorithm>

QStringList CharacterPairs(const QString &name)
{
    // By code point, as both databases count characters; only ASCII letters fold, as SQLite's NOCASE and citext
    // under the "C" collation fold.
    QList<uint> points = name.toUcs4();
    for (uint &c : points) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    }
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        pairs << QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i), 2);
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}
