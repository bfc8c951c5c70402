#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QWidget;

// The one way the program talks to the user in boxes: plain messages, Yes/No questions and notices.
// Tests install a responder that records what was shown and answers the questions.
class Messages
{
public:
    enum class Kind { Message, Question, Notice, Error };

    // A plain message box with the system's text.
    static void show(const QString &text);
    // A Yes/No question; true when the user answers Yes. Destructive actions ask under the caption "询问",
    // backup and restore under "提示".
    static bool ask(const QString &text, const QString &caption = QStringLiteral("询问"));
    // A question with buttons of its own, the first the usual answer and the last the one that changes nothing:
    // the default, and Esc. Returns the index of the button pressed.
    static int choose(const QString &text, const QStringList &buttons, const QString &caption = QStringLiteral("询问"));
    // An information box with its own caption.
    static void notice(const QString &text, const QString &caption = QStringLiteral("提示"));
    // An error an action did not handle; shows the error's own text.
    static void error(const QString &text);

    // Answers the boxes instead of the user: returns true for Yes. Passing an empty function restores the boxes.
    using Responder = std::function<bool(Kind kind, const QString &caption, const QString &text)>;
    static void setResponder(Responder responder);
    // Answers the questions with buttons of their own: the index of the button. Without one, a responder answers
    // them as a Yes/No question, Yes with the first button and No with the last.
    using ChoiceResponder = std::function<int(const QString &caption, const QString &text, const QStringList &buttons)>;
    static void setChoiceResponder(ChoiceResponder responder);

    // A line of text asked for under a caption; nothing when the user cancels.
    static std::optional<QString> askText(const QString &text, const QString &caption);
    // Answers askText instead of the user.
    using TextResponder = std::function<std::optional<QString>(const QString &caption, const QString &text)>;
    static void setTextResponder(TextResponder responder);

private:
    static bool dispatch(Kind kind, const QString &caption, const QString &text);
};

// Checks required fields in order: the first empty text shows its message ("日期不能为空！" ...) and the check fails.
bool RequireFilled(std::initializer_list<std::pair<QString, QString>> textsAndMessages);

// The reason for changing a record (修改原因), asked until one is typed; nothing when the user cancels.
std::optional<QString> AskReason(const QString &question);
