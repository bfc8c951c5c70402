#pragma once

#include "data/connection.h"
#include "data/query.h"
#include "data/serverchoice.h"

#include <QObject>
#include <QString>

// The data module: the one database connection and every query the screens share.
class TDemoDM : public QObject
{
    Q_OBJECT

public:
    explicit TDemoDM(QObject *parent = nullptr);
    ~TDemoDM() override;

    // The database file in the data folder ("vrnDemo.mdb"; a file whose name differs only in letter case
    // serves as well). Tests point the module at a copy of their own.
    static QString DefaultDatabaseFile();
    QString databaseFile() const { return m_databaseFile; }
    void setDatabaseFile(const QString &file) { m_databaseFile = file; }

    // The server database the program works on instead of the file, when the settings choose one; the password,
    // when the operator typed one, lives only here for the run.
    void setServer(const ServerChoice &server) { m_server = server; }
    const ServerChoice &server() const { return m_server; }
    bool onServer() const { return m_server.chosen(); }
    void setServerPassword(const QString &password) { m_password = password; }
    // Names the database for messages: the file, or the server database.
    QString describeDatabase() const;

    // Closes the connection and opens it again on the database file or the server database; raises PelloraError
    // on failure, PasswordRequired when the server wants a password it did not get.
    void OpenConnection();

    Connection democnn;

    Query qcx, qin, qup, qdel, qsum, qlsh, qmax;
    Query qsplsb, qdjcx, qdjhz, qfx, qcxk, qlscx, qz;
    Query qkh2, qsp, qzg, qcj, qck, qpz;
    Query qdckh, qdcsp, qdccj, qdcjy;
    // The stock on hand and the batches near or past their expiry date.
    Query qkc, qxq;
    // The batches of the stock row in view.
    Query qphkc;
    // A customer's licences and a product's category; the licences expired or near their end.
    Query qzz, qzzyj;
    // The print staging datasets.
    Query qkh, qdd;

private:
    QString m_databaseFile;
    ServerChoice m_server;
    QString m_password;
};

// The data module of the running program.
extern TDemoDM *DemoDM;

// The logged-in operator, set by the login for the whole run.
extern QString CurrentOperatorNo;
extern QString CurrentOperatorName;
