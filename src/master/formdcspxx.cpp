#include "master/formdcspxx.h"

#include "data/datamod.h"

TFormdcspxx::TFormdcspxx(QWidget *parent)
    : SearchLookupForm(QStringLiteral("Formdcspxx"), QStringLiteral("商品信息"), DemoDM->qdcsp,
                       {{QStringLiteral("spmc"), QStringLiteral("药品名称")},
                        {QStringLiteral("xhgg"), QStringLiteral("规格")},
                        {QStringLiteral("dw"), QStringLiteral("单位")},
                        {QStringLiteral("dj"), QStringLiteral("单价")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
                        {QStringLiteral("sccj"), QStringLiteral("生产厂家")}},
                       QStringLiteral("输入药品型号规格或名称或拼音助记符"), parent)
{
}

void TFormdcspxx::BitBtn3Click()
{
    Query &q = DemoDM->qdcsp;
    q.close();
    q.clear();
    q.add(QStringLiteral("select* from x_spmcb where      "));
    q.add(QStringLiteral("    (x_spmcb.spmc like :spmc or x_spmcb.pyzjh like :pyzjh or x_spmcb.xhgg like :xhgg) "));
    q.bindText(QStringLiteral("spmc"), Pattern());
    q.bindText(QStringLiteral("pyzjh"), Pattern());
    q.bindText(QStringLiteral("xhgg"), Pattern());
    q.open();
}
