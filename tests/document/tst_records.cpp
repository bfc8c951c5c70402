// The one write rule of each kind of master data, on the database alone: what the master-data page, the lists
// panel, the import and a confirmed line leave behind, and what the stock query then shows.

#include "../support/dataenv.h"

#include "common/hzspell.h"
#include "document/customerrecords.h"
#include "document/listrecords.h"
#include "document/productrecords.h"

#include <QtTest>

#include <memory>

namespace {
ProductRecord Product(const QString &maker = QStringLiteral("甲厂"), double price = 3)
{
    ProductRecord product;
    product.spmc = QStringLiteral("维生素C片");
    product.xhgg = QStringLiteral("0.1g");
    product.dw = QStringLiteral("瓶");
    product.jx = QStringLiteral("片剂");
    product.sccj = maker;
    product.dj = price;
    return product;
}
} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataEnv> env;

    QStringList rows(const QString &sql) const { return env->rows(sql); }

    // Runs the steps of the product tables below, one write each: "save" (the master-data page), "import" (a
    // sheet row), "save other" and "import other" (another manufacturer's), "price 5" (saved again at a new
    // price), "form" (saved again as 胶囊), "book" (stock 10 worth 30 booked on every ledger row), "capsule row" (a
    // 胶囊 row of 4 worth 12), "bare" (a product stored without a ledger row, as imports of earlier versions left
    // them).
    void apply(const QStringList &steps)
    {
        ProductRecords records(*env->dm);
        for (const QString &step : steps) {
            if (step == QLatin1String("save")) {
                records.Save(Product());
            } else if (step == QLatin1String("save other")) {
                records.Save(Product(QStringLiteral("乙厂")));
            } else if (step == QLatin1String("price 5")) {
                records.Save(Product(QStringLiteral("甲厂"), 5));
            } else if (step == QLatin1String("import other")) {
                records.Replace(Product(QStringLiteral("乙厂")), QStringLiteral("3"), false);
            } else if (step == QLatin1String("import")) {
                records.Replace(Product(), QStringLiteral("3"), false);
            } else if (step == QLatin1String("book")) {
                QVERIFY(env->exec(QStringLiteral("update x_jxcb set sl=10, je=30")));
            } else if (step == QLatin1String("form")) {
                ProductRecord capsules = Product();
                capsules.jx = QStringLiteral("胶囊");
                records.Save(capsules);
            } else if (step == QLatin1String("capsule row")) {
                QVERIFY(env->exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) "
                                                 "values('维生素C片','0.1g','瓶','胶囊',4,12)")));
            } else {
                QVERIFY(env->exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) "
                                                 "values('维生素C片','0.1g','瓶',1,'wsscp','片剂','1','甲厂')")));
            }
        }
    }

private slots:
    void init()
    {
        env = std::make_unique<DataEnv>();
        env->open();
    }

    void cleanup() { env.reset(); }

    // Each step is one write (see apply).
    void productWritesKeepTheStock_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("stockShown");
        QTest::addColumn<QStringList>("products");
        const QString none = QStringLiteral("维生素C片|0.1g|0|0");
        const QString booked = QStringLiteral("维生素C片|0.1g|10|30");
        QTest::newRow("a new product starts at nothing") << QStringList{"save"} << QStringList{none}
                                                         << QStringList{"3|0|甲厂"};
        QTest::newRow("saved again at a new price it keeps its stock")
            << QStringList{"save", "book", "price 5"} << QStringList{booked} << QStringList{"5|0|甲厂"};
        QTest::newRow("an imported new product has its row") << QStringList{"import"} << QStringList{none}
                                                             << QStringList{"3|3|甲厂"};
        QTest::newRow("imported over a booked product it keeps the stock")
            << QStringList{"save", "book", "import"} << QStringList{booked} << QStringList{"3|3|甲厂"};
        QTest::newRow("an import gives a product without a row its row")
            << QStringList{"bare", "import"} << QStringList{none} << QStringList{"3|3|甲厂"};
        QTest::newRow("a save gives a product without a row its row")
            << QStringList{"bare", "price 5"} << QStringList{none} << QStringList{"5|1|甲厂"};
        QTest::newRow("another manufacturer's product shares the row of its form")
            << QStringList{"save", "book", "save other"} << QStringList{booked}
            << QStringList{"3|0|甲厂", "3|0|乙厂"};
        QTest::newRow("another manufacturer's imported product shares the row of its form")
            << QStringList{"save", "book", "import other"} << QStringList{booked}
            << QStringList{"3|0|甲厂", "3|3|乙厂"};
    }

    void productWritesKeepTheStock()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, stockShown);
        QFETCH(QStringList, products);
        apply(steps);
        QCOMPARE(env->stock(), stockShown);
        QCOMPARE(rows(QStringLiteral("select dj, ckdj, sccj from x_spmcb order by iid")), products);
    }

    // A product saved with another dosage form takes its ledger row along, into the new form's row where there is
    // one, unless another manufacturer's product still has the old form.
    void aFormChangeCarriesTheLedgerRow_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("ledger");
        QTest::newRow("renamed") << QStringList{"save", "book", "form"} << QStringList{"胶囊|10|30"};
        QTest::newRow("merged") << QStringList{"save", "book", "capsule row", "form"} << QStringList{"胶囊|14|42"};
        QTest::newRow("kept for the other manufacturer")
            << QStringList{"save", "book", "save other", "form"} << QStringList{"片剂|10|30", "胶囊|0|0"};
    }

    void aFormChangeCarriesTheLedgerRow()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, ledger);
        apply(steps);
        QCOMPARE(rows(QStringLiteral("select jx, sl, je from x_jxcb order by jx")), ledger);
    }

    // Each step writes one customer "华东医药" (or, with "import", a sheet row of that name or an empty one):
    // "line" as a confirmed line gives it, "page" as the master-data page does, "import" and "import empty".
    void customerWritesFollowOneRule_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("customers");
        const QString code = PinyinInitials(QStringLiteral("华东医药"));
        QTest::newRow("a line adds, the page keeps the code and empties the phone")
            << QStringList{"line", "page"} << QStringList{QStringLiteral("华东医药||宁波|%1").arg(code)};
        QTest::newRow("the page adds with its own code, a line keeps it")
            << QStringList{"page", "line"} << QStringList{QStringLiteral("华东医药|0571-1|杭州|hdx")};
        QTest::newRow("an import replaces: no phone, the code from the name")
            << QStringList{"page", "import"} << QStringList{QStringLiteral("华东医药||温州|%1").arg(code)};
        QTest::newRow("an import row without a name adds nothing") << QStringList{"import empty"} << QStringList{};
    }

    void customerWritesFollowOneRule()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, customers);
        CustomerRecords records(*env->dm);
        const QString name = QStringLiteral("华东医药");
        for (const QString &step : steps) {
            if (step == QLatin1String("line"))
                records.Save({name, QStringLiteral("0571-1"), QStringLiteral("杭州"), PinyinInitials(name)});
            else if (step == QLatin1String("page"))
                records.Save({name, QString(), QStringLiteral("宁波"), QStringLiteral("hdx")});
            else if (step == QLatin1String("import"))
                records.Replace(name, QStringLiteral("温州"));
            else
                records.Replace(QString(), QStringLiteral("温州"));
        }
        QCOMPARE(rows(QStringLiteral("select khmc, khdh, khdz, pyzjh from x_khmcb order by iid")), customers);
    }

    // A name is listed once: a second add of it, or an add of no name, adds nothing and says so.
    void listsAddEachNameOnce_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("manufacturers") << "x_sccjb";
        QTest::newRow("warehouses") << "x_ckmcb";
        QTest::newRow("approval numbers") << "x_pzwjb";
    }

    void listsAddEachNameOnce()
    {
        QFETCH(QString, table);
        const auto add = [&](const QString &name) -> bool {
            if (table == QLatin1String("x_sccjb"))
                return ManufacturerRecords(*env->dm).Add(name, QStringLiteral("yh"));
            if (table == QLatin1String("x_ckmcb"))
                return WarehouseRecords(*env->dm).Add(name);
            return ApprovalNumberRecords(*env->dm).Add(name);
        };
        QVERIFY(add(QStringLiteral("一号")));
        QVERIFY(!add(QStringLiteral("一号")));
        if (table == QLatin1String("x_sccjb"))
            QVERIFY(!add(QString()));
        QCOMPARE(rows(QStringLiteral("select count(*) from %1").arg(table)), QStringList{QStringLiteral("1")});
    }
};

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
