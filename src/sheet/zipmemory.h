#pragma once

#include <QByteArray>

#include <minizip/ioapi.h>

// A zip package held in memory, which minizip reads and writes as a file through the callbacks `functions()`
// gives. A package being read shares the caller's bytes; one being written grows them, and minizip goes back to
// fill in a part's sizes.
struct ZipMemory
{
    QByteArray bytes;
    qint64 position = 0;

    zlib_filefunc64_def functions();
};
