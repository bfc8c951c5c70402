/*
 * Holds the program's one data module and the logged-in operator. The constructor names each
 * shared query after its member and ties it to the one connection name, so every query runs on
 * that connection. It also fills the two staging queries and takes the default database file.
 * OpenConnection reads the file, server and password settings each time it runs, so those must be
 * set before it is called.
 */
#include "data/datamod.h"

#include "common/datafolder.h"

#include <QDir>

TDemoDM *DemoDM = nullptr;
QString CurrentOperatorNo;
QString CurrentOperatorName;

namespace {
// The connection member and every query are given this name, and the queries find the connection
// by it.
const QString ConnectionName = QStringLiteral("democnn");
}

// Builds one member initialiser that gives the query its member's name as its object name; error
// texts about a missing field quote that name.
#define PELLORA_QUERY(q) q(QStringLiteral(#q), ConnectionName, this)

TDemoDM::TDemoDM(QObject *parent)
    : QObject(parent), democnn(ConnectionName),
      PELLORA_QUERY(qcx), PELLORA_QUERY(qin), PELLORA_QUERY(qup), PELLORA_QUERY(qdel), PELLORA_QUERY(qsum),
      PELLORA_QUERY(qlsh), PELLORA_QUERY(qmax), PELLORA_QUERY(qsplsb), PELLORA_QUERY(qdjcx),
      PELLORA_QUERY(qdjhz), PELLORA_QUERY(qfx), PELLORA_QUERY(qcxk), PELLORA_QUERY(qlscx), PELLORA_QUERY(qz),
      PELLORA_QUERY(qkh2), PELLORA_QUERY(qsp), PELLORA_QUERY(qzg), PELLORA_QUERY(qcj), PELLORA_QUERY(qck),
      PELLORA_QUERY(qpz), PELLORA_QUERY(qdckh), PELLORA_QUERY(qdcsp), PELLORA_QUERY(qdccj),
      PELLORA_QUERY(qdcjy), PELLORA_QUERY(qkc), PELLORA_QUERY(qxq), PELLORA_QUERY(qphkc), PELLORA_QUERY(qzz), PELLORA_QUERY(qzzyj), PELLORA_QUERY(qkh), PELLORA_QUERY(qdd),
      m_databaseFile(DefaultDatabaseFile())
{
    setObjectName(QStringLiteral("DemoDM"));
    // The staging datasets never get other statements.
    qkh.add(QStringLiteral("select * from tb_khb"));
    qdd.add(QStringLiteral("select * from tb_mxb"));
}

#undef PELLORA_QUERY

TDemoDM::~TDemoDM()
{
    // Clears the global only when it still points at this module, so destroying some other module
    // leaves the running one reachable.
    if (DemoDM == this)
        DemoDM = nullptr;
}

// An exact match wins, so a file named exactly so is found even beside case variants. Otherwise
// the first listed name equal to it ignoring case is used. With neither, the path of the wanted
// name is returned even though no such file exists yet.
QString TDemoDM::DefaultDatabaseFile()
{
    const QDir dir(DataFolder::Path());
    const QString wanted = QStringLiteral("vrnDemo.mdb");
    const QStringList present = dir.entryList(QDir::Files);
    for (const QString &name : present) {
        if (name == wanted)
            return dir.filePath(name);
    }
    for (const QString &name : present) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(wanted);
}

QString TDemoDM::describeDatabase() const
{
    return onServer() ? m_server.describe() : QStringLiteral("数据库文件 %1").arg(QDir::toNativeSeparators(m_databaseFile));
}

void TDemoDM::OpenConnection()
{
    // Closing first means a reopen never stacks on an open connection, even when switching between
    // file and server.
    democnn.close();
    if (onServer())
        democnn.openServer(m_server, m_password);
    else
        democnn.open(m_databaseFile);
}
