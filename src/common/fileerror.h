#pragma once

#include <QString>

class QFileDevice;

// Why opening, reading or writing a file failed, in the user's words: the system's own texts are English and
// speak of the library rather than of folders, disks and permissions.
QString FileErrorReason(const QFileDevice &file);
