#pragma once

#include <QWidget>

class DbGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDemoDM;
class TGlobal;
class TotalsBar;

// The page "库存查询": the stock on hand of every product, found by name, specification or mnemonic code, and the
// batches whose expiry date is past or comes within the watched number of days. An operator who may key inbound
// notes gives a product its opening stock here.
class StockPage : public QWidget
{
    Q_OBJECT

public:
    StockPage(TDemoDM &dm, TGlobal &settings, QWidget *parent = nullptr);

    // When the main window is first shown: the grids meet their queries and the watched days come from the settings.
    void StartUp();
    // The page brought to the front: both lists read afresh.
    void Refresh();

    void BitBtn52Click(); // "查询" of the stock
    void BitBtn53Click(); // "导出到Excel" of the stock
    void btnZsmcxClick(); // "追溯码查询"
    void BitBtn54Click(); // "查询" of the expiry watch
    void BitBtn55Click(); // "导出到Excel" of the expiry watch
    // The watched days changed: remembered in the settings and the watch run again.
    void spXqtsChange();
    void btnZzdcClick();  // "导出到Excel" of the licences near or past their end
    // "期初库存": the opening quantity and amount of the selected product, booked as an inbound note of its own.
    void BitBtn57Click();

signals:
    // A note was saved under number from this page.
    void noteSaved(const QString &number);

public:

    QLineEdit *Edit62;
    QPushButton *BitBtn52, *BitBtn53, *BitBtn54, *BitBtn55, *btnZsmcx, *BitBtn57;
    DbGrid *DBGrid14, *DBGrid15, *DBGridZz;
    // The batches of the selected stock row.
    DbGrid *DBGridPh;
    QPushButton *btnZzdc;
    TotalsBar *sb5;
    QSpinBox *spXqts;
    QLabel *lblXq;

private:
    // The batch list follows the selected stock row.
    void ShowBatches();

    TDemoDM &m_dm;
    TGlobal &m_settings;
};
