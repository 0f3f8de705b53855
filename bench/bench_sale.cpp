// Times the save of a new consumption of 10 lines on a large generated
// database: 100 000 members, 500 products and 200 000 earlier sales with
// their lines. Prints the median of the runs.
//
// usage: bench_sale [members] [runs]   (default 100000 50)
// The database is made once in a temporary folder and removed at the end.

#include "mainschema.h"
#include "sales/salerecord.h"

#include "shared/data/appstate.h"
#include "shared/data/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// These counts are fixed; the command line sets only the members and the runs.
constexpr int productCount = 500;
constexpr int earlierSales = 200000;

QString productName(int i)
{
    // `fill` and `tenLines` both use this, so every line of a new sale names a product that
    // exists.
    return QStringLiteral("商品%1").arg(i);
}

bool fill(QSqlDatabase db, int members)
{
    QRandomGenerator rng(7);
    Db::Transaction t(db);
    QSqlQuery q(db);
    // The only client type, with rate 85, which every member below takes as its type.
    q.exec(QStringLiteral("insert into client_type (client_type, zkrate) values ('金卡', 85)"));
    q.prepare(QStringLiteral("insert into company (HY_NO, HY_XM, HY_LB, HY_KLX, HY_YE, HY_JF, HY_ZJE, HY_CZZ)"
                             " values (?, ?, '金卡', ?, ?, ?, 0, 'anna')"));
    for (int i = 1; i <= members; ++i) {
        q.addBindValue(QString::number(100000 + i));
        q.addBindValue(QStringLiteral("member %1").arg(i));
        // Every third member (i = 3, 6, …) gets "计次卡", the others "储值卡".
        q.addBindValue(i % 3 ? QStringLiteral("储值卡") : QStringLiteral("计次卡"));
        q.addBindValue(double(rng.bounded(100000)) / 100);
        q.addBindValue(rng.bounded(1000));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("insert into product (product, Product_no, price, Yfprice, Jifen, dw, kcl)"
                             " values (?, ?, 12, 10, 1, '件', 100000)"));
    for (int i = 0; i < productCount; ++i) {
        q.addBindValue(productName(i));
        q.addBindValue(QStringLiteral("P%1").arg(i));
        if (!q.exec())
            return false;
    }
    QSqlQuery sale(db), line(db);
    sale.prepare(QStringLiteral("insert into sales (companyid, Sal_NO, Sal_date, Sal_ZJE, Sal_ZHJE, indexflag, sal_CZZ)"
                                " values (?, 'XF', '2026-05-01', 120, 102, ?, 'anna')"));
    line.prepare(QStringLiteral("insert into SalesMX (productname, companyid, price, Yfprice, zk, num, unitprice, salesdate,"
                                " indexflag) values (?, ?, 12, 10, 85, 1, 8.5, '2026-05-01', ?)"));
    for (int i = 0; i < earlierSales; ++i) {
        const int member = 1 + rng.bounded(members);
        // Each key is "20265110" plus the sale's index, shared by the sale and its two lines.
        const QString key = QStringLiteral("20265110%1").arg(i);
        sale.addBindValue(member);
        sale.addBindValue(key);
        if (!sale.exec())
            return false;
        // Two lines per sale: 400000 earlier lines in all.
        for (int l = 0; l < 2; ++l) {
            line.addBindValue(productName(rng.bounded(productCount)));
            line.addBindValue(member);
            line.addBindValue(key);
            if (!line.exec())
                return false;
        }
    }
    return t.commit().ok();
}

SaleEntry tenLines(int member)
{
    SaleEntry e;
    e.memberId = QString::number(member);
    e.memberNumber = QString::number(100000 + member);
    e.memberName = QStringLiteral("member %1").arg(member);
    e.discountRate = QStringLiteral("85");
    e.number = QStringLiteral("XF260531-0001");
    e.date = QDate(2026, 5, 31);
    e.marketTotal = QStringLiteral("120");
    e.preferentialTotal = QStringLiteral("100");
    e.discountedTotal = QStringLiteral("85");
    e.usesConsumed = QStringLiteral("1");
    e.pointsUsed = QStringLiteral("10");
    // Products i·37 mod 500 for i = 0 to 9 are 0, 37, 74, …, 333, ten different ones, since 37 and
    // 500 share no factor.
    for (int i = 0; i < 10; ++i)
        e.lines.append({productName(i * 37 % productCount), QString(), QStringLiteral("12"), QStringLiteral("10"),
                        QStringLiteral("1"), QStringLiteral("1")});
    // After the ten filled lines comes an empty one, so the entry holds eleven lines.
    e.lines.append(SaleLine{});
    return e;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int members = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50;
    QTemporaryDir dir;
    qputenv("CLCRM_HOME", dir.path().toUtf8());
    MainSchema::install();
    QSqlDatabase db = Db::local();
    appState().ConnectionString = db.databaseName();

    QElapsedTimer made;
    made.start();
    if (!fill(db, members)) {
        std::fprintf(stderr, "could not fill the database\n");
        return 1;
    }
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    std::printf("%d members, %d products, %d earlier sales: made in %.1f s\n", members, productCount, earlierSales,
                made.elapsed() / 1000.0);

    // A seed of its own makes the chosen members the same in every run of the program.
    QRandomGenerator rng(11);
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        const SaleEntry entry = tenLines(1 + rng.bounded(members));
        QElapsedTimer timer;
        timer.start();
        const SaleSaved saved = SaleRecord::save(db, entry, QStringLiteral("anna"), QDateTime::currentDateTime());
        // The time is taken before the outcome is checked, so only the save is measured.
        const double took = timer.nsecsElapsed() / 1e6;
        // Any outcome other than Saved ends the benchmark with its error and exit code 1.
        if (saved.outcome != SaleSaved::Outcome::Saved) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.result.error));
            return 1;
        }
        ms << took;
    }
    std::sort(ms.begin(), ms.end());
    // Sorted timings give the upper middle as the median: index 25 for 50 runs.
    std::printf("save of a sale with 10 lines, %d runs: median %.2f ms (fastest %.2f, slowest %.2f)\n", runs,
                ms.at(ms.size() / 2), ms.first(), ms.last());
    db = QSqlDatabase();
    Db::closeAll();
    return 0;
}
