#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sodium.h>

// A digest of a sequence of values (BLAKE2b, 32 bytes, through libsodium's generic hash), as 64 hexadecimal digits.
// Each value goes in with its length, so that no two different sequences of values read as one.
class Digest
{
public:
    Digest();
    Digest &add(QByteArrayView bytes);
    Digest &add(const QString &text) { return add(QByteArrayView(text.toUtf8())); }
    // The digest of what was added; the object is spent.
    QString hex();

private:
    void put(const void *bytes, qsizetype size);
    void flush();

    crypto_generichash_state m_state;
    // Small values are gathered and hashed a block at a time: the hash is the same, the calls far fewer.
    static constexpr qsizetype Block = 4096;
    unsigned char m_block[Block];
    qsizetype m_used = 0;
};
