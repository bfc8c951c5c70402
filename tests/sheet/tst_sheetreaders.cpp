/*
 * These tests cover the program's sheet readers: ReadSheet on bytes and ReadSheetFile on a file.
 * They run them against LibreOffice fixtures, hand-built .xlsx packages, files from XlsWriter and
 * XlsxWriter, and randomly damaged bytes. SmallXls and SmallXlsx save a two-cell workbook and
 * return its bytes. Package zips the given parts with minizip, and CraftedXlsx wraps a sheet XML
 * in fixed workbook, relationship, shared string and style parts. Refusal turns a PelloraError
 * into its message, so a test can check either the wording of a refusal or that a read succeeded.
 * The malformed cases patch single little-endian words of the small .xls, or central directory
 * fields of the small .xlsx, to reach each refusal message.
 */
#include "../support/fixtures.h"
#include "../support/sheets.h"

#include "common/error.h"
#include "sheet/sheetfile.h"
#include "sheet/xlswriter.h"
#include "sheet/xlsxwriter.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <minizip/zip.h>

#include <functional>

namespace {

QByteArray Bytes(const QString &file)
{
    QFile f(file);
    // An unreadable file gives an empty array, which damagedBytesNeverCrash checks for so that a
    // missing fixture cannot pass unnoticed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text LibreOffice was given for the long cells.
QString LongText()
{
    QString text;
    // 2000 pieces of ten characters each make the 20,000 characters. For example, i = 7 gives
    // "药品说明00007;", the number zero-padded to five digits.
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("药品说明%1;").arg(i, 5, 10, QLatin1Char('0'));
    return text;
}

// The message of the error reading raises, or "" when it reads.
QString Refusal(const std::function<void()> &read)
{
    // Only PelloraError is caught. Any other exception leaves this function and fails the test.
    try {
        read();
    } catch (const PelloraError &e) {
        return e.message();
    }
    return {};
}

void Put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    // Overwrites the four bytes starting at at in little-endian order; at + 4 must not pass the
    // end of bytes.
    qToLittleEndian(value, bytes.data() + at);
}

// A small workbook of our own writer: the stream's sectors first, then the directory, then the allocation table.
QByteArray SmallXls()
{
    // malformedFilesAreRefused_data patches this file at offsets read from its own header, so the
    // patches follow whatever layout the writer produces.
    XlsWriter book;
    book.setText(0, 0, QStringLiteral("药品名称"));
    book.setNumber(1, 0, 3.5);
    // The temporary directory and the file are removed on return, after the bytes have been read.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("small.xls"));
    book.save(file);
    return Bytes(file);
}

QByteArray SmallXlsx()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("small.xlsx"));
    XlsxWriter book;
    book.setText(0, 0, QStringLiteral("药品名称"));
    book.setNumber(1, 0, 3.5);
    book.save(file);
    return Bytes(file);
}

// A package with the parts given, as a crafted file would hold them.
QByteArray Package(const QList<QPair<const char *, QByteArray>> &parts)
{
    QTemporaryDir dir;
    // minizip takes a char path, so the name goes through the local file name encoding and is
    // decoded again to read the result back.
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("crafted.xlsx")));
    zipFile zip = zipOpen(file.constData(), APPEND_STATUS_CREATE);
    for (const auto &[name, data] : parts) {
        // Each part is deflated and closed before the next is opened. zipClose then writes the
        // central directory, without which the bytes would not form a readable package.
        zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return Bytes(QFile::decodeName(file));
}

// One sheet, S, reached through rId1. WorkbookRels maps rId1 to sheet1, rId2 to the shared strings
// and rId3 to the styles.
const QByteArray Workbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray WorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
// Plain text, rich text with a phonetic guide, an escaped character.
const QByteArray SharedStrings =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
    "<si><t>普通</t></si>"
    "<si><r><rPr><b/></rPr><t>富</t></r><r><t xml:space=\"preserve\"> 文字</t></r><rPh sb=\"0\" eb=\"1\"><t>ふ</t></rPh></si>"
    "<si><t>_x0041_B</t></si></sst>";
// Styles 1 and 2 show numbers as a date and as a date with a time.
const QByteArray Styles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd hh:mm\"/></numFmts>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";

QByteArray CraftedXlsx(const QByteArray &sheet)
{
    // The sheet bytes are stored as given, so a case can place broken or unusual XML in the sheet
    // part while the other parts stay valid.
    return Package({{"xl/workbook.xml", Workbook},
                    {"xl/_rels/workbook.xml.rels", WorkbookRels},
                    {"xl/worksheets/sheet1.xml", sheet},
                    {"xl/sharedStrings.xml", SharedStrings},
                    {"xl/styles.xml", Styles}});
}

QByteArray SheetXml(const QByteArray &data)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + data
        + "</sheetData></worksheet>";
}

} // namespace

class TestSheetReaders : public QObject
{
    Q_OBJECT

private slots:
    void libreOfficeCells_data();
    void libreOfficeCells();
    void craftedSheetsRead_data();
    void craftedSheetsRead();
    void writtenSheetsReadBack_data();
    void writtenSheetsReadBack();
    void xlsxTextsAreEscaped_data();
    void xlsxTextsAreEscaped();
    void malformedFilesAreRefused_data();
    void malformedFilesAreRefused();
    void damagedBytesNeverCrash_data();
    void damagedBytesNeverCrash();
};

void TestSheetReaders::libreOfficeCells_data()
{
    // The rows come from the cells fixtures, and each supplies the file column fetched below.
    AddFixtureRows(QStringLiteral("cells"));
}

// Every kind of cell as LibreOffice saved it: values, saved formula results, dates, a 20,000-character text,
// 1500 distinct texts; the second sheet is not read.
void TestSheetReaders::libreOfficeCells()
{
    QFETCH(QString, file);
    const SheetCells sheet = ReadSheetFile(file);
    // Rows 0–3 hold the special cells and rows 4–1503 hold the 1500 customers: 4 + 1500 = 1504.
    QCOMPARE(sheet.rowCount(), 1504);
    const QStringList first = {QStringLiteral("文字"), QStringLiteral("123"), QStringLiteral("3.5"),
                               QStringLiteral("华康制药"), QStringLiteral("TRUE"), QStringLiteral("FALSE"),
                               QStringLiteral("2024-01-05"), QStringLiteral("2024-01-05 13:45:30"),
                               QStringLiteral("0.1")};
    for (int c = 0; c < first.size(); ++c)
        QCOMPARE(sheet.text(0, c), first.at(c));
    // Cell J1 holds an error value. The sheet still loads, and only asking for that one cell
    // refuses, naming its position and the error.
    const QString error = Refusal([&] { sheet.text(0, 9); });
    QVERIFY2(error.contains(QStringLiteral("第1行J列")) && error.contains(QStringLiteral("#DIV/0!")), qPrintable(error));
    QCOMPARE(sheet.text(0, 10), QStringLiteral("-12345.678"));
    QCOMPARE(sheet.text(1, 0), QString());
    // The 20,000-character text comes back whole, without being cut to any shorter length.
    QCOMPARE(sheet.text(2, 0), LongText());
    QCOMPARE(sheet.text(3, 0), QString());
    // The reader drops blanks at the ends of a text, so only the words are left.
    QCOMPARE(sheet.text(3, 2), QStringLiteral("前后空格"));
    QCOMPARE(sheet.text(4, 0), QStringLiteral("客户名称0001"));
    QCOMPARE(sheet.text(4, 1), QStringLiteral("1.5"));
    // Customer n sits on row n + 3 with the number n × 1.5: row 1503 is customer 1500 with 2250.
    QCOMPARE(sheet.text(1503, 0), QStringLiteral("客户名称1500"));
    QCOMPARE(sheet.text(1503, 1), QStringLiteral("2250"));
    // A row past the last one reads as empty rather than being refused.
    QCOMPARE(sheet.text(1504, 0), QString());
}

void TestSheetReaders::craftedSheetsRead_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("shared strings")
        << SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v> 1 </v></c>"
                    "<c r=\"C1\" t=\"s\"><v>2</v></c></row>")
        << QStringList{QStringLiteral("A1=普通"), QStringLiteral("B1=富 文字"), QStringLiteral("C1=AB")};
    QTest::newRow("inline strings and references")
        << SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                    "&lt;a&gt; &amp; &#20013;&#x6587; &quot;q&apos;</t></is></c>"
                    "<c r=\"B1\" t=\"inlineStr\"><is><r><t>甲</t></r><r><t>乙</t></r></is></c>"
                    "<c r=\"C1\" t=\"inlineStr\"><is><t/></is></c></row>")
        << QStringList{QStringLiteral("A1=<a> & 中文 \"q'"), QStringLiteral("B1=甲乙"), QStringLiteral("C1=")};
    // A cell without r takes the next column and a row without r the next row. Row r="5" jumps
    // from row 2 to row 5, and its empty <c/> takes A5, so the 7 lands in B5.
    QTest::newRow("cells and rows without references")
        << SheetXml("<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>x</t></is></c></row><row><c><v>3</v></c></row>"
                    "<row r=\"5\"><c/><c><v>7</v></c></row>")
        << QStringList{QStringLiteral("A1=1"), QStringLiteral("B1=x"), QStringLiteral("A2=3"),
                       QStringLiteral("A5="), QStringLiteral("B5=7")};
    // 45296 in date style 1 reads as 2024-01-05, and the .5 in style 2 adds 12:00:00. With no
    // style, or the missing style 9, the number stays as it is.
    QTest::newRow("dates by style")
        << SheetXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45296</v></c><c r=\"B1\" s=\"2\"><v>45296.5</v></c>"
                    "<c r=\"C1\"><v>45296</v></c><c r=\"D1\" s=\"9\"><v>1.5</v></c></row>")
        << QStringList{QStringLiteral("A1=2024-01-05"), QStringLiteral("B1=2024-01-05 12:00:00"),
                       QStringLiteral("C1=45296"), QStringLiteral("D1=1.5")};
    // The referenced CR LF is kept. Literal CR LF and a lone CR become LF, as XML line ends do.
    // CDATA gives its text, and comments and processing instructions are dropped.
    QTest::newRow("line ends, sections and comments")
        << SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&#13;&#10;b\r\nc\rd</t></is></c>"
                    "<c r=\"B1\"><v><![CDATA[4.5]]></v></c>"
                    "<c r=\"C1\" t=\"inlineStr\"><is><t>前<!-- 注 -->后<?pi x?></t></is></c></row>")
        << QStringList{QStringLiteral("A1=a\r\nb\nc\nd"), QStringLiteral("B1=4.5"), QStringLiteral("C1=前后")};
    // Prefixed element names, single quotes, blanks around "=" and a tab between attributes are
    // accepted. The str formula cell reads its saved value, with _x000D_ turned into a carriage
    // return.
    QTest::newRow("prefixes, quotes and blanks")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                      "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<x:dimension ref=\"A1:XFD1048576\"/><x:sheetData><x:row r='1' >"
                      "<x:c r = \"A1\"\tt='str'><x:f>A2&amp;A3</x:f><x:v>a_x000D_b</x:v></x:c></x:row>"
                      "</x:sheetData></x:worksheet >\n")
        << QStringList{QStringLiteral("A1=a\rb")};
    const QString utf16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") +
                          QString::fromUtf8(SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>中文</t></is></c></row>"));
    // The text's UTF-16 code units follow an FF FE byte-order mark, and the declaration names
    // UTF-16.
    QTest::newRow("utf-16") << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2)
                            << QStringList{QStringLiteral("A1=中文")};
}

// What spreadsheet programs may write besides what LibreOffice wrote in the fixture: every cell named "A1=text"
// reads as that text.
void TestSheetReaders::craftedSheetsRead()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QStringList, cells);
    const SheetCells read = ReadSheet(CraftedXlsx(sheet));
    for (const QString &cell : cells) {
        // For "C1=AB", the reference is C1, so the row is 1 − 1 = 0 and the column is 'C' − 'A' =
        // 2. Only single-letter columns work here. The expected text is everything after the first
        // "=", so "C1=" expects an empty cell.
        const QString reference = cell.section(QLatin1Char('='), 0, 0);
        const int row = reference.mid(1).toInt() - 1;
        const int column = reference.at(0).unicode() - u'A';
        QCOMPARE(read.text(row, column), cell.section(QLatin1Char('='), 1));
    }
}

void TestSheetReaders::writtenSheetsReadBack_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xls") << false;
    QTest::newRow("xlsx") << true;
}

// What the program writes reads back the same, a text of 20,000 characters included.
void TestSheetReaders::writtenSheetsReadBack()
{
    QFETCH(bool, xlsx);
    QTemporaryDir dir;
    const QString file = dir.filePath(xlsx ? QStringLiteral("book.xlsx") : QStringLiteral("book.xls"));
    // Both writers go through the SheetWriter interface, so one body tests both formats.
    std::unique_ptr<SheetWriter> book;
    if (xlsx)
        book = std::make_unique<XlsxWriter>();
    else
        book = std::make_unique<XlsWriter>();
    const QString longText = LongText();
    book->setText(0, 0, longText);
    // The double 0.30000000000000004 must read back as "0.3".
    book->setNumber(0, 1, 0.1 + 0.2);
    for (int r = 1; r < 3000; ++r) {
        book->setText(r, 0, QStringLiteral("第%1行").arg(r));
        // Row r holds r × 1.25, so row 2999 holds 3748.75.
        book->setNumber(r, 1, r * 1.25);
    }
    // Set as text, the 14-digit note number comes back digit for digit rather than as a number.
    book->setText(3000, 3, QStringLiteral("20240105000001"));
    book->save(file);

    const SheetCells sheet = ReadSheetFile(file);
    // Rows 0 through 3000.
    QCOMPARE(sheet.rowCount(), 3001);
    // The lengths are compared first, so a failure shows a length rather than two 20,000-character
    // strings.
    QCOMPARE(sheet.text(0, 0).size(), longText.size());
    QCOMPARE(sheet.text(0, 0), longText);
    QCOMPARE(sheet.text(0, 1), QStringLiteral("0.3"));
    QCOMPARE(sheet.text(2999, 0), QStringLiteral("第2999行"));
    QCOMPARE(sheet.text(2999, 1), QStringLiteral("3748.75"));
    QCOMPARE(sheet.text(3000, 3), QStringLiteral("20240105000001"));
}

void TestSheetReaders::xlsxTextsAreEscaped_data()
{
    QTest::addColumn<QVariant>("value");
    // What the program's reader gives (which drops blanks at either end; "!" when it refuses the cell), and what
    // openpyxl gives, which leaves the _xHHHH_ escapes as they stand.
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("openpyxl");
    // For these texts the program's reader and openpyxl both give back exactly what was written.
    const auto same = [](const char *name, const QString &text) {
        QTest::newRow(name) << QVariant(text) << text << text;
    };
    same("markup", QStringLiteral("a & b < c > d \"e\" 'f' &amp; <t>"));
    same("section end", QStringLiteral("x]]>y]]"));
    same("tab and line feed", QStringLiteral("第1行\t甲\n第2行"));
    same("carriage return", QStringLiteral("a\r\nb\rc"));
    same("outside the basic plane", QStringLiteral("𠀀𪚥 GB18030 only: 𫝀"));
    same("two and three bytes", QStringLiteral("é € 药"));
    // The program's reader gives the control characters back, while openpyxl shows the _xHHHH_
    // escapes the writer stored them as.
    QTest::newRow("controls") << QVariant(QStringLiteral("a\x01") + QChar(0) + QStringLiteral("b\x0B\x1F" "c"))
                              << QStringLiteral("a\x01") + QChar(0) + QStringLiteral("b\x0B\x1F" "c")
                              << QStringLiteral("a_x0001__x0000_b_x000B__x001F_c");
    // Only the escape-shaped _x0041_ and _x00e9_ get their underscore stored as _x005F_. The
    // malformed _x12_ and _xZZZZ_ are left as they stand.
    QTest::newRow("text that reads as an escape")
        << QVariant(QStringLiteral("_x0041_ _x00e9_ _x12_ _xZZZZ_")) << QStringLiteral("_x0041_ _x00e9_ _x12_ _xZZZZ_")
        << QStringLiteral("_x005F_x0041_ _x005F_x00e9_ _x12_ _xZZZZ_");
    QTest::newRow("not characters") << QVariant(QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF))
                                    << QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF)
                                    << QStringLiteral("a_xFFFE__xFFFF_");
    // Unpaired surrogates come back as U+FFFD from both readers.
    QTest::newRow("lone surrogates") << QVariant(QString(QChar(0xD800)) + QStringLiteral("药") + QChar(0xDC00))
                                     << QStringLiteral("\uFFFD药\uFFFD") << QStringLiteral("\uFFFD药\uFFFD");
    // The file keeps the blanks at the ends; only the program's reader drops them.
    QTest::newRow("blanks at the ends") << QVariant(QStringLiteral("  药品 \t")) << QStringLiteral("药品")
                                        << QStringLiteral("  药品 \t");
    // 40,000 characters come back as 32,767 from both readers, so the cut happens when writing.
    QTest::newRow("longer than a cell holds")
        << QVariant(QString(40000, u'x')) << QString(32767, u'x') << QString(32767, u'x');
    QTest::newRow("number") << QVariant(0.1 + 0.2) << QStringLiteral("0.3") << QStringLiteral("0.30000000000000004");
    // Excel's error value, which the import refuses.
    QTest::newRow("infinite number") << QVariant(qInf()) << QStringLiteral("!") << QStringLiteral("#NUM!");
}

// Every character goes into the sheet's XML so that both readers read the text back, a number as its value.
void TestSheetReaders::xlsxTextsAreEscaped()
{
    QFETCH(QVariant, value);
    QFETCH(QString, read);
    QFETCH(QString, openpyxl);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texts.xlsx"));
    XlsxWriter book;
    book.setText(0, 0, QStringLiteral("甲"));
    // A double in the data selects setNumber; everything else is written as text.
    if (value.typeId() == QMetaType::Double)
        book.setNumber(1, 1, value.toDouble());
    else
        book.setText(1, 1, value.toString());
    book.save(file);

    const SheetCells sheet = ReadSheetFile(file);
    // "!" in the read column means the cell must be refused with a message.
    if (read == QStringLiteral("!"))
        QVERIFY(!Refusal([&sheet] { sheet.text(1, 1); }).isEmpty());
    else
        QCOMPARE(sheet.text(1, 1), read);
    if (!XlsxReaderAvailable())
        QSKIP("python3-openpyxl is not installed (tools/install-deps.sh installs it): no .xlsx read-back");
    // openpyxl's read-back shows a backslash, line feed and carriage return as escapes, so the
    // expected text is escaped the same way.
    const QString shown = QString(openpyxl)
                              .replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                              .replace(QLatin1Char('\n'), QLatin1String("\\n"))
                              .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    // Row 0 holds 甲 in column A. Row 1 has nothing in A and the value in B.
    QCOMPARE(ReadXlsx(file), (QStringList{QStringLiteral("甲|"), QStringLiteral("|") + shown}));
}

void TestSheetReaders::malformedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray xls = SmallXls();
    // Sector n starts after a 512-byte header: sector 0 at byte 512, sector 3 at byte 2048.
    const auto sector = [](quint32 n) { return qsizetype(n + 1) * 512; };
    // The header words at offsets 76 and 48 give the sector numbers that these cases call fat and
    // directory.
    const quint32 fat = qFromLittleEndian<quint32>(xls.constData() + 76);
    const quint32 directory = qFromLittleEndian<quint32>(xls.constData() + 48);
    QByteArray b;

    QTest::newRow("xls cut in half") << xls.left(xls.size() / 2) << QStringLiteral("分配表指向文件之外");
    b = xls;
    // Entry k of the allocation table lies 4 × k bytes into its sector. Pointing entry 3 at sector
    // 1 makes the chain return to a sector it has already visited.
    Put32(b, sector(fat) + 4 * 3, 1);
    QTest::newRow("xls chain loops") << b << QStringLiteral("扇区链出现循环");
    b = xls;
    // Sector 0x00100000 would start at (1048576 + 1) × 512 bytes, far past this small file.
    Put32(b, sector(fat) + 4 * 2, 0x00100000);
    QTest::newRow("xls chain past the end") << b << QStringLiteral("扇区链指向文件之外");
    b = xls;
    // A size near 2 GiB must be refused by comparing it with the file's size, before anything is
    // read.
    Put32(b, sector(directory) + 128 + 120, 0x7FFFFFF0);
    QTest::newRow("xls huge stream size") << b << QStringLiteral("声明的数据大小超过文件大小");
    b = xls;
    Put32(b, 44, 0x00FFFFFF);
    QTest::newRow("xls huge allocation table") << b << QStringLiteral("分配表的大小超出文件");
    b = xls;
    Put32(b, sector(directory) + 76, 0);
    QTest::newRow("xls directory points at the root") << b << QStringLiteral("没有工作簿");
    b = xls;
    qToLittleEndian<quint16>(0xFFFF, b.data() + 512 + 2);
    QTest::newRow("xls record past the stream") << b << QStringLiteral("记录超出工作簿数据的末尾");
    QTest::newRow("text file") << QByteArray("khmc,khdz\n") << QStringLiteral("不是Excel工作簿");

    const QByteArray xlsx = SmallXlsx();
    QTest::newRow("xlsx cut in half") << xlsx.left(xlsx.size() / 2) << QStringLiteral("不是有效的压缩包");
    b = xlsx;
    // In each central directory header the name starts at offset 46 and the uncompressed size at
    // offset 24. Only the sheet's size is set to nearly 4 GiB, which must be refused before
    // inflating.
    for (qsizetype at = b.indexOf("PK\x01\x02"); at >= 0; at = b.indexOf("PK\x01\x02", at + 4)) {
        if (b.mid(at + 46, 24) == "xl/worksheets/sheet1.xml")
            Put32(b, at + 24, 0xFFFFFFF0);
    }
    QTest::newRow("xlsx huge declared size") << b << QStringLiteral("超过了允许的大小");
    // 100 nested elements are deeper than the reader accepts.
    QTest::newRow("xlsx deep nesting") << CraftedXlsx(SheetXml(QByteArray("<a>").repeated(100)))
                                       << QStringLiteral("XML嵌套过深");
    // Any document type declaration is refused, before the entities are expanded.
    QTest::newRow("xlsx entities")
        << CraftedXlsx("<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                       + SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row>"))
        << QStringLiteral("文档类型声明");
    // Row 99999999 lies outside a sheet, so the cell's position is refused rather than stored.
    QTest::newRow("xlsx cell outside the sheet")
        << CraftedXlsx(SheetXml("<row r=\"1\"><c r=\"A99999999\"><v>1</v></c></row>")) << QStringLiteral("单元格位置");
    QTest::newRow("xlsx broken xml") << CraftedXlsx(SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</c></row>"))
                                     << QStringLiteral("XML无效");
    const QList<QPair<const char *, QByteArray>> broken = {
        {"entity never declared", "<c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c>"},
        {"reference to character 0", "<c r=\"A1\" t=\"inlineStr\"><is><t>&#0;</t></is></c>"},
        {"reference beyond Unicode", "<c r=\"A1\" t=\"inlineStr\"><is><t>&#x110000;</t></is></c>"},
        {"bare ampersand", "<c r=\"A1\" t=\"inlineStr\"><is><t>a & b</t></is></c>"},
        {"attribute twice", "<c r=\"A1\" r=\"B1\"><v>1</v></c>"},
        {"attribute not closed", "<c r=\"A1><v>1</v></c>"},
        {"attribute without quotes", "<c r=A1><v>1</v></c>"},
        {"attributes without blank", "<c r=\"A1\"s=\"1\"><v>1</v></c>"},
        {"< in attribute", "<c r=\"A<1\"><v>1</v></c>"},
        {"name starting with a digit", "<c r=\"A1\"><v>1</v></c><1/>"},
        {"comment not closed", "<c r=\"A1\"><v>1</v><!-- </c>"},
        {"section not closed", "<c r=\"A1\"><v><![CDATA[1</v></c>"},
        {"control character", "<c r=\"A1\" t=\"inlineStr\"><is><t>a\x01b</t></is></c>"},
        {"bytes that are no UTF-8", "<c r=\"A1\" t=\"inlineStr\"><is><t>a\xFF\xFE" "b</t></is></c>"},
        {"prefix never declared", "<y:c r=\"A1\"><v>1</v></y:c>"},
    };
    // Each broken fragment goes into row 1 of an otherwise valid sheet, and all of them give the
    // same XML message.
    for (const auto &[name, cell] : broken)
        QTest::addRow("xlsx %s", name) << CraftedXlsx(SheetXml("<row r=\"1\">" + cell + "</row>"))
                                       << QStringLiteral("XML无效");
    QTest::newRow("xlsx text after the document") << CraftedXlsx(SheetXml("") + "tail") << QStringLiteral("XML无效");
    QTest::newRow("xlsx two documents") << CraftedXlsx(SheetXml("") + SheetXml("")) << QStringLiteral("XML无效");
    // Chopping 30 bytes cuts off the closing tags, so the document ends inside row 1.
    QTest::newRow("xlsx sheet cut short") << CraftedXlsx(SheetXml("<row r=\"1\">").chopped(30)) << QStringLiteral("XML无效");
    QTest::newRow("xlsx unknown encoding")
        << CraftedXlsx("<?xml version=\"1.0\" encoding=\"x-none\"?>" + SheetXml("")) << QStringLiteral("不支持的编码");
    // The package has a workbook part but no relationships or sheet part.
    QTest::newRow("xlsx without sheet") << Package({{"xl/workbook.xml", Workbook}})
                                        << QStringLiteral("没有工作表");
}

// Damaged and crafted files are refused with a message in the user's words, quickly and without reading
// beyond what the file holds.
void TestSheetReaders::malformedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // The message only has to contain the expected words, so the reader may add context such as a
    // position.
    const QString refusal = Refusal([&] { ReadSheet(bytes); });
    QVERIFY2(refusal.contains(message), qPrintable(refusal));
}

void TestSheetReaders::damagedBytesNeverCrash_data()
{
    AddFixtureRows(QStringLiteral("products"));
}

// Random damage to a real file: every result is either a sheet or a refusal.
void TestSheetReaders::damagedBytesNeverCrash()
{
    QFETCH(QString, file);
    const QByteArray original = Bytes(file);
    QVERIFY(!original.isEmpty());
    // The fixed seed makes every run apply the same damage, so a failure can be repeated.
    QRandomGenerator random(20261213);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = original;
        // Between 1 and 8 bytes are set to random values.
        const int changes = 1 + random.bounded(8);
        for (int i = 0; i < changes; ++i)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        // Every fourth round, 100 of the 400, is also cut at a random length.
        if (round % 4 == 0)
            bytes.truncate(random.bounded(int(bytes.size())));
        try {
            const SheetCells sheet = ReadSheet(bytes);
            // Up to 100 rows and 8 columns of each result are read. A cell may be refused, but any
            // other exception or a crash fails the test.
            for (int r = 0; r < sheet.rowCount() && r < 100; ++r) {
                for (int c = 0; c < 8; ++c)
                    Refusal([&] { sheet.text(r, c); });
            }
        } catch (const PelloraError &) {
            ++refused;
        }
    }
    // At least one refusal shows that the damage actually reached the reader's checks.
    QVERIFY(refused > 0);
}

QTEST_GUILESS_MAIN(TestSheetReaders)
#include "tst_sheetreaders.moc"
