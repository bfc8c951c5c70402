/*
 * Hashes passwords with libsodium's argon2id at its interactive limits and checks typed passwords
 * against stored hashes, starting libsodium once before either.
 */
#include "common/password.h"

#include "common/error.h"

#include <sodium.h>

namespace {
void ensureSodium()
{
    // The static is set on the first call only; after a failed start every later call throws again
    // without retrying.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw PelloraError(QStringLiteral("密码校验功能不能启动，请重新启动本系统。"));
}
} // namespace

QString HashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw PelloraError(QStringLiteral("内存不足，密码不能保存，请关闭其他程序后再试。"));
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool VerifyPassword(const QString &stored, const QString &typed)
{
    // A value without the argon2id prefix must equal the typed text exactly, case and all.
    if (!IsPasswordHash(stored))
        return stored == typed;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), utf8.size()) == 0;
}
