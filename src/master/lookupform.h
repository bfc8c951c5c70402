#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class DbGrid;
class QHBoxLayout;
class QPushButton;
class Query;

// What the four lookup dialogs share: a grid over a query of the data module that the caller has filled and
// opened, "确定" (modal result 6) and "取消" (7) in a top panel, and picking the current row by a double click or
// Enter in the grid. The caller reads the picked row from the query after a result of 6.
class LookupForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PickedResult = 6;
    static constexpr int CancelledResult = 7;

    void BitBtn1Click();
    void BitBtn2Click();
    // Double click or Enter in the grid: a click on "确定" when there is a row to pick, else nothing.
    void DBGrid1DblClick();

    QPushButton *BitBtn1, *BitBtn2;
    DbGrid *DBGrid1;

protected:
    LookupForm(const QString &name, const QString &caption, Query &query,
               const QList<QPair<QString, QString>> &columns, QWidget *parent);

    // The top panel, after "确定" and "取消": where each dialog puts its own controls.
    QHBoxLayout *TopPanel() const { return m_topPanel; }
    // A top panel button that Enter never presses.
    QPushButton *PanelButton(const QString &caption, const QString &name);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Query &m_query;
    QHBoxLayout *m_topPanel;
};
