#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDemoDM;

// Changes the stored password of the employee current in the employees grid, once the old one is given.
// Created once and reused: its fields keep what was typed the time before.
class TFormmmxg : public QDialog
{
    Q_OBJECT

public:
    explicit TFormmmxg(TDemoDM &dm, QWidget *parent = nullptr);

    void BitBtn1Click();
    void BitBtn2Click();

    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *BitBtn1, *BitBtn2;

private:
    TDemoDM &m_dm;
};

extern TFormmmxg *Formmmxg;
