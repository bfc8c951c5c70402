#pragma once

#include <QWidget>

class DateField;
class Query;
class DbGrid;
class QLineEdit;
class QPushButton;
class TDemoDM;
class TotalsBar;

// The page "单据明细查询": saved outbound lines that match the conditions, with their totals; the document of a
// chosen line can be opened again on the entry page to be corrected or printed again.
class DetailQueryPage : public QWidget
{
    Q_OBJECT

public:
    explicit DetailQueryPage(TDemoDM &dm, QWidget *parent = nullptr);

    // When the main window is first shown: the last 30 days and no other condition.
    void StartUp();
    // When the page is brought to the front: the query again, landing on the line clicked last (lineId), here or
    // in the entry grid.
    void Refresh(int lineId);

    void BitBtn14Click(); // "查询"
    void DBGrid2CellClick();
    void BitBtn15Click(); // "修改/重打印"
    void BitBtn17Click(); // "导出明细到Excel"
    // "修改记录": the history of the current line's note, or of the dates' notes when no line is listed.
    void BitBtnXgjlClick();
    void BitBtn18Click(); // date picker of the first date
    void BitBtn19Click(); // date picker of the last date

    QLineEdit *Edit11, *Edit12, *Edit13, *Edit14, *Edit15;
    QPushButton *BitBtn14, *BitBtn15, *BitBtn17, *BitBtn18, *BitBtn19, *BitBtnXgjl;
    DbGrid *DBGrid2;
    TotalsBar *sb2;

signals:
    // "修改/重打印" on a saved line: its note is to be reopened on the entry page.
    void reopenRequested(const Query &savedLine);
    // A click on a saved line: its iid.
    void lineSelected(int iid);

private:
    TDemoDM &m_dm;
    DateField *m_from;
    DateField *m_to;
};
