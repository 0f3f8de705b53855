#pragma once

#include "connection.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace HeldNames {

// The texts of `column` in `table` that `name` reads as, by the program's
// rule for names (TextFold::nameKey): each different stored text once. With
// `keyColumn`, the row whose key is `exceptKey` is left out. Nothing when
// they cannot be read (the connection's last error says why).
std::optional<QStringList> readingAs(Db::Connection db, const QString &table, const QString &column, const QString &name,
                                     const QString &keyColumn = {}, qint64 exceptKey = -1);

// The same in two halves, for a read sent with other statements: the
// statement that reads the texts, and those of its rows `name` reads as.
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
