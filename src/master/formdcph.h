#pragma once

#include "master/lookupform.h"

class TDemoDM;

// "批号库存": the batches a line may ship, out of the data module's qdcjy, nearest expiry first; the first is
// current, so that Enter takes it.
class TFormdcph : public LookupForm
{
    Q_OBJECT

public:
    explicit TFormdcph(TDemoDM &dm, QWidget *parent = nullptr);
};
