#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDemoDM;

// "出库复核": an employee other than the clerk reviews a saved outbound note, picks their name, types their
// password and the goods' condition (合格 unless they found otherwise). The entry page and the summary open it for
// the note they show.
class TFormckfh : public QDialog
{
    Q_OBJECT

public:
    TFormckfh(TDemoDM &dm, const QString &number, QWidget *parent = nullptr);

    // Reviews the note of the dialog, or says why not; true once it was reviewed.
    static bool ReviewNote(TDemoDM &dm, const QString &number, QWidget *parent);

    // "确定": records the review; a refusal is shown and the dialog stays, the password emptied where it was wrong.
    void BitBtn1Click();

    QLabel *lblDjh;
    QComboBox *cbFhr, *cbZlzk;
    QLineEdit *edFhmm;
    QPushButton *BitBtn1, *BitBtn2;

private:
    TDemoDM &m_dm;
    QString m_number;
};
