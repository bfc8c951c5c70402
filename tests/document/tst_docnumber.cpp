/*
 * Tests how note numbers are made. A number is today's date as eight digits followed by a sequence
 * padded to at least six digits. NewDocumentNumber takes one past the greatest sequence saved for
 * today in x_djmxb. StepDocumentNumber moves a number's sequence by a step onto today's date.
 * PadSequence pads a sequence to six digits. A sequence that does not parse as an integer stops
 * both with a PelloraError naming it.
 */
#include "../support/dataenv.h"

#include "common/convert.h"
#include "common/error.h"
#include "data/datamod.h"
#include "document/docnumber.h"

#include <QtTest>

#include <memory>

class TestDocNumber : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void newNumberFollowsTodaysGreatestSaved_data();
    void newNumberFollowsTodaysGreatestSaved();
    void newNumberStopsOnASequenceThatIsNoInteger();
    void sequencesArePadded_data();
    void sequencesArePadded();
    void steppingLandsOnToday_data();
    void steppingLandsOnToday();
    void steppingStopsOnASequenceThatIsNoInteger();

private:
    // Inserts one row per number into the given table, setting only djh and a fixed khmc, so the
    // rows carry just what the numbering reads.
    void insertLines(const QString &table, const QStringList &numbers);

    // Created and opened once in initTestCase and released in cleanupTestCase, so every data row
    // shares one database.
    std::unique_ptr<DataEnv> m_env;
};

void TestDocNumber::initTestCase()
{
    m_env = std::make_unique<DataEnv>();
    m_env->open();
}

void TestDocNumber::cleanupTestCase()
{
    m_env.reset();
}

void TestDocNumber::insertLines(const QString &table, const QStringList &numbers)
{
    Query &q = DemoDM->qin;
    for (const QString &number : numbers) {
        // The shared query is reset before each statement, so one insert's SQL and bindings never
        // carry into the next.
        q.close();
        q.clear();
        q.add(QStringLiteral("insert into %1 (djh, khmc) values (:djh, :khmc)").arg(table));
        q.bindText(QStringLiteral("djh"), number);
        q.bindText(QStringLiteral("khmc"), QStringLiteral("客户"));
        q.execute();
    }
}

void TestDocNumber::newNumberFollowsTodaysGreatestSaved_data()
{
    const QString today = TodayCompact();
    // Built with the same yyyyMMdd form that the expected numbers put before the sequence, so
    // these rows differ from today's only in the date.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("working");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty database") << QStringList() << QStringList() << today + "000001";
    // Earlier days never count, even one whose sequence is already 999999, so today starts again
    // at 000001.
    QTest::newRow("only earlier days") << QStringList{yesterday + "000007", "20000101999999"} << QStringList()
                                       << today + "000001";
    // 000009 gives 000010. The sequence is read as an integer, incremented and padded again, not
    // stepped as text.
    QTest::newRow("nine to ten") << QStringList{today + "000003", today + "000009", yesterday + "000050"}
                                 << QStringList() << today + "000010";
    QTest::newRow("greatest is not the last saved") << QStringList{today + "000012", today + "000004"}
                                                    << QStringList() << today + "000013";
    // 999999 + 1 = 1000000 keeps all seven digits rather than wrapping to 000000.
    QTest::newRow("past 999999 the number grows") << QStringList{today + "999999"} << QStringList()
                                                  << today + "1000000";
    // Rows only in x_djmxlsb are not looked at, so the saved 000002 gives 000003 despite the two
    // 000008.
    QTest::newRow("unsaved lines do not count") << QStringList{today + "000002"}
                                                << QStringList{today + "000008", today + "000008"}
                                                << today + "000003";
}

void TestDocNumber::newNumberFollowsTodaysGreatestSaved()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, working);
    QFETCH(QString, expected);
    // All three tables are emptied, so rows left by an earlier data row cannot raise today's
    // greatest.
    for (const QString &table : {QStringLiteral("x_djmxb"), QStringLiteral("x_djmxlsb"), QStringLiteral("x_djhzb")}) {
        DemoDM->qdel.close();
        DemoDM->qdel.clear();
        DemoDM->qdel.add(QStringLiteral("delete from %1").arg(table));
        DemoDM->qdel.execute();
    }
    insertLines(QStringLiteral("x_djmxb"), saved);
    insertLines(QStringLiteral("x_djmxlsb"), working);

    QCOMPARE(NewDocumentNumber(*DemoDM), expected);
    // Nothing is reserved: asking again gives the same number.
    QCOMPARE(NewDocumentNumber(*DemoDM), expected);
}

void TestDocNumber::newNumberStopsOnASequenceThatIsNoInteger()
{
    DemoDM->qdel.close();
    DemoDM->qdel.clear();
    DemoDM->qdel.add(QStringLiteral("delete from x_djmxb"));
    DemoDM->qdel.execute();
    // The sequence is whatever follows the eight-digit date, here "00001x", and the message quotes
    // exactly that part.
    insertLines(QStringLiteral("x_djmxb"), {TodayCompact() + "00001x"});
    try {
        NewDocumentNumber(*DemoDM);
        QFAIL("a sequence that is no integer gave a number");
    } catch (const PelloraError &e) {
        QCOMPARE(e.message(), QStringLiteral("“00001x”不是有效的整数"));
    }
}

void TestDocNumber::sequencesArePadded_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "000000";
    QTest::newRow("7") << qint64(7) << "000007";
    QTest::newRow("123") << qint64(123) << "000123";
    QTest::newRow("99999") << qint64(99999) << "099999";
    QTest::newRow("123456") << qint64(123456) << "123456";
    // Past six digits nothing is cut, so 1000000 stays seven characters long.
    QTest::newRow("1000000") << qint64(1000000) << "1000000";
}

void TestDocNumber::sequencesArePadded()
{
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(PadSequence(n), text);
}

void TestDocNumber::steppingLandsOnToday_data()
{
    const QString today = TodayCompact();
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("expected");
    QTest::newRow("back") << today + "000005" << -1 << today + "000004";
    QTest::newRow("forward over ten") << today + "000009" << 1 << today + "000010";
    // Only the sequence of an earlier day's number is used: 000005 stepped by -1 is 000004, placed
    // after today's date.
    QTest::newRow("an earlier day steps among today's") << "20240301000005" << -1 << today + "000004";
    // Stepping down to zero is not refused and gives 000000.
    QTest::newRow("before the first") << today + "000001" << -1 << today + "000000";
    QTest::newRow("past 999999") << today + "999999" << 1 << today + "1000000";
}

void TestDocNumber::steppingLandsOnToday()
{
    QFETCH(QString, current);
    QFETCH(int, step);
    QFETCH(QString, expected);
    QCOMPARE(StepDocumentNumber(current, step), expected);
}

void TestDocNumber::steppingStopsOnASequenceThatIsNoInteger()
{
    // A bare date leaves an empty sequence, which is refused with an empty name quoted in the
    // message.
    for (const auto &[current, shown] : {std::pair{"2024030100000a", "“00000a”不是有效的整数"},
                                         std::pair{"20240301", "“”不是有效的整数"}}) {
        try {
            StepDocumentNumber(QString::fromLatin1(current), 1);
            QFAIL("a sequence that is no integer gave a number");
        } catch (const PelloraError &e) {
            QCOMPARE(e.message(), QString::fromUtf8(shown));
        }
    }
}

PELLORA_TEST_BOTH_DATABASES(TestDocNumber)
#include "tst_docnumber.moc"
