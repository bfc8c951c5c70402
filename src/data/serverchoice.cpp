/*
 * Reads the server choice from the settings file's section, and names it for messages by its
 * database plus whichever of service, host, port and user are set.
 */
#include "data/serverchoice.h"

#include "common/inifile.h"

#include <QStringList>

const QString ServerChoice::Section = QStringLiteral("Server");

QString ServerChoice::describe() const
{
    QStringList where;
    if (!service.isEmpty())
        where << QStringLiteral("服务 %1").arg(service);
    if (!host.isEmpty())
        where << QStringLiteral("主机 %1").arg(host);
    if (port > 0)
        where << QStringLiteral("端口 %1").arg(port);
    if (!user.isEmpty())
        where << QStringLiteral("用户 %1").arg(user);
    QString text = QStringLiteral("服务器数据库 %1").arg(database);
    // The parenthesis appears only when one of those is set: with just a database, the text is
    // "服务器数据库 pellora" alone.
    if (!where.isEmpty())
        text += QStringLiteral("（%1）").arg(where.join(QStringLiteral("，")));
    return text;
}

ServerChoice ServerChoice::FromSettings(const QString &iniFile)
{
    IniFile ini(iniFile);
    ini.load();
    ServerChoice choice;
    // A missing key reads as the empty default, so a missing file or section leaves every name
    // empty.
    choice.host = ini.readString(Section, QStringLiteral("host"), {});
    bool numeric = false;
    const int port = ini.readString(Section, QStringLiteral("port"), {}).toInt(&numeric);
    // A port that is not a number or not positive, such as "abc" or "0", becomes -1, which
    // describe() leaves out.
    choice.port = numeric && port > 0 ? port : -1;
    choice.database = ini.readString(Section, QStringLiteral("database"), {});
    choice.user = ini.readString(Section, QStringLiteral("user"), {});
    choice.service = ini.readString(Section, QStringLiteral("service"), {});
    return choice;
}
