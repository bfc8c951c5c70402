#pragma once

#include <QString>
#include <stdexcept>

// An error that ends the running action; the application shows its text in a message box and goes on.
class PelloraError : public std::runtime_error
{
public:
    explicit PelloraError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

// The operator stopped the action (a long query cancelled): it ends quietly, with nothing to show.
class ActionCancelled : public PelloraError
{
public:
    ActionCancelled() : PelloraError(QStringLiteral("已取消")) {}
};
