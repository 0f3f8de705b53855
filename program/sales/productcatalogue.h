#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/boundsql.h"
#include "shared/data/names/heldnames.h"
#include "shared/data/saves/result.h"
#include "shared/data/saves/storedsums.h"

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

// The products as a list of names by their key, which windows pick from.
const HeldNames::List &list();

enum class SearchBy { All, Name, Number };

// The list: every product, or those whose name or number contains `text`
// by the rule for names (TextMatch::contains: '%' and '_' are characters
// like any other); highest product number first.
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
// the column's default). Refused for a name that reads as nothing
// (TextFold::readsAsNothing), an empty unit, a name or
// number holding a line break or tab (TextFold::breaksLine), a number box its
// column cannot take (NumberBox: no number, too many decimals, beyond the
// range), or a name that a product has already, compared by
// TextFold::nameKey.
Added add(Db::Connection db, const NewProduct &product);

enum class Removed { Deleted, Gone, Failed };
// Deletes the product with key `id`; Gone when no such row is left.
Removed remove(Db::Connection db, qint64 id, Result *why = nullptr);

// Changes one column of one product to a typed value; a number its column
// cannot take (NumberBox, named by the column's caption; an empty one among
// it) leaves it unchanged. A rename follows the add's rules: the blanks
// around removed, refused when it reads as nothing ("产品名不能为空"),
// holding a line break or tab, or held by another product
// ("该产品已存在，不能重复添加!"); in one transaction it carries into every
// line and record that held the old name (sales and purchase lines,
// feedback). A number is kept without the blanks around it, and refused
// with a line break or tab.
Result change(Db::Connection db, qint64 id, const QString &column, const QString &text);

// Adds `change` to the stock of the product picked (by its key), or for a
// name typed the product it names (NamedEntry: the product spelled so, else
// the one the rule for names reads it as), inside the caller's transaction
// (a sale takes, a purchase order adds); a name no product has moves nothing
// (a picked one gone: the save refuses, PickedNames). Refused, with nothing
// changed, when a stock would leave its range (naming that product's stock
// and the range) and when the name reads as several products, none spelled
// so (twinsRefusal): a line could not say which of them it means. A move to
// be sent with a save's other statements; stockMoved() then says what it
// did.
StoredSums::Move stockMove(Db::Connection db, const HeldNames::Picked &product, double change);
// `moved`, refused (twinsRefusal, naming line `line`, 0 the first) when it
// moved the stock of several products.
StoredSums::Moved stockMoved(int line, const QString &name, StoredSums::Moved moved);
// "第1行：有 2 个产品的名称都读作“茶杯”（…），…请先在商品设置中给它们改成不同的名称"
QString twinsRefusal(int line, const QString &name, qint64 count);
// The name a line stores for `product`: that of the product picked as it
// holds it now (HeldNames::currentSql), or for a name typed that of the
// product it names, read by the statement that stores the line; the name
// itself where it names none.
BoundSql heldNameSql(Db::Connection db, const HeldNames::Picked &product);
// Where a refusal for a line's product names it: "第1行的产品".
QString lineProduct(int line);

} // namespace ProductCatalogue
