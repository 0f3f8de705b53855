#pragma once

#include "shared/data/sessions/connection.h"
#include "importsource.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// Members imported from a table of another database: each source row becomes
// a new member, with the mapped columns copied, the importing operator as
// owner and the card usable. A source in this program's own format (its table
// has a column "HY_KLX") also brings each member's type, and its products and
// member types are appended too; a product or member type named as one the
// shop holds (by TextFold::nameKey), or as one brought before it, is left
// out, and a member whose type reads as one kept takes that type's name.
// Everything is written in one transaction: an import either adds all its
// rows or none.
namespace MemberImport {

// A mapping box of the mapping dialog and the member column it feeds, in
// the order the import writes them.
struct Box
{
    QString name;
    QString column;
};
const QList<Box> &boxes();

struct Request
{
    QString table;
    // Member column and the source column that feeds it, as typed (blanks
    // around the name are ignored; a blank name imports nothing).
    QList<QPair<QString, QString>> mapping;
    QString operatorName;
};

enum class Status {
    Imported,
    NoTableChosen,
    TableUnreadable, // missing, or it cannot be read
    WriteFailed,
    Cancelled,
};

struct Outcome
{
    Status status = Status::Imported;
    QString table;  // the table that could not be read
    QString reason; // why a write failed
    bool ownFormat = false;
    int members = 0;
    int products = 0;
    // Products left out: named as one the shop holds or the import brought.
    int productsLeftOut = 0;
    int memberTypes = 0;
    // Member types left out likewise.
    int memberTypesLeftOut = 0;
};

// Called after each row read with the rows done and the rows the source
// reported in all; returning false cancels the import, which then writes
// nothing.
using Progress = std::function<bool(qint64 done, qint64 total)>;

Outcome run(Db::Connection db, ImportSource &source, const Request &request, const Progress &progress = {});

// What the operator is told after a run.
QString message(const Outcome &outcome);
// What the operator is told when the source file cannot be opened.
QString unreadableSource();

} // namespace MemberImport
