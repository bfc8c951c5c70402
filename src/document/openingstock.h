#pragma once

#include <QDate>
#include <QString>

class TDemoDM;
class TGlobal;

// Whether the operator may key inbound notes (入库单) and opening stock: the super-user always, everyone else
// when the setting strrkd is "Y".
bool InboundAllowed(const TGlobal &settings, const QString &operatorNo);

// A product's opening stock, booked as an inbound note of its own: the ledger stays its start minus the outbound
// plus the inbound notes, and the note can be found, corrected and deleted as any other.
struct OpeningStock
{
    // The product form the ledger row is kept by.
    QString spmc, xhgg, dw, jx;
    double sl = 0, je = 0;
    QDate drq;
    QString jsr;

    // The customer name such a note carries.
    static const QString Customer;

    // Writes the note (one line and its header) and raises the ledger row, in one transaction; the note's number.
    QString Book(TDemoDM &dm) const;
};
