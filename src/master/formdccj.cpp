#include "master/formdccj.h"

#include "data/datamod.h"
#include "document/mastersearch.h"

#include <QLineEdit>

TFormdccj::TFormdccj(QWidget *parent)
    : SearchLookupForm(QStringLiteral("Formdccj"), QStringLiteral("厂家信息"), DemoDM->qdccj,
                       {{QStringLiteral("sccj"), QStringLiteral("生产厂家")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")}},
                       QStringLiteral("输入厂家名称或拼音助记符"), parent)
{
}

void TFormdccj::BitBtn3Click()
{
    SearchManufacturers(DemoDM->qdccj, Edit1->text());
}
