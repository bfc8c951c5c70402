#include "sheet/xlsxreader.h"

#include "sheet/damagedfile.h"
#include "common/error.h"
#include "sheet/numberformat.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Limits no workbook of products or customers comes near.
constexpr qint64 MaxPartSize = 256 * 1024 * 1024;
constexpr qint64 MaxSmallPartSize = 16 * 1024 * 1024;
constexpr int MaxEntries = 10000;
constexpr int MaxDepth = 32;
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

// minizip reads the package from memory through these callbacks.
struct Memory
{
    const QByteArray *bytes;
    qint64 position = 0;
};

voidpf MemoryOpen(voidpf opaque, const void *, int)
{
    static_cast<Memory *>(opaque)->position = 0;
    return opaque;
}

uLong MemoryRead(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *m = static_cast<Memory *>(stream);
    const qint64 count = qBound<qint64>(0, m->bytes->size() - m->position, qint64(size));
    std::memcpy(buffer, m->bytes->constData() + m->position, size_t(count));
    m->position += count;
    return uLong(count);
}

ZPOS64_T MemoryTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<Memory *>(stream)->position);
}

long MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *m = static_cast<Memory *>(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = m->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = m->bytes->size();
    if (offset > ZPOS64_T(m->bytes->size()) || base + qint64(offset) > m->bytes->size())
        return -1;
    m->position = base + qint64(offset);
    return 0;
}

int MemoryClose(voidpf, voidpf)
{
    return 0;
}

int MemoryError(voidpf, voidpf)
{
    return 0;
}

class PartDevice;

// The package's parts by name (OOXML names them without regard to case).
class Package
{
public:
    explicit Package(const QByteArray &bytes) : m_memory{&bytes}
    {
        zlib_filefunc64_def io{};
        io.zopen64_file = MemoryOpen;
        io.zread_file = MemoryRead;
        io.ztell64_file = MemoryTell;
        io.zseek64_file = MemorySeek;
        io.zclose_file = MemoryClose;
        io.zerror_file = MemoryError;
        io.opaque = &m_memory;
        m_zip = unzOpen2_64("", &io);
        if (!m_zip)
            RefuseDamagedFile(QStringLiteral("不是有效的压缩包"));
        // A constructor that throws runs no destructor: the package is closed here (a leak the fuzzer found).
        try {
            listParts();
        } catch (...) {
            unzClose(m_zip);
            throw;
        }
    }
    ~Package() { unzClose(m_zip); }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool has(const QString &name) const { return m_parts.contains(name.toLower()); }

    // Opens a part for reading; the device refuses to give more than `limit` bytes.
    std::unique_ptr<PartDevice> open(const QString &name, qint64 limit);

private:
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
        if (status != UNZ_END_OF_LIST_OF_FILE)
            RefuseDamagedFile(QStringLiteral("压缩包目录无效"));
    }

    Memory m_memory;
    unzFile m_zip = nullptr;
    QHash<QString, unz64_file_pos> m_parts;
};

// One unpacked part, read in pieces, never beyond its limit. A problem ends the data early (the XML reader then
// stops) and is kept for the message.
class PartDevice : public QIODevice
{
public:
    PartDevice(unzFile zip, qint64 limit) : m_zip(zip), m_limit(limit) { QIODevice::open(QIODevice::ReadOnly); }
    ~PartDevice() override { unzCloseCurrentFile(m_zip); }
    bool isSequential() const override { return true; }
    QString problem() const { return m_problem; }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (!m_problem.isEmpty())
            return -1;
        const int count = unzReadCurrentFile(m_zip, data, unsigned(qMin<qint64>(size, 1 << 20)));
        if (count < 0)
            m_problem = QStringLiteral("压缩数据无效");
        else if ((m_read += count) > m_limit)
            m_problem = QStringLiteral("工作簿中的内容超过了允许的大小");
        return m_problem.isEmpty() ? count : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 m_limit;
    qint64 m_read = 0;
    QString m_problem;
};

std::unique_ptr<PartDevice> Package::open(const QString &name, qint64 limit)
{
    auto found = m_parts.constFind(name.toLower());
    if (found == m_parts.constEnd())
        RefuseDamagedFile(QStringLiteral("缺少“%1”").arg(name));
    unz64_file_pos position = found.value();
    unz_file_info64 info;
    if (unzGoToFilePos64(m_zip, &position) != UNZ_OK
        || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        RefuseDamagedFile(QStringLiteral("压缩包目录无效"));
    if (qint64(info.uncompressed_size) > limit || info.uncompressed_size > ZPOS64_T(limit))
        RefuseDamagedFile(QStringLiteral("工作簿中的内容超过了允许的大小"));
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        RefuseDamagedFile(QStringLiteral("压缩数据无效"));
    return std::make_unique<PartDevice>(m_zip, limit);
}

// Steps through an XML part: no document type declarations (so no entities to expand) and a bounded depth.
class Xml
{
public:
    enum Token { Start, End, Done };

    Xml(Package &package, const QString &name, qint64 limit) : m_device(package.open(name, limit)), m_xml(m_device.get())
    {
    }

    // The next start or end of an element; depth() is that element's depth, from 1.
    Token next()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++m_open > MaxDepth)
                    RefuseDamagedFile(QStringLiteral("XML嵌套过深"));
                m_depth = m_open;
                return Start;
            case QXmlStreamReader::EndElement:
                m_depth = m_open--;
                return End;
            case QXmlStreamReader::DTD:
                RefuseDamagedFile(QStringLiteral("XML含有文档类型声明"));
            default:
                break;
            }
        }
        checkError();
        return Done;
    }

    int depth() const { return m_depth; }
    bool is(QLatin1StringView name) const { return m_xml.name() == name; }
    QString attribute(QLatin1StringView name) const { return m_xml.attributes().value(name).toString(); }
    // The attribute of that local name in any namespace, as relationship ids are.
    QString namespacedAttribute(QLatin1StringView name) const
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            if (a.name() == name && !a.namespaceUri().isEmpty())
                return a.value().toString();
        }
        return {};
    }
    // The text of the element just started, read up to and with its end.
    QString text()
    {
        const QString t = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        checkError();
        --m_open;
        return t;
    }

private:
    void checkError() const
    {
        if (!m_device->problem().isEmpty())
            RefuseDamagedFile(m_device->problem());
        if (m_xml.hasError())
            RefuseDamagedFile(QStringLiteral("XML无效：%1").arg(m_xml.errorString()));
    }

    std::unique_ptr<PartDevice> m_device;
    QXmlStreamReader m_xml;
    int m_open = 0;
    int m_depth = 0;
};

QString Resolve(const QString &base, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(base.left(base.lastIndexOf(QLatin1Char('/')) + 1) + target);
}

// A part's relationships, by the last step of their type and by their id, to the parts they point at.
struct Relations
{
    QHash<QString, QString> byType;
    QHash<QString, QString> byId;

    Relations(Package &package, const QString &part)
    {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        const QString rels =
            part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
        if (!package.has(rels))
            return;
        Xml xml(package, rels, MaxSmallPartSize);
        for (Xml::Token t; (t = xml.next()) != Xml::Done;) {
            if (t != Xml::Start || !xml.is("Relationship"_L1) || xml.attribute("TargetMode"_L1) == u"External")
                continue;
            const QString target = Resolve(part, xml.attribute("Target"_L1));
            byType.insert(xml.attribute("Type"_L1).section(QLatin1Char('/'), -1), target);
            byId.insert(xml.attribute("Id"_L1), target);
        }
    }
};

// OOXML writes characters that XML cannot hold as _xHHHH_.
QString Unescape(QString text)
{
    for (qsizetype at = text.indexOf(QLatin1String("_x")); at >= 0; at = text.indexOf(QLatin1String("_x"), at + 1)) {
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
QString StringItem(Xml &xml)
{
    const int depth = xml.depth();
    QString text;
    bool phonetic = false;
    for (;;) {
        switch (xml.next()) {
        case Xml::Done:
            RefuseDamagedFile(QStringLiteral("文字项不完整"));
        case Xml::End:
            if (xml.depth() == depth)
                return Unescape(text);
            if (xml.is("rPh"_L1))
                phonetic = false;
            break;
        case Xml::Start:
            if (xml.is("rPh"_L1))
                phonetic = true;
            else if (xml.is("t"_L1) && !phonetic)
                text += xml.text();
            break;
        }
    }
}

bool IsTrue(const QString &value)
{
    return value == u"1" || value == u"true";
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
        const QString workbook = Relations(package, QString()).byType.value(QStringLiteral("officeDocument"),
                                                                            QStringLiteral("xl/workbook.xml"));
        if (!package.has(workbook))
            RefuseDamagedFile(QStringLiteral("不是Excel工作簿"));
        const Relations relations(package, workbook);
        {
            Xml xml(package, workbook, MaxSmallPartSize);
            for (Xml::Token t; (t = xml.next()) != Xml::Done && sheet.isEmpty();) {
                if (t != Xml::Start)
                    continue;
                if (xml.is("workbookPr"_L1))
                    date1904 = IsTrue(xml.attribute("date1904"_L1));
                else if (xml.is("sheet"_L1))
                    sheet = relations.byId.value(xml.namespacedAttribute("id"_L1));
            }
        }
        if (sheet.isEmpty() || !package.has(sheet))
            RefuseDamagedFile(QStringLiteral("工作簿中没有工作表"));

        const QString shared = relations.byType.value(QStringLiteral("sharedStrings"));
        if (!shared.isEmpty() && package.has(shared)) {
            Xml xml(package, shared, MaxPartSize);
            for (Xml::Token t; (t = xml.next()) != Xml::Done;) {
                if (t == Xml::Start && xml.is("si"_L1))
                    strings.append(StringItem(xml));
            }
        }

        const QString styles = relations.byType.value(QStringLiteral("styles"));
        if (!styles.isEmpty() && package.has(styles)) {
            QHash<int, QString> codes;
            QVector<int> xfFormats;
            bool cellXfs = false;
            Xml xml(package, styles, MaxSmallPartSize);
            for (Xml::Token t; (t = xml.next()) != Xml::Done;) {
                if (xml.is("cellXfs"_L1))
                    cellXfs = t == Xml::Start;
                else if (t == Xml::Start && xml.is("numFmt"_L1))
                    codes.insert(xml.attribute("numFmtId"_L1).toInt(), xml.attribute("formatCode"_L1));
                else if (t == Xml::Start && cellXfs && xml.is("xf"_L1))
                    xfFormats.append(xml.attribute("numFmtId"_L1).toInt());
            }
            for (int id : xfFormats)
                xfKinds.append(NumberFormat::kindOf(id, codes.value(id)));
        }
    }

    NumberFormat::Kind kind(const QString &style) const
    {
        const int xf = style.toInt();
        return xf >= 0 && xf < xfKinds.size() ? xfKinds.at(xf) : NumberFormat::Kind::Number;
    }
};

// "B12" as row 11 and column 1; false when the text is no cell reference inside the sheet.
bool ParseReference(const QString &reference, int &row, int &column)
{
    qsizetype i = 0;
    int c = 0;
    for (; i < reference.size() && i < 3 && reference.at(i).isLetter() && reference.at(i).unicode() < 128; ++i)
        c = c * 26 + (reference.at(i).toUpper().unicode() - u'A' + 1);
    bool ok = false;
    const int r = i > 0 && reference.size() - i <= 7 ? reference.mid(i).toInt(&ok) : 0;
    if (!ok || r < 1 || r > MaxRows || c < 1 || c > MaxColumns)
        return false;
    row = r - 1;
    column = c - 1;
    return true;
}

// The cell just started: its value from the shared strings, its own text or its number and style.
void ReadCell(Xml &xml, const Book &book, int row, int column, SheetCells &cells)
{
    const QString type = xml.attribute("t"_L1);
    const QString style = xml.attribute("s"_L1);
    const int depth = xml.depth();
    QString value;
    QString inlineText;
    bool hasValue = false;
    bool formula = false;
    for (Xml::Token t; (t = xml.next()) != Xml::End || xml.depth() != depth;) {
        if (t == Xml::Done)
            RefuseDamagedFile(QStringLiteral("单元格不完整"));
        if (t != Xml::Start)
            continue;
        if (xml.is("v"_L1)) {
            value = xml.text();
            hasValue = true;
        } else if (xml.is("f"_L1)) {
            xml.text();
            formula = true;
        } else if (xml.is("is"_L1)) {
            inlineText = StringItem(xml);
            hasValue = true;
        }
    }
    if (!hasValue) {
        if (formula)
            cells.setUnreadable(row, column, QStringLiteral("公式缺少计算结果"));
        return;
    }
    if (type == u"s") {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (ok && index >= 0 && index < book.strings.size())
            cells.setText(row, column, book.strings.at(index));
        else
            cells.setUnreadable(row, column, QStringLiteral("共享文字的编号超出范围"));
    } else if (type == u"inlineStr") {
        cells.setText(row, column, inlineText);
    } else if (type == u"str") {
        cells.setText(row, column, Unescape(value));
    } else if (type == u"b") {
        cells.setBoolean(row, column, IsTrue(value.trimmed()));
    } else if (type == u"e") {
        cells.setErrorValue(row, column, value.trimmed());
    } else if (type == u"d") {
        const QDateTime moment = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
        if (!moment.isValid())
            cells.setUnreadable(row, column, QStringLiteral("日期无效"));
        else if (moment.time() == QTime(0, 0))
            cells.setText(row, column, moment.date().toString(QStringLiteral("yyyy-MM-dd")));
        else
            cells.setText(row, column, moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    } else {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (ok)
            cells.setText(row, column, NumberFormat::text(number, book.kind(style), book.date1904));
        else
            cells.setUnreadable(row, column, QStringLiteral("数值无效"));
    }
}

} // namespace

SheetCells ReadXlsxSheet(const QByteArray &workbook)
{
    Package package(workbook);
    const Book book(package);
    SheetCells cells;
    Xml xml(package, book.sheet, MaxPartSize);
    int row = -1;
    int column = -1;
    for (Xml::Token t; (t = xml.next()) != Xml::Done;) {
        if (t != Xml::Start)
            continue;
        if (xml.is("row"_L1)) {
            const QString r = xml.attribute("r"_L1);
            bool ok = r.isEmpty();
            row = r.isEmpty() ? row + 1 : r.toInt(&ok) - 1;
            if (!ok || row < 0 || row >= MaxRows)
                RefuseDamagedFile(QStringLiteral("行号无效"));
            column = -1;
        } else if (xml.is("c"_L1)) {
            const QString reference = xml.attribute("r"_L1);
            if (reference.isEmpty()) {
                if (row < 0 || ++column >= MaxColumns)
                    RefuseDamagedFile(QStringLiteral("单元格位置无效"));
            } else if (!ParseReference(reference, row, column)) {
                RefuseDamagedFile(QStringLiteral("单元格位置“%1”无效").arg(reference.left(16)));
            }
            ReadCell(xml, book, row, column, cells);
        }
    }
    return cells;
}
