#pragma once

#include <QDate>
#include <QString>

class TDemoDM;
class TGlobal;
struct NoteLine;

// Whether the operator may key inbound notes (入库单) and opening stock: the super-user always, everyone else
// when the setting strrkd is "Y".
bool InboundAllowed(const TGlobal &settings, const QString &operatorNo);

// A product form's opening stock, booked as an inbound note of its own: the ledger stays its start minus the
// outbound plus the inbound notes, and the note can be found, corrected and deleted as any other. A form has one
// opening stock per batch number (one without a batch as well): booking it again replaces the earlier note.
struct OpeningStock
{
    // The product form the ledger row is kept by.
    QString spmc, xhgg, dw, jx;
    double sl = 0, je = 0;
    QDate drq;
    QString jsr;
    // The batch number and its expiry date (yyyy-MM-dd), empty for none.
    QString ph{}, yxrq{};

    // The customer name such a note carries.
    static const QString Customer;

    // The current opening quantity and amount of the form's batch into sl and je; 0 without one.
    void ReadCurrent(TDemoDM &dm);
    // Writes the note (one line and its header) and raises the ledger row, the earlier opening note of the form
    // undone and removed, in one transaction; the note's number.
    QString Book(TDemoDM &dm) const;

private:
    // The note's one line.
    NoteLine Line() const;
};
