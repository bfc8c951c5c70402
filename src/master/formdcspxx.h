#pragma once

#include "master/searchlookupform.h"

// "商品信息": picks a product out of DemoDM->qdcsp.
class TFormdcspxx : public SearchLookupForm
{
    Q_OBJECT

public:
    explicit TFormdcspxx(QWidget *parent = nullptr);

    void BitBtn3Click() override;
};
