#pragma once

// A program folder of its own for one test of the lower layers: a copy of the delivered database, a settings file
// and the data module opened on it. Nothing here needs a widget. With onServer set, the data module works on a
// server database of its own instead of the file (see testserver.h).

#include "testserver.h"

#include "common/global.h"
#include "data/datamod.h"
#include "data/schemaupgrade.h"
#include "document/stockledger.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class DataEnv
{
public:
    // Which database the tests of this run work on.
    static inline bool onServer = false;

    // For the tests of a server only, in their initTestCase: all skipped without a test server, else on it.
    static void ServerOnly()
    {
        if (!TestServerDatabase::available())
            QSKIP("PELLORA_TEST_SERVER is not set: ./test.sh starts a test server");
        onServer = true;
    }

    DataEnv()
    {
        const QString db = dir.filePath(QStringLiteral("vrnDemo.mdb"));
        QFile::copy(QStringLiteral(PELLORA_DELIVERED_DB), db);
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        global = std::make_unique<TGlobal>(dir.filePath(QStringLiteral("pellora.ini")));
        Global = global.get();
        dm = std::make_unique<TDemoDM>();
        dm->setDatabaseFile(db);
        if (onServer) {
            server = std::make_unique<TestServerDatabase>();
            dm->setServer(server->choice());
        }
        DemoDM = dm.get();
    }

    ~DataEnv()
    {
        dm.reset();
        server.reset();
        if (Global == global.get())
            Global = nullptr;
        global.reset();
    }

    void open() { dm->OpenConnection(); }

    QString databaseFile() const { return dm->databaseFile(); }
    QString iniFile() const { return global->fileName(); }

    // Runs a statement on the program's connection and returns the first column of every row.
    QStringList column(const QString &sql) const
    {
        QSqlQuery q(dm->democnn.database());
        q.exec(sql);
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    // Every row of a statement, the columns of a row joined by "|".
    QStringList rows(const QString &sql) const
    {
        QSqlQuery q(dm->democnn.database());
        q.exec(sql);
        QStringList list;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            list << values.join(QLatin1Char('|'));
        }
        return list;
    }

    // The stock query's rows, as the stock page lists them: name, specification, quantity and value.
    QStringList stock() const
    {
        Query &q = dm->qkc;
        StockLedger::Open(q, QString());
        QStringList shown;
        for (q.first(); !q.eof(); q.next())
            shown << QStringList{q.text(QStringLiteral("spmc")), q.text(QStringLiteral("xhgg")),
                                 q.text(QStringLiteral("sl")), q.text(QStringLiteral("je"))}
                         .join(QLatin1Char('|'));
        return shown;
    }

    bool exec(const QString &sql) const
    {
        QSqlQuery q(dm->democnn.database());
        return q.exec(sql);
    }

    // Makes the pairs of characters of the customers' and products' names that a test wrote by statements of its
    // own, as the program writes them with every name.
    bool fillNamePairs() const
    {
        QSqlDatabase db = dm->democnn.database();
        return db.transaction() && FillNamePairs(db, QString()) && db.commit();
    }

    // The order in which a table's rows were written, which is the order a plain "select *" reads them.
    QString writtenOrder() const { return server ? QStringLiteral("ctid") : QStringLiteral("rowid"); }

    // Makes every insert into the table fail with the message "boom", or only the rows meeting a condition on the
    // new row ("new.djh='x'"): a fault planted half-way through an action, on the file and on a server alike.
    bool refuseInserts(const QString &table, const QString &condition = QString()) const
    {
        if (!server)
            return exec(QStringLiteral("create trigger boom before insert on %1 %2 begin select raise(abort,'boom'); end;")
                            .arg(table, condition.isEmpty() ? QString() : QStringLiteral("when ") + condition));
        return exec(QStringLiteral("create or replace function pg_temp.boom() returns trigger language plpgsql as "
                                   "$$ begin raise exception 'boom'; end $$"))
            && exec(QStringLiteral("create trigger boom before insert on %1 for each row %2 execute function pg_temp.boom()")
                        .arg(table, condition.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(condition)));
    }

    QTemporaryDir dir;
    std::unique_ptr<TestServerDatabase> server;
    std::unique_ptr<TGlobal> global;
    std::unique_ptr<TDemoDM> dm;
};

// For a test class that works on a data environment of its own in each test function: its init() calls openEnv()
// and its cleanup() closeEnv().
class DataEnvFixture
{
protected:
    void openEnv()
    {
        env = std::make_unique<DataEnv>();
        env->open();
    }

    void closeEnv() { env.reset(); }

    QStringList rows(const QString &sql) const { return env->rows(sql); }

    std::unique_ptr<DataEnv> env;
};
