// The main window's five lists under the three record scopes, and the quick
// search on each, against the same statements run straight through the
// database's own library.

#include "listscreen.h"
#include "rawsqlite.h"
#include "suite.h"

#include "mainwindow/listqueries.h"
#include "mainwindow/quicksearch.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace Bench;

namespace {

// Pairs the name printed in the tables and progress lines with the list mode it measures.
struct ListCase
{
    // Plain text used both in the table's first column and in the progress line.
    const char *name;
    // Selects the list both for building its query and for showing it.
    ListMode mode;
};

// The order here is the order of the rows in the lists table. Only the Members entry gets the
// fourth scope in lists(), and "consumptions" is measured as ListMode::Sales.
const ListCase listCases[] = {
    {"members", ListMode::Members},         {"interactions", ListMode::Interactions},
    {"points exchanges", ListMode::PointsExchanges}, {"consumptions", ListMode::Sales},
    {"feedback", ListMode::Feedback},
};

// The statement that reads the rows from `first` to `last` (not included) of
// a list whose keys are known: one by key for each page they lie on.
QList<BoundSql> pagesSql(const ListModel &model, int first, int last)
{
    // Gets one statement for each page that overlaps the range.
    QList<BoundSql> out;
    // Starts at the page holding `first` and goes on while a page begins before `last`. For
    // example, first = 2·pageSize and last = 2·pageSize + 1 cover page 2 alone, which is how
    // lists() asks for exactly one page.
    for (int page = first / SnapshotModel::pageSize; page * SnapshotModel::pageSize < last; ++page) {
        const int from = page * SnapshotModel::pageSize;
        // The last page may be short: with rowCount = 2·pageSize + 5, page 2 gets count 5, so that
        // many keys are bound and that many are passed to rowsSql.
        const int count = qMin(SnapshotModel::pageSize, model.rowCount() - from);
        BoundSql sql = model.query().rowsSql(count);
        for (int i = 0; i < count; ++i)
            sql.values.append(model.keyAt(from + i));
        out << sql;
    }
    return out;
}

// A copy of the shop whose consumptions are only the newest `kept`.
QString cutShop(const Suite &suite, int kept)
{
    // The copy sits in a "cut" folder under the suite's home. QFile::copy does not overwrite, so a
    // copy left over from an earlier run makes this return the empty string; listsBySize removes
    // the file after use for this reason.
    const QString folder = QDir(suite.home).filePath(QStringLiteral("cut"));
    const QString path = QDir(folder).filePath(QStringLiteral("clcrm.db"));
    if (!QDir().mkpath(folder) || !QFile::copy(suite.database, path))
        return {};
    RawSqlite raw(path);
    // The subquery picks the Sal_ID of the kept-th highest row (offset kept − 1 in descending
    // order), and every lower Sal_ID is deleted. With kept = 3000, the 3000 highest ids remain. If
    // the table holds fewer rows than kept, the subquery yields null and the comparison deletes
    // nothing.
    const bool ok = raw.exec({QStringLiteral("delete from sales where Sal_ID <"
                                             " (select Sal_ID from sales order by Sal_ID desc limit 1 offset ?)"),
                              {kept - 1}});
    // An empty path means failure, whether from the folder, the copy or the delete, and the caller
    // checks for it.
    return ok ? path : QString();
}

// The best the database itself does for a list's count: the faster of its
// keys read and its rows counted, each statement run directly.
double bestRawCount(Suite &suite, const ListQuery &query)
{
    // The keys statement counts as a success only when it returns a value, timed over the runs
    // that runsFor(50) gives.
    const double keys = timeMedian(suite.runsFor(50), [&] { return suite.raw->keys(query.keysSql()).has_value(); });
    // The count is the list's own from and where parts under a count(*), so it narrows the rows
    // exactly as the list does.
    const BoundSql counted =
        BoundSql{QStringLiteral("select count(*) from ") + query.from, {}} + whereClause(query.where);
    const double count = timeMedian(suite.runsFor(50), [&] { return suite.raw->rows(counted) == 1; });
    // A failed side is ignored: with keys 4.2 ms and count 3.1 ms the result is 3.1. If one side
    // failed, the other is used, and if both failed the failed count is returned.
    return isFailed(keys) ? count : isFailed(count) ? keys : qMin(keys, count);
}

// Compares the consumption list's first screen on the full shop with the same screen on a copy
// holding at most 3000 consumptions, under scope 1.
void listsBySize(Suite &suite)
{
    Table table(QStringLiteral("The first screen and the size of the list"),
                {QStringLiteral("list"), QStringLiteral("scope"), QStringLiteral("rows"),
                 QStringLiteral("first screen"), QStringLiteral("rows, cut"), QStringLiteral("first screen, cut"),
                 QStringLiteral("ratio"), QStringLiteral("target"), QString()},
                QStringLiteral("Milliseconds, median of the runs: the consumption list's first screen on the shop, "
                               "and on a copy of it that keeps only its newest 3,000 consumptions. The first screen "
                               "reads one page whatever the size of the list."));
    suite.progress(QStringLiteral("consumptions at full size and cut to 3000"));
    // Scope 1 is used for both sizes, so the query built next is the same on the full shop and on
    // the cut copy.
    Shop::logIn(1);
    const ListQuery query = ListQueries::list(ListMode::Sales);
    const int runs = suite.runsFor(1);
    const int rows = ListScreen::count(ListMode::Sales, query);
    const ListScreen::FirstScreen full = ListScreen::timeFirst(suite, ListMode::Sales, query, runs);

    // A list with fewer than 3000 rows is kept whole, and the ratio then compares like with like.
    const int kept = qMin(3000, rows);
    const QString cut = cutShop(suite, kept);
    // With no copy, the section counts as missed and adds no table.
    if (cut.isEmpty()) {
        suite.progress(QStringLiteral("cannot cut the shop"));
        ++suite.missed;
        return;
    }
    // The connection string is swapped so that the count and timing below open the cut file. The
    // saved value is restored afterwards so that later sections read the shop again.
    const QString shop = appState().ConnectionString;
    appState().ConnectionString = cut;
    const int cutRows = ListScreen::count(ListMode::Sales, query);
    const double small = ListScreen::timeFirst(suite, ListMode::Sales, query, runs).program;
    // The connection to the copy is closed before the file is removed and before the original
    // string comes back.
    Db::close(cut);
    appState().ConnectionString = shop;
    QFile::remove(cut);

    // Judged by suite.judge on the full-size time against the cut one. The row's target text
    // states the 2× limit.
    const Target target = Target::ratio(2);
    table.add({QStringLiteral("consumptions"), QStringLiteral("1"), QString::number(rows), ms(full.program),
               QString::number(cutRows), ms(small), ratio(full.program, small), QStringLiteral("≤ 2× the cut list's"),
               suite.judge(target, full.program, small)});
    suite.tables << table;
}

} // namespace

namespace Sections {

// For each list and scope, this times the first screen, the count, every later page and Ctrl+End
// against the same statements run raw, and counts the row as met or missed.
void lists(Suite &suite)
{
    Table table(QStringLiteral("The five lists under the three record scopes"),
                {QStringLiteral("list"), QStringLiteral("scope"), QStringLiteral("rows"),
                 QStringLiteral("first screen"), QStringLiteral("raw first page"), QStringLiteral("ratio"),
                 QStringLiteral("count shown"), QStringLiteral("raw count"), QStringLiteral("page"),
                 QStringLiteral("raw page"), QStringLiteral("ratio"),
                 QStringLiteral("slowest page ratio"), QStringLiteral("to the end"), QStringLiteral("raw to the end"),
                 QStringLiteral("Ctrl+End"), QStringLiteral("raw"), QStringLiteral("ratio"),
                 QStringLiteral("target ≤ 1.5×")},
                QStringLiteral("Milliseconds, median of the runs, the program and the raw side timed in turn. *First "
                               "screen*: the list opened as the main window opens it, its first page of %2 rows read "
                               "and the shown text of the %1 rows of a screen made, against the same first-page "
                               "statement (`… order by key desc limit %2`) run directly through the database's "
                               "library; "
                               "what the program does once the screen is shown (letting the list before go, reading "
                               "the rest of the keys on a connection of its own) is not in it. *Count shown*: from "
                               "opening until every key is known, here read at once, against the faster of the "
                               "statement of every key and `select count(*)` of the list's rows. *Page*: once the count is known, a page read by key and a screen of it shown, the "
                               "median over every page to the end, against the same page statement run directly; "
                               "*slowest page ratio* is the worst page's ratio to its own raw time. *Ctrl+End*: the "
                               "last screen of a list just opened whose keys are not read yet, its last page read "
                               "from the other end, against the same statement run directly; the rows shown are "
                               "checked against those the whole list ends with. The raw side reads every byte of each "
                               "text. The target judges the first screen, the page and Ctrl+End. *3, owning none*: the member list of "
                               "a new clerk who sees his own members alone and owns none yet.")
                    .arg(ListScreen::rows)
                    .arg(SnapshotModel::pageSize));
    // The number of runs for the first screen and the page walk. The count and Ctrl+End take
    // runsFor(50) instead.
    const int runs = suite.runsFor(1);
    // The operators of the three scopes, and a new clerk who sees his own
    // members alone and owns none yet.
    const Shop::Operator newClerk{QStringLiteral("新店员"), 3};
    for (const ListCase &c : listCases) {
        // Only the member list gets a fourth pass, for the new clerk.
        for (int scope = 1; scope <= (c.mode == ListMode::Members ? 4 : 3); ++scope) {
            // Scope 4 maps to newClerk, whose own scope is 3, so its progress line prints scope 3.
            const Shop::Operator &op = scope <= 3 ? Shop::operatorWithScope(scope) : newClerk;
            suite.progress(QStringLiteral("list %1, scope %2, %3").arg(QLatin1String(c.name)).arg(op.scope).arg(op.name));
            // The operator's rights and name are stored in appState before the list's query is
            // built and timed.
            appState().UserRights = Shop::rightsOf(op);
            appState().OperatorName = op.name;
            const ListQuery query = ListQueries::list(c.mode);
            const ListScreen::FirstScreen first = ListScreen::timeFirst(suite, c.mode, query, runs);

            // The raw baseline for the count column. It is only shown and never judged.
            const double rawKeys = bestRawCount(suite, query);
            // Each run builds a fresh model, so no keys are carried over from a run before. A
            // false from show or completeNow counts as a failed run.
            const double count = timeMedian(suite.runsFor(50), [&] {
                ListModel model;
                return model.show(c.mode, query) && model.completeNow();
            });

            // Every page on the way to the end, each timed on its own, both ways.
            ListModel model;
            // One model is kept for the page walk. If its keys could not all be read, toEnd is
            // marked failed below.
            const bool known = model.show(c.mode, query) && model.completeNow();
            const int rows = model.rowCount();
            QList<double> pages, rawPages;
            double worst = 0;
            // Rounds up, so 250 rows with a page size of 100 make 3 pages.
            const int pageCount = (rows + SnapshotModel::pageSize - 1) / SnapshotModel::pageSize;
            // Page 0 is left out because it is the first screen already timed. A list of at most
            // one page therefore has no pages, and its page columns show "–".
            for (int p = 1; p < pageCount; ++p) {
                const int first = p * SnapshotModel::pageSize;
                // A range of one row past the page start yields exactly one statement, the one for
                // page p.
                const BoundSql sql = pagesSql(model, first, first + 1).first();
                QElapsedTimer clock;
                clock.start();
                // The raw read goes first, on the same keys the model holds. A negative row count
                // marks it failed.
                const double raw = suite.raw->rows(sql) >= 0 ? clock.nsecsElapsed() / 1e6 : failed;
                clock.start();
                ListScreen::show(model, c.mode, p * SnapshotModel::pageSize);
                // The program side fails when the model reports an error after showing the screen.
                const double program = model.lastError().isEmpty() ? clock.nsecsElapsed() / 1e6 : failed;
                pages << program;
                rawPages << raw;
                // Each page's time is divided by its own raw time. The raw time is floored at 1e-6
                // ms so that a zero reading cannot divide by zero.
                worst = qMax(worst, program / qMax(raw, 1e-6));
            }
            // Both totals sum every page after the first, the program's and the raw.
            double toEnd = known ? 0 : failed, rawToEnd = 0;
            for (double v : pages)
                toEnd += v;
            for (double v : rawPages)
                rawToEnd += v;
            const double page = median(pages), rawPage = median(rawPages);

            // Ctrl+End on a list just opened, its keys not read yet: its last
            // page read from the other end and the last screen shown, against
            // the same statement run directly. The rows are those of the list
            // once every key is known.
            const ListScreen::CtrlEnd ctrlEnd = ListScreen::timeCtrlEnd(suite, c.mode, query, suite.runsFor(50), false);
            // These are used only for lists longer than one page, where the last screen is not the
            // first.
            const double end = ctrlEnd.last, rawEnd = ctrlEnd.raw;

            // Each part is judged only where it applies. For example, a first screen of 12 ms
            // against 9 ms raw passes (12 ≤ 13.5). The count is never judged by ratio, only for
            // failure.
            const bool met = first.program <= 1.5 * first.raw && (pages.isEmpty() || page <= 1.5 * rawPage)
                             && (rows <= SnapshotModel::pageSize || end <= 1.5 * rawEnd) && !isFailed(count);
            if (met)
                ++suite.met;
            else
                ++suite.missed;
            // Marks columns that do not apply: no later pages, or a list of a single page.
            const QString none = QStringLiteral("–");
            table.add({QLatin1String(c.name), scope <= 3 ? QString::number(scope) : QStringLiteral("3, owning none"),
                       QString::number(rows), ms(first.program),
                       ms(first.raw), ratio(first.program, first.raw), ms(count), ms(rawKeys),
                       pages.isEmpty() ? none : ms(page), pages.isEmpty() ? none : ms(rawPage),
                       pages.isEmpty() ? none : ratio(page, rawPage),
                       pages.isEmpty() ? none : QString::number(worst, 'f', 2) + QStringLiteral("×"), ms(toEnd),
                       ms(rawToEnd), rows <= SnapshotModel::pageSize ? none : ms(end),
                       rows <= SnapshotModel::pageSize ? none : ms(rawEnd),
                       rows <= SnapshotModel::pageSize ? none : ratio(end, rawEnd),
                       met ? QStringLiteral("met") : QStringLiteral("**missed**")});
        }
    }
    // The size comparison runs after the lists table is added, and only when the shop is a local
    // file.
    suite.tables << table;
    if (!suite.onServer) // the cut copy is made of the file
        listsBySize(suite);
}

// A click on a header of the member list: its first screen, read in the
// order clicked with a limit, and its count once the keys are read on a
// connection of their own; the same count in a narrowed list.
void sorts(Suite &suite)
{
    // Times header-click sorts of the member list and a one-day consumption search, judging the
    // first screen against a fixed 50 ms and the count against 1.5× raw.
    Table table(QStringLiteral("A header click and a narrowed list's count"),
                {QStringLiteral("list"), QStringLiteral("rows"), QStringLiteral("first screen"),
                 QStringLiteral("raw first page"), QStringLiteral("ratio"), QStringLiteral("count shown"),
                 QStringLiteral("raw count"), QStringLiteral("ratio"), QStringLiteral("target"), QString()},
                QStringLiteral("Milliseconds, median of the runs, scope 1. *Header*: the member list sorted by a "
                               "column as a click on its header sorts it (texts by the fold rule), its first "
                               "screen against the same first-page statement run directly; the window waits for "
                               "the first screen only, its count follows from a connection of its own (*count "
                               "shown*: here waited for at once) against the faster of every key in that order "
                               "and `count(*)`. *消费日期 等于*: a day of the consumption list, its count against "
                               "the same. The target: the first screen within 50 ms, the count within 1.5× raw."));
    // Scope 1 for every case, as the table's note says.
    Shop::logIn(1);
    const int runs = suite.runsFor(1);
    struct Case
    {
        QString name;
        ListMode mode;
        ListQuery query;
    };
    // The midpoint between the shop's first and last day, by whole days. With 1826 days between
    // them it lands 913 days after the first.
    const QString day = Shop::firstDay().addDays(Shop::firstDay().daysTo(Shop::lastDay()) / 2).toString(QStringLiteral("yyyy-MM-dd"));
    QList<Case> cases;
    // Each header click gives one case, with the query that click produces.
    for (const ListScreen::HeaderClick &click : ListScreen::headerClicks())
        cases << Case{QStringLiteral("members by %1").arg(click.caption), ListMode::Members, click.query};
    // Only the query of the quick search's outcome is used.
    cases << Case{QStringLiteral("consumptions, 消费日期 等于 %1").arg(day), ListMode::Sales,
                  QuickSearch::search(ListMode::Sales, QStringLiteral("消费日期"), QStringLiteral("等于"), day).query};
    for (const Case &c : cases) {
        suite.progress(c.name);
        const ListScreen::FirstScreen first = ListScreen::timeFirst(suite, c.mode, c.query, runs);
        // Timed like the count in lists(): a fresh model per run, with every key read at once.
        const double count = timeMedian(suite.runsFor(50), [&] {
            ListModel model;
            return model.show(c.mode, c.query) && model.completeNow();
        });
        const double raw = bestRawCount(suite, c.query);
        // The first screen has an absolute limit here, not a ratio, while the count is judged
        // against the faster raw baseline.
        const bool met = first.program <= 50 && count <= 1.5 * raw;
        met ? ++suite.met : ++suite.missed;
        // The rows column comes from a separate, untimed count.
        table.add({c.name, QString::number(ListScreen::count(c.mode, c.query)), ms(first.program), ms(first.raw),
                   ratio(first.program, first.raw), ms(count), ms(raw), ratio(count, raw),
                   QStringLiteral("≤ 50 ms, ≤ 1.5×"), met ? QStringLiteral("met") : QStringLiteral("**missed**")});
    }
    suite.tables << table;
}

// Times the first screen of each quick search under scopes 1 and 3, against the same first-page
// statement run raw.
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
    // A date six months before the shop's last day, used as an expiry to search for.
    const QString expiry = Shop::lastDay().addMonths(-6).toString(QStringLiteral("yyyy-MM-dd"));
    // A member's number that is held: the middle member's.
    const QString memberNumber =
        Db::scalar(Db::inUse(), {QStringLiteral("select HY_NO from company order by HY_ID limit 1 offset ?"),
                                 {suite.size.members / 2}})
            .value_or(QVariant())
            .toString();
    // Each entry is a list, the field and operator as the quick search names them, and the value
    // searched for.
    const Search cases[] = {
        {"members", ListMode::Members, "会员姓名", "包含", QStringLiteral("丽")},
        {"members", ListMode::Members, "到期日期", "等于", expiry},
        {"members", ListMode::Members, "会员编号", "等于", memberNumber},
        {"members", ListMode::Members, "会员编号", "等于", QStringLiteral("99999999")}, // none holds it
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
                 QStringLiteral("first screen"), QStringLiteral("raw first page"), QStringLiteral("ratio"),
                 QStringLiteral("target"), QString()},
                QStringLiteral("Milliseconds, median of the runs: the narrowed list's first page and its first screen, "
                               "against the same first-page statement run directly through the database's library. "
                               "The lists of members, interactions and feedback have no number field; the member "
                               "number is a text."));
    const int runs = suite.runsFor(1);
    for (const Search &s : cases) {
        // Only scopes 1 and 3 are measured, so there is no new-clerk case here.
        for (int scope : {1, 3}) {
            suite.progress(QStringLiteral("search %1 %2, scope %3").arg(QLatin1String(s.list), QString::fromUtf8(s.field)).arg(scope));
            // Logging in first makes the search build its query under this scope.
            Shop::logIn(scope);
            // Only the query of the outcome is used below.
            const QuickSearch::Outcome found = QuickSearch::search(s.mode, QString::fromUtf8(s.field),
                                                                   QString::fromUtf8(s.op), s.value);
            const ListScreen::FirstScreen first = ListScreen::timeFirst(suite, s.mode, found.query, runs);
            // Judged by suite.judge on the program's first screen against the raw one.
            const Target target = Target::ratio(1.5);
            // The rows column is counted separately and is not timed.
            table.add({QLatin1String(s.list),
                       QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(s.field), QString::fromUtf8(s.op), s.value),
                       QString::number(scope), QString::number(ListScreen::count(s.mode, found.query)), ms(first.program),
                       ms(first.raw), ratio(first.program, first.raw), target.text(),
                       suite.judge(target, first.program, first.raw)});
        }
    }
    suite.tables << table;
}

} // namespace Sections
