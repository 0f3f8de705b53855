/*
 * Declares the sales tables: consumptions, their lines, recharges, products, the points rules and
 * the serial counter. Each is a TableDef of columns with kinds and defaults, its indexes, and, for
 * setJiFen and JSQ, a function that inserts a starting row. The JSQ row shipped here is the
 * counter that SalesNumber reads as the table's first row.
 */
#include "shared/data/sessions/database.h"
#include "tables.h"

namespace {

bool shipPointsRules(const Db::Connection &db)
{
    // The rule's caption is bound as a parameter rather than written into the SQL; the result
    // reports only whether the insert ran.
    return Db::run(db, {QStringLiteral("insert into setJiFen (isJiFen, JFDW, CCK) values ('1', '10', ?)"),
                        {QStringLiteral("充值时积分")}}).ok();
}

bool shipCounter(const Db::Connection &db)
{
    // LSH starts at 0, so the day's first number is serial 1, since nextFree() starts at serial +
    // 1; NoTitle 'XF' is the prefix that format() puts before yymmdd.
    return Db::run(db, {QStringLiteral("insert into JSQ (Today, LSH, NoTitle) values ('', 0, 'XF')"), {}}).ok();
}

} // namespace

// Consumption records with their lines, recharges, products, the points rules
// and the daily serial counter.
QList<TableDef> Tables::sales()
{
    using K = ColumnKind;
    // On sales, sales_NO serves the plain number lookups, while sales_NO_folded lets claimSql()
    // find numbers by dialect.foldKey as it walks the serials. On product, product_name_key keeps
    // one product per name, because the lines in SalesMX refer to their product by that name.
    return {
        {QStringLiteral("sales"),
         {col("Sal_ID", K::AutoKey), col("companyid", K::Integer), col("Sal_NO", K::Text), col("Sal_date", K::Date),
          col("Sal_ZJE", K::Money, 0), col("Sal_SKJE", K::Money, 0), col("Sal_ZHJE", K::Money, 0),
          col("indexflag", K::Text), col("Sal_BZ", K::Text), col("field1", K::Real, 0), col("field2", K::Text),
          col("Sal_CS", K::Real, 0), col("sal_gk", K::Text, QStringLiteral("0")), col("sal_CZZ", K::Text)},
         {index("sales_companyid", {"companyid"}), index("sales_CZZ", {"sal_CZZ"}), index("sales_gk", {"sal_gk"}),
          index("sales_scope", {"sal_CZZ", "sal_gk", "companyid"}),
          index("sales_date", {"Sal_date"}), index("sales_indexflag", {"indexflag"}),
          // The quick search on a day for one operator.
          index("sales_CZZ_date", {"sal_CZZ", "Sal_date"}),
          // Whether a consumption number is taken, at every save.
          index("sales_NO", {"Sal_NO"}),
          // The same by the fold rule for the numbers the counter walks
          // through, each found by the database as the save writes.
          foldedIndex("sales_NO_folded", {"Sal_NO"})}},
        {QStringLiteral("SalesMX"),
         {col("id", K::AutoKey), col("productname", K::Text), col("companyid", K::Integer), col("price", K::Money, 0),
          col("Yfprice", K::Money, 0), col("zk", K::Real, 100), col("num", K::Real, 0), col("unitprice", K::Money, 0),
          col("jifen", K::Real, 0), col("salesdate", K::Date), col("indexflag", K::Text)},
         {index("SalesMX_indexflag", {"indexflag"}), index("SalesMX_companyid", {"companyid"}),
          index("SalesMX_date", {"salesdate"}), index("SalesMX_product_date", {"productname", "salesdate"})}},
        {QStringLiteral("charge"),
         {col("ID", K::AutoKey), col("chr_time", K::Date), col("companyid", K::Integer), col("chr_JE", K::Money, 0),
          col("chr_SJE", K::Money, 0), col("HY_KLX", K::Text), col("Chr_times", K::Integer, 0),
          col("Chr_Stimes", K::Integer, 0), col("Chr_JF", K::Real, 0), col("DQtime", K::Date), col("Chr_CZZ", K::Text),
          col("description", K::Text), col("GK", K::Text, QStringLiteral("0"))},
         {index("charge_companyid", {"companyid"}), index("charge_time", {"chr_time"})}},
        {QStringLiteral("product"),
         {col("id", K::AutoKey), col("product", K::Text), col("Product_no", K::Text), col("description", K::Text),
          col("price", K::Money, 0), col("Yfprice", K::Money, 0), col("Jifen", K::Real, 0), col("dw", K::Text),
          col("kcl", K::Real, 0), col("Inprice", K::Money, 0), col("kps", K::Real, 0)},
         // One product per name: lines name their product by it.
         {index("product_name", {"product"}), index("product_no", {"Product_no"}),
          uniqueNameIndex("product_name_key", "product")}},
        {QStringLiteral("setJiFen"),
         {col("id", K::AutoKey), col("isJiFen", K::Text), col("JFDW", K::Text), col("CCK", K::Text)},
         {},
         shipPointsRules},
        {QStringLiteral("JSQ"),
         {col("id", K::AutoKey), col("Today", K::Date), col("LSH", K::Integer, 0), col("NoTitle", K::Text)},
         {},
         shipCounter},
    };
}
