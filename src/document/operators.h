#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TDemoDM;

// The operators who log in: the employees, known by their number (py), with their passwords kept as hashes.
class Operators
{
public:
    explicit Operators(TDemoDM &dm) : m_dm(dm) {}

    // Every operator's number, in the order they were added.
    QStringList Numbers();
    // The operator's name when the typed password is theirs; nothing for an unknown number or a wrong password.
    // A password an older database kept in clear is replaced by its hash once it has matched.
    std::optional<QString> LogIn(const QString &number, const QString &typed);
    // Whether typed is the operator's password.
    bool PasswordMatches(const QString &number, const QString &typed);
    // Keeps the hash of a new password.
    void SetPassword(const QString &number, const QString &password);

private:
    struct Stored
    {
        bool found = false;
        QString name, password;
    };
    Stored Find(const QString &number);

    TDemoDM &m_dm;
};
