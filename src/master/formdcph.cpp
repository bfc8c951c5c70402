/*
 * Lists qdcjy under batch, expiry and shippable-quantity columns, adding nothing to the lookup
 * form it configures.
 */
#include "master/formdcph.h"

#include "data/datamod.h"

TFormdcph::TFormdcph(TDemoDM &dm, QWidget *parent)
    : LookupForm(QStringLiteral("Formdcph"), QStringLiteral("批号库存"), dm.qdcjy,
                 {{QStringLiteral("ph"), QStringLiteral("批号")},
                  {QStringLiteral("yxrq"), QStringLiteral("有效期")},
                  {QStringLiteral("sl"), QStringLiteral("可出数量")}},
                 parent)
{
}
