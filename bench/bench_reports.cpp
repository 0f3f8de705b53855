// Times the analyses and reports over a large generated database: each run
// reads its whole range, as the windows do, and reports the rows it read.
//
// usage: bench_reports [sales] [lines per sale]   (default 400000 3: 1.2 million lines)
// The database is made once in a temporary folder and removed at the end.

#include "mainschema.h"
#include "reports/compositionanalysis.h"
#include "reports/listreports.h"
#include "reports/memberprintouts.h"
#include "reports/trendanalysis.h"

#include "shared/data/appstate.h"
#include "shared/data/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The number of members is fixed; the command line sets only the sales and the lines per sale.
const int members = 50000;

// Returns false at the first failed insert. Each sale and its lines share the member, the time and
// the key "k<i>" in `indexflag`, which ties the lines to their sale.
bool fill(QSqlDatabase db, int sales, int linesPerSale)
{
    QRandomGenerator rng(7);
    Db::Transaction t(db);
    QSqlQuery member(db);
    member.prepare(QStringLiteral("insert into company (HY_NO, HY_XM, HY_DZ, HY_YB, HY_DH) values (?, ?, '北京市朝阳区', '100000', '010-1234')"));
    for (int i = 1; i <= members; ++i) {
        member.addBindValue(QString::number(100000 + i));
        member.addBindValue(QStringLiteral("会员%1").arg(i));
        if (!member.exec())
            return false;
    }
    QSqlQuery sale(db);
    sale.prepare(QStringLiteral("insert into sales (companyid, Sal_date, Sal_ZJE, Sal_ZHJE, Sal_SKJE, Sal_CS, indexflag) "
                                "values (?, ?, ?, ?, ?, 1, ?)"));
    QSqlQuery line(db);
    line.prepare(QStringLiteral("insert into SalesMX (companyid, salesdate, productname, price, num, zk, indexflag) "
                                "values (?, ?, ?, ?, ?, 90, ?)"));
    const QDate first(2024, 1, 1);
    for (int i = 0; i < sales; ++i) {
        const int who = 1 + int(rng.bounded(members));
        // Days from 0 to 729 after 2024-01-01 cover 2024-01-01 to 2025-12-30, at hours 08 to 19,
        // zero padded, as in "2024-03-05 09:00:00".
        const QString when = first.addDays(rng.bounded(730)).toString(QStringLiteral("yyyy-MM-dd"))
                             + QStringLiteral(" %1:00:00").arg(8 + rng.bounded(12), 2, 10, QLatin1Char('0'));
        const QString key = QStringLiteral("k%1").arg(i);
        // The amount runs from 0.00 to 999.99; the next two columns take 90 % and 80 % of it.
        const double amount = double(rng.bounded(100000)) / 100;
        sale.addBindValue(who);
        sale.addBindValue(when);
        sale.addBindValue(amount);
        sale.addBindValue(amount * 0.9);
        sale.addBindValue(amount * 0.8);
        sale.addBindValue(key);
        if (!sale.exec())
            return false;
        for (int j = 0; j < linesPerSale; ++j) {
            line.addBindValue(who);
            line.addBindValue(when);
            line.addBindValue(QStringLiteral("产品%1").arg(rng.bounded(500)));
            line.addBindValue(double(rng.bounded(10000)) / 100);
            // The quantity runs from 1 to 5.5 in steps of a half.
            line.addBindValue(1 + rng.bounded(5) + (rng.bounded(2) ? 0.5 : 0));
            line.addBindValue(key);
            if (!line.exec())
                return false;
        }
    }
    return t.commit().ok();
}

// Resident memory at its peak so far, in megabytes (Linux).
double peakMegabytes()
{
    // A line reads like "VmHWM:   123456 kB": the first number after the label, in kB, divided by
    // 1024 gives MB. Without the file or the line, 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : status.readAll().split('\n')) {
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

template<typename F>
void time(const char *name, F work)
{
    qint64 rows = 0;
    QElapsedTimer timer;
    timer.start();
    const QString shown = work([&rows](qint64 read) { rows = read; });
    std::printf("%-36s %10.1f %10lld %10.0f   %s\n", name, timer.nsecsElapsed() / 1e6, rows, peakMegabytes(),
                qPrintable(shown.left(40)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int sales = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400000;
    const int linesPerSale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    QTemporaryDir dir;
    qputenv("CLCRM_HOME", dir.path().toUtf8());
    MainSchema::install();
    QSqlDatabase db = Db::local();
    appState().ConnectionString = db.databaseName();

    QElapsedTimer made;
    made.start();
    if (!fill(db, sales, linesPerSale)) {
        std::fprintf(stderr, "could not fill the database\n");
        return 1;
    }
    db.exec(QStringLiteral("ANALYZE"));
    std::printf("%d members, %d sales, %d lines: made in %.1f s\n\n", members, sales, sales * linesPerSale,
                made.elapsed() / 1000.0);
    std::printf("%-36s %10s %10s %10s   %s\n", "run", "ms", "rows seen", "peak MB", "first total");

    // Covers every generated date.
    const DateRange all{QDate(2024, 1, 1), QDate(2025, 12, 31)};
    QString error;
    using Analysis::Progress;
    for (auto [name, grouping] : {std::pair{"trend by year, all products", Trend::Grouping::Year},
                                  std::pair{"trend by month, all products", Trend::Grouping::Month},
                                  std::pair{"trend by day, all products", Trend::Grouping::Day}}) {
        time(name, [&](const Progress &p) {
            // A failed run prints the total of a default Outcome and leaves its message in
            // `error`.
            return Trend::run(db, grouping, Trend::Scope::AllProducts, {}, all, p, &error).value_or(Analysis::Outcome{}).total1;
        });
    }
    // "产品7" is one of the 500 product names that `fill` writes.
    time("trend by day, one product", [&](const Progress &p) {
        return Trend::run(db, Trend::Grouping::Day, Trend::Scope::OneProduct, QStringLiteral("产品7"), all, p, &error)
            .value_or(Analysis::Outcome{})
            .total1;
    });
    time("composition by product", [&](const Progress &p) {
        return Composition::run(db, Composition::Mode::ByProduct, all, p, &error).value_or(Analysis::Outcome{}).total1;
    });
    time("composition by member", [&](const Progress &p) {
        return Composition::run(db, Composition::Mode::ByMember, all, p, &error).value_or(Analysis::Outcome{}).total1;
    });
    time("member consumption report", [&](const Progress &p) {
        const auto t = ListReports::run(db, ListReports::memberSales(), ListReports::memberSalesQuery(all, {}), p, &error);
        // On failure the error text is printed in place of the value.
        return t ? t->rows.last().value(6) : error;
    });
    time("member list rows", [&](const Progress &p) {
        const auto rows = MemberPrintouts::listRows(db, p, &error);
        return rows ? QString::number(rows->count()) : error;
    });
    db = QSqlDatabase();
    Db::closeAll();
    return 0;
}
