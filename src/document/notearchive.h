#pragma once

#include <QDate>
#include <QString>

#include <optional>

class Query;
class TDemoDM;
struct NoteLine;

// The saved notes (lines x_djmxb, headers x_djhzb) and the stock ledger x_jxcb they move: each saved note counts
// once in the ledger, outbound notes lowering and inbound notes raising the stock of every ledger row whose name,
// specification, unit and dosage form equal a line's.
class NoteArchive
{
public:
    // The header row of a saved note, from the current working line and the form.
    struct Header
    {
        QString djh, khmc, khzjh, khdh, khdz;
        QDate drq;
        QString jsr;
        double zsl = 0, zje = 0;
        QString ylk, ywy, djlx, zl, sgdh, dflxr;
        double zjs = 0, zpzs = 0;
        QString djzs, psfs, dbfs;

        // Takes a column's value from the text of the field that shows it: a date or a number converts, and a
        // text that does not is refused in the field's name. The package count zjs follows the sheet count djzs;
        // an empty count is 0.
        void take(const QString &column, const QString &text, const QString &field);
        // The columns the header shares with a line, from the working line: number, customer, date and quality.
        void takeLine(const Query &line);
    };

    explicit NoteArchive(TDemoDM &dm) : m_dm(dm) {}

    // Stores the working table, with the lines' traceability codes, as the saved note header.djh, replacing an earlier version and its stock effect, all
    // at once or not at all. direction is -1 for an outbound note, +1 for an inbound one, none to move no stock.
    // replacing tells that the form loaded the saved note header.djh, which must still be saved. A new note whose number another workstation
    // saved meanwhile takes the next free number of today instead, working lines included, and never replaces
    // that note. Returns the number the note was saved under.
    // With emptyWorkingTable the working table is emptied in the same transaction. The history gets an entry for a
    // new note and one for a re-save that changed anything; changing a note saved on an earlier day raises
    // ReasonRequired, having stored nothing, unless a reason is given. A change of a reviewed note raises
    // ReviewedNote, having stored nothing, unless clearReview agrees that its review goes (an entry of its own).
    QString Save(const Header &header, std::optional<double> direction, bool replacing, bool emptyWorkingTable,
                 const QString &reason = {}, bool clearReview = false);
    // Empties the working table and, when the form loaded or saved the note number itself (loaded), removes the
    // saved note as Remove does, all at once. A note the form never loaded is another workstation's or none, and
    // stays as it is.
    void Delete(const QString &number, bool loaded, const QString &reason = {});
    // Removes the saved note number with its codes, its review and its stock effect, all at once, the working lines
    // staying, with an entry in the history that keeps the note's fields and its review's; a note saved on an
    // earlier day as Save does.
    void Remove(const QString &number, const QString &reason = {});
    // Undoes the stock effect of the saved note number by the type its first line was saved with; a note never
    // saved, or of another type, undoes nothing.
    void UndoStockOfSavedDocument(const QString &number);
    // Saves one line as an inbound note of its own under the next free number of today (never the number the
    // working lines carry), its header summing the line, and raises the ledger by it, all at once or not at all.
    // The working lines stay as they are. Returns the note's number.
    QString SaveInboundLine(NoteLine line);
    // Removes every saved line and header dated from..to (both included), all at once, with one entry in the history
    // for the range and its reason (required); a note never keeps its header without its lines, and the notes'
    // reviews go with them. The stock ledger
    // keeps what they moved, and the traceability codes of the lines keep their movements: a code shipped stays
    // out. A range reaching into the retention period is refused.
    void ClearBetween(const QDate &from, const QDate &to, const QString &reason, int retentionYears);
    // The last note date that may be cleared: notes are kept retentionYears years.
    static QDate LatestClearable(int retentionYears);
    // Raises PelloraError naming that date when to lies after it.
    static void RefuseWithinRetention(const QDate &to, int retentionYears);

private:
    void InsertHeader(const QString &number, const Header &header);
    // Moves every ledger row of a product form of the saved note number by the quantity and amount of its lines,
    // and the stock of its lines' batches: down for a negative sign, up for a positive one.
    void MoveStock(const QString &number, double sign);
    void RemoveSaved(const QString &number);
    bool IsSaved(const QString &number);
    // Gives the working lines another number, their sub-document numbers included.
    void Renumber(const QString &from, const QString &to);

    TDemoDM &m_dm;
};
