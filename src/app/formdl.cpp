/*
 * A modal login dialog. On each show it opens the database through OpenDatabase and lists the
 * operators' numbers. "确定" checks the number and password with Operators(m_dm).LogIn; on success
 * it stores the operator's number and name, sets LoginSucceeded and accepts. "退出", or a database
 * that fails to open, leaves LoginSucceeded false, ends the application's event loop with a status
 * (0 on "退出", 1 on a failed open) and rejects. Enter moves from the number to the password and
 * from the password to "确定"; Esc is ignored.
 */
#include "app/formdl.h"

#include "app/opendatabase.h"
#include "data/datamod.h"
#include "document/operators.h"
#include "print/fonts.h"
#include "widgets/action.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormdl *Formdl = nullptr;
// Stays false until BitBtn1Click accepts a login; both ways out through the exit paths set it
// false again.
bool LoginSucceeded = false;

const QString TFormdl::DefaultPassword = QStringLiteral("123");

TFormdl::TFormdl(TDemoDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm)
{
    setObjectName(QStringLiteral("Formdl"));
    setWindowTitle(QStringLiteral("用户登陆"));
    setFont(SongFont(10.5));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("员工/用户编号"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable so a number not in the list can be typed. With no completer and NoInsert, typed
    // text is neither completed nor added to the list.
    ComboBox1->setEditable(true);
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Label1->setBuddy(ComboBox1);

    Label2 = new QLabel(QStringLiteral("密码"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(Edit1);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // With auto-default off, Enter in a field presses no button by itself; eventFilter decides
    // what Enter does there.
    BitBtn1->setAutoDefault(false);
    PressedByEnter(BitBtn1);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    PressedByEnter(BitBtn2);

    Label3 = new QLabel(QStringLiteral("提示：每位用户的初始密码为%1，登录后请及时修改。").arg(DefaultPassword), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    Label3->setWordWrap(true);

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(ComboBox1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Edit1, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(Label3);

    // These filters let eventFilter see Return and Enter in the two fields before the widgets
    // handle them.
    ComboBox1->installEventFilter(this);
    Edit1->installEventFilter(this);
    ConnectAction(BitBtn1, &QPushButton::clicked, this, &TFormdl::BitBtn1Click);
    ConnectAction(BitBtn2, &QPushButton::clicked, this, &TFormdl::BitBtn2Click);
}

void TFormdl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen's available area once the base class has shown the dialog; FormShow
    // then runs on every show.
    move(screen()->availableGeometry().center() - rect().center());
    RunAction([this] { FormShow(); });
}

void TFormdl::keyPressEvent(QKeyEvent *event)
{
    // Esc does not leave the login: only "确定" and "退出" do.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool TFormdl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true stops the key here, so the combo box neither selects nor inserts on
            // Enter.
            if (watched == ComboBox1) {
                Edit1->setFocus();
                return true;
            }
            if (watched == Edit1) {
                RunAction([this] { BitBtn1Click(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormdl::FormShow()
{
    if (!OpenDatabase(m_dm, this)) {
        LoginSucceeded = false;
        // Status 1 tells the caller's event loop the database could not be opened; reject then
        // closes the dialog.
        QCoreApplication::exit(1);
        reject();
        return;
    }
    // Cleared first so a second show does not list the numbers twice.
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    ComboBox1->addItems(Operators(m_dm).Numbers());
    // Adding items to an empty combo selects the first one, so the selection and the edit text are
    // cleared again and the box starts empty.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    ComboBox1->setFocus();
}

void TFormdl::BitBtn1Click()
{
    // For an editable combo this is whatever was typed, listed or not.
    const QString number = ComboBox1->currentText();
    if (number.isEmpty()) {
        Messages::show(QStringLiteral("用户编号不能为空"));
        ComboBox1->setFocus();
        return;
    }
    const std::optional<QString> name = Operators(m_dm).LogIn(number, Edit1->text());
    // On refusal the typed number and password stay and the dialog stays open for another try.
    if (!name) {
        Messages::show(QStringLiteral("用户编号或密码不对！"));
        return;
    }
    // The operator globals are set before accept, so whatever follows the dialog already sees who
    // logged in.
    CurrentOperatorNo = number;
    CurrentOperatorName = *name;
    LoginSucceeded = true;
    accept();
}

void TFormdl::BitBtn2Click()
{
    LoginSucceeded = false;
    // Status 0 marks a chosen exit, unlike the 1 of a failed database open.
    QCoreApplication::exit(0);
    reject();
}
