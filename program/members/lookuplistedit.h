#pragma once

#include "shared/data/connection.h"
#include "shared/data/result.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The writes of the lookup list editors: add a row, change a value in place,
// delete a row by its key. A deletion leaves the records that hold a name; a
// rename carries into them.
namespace LookupListEdit {

// A column of another table that holds a list's names as their text.
struct Holder
{
    QString table;
    QString column;
};

// An edited list: its table and the columns its editor shows after the key
// "id", the first the name; the names of its number boxes, by column (the
// name's own entry unused); and the columns that hold its names.
struct ListDef
{
    QString table;
    QStringList columns;
    QStringList boxNames = {};
    QList<Holder> holders = {};
};

const ListDef &memberTypes();       // client_type, with zkrate, jfxx, jfsx; held by members' HY_LB
const ListDef &consumptionModes();  // clientsource; held nowhere
const ListDef &interactionTypes();  // regarding; held by interactions' ActionType
const ListDef &feedbackTypes();     // servertype; held by feedback's service_type

// The rows, each the key followed by the columns, in stored order; nothing
// when the table cannot be read.
std::optional<QList<QVariantList>> rows(Db::Connection db, const ListDef &list);

// The refusal of a name the list holds already: "该名称已存在".
QString nameTaken();

// Appends a row from the typed texts, one per column: the name as typed, a
// number that does not convert leaves its column at its default; a number
// beyond what its column holds refuses the row, naming the box and its range;
// a name the list holds already (letter case ignored, as the database
// compares names) is refused with nameTaken().
Result add(Db::Connection db, const ListDef &list, const QStringList &typed);

// Changes one value (column index into list.columns) of the row with the
// key. A number column refuses what is no number or lies beyond its range.
// The name is stored as typed, and in one transaction every record that
// held the old name (compared as the database compares texts) takes the new
// one; an empty old name, which records without a value share, is carried
// nowhere. A name another row holds already (letter case ignored) is refused
// with nameTaken(): the two would merge for good.
Result update(Db::Connection db, const ListDef &list, qint64 id, int column, const QString &typed);

enum class Removal { Deleted, NotFound, Failed };
struct RemoveOutcome
{
    Removal status = Removal::Deleted;
    QString reason;
};
RemoveOutcome remove(Db::Connection db, const ListDef &list, qint64 id);

} // namespace LookupListEdit
