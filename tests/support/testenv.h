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
        Messages::setTextResponder([this](const QString &, const QString &text) -> std::optional<QString> {
            asked << text;
            return reason;
        });
        Messages::setChoiceResponder([this](const QString &caption, const QString &text, const QStringList &buttons) {
            shown.append({Messages::Kind::Question, caption, text});
            offered = buttons;
            return choice;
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
        Messages::setTextResponder({});
        Messages::setChoiceResponder({});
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
    // The texts asked for (a reason for a change) and the answer; none is a cancel.
    QStringList asked;
    std::optional<QString> reason = QStringLiteral("更正笔误");
    // What a question with buttons of its own is answered with: a button's index. The buttons it offered.
    int choice = 0;
    QStringList offered;
};
