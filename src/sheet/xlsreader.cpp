/*
 * Reads the first worksheet of a BIFF8 Workbook stream in two passes. ReadGlobals walks the
 * globals substream up to its EOF and collects the shared strings, the format codes, the format
 * number of each XF, the date calendar and the stream offset of the first worksheet. ReadSheet
 * then walks that worksheet's substream and turns each cell record into SheetCells text. Continued
 * joins a record with the CONTINUE records after it, so that strings and numbers crossing record
 * bounds read as one. Offsets and lengths are checked against the stream, and a failed check ends
 * in RefuseDamagedFile.
 */
#include "sheet/xlsreader.h"

#include "sheet/compoundfile.h"
#include "sheet/damagedfile.h"
#include "common/error.h"
#include "sheet/numberformat.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

namespace {

// The record identifiers, as they appear in the first 16 bits of each record header.
enum RecordId : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    Continue = 0x003C,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Format = 0x041E,
    Xf = 0x00E0,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Label = 0x0204,
    RString = 0x00D6,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    BoolErr = 0x0205,
    Formula = 0x0006,
    String = 0x0207,
};

// Cell records of older file versions that carry a value this reader does not decode.
constexpr quint16 OldValueCells[] = {0x0002, 0x0003, 0x0004, 0x0005, 0x0206, 0x0406};

// Little-endian reads at an offset; the caller must first make sure the bytes are there.
quint16 At16(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.data() + at);
}

quint32 At32(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.data() + at);
}

// Copies the 8 bytes into a double bit for bit.
double AtDouble(QByteArrayView b, qsizetype at)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.data() + at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// With bit 1 set, the upper 30 bits are a signed integer, kept signed by the arithmetic shift.
// With bit 1 clear, they are the top 32 bits of a double whose lower half is zero. Bit 0 divides
// the result by 100: 0x192 reads as 100 and 0x193 as 1.
double RkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

QString ErrorName(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    // Unknown codes show their decimal number: 0x2B reads as "#43".
    default: return QStringLiteral("#%1").arg(code);
    }
}

// One record in the workbook stream.
struct Record
{
    quint16 id = 0;
    // A view into the stream's bytes, so it is valid only while the stream lives.
    QByteArrayView body;
    // The offset of the record header that follows this record.
    qsizetype next = 0;
};

Record RecordAt(const QByteArray &stream, qsizetype at)
{
    // A header is 4 bytes: the id, then the body length, 16 bits each.
    if (at < 0 || at + 4 > stream.size())
        RefuseDamagedFile(QStringLiteral("记录被截断"));
    const quint16 length = At16(stream, at + 2);
    if (at + 4 + length > stream.size())
        RefuseDamagedFile(QStringLiteral("记录超出工作簿数据的末尾"));
    return {At16(stream, at), QByteArrayView(stream.constData() + at + 4, length), at + 4 + length};
}

// A record's body together with the CONTINUE records that follow it, read as one: numbers may run across the
// joins; a string's characters that go on in the next piece start there with a new flags byte.
class Continued
{
public:
    // Takes in every CONTINUE record that directly follows and moves record.next past the last
    // one, so the caller resumes after the whole group.
    Continued(const QByteArray &stream, Record &record)
    {
        m_parts.append(record.body);
        m_left = record.body.size();
        // Only the next header's id is peeked here; RecordAt then checks that its body fits in the
        // stream.
        while (record.next + 4 <= stream.size() && At16(stream, record.next) == Continue) {
            const Record next = RecordAt(stream, record.next);
            m_parts.append(next.body);
            m_left += next.body.size();
            record.next = next.next;
        }
    }

    qsizetype left() const { return m_left; }

    quint8 u8()
    {
        need(1);
        // Steps over pieces that are used up or empty. need(1) has proved that a byte is left, so
        // a later piece holds one and the loop stops.
        while (m_at == m_parts.at(m_part).size()) {
            ++m_part;
            m_at = 0;
        }
        --m_left;
        return quint8(m_parts.at(m_part).at(m_at++));
    }

    quint16 u16()
    {
        // The low byte is read into its own variable first, because the order of evaluation inside
        // a single expression is unspecified.
        const quint8 low = u8();
        return quint16(low | (u8() << 8));
    }

    quint32 u32()
    {
        const quint16 low = u16();
        return low | (quint32(u16()) << 16);
    }

    // Passes over bytes across the joins; unlike characters, it expects no flags byte at a join.
    void skip(quint64 count)
    {
        need(count);
        while (count > 0) {
            const qsizetype here = qMin<quint64>(count, m_parts.at(m_part).size() - m_at);
            m_at += here;
            m_left -= here;
            count -= here;
            if (count > 0) {
                ++m_part;
                m_at = 0;
            }
        }
    }

    // Reads count characters, one byte each as Latin-1 or two bytes each as little-endian UTF-16.
    // At each join it reads the new piece's flags byte, which may switch the width. For example, 5
    // characters with 3 one-byte characters left in a piece read those 3, then a flags byte of
    // 0x01, then 2 two-byte characters.
    QString characters(quint32 count, bool wide)
    {
        QString text;
        // Capped by the bytes left, so a false count cannot reserve more than the record holds.
        text.reserve(qMin<qsizetype>(count, m_left));
        while (count > 0) {
            if (m_at == m_parts.at(m_part).size()) {
                if (m_part + 1 == m_parts.size())
                    RefuseDamagedFile(QStringLiteral("文字被截断"));
                ++m_part;
                m_at = 0;
                wide = u8() & 0x01;
            }
            const QByteArrayView piece = m_parts.at(m_part).sliced(m_at);
            const qsizetype take = qMin<qsizetype>(count, wide ? piece.size() / 2 : piece.size());
            // A wide piece with a single byte left cannot hold a character, and a take of 0 would
            // loop forever.
            if (take == 0)
                RefuseDamagedFile(QStringLiteral("文字的字符被分割"));
            if (wide) {
                const qsizetype start = text.size();
                text.resize(start + take);
                qFromLittleEndian<quint16>(piece.data(), take, text.data() + start);
            } else {
                text.append(QLatin1StringView(piece.data(), take));
            }
            const qsizetype bytes = wide ? take * 2 : take;
            m_at += bytes;
            m_left -= bytes;
            count -= quint32(take);
        }
        return text;
    }

    // A string with a 16-bit length; the formatting runs and phonetic data of shared strings are passed over.
    QString string()
    {
        const quint16 count = u16();
        const quint8 flags = u8();
        // Flag 0x08 announces a count of 4-byte formatting runs and flag 0x04 a 32-bit size of
        // phonetic data. Both counts come before the characters, and the data they count comes
        // after them.
        const quint16 runs = flags & 0x08 ? u16() : 0;
        const quint32 extra = flags & 0x04 ? u32() : 0;
        const QString text = characters(count, flags & 0x01);
        skip(quint64(runs) * 4 + extra);
        return text;
    }

private:
    void need(quint64 count) const
    {
        if (count > quint64(m_left))
            RefuseDamagedFile(QStringLiteral("记录内容被截断"));
    }

    QVector<QByteArrayView> m_parts;
    int m_part = 0;
    qsizetype m_at = 0;
    qsizetype m_left = 0;
};

// What the workbook part before the sheets says about the sheets.
struct Globals
{
    // The shared strings in table order, indexed by the number in LABELSST records.
    QStringList strings;
    // The format codes from FORMAT records, keyed by format number.
    QHash<int, QString> formats;
    // The format number of each XF, in record order, so that the index is the XF number.
    QVector<int> xfFormats;
    QVector<NumberFormat::Kind> xfKinds;
    bool date1904 = false;
    // The stream offset of the first worksheet's BOF; -1 until a BOUNDSHEET gives it.
    qint64 firstSheet = -1;

    // Works out the kinds of all XFs on first use. This happens only during the sheet pass, so
    // FORMAT records that come after the XF records are already known. An XF number beyond the
    // table reads as a plain number.
    NumberFormat::Kind kind(int xf)
    {
        if (xfKinds.isEmpty()) {
            for (int format : xfFormats)
                xfKinds.append(NumberFormat::kindOf(format, formats.value(format)));
        }
        return xf >= 0 && xf < xfKinds.size() ? xfKinds.at(xf) : NumberFormat::Kind::Number;
    }
};

void CheckBof(const Record &record)
{
    // The globals substream and the worksheet must both open with a BOF whose version is 0x0600;
    // any other version gets the older-format message.
    if (record.id != Bof || record.body.size() < 4)
        RefuseDamagedFile(QStringLiteral("缺少开始记录"));
    if (At16(record.body, 0) != 0x0600)
        throw PelloraError(QStringLiteral("此文件是较早的Excel 5.0/95格式，无法读取；请在电子表格程序中另存为"
                                          "Excel 97-2003（.xls）或Excel工作簿（.xlsx）后再导入。"));
}

Globals ReadGlobals(const QByteArray &stream)
{
    Globals g;
    // The globals substream starts at offset 0.
    Record record = RecordAt(stream, 0);
    CheckBof(record);
    qsizetype at = record.next;
    // RecordAt refuses a read past the stream's end, so this loop ends even without an EOF.
    for (;;) {
        record = RecordAt(stream, at);
        at = record.next;
        const QByteArrayView body = record.body;
        switch (record.id) {
        case Eof:
            if (g.firstSheet < 0)
                RefuseDamagedFile(QStringLiteral("工作簿中没有工作表"));
            return g;
        case FilePass:
            throw PelloraError(QStringLiteral("此文件设有打开密码，无法读取；请在电子表格程序中取消密码后再导入。"));
        case DateMode:
            // Only a value of 1 selects the 1904 calendar; a short body keeps the 1900 calendar.
            g.date1904 = body.size() >= 2 && At16(body, 0) == 1;
            break;
        case Xf:
            // Each XF takes the next number. Its format number is at byte 2, and a short record
            // gets format 0.
            g.xfFormats.append(body.size() >= 4 ? At16(body, 2) : 0);
            break;
        case Format:
            // The format number comes first. The code after it is a string with a 16-bit length
            // that may go on into CONTINUE records; a Record starting at byte 2 lets Continued
            // read it.
            if (body.size() >= 5) {
                Record rest{record.id, body.sliced(2), record.next};
                g.formats.insert(At16(body, 0), Continued(stream, rest).string());
                // Resumes after any CONTINUE records that were taken in.
                at = rest.next;
            }
            break;
        case BoundSheet:
            // The first worksheet; charts and macro sheets are passed over.
            if (body.size() >= 6 && g.firstSheet < 0 && quint8(body.at(5)) == 0)
                g.firstSheet = At32(body, 0);
            break;
        case Sst: {
            // The table and all of its CONTINUE records are read as one, and at moves past them.
            Continued table(stream, record);
            at = record.next;
            // Passes over the first 32-bit field, the count of text cells, which is not needed
            // here.
            table.skip(4);
            const quint32 unique = table.u32();
            // Each string takes at least three bytes, which bounds what a false count can make us reserve.
            g.strings.reserve(qMin<qsizetype>(unique, table.left() / 3));
            // Stops at the declared count or when the bytes run out; a string cut short is
            // refused.
            while (quint32(g.strings.size()) < unique && table.left() > 0)
                g.strings.append(table.string());
            break;
        }
        default:
            break;
        }
    }
}

void ReadSheet(const QByteArray &stream, Globals &g, SheetCells &cells)
{
    // Starts at the offset taken from BOUNDSHEET; RecordAt refuses an offset outside the stream.
    Record record = RecordAt(stream, g.firstSheet);
    CheckBof(record);
    qsizetype at = record.next;
    // How deeply the current record is nested in BOF ... EOF pairs inside the worksheet.
    int depth = 0;
    // A formula whose text result comes in the STRING record after it.
    struct Pending
    {
        int row = -1, column = -1;
    } pending;
    // A formula still waiting for its STRING when another cell record or the end arrives has no
    // result, so its cell is marked unreadable.
    const auto settle = [&] {
        if (pending.row >= 0)
            cells.setUnreadable(pending.row, pending.column, QStringLiteral("公式缺少计算结果"));
        pending = {};
    };
    const auto number = [&](int row, int column, int xf, double value) {
        cells.setText(row, column, NumberFormat::text(value, g.kind(xf), g.date1904));
    };

    for (;;) {
        record = RecordAt(stream, at);
        at = record.next;
        const QByteArrayView body = record.body;
        // Embedded charts bring their own BOF ... EOF, which are passed over whole.
        if (record.id == Bof) {
            ++depth;
            continue;
        }
        if (record.id == Eof) {
            // At depth 0 this EOF closes the worksheet itself; otherwise it closes an embedded
            // substream.
            if (depth-- == 0)
                break;
            continue;
        }
        if (depth > 0)
            continue;
        // A STRING record counts only while a text formula is waiting; otherwise it is read past,
        // CONTINUE records included.
        if (record.id == String) {
            Continued text(stream, record);
            at = record.next;
            if (pending.row >= 0) {
                // The result string has a 16-bit length and a flags byte, but no formatting runs.
                const quint16 count = text.u16();
                const quint8 flags = text.u8();
                cells.setText(pending.row, pending.column, text.characters(count, flags & 0x01));
                pending = {};
            }
            continue;
        }
        // Records that are not cells, such as row or format records, are passed over and leave a
        // waiting formula waiting.
        const bool cell = record.id == LabelSst || record.id == Label || record.id == RString || record.id == Number
            || record.id == Rk || record.id == MulRk || record.id == BoolErr || record.id == Formula
            || std::find(std::begin(OldValueCells), std::end(OldValueCells), record.id) != std::end(OldValueCells);
        if (!cell)
            continue;
        // Any cell record ends the wait for a STRING.
        settle();
        if (body.size() < 6)
            RefuseDamagedFile(QStringLiteral("单元格记录过短"));
        // Every cell record starts with a row, a column and an XF number, 16 bits each.
        const int row = At16(body, 0);
        const int column = At16(body, 2);
        const int xf = At16(body, 4);
        const auto need = [&](qsizetype size) {
            if (body.size() < size)
                RefuseDamagedFile(QStringLiteral("单元格记录过短"));
        };
        switch (record.id) {
        case LabelSst: {
            need(10);
            const quint32 index = At32(body, 6);
            // An index past the table marks only this cell unreadable instead of refusing the
            // file.
            if (index < quint32(g.strings.size()))
                cells.setText(row, column, g.strings.at(index));
            else
                cells.setUnreadable(row, column, QStringLiteral("共享文字的编号超出范围"));
            break;
        }
        case Label:
        case RString: {
            // The text starts after the 6-byte cell header and may go on into CONTINUE records.
            // Whatever follows the characters, such as RString's formatting runs, is skipped along
            // with the record.
            Record rest{record.id, body.sliced(6), record.next};
            Continued text(stream, rest);
            at = rest.next;
            const quint16 count = text.u16();
            const quint8 flags = text.u8();
            cells.setText(row, column, text.characters(count, flags & 0x01));
            break;
        }
        case Number:
            need(14);
            number(row, column, xf, AtDouble(body, 6));
            break;
        case Rk:
            need(10);
            number(row, column, xf, RkValue(At32(body, 6)));
            break;
        case MulRk: {
            // After the row and first column come 6-byte pairs of XF and RK value, then the last
            // column in the final 2 bytes. An 18-byte body holds (18 - 6) / 6 = 2 cells, so its
            // last column must be column + 1.
            const qsizetype count = (body.size() - 6) / 6;
            if (body.size() < 12 || At16(body, body.size() - 2) != column + count - 1)
                RefuseDamagedFile(QStringLiteral("单元格记录过短"));
            for (qsizetype i = 0; i < count; ++i)
                number(row, int(column + i), At16(body, 4 + 6 * i), RkValue(At32(body, 6 + 6 * i)));
            break;
        }
        case BoolErr:
            need(8);
            // Byte 7 tells whether byte 6 is an error code or a boolean.
            if (body.at(7))
                cells.setErrorValue(row, column, ErrorName(quint8(body.at(6))));
            else
                cells.setBoolean(row, column, body.at(6));
            break;
        case Formula:
            need(20);
            // When bytes 12 and 13 are both 0xFF, bytes 6 to 13 hold no double; byte 6 gives the
            // result's type and byte 8 its value.
            if (quint8(body.at(12)) == 0xFF && quint8(body.at(13)) == 0xFF) {
                switch (body.at(6)) {
                case 0:
                    // A text result: its characters come in a later STRING record.
                    pending = {row, column};
                    break;
                case 1:
                    cells.setBoolean(row, column, body.at(8));
                    break;
                case 2:
                    cells.setErrorValue(row, column, ErrorName(quint8(body.at(8))));
                    break;
                case 3:
                    // Type 3 reads as an empty cell.
                    cells.setText(row, column, QString());
                    break;
                default:
                    cells.setUnreadable(row, column, QStringLiteral("公式结果的类型无法识别"));
                }
            } else {
                // Otherwise bytes 6 to 13 hold the result as a double.
                number(row, column, xf, AtDouble(body, 6));
            }
            break;
        default:
            // Only the ids in OldValueCells reach this case, since every other cell id has a case
            // of its own.
            cells.setUnreadable(row, column,
                                QStringLiteral("单元格记录类型0x%1无法识别").arg(record.id, 4, 16, QLatin1Char('0')));
        }
    }
    settle();
}

} // namespace

SheetCells ReadXlsSheet(const QByteArray &workbook)
{
    // Refuses bytes that are no readable compound document.
    const CompoundFile file(workbook);
    if (!file.hasStream(QStringLiteral("Workbook"))) {
        // A file with only a Book stream gets the older-format message from CheckBof. If that BOF
        // is BIFF8 after all, the file is refused for having no workbook.
        if (file.hasStream(QStringLiteral("Book")))
            CheckBof(RecordAt(file.stream(QStringLiteral("Book")), 0));
        RefuseDamagedFile(QStringLiteral("文件中没有工作簿"));
    }
    const QByteArray stream = file.stream(QStringLiteral("Workbook"));
    // The globals must be read first, because the worksheet offset, strings and formats all come
    // from them.
    Globals globals = ReadGlobals(stream);
    SheetCells cells;
    ReadSheet(stream, globals, cells);
    return cells;
}
