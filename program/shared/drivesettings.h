#pragma once

#include "schema.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <optional>

// The one settings row, table DriveInfo. It is read as the first row and
// updated in place; it is never added or deleted after a database is made.
// Work mode, share path and the purge's day count are read from the local copy,
// everything else from the database in use.
namespace DriveInfo {

QList<TableDef> tables();

// The first row, or nothing when the table or row is missing.
std::optional<QSqlRecord> read(QSqlDatabase db);
// One column of the first row as text ("" when missing).
QString text(QSqlDatabase db, const QString &column);

// Writes the given columns (texts as typed; numbers read back as text) into
// the first row. False, with the reason, when nothing could be written.
bool write(QSqlDatabase db, const QVariantMap &columns, QString *error = nullptr);

} // namespace DriveInfo
