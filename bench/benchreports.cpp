// The analyses and reports over the five years' million lines, and the exit
// backup, against the raw aggregate over the same rows (or the same statement)
// run straight through SQLite.

#include "suite.h"

#include "reports/compositionanalysis.h"
#include "reports/listreports.h"
#include "reports/trendanalysis.h"
#include "stock/stockreport.h"

#include "shared/backup/backupgenerations.h"
#include "shared/backup/databasebackup.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/files/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Bench;

namespace {

// Builds one bound statement from a plain head with no bound values of its own, then the date
// condition with its values, then a plain tail. Each raw aggregate therefore reads exactly the
// rows that the program's analysis reads for the same range.
BoundSql select(const QString &head, const BoundSql &condition, const QString &tail)
{
    return BoundSql{head, {}} + condition + tail;
}

} // namespace

namespace Sections {

// Each operation is timed twice, through the program's own call and through the raw SQLite path,
// and becomes one row of the table. The finished table is added to the suite only after every
// operation has run.
void analyses(Suite &suite)
{
    Db::Connection db = Db::inUse();
    // The range runs from the shop's first day to its last. The two conditions express that one
    // range on the consumption table's Sal_date and on the line table's salesdate.
    const DateRange all{Shop::firstDay(), Shop::lastDay()};
    const BoundSql saleDays = all.condition(QStringLiteral("Sal_date"));
    const BoundSql lineDays = all.condition(QStringLiteral("salesdate"));
    Table table(QStringLiteral("Analyses and reports over the five years"),
                {QStringLiteral("operation"), QStringLiteral("rows read"), QStringLiteral("program"), QStringLiteral("raw"),
                 QStringLiteral("ratio"), QStringLiteral("raw is"), QStringLiteral("target"), QStringLiteral("")},
                QStringLiteral("Milliseconds, median of the runs, each over every consumption and line of the five "
                               "years. The raw aggregate runs directly through the SQLite library over the same rows "
                               "and gives the same groups."));
    const int runs = suite.runsFor(1000);
    // The analyses are judged by a ratio target of 1.5 between program and raw. The stock and list
    // reports below run the very same statement on both sides, so they get a default Target
    // instead.
    const Target analysis = Target::ratio(1.5);
    // These are the counts for the "rows read" column. A trend reads both tables, so its row shows
    // lines plus sales.
    const qint64 lines = Db::scalar(db, BoundSql{QStringLiteral("select count(*) from SalesMX where "), {}} + lineDays)->toLongLong();
    const qint64 sales = Db::scalar(db, BoundSql{QStringLiteral("select count(*) from sales where "), {}} + saleDays)->toLongLong();
    // Adds one table row: the ratio column is computed from program over raw, and the last column
    // is the suite's verdict for the given target.
    auto add = [&](const QString &what, qint64 rows, double program, double raw, const QString &rawIs, const Target &target) {
        table.add({what, QString::number(rows), ms(program), ms(raw), ratio(program, raw), rawIs, target.text(),
                   suite.judge(target, program, raw)});
    };
    QString error;

    // The key is a format whose %1 is replaced by the date column. For a date stored as
    // YYYY-MM-DD, substr 1..4 is the year and substr 1..7 is the year and month; the day case
    // groups by the whole value.
    struct TrendCase
    {
        const char *name;
        Trend::Grouping grouping;
        const char *key; // the group of a stored date
    };
    for (const TrendCase &c : {TrendCase{"trend by year", Trend::Grouping::Year, "substr(%1, 1, 4)"},
                               TrendCase{"trend by month", Trend::Grouping::Month, "substr(%1, 1, 7)"},
                               TrendCase{"trend by day", Trend::Grouping::Day, "%1"}}) {
        suite.progress(QLatin1String(c.name));
        // The program's time is the median over the runs of the trend analysis over all products.
        // A run counts as successful only when a result came back.
        const double program = timeMedian(runs, [&] {
            return Trend::run(db, c.grouping, Trend::Scope::AllProducts, {}, all, {}, &error).has_value();
        });
        // The analysis ties each consumption's lines to it by its key; so does the raw aggregate.
        const QString group = QString::fromLatin1(c.key).arg(QStringLiteral("s.Sal_date"));
        // The lines are first summed per indexflag inside a subquery limited to the line dates,
        // then left-joined to each consumption by that flag. A consumption with no lines still
        // counts, with a null line sum. Groups are keyed and ordered by the period.
        const BoundSql tied = select(QStringLiteral("select %1, sum(s.Sal_ZHJE), sum(s.Sal_ZHJE - s.Sal_SKJE), sum(q.n) from sales s"
                                                    " left join (select indexflag, sum(num) as n from SalesMX where ")
                                         .arg(group),
                                     lineDays, QStringLiteral(" group by indexflag) q on q.indexflag = s.indexflag where "))
                              + all.condition(QStringLiteral("s.Sal_date")) + QStringLiteral(" group by 1 order by 1");
        // The raw side counts a non-negative row count from the statement as success.
        const double raw = timeMedian(runs, [&] { return suite.raw->rows(tied) >= 0; });
        add(QStringLiteral("%1, all products").arg(QLatin1String(c.name)), lines + sales, program, raw,
            QStringLiteral("`sum … group by` the period, each consumption's lines tied to it by key"), analysis);
        // For the day grouping only, an extra comparison row sums each table by its own date
        // without the join. It shows what the tie costs, so it has no program time, ratio or
        // target.
        if (c.grouping == Trend::Grouping::Day) {
            // Without the tie: the lines summed by their own dates.
            const double untied = timeMedian(runs, [&] {
                return suite.raw->rows(select(QStringLiteral("select salesdate, sum(num) from SalesMX where "), lineDays,
                                              QStringLiteral(" group by 1")))
                           >= 0
                       && suite.raw->rows(select(QStringLiteral("select Sal_date, sum(Sal_ZHJE), sum(Sal_ZHJE - Sal_SKJE) from sales where "),
                                                 saleDays, QStringLiteral(" group by 1")))
                              >= 0;
            });
            table.add({QStringLiteral("(for comparison: the same by day without the tie, lines by their own date)"),
                       QString::number(lines + sales), QStringLiteral("–"), ms(untied), QStringLiteral("–"),
                       QStringLiteral("two `sum … group by` the date"), QStringLiteral("–"), QStringLiteral("–")});
        }
    }

    // The raw side sums price times num times zk over 100 per product name. It groups with binary
    // collation, so names that differ only in case or accents stay separate groups.
    suite.progress(QStringLiteral("composition by product"));
    {
        const double program = timeMedian(runs, [&] {
            return Composition::run(db, Composition::Mode::ByProduct, all, {}, &error).has_value();
        });
        const double raw = timeMedian(runs, [&] {
            return suite.raw->rows(select(QStringLiteral("select productname, sum(price * num * zk / 100), sum(num) from SalesMX where "),
                                          lineDays, QStringLiteral(" group by productname collate binary")))
                   >= 0;
        });
        add(QStringLiteral("composition by product, over all lines"), lines, program, raw,
            QStringLiteral("`sum … group by productname`"), analysis);
    }
    // The left join only fetches the member's name. Consumptions whose companyid has no company
    // row still form their own group, with a null name.
    suite.progress(QStringLiteral("composition by member"));
    {
        const double program = timeMedian(runs, [&] {
            return Composition::run(db, Composition::Mode::ByMember, all, {}, &error).has_value();
        });
        const double raw = timeMedian(runs, [&] {
            return suite.raw->rows(select(QStringLiteral("select s.companyid, c.HY_XM, sum(s.Sal_ZHJE), sum(s.Sal_ZHJE - s.Sal_SKJE)"
                                                         " from sales s left join company c on c.HY_ID = s.companyid where "),
                                          all.condition(QStringLiteral("s.Sal_date")), QStringLiteral(" group by s.companyid")))
                   >= 0;
        });
        add(QStringLiteral("composition by member, over all consumptions"), sales, program, raw,
            QStringLiteral("`sum … group by companyid` with the names"), analysis);
    }

    suite.progress(QStringLiteral("stock reports"));
    // The raw side runs the exact text that StockReport::sql builds for this database's dialect,
    // so the ratio measures only what the program adds around the statement. For current stock the
    // rows read are the product count; for the outgoing totals they are the line count.
    for (auto [name, kind] : {std::pair{"stock report: current stock of every product", StockReport::Kind::Stock},
                              std::pair{"stock report: outgoing totals over all lines", StockReport::Kind::Outgoing}}) {
        const double program = timeMedian(runs, [&] { return StockReport::run(db, kind, all.first, all.last).ok; });
        const double raw = timeMedian(runs, [&] { return suite.raw->rows(StockReport::sql(Dialect::of(db), kind, all.first, all.last)) >= 0; });
        add(QLatin1String(name), kind == StockReport::Kind::Stock ? Db::scalar(db, {QStringLiteral("select count(*) from product"), {}})->toLongLong() : lines,
            program, raw, QStringLiteral("the same statement"), Target());
    }

    suite.progress(QStringLiteral("member consumption report"));
    {
        // The statement is built once, and both the report and the raw run execute that same
        // statement.
        const BoundSql query = ListReports::memberSalesQuery(all, {});
        const double program = timeMedian(runs, [&] {
            return ListReports::run(db, ListReports::memberSales(), query, {}, &error).has_value();
        });
        const double raw = timeMedian(runs, [&] { return suite.raw->rows(query) >= 0; });
        add(QStringLiteral("member consumption report, every consumption"), sales, program, raw,
            QStringLiteral("the same statement"), Target());
    }
    suite.tables << table;
}

void backup(Suite &suite)
{
    suite.progress(QStringLiteral("exit backup"));
    Table table(QStringLiteral("Exit backup"),
                {QStringLiteral("operation"), QStringLiteral("size MB"), QStringLiteral("program"), QStringLiteral("raw"),
                 QStringLiteral("ratio"), QStringLiteral("raw is")},
                QStringLiteral("Milliseconds, median of the runs: the whole file compacted into `bak/clcrm.db`."));
    // Each run writes a copy of the whole file, so at most three runs are made.
    const int runs = qMin(suite.runs, 3);
    QString why;
    // The variable why keeps the error of the last run that failed. It is reported once, after the
    // timing, rather than inside the timed loop.
    const double program = timeMedian(runs, [&] {
        const Result made = DatabaseBackup::exitBackup();
        if (!made)
            why = made.error;
        return made.ok();
    });
    if (!why.isEmpty())
        suite.progress(QStringLiteral("the exit backup failed: ") + why);
    // Each run keeps the one before as a generation: a shop's size each.
    for (const QString &earlier : BackupGenerations::all(DatabaseBackup::exitBackupPath()).mid(1))
        QFile::remove(earlier);
    // Both the raw copy and its removal use this single path inside the data folder's bak
    // directory.
    const QString target = DataFolder::file(QStringLiteral("bak/raw.db"));
    const double raw = timeMedian(runs, [&] {
        // SQLite's VACUUM INTO refuses a target file that already exists with content. Each raw
        // run therefore removes the previous copy first, and the last copy is removed after the
        // timing.
        QFile::remove(target);
        return suite.raw->exec({QStringLiteral("VACUUM INTO ?"), {target}});
    });
    QFile::remove(target);
    // The size is the suite database's byte count divided by 1048576, shown with no decimals. For
    // example, 524288000 bytes prints as 500.
    table.add({QStringLiteral("exit backup of the whole file"),
               QString::number(QFileInfo(suite.database).size() / 1048576.0, 'f', 0), ms(program), ms(raw),
               ratio(program, raw), QStringLiteral("`VACUUM INTO` a new file")});
    suite.tables << table;
}

} // namespace Sections
