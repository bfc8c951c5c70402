#pragma once

#include "master/searchlookupform.h"

// "厂家信息": picks a manufacturer out of DemoDM->qdccj.
class TFormdccj : public SearchLookupForm
{
    Q_OBJECT

public:
    explicit TFormdccj(QWidget *parent = nullptr);

    void BitBtn3Click() override;
};
