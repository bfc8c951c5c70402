#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "数据修改": the line edit dialog. The caller fills the fields from a working line, shows it modally and, on
// modal result 6 ("确定"), writes the fields back.
class TFormxgyh : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxgyh(QWidget *parent = nullptr);

    // Amount := price × quantity when both are filled; a text that is no number is an error shown at once.
    void comjeClick();
    // "选择": looks the product up by the specification field's text.
    void BitBtn1Click();

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11,
        *Edit12, *Edit13;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox6;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
};
