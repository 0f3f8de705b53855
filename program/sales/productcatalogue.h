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
    enum class Outcome { Added, NameEmpty, UnitEmpty, OutOfRange, Exists, Failed };
    Outcome outcome = Outcome::Failed;
    Result result;

    // The message the list shows: the refusal (for OutOfRange the box and
    // its range), the success, or nothing for a failed write (which shows
    // "保存失败：" with the reason).
    QString message() const;
};

// Adds the product: the name and number without blanks at both ends, the
// other values as typed (a number that does not convert leaves its column at
// its default). Refused for an empty name, an empty unit, a number beyond
// what its column holds, or a name that a product has already (letter case
// aside, as the database compares).
Added add(Db::Connection db, const NewProduct &product);

enum class Removed { Deleted, Gone, Failed };
// Deletes the product with key `id`; Gone when no such row is left.
Removed remove(Db::Connection db, qint64 id, Result *why = nullptr);

// Changes one column of one product to a typed value; a text that does not
// convert for the column, or a number beyond what it holds (the reason names
// the column's caption and range), leaves it unchanged.
Result change(Db::Connection db, qint64 id, const QString &column, const QString &text);

// Adds `change` to the stock of every product of exactly this name (letter
// case and blanks included), inside the caller's transaction (a sale takes,
// a purchase order adds). Refused, naming that product's stock and its
// range, when a stock would leave the range; nothing is changed then.
StoredSums::Moved moveStock(Db::Connection db, const QString &name, double change);

} // namespace ProductCatalogue
