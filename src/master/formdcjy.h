#pragma once

#include "master/lookupform.h"

// "信息查询": picks a batch record of a product out of DemoDM->qdcjy, or deletes one.
class TFormdcjy : public LookupForm
{
    Q_OBJECT

public:
    explicit TFormdcjy(QWidget *parent = nullptr);

    // "删除": deletes the current batch record after a Yes and shows the product's remaining ones.
    void BitBtn3Click();

    QPushButton *BitBtn3;
};
