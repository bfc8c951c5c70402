// A date field's start-up default: untouched until a date comes from elsewhere, following the calendar while it is.

#include "common/convert.h"
#include "common/today.h"

#include <QtTest>

class TestDateDefault : public QObject
{
    Q_OBJECT

    QDate day{2026, 12, 14};

private slots:
    void init()
    {
        day = QDate(2026, 12, 14);
        SetCalendar([this] { return day; });
    }

    void cleanup() { SetCalendar({}); }

    // What the field went through before midnight, and what it holds the next day.
    void followsTheDayUntilADateIsGiven_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("then");      // "set TEXT", "given TEXT" (taken from a record) or nothing
        QTest::addColumn<QString>("nextDay");   // the field's text the next day
        QTest::addColumn<QString>("dateGiven");
        QTest::newRow("today, untouched") << 0 << QString() << QStringLiteral("2026-12-15") << QString();
        QTest::newRow("30 days back, untouched") << -30 << QString() << QStringLiteral("2026-11-15") << QString();
        QTest::newRow("another date") << 0 << QStringLiteral("set 2027-06-30") << QStringLiteral("2027-06-30")
                                      << QStringLiteral("2027-06-30");
        QTest::newRow("emptied") << 0 << QStringLiteral("set ") << QString() << QString();
        QTest::newRow("set to its own text again") << 0 << QStringLiteral("set 2026-12-14")
                                                   << QStringLiteral("2026-12-15") << QString();
        QTest::newRow("a record's date that reads as the default") << 0 << QStringLiteral("given 2026-12-14")
                                                                   << QStringLiteral("2026-12-14")
                                                                   << QStringLiteral("2026-12-14");
    }

    void followsTheDayUntilADateIsGiven()
    {
        QFETCH(int, days);
        QFETCH(QString, then);
        QFETCH(QString, nextDay);
        QFETCH(QString, dateGiven);
        DateDefault date;
        QString field = date.start(days);
        QCOMPARE(field, DateToStr(day.addDays(days)));
        QVERIFY(date.untouched());
        if (!then.isEmpty()) {
            field = then.section(QLatin1Char(' '), 1);
            date.changed(field);
            if (then.startsWith(QLatin1String("given")))
                date.given();
        }
        QVERIFY(!date.moved()); // the same day: nothing moves
        day = day.addDays(1);
        if (const std::optional<QString> moved = date.moved())
            field = *moved;
        QCOMPARE(field, nextDay);
        QCOMPARE(date.dateGiven(field), dateGiven);
    }
};

QTEST_MAIN(TestDateDefault)
#include "tst_datedefault.moc"
