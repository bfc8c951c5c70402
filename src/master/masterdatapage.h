#pragma once

#include <QWidget>

class DbGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class SettingsPanel;
class TDemoDM;
class TGlobal;

// The page "基础数据管理": customers, products and the employees who are also the operators, with the company
// details and print settings beside the employees.
class MasterDataPage : public QWidget
{
    Q_OBJECT

public:
    MasterDataPage(TDemoDM &dm, TGlobal &settings, QWidget *parent = nullptr);

    // Brought to the front: the three lists are read again, then the settings are shown.
    // Connects the grids to their queries once the data module exists (after the login).
    void StartUp();
    void Refresh();

    void Edit18Exit();
    void BitBtn21Click();  // customer "保存"
    void BitBtn22Click();  // customer "删除"
    void BitBtn26Click();  // customer "导出Excel"
    void LicencesClick();  // "客户资质" of the customer picked in the list
    void Edit24Exit();
    void BitBtn29Click();  // product "保存"
    void BitBtn28Click();  // product "删除"
    void BitBtn27Click();  // product "导出Excel"
    void ImportClick();  // customer and product "导入数据" (BitBtn46, BitBtn45)
    void SpeedButton17Click();  // employee "保存"
    void SpeedButton18Click();  // employee "删除"
    void SpeedButton25Click();  // "密码修改"

    QGroupBox *customers, *products, *employees;
    QLineEdit *Edit18, *Edit21, *Edit57;
    QPushButton *BitBtn21, *BitBtn22, *BitBtn26, *BitBtn46, *btnLicences;
    DbGrid *DBGrid5;
    QLineEdit *Edit24, *Edit25, *Edit28, *Edit26, *Edit38, *Edit27, *Edit61, *edtBz;
    QComboBox *cbJylb;  // the product's category (经营类别)
    QPushButton *BitBtn29, *BitBtn28, *BitBtn27, *BitBtn45;
    DbGrid *DBGrid6;
    QLineEdit *Edit46, *Edit47, *Edit48, *Edit49;
    QComboBox *ComboBox3;
    QPushButton *SpeedButton17, *SpeedButton18, *SpeedButton25;
    DbGrid *DBGrid7;
    SettingsPanel *settings;

signals:
    // The employees changed: the clerk lists offering them are read again.
    void employeesChanged();
    // "密码修改" was confirmed for the selected employee: the password dialog takes over.
    void passwordChangeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCustomers();
    void buildProducts();
    void buildEmployees(TGlobal &settingsFile);

    TDemoDM &m_dm;
};
