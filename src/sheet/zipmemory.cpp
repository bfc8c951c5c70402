/*
 * Gives minizip a file made of a ZipMemory's bytes. functions() puts the ZipMemory in the opaque
 * pointer, and Open hands that same pointer back as the stream, so every later callback reaches
 * the one byte array and its shared position. Reads stop at the end of the bytes, writes past it
 * grow them, and seeks may not go beyond it.
 */
#include "sheet/zipmemory.h"

#include <cstring>

namespace {
ZipMemory &Of(voidpf stream)
{
    return *static_cast<ZipMemory *>(stream);
}

voidpf Open(voidpf opaque, const void *, int)
{
    Of(opaque).position = 0;
    return opaque;
}

uLong Read(voidpf, voidpf stream, void *buffer, uLong size)
{
    ZipMemory &m = Of(stream);
    // With 10 bytes at position 7 and 8 asked for, 3 are copied and 3 returned; at the end, 0 are.
    const qint64 count = qBound<qint64>(0, m.bytes.size() - m.position, qint64(size));
    std::memcpy(buffer, m.bytes.constData() + m.position, size_t(count));
    m.position += count;
    return uLong(count);
}

uLong Write(voidpf, voidpf stream, const void *buffer, uLong size)
{
    ZipMemory &m = Of(stream);
    const qint64 end = m.position + qint64(size);
    if (end > m.bytes.size())
        m.bytes.resize(end);
    std::memcpy(m.bytes.data() + m.position, buffer, size);
    m.position = end;
    return size;
}

ZPOS64_T Tell(voidpf, voidpf stream)
{
    return ZPOS64_T(Of(stream).position);
}

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    ZipMemory &m = Of(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = m.position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = m.bytes.size();
    // A seek may land on the end itself but not past it; minizip takes -1 as a failed seek.
    if (offset > ZPOS64_T(m.bytes.size()) || base + qint64(offset) > m.bytes.size())
        return -1;
    m.position = base + qint64(offset);
    return 0;
}

int Close(voidpf, voidpf)
{
    return 0;
}

int Error(voidpf, voidpf)
{
    return 0;
}
} // namespace

zlib_filefunc64_def ZipMemory::functions()
{
    zlib_filefunc64_def io{};
    io.zopen64_file = Open;
    io.zread_file = Read;
    io.zwrite_file = Write;
    io.ztell64_file = Tell;
    io.zseek64_file = Seek;
    io.zclose_file = Close;
    io.zerror_file = Error;
    io.opaque = this;
    return io;
}
