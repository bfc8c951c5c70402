#pragma once

#include <QWidget>

class DateField;
class DbGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SalesChart;
class TDemoDM;
class TotalsBar;

// The page "销售分析": the saved lines of a date range totalled per customer or per drug name, with the grand
// totals of the range, and beside them a chart of the largest amounts.
class AnalysisPage : public QWidget
{
    Q_OBJECT

public:
    explicit AnalysisPage(TDemoDM &dm, QWidget *parent = nullptr);

    // When the main window is first shown: the last 30 days.
    void StartUp();

    void BitBtn32Click(); // "查询"
    void rb1Click();      // "按单位"
    void rb2Click();      // "按名称"
    void BitBtn33Click(); // "导出到Excel"
    void BitBtn34Click(); // date picker of the first date
    void BitBtn35Click(); // date picker of the last date
    void BitBtn56Click(); // "保存图表"

    QLineEdit *Edit34, *Edit35;
    QRadioButton *rb1, *rb2;
    // "扣除退货": the sales less the customers' returns.
    QCheckBox *cbkcth;
    QPushButton *BitBtn32, *BitBtn33, *BitBtn34, *BitBtn35, *BitBtn56;
    DbGrid *DBGrid8, *DBGrid9;
    TotalsBar *sb4;
    // The largest customers or drugs of the last query by amount.
    SalesChart *chtFx;

private:
    TDemoDM &m_dm;
    DateField *m_from;
    DateField *m_to;
};
