/*
 * Seeds the stock tests' database with plain SQL and reads it back for their checks. The seeding
 * helpers insert products, suppliers and purchase or sale lines directly, without going through
 * any window or order code, and return the new row id where a test needs it later. The reading
 * helpers return one value, whole records, every product's kcl in id order or one supplier's three
 * totals. Every helper works on the connection the test passes in.
 */
#pragma once

#include "shared/data/sessions/database.h"

#include "support/tablerows.h"

#include <QSqlRecord>
#include <QString>
#include <QTest>
#include <QVariant>

// Products, suppliers and order lines put straight into the database, and
// what the tests read back.
namespace StockFixture {

// One price fills both price and Yfprice; every product gets Product_no 'P' and the unit '个'.
// Stock and purchase price are bound as given. Returns the id of the inserted row.
inline qint64 addProduct(Db::Connection db, const QString &name, const QVariant &stock, const QVariant &purchasePrice = 0,
                         double price = 10, const QString &description = QString())
{
    const Result r = Db::insert(db, {QStringLiteral("insert into product (product, Product_no, description, price, Yfprice,"
                                                    " dw, kcl, Inprice) values (?, 'P', ?, ?, ?, '个', ?, ?)"),
                                     {name, description, price, price, stock, purchasePrice}});
    return r.newId;
}

// A supplier with its unpaid amount, purchases and quantity; a null QVariant
// leaves a total without a value.
inline qint64 addSupplier(Db::Connection db, const QString &name, const QString &paymentMode = QStringLiteral("月结"),
                          const QVariant &unpaid = 100, const QVariant &purchases = 1000, const QVariant &quantity = 50)
{
    const Result r = Db::insert(db, {QStringLiteral("insert into GYS (GYS_BH, GYS_MC, GYS_FKFS, GYS_WFJE, GYS_ZJE, GYS_ZSL)"
                                                    " values ('G1', ?, ?, ?, ?, ?)"),
                                     {name, paymentMode, unpaid, purchases, quantity}});
    return r.newId;
}

inline void addPurchaseLine(Db::Connection db, const QString &product, const QVariant &price, const QVariant &quantity,
                            const QString &date, const QString &supplier = QStringLiteral("甲"))
{
    // The amount is price times quantity, e.g. 2.5 × 3 = 7.5; when either is null the amount is
    // bound as null too.
    const QVariant amount = price.isNull() || quantity.isNull() ? QVariant() : QVariant(price.toDouble() * quantity.toDouble());
    // The supplier's name goes into GYS_ID. If the insert fails, QVERIFY records the failure and
    // returns from this helper.
    QVERIFY(Db::run(db, {QStringLiteral("insert into JhMX (productname, GYS_ID, price, num, unitprice, JH_DATE, indexflag)"
                                        " values (?, ?, ?, ?, ?, ?, 'k')"),
                         {product, supplier, price, quantity, amount, date}}));
}

inline void addSaleLine(Db::Connection db, const QString &product, double amount, double quantity, const QString &date)
{
    // The unit price is derived as amount / quantity, e.g. 7.5 over 3 gives 2.5, so the quantity
    // must not be 0.
    QVERIFY(Db::run(db, {QStringLiteral("insert into SalesMX (productname, price, num, unitprice, salesdate, indexflag)"
                                        " values (?, ?, ?, ?, ?, 'k')"),
                         {product, amount / quantity, quantity, amount, date}}));
}

inline QVariant value(Db::Connection db, const QString &sql, const QVariantList &values = {})
{
    // A query that yields no row gives the text "<no row>" instead, so a comparison against a
    // missing row shows that text.
    return Db::scalar(db, {sql, values}).value_or(QVariant(QStringLiteral("<no row>")));
}

inline int count(Db::Connection db, const QString &table)
{
    // The table name is appended to the SQL as it stands, not bound.
    return value(db, QStringLiteral("select count(*) from ") + table).toInt();
}

inline QList<QSqlRecord> rows(Db::Connection db, const QString &sql, const QVariantList &values = {})
{
    QList<QSqlRecord> out;
    Db::Query q(db);
    // A statement that fails to run gives an empty list, the same as a query that matches nothing.
    if (!q.exec({sql, values}))
        return out;
    while (q.next())
        out << q.record();
    return out;
}

// The stock of each product, in table order.
inline QList<double> stocks(Db::Connection db)
{
    QList<double> out;
    for (const QSqlRecord &r : rows(db, QStringLiteral("select kcl from product order by id")))
        out << r.value(0).toDouble();
    return out;
}

// The supplier's unpaid amount, purchases and quantity; null stays null.
inline QVariantList supplierTotals(Db::Connection db, qint64 id)
{
    const auto r = rows(db, QStringLiteral("select GYS_WFJE, GYS_ZJE, GYS_ZSL from GYS where GYS_ID = ?"), {id});
    // An id that matches no supplier gives an empty list, not three nulls.
    if (r.isEmpty())
        return {};
    return {r.first().value(0), r.first().value(1), r.first().value(2)};
}

// Makes every later update of the supplier table fail.
inline void breakSupplierUpdates(Db::Connection db)
{
    TableRows::refuse(db, QStringLiteral("GYS"), QStringLiteral("update"), QStringLiteral("refused"));
}

} // namespace StockFixture
