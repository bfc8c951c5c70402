#pragma once

#include "sheet/sheetwriter.h"

#include <QTemporaryDir>

struct lxw_workbook;
struct lxw_worksheet;

// A workbook in the ".xlsx" format with one worksheet of text and number cells, written by libxlsxwriter in its
// constant-memory mode, which is why cells must come row by row. The library writes to a path of its own, so the
// file is made in a temporary folder and then saved in one piece where the operator wants it.
class XlsxWriter : public SheetWriter
{
public:
    static constexpr int MaxRows = 1048576;

    explicit XlsxWriter(const QString &sheetName = QStringLiteral("Sheet1"));
    ~XlsxWriter() override;
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    int maxRows() const override { return MaxRows; }
    // The library writes each row out to its own file as the next one begins: nothing to make room for.
    void reserve(qsizetype) override {}
    void setText(int row, int column, QStringView text) override;
    void setNumber(int row, int column, double value) override;
    // Can be called once.
    void save(const QString &fileName) override;

private:
    void check(int status, int row, int column) const;

    QTemporaryDir m_folder;
    QString m_path;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
};
