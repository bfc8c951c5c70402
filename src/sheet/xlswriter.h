#pragma once

#include "sheet/sheetwriter.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

// A workbook in the ".xls" format (BIFF8 inside an OLE2 compound document) with one worksheet of text and number
// cells. Texts are stored as UTF-16, so every character is kept. Rows and columns count from 0.
class XlsWriter : public SheetWriter
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    explicit XlsWriter(const QString &sheetName = QStringLiteral("Sheet1"));

    int maxRows() const override { return MaxRows; }
    void reserve(qsizetype cells) override { m_cells.reserve(cells); }
    // A cell written twice keeps its last value.
    void setText(int row, int column, QStringView text) override;
    void setNumber(int row, int column, double value) override;

    // The whole file's bytes.
    QByteArray workbook() const;
    // Writes the file through QSaveFile, replacing one that exists; raises PelloraError naming the file on failure.
    void save(const QString &fileName) override;

private:
    // Sixteen bytes a cell: a full sheet holds over a million of them.
    struct Cell
    {
        qint32 row;
        quint16 column;
        bool text;
        union {
            double number;
            qint32 string;
        };
    };

    // A distinct text of the shared table: where its characters start in m_characters, and how many.
    struct Text
    {
        qsizetype at;
        qsizetype size;
    };

    void add(int row, int column, Cell cell);
    // The number of the text in the shared table, added when it is new.
    int textNumber(QStringView text);
    QStringView textOf(const Text &text) const { return {m_characters.data() + text.at, text.size}; }
    void growSlots();

    QString m_sheetName;
    QVector<Cell> m_cells;
    // The shared table: every distinct text's characters one after the other, and where each one lies.
    std::vector<char16_t> m_characters;
    std::vector<Text> m_texts;
    // Open addressing over the texts: the text's number + 1 (0 for a free slot) in the low half, the high half
    // of its hash in the upper half, so that most probes never compare characters.
    std::vector<std::uint64_t> m_slots;
};
