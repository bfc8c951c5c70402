/*
 * Checks ReadTraceCode, which turns a scanned traceability code into either a parsed TraceCode or
 * a refusal text, and CaseUnits, which reads a unit count from a packaging text. A scan is either
 * a 20-digit national code or a GS1 string of application identifiers 01, 10, 17 and 21. Each row
 * gives the expected fields, or, when the scan must be refused, part of the Chinese reason. Scans
 * arrive with blanks, full-width characters, scanner prefixes and several written forms of the
 * group separator, and all of them must read alike.
 */
#include "common/tracecode.h"

#include <QtTest>

class TestTraceCode : public QObject
{
    Q_OBJECT

private slots:
    void scansRead_data();
    void scansRead();
    void caseUnits_data();
    void caseUnits();
};

void TestTraceCode::scansRead_data()
{
    QTest::addColumn<QString>("scanned");
    // For a code read: its key, product key, batch, expiry and serial; for a refusal: a part of the reason.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("productKey");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("refusal");
    // The ASCII group separator ends a variable-length field, such as the batch, before the next
    // identifier.
    const QString gs(QChar(0x1D));
    const QString gtin = QStringLiteral("06901234567892");
    // A GS1 code is kept as 01, the GTIN, 21 and the serial; in every row here the batch and
    // expiry are read but not made part of the code.
    const QString key = QStringLiteral("01") + gtin + QStringLiteral("21");
    // Default-constructed strings mean a field is absent, and a non-empty refusal turns the row
    // into a check of the error. Blanks and a line end around a scan are trimmed, but an inner
    // blank is refused at its position, counted from 1.
    const struct
    {
        // The row name also serves as the data tag QTest prints.
        const char *name;
        // For a national code the product key is its first seven digits; for GS1 it is the GTIN.
        // The expiry is ISO text, and day 00 is read as the month's last day, so 270600 gives
        // 2027-06-30.
        QString scanned, code, productKey, batch, expiry, serial, refusal;
    } rows[] = {
        // The national code.
        {"national", QStringLiteral("81234560000012345678"), QStringLiteral("81234560000012345678"),
         QStringLiteral("8123456"), {}, {}, {}, {}},
        {"blanks and line end around", QStringLiteral("  81234560000012345678\r\n"),
         QStringLiteral("81234560000012345678"), QStringLiteral("8123456"), {}, {}, {}, {}},
        {"full-width digits", QStringLiteral("８１２３４５６０００００１２３４５６７８　"),
         QStringLiteral("81234560000012345678"), QStringLiteral("8123456"), {}, {}, {}, {}},
        {"short", QStringLiteral("8123456000001234567"), {}, {}, {}, {}, {}, QStringLiteral("20位数字，扫入的是19位")},
        {"long", QStringLiteral("812345600000123456789"), {}, {}, {}, {}, {}, QStringLiteral("扫入的是21位")},
        {"letter", QStringLiteral("8123456000001234567A"), {}, {}, {}, {}, {}, QStringLiteral("第20位“A”不是数字")},
        {"inner blank", QStringLiteral("8123456 000001234567"), {}, {}, {}, {}, {}, QStringLiteral("第8位“ ”不是数字")},
        {"empty", QStringLiteral("   "), {}, {}, {}, {}, {}, QStringLiteral("没有扫入")},

        // GS1 with the group separator.
        {"gs1 separated", QStringLiteral("01") + gtin + QStringLiteral("17261231") + QStringLiteral("10B2024A") + gs
                              + QStringLiteral("21SN0001"),
         key + QStringLiteral("SN0001"), gtin, QStringLiteral("B2024A"), QStringLiteral("2026-12-31"),
         QStringLiteral("SN0001"), {}},
        {"gs1 any order", QStringLiteral("01") + gtin + QStringLiteral("21SN0002") + gs + QStringLiteral("10LOT7") + gs
                              + QStringLiteral("17270600"),
         key + QStringLiteral("SN0002"), gtin, QStringLiteral("LOT7"), QStringLiteral("2027-06-30"),
         QStringLiteral("SN0002"), {}},
        {"gs1 visible substitute", QStringLiteral("]d201") + gtin + QStringLiteral("10LOT7<GS>21ABC<gs>17261231"),
         key + QStringLiteral("ABC"), gtin, QStringLiteral("LOT7"), QStringLiteral("2026-12-31"), QStringLiteral("ABC"), {}},
        {"gs1 caret substitute", QStringLiteral("01") + gtin + QStringLiteral("10LOT7^]21ABC"),
         key + QStringLiteral("ABC"), gtin, QStringLiteral("LOT7"), {}, QStringLiteral("ABC"), {}},
        {"gs1 bracketed", QStringLiteral("(01)") + gtin + QStringLiteral("(17)261231(10)LOT7(21)ABC"),
         key + QStringLiteral("ABC"), gtin, QStringLiteral("LOT7"), QStringLiteral("2026-12-31"), QStringLiteral("ABC"), {}},
        {"gs1 full-width", QStringLiteral("０１０６９０１２３４５６７８９２１７２６１２３１２１ＡＢＣ"),
         key + QStringLiteral("ABC"), gtin, {}, QStringLiteral("2026-12-31"), QStringLiteral("ABC"), {}},
        {"gs1 batch, expiry, serial", QStringLiteral("01") + gtin + QStringLiteral("10BL24050") + gs
                                          + QStringLiteral("1726123121SN21"),
         key + QStringLiteral("SN21"), gtin, QStringLiteral("BL24050"), QStringLiteral("2026-12-31"),
         QStringLiteral("SN21"), {}},
        {"gs1 shown separator", QStringLiteral("01") + gtin + QStringLiteral("10BL24050") + ShownGroupSeparator()
                                    + QStringLiteral("1726123121SN21"),
         key + QStringLiteral("SN21"), gtin, QStringLiteral("BL24050"), QStringLiteral("2026-12-31"),
         QStringLiteral("SN21"), {}},
        {"gs1 prefix and leading separator", QStringLiteral("]d2") + gs + QStringLiteral("01") + gtin
                                                 + QStringLiteral("10BL24050") + gs + QStringLiteral("1726123121SN21"),
         key + QStringLiteral("SN21"), gtin, QStringLiteral("BL24050"), QStringLiteral("2026-12-31"),
         QStringLiteral("SN21"), {}},
        {"gs1 trailing separator", QStringLiteral("01") + gtin + QStringLiteral("21ABC") + gs,
         key + QStringLiteral("ABC"), gtin, {}, {}, QStringLiteral("ABC"), {}},

        // GS1 without separators: taken where one split alone is valid, refused otherwise.
        {"no separator, variable last", QStringLiteral("01") + gtin + QStringLiteral("1726123121SN9"),
         key + QStringLiteral("SN9"), gtin, {}, QStringLiteral("2026-12-31"), QStringLiteral("SN9"), {}},
        {"no separator, one split", QStringLiteral("01") + gtin + QStringLiteral("10LOTA21SNB"),
         key + QStringLiteral("SNB"), gtin, QStringLiteral("LOTA"), {}, QStringLiteral("SNB"), {}},
        {"no separator, two splits", QStringLiteral("01") + gtin + QStringLiteral("10LOT21A21B"), {}, {}, {}, {}, {},
         QStringLiteral("没有分隔符")},
        {"no separator, batch before expiry", QStringLiteral("01") + gtin + QStringLiteral("10BL240501726123121SN21"),
         {}, {}, {}, {}, {}, QStringLiteral("没有分隔符")},
        {"no separator, expiry after serial", QStringLiteral("01") + gtin + QStringLiteral("21SN17261231"), {}, {}, {},
         {}, {}, QStringLiteral("没有分隔符")},

        // GS1 refusals.
        {"bad check digit", QStringLiteral("0106901234567893") + QStringLiteral("21ABC"), {}, {}, {}, {}, {},
         QStringLiteral("校验位不对：应为 2，扫入的是 3")},
        {"short gtin", QStringLiteral("010690123A"), {}, {}, {}, {}, {}, QStringLiteral("14位数字")},
        {"no serial", QStringLiteral("01") + gtin + QStringLiteral("10LOT7"), {}, {}, {}, {}, {},
         QStringLiteral("缺少序列号")},
        {"bad expiry", QStringLiteral("01") + gtin + QStringLiteral("17261331") + gs + QStringLiteral("21A"), {}, {},
         {}, {}, {}, QStringLiteral("“261331”不是日期")},
        {"unknown identifier", QStringLiteral("01") + gtin + QStringLiteral("21A") + gs + QStringLiteral("30X"), {},
         {}, {}, {}, {}, QStringLiteral("(30)")},
        {"twice the batch", QStringLiteral("01") + gtin + QStringLiteral("10A") + gs + QStringLiteral("10B") + gs
                                + QStringLiteral("21C"),
         {}, {}, {}, {}, {}, QStringLiteral("两个 (10)")},
        {"serial too long", QStringLiteral("01") + gtin + QStringLiteral("21") + QString(21, QLatin1Char('A')), {}, {},
         {}, {}, {}, QStringLiteral("超过20个字符")},
        {"chinese in batch", QStringLiteral("01") + gtin + QStringLiteral("10批号") + gs + QStringLiteral("21A"), {},
         {}, {}, {}, {}, QStringLiteral("不允许的字符“批”")},
        {"empty serial", QStringLiteral("01") + gtin + QStringLiteral("10A") + gs + QStringLiteral("21"), {}, {}, {},
         {}, {}, QStringLiteral("序列号 (21)是空的")},
    };
    // With no separator, 10LOTA21SNB has only one 21 that can end the batch and is taken.
    // 10LOT21A21B, a batch running into 17, and a 17 after the serial are all refused with 没有分隔符.
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.scanned << row.code << row.productKey << row.batch << row.expiry << row.serial
                                << row.refusal;
}

void TestTraceCode::scansRead()
{
    QFETCH(QString, scanned);
    QFETCH(QString, code);
    QFETCH(QString, productKey);
    QFETCH(QString, batch);
    QFETCH(QString, expiry);
    QFETCH(QString, serial);
    QFETCH(QString, refusal);
    // The reading holds an optional code and an error text; for an accepted scan the error is only
    // shown when the code is missing.
    const TraceCodeReading reading = ReadTraceCode(scanned);
    if (!refusal.isEmpty()) {
        QVERIFY(!reading.code);
        QVERIFY2(reading.error.contains(refusal), qPrintable(reading.error));
        return;
    }
    QVERIFY2(reading.code, qPrintable(reading.error));
    QCOMPARE(reading.code->code, code);
    QCOMPARE(reading.code->productKey, productKey);
    // Every national row has a 20-character code and no GS1 code here has that length, so the
    // length picks the expected form.
    QCOMPARE(reading.code->form, code.size() == 20 ? TraceCode::Form::National : TraceCode::Form::Gs1);
    QCOMPARE(reading.code->batch, batch);
    // An absent expiry is an invalid QDate, whose ISO text is empty and so matches the empty
    // column.
    QCOMPARE(reading.code->expiry.toString(Qt::ISODate), expiry);
    QCOMPARE(reading.code->serial, serial);
}

void TestTraceCode::caseUnits_data()
{
    QTest::addColumn<QString>("packaging");
    QTest::addColumn<int>("units");
    // The count is the product of the numbers around the star, so 10盒*20 gives 200; full-width
    // digits and a full-width star work as well.
    QTest::newRow("one case of 400") << QStringLiteral("1*400") << 400;
    QTest::newRow("boxes of packs") << QStringLiteral("10盒*20") << 200;
    QTest::newRow("full-width") << QStringLiteral("１＊２００") << 200;
    QTest::newRow("no count") << QStringLiteral("纸箱") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("zero") << QStringLiteral("0*400") << 0;
}

void TestTraceCode::caseUnits()
{
    QFETCH(QString, packaging);
    QFETCH(int, units);
    // value_or(0) maps no value to 0, so these rows cannot tell a packaging without a count from
    // 0*400.
    QCOMPARE(CaseUnits(packaging).value_or(0), units);
}

// These tests need no application object, so none is created.
QTEST_APPLESS_MAIN(TestTraceCode)
#include "tst_tracecode.moc"
