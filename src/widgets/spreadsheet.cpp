#include "widgets/spreadsheet.h"

#include "common/error.h"
#include "sheet/xlswriter.h"
#include "sheet/xlsxwriter.h"
#include "data/query.h"
#include "widgets/dbgrid.h"
#include "widgets/filedialogs.h"
#include "widgets/longwork.h"
#include "widgets/messages.h"
#include "widgets/shell.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <memory>
#include <span>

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

// A real as the value its shown text (up to 15 significant digits) stands for: 0.1 + 0.2 goes out as 0.3.
double ShownNumber(double value)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
    double shown = value;
    std::from_chars(digits, written.ptr, shown);
    return shown;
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

const QString XlsFilter = QStringLiteral("Excel文件(*.xls)");
const QString XlsxFilter = QStringLiteral("Excel工作簿(*.xlsx)");

// Writes the titles and the records into the book, as many as its sheet holds, with progress. False when the
// operator cancelled; the book is then incomplete and must not be saved.
bool FillSheet(DbGrid *grid, SheetWriter &book)
{
    const Query *query = grid->query();
    const QList<QPair<QString, QString>> columns = ShownColumns(grid);
    QStringList fields;
    for (int n = 0; n < columns.size(); ++n) {
        fields << columns.at(n).first;
        book.setText(0, n, columns.at(n).second);
    }

    const int records = std::min(query->recordCount(), book.maxRows() - 1);
    book.reserve(qsizetype(records + 1) * columns.size());
    LongWork work(grid->window(), QStringLiteral("正在导出到Excel文件……"), records);
    // Texts are decoded into one buffer that every cell reuses, as QString::fromUtf8 decodes them (a leading
    // byte order mark dropped, a wrong byte as U+FFFD).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text;
    const auto write = [&](int row, std::span<const StoredCell> cells) {
        for (int n = 0; n < int(cells.size()); ++n) {
            const StoredCell &cell = cells[std::size_t(n)];
            // A number goes in as a number; a text as it stands, an empty one not at all.
            switch (cell.kind) {
            case StoredCell::Kind::Null:
                break;
            case StoredCell::Kind::Integer:
                book.setNumber(row + 1, n, double(cell.integer));
                break;
            case StoredCell::Kind::Real:
                book.setNumber(row + 1, n, ShownNumber(cell.real));
                break;
            case StoredCell::Kind::Text: {
                text.resize(utf8.requiredSpace(cell.text.size()));
                const QChar *end = utf8.appendToBuffer(text.data(), cell.text);
                if (end != text.constData())
                    book.setText(row + 1, n, QStringView(text.constData(), end));
                break;
            }
            }
        }
    };
    // Progress is reported, and the cancel taken, between blocks of rows.
    constexpr int Block = 64;
    for (int first = 0; first < records; first += Block) {
        if (!work.step(first))
            return false;
        query->readRows(first, std::min(Block, records - first), fields, write);
    }
    return work.step(records);
}

} // namespace

void ExportGridToSpreadsheet(DbGrid *grid)
{
    if (!grid || !grid->query() || !grid->query()->hasRows())
        return;

    QString type;
    QString fileName =
        FileDialogs::saveFile(grid->window(), QString(), XlsFilter + QStringLiteral(";;") + XlsxFilter, QString(), &type);
    if (fileName.isEmpty())
        return;
    const bool xlsx = type == XlsxFilter || fileName.endsWith(QLatin1String(".xlsx"));
    const QString extension = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
    if (!fileName.endsWith(extension, Qt::CaseSensitive))
        fileName += extension;
    std::unique_ptr<SheetWriter> book;
    try {
        book = xlsx ? std::unique_ptr<SheetWriter>(std::make_unique<XlsxWriter>())
                    : std::unique_ptr<SheetWriter>(std::make_unique<XlsWriter>());
    } catch (const PelloraError &e) {
        Messages::error(e.message());
        return;
    }
    // One sheet holds its row count less the title row; only then is the operator asked.
    if (grid->query()->recordCount() >= book->maxRows()
        && !Messages::ask(QStringLiteral("需要导出的数据过大，Excel最大只能容纳%1行,是否还要继续？").arg(book->maxRows()),
                          QStringLiteral("询问")))
        return;
    // The question concerns the file that will be replaced, which is the name with its extension.
    if (QFileInfo::exists(fileName)
        && !Messages::ask(QStringLiteral("该文件已经存在，要覆盖吗？"), QStringLiteral("询问")))
        return;

    try {
        const WaitCursor wait;
        // Cancelled: nothing is written, a file of that name stays as it was.
        if (!FillSheet(grid, *book))
            return;
        book->save(fileName);
    } catch (const PelloraError &e) {
        Messages::error(e.message());
        return;
    }
    if (!Shell::open(fileName))
        Messages::notice(QStringLiteral("已导出到文件：%1\n本机没有能打开它的电子表格程序，请到该文件夹中取用。")
                             .arg(QDir::toNativeSeparators(fileName)));
}
