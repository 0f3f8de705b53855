#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/names/heldnames.h"
#include "shared/data/saves/result.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The writes of the lookup list editors: add a row, change a value in place,
// delete a row by its key. A deletion leaves the records that hold a name; a
// rename carries into them.
namespace LookupListEdit {

// A column of another table that holds a list's names as their text.
using Holder = HeldNames::Holder;

// An edited list: its table and the columns its editor shows after the key
// "id", the first the name; the refusal of an empty name; the names of its
// number boxes, by column (the name's own entry unused); and the columns
// that hold its names.
struct ListDef
{
    QString table;
    QStringList columns;
    QString emptyName;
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
// The refusal of a name holding a line break or tab: "名称不能含换行符或制表符".
QString nameBreaksLine();

// Names are kept without the blanks around them, and compared by the
// program's own rule on both engines (TextFold::nameKey); an index of the
// names by it backs that on both.

// Appends a row from the typed texts, one per column: the name, refused
// with list.emptyName when it reads as nothing, with nameBreaksLine()
// when it holds a line break or tab, and with nameTaken() when the list
// holds it already; each number read as a NumberBox named by its
// box, refused naming it when its column cannot take it.
Result add(Db::Connection db, const ListDef &list, const QStringList &typed);

// Changes one value (column index into list.columns) of the row with the
// key. A number column refuses what is no number or cannot be kept, as the
// add does. A rename follows the add's rules (list.emptyName, nameTaken():
// two rows of one name would merge for good), and in one transaction every
// record that held the old name takes the new one (HeldNames::carrySql).
Result update(Db::Connection db, const ListDef &list, qint64 id, int column, const QString &typed);

enum class Removal { Deleted, NotFound, Failed };
struct RemoveOutcome
{
    Removal status = Removal::Deleted;
    QString reason;
};
RemoveOutcome remove(Db::Connection db, const ListDef &list, qint64 id);

} // namespace LookupListEdit
