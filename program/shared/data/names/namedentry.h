#pragma once

#include "shared/data/names/heldnames.h"
#include "shared/data/sessions/boundsql.h"
#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/dialect.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Which entry of a list a name names, by one rule wherever a stored or typed
// name meets a list (a member's type and the member types, a record's owner
// and the operators, a line's product and the products, an order's supplier
// and the suppliers), on both engines and in the program alike: the entry
// spelled exactly so; where none is, the one entry the name reads as by the
// rule for names (TextFold::nameKey). A name that reads as two or more
// entries, none spelled so (twins kept from before names were kept apart),
// names none of them: it is said (twinsMessage()), never guessed.
//
// A name typed is taken as the eye reads it (ShownName) for its spelling.
namespace NamedEntry {

using List = HeldNames::List;

// The lists whose names other records hold as their text.
const List &operators();   // sys_user.user_name: the records' owners (*_CZZ)
const List &memberTypes(); // client_type: the members' HY_LB
const List &products();    // product: the sale and purchase lines, feedback
const List &suppliers();   // GYS.GYS_MC: the purchase orders and their lines

// The condition, on the list's own rows, that `name` names the row: one row
// holds it where the name names an entry, none where it reads as none, and
// each of the twins it reads as otherwise.
BoundSql rowsNamedBy(const Dialect &sql, const List &list, const QString &name);

// The condition, on rows of another table, that `column` (an expression of
// the statement) holds a name that names the list's entry spelled `entry`
// exactly as the list stores it: that spelling, or another that reads as it
// where no other entry does. The records of twins spelled neither way are
// nobody's.
BoundSql naming(const Dialect &sql, const List &list, const QString &column, const QString &entry);

// The condition, on the list's own rows, that a row is the one `picked`
// (HeldNames::Picked) names: by its key when picked, else the row its text
// names (rowsNamedBy()).
BoundSql pickedRowIs(Db::Connection db, const List &list, const HeldNames::Picked &picked);
// The read, sent with a save's writes, of the name the row `picked` names
// holds now, exactly as stored: no row once it is gone.
BoundSql pickedRowSql(Db::Connection db, const List &list, const HeldNames::Picked &picked);

// For each row of a statement over another table, by its stored name `held`
// (an expression of the statement): the key of the entry it names, null
// where it names none...
QString keySql(const Dialect &sql, const List &list, const QString &held);
// ...the name of that entry, exactly as the list stores it, or `held`
// itself, exactly as stored, where it names none...
QString nameOrHeldSql(const Dialect &sql, const List &list, const QString &held);
// ...and how many entries it could name: two or more where it reads as
// twins, none spelled so.
QString readingsSql(const Dialect &sql, const List &list, const QString &held);

// The same rule over the names of a list read once, for work that meets
// many names (an import): `names` exactly as stored.
class Chooser
{
public:
    explicit Chooser(const QStringList &names = {});
    // The list's names as stored; nothing when they cannot be read.
    static std::optional<Chooser> read(Db::Connection db, const List &list);
    // The stored name `name` names; empty where it names none.
    QString named(const QString &name) const;
    // The stored names it could name: two or more for twins.
    QStringList readings(const QString &name) const;
    // Adds a name to the list.
    void add(const QString &name);

private:
    QHash<QString, QStringList> m_byKey;
};

// What is said of a name that reads as `count` twins: `kind` the list's
// entries ("会员类别"), `editor` where one of them is renamed ("会员类别设置"):
// "有 2 个会员类别的名称都读作“Vip”（只差大小写、全角半角、空格或看不见的字符），
// 不知道是哪一个；请先在会员类别设置中给其中一个改名".
QString twinsMessage(const QString &kind, const QString &name, qint64 count, const QString &editor);

} // namespace NamedEntry
