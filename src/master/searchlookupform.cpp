/*
 * Builds the search row of a lookup dialog: a labelled box, the "查询" button and a red hint are
 * appended to the top panel the base dialog provides, and "查询" is wired to the subclass's
 * BitBtn3Click.
 */
#include "master/searchlookupform.h"

#include "widgets/action.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SearchLookupForm::SearchLookupForm(const QString &name, const QString &caption, Query &query,
                                   const QList<QPair<QString, QString>> &columns, const QString &searchLabel,
                                   QWidget *parent)
    : LookupForm(name, caption, query, columns, parent)
{
    Label1 = new QLabel(searchLabel, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The buddy lets a mnemonic in the search label move focus to the box.
    Label1->setBuddy(Edit1);
    // Room for a name or a mnemonic code, whatever the font.
    Edit1->setMinimumWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("中")) * 12);
    BitBtn3 = PanelButton(QStringLiteral("查询"), QStringLiteral("BitBtn3"));
    Label2 = new QLabel(QStringLiteral("提示：可以用键盘方向键选择记录后，直接回车！"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: red;"));

    // Added after what the base already put in the top panel; only the box takes the spare width
    // (stretch 1).
    TopPanel()->addWidget(Label1);
    TopPanel()->addWidget(Edit1, 1);
    TopPanel()->addWidget(BitBtn3);
    TopPanel()->addWidget(Label2);

    ConnectAction(BitBtn3, &QPushButton::clicked, this, &SearchLookupForm::BitBtn3Click);
}
