/*
 * Qt tests for the analysis page's sales bar chart: the bars follow the query and the radio
 * choice, the labels show whole amounts, and the chart can be saved as a PNG file. Before each
 * test, init builds a fresh Program and seeds x_djmxb through line(). Bars reads back the first
 * horizontal bar series with its category axis. cleanup drops the file-dialog responder before the
 * Program.
 */
#include "../support/program.h"

#include "widgets/filedialogs.h"
#include "query/analysispage.h"
#include "query/saleschart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsTextItem>
#include <QHorizontalBarSeries>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
// The chart's bars from the top down: name and amount.
QStringList Bars(SalesChart *chart)
{
    const QList<QAbstractSeries *> series = chart->chart()->series();
    if (series.isEmpty())
        return {};
    auto *bars = qobject_cast<QHorizontalBarSeries *>(series.first());
    auto *names = qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Vertical).first());
    QStringList shown;
    // A horizontal bar chart puts index 0 at the bottom, so walking the indexes downwards lists
    // the bars top-down.
    for (int i = bars->barSets().first()->count() - 1; i >= 0; --i)
        shown << names->at(i) + QLatin1Char('|') + FloatToStr(bars->barSets().first()->at(i));
    return shown;
}
} // namespace

class TestAnalysisChart : public QObject
{
    Q_OBJECT

    std::unique_ptr<Program> program;
    AnalysisPage *page = nullptr;

    void line(const QString &khmc, const QString &spmc, int daysAgo, double je, const QString &djlx)
    {
        // iid is the row count plus one, so every seeded row gets the next number; djh and sl are
        // the same on every row.
        const QString sql = QStringLiteral("insert into x_djmxb(djh,khmc,spmc,drq,sl,je,djlx,iid) values('1','%1','%2','%3',1,"
                                           "%4,'%5',(select count(*)+1 from x_djmxb))")
                                .arg(khmc, spmc, DateToStr(QDate::currentDate().addDays(-daysAgo)), FloatToStr(je), djlx);
        QVERIFY2(program->env.exec(sql), qPrintable(sql));
    }

private slots:
    void init()
    {
        program = std::make_unique<Program>();
        page = program->main->analysis;
        // Twelve customers inside the range, one large sale before it and a larger inbound note.
        for (int i = 1; i <= 12; ++i)
            line(QStringLiteral("药店%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("维生素C片"), 3, i * 10,
                 QStringLiteral("出库单"));
        // This gives 药店05 a total of 50 + 100 = 150, which puts it on top by customer.
        line(QStringLiteral("药店05"), QStringLiteral("阿莫西林胶囊"), 1, 100, QStringLiteral("出库单"));
        // Forty days back falls outside the queried range, so the 999 never appears and 药店01 stays
        // at 10.
        line(QStringLiteral("药店01"), QStringLiteral("板蓝根颗粒"), 40, 999, QStringLiteral("出库单"));
        // By customer this row is left out, but by product it adds to the 100 outbound: 5000 + 100
        // = 5100 for 阿莫西林胶囊.
        line(QStringLiteral("华北制药厂"), QStringLiteral("阿莫西林胶囊"), 2, 5000, QStringLiteral("入库单"));
    }

    void cleanup()
    {
        // The responder set in savedAsPng captures a local by reference, so leaving it in place
        // would outlive that variable.
        FileDialogs::setResponder({});
        page = nullptr;
        program.reset();
    }

    void barsFollowTheQueryAndTheChoice()
    {
        QVERIFY(page->chtFx->isEmpty());
        QTest::mouseClick(page->BitBtn32, Qt::LeftButton);
        // By customer: outbound notes of the range, the ten largest, the largest on top.
        QCOMPARE(Bars(page->chtFx),
                 (QStringList{"药店05|150", "药店12|120", "药店11|110", "药店10|100", "药店09|90", "药店08|80",
                              "药店07|70", "药店06|60", "药店04|40", "药店03|30"}));

        // Another choice empties the chart with the grid until the next query.
        page->rb2->click();
        QVERIFY(page->chtFx->isEmpty());
        QTest::mouseClick(page->BitBtn32, Qt::LeftButton);
        // 维生素C片 sums 10 + 20 + … + 120 = 780.
        QCOMPARE(Bars(page->chtFx), (QStringList{"阿莫西林胶囊|5100", "维生素C片|780"}));

        // With yesterday in Edit34, only the 100 sale from one day ago remains; the inbound row
        // from two days ago is gone.
        page->Edit34->setText(DateToStr(QDate::currentDate().addDays(-1)));
        QTest::mouseClick(page->BitBtn32, Qt::LeftButton);
        QCOMPARE(Bars(page->chtFx), QStringList{"阿莫西林胶囊|100"});
        page->Edit34->setText(DateToStr(QDate::currentDate().addDays(1)));
        QTest::mouseClick(page->BitBtn32, Qt::LeftButton);
        QVERIFY(page->chtFx->isEmpty());
        // A query that finds nothing leaves the chart empty without adding anything to env.shown.
        QVERIFY(program->env.shown.isEmpty());
    }

    // A bar's label reads as the grid does: every digit of the amount, never an exponent.
    void labelsShowTheWholeAmount()
    {
        line(QStringLiteral("药店99"), QStringLiteral("维生素C片"), 1, 4159250.37, QStringLiteral("出库单"));
        program->main->SelectPage(program->main->TabSheet6);
        QTest::mouseClick(page->BitBtn32, Qt::LeftButton);
        const auto labels = [this] {
            QStringList texts;
            for (QGraphicsItem *item : page->chtFx->scene()->items())
                if (auto *text = dynamic_cast<QGraphicsTextItem *>(item))
                    texts << text->toPlainText();
            return texts;
        };
        // This retries while events are processed, so labels drawn later still count; on failure
        // it prints every label, joined with '|'.
        QTRY_VERIFY2(labels().contains(QStringLiteral("4159250.37")), qPrintable(labels().join(QLatin1Char('|'))));
        QVERIFY(labels().filter(QStringLiteral("e+")).isEmpty());
    }

    void savedAsPng()
    {
        QString answer = program->env.dir.filePath(QStringLiteral("销售图"));
        // Only a save dialog offering *.png gets the path; any other dialog gets an empty string.
        FileDialogs::setResponder([&](FileDialogs::Kind kind, const QString &, const QString &filter) {
            return kind == FileDialogs::Kind::SaveFile && filter.contains(QStringLiteral("*.png")) ? answer : QString();
        });
        // No chart yet: nothing asked, nothing written.
        QTest::mouseClick(page->BitBtn56, Qt::LeftButton);
        QVERIFY(QDir(program->env.dir.path()).entryList({"*.png"}).isEmpty());

        QTest::mouseClick(page->BitBtn32, Qt::LeftButton);
        QTest::mouseClick(page->BitBtn56, Qt::LeftButton);
        // The answer had no suffix, so the page is expected to add ".png".
        const QString file = answer + QStringLiteral(".png");
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("png"));
        // The image is measured in device pixels, which is the widget size times its pixel ratio.
        QCOMPARE(reader.size(), page->chtFx->size() * page->chtFx->devicePixelRatio());

        // An existing file is replaced only when the operator agrees.
        const QDateTime written = QFileInfo(file).lastModified();
        // This declines the overwrite question, so the single prompt is shown and the file keeps
        // its modification time.
        program->env.answer = false;
        page->BitBtn56->click();
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("该文件已经存在，要覆盖吗？")});
        QCOMPARE(QFileInfo(file).lastModified(), written);
    }
};

QTEST_MAIN(TestAnalysisChart)
#include "tst_analysischart.moc"
