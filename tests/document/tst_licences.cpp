// The buyer's licences and business scope: what a line and a note's working lines are checked against, and how
// the licences, categories and products' categories are kept.

#include "../support/dataenv.h"

#include "common/error.h"
#include "data/datamod.h"
#include "document/licences.h"
#include "document/noteline.h"
#include "document/workingnote.h"

#include <QtTest>

namespace {
// Line sets this as the buyer of every line, and the tests save licences under the same name, so
// each check sees the licences saved in its own test.
const QString Customer = QStringLiteral("人民医院");

// The default date of 2024-05-01 is the date that expiry is judged on. The line's spmc, xhgg, sccj
// and dw together name the product that SetProductCategory gives a category to.
NoteLine Line(const QString &spmc, const QDate &date = QDate(2024, 5, 1))
{
    NoteLine line;
    line.djh = QStringLiteral("20240501000001");
    line.khmc = Customer;
    line.drq = date;
    line.jsr = QStringLiteral("张三");
    line.spmc = spmc;
    line.xhgg = QStringLiteral("0.1g");
    line.dw = QStringLiteral("盒");
    line.sccj = QStringLiteral("甲厂");
    line.sl = 1;
    line.djlx = QStringLiteral("出库单");
    return line;
}

// "type|valid until|category、category" as a licence.
Licence LicenceOf(const QString &text)
{
    // Needs at least one '|'. For example, "营业执照|2030-01-01" gives two parts and leaves jyfw
    // empty, while "营业执照|" gives an empty date part and so an invalid QDate, which is what the "no
    // date" case uses.
    const QStringList parts = text.split(QLatin1Char('|'));
    Licence licence;
    licence.zzlx = parts[0];
    // The number comes from the type alone, for example "NO-营业执照", so no test has to spell one
    // out.
    licence.zzbh = QStringLiteral("NO-") + parts[0];
    licence.yxq = QDate::fromString(parts[1], Qt::ISODate);
    // Only a non-empty third part gives a scope, so "x|d" and "x|d|" both end up with no
    // categories.
    if (parts.size() > 2 && !parts[2].isEmpty())
        licence.jyfw = parts[2].split(QStringLiteral("、"));
    return licence;
}
} // namespace

// DataEnvFixture supplies env, openEnv and closeEnv, and env->dm is the data module that every
// record class and check here is built on.
class TestLicences : public QObject, public DataEnvFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and around every data row, so each
    // row starts from whatever openEnv provides.
    void init() { openEnv(); }
    void cleanup() { closeEnv(); }

    // Ten categories are delivered. AddCategory returns true only for a new, non-blank name and
    // appends it after the delivered ones, while a repeated name or whitespace-only text gives
    // false and adds nothing.
    void theUsualCategoriesAreDelivered()
    {
        LicenceRecords records(*env->dm);
        QCOMPARE(records.Categories().size(), 10);
        QCOMPARE(records.Categories().first(), QStringLiteral("化学药制剂"));
        QVERIFY(records.AddCategory(QStringLiteral("保健食品")));
        QVERIFY(!records.AddCategory(QStringLiteral("保健食品")));
        QVERIFY(!records.AddCategory(QStringLiteral("  ")));
        QCOMPARE(records.Categories().last(), QStringLiteral("保健食品"));
    }

    // The rows cover several rules: a licence counts through its own expiry day, the buyer needs
    // one of the two selling types, any expired licence refuses the line, the scopes of several
    // licences add up, and a product with no category gets a hint instead of a refusal.
    void aLineIsCheckedForItsDate_data()
    {
        QTest::addColumn<QStringList>("licences");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("hint");

        const QString inScope = QStringLiteral("化学药制剂");
        QTest::newRow("valid, scope includes") << QStringList{QStringLiteral("药品经营许可证|2025-01-01|化学药制剂、中成药")}
                                               << inScope << QString() << false;
        // The licence expired on 2024-04-30, one day before the line's 2024-05-01, and that date
        // appears in the refusal. The next row shows that expiry on 2024-05-01 itself still
        // passes.
        QTest::newRow("expired the day before")
            << QStringList{QStringLiteral("药品经营许可证|2024-04-30|化学药制剂")} << inScope
            << QStringLiteral("客户 人民医院 的药品经营许可证已于 2024-04-30 过期") << false;
        QTest::newRow("expiring on the note date")
            << QStringList{QStringLiteral("药品经营许可证|2024-05-01|化学药制剂")} << inScope << QString() << false;
        QTest::newRow("no licence") << QStringList{} << inScope
                                    << QStringLiteral("客户 人民医院 没有有效的药品经营许可证或医疗机构执业许可证") << false;
        // Both licences are valid until 2030, yet the line is refused because neither is a 药品经营许可证
        // or a 医疗机构执业许可证.
        QTest::newRow("no licence of a selling type")
            << QStringList{QStringLiteral("营业执照|2030-01-01"), QStringLiteral("采购委托书|2030-01-01")} << inScope
            << QStringLiteral("客户 人民医院 没有有效的药品经营许可证或医疗机构执业许可证") << false;
        // The selling licence is valid, but the expired 营业执照 refuses the line, and the message
        // names that licence rather than the selling one.
        QTest::newRow("another licence expired")
            << QStringList{QStringLiteral("药品经营许可证|2030-01-01|化学药制剂"), QStringLiteral("营业执照|2024-03-31")}
            << inScope << QStringLiteral("客户 人民医院 的营业执照已于 2024-03-31 过期") << false;
        QTest::newRow("scope excludes")
            << QStringList{QStringLiteral("药品经营许可证|2030-01-01|化学药制剂、中成药")} << QStringLiteral("生物制品")
            << QStringLiteral("客户 人民医院 的经营范围不含 生物制品") << false;
        // 生物制品 appears only on the second licence's scope, and it is enough to pass.
        QTest::newRow("scope of two licences")
            << QStringList{QStringLiteral("药品经营许可证|2030-01-01|化学药制剂"),
                           QStringLiteral("医疗机构执业许可证|2030-01-01|生物制品")}
            << QStringLiteral("生物制品") << QString() << false;
        // An empty category means the product has none, so no scope check runs: there is no
        // refusal, and the verdict carries the hint instead.
        QTest::newRow("product without category")
            << QStringList{QStringLiteral("药品经营许可证|2030-01-01|化学药制剂")} << QString() << QString() << true;
    }

    void aLineIsCheckedForItsDate()
    {
        QFETCH(QStringList, licences);
        QFETCH(QString, category);
        QFETCH(QString, refusal);
        QFETCH(bool, hint);
        LicenceRecords records(*env->dm);
        for (const QString &licence : licences)
            records.Save(Customer, LicenceOf(licence));
        const NoteLine line = Line(QStringLiteral("布洛芬片"));
        // The category is stored against the product's name, spec, maker and unit, which are the
        // same four fields that Line fills in.
        records.SetProductCategory(line.spmc, line.xhgg, line.sccj, line.dw, category);

        // Check reads the licences and the category from the database. A verdict carries a refusal
        // and a hint, and each of them is empty when it does not apply.
        const LicenceCheck::Verdict verdict = LicenceCheck(*env->dm).Check(line);
        QCOMPARE(verdict.refusal, refusal);
        QCOMPARE(verdict.hint, hint ? QStringLiteral("提示：商品 布洛芬片 未设经营类别，未审核经营范围") : QString());
    }

    // CheckWorkingLines checks every line of the working note again and prefixes its message with
    // "第N行 name：", where N counts the lines from 1.
    void theWorkingLinesAreCheckedAgainNamingTheLine()
    {
        LicenceRecords records(*env->dm);
        records.Save(Customer, LicenceOf(QStringLiteral("药品经营许可证|2024-06-30|化学药制剂")));
        const NoteLine first = Line(QStringLiteral("布洛芬片")), second = Line(QStringLiteral("人血白蛋白"));
        records.SetProductCategory(first.spmc, first.xhgg, first.sccj, first.dw, QStringLiteral("化学药制剂"));
        WorkingNote note(*env->dm);
        note.AddLine(first, QString());
        note.AddLine(second, QString());
        LicenceCheck check(*env->dm);
        // The second product has no category: it passes.
        QCOMPARE(check.CheckWorkingLines(), QString());

        records.SetProductCategory(second.spmc, second.xhgg, second.sccj, second.dw, QStringLiteral("生物制品"));
        // Once its category is 生物制品, which is outside the licence's scope, the second line is
        // refused.
        QCOMPARE(check.CheckWorkingLines(), QStringLiteral("第2行 人血白蛋白：客户 人民医院 的经营范围不含 生物制品"));

        // The note's date moved past the licence: the first line is named.
        QVERIFY(env->exec(QStringLiteral("update x_djmxlsb set drq='2024-07-01'")));
        QCOMPARE(check.CheckWorkingLines(), QStringLiteral("第1行 布洛芬片：客户 人民医院 的药品经营许可证已于 2024-06-30 过期"));
    }

    // Licences are kept per customer, so the licence saved for 中心诊所 never shows up in the
    // hospital's list.
    void licencesAreKeptOnTheCustomer()
    {
        LicenceRecords records(*env->dm);
        records.Save(Customer, LicenceOf(QStringLiteral("药品经营许可证|2024-06-30|化学药制剂、中成药")));
        records.Save(QStringLiteral("中心诊所"), LicenceOf(QStringLiteral("营业执照|2030-01-01")));
        QList<Licence> kept = records.Of(Customer);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].jyfw, (QStringList{QStringLiteral("化学药制剂"), QStringLiteral("中成药")}));

        // Renewed: the same licence with a later date.
        kept[0].yxq = QDate(2029, 6, 30);
        // kept[0] carries the iid it was read with, so saving it replaces that licence and the
        // count stays at 1. The check on 2025-01-01 then passes, and since no category was set for
        // the product, its scope is never looked at.
        records.Save(Customer, kept[0]);
        kept = records.Of(Customer);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].yxq, QDate(2029, 6, 30));
        QCOMPARE(LicenceCheck(*env->dm).Check(Line(QStringLiteral("布洛芬片"), QDate(2025, 1, 1))).refusal, QString());

        // Delete takes an iid and removes only that licence, so the other customer's licence
        // stays.
        records.Delete(kept[0].iid);
        QVERIFY(records.Of(Customer).isEmpty());
        QCOMPARE(records.Of(QStringLiteral("中心诊所")).size(), 1);
    }

    void aLicenceWithoutWhatItNeedsIsRefused_data()
    {
        QTest::addColumn<QString>("licence");
        QTest::addColumn<QString>("message");
        QTest::newRow("no type") << QStringLiteral("|2030-01-01") << QStringLiteral("资质类型不能为空！");
        QTest::newRow("no date") << QStringLiteral("营业执照|") << QStringLiteral("资质有效期至不能为空！");
        QTest::newRow("unlisted category") << QStringLiteral("药品经营许可证|2030-01-01|保健食品")
                                           << QStringLiteral("经营类别“保健食品”不在经营类别列表中，请先添加。");
    }

    void aLicenceWithoutWhatItNeedsIsRefused()
    {
        QFETCH(QString, licence);
        QFETCH(QString, message);
        LicenceRecords records(*env->dm);
        try {
            records.Save(Customer, LicenceOf(licence));
            QFAIL("saved");
        } catch (const PelloraError &e) {
            QCOMPARE(e.message(), message);
        }
        QVERIFY(records.Of(Customer).isEmpty());
    }

    // The window is 2024-05-01 to 2024-05-31. A licence that ended on 2024-04-30 is listed as 已过期,
    // one ending on 2024-05-31 as 即将到期, and 中心诊所's licence ending on 2024-06-01 lies after the
    // window and is left out.
    void expiringLicencesAreWatched()
    {
        LicenceRecords records(*env->dm);
        records.Save(Customer, LicenceOf(QStringLiteral("药品经营许可证|2024-04-30|化学药制剂")));
        records.Save(Customer, LicenceOf(QStringLiteral("营业执照|2024-05-31")));
        records.Save(QStringLiteral("中心诊所"), LicenceOf(QStringLiteral("营业执照|2024-06-01")));
        // qzz is a query owned by the data module, and OpenExpiring leaves its rows open there.
        // The expected list puts the expired row first.
        Query &q = env->dm->qzz;
        records.OpenExpiring(q, QDate(2024, 5, 1), QDate(2024, 5, 31));
        QStringList shown;
        for (q.first(); !q.eof(); q.next())
            shown << q.text(QStringLiteral("zt")) + QLatin1Char('|') + q.text(QStringLiteral("zzlx"));
        QCOMPARE(shown, (QStringList{QStringLiteral("已过期|药品经营许可证"), QStringLiteral("即将到期|营业执照")}));
    }
};

PELLORA_TEST_BOTH_DATABASES(TestLicences)
#include "tst_licences.moc"
