/*
 * Converts the operator's keyed text into a NoteLine's typed fields, and binds those fields to the
 * named parameters of the statements that write a line. take and BindLine both branch on the
 * column name: dates and numbers are handled by hand, and the plain text columns go through one
 * shared table of member pointers. InsertLineStatement and BindLine's default both use Columns, so
 * the statement's parameters and the bound names always match.
 */
#include "document/noteline.h"

#include "common/convert.h"
#include "common/hzspell.h"
#include "data/query.h"

#include <QHash>

const QStringList NoteLine::Columns = {
    QStringLiteral("djh"),  QStringLiteral("khmc"), QStringLiteral("khzjh"), QStringLiteral("khdh"),
    QStringLiteral("khdz"), QStringLiteral("drq"),  QStringLiteral("jsr"),   QStringLiteral("spmc"),
    QStringLiteral("spzjh"), QStringLiteral("xhgg"), QStringLiteral("dw"),   QStringLiteral("dj"),
    QStringLiteral("sl"),   QStringLiteral("je"),   QStringLiteral("ylk"),   QStringLiteral("ywy"),
    QStringLiteral("sccj"), QStringLiteral("jx"),   QStringLiteral("ph"),    QStringLiteral("zl"),
    QStringLiteral("yxrq"), QStringLiteral("djlx"), QStringLiteral("pzwj"),  QStringLiteral("js"),
    QStringLiteral("ckdj"), QStringLiteral("ckmc"),
};

// Columns is defined above in this same file, so it is initialised before this lambda copies it.
const QStringList NoteLine::ChangedColumns = [] {
    QStringList columns = Columns;
    columns.removeOne(QStringLiteral("ylk"));
    columns.removeOne(QStringLiteral("ywy"));
    return columns;
}();

namespace {
// The columns that take a line's text unchanged.
const QHash<QString, QString NoteLine::*> &textColumns()
{
    // A function-local static, so the table is built on first use by take or BindLine. It holds 18
    // of the 26 columns: the dates, the numbers and the mnemonic codes khzjh and spzjh are handled
    // by their own branches.
    static const QHash<QString, QString NoteLine::*> columns = {
        {QStringLiteral("djh"), &NoteLine::djh},   {QStringLiteral("khmc"), &NoteLine::khmc},
        {QStringLiteral("khdh"), &NoteLine::khdh}, {QStringLiteral("khdz"), &NoteLine::khdz},
        {QStringLiteral("jsr"), &NoteLine::jsr},   {QStringLiteral("spmc"), &NoteLine::spmc},
        {QStringLiteral("xhgg"), &NoteLine::xhgg}, {QStringLiteral("dw"), &NoteLine::dw},
        {QStringLiteral("ylk"), &NoteLine::ylk},   {QStringLiteral("ywy"), &NoteLine::ywy},
        {QStringLiteral("sccj"), &NoteLine::sccj}, {QStringLiteral("jx"), &NoteLine::jx},
        {QStringLiteral("ph"), &NoteLine::ph},     {QStringLiteral("zl"), &NoteLine::zl},
        {QStringLiteral("djlx"), &NoteLine::djlx}, {QStringLiteral("pzwj"), &NoteLine::pzwj},
        {QStringLiteral("ckdj"), &NoteLine::ckdj}, {QStringLiteral("ckmc"), &NoteLine::ckmc},
    };
    return columns;
}
} // namespace

void NoteLine::take(const QString &column, const QString &text, const QString &field)
{
    // A column that no branch names and that is not in the table, such as khzjh or spzjh, is
    // ignored. value() then returns a null member pointer, which tests false.
    if (column == QLatin1String("drq"))
        drq = FieldDate(text, field);
    else if (column == QLatin1String("yxrq"))
        // An expiry may be left empty; one that is given must be a date, or the line and its batch record would
        // keep a text that no expiry watch reads.
        yxrq = text.trimmed().isEmpty() ? QString() : DateToStr(FieldDate(text, field));
    else if (column == QLatin1String("dj"))
        dj = FieldNumber(text, field);
    else if (column == QLatin1String("sl"))
        sl = FieldNumber(text, field);
    else if (column == QLatin1String("je"))
        je = FieldNumber(text, field);
    else if (column == QLatin1String("js"))
        js = text.isEmpty() ? 0 : FieldNumber(text, field);
    else if (QString NoteLine::*member = textColumns().value(column))
        this->*member = text;
}

QString InsertLineStatement()
{
    // The ",:" separator plus the template's leading colon gives "insert into
    // x_djmxlsb(djh,khmc,...,ckmc) values(:djh,:khmc,...,:ckmc)".
    return QStringLiteral("insert into x_djmxlsb(%1) values(:%2)")
        .arg(NoteLine::Columns.join(QLatin1Char(',')), NoteLine::Columns.join(QStringLiteral(",:")));
}

void BindLine(Query &q, const NoteLine &line, const QStringList &columns)
{
    // The mnemonic codes are derived from khmc and spmc at bind time, not read from the line.
    // Every other column must be one of the 26, because the last branch reads through the table's
    // member pointer.
    for (const QString &column : columns) {
        if (column == QLatin1String("drq"))
            q.bindDate(column, line.drq);
        else if (column == QLatin1String("yxrq"))
            q.bindDateText(column, line.yxrq);
        else if (column == QLatin1String("dj"))
            q.bindNumber(column, line.dj);
        else if (column == QLatin1String("sl"))
            q.bindNumber(column, line.sl);
        else if (column == QLatin1String("je"))
            q.bindNumber(column, line.je);
        else if (column == QLatin1String("js"))
            q.bindNumber(column, line.js);
        else if (column == QLatin1String("khzjh"))
            q.bindText(column, PinyinInitials(line.khmc));
        else if (column == QLatin1String("spzjh"))
            q.bindText(column, PinyinInitials(line.spmc));
        else
            q.bindText(column, line.*textColumns().value(column));
    }
}
