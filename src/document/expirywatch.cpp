#include "document/expirywatch.h"

#include "common/convert.h"
#include "common/error.h"
#include "data/query.h"
#include "data/statements.h"

namespace {
// The expiry date of a text as typed; an invalid date for a text that is none.
QDate ExpiryDate(const QString &text)
{
    try {
        return StrToDate(text);
    } catch (const PelloraError &) {
        return {};
    }
}
} // namespace

ExpiryWatch::ExpiryWatch(const QDate &today, int days) : m_today(today), m_days(qMax(0, days)) {}

int ExpiryWatch::DaysLeft(const QString &expiryText) const
{
    const QDate expiry = ExpiryDate(expiryText);
    return expiry.isValid() ? int(m_today.daysTo(expiry)) : 0;
}

ExpiryWatch::State ExpiryWatch::StateOf(const QString &expiryText) const
{
    const QDate expiry = ExpiryDate(expiryText);
    if (!expiry.isValid())
        return State::Clear;
    if (expiry < m_today)
        return State::Expired;
    return expiry <= lastDay() ? State::Near : State::Clear;
}

void ExpiryWatch::Open(Query &q) const
{
    // Batch records keep the expiry date as text; the lower bound leaves out those without one. A line confirmed
    // without a batch number leaves a record too, but no batch to watch. The batches saved codes carry count as
    // well, also where their line has another batch or none.
    Prepare(q, {QStringLiteral("select case when yxrq< :today then '已过期' else '近效期' end as zt,"
                               "yxrq,spmc,xhgg,sccj,ph,pzwj from (select yxrq,spmc,xhgg,sccj,ph,pzwj from x_jyb "
                               "union select c.yxrq,l.spmc,l.xhgg,l.sccj,c.ph,l.pzwj from x_zsmb c "
                               "join x_djmxb l on l.djh= c.djh and l.iid= c.iid) b "),
                QStringLiteral(" where yxrq>= :rq0 and yxrq<= :rq1 and ph<>'' order by yxrq,spmc,xhgg,ph ")});
    q.bindDate(QStringLiteral("today"), m_today);
    q.bindDate(QStringLiteral("rq0"), QDate(1900, 1, 1));
    q.bindDate(QStringLiteral("rq1"), lastDay());
    q.open();
}
