#pragma once

#include <QWidget>

class DbGrid;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDemoDM;

// The three small lists that feed the entry page: manufacturers, warehouses and approval numbers, side by side.
class ListsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ListsPanel(TDemoDM &dm, QWidget *parent = nullptr);

    // Brought to the front: the three lists are read again.
    // Connects the grids to their queries once the data module exists (after the login).
    void StartUp();
    void Refresh();

    void Edit45Exit();
    void BitBtn43Click();  // manufacturer "保存"
    void BitBtn44Click();  // manufacturer "删除"
    void BitBtn47Click();  // warehouse "保存"
    void BitBtn48Click();  // warehouse "删除"
    void BitBtn49Click();  // approval number "保存"
    void BitBtn50Click();  // approval number "删除"

    QGroupBox *manufacturers, *warehouses, *approvals;
    QLineEdit *Edit45, *Edit50, *Edit22, *Edit23;
    QPushButton *BitBtn43, *BitBtn44, *BitBtn47, *BitBtn48, *BitBtn49, *BitBtn50;
    DbGrid *DBGrid11, *DBGrid12, *DBGrid13;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The warehouses or the approval numbers changed: the lists offering them are read again.
    void warehousesChanged();
    void approvalNumbersChanged();

private:
    TDemoDM &m_dm;
};
