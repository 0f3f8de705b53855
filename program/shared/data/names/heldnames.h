#pragma once

#include "shared/data/sessions/connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Names compared by the program's rule for names (TextFold::nameKey) in the
// database, on both engines alike: the stored names a typed one reads as,
// and the records that hold a renamed name.
namespace HeldNames {

// A list of names: its table, the column of the names and the key column.
struct List
{
    QString table;
    QString column;
    QString key;
};

// A column of another table that holds a list's names as their text.
struct Holder
{
    QString table;
    QString column;
};

// The condition that `column` (of the statement's table) holds a name that
// `name` reads as; found through the index of the unique names where one is
// made of the column. A name that reads as nothing reads as none.
BoundSql readsAs(Db::Connection db, const QString &column, const QString &name);

// The stored texts of the list's names that `name` reads as, each row's,
// but the row keyed `exceptKey`: for a read sent with a save's writes. The
// index of the unique names finds them.
BoundSql readingAsSql(Db::Connection db, const List &list, const QString &name, qint64 exceptKey = -1);
// Done when none of `rows` (of readingAsSql()) is there; failed with
// `refusal` otherwise.
Result freeAmong(const QList<QVariantList> &rows, const QString &refusal);

// The statement by which a rename of the list's row keyed `id` to `name`
// (as the row stores it) carries into `holder`: every text that reads as
// the row's name takes the new one; but while another row of the list reads
// as it too (held from before names were kept apart), only the texts that
// are exactly the row's own. Sent before the row's own update, in the same
// exchange under the shop's turn. A name that reads as nothing, which
// records without a value share, is carried nowhere.
BoundSql carrySql(Db::Connection db, const List &list, qint64 id, const Holder &holder, const QString &name);

} // namespace HeldNames
