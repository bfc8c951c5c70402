#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Query;
class TDemoDM;
struct NoteLine;

// The stock of each batch (x_phkcb): per product form (name, specification, unit, dosage form) and batch (batch
// number and expiry date), what the saved notes moved, inbound notes and opening stock adding, outbound notes
// taking. It moves with the ledger in the same transaction and by the same rules: a note saved, saved again or
// deleted moves it, clearing by date keeps what the cleared notes moved, and a form without a ledger row moves
// neither. Lines without a batch number move no batch.
class BatchStock
{
public:
    explicit BatchStock(TDemoDM &dm) : m_dm(dm) {}

    // The product form a batch belongs to.
    struct Form
    {
        QString spmc, xhgg, dw, jx;
    };

    // What a line about to be shipped is asked about, each to be answered Yes.
    struct Rules
    {
        // "近效期先出": a batch that expires sooner still has stock.
        bool soonestFirst = true;
        // "近效期销售提示天数": a batch expiring within this many days of today (an expired one is asked elsewhere).
        int nearDays = 90;
        QDate today;
    };

    // Moves the batches of the saved note number's lines: down for a negative sign, up for a positive one. Runs
    // inside the caller's transaction.
    void Move(const QString &number, double sign);
    // The form's batches go along when its ledger row becomes the row of another dosage form, into that form's
    // batches where they meet. Inside the caller's transaction.
    void CarryForm(const Form &form, const QString &toForm);
    // The form's batches go with its ledger row. Inside the caller's transaction.
    void DropFormWithoutLedger(const Form &form);

    // Opens q on the batches of a form whose stock is not 0, nearest expiry first (those without an expiry last):
    // ph, yxrq, sl.
    static void Open(Query &q, const Form &form);
    // Opens q on the batches the line's note may still take: the batch stock of the line's form with what the
    // working lines take back already taken off (and what the saved version of the note took given back), only
    // those with stock left, nearest expiry first, as ph, yxrq, sl. Empty where the form has no batch stock.
    void OpenOffer(Query &q, const NoteLine &line);
    // The questions before an outbound line with a batch of a form that has batch stock ships: a batch expiring
    // sooner with stock left (where the rules want the soonest first), more than the batch holds, an expiry within
    // the near days. None for any other line.
    QStringList Doubts(const NoteLine &line, const Rules &rules);

private:
    // Whether the form has any batch stock at all.
    bool Kept(const Form &form);

    TDemoDM &m_dm;
};
