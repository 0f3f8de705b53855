#pragma once

#include "connection.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace HeldNames {

// The texts of `column` in `table` that names are checked against, for a
// read sent with other statements (with `keyColumn`, the row whose key is
// `exceptKey` left out), and those of its rows that `name` reads as by the
// program's rule for names (TextFold::nameKey): each different stored text
// once.
BoundSql textsSql(Db::Connection db, const QString &table, const QString &column, const QString &keyColumn = {},
                  qint64 exceptKey = -1);
QStringList readingAs(const QList<QVariantList> &rows, const QString &name);
// Done when none of `rows` (of textsSql()) reads as `name`; failed with
// `refusal` otherwise.
Result freeAmong(const QList<QVariantList> &rows, const QString &name, const QString &refusal);

// The keys (TextFold::nameKey) of every text of `column` in `table`, no
// value aside. Nothing when they cannot be read.
std::optional<QSet<QString>> keysOf(Db::Connection db, const QString &table, const QString &column);

} // namespace HeldNames
