// The operations that must take the same time whatever the size of the shop:
// Ctrl+End on the consumption list just opened, the list's count, a day's
// consumptions searched for, a member's calls, the member consumption report
// of one day, a click on a header of the member list. Measured on the shop
// and, asked for, on one ten times the full one, each against its raw
// statement.

#include "listscreen.h"
#include "runshop.h"
#include "suite.h"

#include "mainwindow/listqueries.h"
#include "mainwindow/quicksearch.h"
#include "members/memberhistory.h"
#include "reports/daterange.h"
#include "reports/listreports.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <functional>

using namespace Bench;

namespace {

// A time and what it is measured against: the raw statement, or for the
// last screen of Ctrl+End the list's first screen.
struct Pair
{
    double program = failed;
    double raw = failed;
    qint64 rows = 0;
};

// What one shop gives.
struct Measures
{
    int sales = 0;
    Pair press, lastScreen, count, search, tab, longTab, scan, report;
    QList<Pair> clicks; // in the order of ListScreen::headerClicks()
};

// A day in the middle of the shop's years: as many consumptions on it
// whatever the size of the shop.
QDate middleDay(const Shop::Size &size)
{
    const QDate first = Shop::firstDay(size);
    return first.addDays(first.daysTo(Shop::lastDay()) / 2);
}

// Until the list knows its count; false when its keys cannot be read.
bool waitForCount(ListModel &model)
{
    if (model.isComplete())
        return true;
    QEventLoop loop;
    QObject::connect(&model, &SnapshotModel::countKnown, &loop, [&] { loop.exit(0); });
    QObject::connect(&model, &SnapshotModel::readFailed, &loop, [&] { loop.exit(1); });
    QTimer::singleShot(600000, &loop, [&] { loop.exit(2); });
    return loop.exec() == 0;
}

// Ctrl+End on the consumption list as the window meets it: the first screen
// shown, the rest of the keys being read, then the key: its last page read
// from the other end (the key press), and the last screen shown. The rows
// shown must be those the list ends with once every key is known.
void timeCtrlEnd(Suite &suite, const ListQuery &list, Measures &m)
{
    const ListScreen::CtrlEnd end = ListScreen::timeCtrlEnd(suite, ListMode::Sales, list, suite.runsFor(5), true);
    m.press = {end.press, end.raw, SnapshotModel::pageSize};
    m.lastScreen.program = end.last;
    m.lastScreen.raw = ListScreen::timeFirst(suite, ListMode::Sales, list, suite.runsFor(1)).program;
}

// The count " 条记录" under the list: from opening until every key is known,
// read as the window reads them, against the statement of every key.
void timeCount(Suite &suite, const ListQuery &list, Measures &m)
{
    const int runs = qMax(1, qMin(suite.runs, 3));
    QList<double> counts;
    for (int i = 0; i <= runs; ++i) {
        ListModel model;
        QElapsedTimer clock;
        clock.start();
        const bool ok = model.show(ListMode::Sales, list) && waitForCount(model);
        if (i > 0 || !ok)
            counts << (ok ? clock.nsecsElapsed() / 1e6 : failed);
        m.count.rows = model.rowCount();
    }
    m.count.program = median(counts);
    m.count.raw = timeMedian(runs, [&] { return suite.raw->keys(list.keysSql()).has_value(); });
}

// Members spread over the table who have a number to be called from.
QList<qint64> membersWithNumbers(Db::Connection db, int count)
{
    const qint64 members = Db::scalar(db, {QStringLiteral("select count(*) from company"), {}}).value_or(0).toLongLong();
    Db::Query q(db);
    q.exec({QStringLiteral("select HY_ID from company where (HY_DH <> '' or HY_Mobil <> '') and HY_ID % ? = 0"
                                " order by HY_ID"),
                 {qMax<qint64>(1, members / count)}});
    QList<qint64> out;
    while (q.next() && out.size() < count)
        out << q.value(0).toLongLong();
    return out;
}

// The member detail's 来电记录 tab of members in turn, against its statement
// run directly after the member's numbers are read, as the tab reads them;
// and the containment scan it made before, for comparison.
void timeCalls(Suite &suite, Db::Connection db, Measures &m)
{
    const QList<qint64> members = membersWithNumbers(db, 50);
    if (members.isEmpty()) {
        suite.progress(QStringLiteral("no member with a number"));
        return;
    }
    const Dialect &dialect = Dialect::of(db);
    const BoundSql numbers{QStringLiteral("select HY_DH, HY_Mobil from company where HY_ID = ?"), {}};
    // The member's numbers as the raw side reads them.
    const auto textOf = [&](qint64 member) -> std::optional<QString> {
        QString text;
        Db::Query q(db);
        if (!q.exec({numbers.sql, {member}}))
            return std::nullopt;
        if (q.next())
            text = MemberHistory::phoneText(q.value(0).toString(), q.value(1).toString());
        return text;
    };
    QList<QString> texts;
    for (qint64 member : members)
        texts << textOf(member).value_or(QString());
    const int runs = suite.runsFor(2);
    int i = 0, j = 0, k = 0;
    m.tab.program = timeMedian(runs, [&] {
        QString error;
        const auto rows = MemberHistory::rows(db, MemberHistory::Tab::Calls, members.at(i++ % members.size()), &error);
        return rows.has_value();
    });
    m.tab.raw = timeMedian(runs, [&] {
        const int at = j++ % int(members.size());
        return suite.raw->rows({numbers.sql, {members.at(at)}}) >= 0
               && suite.raw->rows(MemberHistory::statement(dialect, MemberHistory::Tab::Calls, texts.at(at))) >= 0;
    });
    // The same tab for members who keep several numbers and words in 电话:
    // a text past what is cut into every piece, read by the tab's statement.
    QList<QString> longTexts;
    for (int at = 0; at < texts.size(); ++at)
        longTexts << texts.at(at)
                         + QStringLiteral("店里 0571-8800%1 仓库 0571-8666%1 老板手机 1380000%1 夜间 0571-8811%1 转 806 "
                                          "传真 0571-8844%1*")
                               .arg(at, 4, 10, QLatin1Char('0'));
    int l = 0, n = 0;
    m.longTab.program = timeMedian(runs, [&] {
        Db::Query q(db);
        if (!q.exec(MemberHistory::statement(dialect, MemberHistory::Tab::Calls, longTexts.at(l++ % longTexts.size()))))
            return false;
        while (q.next()) {
        }
        return true;
    });
    m.longTab.raw = timeMedian(runs, [&] {
        return suite.raw->rows(MemberHistory::statement(dialect, MemberHistory::Tab::Calls,
                                                        longTexts.at(n++ % longTexts.size())))
               >= 0;
    });
    // What the tab did before: every call tested for being contained.
    const QString contained = dialect.contains(QStringLiteral("?"), QStringLiteral("CallerID"));
    m.scan.raw = timeMedian(qMin(runs, 5), [&] {
        return suite.raw->rows({QStringLiteral("select DateTime, CallerID, UserNO, Contant, WavFile, ID from CL_Cidlist"
                                               " where CallerID <> '' and ")
                                    + contained + QStringLiteral(" order by ID desc"),
                                {texts.at(k++ % texts.size())}})
               >= 0;
    });
    m.tab.rows = m.longTab.rows = m.scan.rows = Db::scalar(db, {QStringLiteral("select count(*) from CL_Cidlist"), {}}).value_or(0).toLongLong();
}

Measures measure(Suite &suite, const Shop::Size &size)
{
    Db::Connection db = Db::inUse();
    Measures m;
    Shop::logIn(1);
    m.sales = Db::scalar(db, {QStringLiteral("select count(*) from sales"), {}}).value_or(0).toInt();
    const ListQuery list = ListQueries::list(ListMode::Sales);

    suite.progress(QStringLiteral("Ctrl+End on the consumption list just opened"));
    timeCtrlEnd(suite, list, m);

    suite.progress(QStringLiteral("the consumption list's count"));
    timeCount(suite, list, m);
    m.press.rows = m.lastScreen.rows = m.count.rows;

    const QDate day = middleDay(size);
    suite.progress(QStringLiteral("search 消费日期 等于 %1").arg(day.toString(Qt::ISODate)));
    {
        const QuickSearch::Outcome found =
            QuickSearch::search(ListMode::Sales, QStringLiteral("消费日期"), QStringLiteral("等于"), day.toString(Qt::ISODate));
        const ListScreen::FirstScreen first = ListScreen::timeFirst(suite, ListMode::Sales, found.query, suite.runsFor(1));
        m.search = {first.program, first.raw, ListScreen::count(ListMode::Sales, found.query)};
    }

    suite.progress(QStringLiteral("member detail's calls"));
    timeCalls(suite, db, m);

    suite.progress(QStringLiteral("member consumption report over one day"));
    {
        const BoundSql query = ListReports::memberSalesQuery(DateRange{day, day}, {});
        const int runs = suite.runsFor(5);
        m.report.program = timeMedian(runs, [&] {
            QString error;
            return ListReports::run(db, ListReports::memberSales(), query, {}, &error).has_value();
        });
        m.report.raw = timeMedian(runs, [&] { return suite.raw->rows(query) >= 0; });
        m.report.rows = suite.raw->rows(query);
    }

    const int members = ListScreen::count(ListMode::Members, ListQueries::list(ListMode::Members));
    for (const ListScreen::HeaderClick &click : ListScreen::headerClicks()) {
        suite.progress(QStringLiteral("a click on the member list's header %1").arg(click.caption));
        const ListScreen::FirstScreen first = ListScreen::timeFirst(suite, ListMode::Members, click.query, suite.runsFor(1));
        m.clicks << Pair{first.program, first.raw, members};
    }
    return m;
}

// The growth measured on the shop ten times the full one: generated once,
// copied for the run (and onto the server), measured, let go.
std::optional<Measures> measureTenfold(Suite &suite)
{
    QString error;
    const Shop::Size size = Shop::tenfold();
    const QString shop = Shop::ensure(suite.data, size, &error);
    if (shop.isEmpty()) {
        suite.progress(QStringLiteral("cannot make the tenfold shop: ") + error);
        return std::nullopt;
    }
    RunShop run;
    if (!run.make(shop, QDir(suite.data).filePath(QStringLiteral("run-") + size.name), suite.server,
                  Suite::serverName(size), &error)) {
        suite.progress(QStringLiteral("cannot ready the tenfold shop: ") + error);
        return std::nullopt;
    }
    const QString before = appState().ConnectionString;
    RawDatabase *raw = suite.raw;
    appState().ConnectionString = run.connection();
    suite.raw = run.raw();
    std::optional<Measures> m;
    if (Db::inUse(&error).isValid())
        m = measure(suite, size);
    else
        suite.progress(QStringLiteral("cannot open the tenfold shop: ") + error);
    suite.raw = raw;
    appState().ConnectionString = before;
    return m;
}

} // namespace

namespace Sections {

void growth(Suite &suite)
{
    const Measures base = measure(suite, suite.size);
    std::optional<Measures> large;
    if (suite.tenfold)
        large = measureTenfold(suite);
    const QString none = QStringLiteral("–");
    const QString baseSize = QString::number(base.sales);
    const QString largeSize = large ? QString::number(large->sales) : QStringLiteral("×10");
    Table table(QStringLiteral("Operations that must not grow with the shop"),
                {QStringLiteral("operation"), QStringLiteral("rows at %1").arg(baseSize),
                 QStringLiteral("%1: program").arg(baseSize), QStringLiteral("raw"), QStringLiteral("ratio"),
                 QStringLiteral("rows at %1").arg(largeSize), QStringLiteral("%1: program").arg(largeSize),
                 QStringLiteral("raw"), QStringLiteral("ratio"), QStringLiteral("growth"), QStringLiteral("target"),
                 QString()},
                QStringLiteral("Milliseconds, median of the runs, on the consumption list under scope 1, at %1 "
                               "consumptions%2. *Growth*: the time at the larger shop over the time at the smaller. "
                               "*Ctrl+End*: the list opened and its first screen shown, the rest of its keys being "
                               "read; the key press reads the last page from the other end (raw: the same "
                               "statement), the last screen is then shown (raw column: the list's first screen); the "
                               "rows shown are checked against those the list ends with once every key is known. "
                               "*Count*: from opening until the count is known, its keys read as the window reads them "
                               "(raw: the statement of every key at once). *Search*: the narrowed list's first screen "
                               "(raw: its first-page statement). *来电记录*: the member detail's tab of 50 members in "
                               "turn, their numbers read and their calls (raw: the same two statements; rows: the "
                               "calls in the log); over 96 characters, the same members' numbers with five more "
                               "numbers and words, the tab's statement of their calls. *Report*: 会员消费报表 of that day, its printed text made (raw: the "
                               "same statement). *Header click*: the member list sorted as a click on its header "
                               "sorts it, its first screen (raw: its first-page statement); rows: the members.")
                    .arg(baseSize,
                         large ? QStringLiteral(" and on a shop ten times as large over ten times the years (a day "
                                                "holds as many consumptions, a member as many calls) at %1")
                                     .arg(largeSize)
                               : QString()));

    struct Row
    {
        QString name;
        std::function<const Pair &(const Measures &)> pair;
        QString target;
        std::function<QStringList(const Pair &)> limits; // what one size misses
        bool judgeGrowth = false;
        bool judgeLargeOnly = false; // a target at the larger shop alone
    };
    const auto atMost = [](double limit) {
        return [limit](const Pair &p) {
            return !(p.program <= limit) ? QStringList{QStringLiteral("%1 ms").arg(ms(p.program))} : QStringList();
        };
    };
    const auto ratioAtMost = [](double limit) {
        return [limit](const Pair &p) {
            return !(p.raw > 0 && p.program <= limit * p.raw) ? QStringList{ratio(p.program, p.raw)} : QStringList();
        };
    };
    const QString rawAndGrowth = QStringLiteral("≤ 1.5× raw, growth ≤ 2×");
    QList<Row> rows = {
        {QStringLiteral("Ctrl+End: the key press, its last page read"), &Measures::press, QStringLiteral("≤ 50 ms"),
         atMost(50)},
        {QStringLiteral("Ctrl+End: the last screen shown"), &Measures::lastScreen,
         QStringLiteral("≤ 2× the first screen"), ratioAtMost(2)},
        {QStringLiteral("count \" 条记录\" shown"), &Measures::count, QStringLiteral("≤ 5000 ms at the larger"),
         atMost(5000), false, true},
        {QStringLiteral("search 消费日期 等于 a day: first screen"), &Measures::search, rawAndGrowth, ratioAtMost(1.5), true},
        {QStringLiteral("member detail's 来电记录 tab"), &Measures::tab, rawAndGrowth, ratioAtMost(1.5), true},
        {QStringLiteral("the same tab, numbers text over 96 characters"), &Measures::longTab, rawAndGrowth,
         ratioAtMost(1.5), true},
        {QStringLiteral("(for comparison: the containment scan the tab made before)"), &Measures::scan, none, {}},
        {QStringLiteral("会员消费报表 over one day"), &Measures::report, rawAndGrowth, ratioAtMost(1.5), true},
    };
    const QList<ListScreen::HeaderClick> clicks = ListScreen::headerClicks();
    for (int i = 0; i < clicks.size(); ++i)
        rows.append({QStringLiteral("header click %1 on the member list: first screen").arg(clicks.at(i).caption),
                     [i](const Measures &m) -> const Pair & { return m.clicks.at(i); }, QStringLiteral("≤ 50 ms"),
                     atMost(50)});
    for (const Row &row : rows) {
        const Pair &a = row.pair(base);
        const bool comparison = !row.limits;
        QStringList cells = {row.name, QString::number(a.rows), comparison ? none : ms(a.program), ms(a.raw),
                             comparison ? none : ratio(a.program, a.raw)};
        std::optional<Pair> b;
        if (large)
            b = row.pair(*large);
        if (b) {
            cells << QString::number(b->rows) << (comparison ? none : ms(b->program)) << ms(b->raw)
                  << (comparison ? none : ratio(b->program, b->raw));
            cells << (comparison ? none : ratio(b->program, a.program));
        } else {
            cells << none << none << none << none << none;
        }
        if (comparison) {
            cells << none << none;
            table.add(cells);
            continue;
        }
        // What misses, by size; a target with nothing measured to judge stays unjudged.
        QStringList misses;
        bool judged = false;
        if (!row.judgeLargeOnly) {
            judged = true;
            for (const QString &miss : row.limits(a))
                misses << QStringLiteral("%1 at %2").arg(miss, baseSize);
        }
        if (b) {
            judged = true;
            for (const QString &miss : row.limits(*b))
                misses << QStringLiteral("%1 at %2").arg(miss, largeSize);
            if (row.judgeGrowth && !(b->program <= 2 * a.program))
                misses << QStringLiteral("growth %1").arg(ratio(b->program, a.program));
        }
        cells << (judged ? row.target : none);
        if (!judged) {
            cells << none;
        } else if (misses.isEmpty()) {
            ++suite.met;
            cells << QStringLiteral("met");
        } else {
            ++suite.missed;
            cells << QStringLiteral("**missed**: ") + misses.join(QStringLiteral(", "));
        }
        table.add(cells);
    }
    suite.tables << table;
}

} // namespace Sections
