#pragma once

#include "shared/data/saves/result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Backups of a server database, made by PostgreSQL's own pg_dump when this
// machine has it (Debian package postgresql-client); otherwise the server's
// own backups are what keeps the shop's data.
namespace ServerDump {

// Whether pg_dump is installed here.
bool available();

// What a workstation says when it cannot make the copy itself.
QString serverBackupsApply();

// Writes the database at `address` into `target` in pg_dump's custom format
// (restored with pg_restore). The password comes from where the login takes
// it; it is never put on a command line. Once `stopped` says so, pg_dump is
// ended and the dump fails.
Result dump(const QString &address, const QString &target, const std::function<bool()> &stopped = {});

// Whether pg_restore, which reads the dumps, is installed here (Debian
// package postgresql-client, as pg_dump).
bool restoreAvailable();

// What a counter without pg_restore is told once: its dumps cannot be read.
QString installRestore();

// Whether the dump at `path` holds a row of one of `tables`, read with
// pg_restore (run, as pg_dump, under a locale every system has); nothing
// when it cannot be read.
std::optional<bool> holdsRows(const QString &path, const QStringList &tables);

// How many rows of each of `tables` (by its name in lower case) the dump at
// `path` holds; nothing when it cannot be read (`why` then says why).
std::optional<QHash<QString, qint64>> rowCounts(const QString &path, const QStringList &tables,
                                                QString *why = nullptr);

} // namespace ServerDump
