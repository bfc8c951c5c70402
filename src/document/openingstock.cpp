#include "document/openingstock.h"

#include "common/global.h"
#include "data/employeenumbers.h"
#include "document/notearchive.h"
#include "document/noteline.h"

const QString OpeningStock::Customer = QStringLiteral("期初库存");

bool InboundAllowed(const TGlobal &settings, const QString &operatorNo)
{
    return operatorNo == SuperUserNumber || settings.strrkd == QLatin1String("Y");
}

QString OpeningStock::Book(TDemoDM &dm) const
{
    NoteLine line;
    line.khmc = Customer;
    line.drq = drq;
    line.jsr = jsr;
    line.spmc = spmc;
    line.xhgg = xhgg;
    line.dw = dw;
    line.jx = jx;
    line.sl = sl;
    line.je = je;
    line.dj = sl != 0 ? je / sl : 0;
    line.zl = QStringLiteral("合格");
    return NoteArchive(dm).SaveInboundLine(line);
}
