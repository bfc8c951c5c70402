#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Query;

// One line of a note as the operator keyed it: the values of the 26 columns a line is written with, converted
// once before anything is stored. The mnemonic codes khzjh and spzjh follow from the names.
struct NoteLine
{
    QString djh, khmc, khdh, khdz;
    QDate drq;
    QString jsr, spmc, xhgg, dw;
    double dj = 0, sl = 0, je = 0;
    QString ylk, ywy, sccj, jx, ph, zl;
    QString yxrq; // the expiry date, yyyy-MM-dd, or empty
    QString djlx, pzwj;
    double js = 0;
    QString ckdj, ckmc;

    // Takes a column's value from the text of the field that shows it: a date or a number converts, and a text
    // that does not is refused in the field's name; an empty package count is 0, an empty expiry none.
    void take(const QString &column, const QString &text, const QString &field);

    // A product is its name and specification here: a line of another product takes none of this line's batch and
    // expiry date, which the entry form would otherwise carry over to it.
    bool sameProduct(const QString &name, const QString &specification) const
    {
        return spmc == name && xhgg == specification;
    }

    // The columns a confirmed line is inserted with, in their order.
    static const QStringList Columns;
    // The columns the line modification rewrites: all but the storage box and the salesman.
    static const QStringList ChangedColumns;
};

// The statement that inserts a line into the working table x_djmxlsb, bound by BindLine.
QString InsertLineStatement();

// Binds the named parameters of the given columns (":djh", ":khzjh", ...) to the line's values, the way every
// statement that writes a line binds them.
void BindLine(Query &q, const NoteLine &line, const QStringList &columns = NoteLine::Columns);
