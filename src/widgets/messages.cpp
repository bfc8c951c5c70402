/*
 * Shows the program's message boxes, questions, button choices and text prompts. Each is routed
 * first to a test responder held in a function-local static, and only without one to a real dialog
 * on the active window. show, ask, notice and error all go through dispatch, which picks icon and
 * buttons by kind. choose and askText have responders of their own, and choose falls back to the
 * Yes/No responder.
 */
#include "widgets/messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {
Messages::Responder &responder()
{
    static Messages::Responder instance;
    return instance;
}

Messages::TextResponder &textResponder()
{
    static Messages::TextResponder instance;
    return instance;
}

Messages::ChoiceResponder &choiceResponder()
{
    static Messages::ChoiceResponder instance;
    return instance;
}

// A window manager cuts a title that is wider than its box ("P…"): the box is made wide enough for the title and
// the title bar's buttons.
void FitTitle(QMessageBox &box, const QString &caption)
{
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // Room for the caption plus eight line heights for the title bar's buttons; the spacer
        // spans every column of a new bottom row, so it widens the box without adding height.
        const int width = box.fontMetrics().horizontalAdvance(caption) + 8 * box.fontMetrics().height();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}
} // namespace

void Messages::setResponder(Responder r)
{
    responder() = std::move(r);
}

void Messages::setChoiceResponder(ChoiceResponder r)
{
    choiceResponder() = std::move(r);
}

int Messages::choose(const QString &text, const QStringList &buttons, const QString &caption)
{
    const int last = int(buttons.size()) - 1;
    if (choiceResponder())
        return choiceResponder()(caption, text, buttons);
    if (responder())
        return responder()(Kind::Question, caption, text) ? 0 : last;

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QList<QPushButton *> pressed;
    for (int i = 0; i <= last; ++i) {
        // The first button accepts, the last rejects and any between is destructive; a single
        // button is the first, so it accepts.
        const QMessageBox::ButtonRole role = i == 0 ? QMessageBox::AcceptRole
            : i == last                    ? QMessageBox::RejectRole
                                           : QMessageBox::DestructiveRole;
        pressed << box.addButton(buttons[i], role);
    }
    box.setDefaultButton(pressed.last());
    box.setEscapeButton(pressed.last());
    FitTitle(box, caption);
    box.exec();
    // A clicked button that is not one of those added gives -1, reported as the last button.
    const int index = int(pressed.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    return index < 0 ? last : index;
}

bool Messages::dispatch(Kind kind, const QString &caption, const QString &text)
{
    if (responder())
        return responder()(kind, caption, text);

    QWidget *parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (kind) {
    case Kind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // No is the default, so Enter on a question declines.
        box.setDefaultButton(QMessageBox::No);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Notice:
    case Kind::Message:
        box.setIcon(QMessageBox::Information);
        break;
    }
    FitTitle(box, caption);
    // Only No gives false, so every box other than a question returns true.
    return box.exec() != QMessageBox::No;
}

void Messages::show(const QString &text)
{
    dispatch(Kind::Message, QApplication::applicationName(), text);
}

bool Messages::ask(const QString &text, const QString &caption)
{
    return dispatch(Kind::Question, caption, text);
}

void Messages::notice(const QString &text, const QString &caption)
{
    dispatch(Kind::Notice, caption, text);
}

void Messages::error(const QString &text)
{
    dispatch(Kind::Error, QApplication::applicationName(), text);
}

std::optional<QString> Messages::askText(const QString &text, const QString &caption)
{
    if (textResponder())
        return textResponder()(caption, text);
    bool ok = false;
    // The prompt opens empty; ok tells a cancel apart from an empty answer.
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), caption, text, QLineEdit::Normal, {}, &ok);
    if (!ok)
        return std::nullopt;
    return typed;
}

void Messages::setTextResponder(TextResponder r)
{
    textResponder() = std::move(r);
}

std::optional<QString> AskReason(const QString &question)
{
    // Loops until a reason with more than spaces is typed, showing a message after each blank one;
    // the reason returned is trimmed.
    for (;;) {
        const std::optional<QString> reason = Messages::askText(question, QStringLiteral("修改原因"));
        if (!reason)
            return std::nullopt;
        if (!reason->trimmed().isEmpty())
            return reason->trimmed();
        Messages::show(QStringLiteral("修改原因不能为空！"));
    }
}

bool RequireFilled(std::initializer_list<std::pair<QString, QString>> textsAndMessages)
{
    for (const auto &[text, message] : textsAndMessages) {
        // Only an empty text fails; one of spaces passes. The first failure ends the check, so at
        // most one message shows.
        if (text.isEmpty()) {
            Messages::show(message);
            return false;
        }
    }
    return true;
}
