#pragma once

#include <QString>

// The one wording with which the workbook readers refuse a file whose structure they cannot follow.
[[noreturn]] void RefuseDamagedFile(const QString &detail);
