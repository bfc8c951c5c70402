#pragma once

#include "common/error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

class Query;
class TDemoDM;
class TGlobal;

// A note saved on an earlier day is changed or deleted only with a reason; the action was refused, nothing of it
// stored, and runs again with one.
class ReasonRequired : public PelloraError
{
public:
    ReasonRequired() : PelloraError(QStringLiteral("请填写修改原因。")) {}
};

// The change history of the saved notes (修改记录, table x_xgjl): one entry per action on a saved note, written in the
// action's transaction, with the operator, the program's time, the reason, the field changes, the digest of the
// note as the action left it and a digest chained to the entry before. Entries are only ever added.
class NoteHistory
{
public:
    // The actions an entry records.
    static const QString Saved, Changed, Deleted, Cleared, OpeningStock, Setting, Licences;
    // What kind of change a field change belongs to.
    static const QString HeaderChanged, LineAdded, LineRemoved, LineChanged, LicenceAdded, LicenceRemoved,
        LicenceChanged;

    struct Change
    {
        QString kind;
        qint64 line = 0; // the line's iid; 0 for the header and for a change of no line
        QString item;    // the line's drug name
        QString field;   // the column
        QString before, after;
        bool operator==(const Change &) const = default;
    };

    // A saved note as stored, column by column, and the digest of exactly that.
    struct NoteState
    {
        bool saved = false;
        QStringList headerColumns, header;
        QStringList lineColumns;
        std::map<qint64, QStringList> lines; // by iid
        QString digest;
        QString value(const QString &column) const;
    };

    explicit NoteHistory(TDemoDM &dm) : m_dm(dm) {}

    NoteState Read(const QString &number);
    // Header fields and lines added, removed and changed, field by field; nothing for two equal states.
    static QList<Change> Compare(const NoteState &before, const NoteState &after);
    // Appends an entry under the turn of the notes, inside the caller's transaction.
    void Append(const QString &action, const QString &number, const QString &reason, const QList<Change> &changes,
                const QString &noteDigest = {});
    // Records the change of a setting in an entry of its own, in a transaction of its own under the notes' turn.
    void RecordSetting(const QString &name, const QString &before, const QString &after);
    // Gives a setting of the settings file a new value and records the change under its name: the file is written,
    // then the entry, and when either cannot be written the setting keeps its old value, in memory and in the file,
    // and the error goes on. A value the setting has changes nothing; false then.
    bool ChangeSetting(TGlobal &settings, QString TGlobal::*key, const QString &name, const QString &value);
    // The same for a setting switched on ("Y") or off (anything else), recorded as 开启 or 关闭.
    bool SwitchSetting(TGlobal &settings, QString TGlobal::*key, const QString &name, bool on);
    // Whether changing or deleting the saved note (state) needs a reason: it was saved on an earlier day than
    // today (a note saved before the history began counts from its date).
    bool ReasonNeeded(const QString &number, const NoteState &state);

    // The entries of one note, newest first, and of all notes within a range of days; columns sj, czy, dz, djh, yy,
    // nr.
    void OpenNote(Query &q, const QString &number);
    void OpenBetween(Query &q, const QDate &from, const QDate &to);
    // The field changes an entry's nr holds.
    static QList<Change> ChangesOf(const QString &nr);
    // A column's title as the grids show it.
    static QString Caption(const QString &column);

    // What the database check finds: the first entry whose chain is broken, and every note whose saved lines or
    // header differ from the digest of its last entry. Empty when all is whole.
    QStringList Problems();

private:
    TDemoDM &m_dm;
};
