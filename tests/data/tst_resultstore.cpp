/*
 * Checks that a column store gives back each added cell with its value and type, says which cells
 * are numbers, and finds the first row of each shown value. Each data row gives a row count, a
 * function that makes a cell from its row number, and whether column 0 should end up plain. The
 * test fills a two-column store row by row through Add, calling endRow after each row and squeeze
 * once at the end, then reads every cell back.
 */
#include "common/convert.h"
#include "data/resultstore.h"

#include <QtTest>

#include <functional>

// A column's cells, made from the row number.
struct Cells
{
    // Called once to add a row's cell and again for the expected value, so it must give the same
    // value for the same row.
    std::function<QVariant(int)> at;
};
// Lets Cells go through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Cells)

namespace {

// Picks the store call from the QVariant's type: an empty QVariant becomes a null, LongLong an
// integer, Double a real, and any other type is turned into a string and stored as UTF-8 bytes.
void Add(StoredColumn &column, int row, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        column.addNull(row);
        break;
    case QMetaType::LongLong:
        column.addInteger(row, value.toLongLong());
        break;
    case QMetaType::Double:
        column.addReal(row, value.toDouble());
        break;
    default: {
        // The array must outlive addText because constData points into it, and size counts bytes,
        // so each Chinese character adds three.
        const QByteArray text = value.toString().toUtf8();
        column.addText(row, text.constData(), text.size());
    }
    }
}

// Wrapping as qlonglong gives type LongLong, which Add stores as an integer; a plain int QVariant
// would reach the default branch and be stored as text.
QVariant Integer(qint64 n)
{
    return QVariant(qlonglong(n));
}

QVariant Text(const QString &text)
{
    return QVariant(text);
}

} // namespace

class TestResultStore : public QObject
{
    Q_OBJECT

private slots:
    // Whether a column keeps its set of distinct values or holds its cells plainly, it gives back every cell as
    // added (value, type, whether a number) and locates every value at its first row.
    void readsBackWhatWasAdded_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<bool>("plain");
        const int many = 3 * StoredColumn::CheckedAfter;
        QTest::newRow("all distinct integers") << many << Cells{[](int r) { return Integer(r * 7 - 1000); }} << true;
        QTest::newRow("all distinct texts")
            << many << Cells{[](int r) { return Text(QStringLiteral("阿莫西林胶囊 %1").arg(r)); }} << true;
        QTest::newRow("all distinct reals") << many << Cells{[](int r) { return QVariant(r + 0.25); }} << true;
        QTest::newRow("few distinct texts")
            << many << Cells{[](int r) { return Text(QStringLiteral("盒瓶支袋片").mid(r % 5, 1)); }} << false;
        QTest::newRow("few distinct, in runs") << many << Cells{[](int r) { return Integer(r / 1000); }} << false;
        // The first 2 × CheckedAfter rows share one date text and every later row differs, yet the
        // column is still expected to turn plain.
        QTest::newRow("distinct after many repeats")
            << 5 * StoredColumn::CheckedAfter << Cells{[](int r) {
                   return r < 2 * StoredColumn::CheckedAfter ? Text(QStringLiteral("2024-06-01"))
                                                             : Text(QStringLiteral("单%1").arg(r));
               }}
            << true;
        // Every row in the first CheckedAfter rows is distinct and every later row repeats 5;
        // plain is still expected.
        QTest::newRow("repeats after distinct ones")
            << 3 * StoredColumn::CheckedAfter << Cells{[](int r) {
                   return r < StoredColumn::CheckedAfter ? Integer(r) : Integer(5);
               }}
            << true;
        QTest::newRow("kinds and nulls mixed, distinct") << many << Cells{[](int r) {
            switch (r % 4) {
            case 0:
                return QVariant();
            case 1:
                return Integer(r);
            case 2:
                return QVariant(r + 0.5);
            default:
                return Text(QString::number(r + 2)); // a text that shows as a later row's integer
            }
        }} << true;
        QTest::newRow("kinds and nulls mixed, few") << many << Cells{[](int r) {
            switch (r % 5) {
            case 0:
                return QVariant();
            case 1:
                return Integer(3);
            case 2:
                return QVariant(3.0); // shows as the integer does
            case 3:
                return Text(QStringLiteral("3"));
            default:
                return Text(QString());
            }
        }} << false;
        // A row with r % 3 == 2 repeats the text of the row before it, so rows 1 and 2 both hold
        // 批号1.
        QTest::newRow("texts repeated by the next row")
            << many << Cells{[](int r) { return Text(QStringLiteral("批号%1").arg(r % 3 == 2 ? r - 1 : r)); }} << true;
        // With one row fewer than CheckedAfter, all distinct, the column is expected not to be
        // plain.
        QTest::newRow("distinct but short of the first check")
            << StoredColumn::CheckedAfter - 1 << Cells{[](int r) { return Integer(r); }} << false;
    }

    void readsBackWhatWasAdded()
    {
        QFETCH(int, rows);
        QFETCH(Cells, cells);
        QFETCH(bool, plain);
        // A second column of one value beside it: each column chooses its form alone.
        ResultStore store({QStringLiteral("c"), QStringLiteral("same")});
        for (int r = 0; r < rows; ++r) {
            Add(store.column(0), r, cells.at(r));
            Add(store.column(1), r, Text(QStringLiteral("同")));
            store.endRow();
        }
        store.squeeze();
        QCOMPARE(store.rowCount(), rows);
        QCOMPARE(store.column(0).isPlain(), plain);
        QVERIFY(!store.column(1).isPlain());

        QHash<QString, int> firstRows;
        for (int r = 0; r < rows; ++r) {
            const QVariant expected = cells.at(r);
            const QVariant value = store.value(r, 0);
            // Type is compared too, since QVariant equality can hold across types, so 3.0 read
            // back as an integer would otherwise pass.
            if (value != expected || value.typeId() != expected.typeId())
                QFAIL(qPrintable(QStringLiteral("row %1: %2 instead of %3").arg(r).arg(value.toString(), expected.toString())));
            const bool number = expected.typeId() == QMetaType::LongLong || expected.typeId() == QMetaType::Double;
            QCOMPARE(store.isNumber(r, 0), number);
            QCOMPARE(store.value(r, 1), Text(QStringLiteral("同")));
            // Reinserting the stored row keeps the earliest one: if 3 at row 1 and 3.0 at row 2
            // show alike, the key keeps 1.
            firstRows.insert(ShownText(expected), firstRows.value(ShownText(expected), r));
        }
        for (auto it = firstRows.cbegin(); it != firstRows.cend(); ++it) {
            if (store.firstRowOf(0, it.key()) != it.value())
                QFAIL(qPrintable(QStringLiteral("%1 located at %2 instead of %3")
                                     .arg(it.key()).arg(store.firstRowOf(0, it.key())).arg(it.value())));
        }
        // A value not in the column gives -1.
        QCOMPARE(store.firstRowOf(0, Text(QStringLiteral("不在其中"))), -1);
        QCOMPARE(store.firstRowOf(1, Text(QStringLiteral("同"))), 0);
    }
};

QTEST_GUILESS_MAIN(TestResultStore)
#include "tst_resultstore.moc"
