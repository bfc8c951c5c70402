#pragma once

#include "document/licences.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TDemoDM;

// "客户资质": the licences of one customer, listed, and one licence keyed by keyboard: its type, number, last valid
// day and the categories of its business scope (checked with Space in the list); a category the list lacks is
// added to it here.
class LicenceDialog : public QDialog
{
    Q_OBJECT

public:
    LicenceDialog(TDemoDM &dm, const QString &khmc, QWidget *parent = nullptr);

    void btnSaveClick();    // "保存资质": the licence in the fields, new or the one picked from the list
    void btnNewClick();     // "新增资质": empty fields for another licence
    void btnDeleteClick();  // "删除资质" of the licence picked from the list
    void btnAddCategoryClick();  // "添加类别"

    QTableWidget *twLicences;
    QComboBox *cbType;
    QLineEdit *edNumber, *edValidUntil, *edCategory;
    QListWidget *lwScope;
    QPushButton *btnSave, *btnNew, *btnDelete, *btnAddCategory;

private:
    void ShowLicences();
    void ShowCategories(const QStringList &checked);
    QStringList CheckedCategories() const;
    // The licence picked from the list into the fields.
    void Pick(int row);

    TDemoDM &m_dm;
    QString m_khmc;
    QList<Licence> m_licences;
    // The licence the fields show; 0 for a new one.
    qint64 m_iid = 0;
};
