// Editing a stored consumption against a database: what the editor loads,
// what its save writes back and what it leaves alone (balances, points,
// uses, stock, counter, owner, key), a record deleted meanwhile, and lines
// whose product has left the catalogue.

#include "salefixture.h"

#include "sales/saleedit.h"
#include "sales/salerecord.h"

#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/saves/result.h"

#include "support/testenvironment.h"

#include <QTest>

using namespace SaleFixture;

namespace {

// Each test pins the clock here and passes the same moment to every save, so the receipt time and
// any new key come from it and not from the wall clock. The stored sale's own date stays
// 2026-05-31.
const QDateTime moment(QDate(2026, 6, 2), QTime(15, 4, 5));

// Builds a line the way the dialog would hold it, all as typed text, in SaleLine's field order:
// product, an empty description, market price, preferential price, quantity and points.
SaleLine line(const QString &product, const QString &price, const QString &yfprice, const QString &num,
              const QString &points)
{
    return {product, QString(), price, yfprice, num, points};
}

// Everything an edit must leave as it was.
struct Untouched
{
    // member holds the company row's HY_ZJE, HY_YE, HY_CS and HY_JF in that order; stock holds
    // every product's kcl.
    QVariantList member, stock;
    // counter is the JSQ serial LSH; owner and key are the sale's sal_CZZ and indexflag.
    QVariant counter, owner, key;

    // Takes one snapshot of member, stock, counter, owner and key. For a member id with no row the
    // record has no fields, so member stays an empty list.
    static Untouched of(Db::Connection db, qint64 member, qint64 sale)
    {
        Untouched u;
        const QSqlRecord m = row(db, QStringLiteral("select HY_ZJE, HY_YE, HY_CS, HY_JF from company where HY_ID = ?"), {member});
        for (int i = 0; i < m.count(); ++i)
            u.member << m.value(i);
        Db::Query q(db);
        // Ordered by id so that two snapshots compare product by product.
        q.exec({QStringLiteral("select kcl from product order by id"), {}});
        while (q.next())
            u.stock << q.value(0);
        u.counter = value(db, QStringLiteral("select LSH from JSQ"));
        u.owner = value(db, QStringLiteral("select sal_CZZ from sales where Sal_ID = ?"), {sale});
        u.key = value(db, QStringLiteral("select indexflag from sales where Sal_ID = ?"), {sale});
        return u;
    }
    // The defaulted equality compares all five fields at once, so one QVERIFY covers everything an
    // edit must leave alone.
    bool operator==(const Untouched &) const = default;
};

// Lists the lines stored under one key in id order as "name num x price = unitprice m company
// date". One string per line lets a test compare the whole set in one QCOMPARE.
QStringList storedLines(Db::Connection db, const QString &key)
{
    Db::Query q(db);
    q.exec({QStringLiteral("select productname, num, price, unitprice, companyid, salesdate from SalesMX"
                           " where indexflag = ? order by id"),
            {key}});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2x%3=%4 m%5 %6")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toString());
    return out;
}

} // namespace

// Each test gets a fresh environment, database and stored sale from init, so tests never see each
// other's edits.
class TestSaleEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Holds the clock at moment for the whole test. It is released in cleanup after the
    // environment.
    std::unique_ptr<Clock::Pinned> pinned;
    Db::Connection db;
    qint64 member = 0;
    // Sal_ID of the one sale init saves. Some tests use sale + 1 as an id that does not exist.
    qint64 sale = 0;
    // The sale's indexflag, which ties its SalesMX lines to the header.
    QString key;

private slots:
    // Saves one sale from the fixture's three coffees with the second line replaced by two teas at
    // 8 market and 6 preferential, then a blank line. The owner's name carries an apostrophe, and
    // the snapshots check that it stays as saved.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        pinned = std::make_unique<Clock::Pinned>(moment);
        db = env->useLocalDatabase();
        shop(db);
        addProduct(db, QStringLiteral("茶"), 8, 6, 1, 20);
        member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        SaleEntry e = threeCoffees(member);
        e.lines = {e.lines.at(0), line(QStringLiteral("茶"), QStringLiteral("8"), QStringLiteral("6"), QStringLiteral("2"),
                                       QStringLiteral("1")),
                   {}};
        const SaleSaved saved = SaleRecord::save(db, e, QStringLiteral("O'Neil"), moment);
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
        sale = saved.saleId;
        // Read from the only sales row, since init saves exactly one sale.
        key = value(db, QStringLiteral("select indexflag from sales")).toString();
    }
    // The connection is dropped before the environment that holds its database is destroyed.
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
        pinned.reset();
    }

    // After the unique index on names is dropped, a second 咖啡 row can exist in the catalogue. The
    // loaded sale must still show two lines, not one per matching catalogue row.
    void loadsHeaderAndLines()
    {
        // Two catalogue rows of one name, kept from before names were
        // unique: the line is still shown once.
        QVERIFY(Db::run(db, {QStringLiteral("drop index product_name_key"), {}}));
        addProduct(db, QStringLiteral("咖啡"), 99, 99, 9, 0);
        const auto loaded = SaleEdit::load(db, sale);
        QVERIFY(loaded);
        QCOMPARE(loaded->memberId, QString::number(member));
        QCOMPARE(loaded->date, QDate(2026, 5, 31));
        QCOMPARE(loaded->number, QStringLiteral("XF260531-0005"));
        // The header totals come back as stored. 36 is 3 × 12 from the coffee line alone, though
        // init added a tea line, so load does not recompute them from the lines.
        QCOMPARE(loaded->marketTotal, QStringLiteral("36"));
        QCOMPARE(loaded->preferentialTotal, QStringLiteral("30"));
        QCOMPARE(loaded->discountedTotal, QStringLiteral("25.5"));
        QCOMPARE(loaded->usesConsumed, QStringLiteral("0"));
        QCOMPARE(loaded->remark, QStringLiteral("少糖"));
        QCOMPARE(loaded->pointsUsed, QStringLiteral("15"));
        QCOMPARE(loaded->customText, QStringLiteral("外带"));
        QVERIFY(loaded->isPublic);
        QCOMPARE(loaded->lines.size(), 2);
        const SaleLine coffee = loaded->lines.at(0);
        QCOMPARE(coffee.product, QStringLiteral("咖啡"));
        QCOMPARE(coffee.price, QStringLiteral("12"));
        QCOMPARE(coffee.yfprice, QStringLiteral("10"));
        QCOMPARE(coffee.num, QStringLiteral("3"));
        QCOMPARE(coffee.points, QStringLiteral("5"));
        QCOMPARE(loaded->lines.at(1).product, QStringLiteral("茶"));
        QCOMPARE(loaded->lines.at(1).num, QStringLiteral("2"));

        QString error;
        // sale + 1 names no record. Load gives nothing and reports recordGone through the error
        // out-parameter.
        QVERIFY(!SaleEdit::load(db, sale + 1, &error));
        QCOMPARE(error, Reason::recordGone());
    }

    // Lines that cannot be read give no record at all: an edit saved from the
    // header alone would delete them.
    void linesThatCannotBeReadGiveNothing()
    {
        // With SalesMX renamed, reading the lines fails. The expected error is readFailed followed
        // by a full-width colon and the database's text.
        QVERIFY(Db::run(db, {QStringLiteral("alter table SalesMX rename to SalesMX_gone"), {}}));
        QString error;
        QVERIFY(!SaleEdit::load(db, sale, &error));
        QVERIFY2(error.startsWith(Reason::readFailed() + QStringLiteral("：")), qPrintable(error));
    }

    void roundTripReplacesLinesAndBooksNothing()
    {
        // A second member, of another type, to move the sale to. Only its values are checked
        // afterwards.
        const qint64 other = addMember(db, QStringLiteral("计次卡"), 50, 5, 5);
        const Untouched before = Untouched::of(db, member, sale);
        const Untouched otherBefore = Untouched::of(db, other, sale);
        // Ids of every line before the edit. None may reappear afterwards, so the save inserts new
        // lines and does not update the old ones in place.
        const QVariantList oldIds = [this] {
            QVariantList ids;
            Db::Query q(db);
            q.exec({QStringLiteral("select id from SalesMX"), {}});
            while (q.next())
                ids << q.value(0);
            return ids;
        }();

        SaleEntry e = *SaleEdit::load(db, sale);
        e.memberId = QString::number(other);
        e.memberNumber = QStringLiteral("B002");
        e.memberName = QStringLiteral("李四");
        e.discountRate = QStringLiteral("90");
        e.date = QDate(2026, 6, 1);
        e.number = QStringLiteral("XF260601-0001");
        e.lines[1].num = QStringLiteral("5");
        // Adds a fractional quantity of 1.5. The blank line after it ends the lines, so three
        // lines are stored.
        e.lines.append(line(QStringLiteral("咖啡"), QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("1.5"),
                            QStringLiteral("5")));
        e.lines.append(SaleLine{});
        e.marketTotal = QStringLiteral("94");
        e.preferentialTotal = QStringLiteral("75");
        e.discountedTotal = QStringLiteral("67.5");
        e.remark = QStringLiteral("改为外带");
        e.isPublic = false;

        // With a rate of 90, each stored unitprice is quantity × yfprice × 0.9: 3 × 10 × 0.9 = 27,
        // 5 × 6 × 0.9 = 27 and 1.5 × 10 × 0.9 = 13.5. The price column keeps the market price.
        const SaleEdit::Edited edited = SaleEdit::save(db, sale, e, moment);
        QCOMPARE(edited.outcome, SaleEdit::Edited::Outcome::Saved);

        const QSqlRecord head = row(db, QStringLiteral("select * from sales where Sal_ID = ?"), {sale});
        QCOMPARE(head.value("companyid").toLongLong(), other);
        QCOMPARE(head.value("Sal_NO").toString(), QStringLiteral("XF260601-0001"));
        QCOMPARE(head.value("Sal_date").toString(), QStringLiteral("2026-06-01"));
        QCOMPARE(head.value("Sal_ZJE").toDouble(), 94.0);
        QCOMPARE(head.value("Sal_ZHJE").toDouble(), 67.5);
        QCOMPARE(head.value("Sal_BZ").toString(), QStringLiteral("改为外带"));
        QCOMPARE(head.value("sal_gk").toString(), QStringLiteral("0"));
        QCOMPARE(value(db, QStringLiteral("select count(*) from sales")).toInt(), 1);

        // The lines replaced under the record's own key, for the new member,
        // at the new date and the member type's discount as shown.
        QCOMPARE(storedLines(db, key),
                 (QStringList{"咖啡 3x12=27 m%1 2026-06-01", "茶 5x8=27 m%1 2026-06-01", "咖啡 1.5x12=13.5 m%1 2026-06-01"}
                      .replaceInStrings(QStringLiteral("%1"), QString::number(other))));
        Db::Query ids(db);
        ids.exec({QStringLiteral("select id from SalesMX"), {}});
        while (ids.next())
            QVERIFY(!oldIds.contains(ids.value(0)));

        // Nothing booked: neither member's values, the stock nor the counter,
        // and the owner and key stay.
        QVERIFY(Untouched::of(db, member, sale) == before);
        // Only the new member's values are compared: moving the sale to it charges nothing.
        QCOMPARE(Untouched::of(db, other, sale).member, otherBefore.member);

        // The receipt of the edit.
        QCOMPARE(edited.receipt.lines.size(), 3);
        QCOMPARE(edited.receipt.memberName, QStringLiteral("李四"));
        QCOMPARE(edited.receipt.total, QStringLiteral("94"));
        QCOMPARE(edited.receipt.time, moment);
    }

    // A stored line without a quantity (an older record's) shows an empty
    // quantity; left as loaded, it is kept as it was, and the lines after it
    // too: an edit never loses a line it did not touch.
    void aStoredLineWithoutAQuantityIsKept()
    {
        // Nulls the quantity of the first, the coffee, line.
        QVERIFY(Db::run(db, {QStringLiteral("update SalesMX set num = null where id = (select min(id) from SalesMX)"), {}}));
        SaleEntry e = *SaleEdit::load(db, sale);
        QCOMPARE(e.lines.size(), 2);
        QCOMPARE(e.lines.at(0).num, QString());
        // Marks every line as left exactly as loaded, which is what lets the save keep the null
        // quantity as stored instead of refusing an empty one.
        e.loadedLines = e.lines;
        e.lines.append(SaleLine{});
        e.discountRate = QStringLiteral("85");
        QCOMPARE(SaleEdit::save(db, sale, e, moment).outcome, SaleEdit::Edited::Outcome::Saved);
        Db::Query q(db);
        QVERIFY(q.exec({QStringLiteral("select num from SalesMX where indexflag = ? order by id"), {key}}));
        QVariantList quantities;
        while (q.next())
            quantities << q.value(0);
        // Both lines survive, the first with its quantity still null and the second with its own.
        QCOMPARE(quantities.size(), 2);
        QVERIFY(quantities.at(0).isNull());
        QVERIFY(!quantities.at(1).isNull());
    }

    void linesSavedAsTheNewSaveSavesThem_data()
    {
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("stored");
        // "-" stands for the dialog's blank line: no product, no quantity.
        QTest::newRow("2, 0, 1: the 0 line is skipped") << QStringList{"2", "0", "1", "-"} << QStringList{"2", "1"};
        QTest::newRow("the blank line ends the lines") << QStringList{"1", "-", "4"} << QStringList{"1"};
        // Unlike "0", which skips its line, "0.0" is stored as a line with quantity 0. The row
        // after it is kept too.
        QTest::newRow("0.0 is a line of nothing") << QStringList{"1", "0.0", "4", "-"} << QStringList{"1", "0", "4"};
        QTest::newRow("full-width digits") << QStringList{"\uFF13", "-"} << QStringList{"3"};
    }
    // Each listed quantity becomes a tea line at 8 market, 6 preferential and 1 point, and "-"
    // becomes the blank line. The quantities stored under the key must match the expected list
    // exactly.
    void linesSavedAsTheNewSaveSavesThem()
    {
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, stored);
        SaleEntry e = *SaleEdit::load(db, sale);
        e.discountRate = QStringLiteral("85");
        e.lines.clear();
        for (const QString &q : quantities) {
            e.lines.append(q == QLatin1String("-")
                               ? SaleLine{}
                               : line(QStringLiteral("茶"), QStringLiteral("8"), QStringLiteral("6"), q, QStringLiteral("1")));
        }
        QCOMPARE(SaleEdit::save(db, sale, e, moment).outcome, SaleEdit::Edited::Outcome::Saved);
        Db::Query q(db);
        q.exec({QStringLiteral("select num from SalesMX where indexflag = ? order by id"), {key}});
        QStringList saved;
        while (q.next())
            saved << q.value(0).toString();
        QCOMPARE(saved, stored);
    }

    // The editor charges nobody: its amounts need only fit their columns,
    // its uses and points 32 bits. A number beyond them refuses the edit and
    // leaves the record as stored.
    void numbersTheEditCannotKeepAreRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: saved
        const QString money = QStringLiteral("（-99999999999.9999 至 99999999999.9999）");
        QTest::newRow("discounted 3000000000 fits its column") << "Text1" << "3000000000" << "";
        QTest::newRow("discounted beyond its column") << "Text1" << "1000000000000" << "折后金额超出范围" + money;
        // Uses are whole numbers of 32 bits, as a new consumption books them.
        QTest::newRow("uses beyond 32 bits") << "Text2" << "1000000000000000" << "消费次数超出范围（-2147483648 至 2147483647）";
        QTest::newRow("a quantity of 10^20") << "num" << "100000000000000000000" << "第1行数量超出范围（-21474836 至 21474836）";
        // A quantity that is no number refuses the edit; the stored line stays.
        QTest::newRow("a quantity of letters") << "num" << "abc" << "第1行数量不是数值";
        QTest::newRow("an emptied quantity") << "num" << "" << "第1行数量不能为空";
        QTest::newRow("a grouped quantity") << "num" << "1,000" << "第1行数量不是数值";
        QTest::newRow("a discounted amount of five decimals") << "Text1" << "25.50005" << "折后金额最多 4 位小数";
        // A number of only a space counts as empty.
        QTest::newRow("an emptied number") << "Sal_NO" << " " << "消费单号不能为空";
    }
    void numbersTheEditCannotKeepAreRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        SaleEntry e = *SaleEdit::load(db, sale);
        e.discountRate = QStringLiteral("85");
        // Every row also changes the number, so a saved edit shows "changed" in Sal_NO and a
        // refused one leaves XF260531-0005.
        e.number = QStringLiteral("changed");
        // Maps each row's box name onto the entry field it stands for; the row's typed text goes
        // into that field.
        const QHash<QString, QString *> boxes = {
            {"Text1", &e.discountedTotal}, {"Text2", &e.usesConsumed}, {"num", &e.lines[0].num}, {"Sal_NO", &e.number}};
        *boxes.value(box) = typed;
        const SaleEdit::Edited edited = SaleEdit::save(db, sale, e, moment);
        QCOMPARE(edited.refusal, refusal);
        QCOMPARE(edited.outcome, refusal.isEmpty() ? SaleEdit::Edited::Outcome::Saved : SaleEdit::Edited::Outcome::Refused);
        QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales")).toString(),
                 refusal.isEmpty() ? QStringLiteral("changed") : QStringLiteral("XF260531-0005"));
        // Only the 3000000000 row is saved. Every refused row must leave both stored lines.
        if (refusal.isEmpty())
            QCOMPARE(value(db, QStringLiteral("select Sal_ZHJE from sales")).toDouble(), 3000000000.0);
        else
            QCOMPARE(storedLines(db, key).size(), 2);
    }

    void aLineWhoseProductWasDeletedSurvives()
    {
        // Removing tea from the catalogue leaves its stored line without a product row.
        QVERIFY(Db::run(db, {QStringLiteral("delete from product where product = '茶'"), {}}));
        SaleEntry e = *SaleEdit::load(db, sale);
        QCOMPARE(e.lines.size(), 2);
        QCOMPARE(e.lines.at(1).product, QStringLiteral("茶"));
        QVERIFY(e.lines.at(1).description.isEmpty());
        // The line loads from what was stored: no description, but the stored preferential price
        // 6. On save it is written as 2 × 6 × 0.85 = 10.2.
        QCOMPARE(e.lines.at(1).yfprice, QStringLiteral("6"));
        e.discountRate = QStringLiteral("85");
        QCOMPARE(SaleEdit::save(db, sale, e, moment).outcome, SaleEdit::Edited::Outcome::Saved);
        QCOMPARE(storedLines(db, key).size(), 2);
        QVERIFY(storedLines(db, key).at(1).startsWith(QStringLiteral("茶 2x8=10.2")));
    }

    void aRecordDeletedMeanwhileIsNotWritten()
    {
        SaleEntry e = *SaleEdit::load(db, sale);
        e.discountRate = QStringLiteral("85");
        // Another workstation deletes the consumption with its lines; a line
        // without a key lies about.
        QVERIFY(Db::run(db, {QStringLiteral("delete from sales"), {}}));
        QVERIFY(Db::run(db, {QStringLiteral("delete from SalesMX"), {}}));
        // A line with an empty key, unrelated to the sale. The failed edit must neither delete it
        // nor attach its own lines to the gone record.
        QVERIFY(Db::run(db, {QStringLiteral("insert into SalesMX (productname, indexflag) values ('孤儿', '')"), {}}));
        const SaleEdit::Edited edited = SaleEdit::save(db, sale, e, moment);
        // With no header row left, the save reports Gone and writes nothing, as the counts after
        // it show.
        QCOMPARE(edited.outcome, SaleEdit::Edited::Outcome::Gone);
        QCOMPARE(edited.result.error, QStringLiteral("记录已不存在，可能已被删除"));
        QCOMPARE(value(db, QStringLiteral("select count(*) from sales")).toInt(), 0);
        QCOMPARE(value(db, QStringLiteral("select group_concat(productname) from SalesMX")).toString(), QStringLiteral("孤儿"));
    }

    void aRecordWithoutKeyGetsOne()
    {
        // Both the header and its lines lose their key, so the header's empty key matches no line.
        QVERIFY(Db::run(db, {QStringLiteral("update sales set indexflag = ''"), {}}));
        QVERIFY(Db::run(db, {QStringLiteral("update SalesMX set indexflag = ''"), {}}));
        SaleEntry e = *SaleEdit::load(db, sale);
        QVERIFY(e.lines.isEmpty()); // the lines of no key belong to no record
        e.discountRate = QStringLiteral("85");
        e.lines = {line(QStringLiteral("茶"), QStringLiteral("8"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("1"))};
        QCOMPARE(SaleEdit::save(db, sale, e, moment).outcome, SaleEdit::Edited::Outcome::Saved);
        const QString newKey = value(db, QStringLiteral("select indexflag from sales")).toString();
        // The new key starts from the pinned moment's year, month and day without padding,
        // "202662".
        QVERIFY2(newKey.startsWith(QLatin1String("202662")), qPrintable(newKey));
        QCOMPARE(storedLines(db, newKey).size(), 1);
        // The two lines blanked earlier stay under the empty key and are not taken into the
        // re-keyed record.
        QCOMPARE(value(db, QStringLiteral("select count(*) from SalesMX where indexflag = ''")).toInt(), 2);
    }

    void refusedWithoutAMember_data()
    {
        QTest::addColumn<QString>("memberId");
        // A member id of only a space counts as blank.
        QTest::newRow("blank") << " ";
        QTest::newRow("no such member") << "999";
    }
    void refusedWithoutAMember()
    {
        QFETCH(QString, memberId);
        SaleEntry e = *SaleEdit::load(db, sale);
        e.memberId = memberId;
        // The lines are cleared, yet the NoMember refusal must leave both stored lines and the old
        // member on the header.
        e.lines.clear();
        QCOMPARE(SaleEdit::save(db, sale, e, moment).outcome, SaleEdit::Edited::Outcome::NoMember);
        QCOMPARE(storedLines(db, key).size(), 2);
        QCOMPARE(value(db, QStringLiteral("select companyid from sales")).toLongLong(), member);
    }

    void aFailedLineWritesNothing()
    {
        // The trigger aborts every insert into SalesMX, so the save fails at its first line.
        QVERIFY(Db::run(db, {QStringLiteral("create trigger refuse before insert on SalesMX"
                                            " begin select raise(abort, 'disk is full'); end"),
                             {}}));
        SaleEntry e = *SaleEdit::load(db, sale);
        e.discountRate = QStringLiteral("85");
        e.number = QStringLiteral("changed");
        const SaleEdit::Edited edited = SaleEdit::save(db, sale, e, moment);
        QCOMPARE(edited.outcome, SaleEdit::Edited::Outcome::Failed);
        // The expected error begins with the refusal text and carries the trigger's message after
        // it.
        QVERIFY2(edited.result.error.startsWith(QStringLiteral("数据库拒绝写入")), qPrintable(edited.result.error));
        // The header change is undone along with the failed line: the number stays as stored and
        // both old lines remain.
        QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales")).toString(), QStringLiteral("XF260531-0005"));
        QCOMPARE(storedLines(db, key).size(), 2);
    }
};

QTEST_MAIN(TestSaleEdit)
#include "tst_saleedit.moc"
