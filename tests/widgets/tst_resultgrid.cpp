#include "../support/testenv.h"

#include "widgets/dbgrid.h"
#include "widgets/gridcells.h"
#include "common/error.h"
#include "widgets/queryprogress.h"
#include "data/backgroundread.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QtTest>

// A result grid over a query: long queries show progress and can be cancelled, column widths stay put.
class TestResultGrid : public QObject
{
    Q_OBJECT

    static void prepare(Query &q, const QString &sql)
    {
        q.close();
        q.clear();
        q.add(sql);
    }

    static QProgressDialog *progress()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("WaitBox") && w->isVisible())
                return qobject_cast<QProgressDialog *>(w);
        }
        return nullptr;
    }

private slots:
    void init()
    {
        BackgroundRead::setWaiter([this](BackgroundRead &read) { QueryProgress::wait(read, m_window); });
    }

    void cleanup() { BackgroundRead::setWaiter({}); }

    // A query that runs long shows its progress in Chinese; "取消" stops it and the grid keeps the last result.
    void aCancelledLongQueryLeavesTheLastResult()
    {
        TestEnv env;
        env.open();
        QWidget window;
        m_window = &window;
        auto *grid = new DbGrid(&window);
        Query &q = DemoDM->qdjcx;
        grid->setQuery(&q);
        window.show();
        prepare(q, QStringLiteral("select * from zgxxb order by iid"));
        q.open();
        const int operators = grid->model()->rowCount();
        QVERIFY(operators > 1);

        QString label;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (QProgressDialog *dialog = progress(); dialog && label.isEmpty()) {
                label = dialog->findChild<QLabel *>()->text();
                // Meanwhile the grid still shows the last result.
                QCOMPARE(grid->model()->rowCount(), operators);
                const auto buttons = dialog->findChildren<QPushButton *>();
                QCOMPARE(buttons.size(), 1);
                QCOMPARE(buttons.first()->text(), QStringLiteral("取消"));
                QTest::mouseClick(buttons.first(), Qt::LeftButton);
            }
        });
        poll.start(50);
        prepare(q, QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x < 2000000000) "
                                  "select count(*) as n from c"));
        QVERIFY_THROWS_EXCEPTION(ActionCancelled, q.open());
        poll.stop();
        QVERIFY2(label.startsWith(QStringLiteral("正在查询")), qPrintable(label));
        QCOMPARE(grid->model()->rowCount(), operators);
        QVERIFY(q.hasRows());
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("zgxm"));
        QVERIFY(!progress());
    }

    // Keys typed ahead reach the dialog: Enter leaves the query running, Esc cancels it.
    void onlyEscCancelsFromTheKeyboard()
    {
        TestEnv env;
        env.open();
        QWidget window;
        m_window = &window;
        window.show();
        int enters = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QProgressDialog *dialog = progress();
            if (!dialog)
                return;
            if (enters < 3) {
                QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
                ++enters;
            } else {
                QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
            }
        });
        poll.start(50);
        Query &q = DemoDM->qcx;
        prepare(q, QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x < 2000000000) "
                                  "select count(*) as n from c"));
        QVERIFY_THROWS_EXCEPTION(ActionCancelled, q.open());
        poll.stop();
        QCOMPARE(enters, 3);
    }

    // A short query shows no dialog at all.
    void aShortQueryShowsNothing()
    {
        TestEnv env;
        env.open();
        QWidget window;
        m_window = &window;
        bool shown = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] { shown = shown || progress(); });
        poll.start(10);
        Query &q = DemoDM->qcx;
        prepare(q, QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x < 100000) "
                                  "select count(*) as n from c"));
        q.open();
        QCOMPARE(q.integer(QStringLiteral("n")), 100000);
        QVERIFY(!shown);
    }

    // Columns are as wide as their title and the values in view, grow as wider values come into view or arrive
    // with a new result, and never narrow by themselves; a width the operator set survives every result.
    void columnsWidenToWhatComesIntoView()
    {
        TestEnv env;
        env.open();
        DbGrid grid;
        grid.resize(400, 300);
        Query &q = DemoDM->qcx;
        grid.setQuery(&q);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const auto fits = [&grid](int column, const QString &text) {
            return grid.columnWidth(column) > grid.fontMetrics().horizontalAdvance(text);
        };
        prepare(q, QStringLiteral("select '' as a, 'x' as b"));
        q.open();
        QVERIFY(grid.columnWidth(0) > 0);
        grid.setColumnWidth(1, 300);
        const QString wide = QStringLiteral("一个很长很长很长很长很长很长很长很长很长很长的名称");
        prepare(q, QStringLiteral("select '%1' as a, 'x' as b").arg(wide));
        q.open();
        QCOMPARE(grid.columnWidth(1), 300);
        QVERIFY(fits(0, wide));
        const int widened = grid.columnWidth(0);
        prepare(q, QStringLiteral("select '' as a, 'x' as b"));
        q.open();
        QCOMPARE(grid.columnWidth(0), widened);

        // Another column layout starts afresh. Of a thousand rows only those in view are measured: the wide figure
        // far below widens its column once it is scrolled to.
        prepare(q, QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x < 1000) "
                                  "select x as n, case when x=900 then 12345678.125 else 1.5 end as v from c"));
        q.open();
        const int narrow = grid.columnWidth(1);
        QVERIFY(!fits(1, QStringLiteral("12345678.125")));
        grid.scrollTo(grid.model()->index(899, 1));
        QVERIFY(fits(1, QStringLiteral("12345678.125")));
        QVERIFY(grid.columnWidth(1) > narrow);
    }

    // The grid lays each text out once and draws it from that layout; what it draws is what the style draws from
    // scratch, pixel for pixel: texts to the left, numbers to the right, the selected row, the focus, colours of
    // its own, a text cut short by a column narrowed by hand, and a cell whose text a new result changed.
    void cellsLookAsTheStyleDrawsThem_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("narrowed");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("ownColours");
        const QString mixed = QStringLiteral(
            "select '石家庄安泰诊所' as a, 12.5 as b, 'x y' as c, null as d, -3 as e "
            "union all select 'abc', 1234567.125, '', '2024-06-01', 100000 "
            "union all select '阿莫西林胶囊 0.25g*24粒', 0, 'tab\there', 'line\nbreak', 7");
        QTest::newRow("texts and numbers") << mixed << -1 << false << false;
        QTest::newRow("focused") << mixed << -1 << true << false;
        QTest::newRow("own colours") << mixed << -1 << true << true;
        QTest::newRow("cut short") << mixed << 0 << false << false;
        QTest::newRow("number cut short") << mixed << 1 << true << false;
    }

    void cellsLookAsTheStyleDrawsThem()
    {
        QFETCH(QString, sql);
        QFETCH(int, narrowed);
        QFETCH(bool, focused);
        QFETCH(bool, ownColours);
        TestEnv env;
        env.open();
        DbGrid grid;
        grid.resize(500, 200);
        Query &q = DemoDM->qcx;
        grid.setQuery(&q);
        if (ownColours) {
            QPalette colours = grid.palette();
            colours.setColor(QPalette::Text, QColor(190, 0, 0));
            colours.setColor(QPalette::HighlightedText, QColor(255, 225, 225));
            colours.setColor(QPalette::Highlight, QColor(170, 20, 20));
            grid.setPalette(colours);
        }
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        if (focused)
            grid.setFocus();
        else
            grid.clearFocus();
        QStyledItemDelegate fromScratch;
        QAbstractItemDelegate *cells = grid.itemDelegate();
        // Drawn once the grid has laid itself out again for the delegate it is given.
        const auto drawnWith = [&grid](QAbstractItemDelegate *delegate) {
            grid.setItemDelegate(delegate);
            QCoreApplication::processEvents();
            return grid.grab().toImage();
        };
        const auto same = [&] {
            const QImage reference = drawnWith(&fromScratch);
            return drawnWith(cells) == reference;
        };
        prepare(q, sql);
        q.open();
        if (narrowed >= 0)
            grid.setColumnWidth(narrowed, 24);
        QVERIFY(same());
        // Another result in the same cells.
        prepare(q, QString(sql).replace(QStringLiteral("abc"), QStringLiteral("abcdef")).replace(
                       QStringLiteral("12.5"), QStringLiteral("98.25")));
        q.open();
        QCOMPARE(q.text(QStringLiteral("b")), QStringLiteral("98.25"));
        QVERIFY(same());
    }

    // A text is laid out once, however often it is measured and drawn, in one result or the next.
    void eachTextIsLaidOutOnce()
    {
        TestEnv env;
        env.open();
        DbGrid grid;
        grid.resize(400, 300);
        Query &q = DemoDM->qcx;
        grid.setQuery(&q);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const auto *cells = qobject_cast<const GridCells *>(grid.itemDelegate());
        QVERIFY(cells);
        const quint64 before = cells->textsLaidOut();
        const QString twoTexts =
            QStringLiteral("select '甲' as t, 1 as n union all select '乙', 1 union all select '甲', 2");
        prepare(q, twoTexts);
        q.open();
        grid.grab();
        grid.grab();
        QCOMPARE(cells->textsLaidOut() - before, 4u);
        prepare(q, twoTexts);
        q.open();
        grid.grab();
        QCOMPARE(cells->textsLaidOut() - before, 4u);
        prepare(q, QString(twoTexts).replace(QStringLiteral("乙"), QStringLiteral("丙")));
        q.open();
        grid.grab();
        QCOMPARE(cells->textsLaidOut() - before, 5u);
    }

private:
    QWidget *m_window = nullptr;
};

QTEST_MAIN(TestResultGrid)
#include "tst_resultgrid.moc"
