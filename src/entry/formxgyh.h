#pragma once

#include "widgets/formfields.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDemoDM;

// "数据修改": the line edit dialog. The caller shows a working line in its fields, shows it modally and, on
// ChangedResult ("确定"), reads the line back from them.
class TFormxgyh : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ChangedResult = 6;

    // Looks products up in the data module it is given.
    explicit TFormxgyh(TDemoDM &dm, QWidget *parent = nullptr);

    // Every field with the column of the line it holds.
    const FormFields &lineFields() const { return m_lineFields; }

    // Amount := price × quantity when both are filled; a text that is no number is an error shown at once.
    void comjeClick();
    // "选择": looks the product up by the specification field's text.
    void BitBtn1Click();

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11,
        *Edit12, *Edit13;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox6;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;

private:
    TDemoDM &m_dm;
    FormFields m_lineFields;
};
