#pragma once

#include "shared/data/sessions/boundsql.h"

#include <QSqlError>
#include <QString>

namespace Db {

class Session;

// What became of a transaction whose COMMIT went out and whose answer was lost.
enum class Stored { Yes, No, Unknown };

} // namespace Db

// On a server, every transaction that writes also writes a key of its own
// into the table commitkeys, just before its COMMIT: stored with the rest of
// the transaction, or not at all. When the answer to the COMMIT is lost, a
// new session finds out by the key whether the transaction was stored. A
// file needs none: SQLite's answer to a commit cannot be lost.
namespace CommitKeys {

// A key no other transaction of any counter ever writes.
QString make();

// The table's statement, as the shop's schema makes it.
QString tableSql();
// Makes the table when the database has none and the role may make tables;
// does nothing otherwise (never fails for want of the right).
BoundSql madeWhereMissing();

// Makes the table as madeWhereMissing() does, and forgets the keys of
// transactions old enough that no window still asks about them. False when
// the table is not there (a role that may not make tables).
bool prepare(Db::Session &session);

// The statement that writes `key`, the transaction's last before its COMMIT.
BoundSql written(const QString &key);

// Whether the transaction that wrote `key` is stored, asked on `session`
// (another than the one it ran on). While that transaction is still open on
// the server, the question waits for its end, up to the session's lock
// time-out; Unknown then, and when the session fails, with why in `why`.
// Given the server's process of the session it ran on (`formerProcess`),
// asked only once that process has ended: its COMMIT may still wait, unread,
// with the key before it, which the question would otherwise take first.
// It is waited for a moment, then ended; Unknown when it never ends.
Db::Stored ask(Db::Session &session, const QString &key, QSqlError *why, qint64 formerProcess = 0);

} // namespace CommitKeys
