#include "common/digest.h"

#include "common/error.h"

Digest::Digest()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw PelloraError(QStringLiteral("校验功能不能启动，请重新启动本系统。"));
    crypto_generichash_init(&m_state, nullptr, 0, crypto_generichash_BYTES);
}

Digest &Digest::add(QByteArrayView bytes)
{
    const quint64 size = quint64(bytes.size());
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(size >> (8 * i));
    crypto_generichash_update(&m_state, length, sizeof length);
    crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    return *this;
}

QString Digest::hex()
{
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash_final(&m_state, out, sizeof out);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}
