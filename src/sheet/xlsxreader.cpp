/*
 * Reads the first worksheet of an .xlsx package held in memory into SheetCells. Package opens the
 * zip through minizip over the given bytes and indexes each entry by its lowercased name.
 * Relations follows a part's .rels file to the parts it points at, and Book uses them to go from
 * the package to the workbook part, its first sheet, the shared strings and the number format kind
 * of each cell style. ReadXlsxSheet then scans the sheet part, keeping the current row and column
 * for cells that give no reference, and hands each cell to ReadCell, which turns its value into
 * text, a boolean, an error value or an unreadable mark; every refusal goes through
 * RefuseDamagedFile.
 */
#include "sheet/xlsxreader.h"

#include "sheet/damagedfile.h"
#include "sheet/numberformat.h"

#include "sheet/xmlscanner.h"
#include "sheet/zipmemory.h"

#include <QDateTime>
#include <QDir>
#include <QHash>

#include <minizip/unzip.h>

#include <cstring>
#include <string>

namespace {

// Limits no workbook of products or customers comes near.
constexpr qint64 MaxPartSize = 256 * 1024 * 1024;
// The cap for relationships, the workbook part and the styles; shared strings and the sheet itself
// get MaxPartSize.
constexpr qint64 MaxSmallPartSize = 16 * 1024 * 1024;
// Checked while listing the directory, so a package cannot make the part index grow without end.
constexpr int MaxEntries = 10000;
// The same bounds as Excel's sheets: column XFD is 16384, and rows run to 1048576; ParseReference
// and ReadXlsxSheet refuse anything beyond them.
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

// The package's parts by name (OOXML names them without regard to case).
class Package
{
public:
    // m_memory is built from the bytes before the zip is opened, because the io functions read
    // through it; it must stay declared before m_zip.
    explicit Package(const QByteArray &bytes) : m_memory{bytes}
    {
        zlib_filefunc64_def io = m_memory.functions();
        m_zip = unzOpen2_64("", &io);
        if (!m_zip)
            RefuseDamagedFile(QStringLiteral("不是有效的压缩包"));
        // A constructor that throws runs no destructor: the package is closed here (a leak the fuzzer found).
        try {
            // Any refusal while listing unwinds through the catch below.
            listParts();
        } catch (...) {
            unzClose(m_zip);
            throw;
        }
    }
    // m_zip is never null here, since the constructor refuses the bytes when opening fails.
    ~Package() { unzClose(m_zip); }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    // Names are compared lowercased, both here and when they are stored in listParts.
    bool has(const QString &name) const { return m_parts.contains(name.toLower()); }

    // A part unpacked whole, refused when it holds more than `limit` bytes, whatever the package claims.
    QByteArray read(const QString &name, qint64 limit);

private:
    // Stores each entry's position in the directory, so read can jump straight to a part by name
    // without scanning again.
    void listParts()
    {
        int status = unzGoToFirstFile(m_zip);
        while (status == UNZ_OK) {
            if (m_parts.size() >= MaxEntries)
                RefuseDamagedFile(QStringLiteral("压缩包中的文件过多"));
            char name[512];
            unz_file_info64 info;
            unz64_file_pos position;
            if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
                || unzGetFilePos64(m_zip, &position) != UNZ_OK)
                RefuseDamagedFile(QStringLiteral("压缩包目录无效"));
            m_parts.insert(QString::fromUtf8(name).toLower(), position);
            status = unzGoToNextFile(m_zip);
        }
        // The loop also ends on a read error, which shows as any status other than the end of the
        // list.
        if (status != UNZ_END_OF_LIST_OF_FILE)
            RefuseDamagedFile(QStringLiteral("压缩包目录无效"));
    }

    ZipMemory m_memory;
    unzFile m_zip = nullptr;
    QHash<QString, unz64_file_pos> m_parts;
};

QByteArray Package::read(const QString &name, qint64 limit)
{
    auto found = m_parts.constFind(name.toLower());
    if (found == m_parts.constEnd())
        RefuseDamagedFile(QStringLiteral("缺少“%1”").arg(name));
    unz64_file_pos position = found.value();
    unz_file_info64 info;
    if (unzGoToFilePos64(m_zip, &position) != UNZ_OK
        || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        RefuseDamagedFile(QStringLiteral("压缩包目录无效"));
    // The signed cast turns a size above the qint64 range negative, so the unsigned comparison is
    // what catches such a size.
    if (qint64(info.uncompressed_size) > limit || info.uncompressed_size > ZPOS64_T(limit))
        RefuseDamagedFile(QStringLiteral("工作簿中的内容超过了允许的大小"));
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        RefuseDamagedFile(QStringLiteral("压缩数据无效"));
    QByteArray part;
    // Room for what the part claims to hold, as far as deflating the bytes the package has could give it.
    part.reserve(qsizetype(qMin<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(m_memory.bytes.size()) * 1032 + 4096)));
    constexpr int Piece = 1 << 20;
    // Reads in pieces of 1 MiB: each time the part grows by a piece, then shrinks back to the
    // bytes actually read.
    for (;;) {
        const qsizetype size = part.size();
        part.resize(size + Piece);
        const int count = unzReadCurrentFile(m_zip, part.data() + size, Piece);
        part.resize(size + qMax(count, 0));
        // The limit is checked after every piece, so a size header that lies cannot make this
        // unpack more than the limit plus one piece.
        if (count < 0 || part.size() > limit) {
            unzCloseCurrentFile(m_zip);
            RefuseDamagedFile(count < 0 ? QStringLiteral("压缩数据无效")
                                        : QStringLiteral("工作簿中的内容超过了允许的大小"));
        }
        // A count of 0 means the entry has no more data.
        if (count == 0)
            break;
    }
    unzCloseCurrentFile(m_zip);
    return part;
}

// A leading slash names a path from the package root; otherwise the target is taken relative to
// the base's folder, e.g. base "xl/workbook.xml" and target "worksheets/sheet1.xml" give
// "xl/worksheets/sheet1.xml".
QString Resolve(const QString &base, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(base.left(base.lastIndexOf(QLatin1Char('/')) + 1) + target);
}

QString Text(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8);
}

// A part's relationships, by the last step of their type and by their id, to the parts they point at.
struct Relations
{
    QHash<QString, QString> byType;
    QHash<QString, QString> byId;

    // For "xl/workbook.xml" the file read is "xl/_rels/workbook.xml.rels"; an empty part name
    // gives the package's own "_rels/.rels". A part with no such file has no relations.
    Relations(Package &package, const QString &part)
    {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        const QString rels =
            part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
        if (!package.has(rels))
            return;
        XmlScanner xml(package.read(rels, MaxSmallPartSize));
        for (XmlScanner::Token t; (t = xml.next()) != XmlScanner::Done;) {
            // External targets name no part of the package, so they are skipped.
            if (t != XmlScanner::Start || !xml.is("Relationship") || xml.attribute("TargetMode") == "External")
                continue;
            const QString target = Resolve(part, Text(xml.attribute("Target")));
            // The type's last path step is the key, e.g. ".../relationships/styles" gives
            // "styles"; a second relation of the same type replaces the first.
            byType.insert(Text(xml.attribute("Type")).section(QLatin1Char('/'), -1), target);
            byId.insert(Text(xml.attribute("Id")), target);
        }
    }
};

// OOXML writes characters that XML cannot hold as _xHHHH_.
QString Unescape(QString text)
{
    // After a replacement the search goes on one character further, so the character just written
    // is never read as part of a new escape.
    for (qsizetype at = text.indexOf(QLatin1String("_x")); at >= 0; at = text.indexOf(QLatin1String("_x"), at + 1)) {
        // An escape needs all seven characters, "_x", four hex digits and the closing underscore,
        // e.g. "_x000D_" becomes one carriage return.
        if (at + 7 > text.size() || text.at(at + 6) != u'_')
            continue;
        bool ok = false;
        const ushort code = text.mid(at + 2, 4).toUShort(&ok, 16);
        if (ok)
            text.replace(at, 7, QChar(code));
    }
    return text;
}

// The text of a string item (<si> or <is>, just started): its <t> elements without the phonetic guide (<rPh>).
// `scratch` is only room to gather the runs of rich text in.
QString StringItem(XmlScanner &xml, std::string &scratch)
{
    // Reads until the End token that brings the scanner back to the item's starting depth, which
    // is the item's own end tag.
    const int depth = xml.depth();
    scratch.clear();
    bool phonetic = false;
    for (XmlScanner::Token t; (t = xml.next()) != XmlScanner::End || xml.depth() != depth;) {
        // rPh turns the phonetic flag on at its start and off at its end, so <t> elements inside
        // it are left out.
        if (xml.is("rPh"))
            phonetic = t == XmlScanner::Start;
        else if (t == XmlScanner::Start && xml.is("t") && !phonetic)
            xml.appendText(scratch);
    }
    return Unescape(QString::fromUtf8(scratch.data(), qsizetype(scratch.size())));
}

// Any other value, an empty one included, counts as false.
bool IsTrue(QByteArrayView value)
{
    return value == "1" || value == "true";
}

// What the workbook part and its neighbours say about the first sheet.
struct Book
{
    QString sheet;
    bool date1904 = false;
    QStringList strings;
    QVector<NumberFormat::Kind> xfKinds;

    explicit Book(Package &package)
    {
        // The workbook part comes from the package's officeDocument relation, with the usual path
        // as a fallback when the package has none.
        const QString workbook = Relations(package, QString()).byType.value(QStringLiteral("officeDocument"),
                                                                            QStringLiteral("xl/workbook.xml"));
        if (!package.has(workbook))
            RefuseDamagedFile(QStringLiteral("不是Excel工作簿"));
        const Relations relations(package, workbook);
        {
            XmlScanner xml(package.read(workbook, MaxSmallPartSize));
            // Scanning stops once the first sheet is found, so only a workbookPr before it is
            // read.
            for (XmlScanner::Token t; (t = xml.next()) != XmlScanner::Done && sheet.isEmpty();) {
                if (t != XmlScanner::Start)
                    continue;
                if (xml.is("workbookPr"))
                    date1904 = IsTrue(xml.attribute("date1904"));
                else if (xml.is("sheet"))
                    sheet = relations.byId.value(Text(xml.prefixedAttribute("id")));
            }
        }
        if (sheet.isEmpty() || !package.has(sheet))
            RefuseDamagedFile(QStringLiteral("工作簿中没有工作表"));

        const QString shared = relations.byType.value(QStringLiteral("sharedStrings"));
        if (!shared.isEmpty() && package.has(shared)) {
            QByteArray part = package.read(shared, MaxPartSize);
            // No string item takes fewer bytes than "<si/>".
            const qsizetype most = part.size() / 5;
            XmlScanner xml(std::move(part));
            std::string scratch;
            for (XmlScanner::Token t; (t = xml.next()) != XmlScanner::Done;) {
                if (t != XmlScanner::Start)
                    continue;
                if (xml.is("si"))
                    strings.append(StringItem(xml, scratch));
                else if (xml.is("sst"))
                    strings.reserve(qMin<qsizetype>(most, xml.attribute("uniqueCount").toInt()));
            }
        }

        const QString styles = relations.byType.value(QStringLiteral("styles"));
        if (!styles.isEmpty() && package.has(styles)) {
            QHash<int, QString> codes;
            QVector<int> xfFormats;
            bool cellXfs = false;
            XmlScanner xml(package.read(styles, MaxSmallPartSize));
            for (XmlScanner::Token t; (t = xml.next()) != XmlScanner::Done;) {
                // cellXfs is true only between its start and end tags, so the <xf> elements of
                // cellStyleXfs are not counted.
                if (xml.is("cellXfs"))
                    cellXfs = t == XmlScanner::Start;
                else if (t == XmlScanner::Start && xml.is("numFmt"))
                    codes.insert(xml.attribute("numFmtId").toInt(), Text(xml.attribute("formatCode")));
                else if (t == XmlScanner::Start && cellXfs && xml.is("xf"))
                    xfFormats.append(xml.attribute("numFmtId").toInt());
            }
            // Kinds are worked out only after every custom format code has been collected.
            for (int id : xfFormats)
                xfKinds.append(NumberFormat::kindOf(id, codes.value(id)));
        }
    }

    NumberFormat::Kind kind(int xf) const
    {
        // A style number outside the list, such as one in a workbook with no styles part, reads as
        // a plain number.
        return xf >= 0 && xf < xfKinds.size() ? xfKinds.at(xf) : NumberFormat::Kind::Number;
    }
};

// "B12" as row 11 and column 1; false when the text is no cell reference inside the sheet.
bool ParseReference(QByteArrayView reference, int &row, int &column)
{
    // Up to three letters, then one to seven digits; "XFD1048576" is the largest reference that
    // passes.
    qsizetype i = 0;
    int c = 0;
    for (; i < reference.size() && i < 3; ++i) {
        // Clearing bit 0x20 turns lowercase letters into uppercase ones, so "b12" reads like
        // "B12".
        const char letter = reference.at(i) & ~0x20;
        if (letter < 'A' || letter > 'Z')
            break;
        c = c * 26 + (letter - 'A' + 1);
    }
    // Refuses a reference that starts with no letter, has no digits after its letters, or has more
    // than seven digits.
    if (i == 0 || i == reference.size() || reference.size() - i > 7)
        return false;
    int r = 0;
    for (; i < reference.size(); ++i) {
        const char digit = reference.at(i);
        if (digit < '0' || digit > '9')
            return false;
        r = r * 10 + (digit - '0');
    }
    if (r < 1 || r > MaxRows || c < 1 || c > MaxColumns)
        return false;
    row = r - 1;
    column = c - 1;
    return true;
}

// How many cells the sheet's dimension ("A1:R65536") spans, as far as a part of this size can hold them (no
// cell with a value takes fewer bytes than "<c><v>0</v></c>"); 0 when it names none.
qsizetype CellsWithin(QByteArrayView dimension, qsizetype partSize)
{
    // "A1:R65536" spans 65536 rows by 18 columns, 1179648 cells; a single reference like "A1"
    // counts as one cell.
    const qsizetype colon = dimension.indexOf(':');
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    if (!ParseReference(colon < 0 ? dimension : dimension.first(colon), firstRow, firstColumn)
        || !ParseReference(colon < 0 ? dimension : dimension.sliced(colon + 1), lastRow, lastColumn)
        || lastRow < firstRow || lastColumn < firstColumn)
        return 0;
    // The product is worked out in qsizetype, so even the largest range cannot overflow.
    return qMin(qsizetype(lastRow - firstRow + 1) * (lastColumn - firstColumn + 1), partSize / 15);
}

enum class CellType { Number, SharedString, InlineString, FormulaString, Boolean, Error, Date };

// A cell with no "t" attribute, or an unknown one, is read as a number.
CellType TypeOf(QByteArrayView type)
{
    if (type == "s")
        return CellType::SharedString;
    if (type == "inlineStr")
        return CellType::InlineString;
    if (type == "str")
        return CellType::FormulaString;
    if (type == "b")
        return CellType::Boolean;
    if (type == "e")
        return CellType::Error;
    if (type == "d")
        return CellType::Date;
    return CellType::Number;
}

// The cell just started: its value from the shared strings, its own text or its number and style.
// `scratch` and `runs` are room for the value's and an inline string's text, kept from cell to cell.
void ReadCell(XmlScanner &xml, const Book &book, int row, int column, SheetCells &cells, std::string &scratch,
              std::string &runs)
{
    // The attributes are gone once the cell's content is read.
    const CellType type = TypeOf(xml.attribute("t"));
    // A cell with no "s" attribute gets style 0.
    const NumberFormat::Kind kind = book.kind(xml.attribute("s").toInt());
    const int depth = xml.depth();
    QByteArrayView value;
    QString inlineText;
    bool hasValue = false;
    bool formula = false;
    // Only the cell's children are read; the loop ends at the cell's own end tag.
    for (XmlScanner::Token t; (t = xml.next()) != XmlScanner::End || xml.depth() != depth;) {
        if (t != XmlScanner::Start)
            continue;
        if (xml.is("v")) {
            // The view points into scratch and is valid until the next call that writes into it; a
            // later <v> replaces an earlier one.
            value = xml.text(scratch);
            hasValue = true;
        } else if (xml.is("f")) {
            // The formula text is skipped; only its saved result in <v> is used.
            xml.skip();
            formula = true;
        } else if (xml.is("is")) {
            // Inline strings gather their text in runs rather than scratch, so a <v> view already
            // taken stays valid.
            inlineText = StringItem(xml, runs);
            hasValue = true;
        }
    }
    // A cell with neither a value nor a formula sets nothing and stays empty.
    if (!hasValue) {
        if (formula)
            cells.setUnreadable(row, column, QStringLiteral("公式缺少计算结果"));
        return;
    }
    const QByteArrayView trimmed = value.trimmed();
    switch (type) {
    case CellType::SharedString: {
        bool ok = false;
        const int index = trimmed.toInt(&ok);
        if (ok && index >= 0 && index < book.strings.size())
            cells.setText(row, column, book.strings.at(index));
        else
            cells.setUnreadable(row, column, QStringLiteral("共享文字的编号超出范围"));
        break;
    }
    case CellType::InlineString:
        cells.setText(row, column, inlineText);
        break;
    case CellType::FormulaString:
        // A formula's text result is taken without trimming, so its blanks at either end are kept.
        cells.setText(row, column, Unescape(Text(value)));
        break;
    case CellType::Boolean:
        cells.setBoolean(row, column, IsTrue(trimmed));
        break;
    case CellType::Error:
        cells.setErrorValue(row, column, Text(trimmed));
        break;
    case CellType::Date: {
        const QDateTime moment = QDateTime::fromString(Text(trimmed), Qt::ISODateWithMs);
        if (!moment.isValid())
            cells.setUnreadable(row, column, QStringLiteral("日期无效"));
        else if (moment.time() == QTime(0, 0))
            cells.setText(row, column, moment.date().toString(QStringLiteral("yyyy-MM-dd")));
        else
            cells.setText(row, column, moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        break;
    }
    case CellType::Number: {
        bool ok = false;
        const double number = trimmed.toDouble(&ok);
        if (ok)
            cells.setText(row, column, NumberFormat::text(number, kind, book.date1904));
        else
            cells.setUnreadable(row, column, QStringLiteral("数值无效"));
        break;
    }
    }
}

} // namespace

SheetCells ReadXlsxSheet(const QByteArray &workbook)
{
    Package package(workbook);
    const Book book(package);
    SheetCells cells;
    QByteArray part = package.read(book.sheet, MaxPartSize);
    // The size is taken before the bytes are moved into the scanner, because CellsWithin needs it
    // later.
    const qsizetype partSize = part.size();
    XmlScanner xml(std::move(part));
    std::string scratch;
    std::string runs;
    // Both start at -1 so that a row without "r" becomes row 0 and a cell without "r" becomes the
    // row's first column.
    int row = -1;
    int column = -1;
    for (XmlScanner::Token t; (t = xml.next()) != XmlScanner::Done;) {
        if (t != XmlScanner::Start)
            continue;
        if (xml.is("c")) {
            const QByteArrayView reference = xml.attribute("r");
            if (reference.isEmpty()) {
                // A cell without a reference follows the previous cell of its row, and is refused
                // before any <row> or past the last column.
                if (row < 0 || ++column >= MaxColumns)
                    RefuseDamagedFile(QStringLiteral("单元格位置无效"));
            } else if (!ParseReference(reference, row, column)) {
                // At most 16 bytes of the bad reference are shown in the message.
                RefuseDamagedFile(QStringLiteral("单元格位置“%1”无效").arg(Text(reference.first(qMin<qsizetype>(reference.size(), 16)))));
            }
            ReadCell(xml, book, row, column, cells, scratch, runs);
        } else if (xml.is("row")) {
            const QByteArrayView r = xml.attribute("r");
            // A row without "r" follows the previous one; otherwise ok comes from parsing the
            // number, which counts from 1.
            bool ok = r.isEmpty();
            row = r.isEmpty() ? row + 1 : r.toInt(&ok) - 1;
            if (!ok || row < 0 || row >= MaxRows)
                RefuseDamagedFile(QStringLiteral("行号无效"));
            // Each new row starts again before its first column, so a referenceless cell in it
            // lands in column 0.
            column = -1;
        } else if (xml.is("dimension")) {
            cells.reserve(CellsWithin(xml.attribute("ref"), partSize));
        }
    }
    return cells;
}
