#pragma once

#include <QDialog>

class DateField;
class QLabel;
class QLineEdit;
class QPushButton;
class TDemoDM;
class TGlobal;

// "清除数据": deletes the saved documents of a date range, lines and headers.
class TFormqcsj : public QDialog
{
    Q_OBJECT

public:
    // The settings give the years a saved note is kept.
    TFormqcsj(TDemoDM &dm, const TGlobal &settings, QWidget *parent = nullptr);

    // Every showing starts on the last 30 days, not on the range used before.
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click(); // date picker of the first date
    void BitBtn4Click(); // date picker of the last date

    QLabel *Label1, *Label2;
    QLineEdit *Edit1, *Edit2;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDemoDM &m_dm;
    const TGlobal &m_settings;
    DateField *m_from, *m_to;
};
