#pragma once

#include <QString>

// Files a write left behind when the program was killed during it: QSaveFile's temporary "<file>.XXXXXX" beside
// the file it replaces (made where the file system has no unnamed temporary files). Removed at the next start,
// while the program alone works in its folder.
void RemoveInterruptedWrites(const QString &file);
