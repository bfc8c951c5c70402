/*
 * Table-driven test of AmountInCapitals, which turns an amount given as text into Chinese
 * capitals. The data function turns each pair in a plain array into a row, and the test function
 * compares the conversion with the expected text. Rows cover zeros inside a number, rounding to
 * two decimals, a minus sign, amounts of a thousand million and more, and an exponent.
 */
#include "common/capitals.h"

#include <QtTest>

class TestCapitals : public QObject
{
    Q_OBJECT

private slots:
    void amountsReadInCapitals_data();
    void amountsReadInCapitals();
};

void TestCapitals::amountsReadInCapitals_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("capitals");
    // Amounts stay as text, the form the function takes, so forms such as "12." and "1E+15" reach
    // its parsing unchanged.
    const struct { const char *amount; const char *capitals; } rows[] = {
        // The worked examples.
        {"1200.50", "壹仟贰佰元伍角整"},
        {"1200", "壹仟贰佰元整"},
        {"12.34", "壹拾贰元叁角肆分"},
        {"10.05", "壹拾元零伍分"},
        {"3000.07", "叁仟元零柒分"},
        {"1010.1", "壹仟零壹拾元壹角整"},
        {"101", "壹佰零壹元整"},
        {"20000", "贰万元整"},
        {"100010", "壹拾万零壹拾元整"},
        {"105000", "壹拾万零伍仟元整"},
        {"100000001", "壹亿零壹元整"},
        {"110000000", "壹亿壹仟万元整"},
        {"0.5", "元伍角整"},
        {"0.05", "元零伍分"},
        {"0", "元整"},
        // Edge cases of the rules.
        {"", "整"},
        {"10", "壹拾元整"},
        {"1200.5", "壹仟贰佰元伍角整"},
        {"12.30", "壹拾贰元叁角整"},
        {"10001", "壹万零壹元整"},
        {"10.5", "壹拾元伍角整"},
        {"100.01", "壹佰元零壹分"},
        {"999999999.99", "玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"100001000", "壹亿零壹仟元整"},
        {"12.", "壹拾贰元整"},
        // Rounded to two decimals, half away from zero, on the digits.
        {"9.999", "壹拾元整"},
        {"9.994", "玖元玖角玖分"},
        {"2.675", "贰元陆角捌分"},
        {"0.005", "元零壹分"},
        {"0.004", "元整"},
        {"99999.995", "壹拾万元整"},
        // A minus sign.
        {"-12.5", "负壹拾贰元伍角整"},
        {"-0.005", "负元零壹分"},
        {"-0.001", "元整"},
        // From a thousand million on.
        {"1000000000", "壹拾亿元整"},
        {"1000000001", "壹拾亿零壹元整"},
        {"1010000000", "壹拾亿零壹仟万元整"},
        {"100000000000", "壹仟亿元整"},
        {"1000000000000", "壹万亿元整"},
        {"1000000010000", "壹万亿零壹万元整"},
        {"10000100000000", "壹拾万零壹亿元整"},
        {"1234567890123.45", "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分"},
        {"10000000000000000", "壹亿亿元整"},
        // The general number format writes very large amounts with an exponent.
        {"1E+15", "壹仟万亿元整"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.amount[0] ? row.amount : "empty") << QString::fromUtf8(row.amount) << QString::fromUtf8(row.capitals);
}

void TestCapitals::amountsReadInCapitals()
{
    QFETCH(QString, amount);
    QFETCH(QString, capitals);
    // For example, "10.05" has no jiao, so a 零 goes before the fen: 壹拾元零伍分.
    QCOMPARE(AmountInCapitals(amount), capitals);
}

QTEST_APPLESS_MAIN(TestCapitals)
#include "tst_capitals.moc"
