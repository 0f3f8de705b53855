// Every column of 会员列表 a header sorts, at the size of the shop: the first
// screen after a click on its header and Ctrl+End in that order, each against
// its statement run directly, and the longest time the window's thread is held
// from the click until the list knows its count; the same hold for the
// openings of 会员列表 and 消费记录列表, with the machine's load then. The
// window's side runs in a fresh process of this program on two cores, as a
// shop's counter runs it: the main window shown under the offscreen
// platform, its grid painted, a timer on its thread ticking every millisecond.

#include "listscreen.h"
#include "suite.h"

#include "mainwindow/frmmain.h"
#include "mainwindow/listqueries.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

using namespace Bench;

namespace {

// Runs the window's events until its list is read and knows its count, and
// a moment more for what follows it (the count shown, the rows painted);
// false when the count did not come within a few minutes.
bool settle(const QWidget *window, const SnapshotModel *model)
{
    const bool complete = ListScreen::settle(window, model);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return complete;
}

void say(const QByteArray &name, double value)
{
    std::printf("%s %.3f\n", name.constData(), value);
    std::fflush(stdout);
}

QByteArray nameOf(const char *what, int column)
{
    return QByteArray(what) + '.' + QByteArray::number(column);
}

// What the window does, timed: `act` until its screen is painted, the list
// it reads away from the window's thread shown.
template<typename Act>
double timed(QWidget *window, QTableView *grid, Act act)
{
    QElapsedTimer clock;
    clock.start();
    act();
    if (!ListScreen::firstShown(window))
        return -1;
    grid->viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

namespace ColumnsProbe {

int run(int argc, char *argv[])
{
    auto probe = ListScreen::startMainWindowProbe(argc, argv, 3);
    if (!probe)
        return 1;
    const int runs = probe->runs;
    frmMain *main = probe->shown.window;
    QTableView *grid = probe->shown.grid;
    SnapshotModel *model = probe->shown.model;
    // The session's first list, once the window has painted it (its first
    // paint is the start's): the first million rows a grid takes.
    main->repaint();
    say("load.start", loadAverage());
    const double start = longestHold([&] { return settle(main, model); });
    if (start < 0)
        return 1;
    say("starthold", start);

    // The machine's own: the thread with nothing to do for as long as a
    // column takes.
    QList<double> idle;
    say("load.idle", loadAverage());
    for (int i = 0; i < runs; ++i) {
        idle << longestHold([&] {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 1200)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            return true;
        });
    }
    say("idle", median(idle));

    // Each opened after the other, so that each lets a whole list go.
    for (const auto &[item, before, name] : {std::tuple{"mnuCustList", "mnuSalesList", "members"},
                                             std::tuple{"mnuSalesList", "mnuCustList", "sales"}}) {
        QAction *action = main->findChild<QAction *>(QLatin1String(item));
        QAction *other = main->findChild<QAction *>(QLatin1String(before));
        QList<double> first, held;
        say(QByteArray("load.") + name, loadAverage());
        for (int i = 0; i < runs && action && other; ++i) {
            other->trigger();
            settle(main, model);
            held << longestHold([&] {
                first << timed(main, grid, [&] { action->trigger(); });
                return settle(main, model);
            });
        }
        if (held.isEmpty() || held.contains(-1))
            return 1;
        say(QByteArray("open.") + name, median(first));
        say(QByteArray("openhold.") + name, median(held));
        say(QByteArray("openworst.") + name, *std::max_element(held.begin(), held.end()));
    }

    main->findChild<QAction *>(QStringLiteral("mnuCustList"))->trigger();
    settle(main, model);
    QHeaderView *header = grid->horizontalHeader();
    for (int column : ListQueries::sortableMemberColumns()) {
        QList<double> first, end, held, endHeld;
        bool atTheEnd = true;
        say(nameOf("load", column), loadAverage());
        for (int i = 0; i < runs; ++i) {
            // A click, then the rest of its keys.
            held << longestHold([&] {
                first << timed(main, grid, [&] { emit header->sectionClicked(column); });
                return settle(main, model);
            });

            // A click, then Ctrl+End on its first screen, then the rest.
            emit header->sectionClicked(column);
            if (!ListScreen::firstShown(main))
                return 1;
            grid->viewport()->repaint();
            QCoreApplication::processEvents(); // the rest of the keys begin
            endHeld << longestHold([&] {
                end << timed(main, grid, [&] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                    QApplication::sendEvent(grid, &press);
                });
                return settle(main, model);
            });
            atTheEnd = atTheEnd && grid->currentIndex().row() == model->rowCount() - 1;
        }
        if (held.contains(-1) || endHeld.contains(-1))
            return 1;
        say(nameOf("first", column), median(first));
        say(nameOf("end", column), atTheEnd ? median(end) : -1);
        say(nameOf("hold", column), median(held));
        say(nameOf("endhold", column), median(endHeld));
        say(nameOf("worst", column), qMax(*std::max_element(held.begin(), held.end()),
                                         *std::max_element(endHeld.begin(), endHeld.end())));
    }
    // Ends at once: the close sequence would ask about the backup.
    std::_Exit(0);
}

} // namespace ColumnsProbe

namespace Sections {

void columns(Suite &suite)
{
    Shop::logIn(1);
    const int members = ListScreen::count(ListMode::Members, ListQueries::list(ListMode::Members));
    Table table(QStringLiteral("Every column of 会员列表 at %1 members, and the window's longest hold").arg(members),
                {QStringLiteral("list"), QStringLiteral("first screen"), QStringLiteral("raw first page"),
                 QStringLiteral("Ctrl+End"), QStringLiteral("raw last page"),
                 QStringLiteral("longest hold: click to count"), QStringLiteral("longest hold: Ctrl+End to count"),
                 QStringLiteral("worst hold"), QStringLiteral("load"), QStringLiteral("target"), QString()},
                QStringLiteral(
                    "Milliseconds, scope 1, in a fresh process of this suite kept to two cores (as `taskset -c 0,1` "
                    "starts it, a shop's counter PC) with the main window shown under the offscreen platform, median "
                    "of %1 runs (*worst hold*: the worst run; *load*: the machine's load average over the minute "
                    "before the row's runs). *First screen*: a click on "
                    "the column's header (the member list sorted by it, texts by the fold rule) until the grid has "
                    "painted its first screen, against the same first-page statement run directly. *Ctrl+End*: the "
                    "key pressed on that first screen, the rest of the keys being read, until the grid has painted "
                    "the list's last screen, against the statement of its last page run directly; the row it goes "
                    "to is checked to be the list's last once every key is known. *Longest hold*: the longest time a "
                    "timer on the window's thread ticking every millisecond waited, from the click (or the key) "
                    "until the list knows its count and has shown it; *idle*: the same over a second with nothing "
                    "to do, the machine's own. 会员列表 and 消费记录列表: the menu item chosen while the other list "
                    "is shown; *at the start*: the main window's first list, from its first screen until its "
                    "count is shown, once (the first million rows a grid takes in a session). The target: each "
                    "time within 50 ms, the worst hold within %2 ms.")
                    .arg(suite.runs)
                    .arg(windowHoldMs));
    suite.progress(QStringLiteral("every column of the member list, in a window"));
    const QHash<QByteArray, double> probe = suite.runProbe(
        {QStringLiteral("--probe-columns"), appState().ConnectionString, QString::number(suite.runs)}, 3600000);
    if (!probe.contains("idle")) {
        suite.failSection(table, QStringLiteral("the columns probe failed"), QStringLiteral("会员列表"));
        return;
    }
    const auto value = [&](const QByteArray &name) {
        const double v = probe.value(name, -1);
        return v < 0 ? failed : v;
    };
    // Each time within 50 ms, the worst hold within the window's.
    const auto judged = [&](std::initializer_list<double> times, double worst) {
        const bool met = std::all_of(times.begin(), times.end(), [](double v) { return v <= 50; }) && worst <= windowHoldMs;
        return suite.judged(met);
    };
    const auto loadOf = [&](const QByteArray &name) { return load(probe.value("load." + name, -1)); };
    const QString none = QStringLiteral("–");
    const QString target = QStringLiteral("≤ 50 ms, hold ≤ %1 ms").arg(windowHoldMs);
    const int runs = suite.runsFor(1);
    const double start = value("starthold");
    table.add({QStringLiteral("会员列表 at the start: the session's first list"), none, none, none, none, ms(start), none,
               ms(start), loadOf("start"), target, judged({}, start)});
    for (const auto &[name, mode, caption] : {std::tuple{"members", ListMode::Members, "会员列表 opened"},
                                              std::tuple{"sales", ListMode::Sales, "消费记录列表 opened"}}) {
        const BoundSql page = ListScreen::firstPage(ListQueries::list(mode));
        const double raw = timeMedian(runs, [&] { return suite.raw->rows(page) >= 0; });
        const double first = value(QByteArray("open.") + name);
        const double held = value(QByteArray("openhold.") + name);
        const double worst = value(QByteArray("openworst.") + name);
        table.add({QString::fromUtf8(caption), ms(first), ms(raw), none, none, ms(held), none, ms(worst), loadOf(name),
                   target, judged({first}, worst)});
    }
    const auto &captions = ListModes::columns(ListMode::Members);
    for (int column : ListQueries::sortableMemberColumns()) {
        const ListQuery query = ListQueries::membersSortedBy(column);
        const BoundSql firstPage = ListScreen::firstPage(query), lastPage = query.lastRows(SnapshotModel::pageSize);
        const double rawFirst = timeMedian(runs, [&] { return suite.raw->rows(firstPage) >= 0; });
        const double rawLast = timeMedian(runs, [&] { return suite.raw->rows(lastPage) >= 0; });
        const double first = value(nameOf("first", column)), end = value(nameOf("end", column));
        const double held = value(nameOf("hold", column)), endHeld = value(nameOf("endhold", column));
        const double worst = value(nameOf("worst", column));
        table.add({QStringLiteral("by %1 (%2)").arg(captions.at(column).caption, ListQueries::memberColumn(column)),
                   ms(first), ms(rawFirst), ms(end), ms(rawLast), ms(held), ms(endHeld), ms(worst),
                   load(probe.value(nameOf("load", column), -1)), target, judged({first, end}, worst)});
    }
    table.add({QStringLiteral("idle"), none, none, none, none, ms(value("idle")), none, none, loadOf("idle"), none, none});
    suite.tables << table;
}

} // namespace Sections
