/*
 * Refuses a number with outer blanks, then walks every number in zgxxb through the shared qcx
 * query and stops at the first one that is equal or nearly equal.
 */
#include "data/employeenumbers.h"

#include "data/datamod.h"
#include "data/statements.h"

QString EmployeeNumberRefusal(const QString &number)
{
    if (number != number.trimmed())
        return QStringLiteral("员工编号的前后不能有空格，不能保存！");
    Query &q = Prepare(DemoDM->qcx, QStringLiteral("select py from zgxxb "));
    q.open();
    QString refusal;
    for (q.first(); !q.eof() && refusal.isEmpty(); q.next()) {
        const QString existing = q.text(QStringLiteral("py"));
        if (existing == number)
            refusal = QStringLiteral("员工编号相同，不能保存！");
        else if (existing.trimmed().compare(number, Qt::CaseInsensitive) == 0)
            refusal = QStringLiteral("员工编号与已有的编号“%1”只差大小写或空格，不能保存！").arg(existing);
    }
    q.close();
    return refusal;
}
