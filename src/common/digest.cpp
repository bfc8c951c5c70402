/*
 * Feeds a sequence of values into a libsodium generic hash, each value preceded by its length.
 * Small writes gather in m_block until they would overflow it. hex flushes what remains and
 * finalises the state, so it must be the last call.
 */
#include "common/digest.h"

#include "common/error.h"

#include <cstring>

Digest::Digest()
{
    // sodium_init runs once per process. Its result is remembered, so a failure raises on every
    // construction.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw PelloraError(QStringLiteral("校验功能不能启动，请重新启动本系统。"));
    crypto_generichash_init(&m_state, nullptr, 0, crypto_generichash_BYTES);
}

Digest &Digest::add(QByteArrayView bytes)
{
    const quint64 size = quint64(bytes.size());
    unsigned char length[8];
    // Little-endian whatever the host: a size of 5 gives 05 00 00 00 00 00 00 00.
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(size >> (8 * i));
    put(length, sizeof length);
    put(bytes.data(), bytes.size());
    return *this;
}

void Digest::put(const void *bytes, qsizetype size)
{
    if (size == 0)
        return;
    // The buffer is flushed first, so bytes reach the hash in order. A value of Block bytes or
    // more then bypasses the buffer.
    if (size > Block - m_used) {
        flush();
        if (size >= Block) {
            crypto_generichash_update(&m_state, static_cast<const unsigned char *>(bytes), quint64(size));
            return;
        }
    }
    std::memcpy(m_block + m_used, bytes, std::size_t(size));
    m_used += size;
}

void Digest::flush()
{
    crypto_generichash_update(&m_state, m_block, quint64(m_used));
    m_used = 0;
}

QString Digest::hex()
{
    flush();
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash_final(&m_state, out, sizeof out);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}
