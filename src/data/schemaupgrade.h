#pragma once

class QSqlDatabase;

// Databases made by earlier versions of the program, and their backups, lack columns and indexes added since; they
// get them when opened, so that every file the users hold keeps working. A file that cannot be written (a backup on
// read-only media) is left as it is and read without them.
void UpgradeSchema(QSqlDatabase &db);
