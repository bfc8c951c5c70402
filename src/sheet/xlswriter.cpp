/*
 * Builds an .xls workbook with one worksheet in memory and writes it out. setText and setNumber
 * only append cells. Equal texts share one string number, found through an open-addressing hash
 * table. workbook then writes the globals records, the shared string table with its index, and the
 * worksheet's cell records after a sector left free at the front. compoundDocument fills that
 * sector with the header and appends the directory and the allocation sectors. save writes the
 * resulting bytes through QSaveFile.
 */
#include "sheet/xlswriter.h"

#include "common/error.h"
#include "common/fileerror.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Compound document sector markers.
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
// It marks an absent sibling or child in directory entries.
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
// The header lists the first 109 allocation-table sectors; any more are listed in extra sectors of
// 127 entries each.
constexpr int HeaderDifatEntries = 109;
// Streams shorter than this would belong in the mini stream; the workbook stream is padded up to it instead.
constexpr int MiniStreamCutoff = 4096;

// The largest body of one BIFF8 record.
constexpr int MaxRecordData = 8224;

// The single cell XF: XFs 0 to 14 are style XFs and XF 15 is the one that cells refer to.
constexpr quint16 CellXf = 15;

void put8(QByteArray &out, quint8 v)
{
    out.append(char(v));
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Appends count UTF-16 units of text, starting at from, as little-endian bytes.
void putUtf16(QByteArray &out, QStringView text, qsizetype from, qsizetype count)
{
    const qsizetype at = out.size();
    out.resize(at + count * 2);
    qToLittleEndian<quint16>(text.utf16() + from, count, out.data() + at);
}

// Overwrites bytes already written, such as a length or offset that becomes known only later.
void patch16(QByteArray &out, qsizetype at, quint16 v)
{
    qToLittleEndian(v, out.data() + at);
}

void patch32(QByteArray &out, qsizetype at, quint32 v)
{
    qToLittleEndian(v, out.data() + at);
}

// One record with a body built by the caller between begin and end.
qsizetype beginRecord(QByteArray &out, quint16 id)
{
    const qsizetype start = out.size();
    put16(out, id);
    // A placeholder length that endRecord fills in.
    put16(out, 0);
    return start;
}

void endRecord(QByteArray &out, qsizetype start)
{
    // The body length is every byte written after the 4-byte header.
    patch16(out, start + 2, quint16(out.size() - start - 4));
}

void record(QByteArray &out, quint16 id, const QByteArray &body)
{
    put16(out, id);
    put16(out, quint16(body.size()));
    out.append(body);
}

// A short name with a one-byte length, stored as UTF-16.
void putShortString(QByteArray &out, const QString &text)
{
    // The length byte counts UTF-16 units, so the name must stay below 256 of them; flag 0x01
    // marks uncompressed UTF-16.
    put8(out, quint8(text.size()));
    put8(out, 0x01);
    putUtf16(out, text, 0, text.size());
}

QByteArray bof(quint16 type)
{
    QByteArray b;
    put16(b, 0x0600); // BIFF8
    put16(b, type);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x00000006);
    return b;
}

QByteArray font()
{
    QByteArray b;
    // The height is in twentieths of a point: 220 / 20 = 11.
    put16(b, 220); // 11 points
    put16(b, 0);
    put16(b, 0x7FFF);
    put16(b, 400);
    put16(b, 0);
    put8(b, 0);
    put8(b, 0);
    put8(b, 134); // GB2312
    put8(b, 0);
    putShortString(b, QStringLiteral("宋体"));
    return b;
}

// Both kinds use font 0 and the General format; only the two words chosen by style differ.
QByteArray xf(bool style)
{
    QByteArray b;
    put16(b, 0); // font
    put16(b, 0); // General format
    put16(b, style ? 0xFFF5 : 0x0001);
    put16(b, 0x0020); // bottom aligned
    put16(b, style ? 0xF400 : 0x0000);
    put32(b, 0);
    put32(b, 0);
    put16(b, 0x20C0);
    return b;
}

// The shared string table, split into CONTINUE records where it outgrows one record, and its index for readers,
// which counts positions from streamStart.
void putStrings(QByteArray &out, qsizetype streamStart, const std::function<QStringView(int)> &strings, int unique,
                quint32 textCells)
{
    // Strings per index bucket: at least 8, and more once there are over 1024 strings, so the
    // index stays at 128 buckets or fewer. For example, 5000 strings give (5000 + 127) / 128 = 40
    // per bucket and 125 buckets.
    const int perBucket = std::max(8, (unique + 127) / 128);
    QVector<QPair<quint32, quint16>> buckets;

    qsizetype start = beginRecord(out, 0x00FC);
    // The count of text cells written, then the count of unique strings.
    put32(out, textCells);
    put32(out, quint32(unique));
    // The bytes still free in the current record's body.
    const auto room = [&] { return MaxRecordData - (out.size() - start - 4); };
    const auto continueRecord = [&] {
        endRecord(out, start);
        start = beginRecord(out, 0x003C);
    };

    for (int i = 0; i < unique; ++i) {
        const QStringView s = strings(i);
        // The length and flags never part from the first character.
        if (room() < 3 + (s.isEmpty() ? 0 : 2))
            continueRecord();
        // Every perBucket-th string gets an index entry: its position from streamStart and its
        // offset within the current record, header included.
        if (i % perBucket == 0)
            buckets.append({quint32(out.size() - streamStart), quint16(out.size() - start)});
        put16(out, quint16(s.size()));
        put8(out, 0x01);
        qsizetype done = 0;
        for (;;) {
            // As many characters as still fit at 2 bytes each; an odd free byte is left unused.
            const qsizetype n = std::min<qsizetype>(s.size() - done, room() / 2);
            putUtf16(out, s, done, n);
            done += n;
            if (done == s.size())
                break;
            // A string that goes on in the next record repeats its flags there.
            continueRecord();
            put8(out, 0x01);
        }
    }
    endRecord(out, start);

    QByteArray index;
    // The index holds the bucket size, then one 8-byte entry per bucket.
    put16(index, quint16(perBucket));
    for (const auto &[position, offset] : buckets) {
        put32(index, position);
        put16(index, offset);
        put16(index, 0);
    }
    record(out, 0x00FF, index);
}

// The workbook stream wrapped in a compound document: stream sectors, one directory sector, the allocation table
// and, for large files, the extra sectors that list the allocation table's sectors. The stream comes after one
// sector left free for the document's header, so that a sheet of many megabytes is wrapped where it lies.
QByteArray compoundDocument(QByteArray out)
{
    // A 3000-byte stream, for example, is padded with 1096 zero bytes to reach 4096.
    if (out.size() - SectorSize < MiniStreamCutoff)
        out.append(QByteArray(MiniStreamCutoff - (out.size() - SectorSize), '\0'));
    const qsizetype streamSize = out.size() - SectorSize;
    // Rounds up to whole sectors.
    const quint32 streamSectors = quint32((streamSize + SectorSize - 1) / SectorSize);
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    // The allocation table must also list its own sectors and the extra list sectors, so both
    // counts are raised until they stop changing. With 1000 stream sectors: 1001 sectors need 8
    // table sectors, then 1009 sectors still need 8, so the loop stops with no extra list sectors.
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 fat = (total + 127) / 128;
        const quint32 difat = fat > HeaderDifatEntries ? (fat - HeaderDifatEntries + 126) / 127 : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    // Sector numbers count from the first sector after the header. The stream comes first, then
    // one directory sector, then the table sectors, then the list sectors.
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    QVector<quint32> fat(fatSectors * 128, FreeSector);
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : EndOfChain;
    fat[directorySector] = EndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = FatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = DifatSector;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9); // 512-byte sectors
    put16(header, 6); // 64-byte mini sectors
    header.append(QByteArray(6, '\0'));
    put32(header, 0);
    put32(header, fatSectors);
    put32(header, directorySector);
    put32(header, 0);
    put32(header, MiniStreamCutoff);
    put32(header, EndOfChain);
    put32(header, 0);
    put32(header, difatSectors ? firstDifat : EndOfChain);
    put32(header, difatSectors);
    for (quint32 i = 0; i < HeaderDifatEntries; ++i)
        put32(header, i < fatSectors ? firstFat + i : FreeSector);
    // The header is exactly 512 bytes, 76 bytes of fields and 109 entries of 4 bytes, and it fills
    // the sector left free at the start of out.
    std::memcpy(out.data(), header.constData(), SectorSize);

    out.reserve(SectorSize * (1 + streamSectors + 1 + fatSectors + difatSectors));
    // Pads the last stream sector so that the directory starts on a sector boundary.
    out.append(QByteArray(qsizetype(streamSectors) * SectorSize - streamSize, '\0'));

    // One 128-byte directory entry: the name padded to 64 bytes, its length, type, colour, two
    // siblings, child, then zeroed fields and the start sector and size. Names must stay under 32
    // characters.
    const auto entry = [&out](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        const qsizetype at = out.size();
        putUtf16(out, name, 0, name.size());
        out.append(QByteArray(64 - (out.size() - at), '\0'));
        // The name's length in bytes with its terminating zero: "Workbook" gives (8 + 1) * 2 = 18.
        put16(out, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        put8(out, type);
        put8(out, 1); // black
        put32(out, NoStream);
        put32(out, NoStream);
        put32(out, child);
        out.append(QByteArray(16 + 4 + 8 + 8, '\0'));
        put32(out, start);
        put32(out, size);
        put32(out, 0);
    };
    // The root has no stream of its own and has entry 1 as its only child. Two empty entries fill
    // the rest of the 512-byte sector.
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    // The workbook stream starts at sector 0.
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, quint32(streamSize));
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);

    const qsizetype fatAt = out.size();
    out.resize(fatAt + fat.size() * 4);
    qToLittleEndian<quint32>(fat.constData(), fat.size(), out.data() + fatAt);

    // Each list sector names the next 127 table sectors beyond the header's 109 and ends with the
    // number of the next list sector.
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 listed = HeaderDifatEntries + d * 127 + i;
            put32(out, listed < fatSectors ? firstFat + listed : FreeSector);
        }
        put32(out, d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
    }
    return out;
}

} // namespace

// A sheet name is cut to 31 characters.
XlsWriter::XlsWriter(const QString &sheetName) : m_sheetName(sheetName.left(31)) {}

void XlsWriter::add(int row, int column, Cell cell)
{
    // Refuses positions outside the sheet; the message counts rows and columns from 1.
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw PelloraError(QStringLiteral("第%1行第%2列超出了工作表的范围").arg(row + 1).arg(column + 1));
    cell.row = row;
    cell.column = quint16(column);
    // Cells are only appended here; order and duplicates are dealt with in workbook.
    m_cells.append(cell);
}

// Each slot holds the hash's upper 32 bits as a tag and the text's number plus 1, with 0 meaning
// empty. Probing compares tags first and compares characters only when the tags match. All texts
// share m_characters, and each is kept as an offset and a length.
int XlsWriter::textNumber(QStringView text)
{
    const std::size_t hash = qHash(text, 0);
    const std::uint64_t tag = std::uint64_t(hash) >> 32 << 32;
    if (m_slots.empty())
        growSlots();
    // The slot count is always a power of two, 1024 doubled, so the mask replaces a modulo.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    for (; m_slots[i] != 0; i = (i + 1) & mask) {
        const std::uint64_t slot = m_slots[i];
        if ((slot & 0xFFFFFFFF00000000ULL) == tag && textOf(m_texts[std::uint32_t(slot) - 1]) == text)
            return int(std::uint32_t(slot) - 1);
    }
    const int number = int(m_texts.size());
    m_texts.push_back({qsizetype(m_characters.size()), text.size()});
    m_characters.insert(m_characters.end(), text.utf16(), text.utf16() + text.size());
    m_slots[i] = tag | std::uint32_t(number + 1);
    // Grows before the table is 70% full, so probing always reaches an empty slot. At 1024 slots,
    // it grows once 716 texts are stored.
    if ((m_texts.size() + 1) * 10 > m_slots.size() * 7)
        growSlots();
    return number;
}

void XlsWriter::growSlots()
{
    // Rebuilds the table at double the size and puts every text back by its hash; all texts
    // differ, so no comparison is needed.
    std::vector<std::uint64_t> table(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
    const std::size_t mask = table.size() - 1;
    for (std::size_t number = 0; number < m_texts.size(); ++number) {
        const std::size_t hash = qHash(textOf(m_texts[number]), 0);
        std::size_t i = hash & mask;
        while (table[i] != 0)
            i = (i + 1) & mask;
        table[i] = std::uint64_t(hash) >> 32 << 32 | std::uint32_t(number + 1);
    }
    m_slots.swap(table);
}

void XlsWriter::setText(int row, int column, QStringView text)
{
    // A cell holds at most 32767 characters.
    Cell cell{0, 0, true, {}};
    cell.string = textNumber(text.left(32767));
    add(row, column, cell);
}

void XlsWriter::setNumber(int row, int column, double value)
{
    add(row, column, {0, 0, false, {value}});
}

QByteArray XlsWriter::workbook() const
{
    // Cells go out row by row, left to right; of a cell written twice the last value stays. The grid export gives
    // them in order and once each, and then they are written as they stand, without a copy.
    const auto before = [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    QVector<Cell> unique;
    // Looks for the first neighbouring pair that is not strictly ascending; if there is none, the
    // cells are already ordered and unique.
    if (std::adjacent_find(m_cells.cbegin(), m_cells.cend(), std::not_fn(before)) == m_cells.cend()) {
        unique = m_cells;
    } else {
        QVector<Cell> cells = m_cells;
        // The stable sort keeps the write order among equal positions, so the loop below keeps the
        // last value.
        std::stable_sort(cells.begin(), cells.end(), before);
        unique.reserve(cells.size());
        for (const Cell &c : std::as_const(cells)) {
            if (!unique.isEmpty() && unique.last().row == c.row && unique.last().column == c.column)
                unique.last() = c;
            else
                unique.append(c);
        }
    }
    quint32 textCells = 0;
    int lastRow = -1;
    int lastColumn = -1;
    for (const Cell &c : unique) {
        // Counts text cells after duplicates are dropped, for the string table's first field.
        textCells += c.text ? 1 : 0;
        lastRow = std::max(lastRow, c.row);
        lastColumn = std::max(lastColumn, int(c.column));
    }
    // The size estimate uses 3 bytes of length and flags per string plus 2 per character, and
    // 14-byte LABELSST or 18-byte NUMBER records.
    const qsizetype stringBytes = qsizetype(m_texts.size()) * 3 + qsizetype(m_characters.size()) * 2;
    const qsizetype cellBytes = qsizetype(textCells) * 14 + (unique.size() - qsizetype(textCells)) * 18;

    // The first sector is the compound document's header, filled in once the stream's size is known.
    QByteArray out(SectorSize, '\0');
    // Adds 5 bytes for each expected CONTINUE split and a margin for the fixed records.
    const qsizetype expected = SectorSize + stringBytes + stringBytes / MaxRecordData * 5 + cellBytes + 16384;
    // With room for the allocation table (four bytes a sector) the stream is never moved once written.
    out.reserve(expected + expected / 64 + 4 * SectorSize);
    record(out, 0x0809, bof(0x0005));
    {
        QByteArray b;
        put16(b, 1200); // UTF-16
        record(out, 0x0042, b);
    }
    {
        QByteArray b;
        put16(b, 0);
        put16(b, 0);
        put16(b, 12000);
        put16(b, 8000);
        put16(b, 0x0038);
        put16(b, 0);
        put16(b, 0);
        put16(b, 1);
        put16(b, 600);
        record(out, 0x003D, b);
    }
    for (int i = 0; i < 4; ++i)
        record(out, 0x0031, font());
    // Style XFs 0 to 14, then the cell XF 15.
    for (int i = 0; i < CellXf; ++i)
        record(out, 0x00E0, xf(true));
    record(out, 0x00E0, xf(false));
    {
        QByteArray b;
        put16(b, 0x8000); // built-in style on XF 0
        put8(b, 0);       // Normal
        put8(b, 0xFF);
        record(out, 0x0293, b);
    }
    const qsizetype sheet = beginRecord(out, 0x0085);
    // The worksheet's offset is not known yet; this 32-bit field is patched once the globals end.
    const qsizetype sheetPosition = out.size();
    put32(out, 0);
    put8(out, 0);
    put8(out, 0);
    putShortString(out, m_sheetName);
    endRecord(out, sheet);
    // Index positions count from SectorSize, where the workbook stream begins.
    putStrings(
        out, SectorSize, [this](int number) { return textOf(m_texts[std::size_t(number)]); }, int(m_texts.size()),
        textCells);
    record(out, 0x000A, {});

    // The worksheet's BOF starts here, and its offset within the stream goes into the BOUNDSHEET
    // field.
    patch32(out, sheetPosition, quint32(out.size() - SectorSize));
    record(out, 0x0809, bof(0x0010));
    {
        QByteArray b;
        put32(b, 0);
        // The used range: with no cells, lastRow and lastColumn are -1, so both ends are 0.
        put32(b, quint32(lastRow + 1));
        put16(b, 0);
        put16(b, quint16(lastColumn + 1));
        put16(b, 0);
        record(out, 0x0200, b);
    }
    {
        QByteArray b;
        put16(b, 0x06B6);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0x40);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
        put32(b, 0);
        record(out, 0x023E, b);
    }
    // The cell records, LABELSST or NUMBER, written straight into their place.
    const qsizetype cellsAt = out.size();
    // cellBytes is exact, so the records are written into a buffer already sized for them.
    out.resize(cellsAt + cellBytes);
    char *at = out.data() + cellsAt;
    for (const Cell &c : std::as_const(unique)) {
        qToLittleEndian<quint16>(c.text ? 0x00FD : 0x0203, at);
        // A LABELSST body of 10 holds row, column, XF and string number; a NUMBER body of 14 holds
        // row, column, XF and a double.
        qToLittleEndian<quint16>(c.text ? 10 : 14, at + 2);
        qToLittleEndian<quint16>(quint16(c.row), at + 4);
        qToLittleEndian<quint16>(c.column, at + 6);
        qToLittleEndian<quint16>(CellXf, at + 8);
        if (c.text) {
            qToLittleEndian<quint32>(quint32(c.string), at + 10);
            at += 14;
        } else {
            quint64 bits;
            std::memcpy(&bits, &c.number, sizeof bits);
            qToLittleEndian<quint64>(bits, at + 10);
            at += 18;
        }
    }
    record(out, 0x000A, {});
    // Moved, so the header sector reserved at the front is filled in the same buffer.
    return compoundDocument(std::move(out));
}

void XlsWriter::save(const QString &fileName)
{
    const QByteArray bytes = workbook();
    QSaveFile file(fileName);
    // commit replaces the target only when every write succeeded; otherwise any existing file is
    // left untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PelloraError(QStringLiteral("无法创建文件“%1”：%2")
                               .arg(QDir::toNativeSeparators(fileName), FileErrorReason(file)));
}
