#pragma once

#include <QString>

// Login passwords are kept as salted argon2id hashes, never in clear.
QString HashPassword(const QString &password);
// True when the stored value is a hash made by HashPassword.
bool IsPasswordHash(const QString &stored);
// Checks a typed password against a stored value. A stored value that is no hash (a database from before
// passwords were hashed) is compared as text.
bool VerifyPassword(const QString &stored, const QString &typed);
