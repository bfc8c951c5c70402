#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDemoDM;

// The login window: opens the database and checks the operator's number and password against the employees.
class TFormdl : public QDialog
{
    Q_OBJECT

public:
    // The password every operator of the delivered database starts with, as the hint states it.
    static const QString DefaultPassword;

    explicit TFormdl(TDemoDM &dm, QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

    QLabel *Label1, *Label2, *Label3;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QPushButton *BitBtn1, *BitBtn2;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDemoDM &m_dm;
};

extern TFormdl *Formdl;
// True once the login matched; false when "退出" was pressed.
extern bool LoginSucceeded;
