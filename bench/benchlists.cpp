// The main window's five lists under the three record scopes, and the quick
// search on each, against the same statements run straight through SQLite.

#include "suite.h"

#include "mainwindow/listmodel.h"
#include "mainwindow/listqueries.h"
#include "mainwindow/quicksearch.h"

#include "shared/data/appstate.h"

#include <QCoreApplication>
#include <QHash>

using namespace Bench;

namespace {

// The rows a screen of the grid shows (a maximised main window on a 1080p screen).
constexpr int screenRows = 30;

struct ListCase
{
    const char *name;
    ListMode mode;
};

const ListCase listCases[] = {
    {"members", ListMode::Members},         {"interactions", ListMode::Interactions},
    {"points exchanges", ListMode::PointsExchanges}, {"consumptions", ListMode::Sales},
    {"feedback", ListMode::Feedback},
};

void logIn(int scope)
{
    const Shop::Operator &op = Shop::operatorWithScope(scope);
    appState().UserRights = Shop::rightsOf(op);
    appState().OperatorName = op.name;
}

// What the grid asks for a screen of rows from `first`: the shown text of
// every visible cell.
void showScreen(const ListModel &model, ListMode mode, int first)
{
    const auto &columns = ListModes::columns(mode);
    const int last = qMin(model.rowCount(), first + screenRows);
    for (int r = first; r < last; ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            if (c < columns.size() && columns.at(c).widthTwips == 0)
                continue;
            model.data(model.index(r, c), Qt::DisplayRole);
        }
    }
}

BoundSql countSql(const ListQuery &query)
{
    return BoundSql{QStringLiteral("select count(*) from ") + query.from, {}} + whereClause(query.where);
}

// The page statement of the keys of page `page` of the snapshot.
BoundSql pageSql(const ListModel &model, int page)
{
    const int first = page * SnapshotModel::pageSize;
    const int count = qMin(SnapshotModel::pageSize, model.rowCount() - first);
    BoundSql sql = model.query().rowsSql(count);
    for (int i = 0; i < count; ++i)
        sql.values.append(model.keyAt(first + i));
    return sql;
}

struct FirstScreen
{
    double program = 0;
    double raw = 0;         // the key statement
    double rawWithPage = 0; // the key statement and the first page's
    int rows = 0;
};

FirstScreen firstScreen(Suite &suite, ListMode mode, const ListQuery &query, int runs)
{
    FirstScreen out;
    out.raw = timeMedian(runs, [&] { suite.raw->keys(query.keysSql()); });
    out.rawWithPage = timeMedian(runs, [&] {
        const std::vector<qint64> keys = suite.raw->keys(query.keysSql());
        const int count = int(qMin<size_t>(keys.size(), SnapshotModel::pageSize));
        if (count == 0)
            return;
        BoundSql page = query.rowsSql(count);
        for (int i = 0; i < count; ++i)
            page.values.append(keys[size_t(i)]);
        suite.raw->rows(page);
    });
    out.program = timeMedian(runs, [&] {
        ListModel model;
        model.show(mode, query);
        showScreen(model, mode, 0);
        out.rows = model.rowCount();
    });
    return out;
}

} // namespace

namespace Sections {

void lists(Suite &suite)
{
    Table table(QStringLiteral("The five lists under the three record scopes"),
                {QStringLiteral("list"), QStringLiteral("scope"), QStringLiteral("rows"), QStringLiteral("first screen"),
                 QStringLiteral("raw keys"), QStringLiteral("ratio"), QStringLiteral("raw keys + page"),
                 QStringLiteral("ratio"), QStringLiteral("count"),
                 QStringLiteral("raw count(*)"), QStringLiteral("page"), QStringLiteral("raw page"),
                 QStringLiteral("ratio"), QStringLiteral("slowest page ratio"), QStringLiteral("to the end"),
                 QStringLiteral("raw to the end"), QStringLiteral("target ≤ 1.5×")},
                QStringLiteral("Milliseconds, median of the runs. *First screen*: the snapshot of the ordered keys, "
                               "the first page of rows by key and the shown text of the %1 rows of a screen. *Raw keys*: "
                               "the same key statement run directly through the SQLite library; *raw keys + page* adds the first page's statement, "
                               "so that its ratio is the program's own share and the one the target judges. *Count*: the snapshot "
                               "that gives the count shown, against `select count(*)` with the same condition. *Page*: "
                               "a page of %2 rows read by key and a screen of it shown, the median over every page to "
                               "the end, against the same page statement run directly through SQLite; *slowest page "
                               "ratio* is the worst page's ratio to its own raw time.")
                    .arg(screenRows)
                    .arg(SnapshotModel::pageSize));
    const int runs = suite.runsFor(20);
    for (const ListCase &c : listCases) {
        for (int scope = 1; scope <= 3; ++scope) {
            suite.progress(QStringLiteral("list %1, scope %2").arg(QLatin1String(c.name)).arg(scope));
            logIn(scope);
            const ListQuery query = ListQueries::list(c.mode);
            const FirstScreen first = firstScreen(suite, c.mode, query, runs);

            const double rawCount = timeMedian(runs, [&] { suite.raw->rows(countSql(query)); });
            ListModel model;
            const double count = timeMedian(runs, [&] { model.show(c.mode, query); });

            // Every page on the way to the end, each timed on its own, both ways.
            QList<double> pages, rawPages;
            double worst = 0;
            const int pageCount = (model.rowCount() + SnapshotModel::pageSize - 1) / SnapshotModel::pageSize;
            for (int p = 1; p < pageCount; ++p) {
                const BoundSql sql = pageSql(model, p);
                QElapsedTimer clock;
                clock.start();
                suite.raw->rows(sql);
                const double raw = clock.nsecsElapsed() / 1e6;
                clock.start();
                showScreen(model, c.mode, p * SnapshotModel::pageSize);
                const double program = clock.nsecsElapsed() / 1e6;
                pages << program;
                rawPages << raw;
                worst = qMax(worst, program / qMax(raw, 1e-6));
            }
            double toEnd = 0, rawToEnd = 0;
            for (double v : pages)
                toEnd += v;
            for (double v : rawPages)
                rawToEnd += v;
            const double page = median(pages), rawPage = median(rawPages);
            const bool met = first.program <= 1.5 * first.rawWithPage && (pages.isEmpty() || page <= 1.5 * rawPage);
            if (met)
                ++suite.met;
            else
                ++suite.missed;
            table.add({QLatin1String(c.name), QString::number(scope), QString::number(first.rows), ms(first.program),
                       ms(first.raw), ratio(first.program, first.raw), ms(first.rawWithPage),
                       ratio(first.program, first.rawWithPage), ms(count), ms(rawCount),
                       pages.isEmpty() ? QStringLiteral("–") : ms(page),
                       pages.isEmpty() ? QStringLiteral("–") : ms(rawPage),
                       pages.isEmpty() ? QStringLiteral("–") : ratio(page, rawPage),
                       pages.isEmpty() ? QStringLiteral("–") : QString::number(worst, 'f', 2) + QStringLiteral("×"),
                       ms(toEnd), ms(rawToEnd), met ? QStringLiteral("met") : QStringLiteral("**missed**")});
        }
    }
    suite.tables << table;
}

void searches(Suite &suite)
{
    struct Search
    {
        const char *list;
        ListMode mode;
        const char *field;
        const char *op;
        QString value;
    };
    // A day in the middle of the five years, and text that a fair share of rows hold.
    const QString day = Shop::firstDay().addDays(Shop::firstDay().daysTo(Shop::lastDay()) / 2).toString(QStringLiteral("yyyy-MM-dd"));
    const QString expiry = Shop::lastDay().addMonths(-6).toString(QStringLiteral("yyyy-MM-dd"));
    const Search cases[] = {
        {"members", ListMode::Members, "会员姓名", "包含", QStringLiteral("丽")},
        {"members", ListMode::Members, "到期日期", "等于", expiry},
        {"members", ListMode::Members, "会员编号", "等于", QStringLiteral("88012345")},
        {"interactions", ListMode::Interactions, "交往细节", "包含", QStringLiteral("介绍")},
        {"interactions", ListMode::Interactions, "开始时间", "等于", day},
        {"points exchanges", ListMode::PointsExchanges, "兑换奖品", "包含", QStringLiteral("礼盒")},
        {"points exchanges", ListMode::PointsExchanges, "兑换时间", "等于", day},
        {"points exchanges", ListMode::PointsExchanges, "消耗积分", "等于", QStringLiteral("500")},
        {"consumptions", ListMode::Sales, "会员姓名", "包含", QStringLiteral("丽")},
        {"consumptions", ListMode::Sales, "消费日期", "等于", day},
        {"consumptions", ListMode::Sales, "总金额", "从...开始", QStringLiteral("500")},
        {"feedback", ListMode::Feedback, "反馈内容", "包含", QStringLiteral("新品")},
        {"feedback", ListMode::Feedback, "反馈日期", "等于", day},
    };
    Table table(QStringLiteral("Quick search"),
                {QStringLiteral("list"), QStringLiteral("search"), QStringLiteral("scope"), QStringLiteral("rows"),
                 QStringLiteral("first screen"), QStringLiteral("raw keys"), QStringLiteral("ratio"),
                 QStringLiteral("raw keys + page"), QStringLiteral("ratio"), QStringLiteral("target ≤ 1.5× raw keys + page")},
                QStringLiteral("Milliseconds, median of the runs: the narrowed list's snapshot and its first screen, "
                               "against the same key statement run directly through the SQLite library, and against "
                               "that statement with the first page's. The lists of members, interactions and feedback "
                               "have no number field; the member number is a text."));
    const int runs = suite.runsFor(20);
    for (const Search &s : cases) {
        for (int scope : {1, 3}) {
            suite.progress(QStringLiteral("search %1 %2, scope %3").arg(QLatin1String(s.list), QString::fromUtf8(s.field)).arg(scope));
            logIn(scope);
            const QuickSearch::Outcome found = QuickSearch::search(s.mode, QString::fromUtf8(s.field),
                                                                   QString::fromUtf8(s.op), s.value);
            const FirstScreen first = firstScreen(suite, s.mode, found.query, runs);
            const Target target = Target::ratio(1.5);
            table.add({QLatin1String(s.list),
                       QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(s.field), QString::fromUtf8(s.op), s.value),
                       QString::number(scope), QString::number(first.rows), ms(first.program), ms(first.raw),
                       ratio(first.program, first.raw), ms(first.rawWithPage), ratio(first.program, first.rawWithPage),
                       suite.judge(target, first.program, first.rawWithPage)});
        }
    }
    suite.tables << table;
}

} // namespace Sections
