#pragma once

// One workstation keying, saving, re-saving and deleting notes through the note layer, as an operator would
// through the entry page, for the concurrency test and the workstations benchmark. Every note it keys names a
// customer of its own, so that a note mixed with another workstation's lines shows.

#include "data/datamod.h"
#include "document/docnumber.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/workingnote.h"

#include <QDate>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>

class Workstation
{
public:
    // What the workstation knows it saved: the note's customer, line count, total quantity and type.
    struct Note
    {
        QString khmc;
        int lines = 0;
        double quantity = 0;
        QString djlx;
    };

    // The products every workstation sells; the ledger starts from the stock seeded for them.
    static QStringList Products() { return {QStringLiteral("阿莫西林"), QStringLiteral("维生素C"), QStringLiteral("板蓝根")}; }

    Workstation(TDemoDM &dm, int id, quint32 seed) : m_dm(dm), m_id(id), m_random(seed) {}

    // Keys a new note of one to four lines and saves it; returns the number it was saved under. newProduct, when
    // given, is sold on the first line: workstations that confirm it at the same moment create it once.
    QString KeyAndSaveNew(const QString &newProduct = QString())
    {
        WorkingNote working(m_dm);
        working.Clear();
        Note note;
        note.khmc = QStringLiteral("客户%1-%2").arg(m_id).arg(++m_keyed);
        note.djlx = m_random.bounded(4) == 0 ? QStringLiteral("入库单") : QStringLiteral("出库单");
        const QString number = NewDocumentNumber(m_dm);
        const int lines = 1 + m_random.bounded(4);
        for (int i = 0; i < lines; ++i)
            AddLine(working, number, note, i == 0 && !newProduct.isEmpty() ? newProduct : QString());
        const QString saved = NoteArchive(m_dm).Save(HeaderOf(number, note), Direction(note), false, true);
        notes.insert(saved, note);
        return saved;
    }

    // Loads one of its saved notes, adds a line and saves it again under its number.
    void ResaveOne()
    {
        if (notes.isEmpty())
            return;
        const QString number = notes.keys().at(m_random.bounded(int(notes.size())));
        WorkingNote working(m_dm);
        working.Load(number);
        Note note = notes.value(number);
        AddLine(working, number, note, QString());
        const QString saved = NoteArchive(m_dm).Save(HeaderOf(number, note), Direction(note), true, true);
        if (saved != number)
            throw PelloraError(QStringLiteral("re-saving %1 saved %2").arg(number, saved));
        notes.insert(number, note);
    }

    // Loads one of its saved notes and deletes it.
    void DeleteOne()
    {
        if (notes.isEmpty())
            return;
        const QString number = notes.keys().at(m_random.bounded(int(notes.size())));
        WorkingNote(m_dm).Load(number);
        NoteArchive(m_dm).Delete(number, true);
        notes.remove(number);
    }

    QMap<QString, Note> notes;

private:
    void AddLine(WorkingNote &working, const QString &number, Note &note, const QString &product)
    {
        NoteLine line;
        line.djh = number;
        line.khmc = note.khmc;
        line.drq = QDate::currentDate();
        line.spmc = product.isEmpty() ? Products().at(m_random.bounded(int(Products().size()))) : product;
        line.xhgg = QStringLiteral("10g");
        line.dw = QStringLiteral("盒");
        line.jx = QStringLiteral("片剂");
        line.sccj = QStringLiteral("华北制药");
        line.dj = 2.5;
        line.sl = 1 + m_random.bounded(9);
        line.je = line.dj * line.sl;
        line.djlx = note.djlx;
        line.ph = QStringLiteral("B1");
        working.AddLine(line, QString());
        note.lines += 1;
        note.quantity += line.sl;
    }

    static NoteArchive::Header HeaderOf(const QString &number, const Note &note)
    {
        NoteArchive::Header header;
        header.djh = number;
        header.khmc = note.khmc;
        header.drq = QDate::currentDate();
        header.djlx = note.djlx;
        header.zsl = note.quantity;
        return header;
    }

    static double Direction(const Note &note) { return note.djlx == QStringLiteral("入库单") ? 1 : -1; }

    TDemoDM &m_dm;
    int m_id;
    QRandomGenerator m_random;
    int m_keyed = 0;
};
