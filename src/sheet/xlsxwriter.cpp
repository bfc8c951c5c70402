/*
 * Builds an .xlsx workbook with one sheet of inline-string and number cells, all in memory.
 * setText and setNumber go through beginCell, which checks the position, opens a new row when the
 * row changes and writes the start of the cell straight into m_rows; the caller writes the rest
 * and cuts m_rows back to its real end, so cells must arrive row by row and left to right.
 * workbook() wraps m_rows with a head carrying the used range and with the closing tags, then
 * packs it and the fixed parts through minizip into one QByteArray, which save() writes through
 * QSaveFile.
 */
#include "sheet/xlsxwriter.h"

#include "common/error.h"
#include "common/fileerror.h"
#include "sheet/zipmemory.h"

#include <QDir>
#include <QSaveFile>

#include <minizip/zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// A cell holds at most this many characters.
constexpr qsizetype MaxText = 32767;
// The sheet's markup around the cells is a few dozen bytes a cell; the rest is the values.
constexpr qsizetype CellBytes = 48;
// The most a cell's markup and its row's take beside the value: "</row><row r=\"1048576\">", a reference and
// an inline string's tags.
constexpr qsizetype CellMarkup = 128;
// Deflate's fastest level: the sheet is mostly repeated markup, which it packs nearly as well as the default.
constexpr int PackLevel = 1;
// minizip takes at most this many bytes a call.
constexpr qsizetype WriteChunk = 1 << 30;

// Copies a string literal without its terminating zero and returns the end, so writes can be
// chained.
template <std::size_t N>
char *put(char *at, const char (&text)[N])
{
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}

const char XmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

const char ContentTypes[] =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";

const char PackageRelationships[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

const char WorkbookRelationships[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

// Excel's default style: Calibri of 11 points, the general number format.
const char Styles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "</font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
    "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";

const char WorksheetStart[] =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
const char WorksheetEnd[] =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

// A cell's reference: the column's letters, then the row's number, both counted from 1.
char *putReference(char *at, int row, int column)
{
    // Letters are filled from the right end of the array; columns up to 16384 need at most three.
    char letters[4];
    int first = sizeof letters;
    // Bijective base 26: for column 27 (n = 28), the last letter is 'B' and n becomes 1, giving
    // 'A', so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters[--first] = char('A' + (n - 1) % 26);
    std::memcpy(at, letters + first, sizeof letters - first);
    // The row number goes right after the letters; the caller's buffer holds at least 16 bytes.
    return std::to_chars(at + sizeof letters - first, at + 16, row + 1).ptr;
}

void appendReference(QByteArray &out, int row, int column)
{
    char reference[16];
    out.append(reference, putReference(reference, row, column) - reference);
}

// Writes c at `at` in UTF-8; returns the end.
char *putUtf8(char *at, char32_t c)
{
    // The usual UTF-8 ranges: one byte below 0x80, two below 0x800, three below 0x10000, four
    // above.
    if (c < 0x80) {
        *at++ = char(c);
    } else if (c < 0x800) {
        *at++ = char(0xC0 | c >> 6);
        *at++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = char(0xE0 | c >> 12);
        *at++ = char(0x80 | (c >> 6 & 0x3F));
        *at++ = char(0x80 | (c & 0x3F));
    } else {
        *at++ = char(0xF0 | c >> 18);
        *at++ = char(0x80 | (c >> 12 & 0x3F));
        *at++ = char(0x80 | (c >> 6 & 0x3F));
        *at++ = char(0x80 | (c & 0x3F));
    }
    return at;
}

char *putHexEscape(char *at, char16_t c)
{
    static const char hex[] = "0123456789ABCDEF";
    // Always seven bytes, e.g. 0xFFFE becomes "_xFFFE_", the form that Unescape in the reader
    // turns back into one character.
    const char b[] = {'_', 'x', hex[c >> 12], hex[c >> 8 & 15], hex[c >> 4 & 15], hex[c & 15], '_'};
    std::memcpy(at, b, sizeof b);
    return at + sizeof b;
}

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// A package being written into memory, part after part, each part given in one or more pieces.
class Package
{
public:
    // Reserves the guessed packed size up front so that the memory buffer rarely grows while
    // packing.
    explicit Package(qsizetype expected)
    {
        m_memory.bytes.reserve(expected);
        zlib_filefunc64_def io = m_memory.functions();
        m_zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &io);
        if (!m_zip)
            throw PelloraError(QStringLiteral("无法创建Excel工作簿。"));
    }
    ~Package()
    {
        // Closes the zip only when finish has not done so already, for example when add throws.
        if (m_zip)
            zipClose(m_zip, nullptr);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    void add(const char *name, std::initializer_list<QByteArrayView> pieces)
    {
        qsizetype size = 0;
        for (const QByteArrayView piece : pieces)
            size += piece.size();
        // The packaging's own date, as spreadsheet programs write it: the same cells give the same file.
        zip_fileinfo info{};
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 1980;
        // The entry asks for zip64 only when its size reaches the 32-bit limit.
        bool ok = zipOpenNewFileInZip64(m_zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, PackLevel,
                                        size >= 0xFFFFFFFFLL ? 1 : 0)
            == ZIP_OK;
        for (const QByteArrayView piece : pieces) {
            // Pieces are written in chunks because zipWriteInFileInZip takes its length as an
            // unsigned int; a failed write stops the rest.
            for (qsizetype at = 0; ok && at < piece.size(); at += WriteChunk) {
                const qsizetype n = std::min(WriteChunk, piece.size() - at);
                ok = zipWriteInFileInZip(m_zip, piece.data() + at, unsigned(n)) == ZIP_OK;
            }
        }
        // The entry is closed even after a failed write, before the failure is reported.
        if (zipCloseFileInZip(m_zip) != ZIP_OK || !ok)
            throw PelloraError(QStringLiteral("无法创建Excel工作簿。"));
    }

    QByteArray finish()
    {
        // m_zip is cleared first, so the destructor never closes the zip a second time.
        const int status = zipClose(m_zip, nullptr);
        m_zip = nullptr;
        if (status != ZIP_OK)
            throw PelloraError(QStringLiteral("无法创建Excel工作簿。"));
        return std::move(m_memory.bytes);
    }

private:
    ZipMemory m_memory;
    zipFile m_zip = nullptr;
};

} // namespace

// Excel allows sheet names of at most 31 characters.
XlsxWriter::XlsxWriter(const QString &sheetName) : m_sheetName(sheetName.left(31)) {}

void XlsxWriter::reserve(qsizetype cells)
{
    // The reservation is a guess of the markup and values per cell, so most workbooks never
    // reallocate m_rows.
    m_rows.reserve(cells * CellBytes);
}

void XlsxWriter::appendEscaped(QByteArray &out, QStringView text, bool attribute)
{
    const qsizetype start = out.size();
    // Grows the buffer to room for the worst case, then cuts it back to the bytes actually
    // written.
    out.resize(start + text.size() * MaxEscapedBytes);
    out.resize(putEscaped(out.data() + start, text, attribute) - out.constData());
}

char *XlsxWriter::putEscaped(char *at, QStringView text, bool attribute)
{
    const char16_t *c = text.utf16();
    const char16_t *end = c + text.size();
    for (; c < end; ++c) {
        // Non-ASCII units are written as UTF-8: pairs are joined, lone surrogates become U+FFFD,
        // and the two noncharacters become hex escapes.
        if (*c >= 0x80) {
            if (QChar::isHighSurrogate(*c) && c + 1 < end && QChar::isLowSurrogate(c[1])) {
                at = putUtf8(at, QChar::surrogateToUcs4(c[0], c[1]));
                ++c;
            } else if (QChar::isSurrogate(*c)) {
                at = putUtf8(at, 0xFFFD);
            } else if (*c == 0xFFFE || *c == 0xFFFF) {
                at = putHexEscape(at, *c);
            } else {
                at = putUtf8(at, *c);
            }
            continue;
        }
        switch (*c) {
        case u'&':
            at = put(at, "&amp;");
            break;
        case u'<':
            at = put(at, "&lt;");
            break;
        // Also where it would close "]]>".
        case u'>':
            at = put(at, "&gt;");
            break;
        case u'"':
            // A double quote must be escaped only inside an attribute.
            at = attribute ? put(at, "&quot;") : put(at, "\"");
            break;
        // A reader turns a line end's CR into LF and, in an attribute, a tab or LF into a blank.
        case u'\r':
            // A carriage return is always escaped, because a reader would otherwise turn it into a
            // line feed.
            at = put(at, "&#13;");
            break;
        case u'\t':
            at = attribute ? put(at, "&#9;") : put(at, "\t");
            break;
        case u'\n':
            at = attribute ? put(at, "&#10;") : put(at, "\n");
            break;
        // For example, "_x0041_" is written as "_x005F_x0041_", so reading it back gives the
        // underscore and then "x0041_" unchanged.
        case u'_':
            // A text that reads as an escape keeps its underscore by escaping it.
            if (end - c >= 7 && c[1] == u'x' && isHex(c[2]) && isHex(c[3]) && isHex(c[4]) && isHex(c[5]) && c[6] == u'_')
                at = putHexEscape(at, *c);
            else
                *at++ = '_';
            break;
        default:
            // Control characters other than tab, CR and LF cannot appear in XML, so they are
            // written as hex escapes.
            if (*c < 0x20)
                at = putHexEscape(at, *c);
            else
                *at++ = char(*c);
        }
    }
    return at;
}

char *XlsxWriter::beginCell(int row, int column, qsizetype room)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw PelloraError(QStringLiteral("第%1行第%2列超出了工作表的范围").arg(row + 1).arg(column + 1));
    // A cell left of or above the last written one is refused, because the bytes for it have
    // already been written in order.
    if (row < m_row || (row == m_row && column <= m_column))
        throw PelloraError(
            QStringLiteral("第%1行第%2列无法写入：单元格须逐行从左到右写入").arg(row + 1).arg(column + 1));
    // Written in place, in room for the longest markup of a cell and its row; the caller cuts off what is left.
    const qsizetype start = m_rows.size();
    // room is what the caller will write after the start of the cell, and CellMarkup covers the
    // row and cell tags.
    m_rows.resize(start + CellMarkup + room);
    char *at = m_rows.data() + start;
    // The first row has no row before it to close; later rows close the one still open.
    if (row != m_row) {
        if (m_row < 0)
            m_firstRow = row;
        else
            at = put(at, "</row>");
        at = put(at, "<row r=\"");
        // Eight bytes hold any row number up to 1048576.
        at = std::to_chars(at, at + 8, row + 1).ptr;
        at = put(at, "\">");
        m_row = row;
    }
    m_column = column;
    // The used range's columns are the smallest and largest seen in any row, while its rows are
    // the first and the current one.
    m_firstColumn = std::min(m_firstColumn, column);
    m_lastColumn = std::max(m_lastColumn, column);
    at = put(at, "<c r=\"");
    at = putReference(at, row, column);
    *at++ = '"';
    return at;
}

void XlsxWriter::setText(int row, int column, QStringView text)
{
    // Excel holds at most 32767 characters in a cell, so longer text is cut off.
    text = text.left(MaxText);
    char *at = beginCell(row, column, text.size() * MaxEscapedBytes);
    // Blanks at either end stay only where the text says so.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    // Without xml:space="preserve", blanks at either end of the text could be dropped by a reader.
    if (!text.isEmpty() && (blank(text.front()) || blank(text.back())))
        at = put(at, " t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    else
        at = put(at, " t=\"inlineStr\"><is><t>");
    at = putEscaped(at, text);
    at = put(at, "</t></is></c>");
    m_rows.resize(at - m_rows.constData());
}

void XlsxWriter::setNumber(int row, int column, double value)
{
    // 32 bytes fit the longest shortest-form text of any double.
    char *at = beginCell(row, column, 32);
    // No number of the file format is infinite or not a number: such a value shows as the error Excel gives it.
    if (!std::isfinite(value)) {
        at = put(at, " t=\"e\"><v>#NUM!</v></c>");
    } else {
        // The shortest text that reads back as the same value.
        at = put(at, "><v>");
        // std::to_chars with no format gives the shortest text that reads back as exactly the same
        // double.
        at = std::to_chars(at, at + 32, value).ptr;
        at = put(at, "</v></c>");
    }
    m_rows.resize(at - m_rows.constData());
}

QByteArray XlsxWriter::workbook() const
{
    QByteArray workbook = XmlDeclaration;
    workbook.append("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                    "<bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
                    "windowHeight=\"9660\"/></bookViews><sheets><sheet name=\"");
    // The sheet name goes inside an attribute, so quotes, tabs and line ends in it are escaped.
    appendEscaped(workbook, m_sheetName, true);
    workbook.append("\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>"
                    "</workbook>");

    // The used range, "A1" for an empty sheet.
    QByteArray head = XmlDeclaration;
    head.append(WorksheetStart);
    head.append("<dimension ref=\"");
    // With one cell at A1 and another at D3, the range reads "A1:D3"; a sheet with one cell gives
    // just its reference.
    if (m_row < 0) {
        head.append("A1");
    } else {
        appendReference(head, m_firstRow, m_firstColumn);
        if (m_firstRow != m_row || m_firstColumn != m_lastColumn) {
            head.append(':');
            appendReference(head, m_row, m_lastColumn);
        }
    }
    head.append("\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                "<sheetFormatPr defaultRowHeight=\"15\"/>");
    // An empty sheet writes a self-closing sheetData and no tail, since no row is open.
    head.append(m_row < 0 ? "<sheetData/>" : "<sheetData>");
    const QByteArrayView tail = m_row < 0 ? QByteArrayView() : QByteArrayView("</row></sheetData>");

    // The sheet is given as its head, the rows, the closing tags and the fixed end, so m_rows is
    // never copied into one buffer.
    Package package(m_rows.size() / 6 + 8192);
    package.add("[Content_Types].xml", {XmlDeclaration, ContentTypes});
    package.add("_rels/.rels", {XmlDeclaration, PackageRelationships});
    package.add("xl/_rels/workbook.xml.rels", {XmlDeclaration, WorkbookRelationships});
    package.add("xl/workbook.xml", {workbook});
    package.add("xl/styles.xml", {XmlDeclaration, Styles});
    package.add("xl/worksheets/sheet1.xml", {head, m_rows, tail, WorksheetEnd});
    return package.finish();
}

void XlsxWriter::save(const QString &fileName)
{
    const QByteArray bytes = workbook();
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PelloraError(QStringLiteral("无法创建文件“%1”：%2")
                               .arg(QDir::toNativeSeparators(fileName), FileErrorReason(file)));
}
