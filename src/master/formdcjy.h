#pragma once

#include "master/lookupform.h"

class TDemoDM;

// "信息查询": picks a batch record of a product out of the data module's qdcjy, or deletes one.
class TFormdcjy : public LookupForm
{
    Q_OBJECT

public:
    explicit TFormdcjy(TDemoDM &dm, QWidget *parent = nullptr);

    // "删除": deletes the current batch record after a Yes and shows the product's remaining ones.
    void BitBtn3Click();

    QPushButton *BitBtn3;

private:
    TDemoDM &m_dm;
};
