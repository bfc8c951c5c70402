#include "widgets/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {
Messages::Responder &responder()
{
    static Messages::Responder instance;
    return instance;
}
} // namespace

void Messages::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool Messages::dispatch(Kind kind, const QString &caption, const QString &text)
{
    if (responder())
        return responder()(kind, caption, text);

    QWidget *parent = QApplication::activeWindow();
    switch (kind) {
    case Kind::Question:
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    case Kind::Error:
        QMessageBox::critical(parent, caption, text);
        return true;
    case Kind::Notice:
    case Kind::Message:
        QMessageBox::information(parent, caption, text);
        return true;
    }
    return true;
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

bool RequireFilled(std::initializer_list<std::pair<QString, QString>> textsAndMessages)
{
    for (const auto &[text, message] : textsAndMessages) {
        if (text.isEmpty()) {
            Messages::show(message);
            return false;
        }
    }
    return true;
}
