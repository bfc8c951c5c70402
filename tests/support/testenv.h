#pragma once

// A program folder of its own for one test: a copy of the delivered database, a settings file, the data module
// opened on it, and the message boxes answered and recorded instead of shown.

#include "app/global.h"
#include "common/messages.h"
#include "common/shell.h"
#include "data/datamod.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class TestEnv
{
public:
    struct Shown
    {
        Messages::Kind kind;
        QString caption;
        QString text;
    };

    TestEnv()
    {
        const QString db = dir.filePath(QStringLiteral("vrnDemo.mdb"));
        QFile::copy(QStringLiteral(PELLORA_DELIVERED_DB), db);
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        global = std::make_unique<TGlobal>(dir.filePath(QStringLiteral("pellora.ini")));
        Global = global.get();
        dm = std::make_unique<TDemoDM>();
        dm->setDatabaseFile(db);
        DemoDM = dm.get();
        Messages::setResponder([this](Messages::Kind kind, const QString &caption, const QString &text) {
            shown.append({kind, caption, text});
            return answer;
        });
        // Documents the program would open on the desktop are only noted.
        Shell::setOpener([this](const QString &file) { opened << file; });
    }

    ~TestEnv()
    {
        Messages::setResponder({});
        Shell::setOpener({});
        dm.reset();
        global.reset();
    }

    void open() { dm->OpenConnection(); }

    QString databaseFile() const { return dm->databaseFile(); }
    QString iniFile() const { return global->fileName(); }

    // Runs a statement on the program's connection and returns the first column of every row.
    QStringList column(const QString &sql) const
    {
        QSqlQuery q(dm->democnn.database());
        q.exec(sql);
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    bool exec(const QString &sql) const
    {
        QSqlQuery q(dm->democnn.database());
        return q.exec(sql);
    }

    QStringList texts() const
    {
        QStringList list;
        for (const Shown &s : shown)
            list << s.text;
        return list;
    }

    QTemporaryDir dir;
    std::unique_ptr<TGlobal> global;
    std::unique_ptr<TDemoDM> dm;
    QList<Shown> shown;
    QStringList opened;
    // What a question is answered with.
    bool answer = true;
};
