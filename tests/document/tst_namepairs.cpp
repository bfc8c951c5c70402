// The character pairs of customers' and products' names, which the lookups find a part of a name through, stay
// exactly what the names make them after every write of a name, on the file and on a server: a confirmed line, the
// master-data page's saves and deletions, the import, the upgrade of a database of an earlier version, a restore
// and the copy of a file to a server.

#include "../support/dataenv.h"

#include "common/namepairs.h"
#include "data/databasefile.h"
#include "data/servercopy.h"
#include "data/transaction.h"
#include "document/customerrecords.h"
#include "document/mastersearch.h"
#include "document/noteline.h"
#include "document/productrecords.h"
#include "document/workingnote.h"

#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// Each entry names a names table, its name column and its pairs table, and comparePairs walks both
// entries.
const struct { const char *table, *name, *pairs; } Names[] = {{"x_khmcb", "khmc", "x_khszb"},
                                                             {"x_spmcb", "spmc", "x_spszb"}};

// Every pair of a table of names as "iid|pair", from the names and as stored.
QStringList Recounted(QSqlDatabase db, const char *table, const char *name)
{
    QSqlQuery q(db);
    // qFatal ends the whole test program on a failed statement, not just the current case.
    if (!q.exec(QStringLiteral("select iid, %1 from %2").arg(QLatin1String(name), QLatin1String(table))))
        qFatal("%s", qPrintable(q.lastQuery()));
    QStringList pairs;
    while (q.next()) {
        for (const QString &pair : CharacterPairs(q.value(1).toString()))
            pairs << q.value(0).toString() + QLatin1Char('|') + pair;
    }
    // Sorting both lists means only which "iid|pair" entries there are, and how often, decides the
    // comparison, not the order of the rows.
    pairs.sort();
    return pairs;
}

// The iid in a pairs table is compared with the iid of the name its pair came from, so a pair
// stored under the wrong row fails the test.
QStringList Stored(QSqlDatabase db, const char *pairs)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select iid, sz from %1").arg(QLatin1String(pairs))))
        qFatal("%s", qPrintable(q.lastQuery()));
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    stored.sort();
    return stored;
}

// The default maker is 甲厂. The page path saves the same name with 乙厂 to write a product name once
// more.
ProductRecord Product(const QString &spmc, const QString &sccj = QStringLiteral("甲厂"))
{
    ProductRecord product;
    product.spmc = spmc;
    product.xhgg = QStringLiteral("0.25g");
    product.dw = QStringLiteral("盒");
    product.jx = QStringLiteral("胶囊剂");
    product.sccj = sccj;
    product.dj = 2;
    return product;
}

// A line built for WorkingNote::AddLine. The customer and product names can be new to the names
// tables or already saved.
NoteLine Line(const QString &customer, const QString &product)
{
    NoteLine line;
    line.djh = QStringLiteral("20240501000001");
    line.khmc = customer;
    line.drq = QDate(2024, 5, 1);
    line.spmc = product;
    line.xhgg = QStringLiteral("0.25g");
    line.dw = QStringLiteral("盒");
    line.jx = QStringLiteral("胶囊剂");
    line.sccj = QStringLiteral("甲厂");
    line.ph = QStringLiteral("B1");
    line.dj = 2;
    line.sl = 3;
    line.je = 6;
    line.djlx = QStringLiteral("出库单");
    return line;
}

// The query is closed after reading, so each search starts from a closed qdcsp.
QStringList Found(Query &q, const QString &field)
{
    QStringList found;
    for (q.first(); !q.eof(); q.next())
        found << q.text(field);
    q.close();
    return found;
}
} // namespace

// env is created inside each test case, after that case's data row has decided between the file
// and a server, and cleanup drops it again.
class TestNamePairs : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataEnv> env;

    // Checks both names tables: the stored pairs must equal the pairs worked out again from the
    // names as they are now.
    void comparePairs(QSqlDatabase db)
    {
        for (const auto &names : Names)
            QCOMPARE(Stored(db, names.pairs), Recounted(db, names.table, names.name));
    }

private slots:
    // onServer is static, so it is set back here and a case that runs on the server cannot leave
    // later cases on it.
    void cleanup()
    {
        env.reset();
        DataEnv::onServer = false;
    }

    // Each database gets the five shared paths plus one of its own: restore on the file and copy
    // on the server.
    void pairsFollowTheNames_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("path");
        for (const bool server : {false, true}) {
            const char *on = server ? "server" : "file";
            for (const char *path : {"line", "page", "delete", "import", "upgrade"})
                QTest::addRow("%s, %s", on, path) << server << QString::fromLatin1(path);
            QTest::addRow("%s, %s", on, server ? "copy" : "restore") << server
                                                                     << QString::fromLatin1(server ? "copy" : "restore");
        }
    }

    void pairsFollowTheNames()
    {
        QFETCH(bool, server);
        QFETCH(QString, path);
        if (server && !TestServerDatabase::available())
            QSKIP("PELLORA_TEST_SERVER is not set: ./test.sh starts a test server");
        // The flag is set before the environment is made and opened.
        DataEnv::onServer = server;
        env = std::make_unique<DataEnv>();
        env->open();
        TDemoDM &dm = *env->dm;
        CustomerRecords customers(dm);
        ProductRecords products(dm);
        customers.Save({QStringLiteral("重庆医药"), QString(), QStringLiteral("渝中"), QStringLiteral("zqyy")});
        customers.Save({QStringLiteral("ABC大药房"), QString(), QStringLiteral("杭州"), QStringLiteral("abcdyf")});
        products.Save(Product(QStringLiteral("阿莫西林胶囊")));
        products.Save(Product(QStringLiteral("维生素C片")));
        comparePairs(dm.democnn.database());
        // Nine pairs come from the two products: 阿莫西林胶囊 has six characters and gives five adjacent
        // pairs, and 维生素C片 has five characters and gives four.
        QCOMPARE(Stored(dm.democnn.database(), "x_spszb").size(), 9);

        // The first line brings names not saved before, and the second brings names already saved.
        // Either way, the final comparison must hold.
        if (path == QLatin1String("line")) {
            WorkingNote note(dm);
            note.AddLine(Line(QStringLiteral("长沙行健大药房"), QStringLiteral("重组人干扰素")), QString());
            note.AddLine(Line(QStringLiteral("重庆医药"), QStringLiteral("阿莫西林胶囊")), QString());
        } else if (path == QLatin1String("page")) {
            customers.Save({QStringLiteral("陈桥药店"), QString(), QStringLiteral("杭州"), QStringLiteral("cqyd")});
            customers.Save({QStringLiteral("重庆医药"), QString(), QStringLiteral("江北"), QStringLiteral("zqyy")});
            products.Save(Product(QStringLiteral("西林瓶")));
            products.Save(Product(QStringLiteral("阿莫西林胶囊"), QStringLiteral("乙厂")));
        } else if (path == QLatin1String("delete")) {
            customers.Reload();
            customers.DeleteCurrent();
            products.Reload();
            products.DeleteCurrent();
            QCOMPARE(env->column(QStringLiteral("select count(*) from x_khmcb")), QStringList{QStringLiteral("1")});
        } else if (path == QLatin1String("import")) {
            // All five Replace calls run in one transaction. They mix existing and new names, and
            // one customer name is empty.
            InTransaction(dm.democnn, [&] {
                customers.Replace(QStringLiteral("重庆医药"), QStringLiteral("渝北"));
                customers.Replace(QStringLiteral("白云山药房"), QStringLiteral("广州"));
                customers.Replace(QString(), QStringLiteral("广州"));
                products.Replace(Product(QStringLiteral("维生素C片")), QStringLiteral("3"), false);
                products.Replace(Product(QStringLiteral("藿香正气水")), QStringLiteral("3"), false);
            });
        } else if (path == QLatin1String("upgrade")) {
            // A database of the version before the pairs.
            for (const auto &names : Names)
                QVERIFY(env->exec(QStringLiteral("drop table %1").arg(QLatin1String(names.pairs))));
            // The version is kept in pellora_schema on the server and in SQLite's user_version on
            // the file. Once the pair tables are dropped, reopening has to rebuild them, which is
            // why the count is nine again.
            QVERIFY(env->exec(server ? QStringLiteral("update pellora_schema set version = 7")
                                     : QStringLiteral("pragma user_version = 7")));
            env->open();
            QCOMPARE(Stored(dm.democnn.database(), "x_spszb").size(), 9);
        } else if (path == QLatin1String("restore")) {
            // A backup whose names were changed outside the program, its pairs left as they were.
            const QString backup = env->dir.filePath(QStringLiteral("vrndemo.mdb"));
            QCOMPARE(BackupDatabase(dm, backup), BackupOutcome::BackedUp);
            {
                // The edited backup renames a customer and removes 林胶, one of 阿莫西林胶囊's pairs, so
                // the restore has to work the pairs out from the names rather than copy them.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edited"));
                db.setDatabaseName(backup);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("update x_khmcb set khmc='白云山药房' where khmc='重庆医药'")));
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("delete from x_spszb where sz='林胶'")));
                db.close();
            }
            // removeDatabase comes after the block, once db has gone out of scope. Qt expects no
            // QSqlDatabase to be held on a connection when it is removed.
            QSqlDatabase::removeDatabase(QStringLiteral("edited"));
            QCOMPARE(RestoreDatabase(dm, backup), RestoreOutcome::Restored);
        } else {
            // A file whose names were written without their pairs, copied to an empty server database.
            const QString file = env->dir.filePath(QStringLiteral("vrnDemo.mdb"));
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("source"));
                db.setDatabaseName(file);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("insert into x_khmcb(khmc) values('白云山药房'),('甲')")));
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("insert into x_spmcb(spmc,xhgg) values('西林瓶','2ml')")));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("source"));
            // With false, the server database starts empty, so everything compared afterwards
            // comes from the copy alone.
            TestServerDatabase target(false);
            {
                QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("target"), target.name);
                CopyToServer(file, db);
                comparePairs(db);
                QCOMPARE(Stored(db, "x_khszb").size(), 4);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("target"));
        }
        comparePairs(dm.democnn.database());
    }

    // A part of a name is found through the pairs as a look at every name finds it: a text whose pairs a name
    // holds apart is no part of it, and Latin letters match in either case.
    // Codes and specifications are found by the range of their index that starts with the text, on either
    // database.
    void partsFoundThroughThePairs_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        for (const bool server : {false, true}) {
            const char *on = server ? "server" : "file";
            // The name that starts with 西林 comes first. The other names follow in the order they
            // were saved, and 维生素C片, which lacks the text, is absent.
            QTest::addRow("%s, two characters, names starting with them first", on)
                << server << "西林" << QStringList{"西林瓶", "阿莫西林胶囊", "复方阿莫西林", "林西林片"};
            QTest::addRow("%s, three characters", on) << server << "莫西林" << QStringList{"阿莫西林胶囊", "复方阿莫西林"};
            // 林西林片 holds both 西林 and 林西, but not as one run 西林西, so it does not match.
            QTest::addRow("%s, pairs apart are no part", on) << server << "西林西" << QStringList();
            QTest::addRow("%s, Latin letters in either case", on) << server << "素c" << QStringList{"维生素C片"};
            // The % lets any characters stand between 西 and 胶, so only 阿莫西林胶囊 matches.
            QTest::addRow("%s, a wildcard", on) << server << "西%胶" << QStringList{"阿莫西林胶囊"};
            // Product sets no codes, so these rows depend on the codes that ProductRecords::Save
            // keeps for each name.
            QTest::addRow("%s, a code in capitals", on)
                << server << "AMX" << QStringList{"阿莫西林胶囊"};
            QTest::addRow("%s, a code in mixed case", on)
                << server << "fF" << QStringList{"复方阿莫西林"};
            QTest::addRow("%s, a wildcard after the start", on)
                << server << "w_s" << QStringList{"维生素C片"};
            // All five products share the spec 0.25g, so all five start with 0.2, and they come
            // back in the order they were saved.
            QTest::addRow("%s, a specification", on)
                << server << "0.2" << QStringList{"阿莫西林胶囊", "西林瓶", "维生素C片", "复方阿莫西林", "林西林片"};
        }
    }

    void partsFoundThroughThePairs()
    {
        QFETCH(bool, server);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        if (server && !TestServerDatabase::available())
            QSKIP("PELLORA_TEST_SERVER is not set: ./test.sh starts a test server");
        DataEnv::onServer = server;
        env = std::make_unique<DataEnv>();
        env->open();
        ProductRecords products(*env->dm);
        for (const char *name : {"阿莫西林胶囊", "西林瓶", "维生素C片", "复方阿莫西林", "林西林片"})
            products.Save(Product(QString::fromUtf8(name)));
        // SearchProducts leaves its rows open on qdcsp, and Found reads them and then closes the
        // query.
        SearchProducts(env->dm->qdcsp, text);
        QCOMPARE(Found(env->dm->qdcsp, QStringLiteral("spmc")), found);
    }
};

QTEST_MAIN(TestNamePairs)
#include "tst_namepairs.moc"
