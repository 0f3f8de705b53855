/*
 * Helpers that build each sales test's shop and member through the shared Db layer, plus two
 * readers that tests use to check what a save wrote. The setup helpers check their statements with
 * QVERIFY, so a failed write is reported from inside the helper and returns only from that helper,
 * not from the calling test. shop() lays down the member type, product, points rules and day
 * counter; addMember() adds the member whose id threeCoffees() carries; value() and row() read the
 * results back.
 */
#pragma once

#include "sales/salerecord.h"

#include "shared/data/sessions/database.h"

#include <QSqlRecord>
#include <QString>
#include <QTest>

// A shop with one member type at 85 %, the product 咖啡 (price 12,
// preferential 10, 5 points, 50 in stock) and one member per test, and the
// sale of three coffees to that member as the entry dialog would hand it.
namespace SaleFixture {

// The defaults give 100 balance, 10 uses and 100 points, and the type 金卡 matches the member type
// shop() adds at 85.
inline qint64 addMember(Db::Connection db, const QString &cardKind, double balance = 100, double uses = 10,
                        double points = 100, const QString &type = QStringLiteral("金卡"))
{
    // The bound values fill the placeholders in order: type into HY_LB, cardKind into HY_KLX, then
    // balance, uses and points into HY_YE, HY_CS and HY_JF; HY_ZJE starts at 0.
    const Result r = Db::insert(db, {QStringLiteral("insert into company (HY_NO, HY_XM, HY_LB, HY_KLX, HY_KZT, HY_DQRQ,"
                                                    " HY_ZJE, HY_YE, HY_CS, HY_JF, HY_Mobil, HY_DH, HY_DZ)"
                                                    " values ('A001', '张三', ?, ?, '可用', '2027-01-31', 0, ?, ?, ?,"
                                                    " '13800001111', '0571-1/0571-2', '杭州')"),
                                     {type, cardKind, balance, uses, points}});
    // Tests compare this id against what dialogs show and save.
    return r.newId;
}

inline void addProduct(Db::Connection db, const QString &name, double price, double yfprice, double points, double stock)
{
    QVERIFY(Db::run(db, {QStringLiteral("insert into product (product, Product_no, price, Yfprice, Jifen, dw, kcl)"
                                        " values (?, 'P1', ?, ?, ?, '杯', ?)"),
                         {name, price, yfprice, points, stock}}));
}

// The update has no where clause, so it sets the rules on whatever rows setJiFen already holds.
inline void setRules(Db::Connection db, const QString &on, const QString &unit, const QString &occasion)
{
    QVERIFY(Db::run(db, {QStringLiteral("update setJiFen set isJiFen = ?, JFDW = ?, CCK = ?"), {on, unit, occasion}}));
}

inline void shop(Db::Connection db)
{
    // 金卡 is the default type addMember() gives, so every fixture member gets the 85 % rate.
    QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type, zkrate) values ('金卡', 85)"), {}}));
    addProduct(db, QStringLiteral("咖啡"), 12, 10, 5, 50);
    setRules(db, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("消费时积分"));
    QVERIFY(Db::run(db, {QStringLiteral("update JSQ set Today = '2026-05-31', LSH = 4"), {}}));
}

// Three coffees at 85 %, as the totals show them: 36, 30, 25.5 and 15 points.
inline SaleEntry threeCoffees(qint64 member)
{
    // The totals follow from the line below: 3 × 12 = 36 at price, 3 × 10 = 30 preferential, 30 ×
    // 0.85 = 25.5 at the member rate, and 3 × 5 = 15 points.
    SaleEntry e;
    e.memberId = QString::number(member);
    e.memberNumber = QStringLiteral("A001");
    e.memberName = QStringLiteral("张三");
    e.discountRate = QStringLiteral("85");
    e.number = QStringLiteral("XF260531-0005");
    e.proposedNumber = e.number; // as the dialog proposed it from the counter at 4
    e.date = QDate(2026, 5, 31);
    e.marketTotal = QStringLiteral("36");
    e.preferentialTotal = QStringLiteral("30");
    e.discountedTotal = QStringLiteral("25.5");
    e.usesConsumed = QStringLiteral("0");
    e.remark = QStringLiteral("少糖");
    e.pointsUsed = QStringLiteral("15");
    e.customText = QStringLiteral("外带");
    e.isPublic = true;
    // The texts pair with the product's price 12, preferential 10 and 5 points, with 3 as the
    // quantity; an empty line closes the list, as in the worker's sale.
    e.lines = {{QStringLiteral("咖啡"), QStringLiteral("大杯"), QStringLiteral("12"), QStringLiteral("10"),
                QStringLiteral("3"), QStringLiteral("5")},
               {}};
    return e;
}

inline QVariant value(Db::Connection db, const QString &sql, const QVariantList &values = {})
{
    // With no row the result is the text "<no row>", so a failed comparison shows that text
    // instead of an empty value.
    return Db::scalar(db, {sql, values}).value_or(QVariant(QStringLiteral("<no row>")));
}

inline QSqlRecord row(Db::Connection db, const QString &sql, const QVariantList &values = {})
{
    // On a failed query or no row the record is empty, and its value(i) then converts to 0 or an
    // empty string.
    Db::Query q(db);
    if (!q.exec({sql, values}) || !q.next())
        return {};
    return q.record();
}

} // namespace SaleFixture
