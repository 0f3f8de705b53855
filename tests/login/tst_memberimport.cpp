/*
 * Tests how MemberImport copies members from an Access file or an in-memory MemorySource into the
 * local database chosen by TestEnvironment. Each test builds a fresh environment, prepares a
 * source and a box mapping, calls MemberImport::run, and then checks the returned Outcome and the
 * rows in company, product and client_type. The first test reads real Access fixtures through
 * AccessFile. The rest use MemorySource tables to cover own-format detection, product and
 * member-type copying, duplicate product names, unreadable tables, rollback, cancellation and
 * empty input. The last test checks ImportValue::forColumn on its own, one value per row.
 */
#include "memorysource.h"

#include "login/accessfile.h"
#include "login/importvalue.h"
#include "login/memberimport.h"

#include "shared/data/sessions/database.h"

#include "support/fixturefiles.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSqlRecord>
#include <QTest>

namespace {

QString copyOf(const TestEnvironment &env, const QString &name)
{
    // The copy goes into the environment's own directory, so the import never opens the fixture
    // itself.
    const QString target = env.path(name);
    QFile::copy(FixtureFiles::source(QStringLiteral("tests/fixtures/access/") + name), target);
    // Gives the owner read and write rights so the copy can be opened whatever permissions the
    // fixture file carries.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

qint64 count(const QString &table)
{
    // Dereferences the scalar result directly, so this helper expects the query to yield a value
    // and is only used on tables that exist.
    return Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from ") + table, {}})->toLongLong();
}

QList<QSqlRecord> rowsOf(const QString &sql)
{
    QList<QSqlRecord> rows;
    Db::Query q(Db::inUse());
    // If the query fails to execute, the list comes back empty, which the size checks in the tests
    // then catch.
    if (q.exec(sql)) {
        while (q.next())
            rows << q.record();
    }
    return rows;
}

// The mapping boxes as the operator fills them: box name and typed text.
QList<QPair<QString, QString>> mapping(const QMap<QString, QString> &typedIntoBoxes)
{
    // Produces one pair per box in the order MemberImport::boxes() gives; a box not named in the
    // map gets an empty QString, standing for a box the operator left blank.
    QList<QPair<QString, QString>> out;
    for (const MemberImport::Box &box : MemberImport::boxes())
        out.append({box.column, typedIntoBoxes.value(box.name)});
    return out;
}

// With the default mark, the fourth company column is HY_KLX, which the tests treat as an
// own-format source; passing another spelling checks that detection. The second member has a null
// type, and the product row carries id, kcl and Inprice values so tests can confirm those are not
// copied.
MemorySource ownFormatSource(const QString &mark = QStringLiteral("HY_KLX"))
{
    MemorySource source;
    source.add(QStringLiteral("company"),
               {{"HY_ID", "HY_NO", "HY_XM", mark, "HY_LB"},
                {{1, "A001", "张三", "储值卡", "金卡"}, {2, "A002", "李四", "计次卡", QVariant()}}});
    source.add(QStringLiteral("product"),
               {{"id", "Product_no", "product", "dw", "price", "Jifen", "description", "YFprice", "kcl", "Inprice"},
                {{7, "P1", "洗发水", "瓶", 35.5, 2, "500ml", 30.0, 99, 20.0}}});
    source.add(QStringLiteral("client_type"),
               {{"id", "client_type", "jfxx", "jfsx", "Zkrate", "py_code"}, {{3, "金卡", 1000, 5000, 85, "JK"}}});
    return source;
}

} // namespace

// Each slot starts its own TestEnvironment with a local database, so counts of zero at the start
// are assumed and no test depends on another.
class TestMemberImport : public QObject
{
    Q_OBJECT
private slots:
    void importsTableOneThroughMapping_data()
    {
        // Runs the mapping test once against each fixture: one file in the Jet 3 format, one in
        // Jet 4.
        QTest::addColumn<QString>("file");
        QTest::newRow("Jet 3") << "V1997-test.mdb";
        QTest::newRow("Jet 4") << "V2003-test.mdb";
    }
    void importsTableOneThroughMapping()
    {
        QFETCH(QString, file);
        TestEnvironment env;
        env.useLocalDatabase();
        // Counted before the import so the end of the test can show that a plain table brings no
        // products or member types.
        const qint64 products = count(QStringLiteral("product"));
        const qint64 types = count(QStringLiteral("client_type"));
        const auto source = AccessFile::open(copyOf(env, file));
        QVERIFY(source);

        const MemberImport::Outcome outcome = MemberImport::run(
            Db::inUse(), *source,
            {QStringLiteral("Table1"),
             mapping({{"Text1", "A"},
                      {"Text3", "  B "},   // blanks around the name are ignored
                      {"Text2", "   "},    // only blanks: not imported
                      {"Text4", "I"},      // yes/no into a text column
                      {"ljjf", "D"},       // whole number into a number
                      {"ljxh", "F"},       // double into money
                      {"kye", "H"},        // currency into money
                      {"SR", "G"},         // date into a date
                      {"Text10", "E"},     // number into text
                      {"text6", "A"},      // text that is no date: left out
                      {"Text9", "nosuch"}}), // a column the source lacks
             QStringLiteral("anna")});

        // Table1 has no HY_KLX mark, so the mapping is honoured and ownFormat stays false.
        QCOMPARE(outcome.status, MemberImport::Status::Imported);
        QCOMPARE(outcome.members, 2);
        QVERIFY(!outcome.ownFormat);
        // Ordered by name, so "a" sorts before "abcdefg" and index 1 holds the row with every
        // field filled.
        const QList<QSqlRecord> members = rowsOf(QStringLiteral("select * from company order by HY_XM"));
        QCOMPARE(members.size(), 2);
        const QSqlRecord &full = members.at(1);
        QCOMPARE(full.value("HY_XM").toString(), QStringLiteral("abcdefg"));
        QCOMPARE(full.value("HY_NO").toString(), QStringLiteral("hijklmnop"));
        QVERIFY(full.value("HY_DZ").isNull());
        QCOMPARE(full.value("HY_XB").toString(), QStringLiteral("1"));
        QCOMPARE(full.value("HY_JF").toDouble(), 222.0);
        QCOMPARE(full.value("HY_ZJE").toDouble(), 444.555);
        QCOMPARE(full.value("HY_YE").toDouble(), 3.5);
        QCOMPARE(full.value("HY_SR").toString(), QStringLiteral("1974-09-21"));
        QCOMPARE(full.value("HY_BZ").toString(), QStringLiteral("333333333"));
        QVERIFY(full.value("HY_DQRQ").isNull());
        QVERIFY(full.value("HY_email").isNull());
        // The operator name passed as the third element of the request is written to HY_CZZ on
        // every imported member.
        QCOMPARE(full.value("HY_CZZ").toString(), QStringLiteral("anna"));
        QCOMPARE(full.value("HY_KZT").toString(), QStringLiteral("可用"));
        // Unmapped columns keep their defaults.
        QVERIFY(full.value("HY_KLX").isNull());
        QVERIFY(full.value("HY_LB").isNull());
        QCOMPARE(full.value("HY_GK").toString(), QStringLiteral("0"));
        QCOMPARE(full.value("HY_CS").toDouble(), 0.0);

        const QSqlRecord &small = members.at(0);
        QCOMPARE(small.value("HY_XM").toString(), QStringLiteral("a"));
        QCOMPARE(small.value("HY_XB").toString(), QStringLiteral("0"));
        QCOMPARE(small.value("HY_YE").toDouble(), 0.0);
        QCOMPARE(small.value("HY_SR").toString(), QStringLiteral("1981-12-12"));

        QCOMPARE(count(QStringLiteral("product")), products);
        QCOMPARE(count(QStringLiteral("client_type")), types);
    }

    void tableThatCannotBeReadWritesNothing_data()
    {
        // Each row pairs a table name with the status it must yield; all three must leave company
        // empty.
        QTest::addColumn<QString>("table");
        QTest::addColumn<MemberImport::Status>("status");
        QTest::newRow("missing") << "company" << MemberImport::Status::TableUnreadable;
        // A name carrying a second SQL statement must come back as unreadable, and the later count
        // confirms company still has no rows.
        QTest::newRow("a name that is no name") << "Table1; drop table company" << MemberImport::Status::TableUnreadable;
        // A name of blanks counts as no choice at all, which is a different status from a table
        // that cannot be read.
        QTest::newRow("none chosen") << "  " << MemberImport::Status::NoTableChosen;
    }
    void tableThatCannotBeReadWritesNothing()
    {
        QFETCH(QString, table);
        QFETCH(MemberImport::Status, status);
        TestEnvironment env;
        env.useLocalDatabase();
        const auto source = AccessFile::open(copyOf(env, QStringLiteral("V1997-test.mdb")));
        QVERIFY(source);
        const MemberImport::Outcome outcome =
            MemberImport::run(Db::inUse(), *source, {table, mapping({{"Text1", "A"}}), QStringLiteral("anna")});
        QCOMPARE(outcome.status, status);
        QCOMPARE(count(QStringLiteral("company")), 0);
        QVERIFY(!MemberImport::message(outcome).isEmpty());
        // The message must not carry the success wording that the Imported message shown further
        // down begins with.
        QVERIFY(!MemberImport::message(outcome).contains(QStringLiteral("成功")));
    }

    void ownFormatBringsTypesProductsAndMemberTypes()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // An existing member type is inserted first so the test can show the imported one is
        // appended, not put in its place.
        QVERIFY(Db::run(Db::inUse(), {QStringLiteral("insert into client_type (client_type, zkrate) values ('银卡', 95)"), {}}));
        MemorySource source = ownFormatSource();
        const MemberImport::Outcome outcome = MemberImport::run(
            Db::inUse(), source,
            {QStringLiteral("company"), mapping({{"Text1", "HY_XM"}, {"Text3", "HY_NO"}, {"KRX", "HY_NO"}}),
             QStringLiteral("anna")});

        QCOMPARE(outcome.status, MemberImport::Status::Imported);
        QVERIFY(outcome.ownFormat);
        QCOMPARE(outcome.members, 2);
        QCOMPARE(outcome.products, 1);
        QCOMPARE(outcome.memberTypes, 1);
        const QList<QSqlRecord> members = rowsOf(QStringLiteral("select * from company order by HY_NO"));
        QCOMPARE(members.size(), 2);
        // The type comes from the source's own column, whatever the mapping says.
        QCOMPARE(members.at(0).value("HY_LB").toString(), QStringLiteral("金卡"));
        QVERIFY(members.at(1).value("HY_LB").isNull());
        // The card kind itself is not copied.
        QVERIFY(members.at(0).value("HY_KLX").isNull());

        const QList<QSqlRecord> products = rowsOf(QStringLiteral("select * from product"));
        QCOMPARE(products.size(), 1);
        QCOMPARE(products.at(0).value("Product_no").toString(), QStringLiteral("P1"));
        QCOMPARE(products.at(0).value("product").toString(), QStringLiteral("洗发水"));
        QCOMPARE(products.at(0).value("dw").toString(), QStringLiteral("瓶"));
        QCOMPARE(products.at(0).value("price").toDouble(), 35.5);
        QCOMPARE(products.at(0).value("Jifen").toDouble(), 2.0);
        QCOMPARE(products.at(0).value("description").toString(), QStringLiteral("500ml"));
        QCOMPARE(products.at(0).value("Yfprice").toDouble(), 30.0);
        QCOMPARE(products.at(0).value("kcl").toDouble(), 0.0);     // stock not copied
        QCOMPARE(products.at(0).value("Inprice").toDouble(), 0.0); // nor the purchase price
        // The product gets a fresh id from the local table instead of keeping the source's 7.
        QVERIFY(products.at(0).value("id").toLongLong() != 7);

        const QList<QSqlRecord> types = rowsOf(QStringLiteral("select * from client_type order by id"));
        QCOMPARE(types.size(), 2); // appended beside the existing one
        QCOMPARE(types.at(1).value("client_type").toString(), QStringLiteral("金卡"));
        QCOMPARE(types.at(1).value("zkrate").toDouble(), 85.0);
        QCOMPARE(types.at(1).value("jfxx").toDouble(), 1000.0);
        QCOMPARE(types.at(1).value("jfsx").toDouble(), 5000.0);
        QCOMPARE(types.at(1).value("py_code").toString(), QStringLiteral("JK"));
    }

    // No two products share a name: a product named as one the shop holds,
    // by the one rule for names, or as one the import brought before it, is
    // left out and counted; the members and the other products come in.
    void productsOfHeldNamesAreLeftOut()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // This held product is what the full-width, space-led name in row P2 must match once names
        // are compared by the one rule.
        QVERIFY(Db::run(Db::inUse(), {QStringLiteral("insert into product (product, dw) values ('Shampoo', '瓶')"), {}}));
        MemorySource source = ownFormatSource();
        // Adding a table named product again replaces the one ownFormatSource added. The counts
        // confirm this: four rows give two imported and two left out. P2 clashes with the held
        // product, and P3, whose name has a zero-width space appended, clashes with P1.
        source.add(QStringLiteral("product"),
                   {{"Product_no", "product", "dw"},
                    {{"P1", "洗发水", "瓶"}, {"P2", " ＳＨＡＭＰＯＯ", "瓶"}, {"P3", "洗发水\u200B", "瓶"}, {"P4", "护发素", "瓶"}}});
        const MemberImport::Outcome outcome = MemberImport::run(
            Db::inUse(), source, {QStringLiteral("company"), mapping({{"Text1", "HY_XM"}}), QStringLiteral("anna")});
        QCOMPARE(outcome.status, MemberImport::Status::Imported);
        QCOMPARE(outcome.members, 2);
        QCOMPARE(outcome.products, 2);
        QCOMPARE(outcome.productsLeftOut, 2);
        // The message appends the number of products left out after the success line.
        QCOMPARE(MemberImport::message(outcome), QStringLiteral("数据已成功导入!\n有 2 个产品与已有的产品同名，没有导入。"));
        QStringList names;
        for (const QSqlRecord &r : rowsOf(QStringLiteral("select product from product order by id")))
            names << r.value(0).toString();
        // Ordered by id, the held product comes first and the two imported ones follow in source
        // order.
        QCOMPARE(names, (QStringList{"Shampoo", "洗发水", "护发素"}));
    }

    void ownFormatMarkIsCaseSensitive()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // Only the mark's case differs, so this test shows detection needs the exact column name.
        MemorySource source = ownFormatSource(QStringLiteral("hy_klx"));
        const MemberImport::Outcome outcome = MemberImport::run(
            Db::inUse(), source, {QStringLiteral("company"), mapping({{"Text1", "HY_XM"}, {"KRX", "HY_NO"}}), QStringLiteral("anna")});
        QCOMPARE(outcome.status, MemberImport::Status::Imported);
        QVERIFY(!outcome.ownFormat);
        // Without own format the mapping rules: the KRX box feeds HY_LB, so the first member's
        // card number A001 lands there.
        QCOMPARE(rowsOf(QStringLiteral("select HY_LB from company order by HY_ID")).at(0).value(0).toString(),
                 QStringLiteral("A001"));
        QCOMPARE(count(QStringLiteral("product")), 0);
        QCOMPARE(count(QStringLiteral("client_type")), 0);
    }

    void ownFormatWithoutProductsOrTypes()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        MemorySource source;
        // The source has the mark but no product or client_type tables; the import still succeeds
        // with just the members.
        source.add(QStringLiteral("company"), {{"HY_XM", "HY_KLX", "HY_LB"}, {{"张三", "储值卡", "金卡"}}});
        const MemberImport::Outcome outcome =
            MemberImport::run(Db::inUse(), source, {QStringLiteral("company"), mapping({{"Text1", "HY_XM"}}), QStringLiteral("anna")});
        QCOMPARE(outcome.status, MemberImport::Status::Imported);
        QCOMPARE(count(QStringLiteral("company")), 1);
        QCOMPARE(count(QStringLiteral("product")), 0);
    }

    void unreadableProductTableStopsTheImport()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        MemorySource source;
        source.add(QStringLiteral("company"), {{"HY_XM", "HY_KLX"}, {{"张三", "储值卡"}}});
        // The third element marks the table as unreadable. It is registered in upper case, yet
        // found, and the outcome names it in lower case.
        source.add(QStringLiteral("PRODUCT"), {{"product"}, {{"x"}}, true});
        const MemberImport::Outcome outcome =
            MemberImport::run(Db::inUse(), source, {QStringLiteral("company"), mapping({{"Text1", "HY_XM"}}), QStringLiteral("anna")});
        QCOMPARE(outcome.status, MemberImport::Status::TableUnreadable);
        QCOMPARE(outcome.table, QStringLiteral("product"));
        // The member rows are not kept when a later table cannot be read.
        QCOMPARE(count(QStringLiteral("company")), 0);
    }

    void refusedRowRollsBackTheWholeImport()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // Makes every insert into product fail; the reason checked below carries the text "disk is
        // full".
        TableRows::refuse(Db::inUse(), QStringLiteral("product"));
        MemorySource source = ownFormatSource();
        const MemberImport::Outcome outcome =
            MemberImport::run(Db::inUse(), source, {QStringLiteral("company"), mapping({{"Text1", "HY_XM"}}), QStringLiteral("anna")});
        QCOMPARE(outcome.status, MemberImport::Status::WriteFailed);
        // The failure reason from the database is passed through in outcome.reason, and the
        // message prefixes it with the failure wording.
        QVERIFY2(outcome.reason.contains(QStringLiteral("disk is full")), qPrintable(outcome.reason));
        // The members written before the refusal went too.
        QCOMPARE(count(QStringLiteral("company")), 0);
        // Member types are not kept either, whatever their place in the write order relative to
        // the refused product.
        QCOMPARE(count(QStringLiteral("client_type")), 0);
        QVERIFY(MemberImport::message(outcome).startsWith(QStringLiteral("导入失败：")));
    }

    void cancelWritesNothing()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        MemorySource source = ownFormatSource();
        // Records every progress call so the order and the total can be checked afterwards.
        QList<QPair<qint64, qint64>> reported;
        const MemberImport::Outcome outcome = MemberImport::run(
            Db::inUse(), source, {QStringLiteral("company"), mapping({{"Text1", "HY_XM"}}), QStringLiteral("anna")},
            [&](qint64 done, qint64 total) {
                reported.append({done, total});
                // The total is 4: two members, one product and one member type. Returning false at
                // done 3 stops the import before the member type is written.
                return done < 3; // the operator cancels at the product
            });
        QCOMPARE(outcome.status, MemberImport::Status::Cancelled);
        // Progress is reported once per row, counting from 1, and stops at the call that returned
        // false.
        QCOMPARE(reported, (QList<QPair<qint64, qint64>>{{1, 4}, {2, 4}, {3, 4}}));
        // Rows written before the cancel do not remain.
        QCOMPARE(count(QStringLiteral("company")), 0);
        QCOMPARE(count(QStringLiteral("product")), 0);
    }

    void emptyTableAddsNothing()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        MemorySource source;
        // An empty row list with one column: the import still reports Imported, with zero members.
        source.add(QStringLiteral("members"), {{"name"}, {}});
        const MemberImport::Outcome outcome =
            MemberImport::run(Db::inUse(), source, {QStringLiteral("members"), mapping({{"Text1", "name"}}), QStringLiteral("anna")});
        QCOMPARE(outcome.status, MemberImport::Status::Imported);
        QCOMPARE(outcome.members, 0);
        QCOMPARE(count(QStringLiteral("company")), 0);
    }

    void valueConversion_data()
    {
        // Each row gives a column kind, a source value and the value expected in the database; a
        // null expected value means the value is left out.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("source");
        QTest::addColumn<QVariant>("stored");
        const int text = int(ColumnKind::Text), real = int(ColumnKind::Real), money = int(ColumnKind::Money),
                  whole = int(ColumnKind::Integer), date = int(ColumnKind::Date), moment = int(ColumnKind::DateTime);
        // 2024 is a leap year, so 29 February is a real date, while the same day in 2023 is not
        // and must be rejected.
        const QDateTime noon(QDate(2024, 2, 29), QTime(12, 30));
        const QDateTime midnight(QDate(2024, 2, 29), QTime(0, 0));
        QTest::newRow("text as held") << text << QVariant(" 张三 ") << QVariant(" 张三 ");
        QTest::newRow("whole number as text") << text << QVariant(qlonglong(13800000000)) << QVariant("13800000000");
        QTest::newRow("number as plain text") << text << QVariant(12.50) << QVariant("12.5");
        QTest::newRow("day as text") << text << QVariant(midnight) << QVariant("2024-02-29");
        QTest::newRow("moment as text") << text << QVariant(noon) << QVariant("2024-02-29 12:30:00");
        QTest::newRow("yes as text") << text << QVariant(true) << QVariant("1");
        QTest::newRow("empty stays empty") << text << QVariant() << QVariant();
        QTest::newRow("number into number") << real << QVariant(qlonglong(7)) << QVariant(7.0);
        QTest::newRow("typed number into number") << real << QVariant("12.5") << QVariant(12.5);
        QTest::newRow("letters into number") << real << QVariant("abc") << QVariant();
        QTest::newRow("date into number") << real << QVariant(noon) << QVariant();
        // Money keeps four decimal places: 3.14159 rounds to 3.1416.
        QTest::newRow("money rounded") << money << QVariant(3.14159) << QVariant(3.1416);
        // The comma is read as a group separator under the locale set in the test body, giving
        // 1000.25.
        QTest::newRow("typed money") << money << QVariant("1,000.25") << QVariant(1000.25);
        QTest::newRow("letters into money") << money << QVariant("abc") << QVariant();
        // Rounding is half to even, so 2.5 becomes 2, not 3. The expected type is int, and 1e12
        // lies past 2147483647, so that row expects null.
        QTest::newRow("whole half to even") << whole << QVariant(2.5) << QVariant(2);
        QTest::newRow("whole too large") << whole << QVariant(1e12) << QVariant();
        QTest::newRow("moment into date") << date << QVariant(noon) << QVariant("2024-02-29");
        QTest::newRow("typed date") << date << QVariant("2024/2/29") << QVariant("2024-02-29");
        QTest::newRow("impossible date") << date << QVariant("2023-02-29") << QVariant();
        // A plain number is not taken as a day count for a date column and yields null.
        QTest::newRow("number into date") << date << QVariant(45000.0) << QVariant();
        QTest::newRow("moment kept") << moment << QVariant(noon) << QVariant("2024-02-29 12:30:00");
        // A typed day with single-digit month and day is accepted and gets midnight as its time.
        QTest::newRow("typed day into moment") << moment << QVariant("2024-2-29") << QVariant("2024-02-29 00:00:00");
    }
    void valueConversion()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, source);
        QFETCH(QVariant, stored);
        // Sets the default locale before converting, so how typed numbers such as "1,000.25" are
        // read does not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        const QVariant converted = ImportValue::forColumn(ColumnKind(kind), source);
        // Nullness is compared on its own, so a null result may have any type; type and value are
        // checked only when a value is expected.
        QCOMPARE(converted.isNull(), stored.isNull());
        if (!stored.isNull()) {
            // The type is checked as well as the value so that, for example, "12.5" as a string is
            // not accepted where the double 12.5 is expected.
            QCOMPARE(converted.typeId(), stored.typeId());
            QCOMPARE(converted, stored);
        }
    }
};

// Runs the tests on a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestMemberImport)
#include "tst_memberimport.moc"
