#pragma once

#include <QWidget>

class DateField;
class DbGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TDemoDM;
class TotalsBar;

// The page "单据汇总": saved outbound documents, one row per document with its quantity and amount, and the
// grand totals; the lines of the selected document show below, however the selection moved.
class SummaryPage : public QWidget
{
    Q_OBJECT

public:
    explicit SummaryPage(TDemoDM &dm, QWidget *parent = nullptr);

    // When the main window is first shown: the last 30 days and no other condition.
    void StartUp();

    void BitBtn20Click(); // "查询"
    // The lines of the selected document.
    void DBGrid3CellClick();
    // When the page is brought to the front: the lines grid shares its query with the detail query page, so it is
    // filled again for the selected document, or emptied before this page's first query.
    void Refresh();
    void BitBtn23Click(); // "导出汇总到Excel"
    // "修改记录": the history of the current note, or of the dates' notes when no note is listed.
    void BitBtnXgjlClick();
    // "出库复核": the current note reviewed; the list is read again to show it.
    void BitBtnCkfhClick();
    void BitBtn24Click(); // date picker of the first date
    void BitBtn25Click(); // date picker of the last date

    QLineEdit *Edit16, *Edit17, *Edit19, *Edit20;
    QPushButton *BitBtn20, *BitBtn23, *BitBtn24, *BitBtn25, *BitBtnXgjl, *BitBtnCkfh;
    // "只列未复核": only the notes not reviewed yet.
    QCheckBox *cbWfh;
    DbGrid *DBGrid3, *DBGrid4;
    TotalsBar *sb3;

private:
    TDemoDM &m_dm;
    DateField *m_from;
    DateField *m_to;
};
