#include "common/spreadsheet.h"

#include "common/dbgrid.h"
#include "common/error.h"
#include "common/filedialogs.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/xlswriter.h"
#include "data/query.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>

namespace {

// The hourglass for as long as the workbook is being built and written.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

bool IsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The grid's shown columns in the order the operator sees them: field name and title.
QList<QPair<QString, QString>> ShownColumns(const DbGrid *grid)
{
    const QStringList fields = grid->visibleFields();
    const QHeaderView *header = grid->horizontalHeader();
    QList<QPair<QString, QString>> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= fields.size() || grid->isColumnHidden(logical))
            continue;
        columns.append({fields.at(logical),
                        grid->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString()});
    }
    return columns;
}

XlsWriter Sheet(const DbGrid *grid)
{
    Query *query = grid->query();
    const QList<QPair<QString, QString>> columns = ShownColumns(grid);
    XlsWriter book;
    for (int n = 0; n < columns.size(); ++n)
        book.setText(0, n, columns.at(n).second);

    // The rows are walked without the grid following, and the current record is back in place afterwards.
    const QSignalBlocker quiet(query);
    const int current = query->row();
    int row = 1;
    for (query->first(); !query->eof() && row < XlsWriter::MaxRows; query->next(), ++row) {
        for (int n = 0; n < columns.size(); ++n) {
            const QVariant value = query->value(columns.at(n).first);
            const QString text = Query::displayText(value);
            if (text.isEmpty())
                continue;
            // A number goes in as the number its shown text stands for; every other value as its text.
            if (IsNumber(value))
                book.setNumber(row, n, text.toDouble());
            else
                book.setText(row, n, text);
        }
    }
    query->setRow(current);
    return book;
}

} // namespace

void ExportGridToSpreadsheet(DbGrid *grid)
{
    if (!grid || !grid->query() || !grid->query()->hasRows())
        return;
    // One sheet holds 65535 records under the title row.
    if (grid->query()->recordCount() >= XlsWriter::MaxRows
        && !Messages::ask(QStringLiteral("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"),
                          QStringLiteral("询问")))
        return;

    QString fileName = FileDialogs::saveFile(grid->window(), QString(), QStringLiteral("Excel文件(*.xls)"));
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QLatin1String(".xls"), Qt::CaseSensitive))
        fileName += QLatin1String(".xls");
    // The question concerns the file that will be replaced, which is the name with its extension.
    if (QFileInfo::exists(fileName)
        && !Messages::ask(QStringLiteral("该文件已经存在，要覆盖吗？"), QStringLiteral("询问")))
        return;

    try {
        const WaitCursor wait;
        Sheet(grid).save(fileName);
    } catch (const PelloraError &e) {
        Messages::error(e.message());
        return;
    }
    Shell::open(fileName);
}
