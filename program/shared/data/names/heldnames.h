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

// A name a window took from a list: its text as the window shows it, and the
// key of the row it took it from. A name typed by hand, never picked, has no
// key (0): the save finds it by the name rule, as it finds any typed name.
struct Picked
{
    QString text;
    qint64 key = 0;

    bool isPicked() const { return key != 0; }
    // What a box filled with this pick holds when it shows `shown`: the
    // pick while it shows the name picked, else a name typed.
    Picked shownAs(const QString &shown) const { return {shown, shown == text ? key : 0}; }
    bool operator==(const Picked &) const = default;
};

// The list's rows as a window offers them to pick from: each name with its
// row's key, in stored order. None when they cannot be read, with why
// ("读取数据失败：…") in `error`.
QList<Picked> offered(Db::Connection db, const List &list, QString *error = nullptr);

// The name a save writes for the row `picked` names: the name the row holds
// now, read by its key in the statement that writes it, so that a rename
// made at another counter since the pick is followed (the text picked where
// the row is gone: NamedEntry::pickedRowSql() then refuses the save). Only for a
// picked name.
BoundSql currentSql(Db::Connection db, const List &list, const Picked &picked);
// What a save refused for a picked row gone says, naming the box or line
// (`what`: "第1行的产品", "会员类别") and the name picked:
// "第1行的产品“茶杯”已在其他工作站删除，没有保存；请重新选择".
QString goneRefusal(const QString &what, const QString &name);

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
