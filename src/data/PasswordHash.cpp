/*
 * Hashes and checks passwords with libsodium's Argon2id string functions, after a one-time library
 * start shared by both. A file-wide flag, set only by UseCheapPasswordHashesForTests, lowers the
 * cost of hashes made after it.
 */
#include "data/PasswordHash.h"

#include <QByteArray>

#include <sodium.h>

namespace {

bool g_cheap = false;

bool initSodium()
{
    // sodium_init runs once, and its result is cached in a function-local static, so a failed
    // start is reported on every later call too.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString HashPassword(const QString& password)
{
    if (!initSodium())
        return QString();
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          g_cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          g_cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& password, const QString& hash)
{
    // An empty stored hash never matches, not even an empty password.
    if (!initSodium() || hash.isEmpty())
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray plain = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size())) == 0;
}

void UseCheapPasswordHashesForTests()
{
    g_cheap = true;
}
