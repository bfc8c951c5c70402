#pragma once

// A program folder of its own for one test of the screens: the data environment, with the message boxes answered
// and recorded instead of shown.

#include "dataenv.h"
#include "widgets/messages.h"
#include "widgets/shell.h"

class TestEnv : public DataEnv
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
        Messages::setResponder([this](Messages::Kind kind, const QString &caption, const QString &text) {
            shown.append({kind, caption, text});
            return answer;
        });
        // Documents the program would open on the desktop are only noted.
        Shell::setOpener([this](const QString &file) {
            opened << file;
            return true;
        });
    }

    ~TestEnv()
    {
        Messages::setResponder({});
        Shell::setOpener({});
    }

    QStringList texts() const
    {
        QStringList list;
        for (const Shown &s : shown)
            list << s.text;
        return list;
    }

    QList<Shown> shown;
    QStringList opened;
    // What a question is answered with.
    bool answer = true;
};
