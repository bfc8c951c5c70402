#pragma once

#include "sheet/sheetwriter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// A workbook in the ".xls" format (BIFF8 inside an OLE2 compound document) with one worksheet of text and number
// cells. Texts are stored as UTF-16, so every character is kept. Rows and columns count from 0.
class XlsWriter : public SheetWriter
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    explicit XlsWriter(const QString &sheetName = QStringLiteral("Sheet1"));

    int maxRows() const override { return MaxRows; }
    // A cell written twice keeps its last value.
    void setText(int row, int column, const QString &text) override;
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

    void add(int row, int column, Cell cell);

    QString m_sheetName;
    QVector<Cell> m_cells;
    QStringList m_strings;
    QHash<QString, int> m_stringIndex;
};
