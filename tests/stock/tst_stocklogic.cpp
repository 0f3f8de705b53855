// The suppliers' logic (adding, changing, deleting, the list's totals) and
// the four stock reports with their ranges and totals lines.

#include "stockfixture.h"

#include "stock/stockreport.h"
#include "stock/stocksums.h"
#include "stock/suppliers.h"

#include "shared/data/aside/snapshotmodel.h"

#include "support/testenvironment.h"

#include <QTest>

using namespace StockFixture;

namespace {

FormValues supplierBoxes(const QString &name, const QString &unpaid = QStringLiteral("0"))
{
    return {{"GYS_BH", " G7 "}, {"GYS_MC", name}, {"GYS_DH", "0571-1"}, {"GYS_CZ", ""}, {"GYS_FKFS", "月结"},
            {"GYS_DZ", " 杭州 "}, {"GYS_BZ", "杯\n碗\n"}, {"GYS_WFJE", unpaid}, {"GYS_ZJE", "12.5"}, {"GYS_ZSL", " 3 "}};
}

const QDate day(2024, 3, 5);

} // namespace

class TestStockLogic : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

private slots:
    // Runs before every test: the database comes from the environment, so the environment must
    // exist first, and each test starts on its own fresh local database.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
    }
    void cleanup()
    {
        // Runs after every test. The connection is released before the environment that handed it
        // out is destroyed.
        db = Db::Connection();
        env.reset();
    }

    // Each row adds the values one by one and expects the text of the sum rounded once, half to
    // even. Two halves give 1, while rounding each half first would give 0 + 0 = 0. A lone 0.5
    // rounds to the even 0 and 1.5 to 2.
    void quantityTotalRoundsOnce_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("total");
        QTest::newRow("two halves make one") << QVariantList{0.5, 0.5} << "1";
        QTest::newRow("a lone one and a half") << QVariantList{1.5} << "2";
        QTest::newRow("a lone half goes to the even 0") << QVariantList{0.5} << "0";
        // 60000 is past the 32767 that a signed 16-bit total could hold.
        QTest::newRow("beyond 16 bits") << QVariantList{30000, 30000} << "60000";
        // A null, a non-numeric text and an empty string are all skipped, so only the 2 counts.
        QTest::newRow("empty and text add nothing") << QVariantList{QVariant(), 2, QStringLiteral("abc"), QString()} << "2";
        // In binary doubles 0.1 + 0.2 + 0.2 comes out slightly above 0.5 and would round to 1.
        // Expecting "0" requires the sum to be exactly 0.5, which then rounds to the even 0.
        QTest::newRow("tenths add exactly") << QVariantList{0.1, 0.2, 0.2} << "0";
        // -2.5 + 1 = -1.5, which rounds half to even to -2.
        QTest::newRow("negative") << QVariantList{-2.5, 1} << "-2";
        // What a quantity column keeps, added exactly however far the sum goes.
        QTest::newRow("fifteen digits") << QVariantList{900000000000001.0, 1, 1} << "900000000000003";
        // 999999999999999 × 2 = 1999999999999998. Adding 0.5 gives …998.5, which rounds to the
        // even …998.
        QTest::newRow("beyond what a column keeps") << QVariantList{999999999999999.0, 999999999999999.0, 0.5}
                                                    << "1999999999999998";
        // -999999999999999.5 lies between an odd and an even integer, so it rounds to the even
        // -1000000000000000.
        QTest::newRow("fifteen digits, negative") << QVariantList{-999999999999999.0, -0.5} << "-1000000000000000";
    }
    void quantityTotalRoundsOnce()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, total);
        StockSums::Quantity sum;
        for (const QVariant &v : values)
            sum.add(v);
        QCOMPARE(sum.text(), total);
    }

    // Adding a supplier trims the outer whitespace of each text but keeps inner spaces and inner
    // newlines. Numeric texts such as " 3 " are stored as numbers.
    void addStoresTrimmedTextsAndNumbers()
    {
        const Result added = Suppliers::add(db, supplierBoxes(QStringLiteral("  甲 乙  ")));
        QVERIFY2(added.ok(), qPrintable(added.error));
        const auto row = Suppliers::read(db, added.newId);
        QVERIFY(row);
        QCOMPARE(row->value("GYS_BH").toString(), QStringLiteral("G7"));
        QCOMPARE(row->value("GYS_MC").toString(), QStringLiteral("甲 乙"));
        QCOMPARE(row->value("GYS_DZ").toString(), QStringLiteral("杭州"));
        QCOMPARE(row->value("GYS_BZ").toString(), QStringLiteral("杯\n碗"));
        QCOMPARE(row->value("GYS_ZJE").toDouble(), 12.5);
        QCOMPARE(row->value("GYS_ZSL").toDouble(), 3.0);
        // GYS_QT is not among the form values yet still reads back as 0.
        QCOMPARE(row->value("GYS_QT").toInt(), 0);
    }

    // Both rows put the non-numeric "abc" into the unpaid amount while the other fields stay
    // valid.
    void totalThatIsNoNumber_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("add: the default 0") << true;
        QTest::newRow("edit: the old amount stays") << false;
    }
    // The first supplier is stored with unpaid 77. When adding, id is switched to the newly added
    // second supplier. When editing, the same row is updated, and its new name and GYS_ZJE are
    // written while 77 is kept.
    void totalThatIsNoNumber()
    {
        QFETCH(bool, adding);
        qint64 id = addSupplier(db, QStringLiteral("甲"), QStringLiteral("现金"), 77, 0, 0);
        if (adding)
            id = Suppliers::add(db, supplierBoxes(QStringLiteral("乙"), QStringLiteral("abc"))).newId;
        else
            QCOMPARE(Suppliers::update(db, id, supplierBoxes(QStringLiteral("甲2"), QStringLiteral("abc"))),
                     Suppliers::Written::Done);
        const auto row = Suppliers::read(db, id);
        QVERIFY(row);
        QCOMPARE(row->value("GYS_WFJE").toDouble(), adding ? 0.0 : 77.0);
        QVERIFY(!row->value("GYS_WFJE").isNull());
        QCOMPARE(row->value("GYS_ZJE").toDouble(), 12.5);
        QCOMPARE(row->value("GYS_MC").toString(), adding ? QStringLiteral("乙") : QStringLiteral("甲2"));
    }

    // A second remove of the same id, and an update of it, both report Gone rather than Done. The
    // update must not recreate the row, and read then finds nothing.
    void goneSuppliersAreReported()
    {
        const qint64 id = addSupplier(db, QStringLiteral("甲"));
        QCOMPARE(Suppliers::remove(db, id), Suppliers::Written::Done);
        QCOMPARE(count(db, QStringLiteral("GYS")), 0);
        QCOMPARE(Suppliers::remove(db, id), Suppliers::Written::Gone);
        QCOMPARE(Suppliers::update(db, id, supplierBoxes(QStringLiteral("甲"))), Suppliers::Written::Gone);
        QCOMPARE(count(db, QStringLiteral("GYS")), 0);
        QVERIFY(!Suppliers::read(db, id));
    }

    // breakSupplierUpdates makes the database refuse updates. update then returns Failed, fills
    // the optional Result with the refusal text, and leaves the stored name as it was.
    void failedWriteIsReported()
    {
        const qint64 id = addSupplier(db, QStringLiteral("甲"));
        breakSupplierUpdates(db);
        Result why;
        QCOMPARE(Suppliers::update(db, id, supplierBoxes(QStringLiteral("乙")), {}, &why), Suppliers::Written::Failed);
        QVERIFY(why.error.startsWith(QStringLiteral("数据库拒绝写入")));
        QCOMPARE(value(db, QStringLiteral("select GYS_MC from GYS")).toString(), QStringLiteral("甲"));
    }

    // The rows mix nulls into each total. In the list model, column 0 is the id and columns 5 to 7
    // are unpaid, purchases and quantity. Nulls add nothing: 10.25 + 0.5 = 10.75, 100 + 0.75 =
    // 100.75, and 30000 + 30000 = 60000.
    void listShowsEverySupplierWithItsTotals()
    {
        addSupplier(db, QStringLiteral("甲"), QStringLiteral("现金"), 10.25, 100, 30000);
        addSupplier(db, QStringLiteral("乙"), QStringLiteral("月结"), QVariant(), 0.75, 30000);
        addSupplier(db, QStringLiteral("丙"), QString(), 0.5, QVariant(), QVariant());
        SnapshotModel model;
        QVERIFY(model.setQuery(db, Suppliers::listQuery()));
        QCOMPARE(model.rowCount(), 3);
        QStringList headings;
        for (int c = 0; c < model.columnCount(); ++c)
            headings << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"GYS_ID", "供应商", "电话", "付款方式", "欠瓶", "未付金额", "累计进货", "总数量",
                                        "地址", "经营范围"}));
        Suppliers::Totals totals;
        for (int r = 0; r < model.rowCount(); ++r)
            totals.add(model.value(r, 5), model.value(r, 6), model.value(r, 7));
        QCOMPARE(totals.unpaid.toString(), QStringLiteral("10.75"));
        QCOMPARE(totals.purchases.toString(), QStringLiteral("100.75"));
        QCOMPARE(totals.quantity.text(), QStringLiteral("60000"));
        // The purchase order's list: each name with its key.
        QStringList offered;
        // Each offered entry's key must find the very name it shows. The names come back in the
        // order they were added.
        for (const HeldNames::Picked &supplier : HeldNames::offered(db, Suppliers::list())) {
            QCOMPARE(value(db, QStringLiteral("select GYS_MC from GYS where GYS_ID = ?"), {supplier.key}).toString(),
                     supplier.text);
            offered << supplier.text;
        }
        QCOMPARE(offered, (QStringList{"甲", "乙", "丙"}));
    }

    // Codes 6 to 9 select the four kinds. An empty code or any other code falls back to Stock.
    void kindOfCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<StockReport::Kind>("kind");
        QTest::newRow("6") << "6" << StockReport::Kind::Stock;
        QTest::newRow("7") << "7" << StockReport::Kind::Outgoing;
        QTest::newRow("8") << "8" << StockReport::Kind::IncomingTotals;
        QTest::newRow("9") << "9" << StockReport::Kind::IncomingDetails;
        QTest::newRow("none") << "" << StockReport::Kind::Stock;
        QTest::newRow("other") << "3" << StockReport::Kind::Stock;
    }
    void kindOfCode()
    {
        QFETCH(QString, code);
        QFETCH(StockReport::Kind, kind);
        QCOMPARE(StockReport::kindOfCode(code), kind);
    }

    // The amount of a line is price times quantity. P gives 10×3 + 10×4 = 70 with quantity 7, and
    // Q gives 5×1. There is one row per product, and the totals are 75 and 8.
    void incomingTotalsPerProduct()
    {
        addPurchaseLine(db, QStringLiteral("P"), 10, 3, QStringLiteral("2024-03-05"));
        addPurchaseLine(db, QStringLiteral("Q"), 5, 1, QStringLiteral("2024-03-05"));
        addPurchaseLine(db, QStringLiteral("P"), 10, 4, QStringLiteral("2024-03-05"));
        const auto report = StockReport::run(db, StockReport::Kind::IncomingTotals, day, day);
        QVERIFY(report.ok);
        QCOMPARE(report.rows, (QList<QStringList>{{"P", "70", "7"}, {"Q", "5", "1"}}));
        QCOMPARE(report.totalsLine, QStringLiteral("总金额:75  总数量:8"));
    }

    void rangesAreHalfOpen_data()
    {
        QTest::addColumn<StockReport::Kind>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("outgoing") << StockReport::Kind::Outgoing << "小计：3";
        QTest::newRow("incoming totals") << StockReport::Kind::IncomingTotals << "总金额:3  总数量:3";
        QTest::newRow("incoming details") << StockReport::Kind::IncomingDetails << "总金额:3  总数量:3";
    }
    // The report from day to day covers [2024-03-05 00:00, 2024-03-06 00:00). Only the two entries
    // dated the 5th fall inside, each with quantity 1.5, so every report totals 3. Entries outside
    // the range carry 100, so any leak would show in the total.
    void rangesAreHalfOpen()
    {
        QFETCH(StockReport::Kind, kind);
        QFETCH(QString, line);
        // The day before, the first and last moments of the day, the day after at 00:00.
        for (const char *date : {"2024-03-04", "2024-03-05", "2024-03-05 23:59:59", "2024-03-06", "2024-03-06 00:00:00"}) {
            // Both "2024-03-06" forms must be excluded, which shows the end of the range is
            // exclusive even at exactly midnight.
            const double quantity = QByteArray(date).startsWith("2024-03-05") ? 1.5 : 100;
            addPurchaseLine(db, QStringLiteral("P"), 1, quantity, QLatin1String(date));
            addSaleLine(db, QStringLiteral("P"), quantity, quantity, QLatin1String(date));
        }
        const auto report = StockReport::run(db, kind, day, day);
        QVERIFY(report.ok);
        QCOMPARE(report.totalsLine, line);
        // A start after the end gives nothing.
        const auto none = StockReport::run(db, kind, day, day.addDays(-1));
        QVERIFY(none.ok && none.rows.isEmpty());
    }

    void emptyRangeGivesZeroTotals_data()
    {
        QTest::addColumn<StockReport::Kind>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("outgoing") << StockReport::Kind::Outgoing << "小计：0";
        QTest::newRow("incoming totals") << StockReport::Kind::IncomingTotals << "总金额:0  总数量:0";
        QTest::newRow("incoming details") << StockReport::Kind::IncomingDetails << "总金额:0  总数量:0";
        QTest::newRow("no products") << StockReport::Kind::Stock << "总金额:0  总数量:0";
    }
    // On the fresh, empty database every kind still succeeds and prints its totals line with
    // zeros.
    void emptyRangeGivesZeroTotals()
    {
        QFETCH(StockReport::Kind, kind);
        QFETCH(QString, line);
        const auto report = StockReport::run(db, kind, day, day);
        QVERIFY(report.ok);
        QVERIFY(report.rows.isEmpty());
        QCOMPARE(report.totalsLine, line);
    }

    // Each row shows its unrounded 0.5. The subtotal adds 0.5 + 0.5 = 1 before rounding, whereas
    // rounding each half to even would give 0.
    void halvesAddUpBeforeRounding()
    {
        addSaleLine(db, QStringLiteral("P"), 1, 0.5, QStringLiteral("2024-03-05"));
        addSaleLine(db, QStringLiteral("Q"), 1, 0.5, QStringLiteral("2024-03-05"));
        const auto report = StockReport::run(db, StockReport::Kind::Outgoing, day, day);
        QCOMPARE(report.rows, (QList<QStringList>{{"P", "0.5"}, {"Q", "0.5"}}));
        QCOMPARE(report.totalsLine, QStringLiteral("小计：1"));
    }

    // In addProduct the second value is the quantity and the third the price. Rows list name, the
    // extra text, price and quantity, and show empty values as "" rather than 0. The amount is
    // 2.5×10 + 1×0.5 = 25.5, with price-less and quantity-less products adding nothing. The
    // quantity 10 + 4 + 0.5 = 14.5 rounds to the even 14.
    void currentStockSkipsEmptyValues()
    {
        addProduct(db, QStringLiteral("杯"), 10, 2.5, 10, QStringLiteral("大"));
        addProduct(db, QStringLiteral("碗"), QVariant(), 3);
        addProduct(db, QStringLiteral("盘"), 4, QVariant());
        addProduct(db, QStringLiteral("勺"), 0.5, 1);
        const auto report = StockReport::run(db, StockReport::Kind::Stock, day, day);
        QVERIFY(report.ok);
        QCOMPARE(report.rows, (QList<QStringList>{{"杯", "大", "2.5", "10"}, {"碗", "", "3", ""}, {"盘", "", "", "4"},
                                                  {"勺", "", "1", "0.5"}}));
        QCOMPARE(report.totalsLine, QStringLiteral("总金额:25.5  总数量:14"));
    }

    // Rows come newest first, with the date written without leading zeros, then supplier, product,
    // amount and quantity. The amounts are 2.5×2 = 5 and 10×3 = 30. A name containing an
    // apostrophe must come through unchanged.
    void incomingDetailsNewestFirst()
    {
        addPurchaseLine(db, QStringLiteral("P"), 10, 3, QStringLiteral("2024-03-04"), QStringLiteral("甲"));
        addPurchaseLine(db, QStringLiteral("Q"), 2.5, 2, QStringLiteral("2024-03-05"), QStringLiteral("O'Neil"));
        const auto report = StockReport::run(db, StockReport::Kind::IncomingDetails, day.addDays(-1), day);
        QVERIFY(report.ok);
        QCOMPARE(report.rows, (QList<QStringList>{{"2024/3/5", "O'Neil", "Q", "5", "2"}, {"2024/3/4", "甲", "P", "30", "3"}}));
        QCOMPARE(report.totalsLine, QStringLiteral("总金额:35  总数量:5"));
        QCOMPARE(StockReport::columns(StockReport::Kind::IncomingDetails).size(), 6);
    }

    // Dropping the purchase-line table makes the query fail. The report then carries ok false and
    // an error starting with the read-failure text, and it has no totals line.
    void failedQueryIsNoReport()
    {
        QVERIFY(Db::run(db, {QStringLiteral("drop table JhMX"), {}}));
        const auto report = StockReport::run(db, StockReport::Kind::IncomingTotals, day, day);
        QVERIFY(!report.ok);
        QVERIFY(report.error.startsWith(QStringLiteral("读取数据失败")));
        QVERIFY(report.totalsLine.isEmpty());
    }
};

// Builds the test's main function without a GUI application, since this class opens no windows.
QTEST_GUILESS_MAIN(TestStockLogic)
#include "tst_stocklogic.moc"
