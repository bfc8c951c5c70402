#pragma once

#include <QString>

#include <functional>

// Opens a document in the desktop's program for its type, as a double click in the file manager does; whether
// that succeeds is not reported. Tests install an opener that records the file instead.
class Shell
{
public:
    static void open(const QString &file);

    // Passing an empty function restores the desktop.
    using Opener = std::function<void(const QString &file)>;
    static void setOpener(Opener opener);
};
