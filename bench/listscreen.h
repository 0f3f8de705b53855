#pragma once

#include "mainwindow/listmodel.h"

#include <memory>
#include <optional>

class QApplication;
class QTableView;
class frmMain;

struct Suite;

// What the main grid asks of a list: the shown text of every visible cell of
// a screen of rows.
namespace ListScreen {

// The rows a screen of the grid shows (a maximised main window on a 1080p screen).
constexpr int rows = 30;

// The screen of rows from `first`.
void show(const ListModel &model, ListMode mode, int first);

// A list as the main window opens it: the first page read and the first
// screen shown; the rest of the list follows in the background. False when
// the list cannot be read.
bool open(ListModel &model, ListMode mode, const ListQuery &query);

struct FirstScreen
{
    double program = 0;
    double raw = 0; // the first page's statement
};

// The first screen of a list opened `runs` times, against its first page's
// statement run directly; the two timed in turn, so that a change in the
// machine's load meanwhile falls on both alike. Medians.
FirstScreen timeFirst(Suite &suite, ListMode mode, const ListQuery &query, int runs);

struct CtrlEnd
{
    double press = 0; // the key: the last page read from the other end
    double last = 0;  // until the last screen is shown; failed when its rows are not those the list ends with
    double raw = 0;   // the same last page's statement run directly
    bool same = true; // the rows shown are those the whole list ends with
};

// Ctrl+End on a list just opened, its keys not read yet, `runs` times after a
// round that warms up; the rows shown checked in the first rounds against
// those of the list once every key is known. `asWindowMeetsIt`: the first
// screen shown and the rest of the keys begun before the key. Medians.
CtrlEnd timeCtrlEnd(Suite &suite, ListMode mode, const ListQuery &query, int runs, bool asWindowMeetsIt);

// The list's count: every row known.
int count(ListMode mode, const ListQuery &query);

// The statement of the first page, as the list runs it.
BoundSql firstPage(const ListQuery &query);

// A click on a header of the member list: the column's caption and the list
// sorted as the click sorts it.
struct HeaderClick
{
    QString caption;
    ListQuery query;
};

// A click on every column a header sorts, for the operator logged in.
QList<HeaderClick> headerClicks();

// Whether a work of the window runs away from its thread (WindowWork): a
// list it reads.
bool working(const QWidget *window);
// Runs the window's events until its works are done and its list whole, at
// most a few minutes; false when they did not end.
bool settle(const QWidget *window, const SnapshotModel *model);
// Runs them until its works are done: a list read shows its first screen.
bool firstShown(const QWidget *window);

// The main window of a probe's process, on the shop at `address`, logged in
// with the record scope 1 and shown: the window, its grid and the grid's
// list; none when it lacks them.
struct MainWindow
{
    frmMain *window = nullptr;
    QTableView *grid = nullptr;
    SnapshotModel *model = nullptr;
};
std::optional<MainWindow> showMainWindow(const QString &address);

// A probe's process with the main window: given at least `arguments`
// arguments (the probe's name, the shop's address, the runs, ...), its
// application made as Cl_HY's and the window shown on the shop; nothing
// when it cannot be.
struct MainWindowProbe
{
    std::unique_ptr<QApplication> app;
    MainWindow shown;
    int runs = 1;
};
std::optional<MainWindowProbe> startMainWindowProbe(int &argc, char *argv[], int arguments);

} // namespace ListScreen
