#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class SheetCells;
class TDemoDM;

// "导入资料信息": loads products or customers from an ".xls" or ".xlsx" sheet laid out as the panels' export writes it
// (a title row, then one record per row). Every sheet row replaces the record with the same key (see
// ProductRecords::Replace and CustomerRecords::Replace).
class TFormdyzl : public QDialog
{
    Q_OBJECT

public:
    explicit TFormdyzl(TDemoDM &dm, QWidget *parent = nullptr);

    // The sample sheets beside the executable.
    static QString ProductSample();
    static QString CustomerSample();

    void spSkinButton1Click();
    void spSkinButton2Click();
    void spSkinButton5Click();
    void Label1Click();
    void Label2Click();

    QPushButton *spSkinButton1, *spSkinButton2, *spSkinButton5;
    QLabel *Label1, *Label2, *Label5, *Label6;
    QProgressBar *pg1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The chosen sheet, or "" when the operator cancels.
    QString op1Execute();
    // reload reads the panel's list again after a successful import.
    void ImportSheet(const QString &question, const std::function<void()> &reload,
                     const std::function<void(const SheetCells &sheet, int row)> &importRow);

    TDemoDM &m_dm;
};
