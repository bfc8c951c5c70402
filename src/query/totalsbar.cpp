/*
 * Lays out a row of four sunken, equally stretched labels. The first and third hold the captions
 * set here, and the second and fourth hold the sums that ShowTotals reads from a prepared totals
 * statement.
 */
#include "query/totalsbar.h"

#include "common/convert.h"
#include "data/query.h"
#include "widgets/formwidgets.h"

#include <QHBoxLayout>
#include <QLabel>

TotalsBar::TotalsBar(QWidget *parent, const char *name) : QFrame(parent)
{
    setObjectName(QLatin1String(name));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("%1Panel%2").arg(objectName()).arg(i));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        FitTextHeight(m_panels[i]);
        layout->addWidget(m_panels[i], 1);
    }
    m_panels[0]->setText(QStringLiteral("总数量"));
    m_panels[2]->setText(QStringLiteral("总金额"));
}

QString TotalsBar::panel(int index) const
{
    // index runs from 0 to 3: 0 and 2 give the captions, and 1 and 3 give the last sums shown, as
    // text.
    return m_panels[index]->text();
}

void TotalsBar::ShowTotals(Query &query)
{
    query.open();
    // Sums over no rows are null and read as 0.
    m_panels[1]->setText(FloatToStr(query.number(QStringLiteral("expr1001"))));
    m_panels[3]->setText(FloatToStr(query.number(QStringLiteral("expr1002"))));
    query.close();
}
