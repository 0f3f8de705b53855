// Times the main window's lists on a large generated database: for each list
// and record scope, how long the grid takes to take its snapshot of the keys
// and show its first rows, and how long each page takes when the operator
// scrolls to the end.
//
// usage: bench_mainlists [members] [sales]   (default 200000 500000)
// The database is made once in a temporary folder and removed at the end.

#include "mainwindow/listmodel.h"
#include "mainwindow/listqueries.h"
#include "mainwindow/quicksearch.h"
#include "mainschema.h"

#include "shared/data/appstate.h"
#include "shared/data/database.h"
#include "shared/data/folders.h"
#include "shared/data/rights.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// The benchmark later acts as "O'Brien", one of these five, so about a fifth of the members and
// records carry that operator in their operator column; the apostrophe in the name only works
// where the statements bind it as a value or escape it.
const QStringList operators = {"anna", "bob", "chen", "O'Brien", "wang"};
// Members take these types in turn by `i % 5`, so "金卡" goes to members 5, 10, 15 and so on: one
// fifth of them, the set the per-type list case selects.
const QStringList types = {"金卡", "银卡", "普通", "VIP", "员工"};

// Returns false at the first failed insert, without committing; true only when every member and
// record was written and the commit succeeded.
bool fill(QSqlDatabase db, int members, int sales)
{
    QRandomGenerator rng(42);
    Db::Transaction t(db);
    QSqlQuery q(db);
    // The fixed values are the same for every member; the expiry '2027-01-31' is the value the
    // expiry-day quick search below asks for, so every member carries it.
    q.prepare(QStringLiteral("insert into company (HY_NO, HY_XM, HY_XB, HY_DH, HY_Mobil, HY_KLX, HY_LB, HY_YE, HY_JF,"
                             " HY_DQRQ, HY_DZ, HY_CZZ, HY_GK) values (?, ?, '男', '0571-8888', '13800000000', '储值卡', ?, ?,"
                             " ?, '2027-01-31', 'somewhere road 1', ?, ?)"));
    for (int i = 1; i <= members; ++i) {
        q.addBindValue(QString::number(100000 + i));
        q.addBindValue(QStringLiteral("member %1").arg(i));
        q.addBindValue(types.at(i % types.size()));
        // The balance runs from 0.00 to 999.99 in cents.
        q.addBindValue(double(rng.bounded(100000)) / 100);
        q.addBindValue(rng.bounded(1000));
        q.addBindValue(operators.at(rng.bounded(operators.size())));
        // About one member in three gets "1" in this column, the rest "0"; the records below do
        // the same with their own flag column.
        q.addBindValue(rng.bounded(3) == 0 ? QStringLiteral("1") : QStringLiteral("0"));
        if (!q.exec())
            return false;
    }
    // One record in a hundred belongs to a member that is gone.
    auto member = [&] { return rng.bounded(100) == 0 ? members + 1 + rng.bounded(1000) : 1 + rng.bounded(members); };
    struct Records
    {
        const char *insert;
        int count;
    };
    // Each statement takes its three placeholders in the same order (member, operator, flag), so
    // one loop binds all four tables; with 500000 sales that gives 250000 interactions and 100000
    // each of the last two.
    const Records records[] = {
        {"insert into sales (companyid, Sal_NO, Sal_date, Sal_ZJE, Sal_ZHJE, sal_CZZ, sal_gk) values (?, 'XF', '2026-05-01', 100, 95, ?, ?)", sales},
        {"insert into KH_ACT (companyid, BeginTime, ActionType, Action_Discription, Action_CZZ, public) values (?, '2026-05-01 10:00:00', '电话', 'called', ?, ?)", sales / 2},
        {"insert into chance (companyid, createtime, chance_title, Chance_No, chance_CZZ, chance_GK) values (?, '2026-05-01', 'cup', '100', ?, ?)", sales / 5},
        {"insert into service (companyid, service_Begintime, service_type, description, service_CZZ, service_gk) values (?, '2026-05-01 10:00:00', '建议', 'fine', ?, ?)", sales / 5},
    };
    for (const Records &r : records) {
        QSqlQuery insert(db);
        insert.prepare(QLatin1String(r.insert));
        for (int i = 0; i < r.count; ++i) {
            insert.addBindValue(member());
            insert.addBindValue(operators.at(rng.bounded(operators.size())));
            insert.addBindValue(rng.bounded(3) == 0 ? QStringLiteral("1") : QStringLiteral("0"));
            if (!insert.exec())
                return false;
        }
    }
    // Nothing is kept unless the commit reports ok.
    return t.commit().ok();
}

// Median of `runs` timings of `work`, in milliseconds.
template<typename F>
double median(int runs, F work)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms << timer.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    // Takes the upper middle of the sorted timings: for 5 runs, index 2, the third fastest.
    return ms.at(ms.size() / 2);
}

// How SQLite runs a list's two statements.
void printPlan(QSqlDatabase db, const ListQuery &query)
{
    // A list runs two statements: one that takes the snapshot of keys, and one that reads a page
    // of rows.
    for (const BoundSql &sql : {query.keysSql(), query.rowsSql(SnapshotModel::pageSize)}) {
        QSqlQuery plan(db);
        BoundSql explained{QStringLiteral("explain query plan ") + sql.sql, sql.values};
        // EXPLAIN QUERY PLAN needs a value for every placeholder, so any the statement leaves
        // unbound are filled with 1; only the plan is read, never the rows.
        while (explained.values.size() < sql.sql.count(QLatin1Char('?')))
            explained.values << 1;
        Db::exec(plan, explained);
        // Column 3 of SQLite's plan output is its detail text.
        while (plan.next())
            std::printf("    %s\n", qPrintable(plan.value(3).toString()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int members = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    const int sales = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500000;
    QTemporaryDir dir;
    // Points the program's home at the temporary folder, so the database that `Db::local()` opens
    // lies there.
    qputenv("CLCRM_HOME", dir.path().toUtf8());
    MainSchema::install();
    QSqlDatabase db = Db::local();
    appState().ConnectionString = db.databaseName();

    QElapsedTimer made;
    made.start();
    if (!fill(db, members, sales)) {
        std::fprintf(stderr, "could not fill the database\n");
        return 1;
    }
    // Gathers SQLite's table and index statistics once all data is written, so the timed plans are
    // chosen knowing the real table sizes.
    db.exec(QStringLiteral("ANALYZE"));
    std::printf("%d members, %d sales, %d interactions, %d points exchanges, %d feedback: made in %.1f s\n\n", members,
                sales, sales / 2, sales / 5, sales / 5, made.elapsed() / 1000.0);
    std::printf("%-30s %5s %12s %13s %13s %12s %9s\n", "list", "scope", "first rows ms", "median page ms",
                "slowest page ms", "to end ms", "rows");

    struct Case
    {
        const char *name;
        ListMode mode;
        bool ofType;
    };
    const Case cases[] = {
        {"members (CompanyList)", ListMode::Members, false}, {"members of one type (tree)", ListMode::Members, true},
        {"interactions (ActionList)", ListMode::Interactions, false},
        {"points exchanges (ChanceList)", ListMode::PointsExchanges, false},
        {"sales (SalesList)", ListMode::Sales, false}, {"feedback (ServiceList)", ListMode::Feedback, false},
    };
    for (const Case &c : cases) {
        for (const char *scope : {"1", "2", "3"}) {
            // The rights and the operator go into the shared state before the query is built on
            // the next lines.
            appState().UserRights = QStringLiteral("per=1;Uright=%1;").arg(QLatin1String(scope));
            appState().OperatorName = QStringLiteral("O'Brien");
            const ListQuery query = c.ofType ? ListQueries::membersOfType(QStringLiteral("金卡")) : ListQueries::list(c.mode);
            ListModel model;
            // What the operator waits for: the snapshot and the first screen.
            const double first = median(5, [&] {
                model.show(c.mode, query);
                model.data(model.index(0, 1));
            });
            // Then every page on the way to the end, each on its own.
            QList<double> pages;
            QElapsedTimer toEnd;
            toEnd.start();
            // Reads one cell per page, stepping by the page size, so each page is fetched once on
            // the way to the last row.
            for (int r = 0; r < model.rowCount(); r += SnapshotModel::pageSize) {
                QElapsedTimer page;
                page.start();
                model.data(model.index(r, 1));
                pages << page.nsecsElapsed() / 1e6;
            }
            const double all = toEnd.nsecsElapsed() / 1e6;
            std::sort(pages.begin(), pages.end());
            // An empty list has no pages; its page columns print 0.
            const double mid = pages.isEmpty() ? 0 : pages.at(pages.size() / 2);
            const double worst = pages.isEmpty() ? 0 : pages.last();
            std::printf("%-30s %5s %12.1f %13.2f %13.2f %12.1f %9d\n", c.name, scope, first, mid, worst, all,
                        model.rowCount());
            // Setting `BENCH_PLAN` adds both statements' plans under each row of the table.
            if (qEnvironmentVariableIsSet("BENCH_PLAN"))
                printPlan(db, query);
            model.clear();
        }
    }

    // The quick search: the snapshot of a narrowed list and its first screen.
    std::printf("\n%-44s %5s %12s %9s\n", "quick search", "scope", "first rows ms", "rows");
    struct Search
    {
        const char *name;
        ListMode mode;
        const char *field;
        const char *op;
        const char *value;
    };
    // The values match the generated data: every member expires on 2027-01-31, every sale and
    // feedback record is dated 2026-05-01, every sale's total is 100, and "call" is part of every
    // interaction's 'called'.
    const Search searches[] = {
        {"members, name contains", ListMode::Members, "会员姓名", "包含", "member 12"},
        {"members, number equals", ListMode::Members, "会员编号", "等于", "100012"},
        {"members, expiry day", ListMode::Members, "到期日期", "等于", "2027-01-31"},
        {"sales, day equals", ListMode::Sales, "消费日期", "等于", "2026-05-01"},
        {"sales, total from (whole number)", ListMode::Sales, "总金额", "从...开始", "100"},
        {"interactions, contact contains", ListMode::Interactions, "交往细节", "包含", "call"},
        {"points exchanges, points equal", ListMode::PointsExchanges, "消耗积分", "等于", "100"},
        {"feedback, day from", ListMode::Feedback, "反馈日期", "从...开始", "2026-05-01"},
    };
    for (const Search &s : searches) {
        for (const char *scope : {"1", "3"}) {
            // Unlike the lists above, the search is given the rights and the operator as
            // arguments, and only scopes 1 and 3 are tried.
            const QuickSearch::Outcome found =
                QuickSearch::search(s.mode, QString::fromUtf8(s.field), QString::fromUtf8(s.op), QString::fromUtf8(s.value),
                                    QStringLiteral("per=1;Uright=%1;").arg(QLatin1String(scope)), QStringLiteral("O'Brien"));
            ListModel model;
            const double first = median(5, [&] {
                model.show(s.mode, found.query);
                model.data(model.index(0, 1));
            });
            std::printf("%-44s %5s %12.1f %9d\n", s.name, scope, first, model.rowCount());
            if (qEnvironmentVariableIsSet("BENCH_PLAN"))
                printPlan(db, found.query);
            model.clear();
        }
    }

    // The handle is dropped first, so that no copy of the Qt connection is still held when the
    // connections are closed.
    db = QSqlDatabase();
    Db::closeAll();
    return 0;
}
