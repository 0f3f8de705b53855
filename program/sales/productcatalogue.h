#pragma once

#include "shared/data/connection.h"
#include "shared/data/boundsql.h"
#include "shared/data/result.h"
#include "shared/data/storedsums.h"

#include <QString>
#include <QStringList>

// The product catalogue, table product: the list, its searches, adding and
// deleting a product and changing one of its values in place.
namespace ProductCatalogue {

// The list's columns, in the order the product list shows them and the
// product picker takes them: id (hidden), product, Product_no, description,
// price, Yfprice, Jifen, dw, kcl, Inprice.
const QStringList &columns();
QStringList captions();
QList<int> widthsTwips();

enum class SearchBy { All, Name, Number };

// The list: every product, or those whose name or number contains `text`;
// highest product number first.
BoundSql listSql(SearchBy by = SearchBy::All, const QString &text = QString());

// A new product as the fields hold it.
struct NewProduct
{
    QString name;              // product
    QString number;            // productNO
    QString price;             // productPrice
    QString preferentialPrice; // Yfprice
    QString unit;              // ProductDw
    QString description;       // Descript
    QString points;            // Jifen
    QString stock;             // KCL, the opening stock
    QString purchasePrice;     // InPrice
};

struct Added
{
    enum class Outcome { Added, NameEmpty, UnitEmpty, Refused, Exists, Failed };
    Outcome outcome = Outcome::Failed;
    Result result;

    // The message the list shows: the refusal (for Refused the number box
    // and why), the success, or nothing for a failed write (which shows
    // "保存失败：" with the reason).
    QString message() const;
};

// Adds the product: the name and number without blanks at both ends, the
// unit and description as typed, the numbers as numbers (a box left empty:
// the column's default). Refused for an empty name, an empty unit, a number
// box its column cannot take (NumberBox: no number, too many decimals,
// beyond the range), or a name that a product has already, compared by
// TextFold::nameKey.
Added add(Db::Connection db, const NewProduct &product);

enum class Removed { Deleted, Gone, Failed };
// Deletes the product with key `id`; Gone when no such row is left.
Removed remove(Db::Connection db, qint64 id, Result *why = nullptr);

// Changes one column of one product to a typed value; a number its column
// cannot take (NumberBox, named by the column's caption; an empty one among
// it) leaves it unchanged.
Result change(Db::Connection db, qint64 id, const QString &column, const QString &text);

// Adds `change` to the stock of every product of exactly this name (letter
// case and blanks included), inside the caller's transaction (a sale takes,
// a purchase order adds). Refused, naming that product's stock and its
// range, when a stock would leave the range; nothing is changed then.
StoredSums::Moved moveStock(Db::Connection db, const QString &name, double change);
// The same move, to be sent with others.
StoredSums::Move stockMove(Db::Connection db, const QString &name, double change);

} // namespace ProductCatalogue
