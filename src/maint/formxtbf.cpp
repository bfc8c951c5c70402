/*
 * Builds the backup and restore dialog. The radio buttons choose the program's default "backup"
 * folder, a folder typed or picked into Edit1, or the restore source file in Edit2. spb1Click
 * resolves the folder against the database file's folder, refuses the data and program folders,
 * creates the folder if needed and reports the result of BackupDatabase. spb2Click restores from
 * Edit2 through RestoreDatabase, only for the super-user on a local database. FormShow runs on
 * each showing, resets the path and hides the restore controls from everyone else; eventFilter
 * limits Edit1 to letters and digits typed at the keyboard.
 */
#include "maint/formxtbf.h"

#include "data/databasefile.h"
#include "data/datamod.h"
#include "data/employeenumbers.h"
#include "widgets/action.h"
#include "widgets/fieldbutton.h"
#include "widgets/filedialogs.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace {
const QString Hint = QStringLiteral("提示");

QString ProgramFolder(const TDemoDM &dm)
{
    // The folder holding the database file; every backup path is resolved against it.
    return QFileInfo(dm.databaseFile()).absolutePath();
}

// A server database is restored on the server itself: a workstation restoring it would overwrite the work of
// every other workstation under their feet.
const QString RestoreOnServer = QStringLiteral("提示：服务器数据库只能在服务器上用 pg_restore 恢复，工作站上不能恢复！");

bool IsSuperUser()
{
    // Exactly the stored number: "005 " or " 005" is another account.
    return CurrentOperatorNo == SuperUserNumber;
}

// The characters the path field takes from the keyboard: letters, digits and Backspace.
bool PathKey(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'\b';
}

bool SamePath(const QString &a, const QString &b)
{
    // Both paths are normalised with cleanPath and compared ignoring case, so "/x/./Backup/" and
    // "/x/backup" match.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// Both names lead to one file: compared as the file system resolves them, without regard to letter case.
bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo x(a), y(b);
    // Absolute paths are compared first. Canonical paths, which resolve symbolic links, are
    // compared only when both files exist, because canonicalFilePath is empty for a missing file.
    return SamePath(x.absoluteFilePath(), y.absoluteFilePath())
        || (x.exists() && y.exists() && SamePath(x.canonicalFilePath(), y.canonicalFilePath()));
}
} // namespace

TFormxtbf::TFormxtbf(TDemoDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm)
{
    setObjectName(QStringLiteral("Formxtbf"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));
    setModal(true);

    RadioButton1 = new QRadioButton(QStringLiteral("备份到系统默认路径"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("备份到指定路径"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    rb3 = new QRadioButton(QStringLiteral("数据恢复时需选择的源数据路径"), this);
    rb3->setObjectName(QStringLiteral("rb3"));
    Edit1 = NewLineEdit(this, "Edit1");
    Label1 = NewLabel(this, QStringLiteral("路径:"), Edit1);
    Label1->setObjectName(QStringLiteral("Label1"));
    BitBtn4 = NewButton(this, "BitBtn4", QStringLiteral("..."));
    Edit2 = NewLineEdit(this, "Edit2");
    BitBtn5 = NewButton(this, "BitBtn5", QStringLiteral("..."));
    spb1 = NewButton(this, "spb1", QStringLiteral("备份"));
    spb2 = NewButton(this, "spb2", QStringLiteral("恢复"));
    spSkinButton3 = NewButton(this, "spSkinButton3", QStringLiteral("返回"));
    Label2 = new QLabel(QStringLiteral("提示：只有005操作员登录才有数据恢复功能！"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    // The dialog starts on the default path with both path fields and the folder button disabled;
    // this is set before the signals are connected, so RadioButton1Click does not run here.
    RadioButton1->setChecked(true);
    Edit1->setEnabled(false);
    BitBtn4->setEnabled(false);
    Edit2->setEnabled(false);
    for (QLineEdit *path : {Edit1, Edit2})
        path->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 48);
    // The path field takes letters and digits from the keyboard only: no pasting, dropping or input method text.
    Edit1->setContextMenuPolicy(Qt::NoContextMenu);
    Edit1->setAcceptDrops(false);
    Edit1->installEventFilter(this);
    // The "..." of the restore source shows while the field or the button itself has the focus.
    new FieldButton(Edit2, BitBtn5, true);

    auto *folder = new QHBoxLayout;
    folder->addWidget(Label1);
    folder->addWidget(Edit1, 1);
    folder->addWidget(BitBtn4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spb1);
    buttons->addWidget(spb2);
    buttons->addWidget(spSkinButton3);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(RadioButton1);
    layout->addWidget(RadioButton2);
    layout->addLayout(folder);
    layout->addWidget(rb3);
    layout->addWidget(Edit2);
    layout->addWidget(Label2);
    layout->addLayout(buttons);

    // Acts only on the button being switched on; the button switched off also emits
    // toggled(false), which is ignored.
    const auto whenSelected = [this](QRadioButton *button, void (TFormxtbf::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool selected) {
            if (selected)
                RunAction([&] { (this->*handler)(); });
        });
    };
    whenSelected(RadioButton1, &TFormxtbf::RadioButton1Click);
    whenSelected(RadioButton2, &TFormxtbf::RadioButton2Click);
    whenSelected(rb3, &TFormxtbf::rb3Click);
    ConnectAction(BitBtn4, &QPushButton::clicked, this, &TFormxtbf::BitBtn4Click);
    ConnectAction(BitBtn5, &QPushButton::clicked, this, &TFormxtbf::BitBtn5Click);
    ConnectAction(spb1, &QPushButton::clicked, this, &TFormxtbf::spb1Click);
    ConnectAction(spb2, &QPushButton::clicked, this, &TFormxtbf::spb2Click);
    ConnectAction(spSkinButton3, &QPushButton::clicked, this, &TFormxtbf::spSkinButton3Click);
}

QString TFormxtbf::DefaultBackupFolder() const
{
    // With the database at /data/app/x.db, this gives /data/app/backup, written with native
    // separators.
    return QDir::toNativeSeparators(QDir(ProgramFolder(m_dm)).filePath(QStringLiteral("backup")));
}

QString TFormxtbf::backupFolder() const
{
    // A relative entry is resolved inside the program folder and an absolute one is kept as it is:
    // "bak" gives /data/app/bak, and an empty entry gives /data/app itself, which spb1Click guards
    // against.
    return QDir::cleanPath(QDir(ProgramFolder(m_dm)).absoluteFilePath(QDir::fromNativeSeparators(Edit1->text().trimmed())));
}

void TFormxtbf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RunAction([this] { FormShow(); });
}

void TFormxtbf::FormShow()
{
    Edit1->setText(DefaultBackupFolder());
    // Restore is offered only to the super-user on a local database; on a server, Label2 shows
    // RestoreOnServer instead.
    const bool restoreOffered = IsSuperUser() && !m_dm.onServer();
    for (QWidget *restore : {static_cast<QWidget *>(spb2), static_cast<QWidget *>(rb3), static_cast<QWidget *>(Edit2)})
        restore->setVisible(restoreOffered);
    if (m_dm.onServer())
        Label2->setText(RestoreOnServer);
}

void TFormxtbf::RadioButton1Click()
{
    // Choosing the default again discards any typed path.
    Edit1->setText(DefaultBackupFolder());
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    BitBtn4->setEnabled(false);
}

void TFormxtbf::RadioButton2Click()
{
    Edit1->setEnabled(true);
    BitBtn4->setEnabled(true);
    // Choosing a folder disables the restore source; rb3Click disables Edit1 in turn.
    Edit2->setEnabled(false);
    Edit1->setFocus();
}

void TFormxtbf::rb3Click()
{
    Edit2->setEnabled(true);
    Edit2->setFocus();
    Edit1->setEnabled(false);
}

bool TFormxtbf::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Moving on, closing and deleting are no typing.
            switch (key->key()) {
            // Tab, Backtab, Escape and Delete reach the edit unfiltered.
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
            case Qt::Key_Delete:
                return QDialog::eventFilter(watched, event);
            default:
                break;
            }
            // A paste shortcut is refused outright; otherwise every character of the key's text
            // must pass PathKey. Keys without text, such as the arrows, pass, while "/" or "\" is
            // refused with a beep, so a typed entry is a single name and nested folders come from
            // the picker.
            bool accepted = !key->matches(QKeySequence::Paste);
            for (const QChar c : key->text())
                accepted = accepted && PathKey(c);
            if (!accepted) {
                QApplication::beep();
                return true;
            }
        } else if (event->type() == QEvent::InputMethod) {
            auto *input = static_cast<QInputMethodEvent *>(event);
            // Committed input-method text is emptied before the edit sees it; the event itself
            // still goes on to the edit.
            if (!input->commitString().isEmpty()) {
                QApplication::beep();
                input->setCommitString(QString());
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxtbf::BitBtn4Click()
{
    // The picker opens at the folder the field currently resolves to.
    const QString chosen = FileDialogs::folder(this, QStringLiteral("确定路径"), backupFolder());
    if (chosen.isEmpty())
        return;
    // A read-only medium is refused, and the field keeps its previous path.
    if (QStorageInfo(chosen).isReadOnly()) {
        Messages::notice(QStringLiteral("光盘是只读的存储器，不能保存!"), QStringLiteral("Trelvik软件提示"));
        return;
    }
    Edit1->setText(QDir::toNativeSeparators(chosen));
}

void TFormxtbf::BitBtn5Click()
{
    // The restore-source picker is titled with rb3's text and starts in the default backup folder.
    const QString chosen = FileDialogs::openFile(this, rb3->text(),
                                                 QStringLiteral("数据库文件(*.mdb);;mdb文件(*.mdb)"),
                                                 DefaultBackupFolder());
    if (!chosen.isEmpty())
        Edit2->setText(QDir::toNativeSeparators(chosen));
}

void TFormxtbf::spb1Click()
{
    // With the restore-source option selected, backup first asks for a backup path to be chosen.
    if (rb3->isChecked()) {
        Messages::show(QStringLiteral("请您先选择备份路径！"));
        return;
    }
    // An emptied path names no folder (it would resolve to the program's own).
    if (Edit1->text().trimmed().isEmpty()) {
        Messages::notice(QStringLiteral("路径不存在，不能备份！"), Hint);
        return;
    }
    const QString folder = backupFolder();
    // Refused before anything is created: the data folder, and the program's folder, where the backup file would be
    // the database file itself.
    if (SamePath(folder, QDir(ProgramFolder(m_dm)).filePath(QStringLiteral("dat"))) || SamePath(folder, ProgramFolder(m_dm))) {
        Messages::notice(QStringLiteral("备份路径不对，不能备份！"), Hint);
        return;
    }
    // QDir::mkdir creates only the last level; if a parent is missing it fails, and the second
    // isDir check reports the missing path.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    if (!QFileInfo(folder).isDir()) {
        Messages::notice(QStringLiteral("路径不存在，不能备份！"), Hint);
        return;
    }
    // Server databases get their file name from ServerBackupFileIn with the server, local ones
    // from BackupFileIn.
    const QString file = m_dm.onServer() ? ServerBackupFileIn(folder, m_dm.server()) : BackupFileIn(folder);
    // Only BackedUp closes the dialog; every other outcome leaves it open for another try.
    switch (BackupDatabase(m_dm, file)) {
    case BackupOutcome::BackedUp:
        // The operator is told where the copy is, to find it again on the day it is needed.
        Messages::notice(QStringLiteral("数据备份完毕\n文件夹：%1\n文件：%2")
                             .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()), QFileInfo(file).fileName()),
                         Hint);
        accept();
        return;
    case BackupOutcome::Damaged:
        Messages::notice(QStringLiteral("数据库文件已经损坏（数据库检查没有通过），没有备份，原有的备份文件保持不变。"
                                        "请用最近的备份恢复数据。"),
                         Hint);
        return;
    case BackupOutcome::Failed:
        Messages::notice(QStringLiteral("数据备份出错，请确定退出了所有应用程序！"), Hint);
        return;
    case BackupOutcome::NoDumpProgram:
        Messages::notice(QStringLiteral("本机没有安装 pg_dump，不能备份服务器数据库。请安装软件包 postgresql-client"
                                        "（sudo apt-get install postgresql-client）后再备份。"),
                         Hint);
        return;
    case BackupOutcome::ServerUnreachable:
        Messages::notice(QStringLiteral("连不上数据库服务器，没有备份。请检查网络，或请管理员检查数据库服务器；原有的备份文件保持不变。"),
                         Hint);
        return;
    }
}

void TFormxtbf::spb2Click()
{
    // The server check comes first, so a super-user on a server also gets the server message.
    if (m_dm.onServer()) {
        Messages::notice(RestoreOnServer, Hint);
        return;
    }
    // The button shows only for the super-user; the restore asks again, whoever calls it.
    if (!IsSuperUser()) {
        Messages::notice(Label2->text(), Hint);
        return;
    }
    // The source needs both the restore option and text in Edit2; that text is trimmed only after
    // the confirmation.
    if (!rb3->isChecked() || Edit2->text().isEmpty()) {
        Messages::show(QStringLiteral("请您先选择需恢复的源数据路径！"));
        return;
    }
    if (!Messages::ask(QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!"), Hint))
        return;
    const QString source = Edit2->text().trimmed();
    // isFile is false for folders and missing paths alike.
    if (!QFileInfo(source).isFile()) {
        Messages::notice(QStringLiteral("以前备份的路径或文件找不到,不能恢复！"), Hint);
        return;
    }
    // A source that resolves, through SameFile, to the open database file itself is refused.
    if (SameFile(source, m_dm.databaseFile())) {
        Messages::notice(QStringLiteral("以前备份的路径或文件不对，不能备份！"), Hint);
        return;
    }
    // Only Restored closes the dialog; every other outcome leaves it open.
    switch (RestoreDatabase(m_dm, source)) {
    case RestoreOutcome::Restored:
        Messages::notice(QStringLiteral("数据已经恢复!"), Hint);
        accept();
        return;
    case RestoreOutcome::Damaged:
        Messages::notice(QStringLiteral("这个备份文件已经损坏（数据库检查没有通过），不能恢复！"), Hint);
        return;
    case RestoreOutcome::NotOurs:
        Messages::notice(QStringLiteral("以前备份的路径或文件不对，不能备份！"), Hint);
        return;
    case RestoreOutcome::Newer:
        Messages::notice(QStringLiteral("这个备份文件由较新版本的 Pellora 建立，本程序不能恢复它！"), Hint);
        return;
    case RestoreOutcome::Failed:
        Messages::notice(QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!"), Hint);
        return;
    }
}

void TFormxtbf::spSkinButton3Click()
{
    reject();
}
