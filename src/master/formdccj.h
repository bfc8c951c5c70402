#pragma once

#include "master/searchlookupform.h"

class TDemoDM;

// "厂家信息": picks a manufacturer out of the data module's qdccj.
class TFormdccj : public SearchLookupForm
{
    Q_OBJECT

public:
    explicit TFormdccj(TDemoDM &dm, QWidget *parent = nullptr);

    void BitBtn3Click() override;

private:
    TDemoDM &m_dm;
};
