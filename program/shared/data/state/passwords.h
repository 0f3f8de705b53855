#pragma once

#include <QString>
#include <QVariant>

// Operator passwords are kept as libsodium password hashes, never in clear.
namespace Passwords {

// The hash to store for a password (already trimmed by the caller).
QString hash(const QString &password);

// Whether `typed` is the password of a stored value: a stored hash is checked
// against it; a stored value that is null or empty matches only an empty
// password; any other stored value matches nothing.
bool matches(const QVariant &stored, const QString &typed);

} // namespace Passwords
