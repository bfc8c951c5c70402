#pragma once

#include <QString>

// The super-user's employee number. Only the operator stored under exactly this number may restore backups, and
// that employee is never deleted.
inline const QString SuperUserNumber = QStringLiteral("005");

// Why an employee number cannot be given to a new employee (zgxxb), or an empty text when it can. A number with
// blanks at its start or end, or one that differs from an existing number only in letter case or surrounding
// blanks, would be a login of its own that looks like another operator's, so it is refused as well as an equal one.
QString EmployeeNumberRefusal(const QString &number);
