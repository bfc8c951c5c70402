#pragma once

#include <QDialog>

// "在线帮助": how to reach the supplier of the program, the program's version and where its data are.
class SupportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SupportDialog(QWidget *parent = nullptr);
};
