#include "data/schemaupgrade.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

NewerDatabase::NewerDatabase(int version)
    : PelloraError(QStringLiteral("这个数据库由较新版本的 Pellora 建立（数据结构版本 %1，本程序只认识到版本 %2），"
                                  "本程序不能使用它，也没有改动它。请安装新版本的 Pellora。")
                       .arg(version)
                       .arg(SchemaVersion))
{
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
