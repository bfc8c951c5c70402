#include "master/formdccj.h"

#include "data/datamod.h"

TFormdccj::TFormdccj(QWidget *parent)
    : SearchLookupForm(QStringLiteral("Formdccj"), QStringLiteral("厂家信息"), DemoDM->qdccj,
                       {{QStringLiteral("sccj"), QStringLiteral("生产厂家")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")}},
                       QStringLiteral("输入厂家名称或拼音助记符"), parent)
{
}

void TFormdccj::BitBtn3Click()
{
    Query &q = DemoDM->qdccj;
    q.close();
    q.clear();
    q.add(QStringLiteral("select * from x_sccjb where sccj like :sccj or pyzjh like :pyzjh order by iid "));
    q.bindText(QStringLiteral("sccj"), Pattern());
    q.bindText(QStringLiteral("pyzjh"), Pattern());
    q.open();
}
