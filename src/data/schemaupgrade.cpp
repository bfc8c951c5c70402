#include "data/schemaupgrade.h"

#include <QSqlDatabase>
#include <QSqlQuery>

void UpgradeSchema(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // The print staging carries the note's type, which titles inbound notes.
    if (q.exec(QStringLiteral("select count(*) from pragma_table_info('tb_khb') where name='djlx'")) && q.next()
        && q.value(0).toInt() == 0)
        q.exec(QStringLiteral("alter table tb_khb add column djlx TEXT"));
    // Written as the delivered schema has them: a restore compares the statements SQLite keeps.
    q.exec(QStringLiteral("create index if not exists x_spmcb_dw ON x_spmcb(dw)"));
    q.exec(QStringLiteral("create index if not exists x_djmxb_iid ON x_djmxb(iid)"));
    q.finish();
}
