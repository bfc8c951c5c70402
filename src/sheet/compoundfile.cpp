/*
 * Reads named streams out of an OLE compound file, the container of Excel 97-2003 workbooks, held
 * whole in memory. The constructor checks the header, gathers the sector allocation table from the
 * header's list and any further list sectors, and parses the directory into entries. When the file
 * has a small-stream table, it also loads that table and the small-stream area. stream then finds
 * a stream among the root's children and reads it from ordinary sectors, or from the small-stream
 * area when it is below the header's cutoff. Every inconsistency found is passed to
 * RefuseDamagedFile.
 */
#include "sheet/compoundfile.h"

#include "sheet/damagedfile.h"
#include "common/error.h"

#include <QBitArray>
#include <QtEndian>

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoEntry = 0xFFFFFFFF;
constexpr int HeaderSize = 512;
constexpr int HeaderFatEntries = 109;
constexpr int EntrySize = 128;
constexpr quint8 StreamEntry = 2;
constexpr quint8 RootEntry = 5;

quint16 At16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 At32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The 32-bit entries of a table stored in whole sectors.
void AppendEntries(QVector<quint32> &table, const QByteArray &bytes)
{
    // A trailing part of fewer than 4 bytes is ignored; e.g. 512 bytes append 128 entries after
    // those already held.
    const qsizetype count = bytes.size() / 4;
    const qsizetype first = table.size();
    table.resize(first + count);
    qFromLittleEndian<quint32>(bytes.constData(), count, table.data() + first);
}

} // namespace

bool CompoundFile::hasSignature(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

CompoundFile::CompoundFile(const QByteArray &bytes) : m_bytes(bytes)
{
    if (!hasSignature(bytes))
        RefuseDamagedFile(QStringLiteral("不是Excel 97-2003工作簿"));
    if (bytes.size() < HeaderSize)
        RefuseDamagedFile(QStringLiteral("文件头不完整"));
    const quint16 major = At16(bytes, 26);
    m_sectorShift = At16(bytes, 30);
    m_miniShift = At16(bytes, 32);
    // Only version 3 with 512-byte sectors and version 4 with 4096-byte sectors are accepted, each
    // with 64-byte small sectors.
    if (At16(bytes, 28) != 0xFFFE || !((major == 3 && m_sectorShift == 9) || (major == 4 && m_sectorShift == 12))
        || m_miniShift != 6)
        RefuseDamagedFile(QStringLiteral("文件头无效"));
    const quint32 sectorSize = 1u << m_sectorShift;
    const quint32 fatSectors = At32(bytes, 44);
    const quint32 firstDirectory = At32(bytes, 48);
    m_miniCutoff = At32(bytes, 56);
    const quint32 firstMiniFat = At32(bytes, 60);
    const quint32 miniFatSectors = At32(bytes, 64);
    quint32 nextDifat = At32(bytes, 68);
    const quint32 difatSectors = At32(bytes, 72);
    const quint32 sectors = sectorCount();
    if (fatSectors == 0 || fatSectors > sectors || miniFatSectors > sectors || difatSectors > sectors)
        RefuseDamagedFile(QStringLiteral("分配表的大小超出文件"));

    // The allocation table's own sectors: the first ones listed in the header, the rest in a chain of list sectors.
    QVector<quint32> fatList;
    // Up to 109 sector numbers, four bytes each, are read from the header at offset 76, stopping
    // as soon as fatSectors of them are held.
    for (int i = 0; i < HeaderFatEntries && quint32(fatList.size()) < fatSectors; ++i)
        fatList.append(At32(bytes, 76 + 4 * i));
    QBitArray seenDifat(qsizetype(sectors), false);
    // Each list sector holds sectorSize/4 - 1 numbers, and its last four bytes name the next list
    // sector; with 512-byte sectors that is 127 numbers.
    const quint32 perDifat = sectorSize / 4 - 1;
    while (quint32(fatList.size()) < fatSectors) {
        // A list sector that is out of range or met a second time is refused, so a looping chain
        // cannot run forever.
        if (nextDifat >= sectors || seenDifat.testBit(int(nextDifat)))
            RefuseDamagedFile(QStringLiteral("分配表目录的扇区链无效"));
        seenDifat.setBit(int(nextDifat));
        // Sector n starts after n + 1 sector-sized blocks, the first block being the header; e.g.
        // with 512-byte sectors, sector 2 starts at byte 1536.
        const qsizetype at = qsizetype(nextDifat + 1) << m_sectorShift;
        if (at + sectorSize > bytes.size())
            RefuseDamagedFile(QStringLiteral("分配表目录被截断"));
        for (quint32 i = 0; i < perDifat && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(At32(bytes, at + 4 * i));
        nextDifat = At32(bytes, at + 4 * perDifat);
    }
    m_fat.reserve(qsizetype(fatSectors) * (sectorSize / 4));
    for (quint32 sector : fatList) {
        const qsizetype at = (qsizetype(sector) + 1) << m_sectorShift;
        if (sector >= sectors || at + sectorSize > bytes.size())
            RefuseDamagedFile(QStringLiteral("分配表指向文件之外"));
        // The table is the concatenation of its sectors in list order, so entry k gives the sector
        // that follows sector k in its chain.
        AppendEntries(m_fat, bytes.mid(at, sectorSize));
    }

    const QByteArray directory = readChain(firstDirectory, 0);
    // Read with size 0, the directory runs to the end of its chain; each 128-byte block is one
    // entry, and a trailing partial block is ignored.
    for (qsizetype at = 0; at + EntrySize <= directory.size(); at += EntrySize) {
        Entry e;
        // The stored name length counts bytes, including the closing zero character, and is capped
        // at 64; e.g. 12 bytes give 5 characters, and 0 gives an empty name.
        const int nameBytes = qMin<int>(At16(directory, at + 64), 64);
        e.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(directory.constData() + at),
                                    qMax(0, nameBytes / 2 - 1));
        e.type = quint8(directory.at(at + 66));
        e.left = At32(directory, at + 68);
        e.right = At32(directory, at + 72);
        e.child = At32(directory, at + 76);
        e.start = At32(directory, at + 116);
        // Version 3 files may carry anything in the size's upper half.
        e.size = major == 3 ? At32(directory, at + 120) : qFromLittleEndian<quint64>(directory.constData() + at + 120);
        m_entries.append(e);
    }
    // Entry 0 must be the root, whose start and size later locate the small-stream area and whose
    // child begins the search in find.
    if (m_entries.isEmpty() || m_entries.first().type != RootEntry)
        RefuseDamagedFile(QStringLiteral("缺少根目录"));

    // With no small-stream table, m_miniFat and m_miniStream stay empty, so readMiniChain refuses
    // any stream below the cutoff unless its size is 0.
    if (miniFatSectors > 0) {
        AppendEntries(m_miniFat, readChain(firstMiniFat, quint64(miniFatSectors) << m_sectorShift));
        m_miniStream = readChain(m_entries.first().start, m_entries.first().size);
    }
}

quint32 CompoundFile::sectorCount() const
{
    // Counts the bytes after the header block, rounded up to whole sectors; e.g. a 2,000-byte file
    // with 512-byte sectors has 3 sectors, the last one partial.
    const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
    const qsizetype body = m_bytes.size() - sectorSize;
    return body <= 0 ? 0 : quint32((body + sectorSize - 1) / sectorSize);
}

QVector<quint32> CompoundFile::chain(const QVector<quint32> &table, quint32 start, quint32 units,
                                     quint32 needed) const
{
    QVector<quint32> sectors;
    QBitArray seen(qsizetype(units), false);
    quint32 id = start;
    // With needed 0, the chain is followed to its end marker; otherwise exactly needed sectors are
    // taken, and an end marker met earlier is refused.
    while (needed == 0 ? id != EndOfChain : quint32(sectors.size()) < needed) {
        if (id == EndOfChain)
            RefuseDamagedFile(QStringLiteral("扇区链比声明的数据短"));
        if (id >= units || id >= quint32(table.size()))
            RefuseDamagedFile(QStringLiteral("扇区链指向文件之外"));
        if (seen.testBit(int(id)))
            RefuseDamagedFile(QStringLiteral("扇区链出现循环"));
        seen.setBit(int(id));
        sectors.append(id);
        id = table.at(id);
    }
    return sectors;
}

// size 0 reads the whole chain, as for the directory, whose length the header does not give.
QByteArray CompoundFile::readChain(quint32 start, quint64 size) const
{
    if (size > quint64(m_bytes.size()))
        RefuseDamagedFile(QStringLiteral("声明的数据大小超过文件大小"));
    const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
    const quint32 needed = quint32((size + sectorSize - 1) / sectorSize);
    if (size > 0 && start == EndOfChain)
        RefuseDamagedFile(QStringLiteral("扇区链比声明的数据短"));
    QByteArray data;
    data.reserve(size ? qsizetype(size) : 0);
    for (quint32 sector : chain(m_fat, start, sectorCount(), needed))
        data.append(m_bytes.constData() + ((qsizetype(sector) + 1) << m_sectorShift),
                    qMin(sectorSize, m_bytes.size() - ((qsizetype(sector) + 1) << m_sectorShift)));
    if (size > 0) {
        if (quint64(data.size()) < size)
            RefuseDamagedFile(QStringLiteral("文件被截断"));
        data.truncate(qsizetype(size));
    }
    return data;
}

QByteArray CompoundFile::readMiniChain(quint32 start, quint64 size) const
{
    if (size > quint64(m_miniStream.size()))
        RefuseDamagedFile(QStringLiteral("声明的数据大小超过小数据区"));
    const qsizetype miniSize = qsizetype(1) << m_miniShift;
    const quint32 units = quint32(m_miniStream.size() / miniSize);
    QByteArray data;
    data.reserve(qsizetype(size));
    for (quint32 sector : chain(m_miniFat, start, units, quint32((size + miniSize - 1) / miniSize)))
        data.append(m_miniStream.constData() + qsizetype(sector) * miniSize, miniSize);
    data.truncate(qsizetype(size));
    return data;
}

// The root storage's children form a tree of siblings; it is walked without recursion, each entry at most once.
const CompoundFile::Entry *CompoundFile::find(const QString &name) const
{
    QBitArray seen(m_entries.size(), false);
    QVector<quint32> pending{m_entries.first().child};
    while (!pending.isEmpty()) {
        const quint32 id = pending.takeLast();
        if (id == NoEntry || id >= quint32(m_entries.size()) || seen.testBit(int(id)))
            continue;
        seen.setBit(int(id));
        const Entry &e = m_entries.at(id);
        if (e.type == StreamEntry && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
        // Only left and right siblings are followed, never an entry's child, so streams inside
        // nested storages are not found.
        pending.append(e.left);
        pending.append(e.right);
    }
    return nullptr;
}

bool CompoundFile::hasStream(const QString &name) const
{
    return find(name) != nullptr;
}

QByteArray CompoundFile::stream(const QString &name) const
{
    const Entry *e = find(name);
    if (!e)
        RefuseDamagedFile(QStringLiteral("缺少数据流“%1”").arg(name));
    // An empty stream is returned without reading any chain, whatever its start.
    if (e->size == 0)
        return {};
    // Streams shorter than the header's cutoff live in 64-byte units of the small-stream area, and
    // larger ones in ordinary sectors; e.g. with a cutoff of 4096, a 3,000-byte stream is read
    // through readMiniChain.
    return e->size < m_miniCutoff ? readMiniChain(e->start, e->size) : readChain(e->start, e->size);
}
