#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TDemoDM;

// Opens the data module's connection at start-up. When the server wants a password that PostgreSQL's password file
// or service file did not give, the operator is asked for it (again after a wrong one, saying that it was refused)
// until the database opens or the operator gives up. False when the database cannot be opened: "data error", naming the database, has then
// been shown.
bool OpenDatabase(TDemoDM &dm, QWidget *parent);

// Asks for the server password, saying why the one given before was refused (empty at the first asking); no value
// when the operator gives up. Tests answer instead of the operator.
using PasswordPrompt = std::function<std::optional<QString>(QWidget *parent, const QString &database, const QString &refused)>;
void SetPasswordPrompt(PasswordPrompt prompt);
