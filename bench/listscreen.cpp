#include "listscreen.h"

#include "suite.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace ListScreen {

void show(const ListModel &model, ListMode mode, int first)
{
    const auto &columns = ListModes::columns(mode);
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
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer clock;
        clock.start();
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

} // namespace ListScreen
