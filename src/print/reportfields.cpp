/*
 * Expands bracketed field references in report text and tests print conditions against the header,
 * line and code records of the place being printed. ExpandFields replaces each reference that
 * resolve can answer and keeps the others as written; ConditionHolds expands the left side of a
 * condition and compares it with the literal right side.
 */
#include "print/reportfields.h"

#include <QRegularExpression>

namespace {
const QString HeaderDataset = QStringLiteral("qkhdb_s");
const QString LineDataset = QStringLiteral("qdddb_s");
const QString CodeDataset = QStringLiteral("qzsm");

// The value of one reference, or a null string when it names nothing.
QString resolve(const QString &reference, const ReportFieldContext &context)
{
    // Trimmed and lower-cased, so [ Page ] and [QKHDB_S.KHMC] resolve like [page] and
    // [qkhdb_s.khmc].
    const QString name = reference.trimmed().toLower();
    if (name == QLatin1String("page"))
        return QString::number(context.page);
    if (name == QLatin1String("pages"))
        return QString::number(context.pages);
    // Outside a detail line, [line] stays as written.
    if (name == QLatin1String("line"))
        return context.line ? QString::number(context.lineNumber) : QString();

    // Split at the first dot: qkhdb_s.khmc gives dataset qkhdb_s and column khmc.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString dataset = name.left(dot);
    const QString column = name.mid(dot + 1);
    const ReportRecord *record = dataset == HeaderDataset ? context.header
                                 : dataset == LineDataset  ? context.line
                                 : dataset == CodeDataset  ? context.code
                                                           : nullptr;
    if (!record)
        return {};
    const auto found = record->constFind(column);
    if (found == record->constEnd())
        return {};
    // Present but empty must print as empty, not as the reference.
    return found->isNull() ? QStringLiteral("") : *found;
}
} // namespace

QString ExpandFields(const QString &expression, const ReportFieldContext &context)
{
    // A reference holds no brackets, so in "[a[b]" only "[b]" matches; "共[qdddb_s.sl]件" with sl 5
    // gives "共5件".
    static const QRegularExpression reference(QStringLiteral(R"(\[([^\[\]]+)\])"));
    QString result;
    qsizetype done = 0;
    for (auto it = reference.globalMatch(expression); it.hasNext();) {
        const auto match = it.next();
        result += QStringView(expression).mid(done, match.capturedStart() - done);
        const QString value = resolve(match.captured(1), context);
        result += value.isNull() ? match.captured(0) : value;
        done = match.capturedEnd();
    }
    result += QStringView(expression).mid(done);
    return result;
}

bool ConditionHolds(const QString &condition, const ReportFieldContext &context)
{
    if (condition.isEmpty())
        return true;
    // Split at the first "=" and compared exactly; "[qkhdb_s.djlx]=入库单" holds when djlx is 入库单,
    // and without "=" the result is false.
    const qsizetype equals = condition.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    return ExpandFields(condition.left(equals).trimmed(), context) == condition.mid(equals + 1).trimmed();
}
