#include "app/opendatabase.h"

#include "widgets/messages.h"
#include "data/datamod.h"
#include "data/schemaupgrade.h"

#include <QInputDialog>
#include <QLineEdit>

namespace {
PasswordPrompt &Prompt()
{
    static PasswordPrompt prompt;
    return prompt;
}

std::optional<QString> AskPassword(QWidget *parent, const QString &database, const QString &refused)
{
    if (Prompt())
        return Prompt()(parent, database, refused);
    bool ok = false;
    const QString ask = QStringLiteral("请输入%1的密码：").arg(database);
    const QString password = QInputDialog::getText(parent, QStringLiteral("数据库密码"),
                                                   refused.isEmpty() ? ask : refused + QLatin1Char('\n') + ask,
                                                   QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return password;
}

// A database that opened but must not be worked on: "data error", the database and the reason.
bool Refused(const TDemoDM &dm, const PelloraError &e)
{
    Messages::show(QStringLiteral("data error\n") + dm.describeDatabase() + QLatin1Char('\n') + e.message());
    return false;
}
} // namespace

void SetPasswordPrompt(PasswordPrompt prompt)
{
    Prompt() = std::move(prompt);
}

bool OpenDatabase(TDemoDM &dm, QWidget *parent)
{
    for (;;) {
        try {
            dm.OpenConnection();
            return true;
        } catch (const PasswordRequired &e) {
            const std::optional<QString> password = AskPassword(parent, dm.describeDatabase(), e.message());
            if (password) {
                dm.setServerPassword(*password);
                continue;
            }
            Messages::show(QStringLiteral("data error\n") + dm.describeDatabase() + QStringLiteral("\n没有输入密码，程序没有连接数据库。"));
            return false;
        } catch (const ServerRefused &e) {
            // The server answered, but the program must not work there: the operator is told why.
            return Refused(dm, e);
        } catch (const NewerDatabase &e) {
            // Nothing the operator can mend here: the message says which program the database needs.
            return Refused(dm, e);
        } catch (const PelloraError &) {
        }
        QString text = QStringLiteral("data error\n") + dm.describeDatabase();
        if (dm.onServer())
            text += QStringLiteral("\n请检查网络连接，以及数据库服务器是否已启动。");
        Messages::show(text);
        return false;
    }
}
