#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class Query;
class TDemoDM;
struct NoteLine;

// The note being keyed: its lines in the working table x_djmxlsb, every line carrying the whole header. The entry
// grid shows them through the data module's query qsplsb, which the steps here leave open on the table.
class WorkingNote
{
public:
    // A row's columns as text, by column name.
    using Texts = QHash<QString, QString>;
    // What loading a saved note brings to the form: the first working line and the saved header, each column as
    // text; a missing line or header has no columns.
    struct Loaded
    {
        QString number;
        Texts line;
        Texts header;
    };

    struct Totals
    {
        double quantity = 0;
        double amount = 0;
    };

    explicit WorkingNote(TDemoDM &dm) : m_dm(dm) {}

    // The columns of a line of the working or the saved table as the line of Loaded.
    static void ReadLine(const Query &line, Loaded &into);

    // What a line is asked about before it is confirmed, in order, each to be answered Yes: a quantity of 0, and a
    // product the line would add beside a known one that differs from it only in unit or dosage form.
    QStringList Doubts(const NoteLine &line);
    // Confirms a line: the line and the master data it brings (packaging bz) are stored together or not at all.
    void AddLine(const NoteLine &line, const QString &bz);
    // Rewrites the working line iid with the modified values; the storage box and the salesman stay the line's.
    // Raises PelloraError, the line unchanged, when a code of the line belongs to another product than its new one.
    void ChangeLine(qint64 iid, const NoteLine &line);
    // Removes the working line with its traceability codes.
    void DeleteLine(qint64 iid);
    // Empties the working table and the working codes: a new note.
    void Clear();
    // Replaces the working lines and codes by the saved lines and codes of number, as one step: when anything fails, the working table
    // keeps what it held and the error goes on to the caller, who has changed nothing on the form yet.
    Loaded Load(const QString &number);
    // The saved header of number; false, and no columns, when it has none.
    bool SavedHeader(const QString &number, Texts &header);

    // Opens the grid's query on the working lines, the first line current.
    void OpenLines();
    // Opens the grid's query on the working lines, the newest line current.
    void ReloadLines();
    // Opens the grid's query on the working lines and moves to the line iid when it is still there.
    void ReloadLinesAt(qint64 iid);
    Totals totals();
    // The sheet count shown on the form: the sum of the lines' package counts.
    double packageCount();
    // The greatest number among the working lines that begins with prefix; empty when there is none.
    QString greatestNumber(const QString &prefix);

private:
    TDemoDM &m_dm;
};
