#pragma once

#include "data/storedcell.h"

#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

// One column of a result. It starts as small codes into the column's own set of distinct values: a million lines
// repeat a few thousand customers, units and dates, so each cell costs one to four bytes and each distinct value
// is kept once; the set also remembers the first row of every value, which makes locating constant-time. A
// column whose values prove mostly distinct (note numbers, line ids, amounts, names of a whole catalogue) gains
// nothing from the set but pays a lookup per cell, so it gives the set up and holds each cell's value plainly;
// the first locate in such a column builds its index of first rows once.
class StoredColumn
{
public:
    enum class Kind : std::uint8_t { Null, Integer, Real, Text };

    // The column checks its share of distinct values once it holds this many cells, and again at every doubling.
    static constexpr int CheckedAfter = 4096;

    void addNull(int row);
    void addInteger(int row, qint64 value);
    void addReal(int row, double value);
    void addText(int row, const char *utf8, qsizetype size);

    // Gives back what the growing left unused, once the last row is in.
    void squeeze();

    Kind kind(int row) const { return m_kinds[entryOf(row)]; }
    QVariant value(int row) const;
    // The cell as stored, its text a view of the column's own bytes.
    StoredCell cell(int row) const;
    // The first row whose value shows as the given text (a number by its general format, a null as the empty
    // text); -1 when none. Reads the column from one thread at a time, as it may build its index.
    int firstRowShowing(const QString &text) const;
    // The memory the column holds, in bytes.
    std::size_t bytes() const;
    // Whether the column gave up its set of distinct values.
    bool isPlain() const { return m_plain; }

private:
    // A cell's value: its code in the set, or in a plain column the row itself.
    std::uint32_t entryOf(int row) const;
    void add(int row, Kind kind, std::uint64_t bits, const char *utf8, qsizetype size);
    void addPlain(Kind kind, std::uint64_t bits, const char *utf8, qsizetype size);
    void appendValue(Kind kind, std::uint64_t bits, const char *utf8, qsizetype size);
    void giveUpSetIfMostlyDistinct();
    std::uint64_t hashOf(Kind kind, std::uint64_t bits, const char *utf8, qsizetype size) const;
    std::uint64_t hashOf(std::uint32_t entry) const;
    bool same(std::uint32_t entry, Kind kind, std::uint64_t bits, const char *utf8, qsizetype size) const;
    std::uint32_t findEntry(std::uint64_t hash, Kind kind, std::uint64_t bits, const char *utf8, qsizetype size) const;
    void appendCode(std::uint32_t code);
    void widenCodes();
    void growSlots();
    void indexPlainRows() const;
    static void placeSlot(std::vector<std::uint64_t> &table, std::uint32_t entry, std::uint64_t hash);
    QByteArrayView textOf(std::uint32_t entry) const;
    int firstRowOf(Kind kind, std::uint64_t bits, const char *utf8, qsizetype size) const;

    // Set form: one code per cell, one, two or four bytes wide as the number of distinct values demands.
    std::vector<std::uint8_t> m_codes;
    int m_codeWidth = 1;
    // The values, each as kind and payload (the number's bits or the text's place in m_texts): in set form the
    // distinct values with their first rows, in plain form one per row.
    std::vector<Kind> m_kinds;
    std::vector<std::uint64_t> m_payloads;
    std::vector<std::uint32_t> m_firstRows;
    // The texts, each as its byte count (four bytes) followed by its UTF-8 bytes.
    std::string m_texts;
    // Open addressing over the values: the entry number + 1 (0 for a free slot) in the low half, the high half of
    // the value's hash in the upper half, so that most probes never touch the values themselves. In plain form it
    // holds each value's first row and is built by the first locate.
    mutable std::vector<std::uint64_t> m_slots;
    mutable bool m_indexed = false;
    // The value of the last cell added: rows in order often repeat it (the lines of one note share the header).
    std::uint32_t m_last = UINT32_MAX;
    int m_cells = 0;
    qint64 m_nextCheck = CheckedAfter;
    bool m_plain = false;
};
