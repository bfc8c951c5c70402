#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The streams of a compound document (the container of ".xls" workbooks) held in memory. Every sector chain,
// index and size is checked against the file before it is followed, so a damaged or crafted file is refused with
// a message instead of being read in a loop or past its end.
class CompoundFile
{
public:
    // Raises PelloraError (in the user's words) when the bytes are no readable compound document.
    explicit CompoundFile(const QByteArray &bytes);

    // True when the bytes begin with the compound document signature.
    static bool hasSignature(const QByteArray &bytes);

    // Whether the root storage holds a stream of that name (compared without case).
    bool hasStream(const QString &name) const;
    // The stream's bytes; raises PelloraError when it is missing or its sectors cannot be followed.
    QByteArray stream(const QString &name) const;

private:
    struct Entry
    {
        QString name;
        quint8 type = 0;
        quint32 left = 0, right = 0, child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    quint32 sectorCount() const;
    // The sectors of a chain in order, at most `needed` of them (all when `needed` is 0); a chain that leaves the
    // table, runs into a free sector or comes back on itself is refused.
    QVector<quint32> chain(const QVector<quint32> &table, quint32 start, quint32 units, quint32 needed) const;
    QByteArray readChain(quint32 start, quint64 size) const;
    QByteArray readMiniChain(quint32 start, quint64 size) const;
    const Entry *find(const QString &name) const;

    const QByteArray m_bytes;
    int m_sectorShift = 9;
    int m_miniShift = 6;
    quint32 m_miniCutoff = 4096;
    QVector<quint32> m_fat;
    QVector<quint32> m_miniFat;
    QVector<Entry> m_entries;
    QByteArray m_miniStream;
};
