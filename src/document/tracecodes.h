#pragma once

#include "common/tracecode.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Query;
class TDemoDM;

// The traceability codes of the notes. A code scanned for a working line lives in x_zsmlsb under the line's iid
// until the note is saved; then it lives in x_zsmb under the saved line (djh, iid) with the note's date and type.
// The movements of a code are numbered (xh) once, when the code first joins a saved note, and keep their number
// through re-saves; clearing notes by date keeps their movements in x_zsmqcb under the same numbers. A code is out
// while its last movement is an outbound note's; the notes that move a code never hold it out twice in a row: it
// cannot go out again until an inbound note (a return) brings it back, and that return cannot let go of it after. The first code of a product ties the product's prefix or
// GTIN to it in x_zsmcpb. Every step here that writes more than one row runs inside one transaction, its own or
// the caller's.
class TraceCodes
{
public:
    // The working line the codes are scanned for.
    struct Line
    {
        qint64 iid = 0;
        int row = 0; // 1-based, as the grid shows it
        QString djh, djlx, khmc, spmc, xhgg, sccj, dw, ph, yxrq;
        double sl = 0;
    };

    struct Scanned
    {
        qint64 xh = 0;
        QString zsm, xs;
        double dys = 1;
        bool caseCode = false;
        // The batch and expiry the code carries (a GS1 code), else empty.
        QString ph, yxrq;

        bool operator==(const Scanned &) const = default;
    };

    // What a scan meets: a refusal, or a question to be answered Yes before the code is added; both empty when
    // the code may go on the line at once.
    struct Check
    {
        QString refusal;
        QString question;
    };

    // A working line whose codes stand for another number of units than its quantity.
    struct Mismatch
    {
        int row = 0;
        QString spmc;
        double sl = 0, units = 0;
        int codes = 0;
    };

    // One code on one saved line, with what the line and its note tell about it.
    struct Movement
    {
        QString djh, drq, djlx, khmc, spmc, xhgg, sccj, ph, yxrq, zsm;
        double dys = 1;
    };

    explicit TraceCodes(TDemoDM &dm) : m_dm(dm) {}

    // The working line the grid's query stands on, with its row number.
    static Line LineOf(const Query &workingLine);

    // On an outbound note a code that is out is refused. On an inbound note whose customer was ever shipped codes
    // (a return) a code is refused unless it went out to that customer last; a supplier's inbound note takes any.
    Check check(const Line &line, const TraceCode &code);
    // Puts the code on the line, as one package, and ties the product to its prefix or GTIN when nothing is tied
    // to it yet. Raises PelloraError when the code is already on the note.
    void add(const Line &line, const TraceCode &code);
    void remove(qint64 xh);
    // A case code stands for the packages of the product's packaging; marked off it stands for one again. Raises
    // PelloraError when the packaging names no count.
    void setCaseCode(const Line &line, qint64 xh, bool caseCode);
    QList<Scanned> codesOf(qint64 iid);
    // The batch every code of the working line carries, with the expiry when they all carry the same one; none when
    // the line has no codes, or a code without a batch, or codes of two batches.
    struct Batch
    {
        QString ph, yxrq;
    };
    std::optional<Batch> commonBatchOf(qint64 iid);
    // Gives the working line the batch, and the expiry where it has none.
    void fillLineBatch(qint64 iid, const Batch &batch);
    // The packaging bz of the line's product.
    QString packagingOf(const Line &line);

    // The lines whose codes do not stand for their quantity; with everyLine, lines without codes as well.
    QList<Mismatch> mismatches(bool everyLine);

    // The steps the note layer takes with its lines, inside its transactions.
    // Raises PelloraError when a code of the working line iid is tied to another product than the line's.
    void refuseOtherProducts(qint64 iid);
    void clearWorking();
    void removeWorkingLine(qint64 iid);
    void loadSaved(const QString &number);
    // Raises PelloraError, naming the code and where it went, when the note is a return (its customer khmc was ever
    // shipped codes) and a working code is not one that customer holds.
    void refuseReturnsNotHeld(const QString &number, const QString &khmc);
    // Saves the working codes as those of the saved note number: a code it kept keeps its place among the code's
    // movements. Raises PelloraError, naming the other note and its customer, when the save would put a code out
    // twice in a row: one another note holds out, or one that went out again after this note took it back.
    void save(const QString &number, const QDate &drq, const QString &djlx);
    // Removes the codes of the saved note number; raises PelloraError as save does.
    void removeSaved(const QString &number);
    // The movements of the saved lines dated from..to leave the saved notes for the kept movements, with the note,
    // customer, product and batch their lines tell; runs before the lines go.
    void keepClearedBetween(const QDate &from, const QDate &to);

    // Every movement of a code, kept ones included, in the order they happened.
    QList<Movement> movementsOf(const QString &zsm);
    // Every code that went out or came back with a product's batch, in order of the notes' dates.
    QList<Movement> codesOfBatch(const QString &spmc, const QString &ph);
    // The codes of the notes dated from..to, kept ones included, by note and line.
    QList<Movement> codesBetween(const QDate &from, const QDate &to);
    // The same, opened on a grid's query: the columns of Movement under their names.
    static void OpenMovementsOf(Query &q, const QString &zsm);
    static void OpenCodesOfBatch(Query &q, const QString &spmc, const QString &ph);
    static void OpenCodesBetween(Query &q, const QDate &from, const QDate &to);
    // Whether codes ever went out to the working note's customer: an inbound note of such a customer is a return.
    bool workingCustomerWasShipped();
    // The customers codes ever went out to, on saved notes or on notes the clearing kept the codes of, as the text
    // of a statement with one column khmc whose parameter :djlx is the outbound type.
    static const QString ShippedCustomers;
    // The codes of every working line, in the order of the lines and of their scans.
    QList<QList<Scanned>> workingCodesByLine();

private:
    // Refuses to let the note number go of a code between two outbound notes; keepingWorking spares the codes
    // the working lines keep. consequence ends the message.
    void refuseGaps(const QString &number, bool keepingWorking, const QString &consequence);
    void refuseOutTwice(const QString &number);
    // A saved note that moved a code, with its customer.
    struct Move
    {
        QString djh, djlx, khmc;
    };
    // The last saved note outside the note djh that moved the code: who holds it now (empty when none did).
    Move holderOf(const QString &zsm, const QString &djh);
    // The last outbound note outside the note djh that took the code out (empty when it never went out).
    Move lastShipmentOf(const QString &zsm, const QString &djh);
    bool shippedCodesTo(const QString &khmc);
    // Why a return may not take the code back; empty when the customer holds it, or was never shipped codes.
    QString returnRefusal(const Line &line, const QString &zsm);
    // The same for a customer who was shipped codes.
    QString notHeldRefusal(const Line &line, const QString &zsm);

    // The code of the query's current row (columns xh, zsm, xs, dys, zx, ph, yxrq).
    static Scanned ScannedOf(const Query &q);
    // Removes the working codes whose column (one of the table's own, never outside input) holds value.
    void deleteWorking(const QString &column, qint64 value);

    TDemoDM &m_dm;
};
