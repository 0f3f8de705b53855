#pragma once

#include "shared/data/sessions/database.h"

#include <QString>
#include <QTest>

// A small database that every list tells apart: five members of three
// operators (one with a quote in the name), and under each of the four
// record lists the same six records:
//   r1 anna's record of bob's own member        r4 public record of a deleted member
//   r2 bob's public record of anna's member     r5 O'Brien's record of his member
//   r3 bob's private record of anna's member    r6 anna's record of her own member
// Records are labelled "r1".."r6"; members are named after owner and flag.
namespace Fixture {

inline qint64 addMember(Db::Connection db, const QString &name, const QString &owner, const QString &isPublic,
                        const QString &type = QString())
{
    Db::run(db, {QStringLiteral("insert into company (HY_XM, HY_CZZ, HY_GK, HY_LB) values (?, ?, ?, ?)"),
                 {name, owner, isPublic, type}});
    return Db::scalar(db, {QStringLiteral("select max(HY_ID) from company"), {}})->toLongLong();
}

struct RecordTable
{
    const char *table;
    const char *label;
    const char *owner;
    const char *isPublic;
};

inline QList<RecordTable> recordTables()
{
    return {{"KH_ACT", "Action_Discription", "Action_CZZ", "public"},
            {"chance", "chance_title", "chance_CZZ", "chance_GK"},
            {"sales", "Sal_NO", "sal_CZZ", "sal_gk"},
            {"service", "description", "service_CZZ", "service_gk"}};
}

inline void addRecord(Db::Connection db, const RecordTable &t, qint64 member, const QString &label, const QString &owner,
                      const QString &isPublic)
{
    QVERIFY(Db::run(db, {QStringLiteral("insert into %1 (companyid, %2, %3, %4) values (?, ?, ?, ?)")
                             .arg(QLatin1String(t.table), QLatin1String(t.label), QLatin1String(t.owner),
                                  QLatin1String(t.isPublic)),
                         {member, label, owner, isPublic}}));
}

inline void fill(Db::Connection db)
{
    Db::Transaction transaction(db); // one write to the file, not one per row
    const qint64 annaOwn = addMember(db, QStringLiteral("anna-own"), QStringLiteral("anna"), QStringLiteral("0"), QStringLiteral("金卡"));
    const qint64 annaPublic = addMember(db, QStringLiteral("anna-public"), QStringLiteral("anna"), QStringLiteral("1"), QStringLiteral("银卡"));
    const qint64 bobOwn = addMember(db, QStringLiteral("bob-own"), QStringLiteral("bob"), QStringLiteral("0"), QStringLiteral("金卡"));
    addMember(db, QStringLiteral("bob-public"), QStringLiteral("bob"), QStringLiteral("1"), QStringLiteral("金卡"));
    const qint64 quoteOwn = addMember(db, QStringLiteral("quote-own"), QStringLiteral("O'Brien"), QStringLiteral("0"), QStringLiteral("VIP's"));
    const qint64 gone = quoteOwn + 100;
    for (const RecordTable &t : recordTables()) {
        addRecord(db, t, bobOwn, QStringLiteral("r1"), QStringLiteral("anna"), QStringLiteral("0"));
        addRecord(db, t, annaOwn, QStringLiteral("r2"), QStringLiteral("bob"), QStringLiteral("1"));
        addRecord(db, t, annaPublic, QStringLiteral("r3"), QStringLiteral("bob"), QStringLiteral("0"));
        addRecord(db, t, gone, QStringLiteral("r4"), QStringLiteral("anna"), QStringLiteral("1"));
        addRecord(db, t, quoteOwn, QStringLiteral("r5"), QStringLiteral("O'Brien"), QStringLiteral("0"));
        addRecord(db, t, annaOwn, QStringLiteral("r6"), QStringLiteral("anna"), QStringLiteral("0"));
    }
    QVERIFY(transaction.commit());
}

} // namespace Fixture
