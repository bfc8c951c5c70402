#include "document/docnumber.h"

#include "common/convert.h"
#include "data/datamod.h"
#include "data/statements.h"

namespace {
// Characters 9-14 of a number: the sequence of the day.
qint64 SequenceOf(const QString &number)
{
    return StrToInt(number.mid(8, 6));
}
} // namespace

QString NewDocumentNumber(TDemoDM &dm)
{
    const QString today = TodayCompact();
    // Only saved lines count: a number becomes used when its document is saved, so none is reserved here.
    Query &q = Prepare(dm.qlsh, QStringLiteral("select max(djh) as expr1000 from x_djmxb where djh like :djh  "));
    q.bindText(QStringLiteral("djh"), today + QLatin1Char('%'));
    q.open();
    const QString greatest = q.text(QStringLiteral("expr1000"));
    q.close();
    if (greatest.isEmpty())
        return today + QStringLiteral("000001");
    return today + PadSequence(SequenceOf(greatest) + 1);
}

QString PadSequence(qint64 n)
{
    const QString digits = QString::number(n);
    if (digits.size() >= 6)
        return digits;
    return QString(6 - digits.size(), QLatin1Char('0')) + digits;
}

QString StepDocumentNumber(const QString &current, int step)
{
    // Browsing moves among today's numbers whatever day the current one belongs to.
    return TodayCompact() + PadSequence(SequenceOf(current) + step);
}
