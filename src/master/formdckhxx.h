#pragma once

#include "master/searchlookupform.h"

// "客户信息": picks a customer out of DemoDM->qdckh.
class TFormdckhxx : public SearchLookupForm
{
    Q_OBJECT

public:
    explicit TFormdckhxx(QWidget *parent = nullptr);

    void BitBtn3Click() override;
};
