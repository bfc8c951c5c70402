#include "data/schemaupgrade.h"

#include "common/hzspell.h"
#include "common/namepairs.h"
#include "data/serverschema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <functional>

NewerDatabase::NewerDatabase(int version)
    : PelloraError(QStringLiteral("这个数据库由较新版本的 Pellora 建立（数据结构版本 %1，本程序只认识到版本 %2），"
                                  "本程序不能使用它，也没有改动它。请安装新版本的 Pellora。")
                       .arg(version)
                       .arg(SchemaVersion))
{
}

namespace {
const char *const TraceCodeTables[] = {
    "CREATE TABLE x_zsmlsb (iid INTEGER, zsm TEXT, xs TEXT, dys REAL, zx INTEGER, cpm TEXT, ph TEXT, yxrq TEXT, "
    "xh INTEGER PRIMARY KEY AUTOINCREMENT)",
    "CREATE UNIQUE INDEX x_zsmlsb_zsm ON x_zsmlsb(zsm)",
    "CREATE INDEX x_zsmlsb_iid ON x_zsmlsb(iid)",
    "CREATE TABLE x_zsmb (djh TEXT COLLATE NOCASE, iid INTEGER, drq TEXT, djlx TEXT COLLATE NOCASE, zsm TEXT, "
    "xs TEXT, dys REAL, zx INTEGER, cpm TEXT, ph TEXT, yxrq TEXT, xh INTEGER PRIMARY KEY AUTOINCREMENT)",
    "CREATE INDEX x_zsmb_zsm ON x_zsmb(zsm)",
    "CREATE INDEX x_zsmb_djh ON x_zsmb(djh)",
    "CREATE TABLE x_zsmcpb (cpm TEXT, spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, "
    "dw TEXT COLLATE NOCASE)",
    "CREATE UNIQUE INDEX x_zsmcpb_cpm ON x_zsmcpb(cpm)",
};

const char *const KeptCodeTables[] = {
    "CREATE TABLE x_zsmqcb (xh INTEGER PRIMARY KEY, djh TEXT COLLATE NOCASE, drq TEXT, djlx TEXT COLLATE NOCASE, "
    "khmc TEXT COLLATE NOCASE, spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, "
    "ph TEXT COLLATE NOCASE, yxrq TEXT, zsm TEXT, dys REAL)",
    "CREATE INDEX x_zsmqcb_zsm ON x_zsmqcb(zsm)",
    "CREATE INDEX x_zsmqcb_drq ON x_zsmqcb(drq)",
};

const char *const HistoryTables[] = {
    "CREATE TABLE x_xgjl (id INTEGER PRIMARY KEY AUTOINCREMENT, sj TEXT, czyh TEXT, czy TEXT, dz TEXT, "
    "djh TEXT COLLATE NOCASE, yy TEXT, nr TEXT, djzy TEXT, zy TEXT)",
    "CREATE INDEX x_xgjl_djh ON x_xgjl(djh)",
    "CREATE INDEX x_xgjl_sj ON x_xgjl(sj)",
};

// Business scope: the categories, a customer's licences and a product's category, written as the delivered schema
// has them.
const char *const LicenceTables[] = {
    "CREATE TABLE x_jylbb (\n  jylb TEXT COLLATE NOCASE, iid INTEGER PRIMARY KEY AUTOINCREMENT\n)",
    "CREATE UNIQUE INDEX x_jylbb_jylb ON x_jylbb(jylb)",
    "INSERT INTO x_jylbb(jylb) VALUES ('化学药制剂'), ('抗生素制剂'), ('中成药'), ('中药饮片'), ('生物制品'), "
    "('生化药品'), ('含特殊药品复方制剂'), ('冷藏冷冻药品'), ('体外诊断试剂'), ('医疗器械')",
    "CREATE TABLE x_khzzb (\n  khmc TEXT COLLATE NOCASE, zzlx TEXT COLLATE NOCASE, zzbh TEXT COLLATE NOCASE, yxq TEXT, "
    "jyfw TEXT COLLATE NOCASE,\n  iid INTEGER PRIMARY KEY AUTOINCREMENT\n)",
    "CREATE INDEX x_khzzb_khmc ON x_khzzb(khmc)",
    "CREATE TABLE x_spjylb (\n  spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, "
    "dw TEXT COLLATE NOCASE,\n  jylb TEXT COLLATE NOCASE\n)",
    "CREATE UNIQUE INDEX x_spjylb_key ON x_spjylb(spmc, xhgg, sccj, dw)",
};

// The outbound review of the saved notes, written as the delivered schema has it.
const char *const ReviewTables[] = {
    "CREATE TABLE x_ckfhb (\n  djh TEXT COLLATE NOCASE, fhr TEXT, fhrbh TEXT, fhsj TEXT, zlzk TEXT\n)",
    "CREATE UNIQUE INDEX x_ckfhb_djh ON x_ckfhb(djh)",
};

// The stock of each batch, written as the delivered schema has it.
const char *const BatchStockTables[] = {
    "CREATE TABLE x_phkcb (\n  spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE, "
    "jx TEXT COLLATE NOCASE,\n  ph TEXT COLLATE NOCASE, yxrq TEXT, sl REAL\n)",
    "CREATE UNIQUE INDEX x_phkcb_key ON x_phkcb(spmc, xhgg, dw, jx, ph, yxrq)",
};

// Runs the statements when the table is missing, then fill where given, all or none.
template <std::size_t N>
void CreateMissing(QSqlDatabase &db, QSqlQuery &q, const char *table, const char *const (&statements)[N],
                   const std::function<bool()> &fill = {})
{
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master where name='%1'").arg(QLatin1String(table))) || !q.next()
        || q.value(0).toInt() != 0)
        return;
    q.finish();
    db.transaction();
    for (const char *statement : statements) {
        if (!q.exec(QString::fromUtf8(statement))) {
            db.rollback();
            return;
        }
    }
    q.finish();
    if (fill && !fill()) {
        db.rollback();
        return;
    }
    db.commit();
}

// The tables whose rows carry the word-by-word code, each with the name it is read from.
const struct { const char *table, *name; } WordCodeTables[] = {
    {"x_khmcb", "khmc"}, {"x_spmcb", "spmc"}, {"x_sccjb", "sccj"}};

// Rows updated by one statement, so that a server is not asked once a row.
constexpr int FillBatch = 500;

// The tables of the names' character pairs, each with the table and name it is made from.
const struct { const char *pairs, *table, *name; } NamePairTables[] = {
    {"x_khszb", "x_khmcb", "khmc"}, {"x_spszb", "x_spmcb", "spmc"}};

// Written as the delivered schema has them.
const char *const NamePairStatements[] = {
    "CREATE TABLE x_khszb (sz TEXT, iid INTEGER, PRIMARY KEY (sz, iid)) WITHOUT ROWID",
    "CREATE INDEX x_khszb_iid ON x_khszb(iid)",
    "CREATE TABLE x_spszb (sz TEXT, iid INTEGER, PRIMARY KEY (sz, iid)) WITHOUT ROWID",
    "CREATE INDEX x_spszb_iid ON x_spszb(iid)",
};

// Inserts rows of (sz, iid), FillBatch in a statement.
bool InsertPairs(QSqlQuery &q, const QString &table, const QList<QPair<QString, qint64>> &rows)
{
    QString prepared;
    for (qsizetype start = 0; start < rows.size(); start += FillBatch) {
        const qsizetype count = std::min<qsizetype>(FillBatch, rows.size() - start);
        const QString statement = QStringLiteral("insert into %1(sz, iid) values %2")
                                      .arg(table, QStringLiteral("(?, ?),").repeated(count).chopped(1));
        if (statement != prepared && !q.prepare(statement))
            return false;
        prepared = statement;
        for (qsizetype i = start; i < start + count; ++i) {
            q.addBindValue(rows[i].first);
            q.addBindValue(rows[i].second);
        }
        if (!q.exec())
            return false;
    }
    return true;
}
} // namespace

QString BatchStockRecount(const QString &tablePrefix)
{
    // The ledger moves only the forms it has a row of, and so does the batch stock.
    return QStringLiteral("insert into %1x_phkcb(spmc,xhgg,dw,jx,ph,yxrq,sl) select spmc,xhgg,dw,jx,ph,"
                          "coalesce(yxrq,''),sum(case djlx when '出库单' then -sl when '入库单' then sl else 0 end) "
                          "from %1x_djmxb m where ph<>'' and exists (select 1 from %1x_jxcb l where l.spmc=m.spmc and "
                          "l.xhgg=m.xhgg and l.dw=m.dw and l.jx=m.jx) group by spmc,xhgg,dw,jx,ph,coalesce(yxrq,'')")
        .arg(tablePrefix);
}

bool FillWordCodes(QSqlDatabase &db, const QString &tablePrefix)
{
    QSqlQuery q(db);
    for (const auto &codes : WordCodeTables) {
        const QString table = tablePrefix + QLatin1String(codes.table);
        if (!q.exec(QStringLiteral("select iid, %1 from %2 where cyzjh is null").arg(QLatin1String(codes.name), table)))
            return false;
        QList<QPair<qint64, QString>> rows;
        while (q.next())
            rows.append({q.value(0).toLongLong(), WordInitials(q.value(1).toString())});
        q.finish();
        for (qsizetype start = 0; start < rows.size(); start += FillBatch) {
            const qsizetype count = std::min<qsizetype>(FillBatch, rows.size() - start);
            const QString marks = QStringLiteral("?,").repeated(count).chopped(1);
            if (!q.prepare(QStringLiteral("update %1 set cyzjh = case iid %2 end where iid in (%3)")
                               .arg(table, QStringLiteral("when ? then ? ").repeated(count), marks)))
                return false;
            for (qsizetype i = 0; i < count; ++i) {
                q.addBindValue(rows[start + i].first);
                q.addBindValue(rows[start + i].second);
            }
            for (qsizetype i = 0; i < count; ++i)
                q.addBindValue(rows[start + i].first);
            if (!q.exec())
                return false;
        }
    }
    q.finish();
    return true;
}

bool FillNamePairs(QSqlDatabase &db, const QString &tablePrefix)
{
    QSqlQuery q(db);
    for (const auto &names : NamePairTables) {
        const QString pairs = tablePrefix + QLatin1String(names.pairs);
        if (!q.exec(QStringLiteral("delete from %1").arg(pairs))
            || !q.exec(QStringLiteral("select iid, %1 from %2%3").arg(QLatin1String(names.name), tablePrefix,
                                                                       QLatin1String(names.table))))
            return false;
        QList<QPair<QString, qint64>> rows;
        while (q.next()) {
            const qint64 iid = q.value(0).toLongLong();
            for (const QString &pair : CharacterPairs(q.value(1).toString()))
                rows.append({pair, iid});
        }
        q.finish();
        if (!InsertPairs(q, pairs, rows))
            return false;
    }
    q.finish();
    return true;
}

void UpgradeSchema(QSqlDatabase &db)
{
    QSqlQuery q(db);
    const int version = q.exec(QStringLiteral("pragma user_version")) && q.next() ? q.value(0).toInt() : 0;
    q.finish();
    if (version > SchemaVersion)
        throw NewerDatabase(version);
    if (version == SchemaVersion)
        return;
    // Version 0, files unmarked: the print staging carries the note's type, which titles inbound notes.
    if (q.exec(QStringLiteral("select count(*) from pragma_table_info('tb_khb') where name='djlx'")) && q.next()
        && q.value(0).toInt() == 0)
        q.exec(QStringLiteral("alter table tb_khb add column djlx TEXT"));
    // Written as the delivered schema has them: a restore compares the statements SQLite keeps.
    q.exec(QStringLiteral("create index if not exists x_spmcb_dw ON x_spmcb(dw)"));
    q.exec(QStringLiteral("create index if not exists x_djmxb_iid ON x_djmxb(iid)"));
    // Version 2: the traceability codes' tables, written as the delivered schema has them.
    CreateMissing(db, q, "x_zsmb", TraceCodeTables);
    // Version 3: the movements of codes kept when their notes are cleared.
    CreateMissing(db, q, "x_zsmqcb", KeptCodeTables);
    // Version 3: one ledger row per form. Twin rows (one per manufacturer of a form, as earlier versions made
    // them) were moved by the same lines since the younger one was made at nothing: they fold into the one that
    // holds the most, the oldest, which saw every movement of the form.
    q.exec(QStringLiteral("delete from x_jxcb where rowid in (select rowid from (select rowid, row_number() over "
                          "(partition by spmc, xhgg, dw, jx order by sl desc, rowid) as n from x_jxcb) where n> 1)"));
    // Version 4: the mnemonic code read word by word, made for every stored customer, product and manufacturer.
    if (q.exec(QStringLiteral("select count(*) from pragma_table_info('x_spmcb') where name='cyzjh'")) && q.next()
        && q.value(0).toInt() == 0) {
        q.finish();
        db.transaction();
        for (const auto &codes : WordCodeTables) {
            const QString table = QLatin1String(codes.table);
            if (!q.exec(QStringLiteral("alter table %1 add column cyzjh TEXT COLLATE NOCASE").arg(table))
                || !q.exec(QStringLiteral("CREATE INDEX %1_cyzjh ON %1(cyzjh)").arg(table))) {
                db.rollback();
                return;
            }
        }
        q.finish();
        if (!FillWordCodes(db, QString())) {
            db.rollback();
            return;
        }
        db.commit();
    }
    // Version 5: the change history of the saved notes.
    CreateMissing(db, q, "x_xgjl", HistoryTables);
    // Version 6: business scope and licences.
    CreateMissing(db, q, "x_jylbb", LicenceTables);
    // Version 7: the outbound review.
    CreateMissing(db, q, "x_ckfhb", ReviewTables);
    // Version 8: the names' character pairs, made for every stored customer and product.
    CreateMissing(db, q, "x_spszb", NamePairStatements, [&db] { return FillNamePairs(db, QString()); });
    // Version 9: the stock of each batch, as the saved notes moved it.
    CreateMissing(db, q, "x_phkcb", BatchStockTables,
                  [&db] { return QSqlQuery(db).exec(BatchStockRecount(QString())); });
    q.exec(QStringLiteral("pragma user_version = %1").arg(SchemaVersion));
    q.finish();
}

void UpgradeServerSchema(QSqlDatabase &db)
{
    QSqlQuery q(db);
    const auto run = [&q](const QString &statement) {
        if (!q.exec(statement))
            throw PelloraError(q.lastError().text());
    };
    run(QStringLiteral("select to_regclass('public.pellora_schema') is not null"));
    const bool marked = q.next() && q.value(0).toBool();
    int version = 0;
    if (marked) {
        run(QStringLiteral("select coalesce(max(version), 0) from public.pellora_schema"));
        version = q.next() ? q.value(0).toInt() : 0;
    }
    q.finish();
    if (version > SchemaVersion)
        throw NewerDatabase(version);
    if (version == SchemaVersion)
        return;
    // The first server databases were made before the print staging carried the note's type, and unmarked. A
    // workstation whose user may not change the tables leaves them to one that may, as a read-only file is left.
    if (!db.transaction())
        return;
    try {
        run(QStringLiteral("alter table public.tb_khb add column if not exists djlx text"));
        // Version 2: the traceability codes' tables.
        run(QStringLiteral("select to_regclass('public.x_zsmb') is null"));
        const bool withoutCodes = q.next() && q.value(0).toBool();
        if (withoutCodes) {
            for (const QString &statement : ServerSchema::TraceCodeTableStatements())
                run(statement);
        }
        // Version 3: the movements of codes kept when their notes are cleared.
        run(QStringLiteral("select to_regclass('public.x_zsmqcb') is null"));
        const bool withoutKeptCodes = q.next() && q.value(0).toBool();
        if (withoutKeptCodes) {
            for (const QString &statement : ServerSchema::KeptCodeTableStatements())
                run(statement);
        }
        // Version 3: one ledger row per form, twin rows folded as on a file.
        run(QStringLiteral("delete from public.x_jxcb where ctid in (select ctid from (select ctid, row_number() over "
                           "(partition by spmc, xhgg, dw, jx order by sl desc) as n from public.x_jxcb) t where n> 1)"));
        // Version 4: the mnemonic code read word by word.
        for (const auto &codes : WordCodeTables) {
            const QString table = QLatin1String(codes.table);
            run(QStringLiteral("alter table public.%1 add column if not exists cyzjh citext collate \"C\"").arg(table));
            run(QStringLiteral("create index if not exists %1_cyzjh on public.%1(cyzjh)").arg(table));
        }
        if (!FillWordCodes(db, QStringLiteral("public.")))
            throw PelloraError(QStringLiteral("拼音助记符未能生成。"));
        // Version 5: the change history of the saved notes.
        run(QStringLiteral("select to_regclass('public.x_xgjl') is null"));
        const bool withoutHistory = q.next() && q.value(0).toBool();
        if (withoutHistory) {
            for (const QString &statement : ServerSchema::HistoryTableStatements())
                run(statement);
        }
        // Version 6: business scope and licences.
        run(QStringLiteral("select to_regclass('public.x_jylbb') is null"));
        const bool withoutLicences = q.next() && q.value(0).toBool();
        if (withoutLicences) {
            for (const QString &statement : ServerSchema::LicenceTableStatements())
                run(statement);
            run(ServerSchema::DeliveredCategoriesStatement());
        }
        // Version 7: the outbound review.
        run(QStringLiteral("select to_regclass('public.x_ckfhb') is null"));
        const bool withoutReviews = q.next() && q.value(0).toBool();
        if (withoutReviews) {
            for (const QString &statement : ServerSchema::ReviewTableStatements())
                run(statement);
        }
        // Version 8: the names' character pairs.
        run(QStringLiteral("select to_regclass('public.x_spszb') is null"));
        const bool withoutPairs = q.next() && q.value(0).toBool();
        if (withoutPairs) {
            for (const QString &statement : ServerSchema::NamePairTableStatements())
                run(statement);
            q.finish();
            if (!FillNamePairs(db, QStringLiteral("public.")))
                throw PelloraError(QStringLiteral("名称的字对未能生成。"));
        }
        // Version 9: the stock of each batch, as the saved notes moved it.
        run(QStringLiteral("select to_regclass('public.x_phkcb') is null"));
        const bool withoutBatchStock = q.next() && q.value(0).toBool();
        if (withoutBatchStock) {
            for (const QString &statement : ServerSchema::BatchStockTableStatements())
                run(statement);
            run(BatchStockRecount(QStringLiteral("public.")));
        }
        if (!marked)
            run(QStringLiteral("create table public.pellora_schema (version integer not null)"));
        run(QStringLiteral("delete from public.pellora_schema"));
        run(QStringLiteral("insert into public.pellora_schema values (%1)").arg(SchemaVersion));
        q.finish();
        db.commit();
    } catch (const PelloraError &) {
        q.finish();
        db.rollback();
    }
}
