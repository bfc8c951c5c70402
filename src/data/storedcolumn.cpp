/*
 * Stores one result column compactly. Each distinct value is an entry: a kind plus 64 bits,
 * holding the integer, the real's bit pattern, or the offset of a length-prefixed UTF-8 text in
 * one byte buffer. Rows hold entry codes of 1, 2 or 4 bytes, and an open-addressing slot table
 * finds an existing entry by value. When a periodic check finds more than half the cells distinct,
 * the column switches to plain storage with one entry per row. Lookups of the first row showing a
 * value then use a slot table built on first need.
 */
#include "data/storedcolumn.h"

#include "common/convert.h"

#include <QHash>

#include <bit>
#include <cstring>

namespace {

// Scrambles all 64 bits, so that values differing only in high bits, or runs of consecutive
// integers, still spread over the slot index taken from the low bits.
std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Most distinct-value sets stay small; the slot table starts at this size and doubles past 70 % load.
constexpr std::size_t FirstSlotCount = 16;

// A column gives up its set once more than this share of its cells holds a value of its own.
constexpr double MostlyDistinct = 0.5;

} // namespace

// Null, Integer 0 and Real 0.0 all carry bits 0; adding the kind times a constant before mixing
// keeps their hashes apart.
std::uint64_t StoredColumn::hashOf(Kind kind, std::uint64_t bits, const char *utf8, qsizetype size) const
{
    if (kind == Kind::Text)
        return qHashBits(utf8, std::size_t(size), 0x9e3779b9U);
    return mix(bits + std::uint64_t(kind) * 0x9e3779b97f4a7c15ULL);
}

std::uint64_t StoredColumn::hashOf(std::uint32_t entry) const
{
    const Kind kind = m_kinds[entry];
    if (kind == Kind::Text) {
        const QByteArrayView text = textOf(entry);
        return hashOf(kind, 0, text.data(), text.size());
    }
    return hashOf(kind, m_payloads[entry], nullptr, 0);
}

QByteArrayView StoredColumn::textOf(std::uint32_t entry) const
{
    // A text is stored as a 4-byte length and then its bytes: text "ab" at offset 10 has its
    // length at 10..13 and its bytes at 14..15. The length is copied out because the offset need
    // not be aligned.
    const std::size_t at = m_payloads[entry];
    std::uint32_t size;
    std::memcpy(&size, m_texts.data() + at, sizeof size);
    return {m_texts.data() + at + sizeof size, qsizetype(size)};
}

bool StoredColumn::same(std::uint32_t entry, Kind kind, std::uint64_t bits, const char *utf8, qsizetype size) const
{
    if (m_kinds[entry] != kind)
        return false;
    if (kind == Kind::Text)
        return textOf(entry) == QByteArrayView(utf8, size);
    return m_payloads[entry] == bits;
}

std::uint32_t StoredColumn::findEntry(std::uint64_t hash, Kind kind, std::uint64_t bits, const char *utf8,
                                      qsizetype size) const
{
    if (m_slots.empty())
        return UINT32_MAX;
    // A slot holds the hash's upper 32 bits above entry + 1, so 0 marks an empty slot even for
    // entry 0, and a differing tag skips the value comparison. Probing is linear and ends on an
    // empty slot, which exists because the table grows before 70% load.
    const std::uint64_t tag = hash >> 32 << 32;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_slots[i];
        if (slot == 0)
            return UINT32_MAX;
        if ((slot & 0xFFFFFFFF00000000ULL) == tag && same(std::uint32_t(slot) - 1, kind, bits, utf8, size))
            return std::uint32_t(slot) - 1;
    }
}

void StoredColumn::placeSlot(std::vector<std::uint64_t> &table, std::uint32_t entry, std::uint64_t hash)
{
    const std::size_t mask = table.size() - 1;
    std::size_t i = hash & mask;
    while (table[i] != 0)
        i = (i + 1) & mask;
    table[i] = (hash >> 32 << 32) | (entry + 1);
}

void StoredColumn::growSlots()
{
    // Rebuilt from every entry's stored value, since slots keep no full hash; the first table has
    // 16 slots and each later one is twice the size.
    std::vector<std::uint64_t> table(m_slots.empty() ? FirstSlotCount : m_slots.size() * 2, 0);
    for (std::uint32_t entry = 0; entry < m_kinds.size(); ++entry)
        placeSlot(table, entry, hashOf(entry));
    m_slots.swap(table);
}

void StoredColumn::widenCodes()
{
    // Codes widen from 1 to 2 or from 2 to 4 bytes; the cell count comes from the old width, and
    // each code is rewritten at the new one.
    const int width = m_codeWidth * 2;
    const std::size_t cells = m_codes.size() / std::size_t(m_codeWidth);
    std::vector<std::uint8_t> codes(cells * std::size_t(width));
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint32_t c = m_codeWidth == 1 ? m_codes[i] : reinterpret_cast<const std::uint16_t *>(m_codes.data())[i];
        if (width == 2)
            reinterpret_cast<std::uint16_t *>(codes.data())[i] = std::uint16_t(c);
        else
            reinterpret_cast<std::uint32_t *>(codes.data())[i] = c;
    }
    m_codes.swap(codes);
    m_codeWidth = width;
}

void StoredColumn::appendCode(std::uint32_t code)
{
    // For example the 257th distinct value gets code 256, which no longer fits in a byte, so every
    // stored code widens to 16 bits first.
    if ((m_codeWidth == 1 && code > 0xFF) || (m_codeWidth == 2 && code > 0xFFFF))
        widenCodes();
    const std::size_t at = m_codes.size();
    m_codes.resize(at + std::size_t(m_codeWidth));
    std::memcpy(m_codes.data() + at, &code, std::size_t(m_codeWidth)); // little-endian: the low bytes
}

std::uint32_t StoredColumn::entryOf(int row) const
{
    if (m_plain)
        return std::uint32_t(row);
    switch (m_codeWidth) {
    case 1:
        return m_codes[std::size_t(row)];
    case 2:
        return reinterpret_cast<const std::uint16_t *>(m_codes.data())[row];
    default:
        return reinterpret_cast<const std::uint32_t *>(m_codes.data())[row];
    }
}

void StoredColumn::appendValue(Kind kind, std::uint64_t bits, const char *utf8, qsizetype size)
{
    m_kinds.push_back(kind);
    if (kind == Kind::Text) {
        m_payloads.push_back(m_texts.size());
        const std::uint32_t length = std::uint32_t(size);
        m_texts.append(reinterpret_cast<const char *>(&length), sizeof length);
        m_texts.append(utf8, std::size_t(size));
    } else {
        m_payloads.push_back(bits);
    }
}

void StoredColumn::giveUpSetIfMostlyDistinct()
{
    m_nextCheck *= 2;
    // Each check doubles the cell count of the next one. With 1000 cells and 600 entries the set
    // gives up; with 400 entries it stays.
    if (double(m_kinds.size()) <= MostlyDistinct * m_cells)
        return;
    // Every cell takes its value from the set; the texts stay where they are, shared by the rows that repeat them.
    std::vector<Kind> kinds(static_cast<std::size_t>(m_cells));
    std::vector<std::uint64_t> payloads(static_cast<std::size_t>(m_cells));
    for (int row = 0; row < m_cells; ++row) {
        const std::uint32_t entry = entryOf(row);
        kinds[std::size_t(row)] = m_kinds[entry];
        payloads[std::size_t(row)] = m_payloads[entry];
    }
    m_kinds.swap(kinds);
    m_payloads.swap(payloads);
    m_codes = {};
    m_firstRows = {};
    m_slots = {};
    m_last = std::uint32_t(m_cells - 1);
    m_plain = true;
}

void StoredColumn::addPlain(Kind kind, std::uint64_t bits, const char *utf8, qsizetype size)
{
    // A text repeated from the row before is kept once.
    if (kind == Kind::Text && same(m_last, kind, bits, utf8, size)) {
        m_kinds.push_back(kind);
        m_payloads.push_back(m_payloads[m_last]);
    } else {
        appendValue(kind, bits, utf8, size);
    }
    // m_cells is the row being added (add() counts it afterwards), so the next cell compares with
    // this one.
    m_last = std::uint32_t(m_cells);
}

void StoredColumn::add(int row, Kind kind, std::uint64_t bits, const char *utf8, qsizetype size)
{
    if (m_plain) {
        addPlain(kind, bits, utf8, size);
        ++m_cells;
        return;
    }
    // A run of the same value reuses the previous cell's entry without hashing.
    if (m_last != UINT32_MAX && same(m_last, kind, bits, utf8, size)) {
        appendCode(m_last);
    } else {
        const std::uint64_t hash = hashOf(kind, bits, utf8, size);
        std::uint32_t entry = findEntry(hash, kind, bits, utf8, size);
        if (entry == UINT32_MAX) {
            entry = std::uint32_t(m_kinds.size());
            appendValue(kind, bits, utf8, size);
            m_firstRows.push_back(std::uint32_t(row));
            // m_kinds already includes the new entry. An empty table has 0 slots, so the first
            // entry grows it to 16. With 16 slots the 11th entry gives 120 > 112 and the table
            // doubles to 32, rebuilt with the new entry inside, so it is not placed again.
            if ((m_kinds.size() + 1) * 10 > m_slots.size() * 7)
                growSlots();
            else
                placeSlot(m_slots, entry, hash);
        }
        m_last = entry;
        appendCode(entry);
    }
    if (++m_cells == m_nextCheck)
        giveUpSetIfMostlyDistinct();
}

void StoredColumn::addNull(int row)
{
    add(row, Kind::Null, 0, nullptr, 0);
}

void StoredColumn::addInteger(int row, qint64 value)
{
    add(row, Kind::Integer, std::uint64_t(value), nullptr, 0);
}

void StoredColumn::addReal(int row, double value)
{
    add(row, Kind::Real, std::bit_cast<std::uint64_t>(value), nullptr, 0);
}

void StoredColumn::addText(int row, const char *utf8, qsizetype size)
{
    // A null pointer is stored as empty text, not as a null cell.
    add(row, Kind::Text, 0, utf8 ? utf8 : "", utf8 ? size : 0);
}

QVariant StoredColumn::value(int row) const
{
    const std::uint32_t entry = entryOf(row);
    switch (m_kinds[entry]) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return QVariant(qlonglong(m_payloads[entry]));
    case Kind::Real:
        return QVariant(std::bit_cast<double>(m_payloads[entry]));
    case Kind::Text:
        break;
    }
    const QByteArrayView text = textOf(entry);
    return QVariant(QString::fromUtf8(text));
}

void StoredColumn::indexPlainRows() const
{
    // Rows go in in order and a value already there is left out, so each value leads to its first row.
    std::size_t count = FirstSlotCount;
    while (count * 7 < m_kinds.size() * 10)
        count *= 2;
    m_slots.assign(count, 0);
    for (std::uint32_t row = 0; row < m_kinds.size(); ++row) {
        const std::uint64_t hash = hashOf(row);
        const Kind kind = m_kinds[row];
        const QByteArrayView text = kind == Kind::Text ? textOf(row) : QByteArrayView();
        if (findEntry(hash, kind, m_payloads[row], text.data(), text.size()) == UINT32_MAX)
            placeSlot(m_slots, row, hash);
    }
    m_indexed = true;
}

StoredCell StoredColumn::cell(int row) const
{
    const std::uint32_t entry = entryOf(row);
    StoredCell cell;
    switch (m_kinds[entry]) {
    case Kind::Null:
        break;
    case Kind::Integer:
        cell.kind = StoredCell::Kind::Integer;
        cell.integer = qint64(m_payloads[entry]);
        break;
    case Kind::Real:
        cell.kind = StoredCell::Kind::Real;
        cell.real = std::bit_cast<double>(m_payloads[entry]);
        break;
    case Kind::Text:
        cell.kind = StoredCell::Kind::Text;
        cell.text = textOf(entry);
        break;
    }
    return cell;
}

int StoredColumn::firstRowOf(Kind kind, std::uint64_t bits, const char *utf8, qsizetype size) const
{
    if (m_plain && !m_indexed)
        indexPlainRows();
    const std::uint32_t entry = findEntry(hashOf(kind, bits, utf8, size), kind, bits, utf8, size);
    if (entry == UINT32_MAX)
        return -1;
    // In plain storage the entry is the row itself; in the set it maps to the first row recorded
    // for it.
    return m_plain ? int(entry) : int(m_firstRows[entry]);
}

int StoredColumn::firstRowShowing(const QString &text) const
{
    // A value shows as its text, an integer in decimals, a real in the general format: every stored value that
    // could show as this text is looked up, and the earliest row wins.
    const QByteArray utf8 = text.toUtf8();
    int first = firstRowOf(Kind::Text, 0, utf8.constData(), utf8.size());
    auto consider = [&first](int row) {
        if (row >= 0 && (first < 0 || row < first))
            first = row;
    };
    // Empty text also looks up null cells.
    if (text.isEmpty())
        consider(firstRowOf(Kind::Null, 0, nullptr, 0));
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    // Only text that converts back to itself is looked up as a number: "7" also finds an integer
    // 7, but "007" finds only the text "007".
    if (ok && QString::number(integer) == text)
        consider(firstRowOf(Kind::Integer, std::uint64_t(integer), nullptr, 0));
    const double real = text.toDouble(&ok);
    if (ok && FloatToStr(real) == text)
        consider(firstRowOf(Kind::Real, std::bit_cast<std::uint64_t>(real), nullptr, 0));
    return first;
}

void StoredColumn::squeeze()
{
    // The slot table keeps its size, so lookups by value still work after squeezing.
    m_codes.shrink_to_fit();
    m_kinds.shrink_to_fit();
    m_payloads.shrink_to_fit();
    m_firstRows.shrink_to_fit();
    m_texts.shrink_to_fit();
}

std::size_t StoredColumn::bytes() const
{
    // Counts capacities, not sizes, so spare room reserved by growth is included.
    return m_codes.capacity() + m_kinds.capacity() + m_payloads.capacity() * sizeof(std::uint64_t)
        + m_firstRows.capacity() * sizeof(std::uint32_t) + m_texts.capacity()
        + m_slots.capacity() * sizeof(std::uint64_t);
}
