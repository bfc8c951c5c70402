#pragma once

#include "master/lookupform.h"

class QLabel;
class QLineEdit;

// A lookup dialog with its own search: the search label and box, "查询" and the red hint follow "确定" and
// "取消" in the top panel. Enter in the box does nothing; only "查询" searches.
class SearchLookupForm : public LookupForm
{
    Q_OBJECT

public:
    // "查询": reruns the dialog's query with the box text followed by "%" as a prefix pattern.
    virtual void BitBtn3Click() = 0;

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *BitBtn3;
    QLabel *Label2;

protected:
    SearchLookupForm(const QString &name, const QString &caption, Query &query,
                     const QList<QPair<QString, QString>> &columns, const QString &searchLabel, QWidget *parent);
};
