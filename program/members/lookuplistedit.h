#pragma once

#include "shared/data/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The writes of the lookup list editors: add a row, change a value in place,
// delete a row by its key. Nothing checks whether records still hold a value.
namespace LookupListEdit {

// An edited list: its table and the columns its editor shows after the key
// "id"; the first is the name.
struct ListDef
{
    QString table;
    QStringList columns;
};

const ListDef &memberTypes();       // client_type, with zkrate, jfxx, jfsx
const ListDef &consumptionModes();  // clientsource
const ListDef &interactionTypes();  // regarding
const ListDef &feedbackTypes();     // servertype

// The rows, each the key followed by the columns, in stored order; nothing
// when the table cannot be read.
std::optional<QList<QVariantList>> rows(QSqlDatabase db, const ListDef &list);

// Appends a row from the typed texts, one per column: the name as typed, a
// number that does not convert leaves its column at its default.
Result add(QSqlDatabase db, const ListDef &list, const QStringList &typed);

// Changes one value (column index into list.columns) of the row with the
// key. The name is stored as typed; a number column refuses what is no number.
Result update(QSqlDatabase db, const ListDef &list, qint64 id, int column, const QString &typed);

enum class Removal { Deleted, NotFound, Failed };
struct RemoveOutcome
{
    Removal status = Removal::Deleted;
    QString reason;
};
RemoveOutcome remove(QSqlDatabase db, const ListDef &list, qint64 id);

} // namespace LookupListEdit
