/*
 * Times the list model as the main window drives it: opening a list and reading the display text
 * of its first screen, and pressing Ctrl+End. Each timing also runs the same page raw through
 * suite.raw for comparison, skips a warm-up round, and reports medians. The remaining functions
 * serve probes that drive a real main window: they wait for its background work and start a probe
 * process with the window shown.
 */
#include "listscreen.h"

#include "suite.h"

#include "mainwindow/frmmain.h"
#include "mainwindow/listqueries.h"

#include "shared/data/state/appstate.h"
#include "shared/ui/windowwork.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>

namespace ListScreen {

void show(const ListModel &model, ListMode mode, int first)
{
    // Columns whose width is 0 are skipped as hidden. Columns beyond the mode's list are still
    // read.
    const auto &columns = ListModes::columns(mode);
    // At most `rows` rows from `first`, and fewer near the end of the model.
    const int last = qMin(model.rowCount(), first + rows);
    for (int r = first; r < last; ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            if (c < columns.size() && columns.at(c).widthTwips == 0)
                continue;
            model.data(model.index(r, c), Qt::DisplayRole);
        }
    }
}

bool open(ListModel &model, ListMode mode, const ListQuery &query)
{
    if (!model.show(mode, query))
        return false;
    show(model, mode, 0);
    return true;
}

FirstScreen timeFirst(Suite &suite, ListMode mode, const ListQuery &query, int runs)
{
    const BoundSql page = ListScreen::firstPage(query);
    // One model, as the main window keeps one for its grid.
    ListModel model;
    QList<double> program, raw;
    // Makes runs + 1 rounds, where round 0 is the warm-up.
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        // Each round times the raw query first and the program's opening second. A failure records
        // Bench::failed.
        const double rawMs = suite.raw->rows(page) >= 0 ? clock.nsecsElapsed() / 1e6 : Bench::failed;
        clock.start();
        const double programMs = open(model, mode, query) ? clock.nsecsElapsed() / 1e6 : Bench::failed;
        if (i > 0) { // the first round warms up
            program << programMs;
            raw << rawMs;
        } else if (programMs > 10) {
            // A slow first page (a search the server scans for) repeats for
            // about a second, as any slow operation does.
            runs = qMin(runs, suite.runsFor(programMs));
        }
        // As once the screen is shown: the list before let go, and the keys
        // after the first page not read here.
        model.clear();
        QCoreApplication::processEvents();
    }
    return {Bench::median(program), Bench::median(raw)};
}

CtrlEnd timeCtrlEnd(Suite &suite, ListMode mode, const ListQuery &query, int runs, bool asWindowMeetsIt)
{
    const int checked = 3; // rounds whose rows are checked, every key waited for
    QList<double> presses, lasts, raws;
    bool same = true;
    for (int i = 0; i <= runs; ++i) {
        ListModel model;
        // With asWindowMeetsIt, opening also reads the first screen's text. Otherwise the list is
        // only shown.
        bool ok = asWindowMeetsIt ? open(model, mode, query) : model.show(mode, query);
        if (asWindowMeetsIt)
            QCoreApplication::processEvents(); // the rest of the keys begin
        // The key of the last row loaded so far, from which the raw comparison asks for one more
        // page.
        const qint64 after = model.keyAt(model.rowCount() - 1);
        QElapsedTimer clock;
        clock.start();
        const double raw = suite.raw->rows(query.lastRowsAfter(after, SnapshotModel::pageSize)) >= 0
                               ? clock.nsecsElapsed() / 1e6
                               : Bench::failed;
        clock.start();
        ok = ok && model.showEnd();
        const double press = ok ? clock.nsecsElapsed() / 1e6 : Bench::failed;
        // The last screenful of rows. `last` includes reading their text after the jump.
        const int from = qMax(0, model.rowCount() - rows);
        show(model, mode, from);
        const double last = ok && model.lastError().isEmpty() ? clock.nsecsElapsed() / 1e6 : Bench::failed;
        // In the first three rounds, the warm-up included, the keys shown are compared with the
        // tail of the fully read list. One mismatch makes `same` false for good and reports the
        // last-screen median as failed.
        if (i < checked) {
            QList<qint64> shown;
            for (int r = from; r < model.rowCount(); ++r)
                shown << model.keyAt(r);
            ok = model.completeNow();
            for (int r = 0; r < shown.size(); ++r)
                same = same && ok && model.keyAt(model.rowCount() - int(shown.size()) + r) == shown.at(r);
        } // else the keys still being read stop with the list
        if (i > 0) { // the first round warms up
            presses << press;
            lasts << last;
            raws << raw;
        }
    }
    if (!same)
        suite.progress(QStringLiteral("Ctrl+End showed other rows than the whole list ends with"));
    return {Bench::median(presses), same ? Bench::median(lasts) : Bench::failed, Bench::median(raws), same};
}

// Reads every row before counting, so the result is the whole list and not just what has loaded so
// far.
int count(ListMode mode, const ListQuery &query)
{
    ListModel model;
    model.show(mode, query);
    model.completeNow();
    return model.rowCount();
}

BoundSql firstPage(const ListQuery &query)
{
    return query.rowsAfter(std::nullopt, SnapshotModel::pageSize);
}

QList<HeaderClick> headerClicks()
{
    QList<HeaderClick> out;
    for (int column : ListQueries::sortableMemberColumns())
        out << HeaderClick{ListModes::columns(ListMode::Members).at(column).caption, ListQueries::membersSortedBy(column)};
    return out;
}

bool working(const QWidget *window)
{
    const QList<WindowWork *> works = window->findChildren<WindowWork *>();
    return std::any_of(works.cbegin(), works.cend(), [](const WindowWork *w) { return w->isRunning(); });
}

// Processes events in waits of up to 5 ms for at most 300 s. It returns true only when no
// WindowWork is running and the model is complete.
bool settle(const QWidget *window, const SnapshotModel *model)
{
    QElapsedTimer clock;
    clock.start();
    while ((working(window) || !model->isComplete()) && clock.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return !working(window) && model->isComplete();
}

// Unlike settle, waits only for the window's work and not for the model to be complete.
bool firstShown(const QWidget *window)
{
    QElapsedTimer clock;
    clock.start();
    while (working(window) && clock.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    return !working(window);
}

std::optional<MainWindow> showMainWindow(const QString &address)
{
    appState().ConnectionString = address;
    Shop::logIn(1);
    // The window is made with new and has no parent, so it outlives this function. Failure to find
    // the grid's SnapshotModel gives nullopt.
    auto *main = new frmMain;
    main->show();
    auto *grid = main->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    auto *model = grid ? qobject_cast<SnapshotModel *>(grid->model()) : nullptr;
    if (!model)
        return std::nullopt;
    return MainWindow{main, grid, model};
}

// argv[2] is the address and argv[3] the run count, at least 1. argc must exceed `arguments`, and
// it is taken by reference because QApplication keeps it.
std::optional<MainWindowProbe> startMainWindowProbe(int &argc, char *argv[], int arguments)
{
    if (argc < arguments + 1)
        return std::nullopt;
    MainWindowProbe probe;
    probe.app = std::make_unique<QApplication>(argc, argv);
    StartProbe::setUp(*probe.app);
    probe.runs = qMax(1, QByteArray(argv[3]).toInt());
    const auto shown = showMainWindow(QString::fromLocal8Bit(argv[2]));
    if (!shown)
        return std::nullopt;
    probe.shown = *shown;
    return probe;
}

} // namespace ListScreen
