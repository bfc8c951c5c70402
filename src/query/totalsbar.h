#pragma once

#include <QFrame>

class QLabel;
class Query;

// The status bar under a query page's grid: "总数量", the total quantity, "总金额", the total amount.
class TotalsBar : public QFrame
{
    Q_OBJECT

public:
    // name is the bar's object name; its panels are named after it with "Panel0" to "Panel3".
    TotalsBar(QWidget *parent, const char *name);

    QString panel(int index) const;
    // Opens the totals statement prepared in query (the sums as expr1001 and expr1002), shows them and closes it.
    void ShowTotals(Query &query);

private:
    QLabel *m_panels[4];
};
