#pragma once

#include "master/searchlookupform.h"

class TDemoDM;

// "商品信息": picks a product out of the data module's qdcsp.
class TFormdcspxx : public SearchLookupForm
{
    Q_OBJECT

public:
    explicit TFormdcspxx(TDemoDM &dm, QWidget *parent = nullptr);

    void BitBtn3Click() override;

private:
    TDemoDM &m_dm;
};
