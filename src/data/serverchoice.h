#pragma once

#include <QString>

// The PostgreSQL database that several workstations share, chosen in the settings file's section "Server".
// Without a database or service name the program works on its SQLite file beside the executable. The password is
// never kept in the settings file: PostgreSQL's password file or service file gives it, or the operator types it.
struct ServerChoice
{
    static const QString Section;

    QString host;
    int port = -1;
    QString database;
    QString user;
    // A name in PostgreSQL's service file, which may give every other value, the password included.
    QString service;

    bool chosen() const { return !database.trimmed().isEmpty() || !service.trimmed().isEmpty(); }
    // Names the database for messages: "服务器数据库 pellora（主机 db1，端口 5432，用户 kp）".
    QString describe() const;

    // Reads the section from the settings file; a missing file or section chooses no server.
    static ServerChoice FromSettings(const QString &iniFile);
};
