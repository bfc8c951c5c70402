#include "master/formdckhxx.h"

#include "data/datamod.h"
#include "data/statements.h"

TFormdckhxx::TFormdckhxx(QWidget *parent)
    : SearchLookupForm(QStringLiteral("Formdckhxx"), QStringLiteral("客户信息"), DemoDM->qdckh,
                       {{QStringLiteral("khmc"), QStringLiteral("客户名称")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
                        {QStringLiteral("khdz"), QStringLiteral("地址")}},
                       QStringLiteral("输入客户名称或拼音助记符"), parent)
{
}

void TFormdckhxx::BitBtn3Click()
{
    Query &q = Prepare(DemoDM->qdckh, QStringLiteral("select * from x_khmcb where khmc like :khmc or pyzjh like :pyzjh "));
    q.bindText(QStringLiteral("khmc"), Pattern());
    q.bindText(QStringLiteral("pyzjh"), Pattern());
    q.open();
}
