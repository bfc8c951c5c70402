#pragma once

#include "master/searchlookupform.h"

class TDemoDM;

// "客户信息": picks a customer out of the data module's qdckh.
class TFormdckhxx : public SearchLookupForm
{
    Q_OBJECT

public:
    explicit TFormdckhxx(TDemoDM &dm, QWidget *parent = nullptr);

    void BitBtn3Click() override;

private:
    TDemoDM &m_dm;
};
