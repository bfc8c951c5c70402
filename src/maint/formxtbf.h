#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDemoDM;

// "数据备份与恢复": copies the database file into a backup folder and, for the super-user "005" only, copies a
// backup back over it.
class TFormxtbf : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxtbf(TDemoDM &dm, QWidget *parent = nullptr);

    // The program's folder (the database file's folder) + "backup".
    QString DefaultBackupFolder() const;

    void FormShow();
    void RadioButton1Click();
    void RadioButton2Click();
    void rb3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void spb1Click();
    void spb2Click();
    void spSkinButton3Click();

    QRadioButton *RadioButton1, *RadioButton2, *rb3;
    QLabel *Label1, *Label2;
    QLineEdit *Edit1, *Edit2;
    QPushButton *BitBtn4, *BitBtn5, *spb1, *spb2, *spSkinButton3;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Edit1 as a folder; a name without a folder is taken in the program's folder.
    QString backupFolder() const;

    TDemoDM &m_dm;
};
