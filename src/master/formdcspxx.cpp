/*
 * Configures the search-lookup form over qdcsp with seven product columns, including unit price
 * and packaging, and a hint naming the fields a search matches; the search button passes Edit1's
 * text to SearchProducts.
 */
#include "master/formdcspxx.h"

#include "data/datamod.h"
#include "document/mastersearch.h"

#include <QLineEdit>

TFormdcspxx::TFormdcspxx(TDemoDM &dm, QWidget *parent)
    : SearchLookupForm(QStringLiteral("Formdcspxx"), QStringLiteral("商品信息"), dm.qdcsp,
                       {{QStringLiteral("spmc"), QStringLiteral("药品名称")},
                        {QStringLiteral("xhgg"), QStringLiteral("规格")},
                        {QStringLiteral("dw"), QStringLiteral("单位")},
                        {QStringLiteral("dj"), QStringLiteral("单价")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
                        {QStringLiteral("sccj"), QStringLiteral("生产厂家")},
                        {QStringLiteral("bz"), QStringLiteral("包装")}},
                       QStringLiteral("输入药品型号规格或名称或拼音助记符"),
                       parent),
      m_dm(dm)
{
}

void TFormdcspxx::BitBtn3Click()
{
    // Edit1 comes from the search-lookup base; its text goes to SearchProducts as typed, even when
    // empty.
    SearchProducts(m_dm.qdcsp, Edit1->text());
}
