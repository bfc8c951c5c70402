#pragma once

#include <QString>

#include <functional>

// Opens a document in the desktop's program for its type, as a double click in the file manager does. Tests install
// an opener that records the file instead.
class Shell
{
public:
    // False when the desktop has no program for the file's type (or no way to start one).
    static bool open(const QString &file);

    // Passing an empty function restores the desktop.
    using Opener = std::function<bool(const QString &file)>;
    static void setOpener(Opener opener);
};
