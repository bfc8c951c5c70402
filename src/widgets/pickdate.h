#pragma once

#include <QDialog>
#include <QDate>

class QCalendarWidget;
class QLabel;
class QPushButton;

// "选择日期": the date picker dialog. Result QDialog::Accepted (1) on OK, 2 on "关闭&C "/Esc.
class TBrDateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrDateForm(QWidget *parent = nullptr);
    QDate SelectedDate() const;

    void prioryearClick();
    void nextyearClick();
    void PrevMonthBtnClick();
    void NextMonthBtnClick();
    void OKBtnClick();
    void cancelBtnClick();

    QLabel *nf, *yf, *rq;
    QCalendarWidget *Calendar;
    QPushButton *prioryear, *nextyear, *PrevMonthBtn, *NextMonthBtn, *OKBtn, *cancelBtn;

    // Every way of leaving without OK (Esc, the window closing) gives 2.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ShowSelectedDate();
    void MoveTo(const QDate &date);
};
