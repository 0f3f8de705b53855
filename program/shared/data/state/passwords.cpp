/*
 * Hashes operator passwords with libsodium's crypto_pwhash_str and checks typed passwords against
 * stored values. Both calls first pass through ready().
 */
#include "shared/data/state/passwords.h"

#include <sodium.h>

namespace Passwords {

static bool ready()
{
    // The static local runs sodium_init once per process and caches its result. If that fails,
    // hash returns an empty string and matches refuses every non-empty stored value.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QString hash(const QString &password)
{
    if (!ready())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    // The hash comes back as a NUL-terminated ASCII string, so reading it as Latin-1 keeps it
    // unchanged.
    return QString::fromLatin1(out);
}

bool matches(const QVariant &stored, const QString &typed)
{
    const QString value = stored.isNull() ? QString() : stored.toString();
    if (value.isEmpty())
        return typed.isEmpty();
    // Only text beginning "$argon2" reaches the verifier. Any other non-empty stored text matches
    // nothing.
    if (!ready() || !value.startsWith(QLatin1String("$argon2")))
        return false;
    const QByteArray hashText = value.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
           == 0;
}

} // namespace Passwords
