#include "sheet/xlsxwriter.h"

#include "common/error.h"
#include "common/fileerror.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <xlsxwriter.h>

XlsxWriter::XlsxWriter(const QString &sheetName)
{
    if (!m_folder.isValid())
        throw PelloraError(QStringLiteral("无法创建临时文件夹：%1").arg(m_folder.errorString()));
    m_path = m_folder.filePath(QStringLiteral("book.xlsx"));
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray folder = QFile::encodeName(m_folder.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(folder.constData());
    options.use_zip64 = LXW_TRUE;
    m_book = workbook_new_opt(path.constData(), &options);
    if (m_book)
        m_sheet = workbook_add_worksheet(m_book, sheetName.left(31).toUtf8().constData());
    if (!m_sheet)
        throw PelloraError(QStringLiteral("无法创建Excel工作簿。"));
}

XlsxWriter::~XlsxWriter()
{
    // A workbook that was never saved is dropped without writing anything.
    if (m_book)
        lxw_workbook_free(m_book);
}

void XlsxWriter::check(int status, int row, int column) const
{
    if (status != LXW_NO_ERROR)
        throw PelloraError(QStringLiteral("第%1行第%2列无法写入：%3")
                               .arg(row + 1)
                               .arg(column + 1)
                               .arg(QString::fromUtf8(lxw_strerror(lxw_error(status)))));
}

void XlsxWriter::setText(int row, int column, QStringView text)
{
    // A cell holds at most 32767 characters.
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.left(32767).toUtf8().constData(),
                                 nullptr),
          row, column);
}

void XlsxWriter::setNumber(int row, int column, double value)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr), row, column);
}

void XlsxWriter::save(const QString &fileName)
{
    const lxw_error status = workbook_close(m_book);
    m_book = nullptr;
    QFile made(m_path);
    QSaveFile file(fileName);
    if (status != LXW_NO_ERROR || !made.open(QIODevice::ReadOnly))
        throw PelloraError(QStringLiteral("无法创建文件“%1”：%2")
                               .arg(fileName, QString::fromUtf8(lxw_strerror(status))));
    const QByteArray bytes = made.readAll();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PelloraError(QStringLiteral("无法创建文件“%1”：%2")
                               .arg(QDir::toNativeSeparators(fileName), FileErrorReason(file)));
}
