#pragma once

#include <QString>

// One run of the program on its database and settings files, from taking the database's lock to writing the
// settings at the end; what main() does. Returns the exit status.
int RunProgram(const QString &databaseFile, const QString &settingsFile);
