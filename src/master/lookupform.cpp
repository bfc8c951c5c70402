/*
 * Builds the dialog that the lookups share: a grid over the caller's query, under a top row
 * holding "确定" and "取消". The dialog closes through done with PickedResult or CancelledResult. A
 * double click in the grid or Enter on it is caught by the event filter and routed to
 * DBGrid1DblClick. That method confirms only when the query has rows, so an empty lookup can only
 * be cancelled.
 */
#include "master/lookupform.h"

#include "data/query.h"
#include "widgets/action.h"
#include "widgets/dbgrid.h"
#include "widgets/formwidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

LookupForm::LookupForm(const QString &name, const QString &caption, Query &query,
                       const QList<QPair<QString, QString>> &columns, QWidget *parent)
    : QDialog(parent), m_query(query)
{
    setObjectName(name);
    setWindowTitle(caption);

    BitBtn1 = PanelButton(QStringLiteral("确定"), QStringLiteral("BitBtn1"));
    BitBtn2 = PanelButton(QStringLiteral("取消"), QStringLiteral("BitBtn2"));

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns(columns);
    // The grid shows the caller's query; m_query keeps the same query so that a pick can test for
    // rows.
    DBGrid1->setQuery(&query);

    m_topPanel = new QHBoxLayout;
    m_topPanel->addWidget(BitBtn1);
    m_topPanel->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_topPanel);
    layout->addWidget(DBGrid1, 1);
    resize(640, 400);

    DBGrid1->installEventFilter(this);
    // Mouse events arrive at the scroll area's viewport, while key events arrive at the grid
    // itself, so both need the filter.
    DBGrid1->viewport()->installEventFilter(this);
    ConnectAction(BitBtn1, &QPushButton::clicked, this, &LookupForm::BitBtn1Click);
    ConnectAction(BitBtn2, &QPushButton::clicked, this, &LookupForm::BitBtn2Click);
}

QPushButton *LookupForm::PanelButton(const QString &caption, const QString &name)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Not auto-default, so Enter in the grid is not taken by a panel button as the dialog's
    // default.
    button->setAutoDefault(false);
    PressedByEnter(button);
    return button;
}

void LookupForm::BitBtn1Click()
{
    done(PickedResult);
}

void LookupForm::BitBtn2Click()
{
    done(CancelledResult);
}

void LookupForm::DBGrid1DblClick()
{
    if (m_query.hasRows())
        BitBtn1Click();
}

void LookupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The arrow keys move through the rows at once.
    if (!event->spontaneous())
        DBGrid1->setFocus(Qt::OtherFocusReason);
}

bool LookupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        RunAction([this] { DBGrid1DblClick(); });
        // Consumed, so the grid's own double-click handling never runs.
        return true;
    }
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunAction([this] { DBGrid1DblClick(); });
            // Consumed, so Enter neither moves the grid's row nor presses a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
